/*
 * Measures one rate pair end to end for a list of converters, writes three CSV files and prints a
 * table. MeasureFront first writes the single design row. It then runs each converter's end-to-end
 * measurement, writing its tone outcomes to the tones file as they arrive. After that it times all
 * converters together, and only then writes the summary, because each summary row needs the speed
 * figure. PrintFront prints the entries MeasureFront returned, using the same tone bands. Every
 * file name carries the two rates rounded to whole hertz.
 */
#include "front_report.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "csv_file.h"
#include "speed.h"
#include "stream_converters.h"

namespace measure {
namespace {

std::string PairName(RatePair rates) {
    // Each rate is rounded to the nearest hertz, so 22050 -> 8000 gives "22050_8000". Rates that
    // round alike give the same name.
    return std::to_string(std::lround(rates.input)) + "_" + std::to_string(std::lround(rates.output));
}

std::string PathOf(const std::string& directory, RatePair rates, const std::string& what) {
    // `what` is "_design", "_tones" or empty, so the three files of a pair are, for example,
    // DIR/front_22050_8000_design.csv, DIR/front_22050_8000_tones.csv and
    // DIR/front_22050_8000.csv.
    return directory + "/front_" + PairName(rates) + what + ".csv";
}

void WriteDesign(RatePair rates, const std::string& directory) {
    // The design comes from DesignOf for this pair alone, so the file always holds exactly one
    // row, independent of which converters are measured.
    const velumor_filter_design d = DesignOf(rates);
    CsvFile file(PathOf(directory, rates, "_design"),
                 "input_hz,output_hz,taps,factor,filter_rate_hz,cutoff_hz,kaiser_beta,frame_s,"
                 "passband_edge_hz,passband_deviation_db,stopband_edge_hz,worst_component_db");
    file.Row(rates.input, rates.output, d.taps, d.factor, d.filter_rate, d.cutoff_hz, d.kaiser_beta,
             d.frame_duration, d.passband_edge_hz, d.passband_deviation_db, d.stopband_edge_hz,
             d.worst_component_db);
}

}  // namespace

std::vector<FrontEntry> MeasureFront(RatePair rates, const std::vector<ConverterKind>& kinds,
                                     Timing timing, const std::string& directory) {
    WriteDesign(rates, directory);
    const ToneBands bands = BandsOf(rates);
    CsvFile tones(PathOf(directory, rates, "_tones"),
                  "converter,input_hz,folding,level_db,worst_db,worst_hz");
    std::vector<FrontEntry> entries;
    for (const ConverterKind& kind : kinds) {
        std::cerr << "front " << PairName(rates) << ": " << kind.name << '\n';
        // timesRealTime starts at 0 and is filled in only after the timing loop below, once every
        // converter has been measured for quality.
        FrontEntry entry{kind.name, MeasureEndToEnd(kind, rates), 0};
        for (const ToneOutcome& t : entry.figures.tones) {
            tones.Row(kind.name, t.inputHz, t.folding ? 1 : 0, t.levelDb, t.worstDb, t.worstHz);
        }
        entries.push_back(entry);
    }
    std::cerr << "front " << PairName(rates) << ": timing\n";
    // Timing runs after all quality measurements. The speeds come back in the order of `kinds`,
    // which matches `entries` index for index because exactly one entry was pushed per kind.
    const std::vector<double> speeds = TimesRealTime(kinds, rates, timing.seconds, timing.passes);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].timesRealTime = speeds[i];

    CsvFile summary(PathOf(directory, rates, ""),
                    "converter,input_hz,output_hz,low_hz,edge_hz,fold_from_hz,fold_to_hz,worst_db,"
                    "worst_hz,worst_tone_hz,alias_db,alias_hz,alias_tone_hz,deviation_db,"
                    "times_real_time,timing_seconds,timing_passes");
    for (const FrontEntry& e : entries) {
        const EndToEnd& f = e.figures;
        summary.Row(e.name, rates.input, rates.output, bands.lowHz, bands.edgeHz, bands.foldFromHz,
                    bands.foldToHz, f.worstComponentDb, f.worstComponentHz, f.worstComponentToneHz,
                    f.aliasDb, f.aliasHz, f.aliasToneHz, f.deviationDb, e.timesRealTime,
                    timing.seconds, timing.passes);
    }
    return entries;
}

void PrintFront(RatePair rates, const std::vector<FrontEntry>& entries) {
    const ToneBands bands = BandsOf(rates);
    std::printf("\nend to end %.0f -> %.0f Hz: tones %.0f..%.0f Hz", rates.input, rates.output,
                bands.lowHz, bands.edgeHz);
    // The folding range is printed only when it is non-empty, that is, when its upper bound lies
    // above its lower bound.
    if (bands.foldToHz > bands.foldFromHz) {
        std::printf(", folding tones %.0f..%.0f Hz", bands.foldFromHz, bands.foldToHz);
    }
    std::printf("\n%-24s %10s %10s %10s %10s %12s\n", "converter", "worst dB", "at Hz", "alias dB",
                "+/- dB", "x real time");
    for (const FrontEntry& e : entries) {
        const EndToEnd& f = e.figures;
        std::printf("%-24s %10.1f %10.0f %10.1f %10.3f %12.0f\n", e.name.c_str(), f.worstComponentDb,
                    f.worstComponentHz, f.aliasDb, f.deviationDb, e.timesRealTime);
    }
}

}  // namespace measure
