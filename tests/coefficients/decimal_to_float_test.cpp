#include "coefficients/decimal_to_float.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/bits.h"

namespace {

// Feeds "[-]digits[.digits][e[-]digits]" to a DecimalNumber, as the
// coefficient reader does.
float Convert(const std::string& text) {
    velumor::DecimalNumber number;
    std::size_t i = 0;
    if (text[i] == '-') {
        number.SetNegative(true);
        ++i;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number.AddIntegerDigit(text[i]);
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            number.AddFractionDigit(text[i]);
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        number.AddExponent(std::strtoll(text.c_str() + i + 1, nullptr, 10));
    }
    return number.ToFloat();
}

// The C library's correctly rounded conversion (the tests run in the "C"
// locale, whose decimal point the texts use). Some C libraries drop the
// sign of a zero that a tiny negative number rounds to; the zero keeps it.
void ExpectAsStrtof(const std::string& text) {
    float expected = std::strtof(text.c_str(), nullptr);
    if (expected == 0.0f) expected = text[0] == '-' ? -0.0f : 0.0f;
    EXPECT_EQ(Bits(Convert(text)), Bits(expected)) << text;
}

// The exact decimal value of a double (every float and every midpoint of
// two floats is one), with extra digits appended.
std::string Exact(double value, const char* appended = "") {
    char text[1200];
    std::snprintf(text, sizeof text, "%.800e", value);
    std::string s(text);
    const std::size_t e = s.find('e');
    std::size_t last = s.find_last_not_of('0', e - 1);
    if (s[last] == '.') ++last;
    return s.substr(0, last + 1) + appended + s.substr(e);
}

TEST(DecimalToFloatTest, EdgesOfTheFloatRangeRoundOnce) {
    const double smallest = std::ldexp(1.0, -149);
    const double largest = FLT_MAX;
    const double ulp_at_top = std::ldexp(1.0, 104);
    const char* cases[] = {"0", "0.0e5", "1", "-1", "0.1", "3.4028235e38", "3.4028236e38", "1e-45",
                           "7e-46", "7.1e-46", "1.4e-45", "2e-45", "1.17549435e-38", "1e-50",
                           "9.99e40"};
    for (const char* text : cases) ExpectAsStrtof(text);
    for (double value : {smallest, smallest / 2, smallest * 1.5, smallest * 2.5, largest,
                         largest + ulp_at_top / 2, double{FLT_MIN}, double{FLT_MIN} - smallest / 2}) {
        ExpectAsStrtof(Exact(value));
        ExpectAsStrtof(Exact(value, "0000001"));
        ExpectAsStrtof(Exact(-value));
    }
}

// Every float, the midpoint above it (a tie, rounded to even) and a hair
// either side of that midpoint, also with digits past the kept 160.
TEST(DecimalToFloatTest, FloatsAndTheirMidpointsMatchTheCLibrary) {
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::uint32_t> finite(0, 0x7F7FFFFEu);
    const std::string far_one = std::string(170, '0') + "1";
    for (int i = 0; i < 3000; ++i) {
        const float value = FloatFromBits(finite(random));
        const float next = std::nextafter(value, FLT_MAX);
        const double midpoint = (double{value} + double{next}) / 2;
        ASSERT_EQ(Bits(Convert(Exact(value))), Bits(value)) << Exact(value);
        ExpectAsStrtof(Exact(midpoint));
        ExpectAsStrtof(Exact(midpoint, "1"));
        ExpectAsStrtof(Exact(midpoint, far_one.c_str()));
        ExpectAsStrtof(Exact(std::nextafter(midpoint, 0.0)));
    }
}

TEST(DecimalToFloatTest, RandomDigitStringsMatchTheCLibrary) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 200);
    std::uniform_int_distribution<int> exponent(-60, 45);
    for (int i = 0; i < 5000; ++i) {
        std::string text = i % 2 != 0 ? "-" : "";
        const int digits = length(random);
        for (int d = 0; d < digits; ++d) {
            text += static_cast<char>('0' + digit(random));
            if (d == 0) text += '.';
        }
        text += "e" + std::to_string(exponent(random));
        ExpectAsStrtof(text);
    }
}

}  // namespace
