/*
 * Builds the 16-bit test signals: single tones, a programme-like signal for timing, an impulse and
 * a step.
 */
#include "signals.h"

#include <cmath>
#include <cstdint>

namespace measure {

std::vector<short> Tone(double rate, double frequency, double amplitude, std::size_t length) {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<short> signal(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The phase is reduced modulo the rate before scaling, which drops only whole cycles and
        // keeps the cosine's argument small on long signals. For example, 1000 Hz at 8000 Hz with
        // i = 9 gives 9000 mod 8000 = 1000, an angle of 2 pi / 8.
        const double angle = 2 * kPi * std::fmod(frequency * static_cast<double>(i), rate) / rate;
        signal[i] = static_cast<short>(std::lround(amplitude * std::cos(angle)));
    }
    return signal;
}

std::vector<short> Programme(double rate, std::size_t length) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kTones[] = {180.0, 730.0, 1900.0, 3100.0};
    std::vector<short> signal(length);
    // A fixed seed for this linear congruential generator gives the same noise on every run. Its
    // top 16 bits, scaled, add at most about plus or minus 300.
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = 0.5 + 0.5 * std::sin(2 * kPi * 4.0 * t);
        double value = 0;
        // Four tones of at most 3500 each peak at 14000. With the noise that stays within 16-bit
        // range.
        for (double hz : kTones) value += std::sin(2 * kPi * hz * t) * 3500.0 * envelope;
        noise = noise * 1664525u + 1013904223u;
        value += (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 600.0;
        signal[i] = static_cast<short>(std::lround(value));
    }
    return signal;
}

std::vector<short> Impulse(std::size_t length, std::size_t at, short height) {
    std::vector<short> signal(length, 0);
    // at() throws if `at` is not below `length`.
    signal.at(at) = height;
    return signal;
}

std::vector<short> Step(std::size_t length, std::size_t at, short height) {
    std::vector<short> signal(length, 0);
    // An `at` at or past `length` leaves the signal all zero.
    for (std::size_t i = at; i < length; ++i) signal[i] = height;
    return signal;
}

}  // namespace measure
