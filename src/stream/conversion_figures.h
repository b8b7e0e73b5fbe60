#ifndef VELUMOR_STREAM_CONVERSION_FIGURES_H
#define VELUMOR_STREAM_CONVERSION_FIGURES_H

#include "stream/amplitude_response.h"
#include "stream/grid_geometry.h"

namespace velumor::stream {

// The bands of a conversion, set by the lower rate: tones up to 0.85 of its
// Nyquist frequency pass; the stopband starts as far above that rate's
// Nyquist frequency as the passband ends below it, so that what folds
// around it lands in the transition band only. The filter is cut midway.
struct ConversionBand {
    double passbandEdgeHz;
    double stopbandEdgeHz;
    double cutoffHz;
};
ConversionBand BandFor(int inputRate, int outputRate);

// The level of the test tones the figures are stated for, in dBFS.
constexpr double kToneDbfs = -6.0;

// Amplitude, relative to a passband tone, of the worst component that each
// part of the fine-grid path other than the filter can add, summed (a
// bound: they may fall on one frequency): the linear interpolation's
// images, the drift and misplaced outputs of an inexact Step, and the
// 16-bit store's truncation toward zero (StoreFloorAmplitude).
double PathComponentsAmplitude(const GridGeometry& geometry, int inputRate, int outputRate,
                               double passbandEdgeHz);

// The largest component the 16-bit store's truncation toward zero leaves
// beside a kToneDbfs tone (one not at a simple fraction of the output rate,
// whose truncation errors would gather on few frequencies).
double StoreFloorAmplitude(int inputRate, int outputRate);

struct ConversionFigures {
    double passbandEdgeHz;
    double passbandDeviationDb;
    double stopbandEdgeHz;
    double worstComponentDb;
};

// The whole conversion's figures from the filter's measured response on the
// grid and the path: passband flatness (filter times the interpolation's
// droop), and the worst component, the filter's stopband peak plus
// PathComponentsAmplitude. Where the passband is not flat to 0.1 dB up to
// its nominal edge, the edge is moved down to where it is. A filter too
// long for the table to resolve its lobes is taken to leak at least
// expectedLeak (its design's estimate).
ConversionFigures MeasureConversion(const AmplitudeResponse& response, const GridGeometry& geometry,
                                    int inputRate, int outputRate, double expectedLeak);

// dB of an amplitude, floored at -300 dB.
double Decibels(double amplitude);

}  // namespace velumor::stream

#endif
