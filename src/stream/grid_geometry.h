#ifndef VELUMOR_STREAM_GRID_GEOMETRY_H
#define VELUMOR_STREAM_GRID_GEOMETRY_H

#include <optional>

namespace velumor::stream {

// Where the outputs of a fine-grid conversion fall, for one factor L and
// one frame. The converter takes each output's position on the grid as
// j * Step, Step = InputLength * L / OutputLength rounded to a float, and
// its input sample as (InputLength * j) div OutputLength.
struct GridGeometry {
    int factor = 0;
    int inputLength = 0;
    int outputLength = 0;
    double frameSeconds = 0.0;  // a float's value; gives the two lengths above
    bool stepExact = false;     // Step is InputLength * L / OutputLength exactly
    bool onGrid = false;        // every output on a grid value: no interpolation
    // Largest distance, in seconds, between an output's position and where
    // it belongs, from Step's rounding; it grows along each frame.
    double driftSeconds = 0.0;
    // Outputs of a frame whose grid phase and input sample disagree, so that
    // they are taken one input sample off, as a fraction of the frame.
    double misplacedFraction = 0.0;
};

// Frame lengths keep the rate ratio exactly and hold at least g input
// samples (the converter's history). With an exact Step the frame is about
// 20 ms; otherwise it is the shortest allowed, since the drift grows with
// it, and where Step falls short of its value the frame lengths are
// coprime where they can be, so that no output after the first lies on an
// input sample. Nothing when no frame of at most maxSeconds and
// kMaxFrameOutputs output samples fits.
constexpr int kMaxFrameOutputs = 1 << 20;
std::optional<GridGeometry> ChooseGeometry(int inputRate, int outputRate, int factor, int g,
                                           double maxSeconds);

// Samples per frame as the converters count them: trunc(d * rate + 0.1f).
int ConverterFrameLength(float seconds, int rate);

}  // namespace velumor::stream

#endif
