// The rounding is done here with exact integer arithmetic rather than by the
// C or C++ library, so that every platform and standard library (including
// those without a floating-point std::from_chars) gives the same bits.
#include "coefficients/decimal_to_float.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace velumor {
namespace {

float Signed(bool negative, float magnitude) { return negative ? -magnitude : magnitude; }

// An unsigned integer of fixed capacity, enough for what ToFloat forms: at
// most 161 digits shifted by up to 149 bits, or 10^211 shifted by 26 bits.
class BigUnsigned {
public:
    explicit BigUnsigned(std::uint32_t value) { limbs_[0] = value; }

    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
            limbs_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }

    void ShiftLeft(int bits) {
        const std::size_t whole = static_cast<std::size_t>(bits) / 32;
        const unsigned part = static_cast<unsigned>(bits) % 32;
        std::uint32_t moved[kLimbs + 1] = {};
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint64_t wide = std::uint64_t{limbs_[i]} << part;
            moved[i + whole] |= static_cast<std::uint32_t>(wide);
            moved[i + whole + 1] |= static_cast<std::uint32_t>(wide >> 32);
        }
        size_ += whole + 1;
        for (std::size_t i = 0; i < size_; ++i) limbs_[i] = moved[i];
        Trim();
    }

    void ShiftRightOne() {
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint32_t high = i + 1 < size_ ? limbs_[i + 1] << 31 : 0u;
            limbs_[i] = (limbs_[i] >> 1) | high;
        }
        Trim();
    }

    // Requires *this >= other.
    void Subtract(const BigUnsigned& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const std::int64_t difference =
                std::int64_t{limbs_[i]} - (i < other.size_ ? std::int64_t{other.limbs_[i]} : 0) - borrow;
            borrow = difference < 0 ? 1 : 0;
            limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        Trim();
    }

    int Compare(const BigUnsigned& other) const {
        if (size_ != other.size_) return size_ < other.size_ ? -1 : 1;
        for (std::size_t i = size_; i-- > 0;) {
            if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

    int BitLength() const {
        if (size_ == 1 && limbs_[0] == 0) return 0;
        int bits = static_cast<int>(size_ - 1) * 32;
        for (std::uint32_t top = limbs_[size_ - 1]; top != 0; top >>= 1) ++bits;
        return bits;
    }

private:
    static constexpr std::size_t kLimbs = 36;

    void Trim() {
        while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
    }

    std::uint32_t limbs_[kLimbs + 1] = {};
    std::size_t size_ = 1;
};

// floor(numerator / denominator) for a quotient below 2^26; leaves the
// remainder in numerator.
std::uint32_t SmallQuotient(BigUnsigned& numerator, BigUnsigned denominator) {
    constexpr int kQuotientBits = 26;
    denominator.ShiftLeft(kQuotientBits - 1);
    std::uint32_t quotient = 0;
    for (int bit = kQuotientBits - 1; bit >= 0; --bit) {
        quotient <<= 1;
        if (numerator.Compare(denominator) >= 0) {
            numerator.Subtract(denominator);
            quotient |= 1u;
        }
        denominator.ShiftRightOne();
    }
    return quotient;
}

}  // namespace

void DecimalNumber::Keep(char digit) {
    if (count_ < kKeptDigits) {
        digits_[count_++] = digit;
    } else {
        sticky_ = sticky_ || digit != '0';
        ++exponent_;  // the dropped digit still shifts the kept ones
    }
}

void DecimalNumber::AddIntegerDigit(char digit) {
    if (count_ == 0 && digit == '0') return;  // leading zero
    Keep(digit);
}

void DecimalNumber::AddFractionDigit(char digit) {
    if (count_ == 0 && digit == '0') {
        --exponent_;  // leading zero of the fraction
        return;
    }
    if (count_ < kKeptDigits) {
        Keep(digit);
        --exponent_;
    } else {
        sticky_ = sticky_ || digit != '0';
    }
}

float DecimalNumber::ToFloat() const {
    if (count_ == 0) return Signed(negative_, 0.0f);
    // Decimal exponent of the leading digit; floats live within 10^-46 .. 10^39.
    const std::int64_t leading = exponent_ + static_cast<std::int64_t>(count_) - 1;
    if (leading > 40) return Signed(negative_, std::numeric_limits<float>::infinity());
    if (leading < -50) return Signed(negative_, 0.0f);

    // The value is numerator / denominator exactly; a sticky '1' after the
    // kept digits stands for the dropped ones (it cannot move a rounding).
    BigUnsigned numerator(0);
    for (std::size_t i = 0; i < count_; ++i) {
        numerator.MultiplyAdd(10, static_cast<std::uint32_t>(digits_[i] - '0'));
    }
    std::int64_t exponent = exponent_;
    if (sticky_) {
        numerator.MultiplyAdd(10, 1);
        --exponent;
    }
    BigUnsigned denominator(1);
    for (std::int64_t i = 0; i < exponent; ++i) numerator.MultiplyAdd(10, 0);
    for (std::int64_t i = exponent; i < 0; ++i) denominator.MultiplyAdd(10, 0);

    // Scale by 2^shift so that the quotient has 24 bits (a float's
    // significand), or fewer where the result is subnormal (shift at most
    // 149, the smallest subnormal being 2^-149).
    constexpr int kSignificandBits = 24;
    constexpr int kMostShift = 149;
    int shift = kSignificandBits - (numerator.BitLength() - denominator.BitLength());
    if (shift > kMostShift) shift = kMostShift;
    BigUnsigned scaled = numerator;
    BigUnsigned divisor = denominator;
    if (shift >= 0) scaled.ShiftLeft(shift); else divisor.ShiftLeft(-shift);
    std::uint32_t quotient = SmallQuotient(scaled, divisor);
    if (quotient >> kSignificandBits != 0) {
        // One bit too many: the ratio of bit lengths overestimated by one.
        --shift;
        scaled = numerator;
        divisor = denominator;
        if (shift >= 0) scaled.ShiftLeft(shift); else divisor.ShiftLeft(-shift);
        quotient = SmallQuotient(scaled, divisor);
    }
    // Round to nearest, ties to even, on twice the remainder.
    scaled.ShiftLeft(1);
    const int half = scaled.Compare(divisor);
    if (half > 0 || (half == 0 && (quotient & 1u) != 0)) ++quotient;
    // quotient <= 2^24 is exact as a float; ldexp rounds only past the
    // largest float, to infinity.
    return Signed(negative_, std::ldexp(static_cast<float>(quotient), -shift));
}

}  // namespace velumor
