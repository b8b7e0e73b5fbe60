#ifndef VELUMOR_MEASURE_END_TO_END_H
#define VELUMOR_MEASURE_END_TO_END_H

#include <vector>

#include "converter.h"

namespace measure {

// The tones a conversion is judged by: the band that must come through,
// from 100 Hz to 0.85 x the lower Nyquist frequency, and, going down, the
// tones that would fold into it, from the output rate minus that edge up to
// the input's Nyquist frequency (none going up).
struct ToneBands {
    double lowHz = 0;
    double edgeHz = 0;
    double foldFromHz = 0;
    double foldToHz = 0;
};
ToneBands BandsOf(RatePair rates);

// Tones spread evenly over each range, each a little off any simple
// fraction of either rate so that the 16-bit rounding of the input spreads
// as noise instead of gathering into lines. The passband list ends just
// below the edge.
std::vector<double> PassbandTones(const ToneBands& bands);
std::vector<double> FoldingTones(const ToneBands& bands);

struct ToneOutcome {
    double inputHz = 0;
    bool folding = false;
    // Passband tone: its level against the input's, and the largest other
    // line in the whole output band against the tone. Folding tone: the
    // largest line in 0 .. edge against the input tone (levelDb unused).
    double levelDb = 0;
    double worstDb = 0;
    double worstHz = 0;
};

struct EndToEnd {
    std::vector<ToneOutcome> tones;
    double worstComponentDb = 0;  // over the passband tones
    double worstComponentHz = 0;
    double worstComponentToneHz = 0;
    double aliasDb = 0;  // over the folding tones; -inf when there are none
    double aliasHz = 0;
    double aliasToneHz = 0;
    double deviationDb = 0;  // largest |level| of a passband tone
};

// One tone (at -6 dBFS) through a new converter in 20 ms chunks, analysed
// as below: a passband tone, or one that would fold into the band.
ToneOutcome MeasurePassbandTone(const ConverterKind& kind, RatePair rates, double hz);
ToneOutcome MeasureFoldingTone(const ConverterKind& kind, RatePair rates, double hz);

// Converts each tone (at -6 dBFS) through a new converter in 20 ms chunks
// and analyses a block of the output past the start-up: the tone fitted by
// least squares and removed, then the Kaiser-windowed spectrum of the rest.
EndToEnd MeasureEndToEnd(const ConverterKind& kind, RatePair rates);

}  // namespace measure

#endif
