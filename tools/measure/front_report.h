#ifndef VELUMOR_MEASURE_FRONT_REPORT_H
#define VELUMOR_MEASURE_FRONT_REPORT_H

#include <string>
#include <vector>

#include "end_to_end.h"

namespace measure {

struct FrontEntry {
    std::string name;
    EndToEnd figures;
    double timesRealTime = 0;
};

struct Timing {
    double seconds = 10;  // of audio per pass
    int passes = 5;
};

// Quality against speed for one rate pair: every converter end to end and
// its speed, all in this run. Writes front_IN_OUT.csv (one row a
// converter), front_IN_OUT_tones.csv (one row a tone) and
// front_IN_OUT_design.csv (what the stream library designs for the pair
// and reports of it) into `directory`.
std::vector<FrontEntry> MeasureFront(RatePair rates, const std::vector<ConverterKind>& kinds,
                                     Timing timing, const std::string& directory);

// The figures as a table on standard output.
void PrintFront(RatePair rates, const std::vector<FrontEntry>& entries);

}  // namespace measure

#endif
