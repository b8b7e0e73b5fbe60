// When an upsampler's outputs may skip their upper sums: only where nothing
// can change after construction, every upper weight is zero and no phase
// row's upper sum of samples Work can hold reaches the largest float.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernels/upper_sums.h"
#include "kernels/up_view.h"

namespace {

// Factor 2, G 3: coefficients C[0 .. 6]; upper sums read rows 0 and 1
// (C[0], C[2], C[4] and C[1], C[3], C[5]), C[6] only the lower sums of
// phase 0. Work holds samples up to 32768 x 2.
struct Case {
    const char* name;
    std::vector<float> coefficients;
    std::vector<float> upperWeight;
    bool fixed;
    bool unseen;
};

// The largest |C| of a row's three that keeps the row's bound, three
// coefficients alike: 3 |C| 65536 < FLT_MAX / 4.
const float kLargestBounded = static_cast<float>(double{FLT_MAX} / 4.0 / (3.0 * 65536.0)) * 0.999f;
const float kSmallestUnbounded = static_cast<float>(double{FLT_MAX} / 4.0 / (3.0 * 65536.0)) * 1.001f;

TEST(UpperSumsTest, SkippedOnlyWhereNoOutputCanShowThem) {
    const std::vector<float> onGrid(4, 0.0f);
    const std::vector<float> plain = {0.1f, -0.2f, 0.3f, 0.5f, 0.3f, -0.2f, 0.1f};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float b = kLargestBounded;
    const float u = kSmallestUnbounded;
    const std::vector<Case> cases = {
        {"on the grid, fixed", plain, onGrid, true, true},
        {"coefficients that a caller may write", plain, onGrid, false, false},
        {"an output off the grid", plain, {0.0f, 0.0f, 0.25f, 0.0f}, true, false},
        {"a negative zero weight", plain, {0.0f, -0.0f, 0.0f, 0.0f}, true, true},
        {"a row just within the bound", {b, 0.1f, -b, 0.1f, b, 0.1f, 0.1f}, onGrid, true, true},
        {"a row just past the bound", {u, 0.1f, -u, 0.1f, u, 0.1f, 0.1f}, onGrid, true, false},
        {"3e37 in an upper row", {0.1f, 0.1f, 0.1f, 3e37f, 0.1f, 0.1f, 0.1f}, onGrid, true, false},
        {"3e37 read by lower sums alone", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 3e37f}, onGrid, true, true},
        {"infinity in an upper row", {0.1f, 0.1f, -inf, 0.1f, 0.1f, 0.1f, 0.1f}, onGrid, true, false},
        {"NaN in an upper row", {0.1f, nan, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, onGrid, true, false},
        {"infinity read by lower sums alone", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, inf}, onGrid, true, true},
    };
    const int phase[] = {0, 1, 0, 1};
    const int base[] = {0, 0, 1, 1};
    const std::vector<float> lowerWeight(4, 1.0f);
    for (const Case& c : cases) {
        velumor::UpView v;
        v.inputLength = 2;
        v.outputLength = 4;
        v.factor = 2;
        v.g = 3;
        v.coefficients = c.coefficients.data();
        v.upperWeight = c.upperWeight.data();
        v.lowerWeight = lowerWeight.data();
        v.phase = phase;
        v.baseIndex = base;
        v.coefficientsFixed = c.fixed;
        EXPECT_EQ(velumor::UpperSumsUnseen(v), c.unseen) << c.name;
    }
}

}  // namespace
