// Measures Velumor's conversions beside open resamplers and writes CSV files
// for the quality page (docs/plot_quality.py draws them).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "front_report.h"
#include "peers.h"
#include "report.h"
#include "stream_converters.h"
#include "velumor_converters.h"

namespace {

constexpr const char* kUsage =
    "usage: velumor_measure [--out DIR] [--no-peers] [--pair IN_HZ OUT_HZ]...\n"
    "                       [--timing SECONDS] [--passes N] [--no-detail]\n"
    "         every common rate pair end to end through the stream library\n"
    "         (front_*.csv; --pair picks pairs instead), and the built-in\n"
    "         filters in detail, 22050 <-> 8000 Hz (down_*.csv, up_*.csv)\n"
    "       velumor_measure [--out DIR] [--no-peers] [--name NAME]\n"
    "                       --down-file IN_HZ OUT_HZ TAPS FILE\n"
    "       velumor_measure [--out DIR] [--no-peers] [--name NAME]\n"
    "                       --up-file IN_HZ OUT_HZ FACTOR FILE_TAPS FILE\n"
    "         a filter from a coefficient file in the frame classes, in detail,\n"
    "         beside the peers (NAME_*.csv; NAME: down|up_IN_OUT)\n"
    "Writes into DIR (default .). --timing: seconds of audio per timed pass\n"
    "(default 10); --passes: timed passes, the median counts (default 5).\n";

// The pairs measured end to end unless --pair says otherwise.
const std::vector<measure::RatePair> kCommonPairs = {
    {22050, 8000},  {8000, 22050},  {24000, 8000},  {22050, 16000},
    {48000, 16000}, {44100, 16000}, {32000, 16000}, {44100, 48000},
    {48000, 44100}, {16000, 48000}, {8000, 16000}};

// The peer settings drawn in the detailed plots (all of them would crowd).
const std::set<std::string> kDetailPeers = {"speexdsp q3", "speexdsp q4", "libsamplerate fastest",
                                            "soxr QQ", "soxr HQ"};

// Filled by Parse. `mode` picks which of the three usage forms runs. `rates`, `factor`, `taps` and
// `file` are read only in the file modes, while `pairs` and `timing` serve the built-in front run.
struct Options {
    std::string out = ".";
    std::string name;
    bool peers = true;
    bool detail = true;
    std::string mode = "builtin";  // builtin, down-file or up-file
    measure::RatePair rates;
    std::vector<measure::RatePair> pairs;
    measure::Timing timing;
    int factor = 1;
    int taps = 0;
    std::string file;
};

// Prints the problem and the whole usage text to standard error, then ends the program with status
// 2. It never returns, which lets Number end without a return statement.
[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "velumor_measure: " << problem << '\n' << kUsage;
    std::exit(2);
}

// Accepts only text that is wholly a positive number. "8000" gives 8000, while "8000x", "0", "-3"
// or "abc" end the program through Usage. Exceptions from stod are swallowed, so they reach that
// same message.
double Number(const std::string& text, const char* what) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && value > 0) return value;
    } catch (const std::exception&) {
    }
    Usage(std::string("bad ") + what + " '" + text + "'");
}

Options Parse(int argc, char** argv) {
    Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Returns the argument after the option and moves `i` onto it, so the loop's ++i then skips
    // it. If the option is the last word on the line, the program ends with a usage error.
    auto take = [&](std::size_t& i, const std::string& option) {
        if (i + 1 >= args.size()) Usage(option + " needs a value");
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--out") {
            options.out = take(i, arg);
        } else if (arg == "--name") {
            options.name = take(i, arg);
        } else if (arg == "--no-peers") {
            options.peers = false;
        } else if (arg == "--no-detail") {
            options.detail = false;
        } else if (arg == "--pair") {
            const double in = Number(take(i, arg), "input rate");
            options.pairs.push_back({in, Number(take(i, arg), "output rate")});
        } else if (arg == "--timing") {
            options.timing.seconds = Number(take(i, arg), "timing length");
        } else if (arg == "--passes") {
            // The count is truncated, so --passes 2.5 gives 2 timed passes.
            options.timing.passes = static_cast<int>(Number(take(i, arg), "pass count"));
        } else if (arg == "--down-file" || arg == "--up-file") {
            // Dropping the two leading dashes gives "down-file" or "up-file", the mode names
            // tested later.
            options.mode = arg.substr(2);
            options.rates.input = Number(take(i, arg), "input rate");
            options.rates.output = Number(take(i, arg), "output rate");
            // Only --up-file takes a factor, so its arguments run IN OUT FACTOR TAPS FILE, against
            // IN OUT TAPS FILE for --down-file.
            if (arg == "--up-file") options.factor = static_cast<int>(Number(take(i, arg), "factor"));
            options.taps = static_cast<int>(Number(take(i, arg), "tap count"));
            options.file = take(i, arg);
        } else {
            Usage("unknown argument '" + arg + "'");
        }
    }
    // Without --pair the common pairs are measured. Any --pair replaces that whole list rather
    // than adding to it.
    if (options.pairs.empty()) options.pairs = kCommonPairs;
    // The coefficient file is checked before anything runs, so a missing file ends the program
    // with status 1 before any output directory is made or any measurement starts.
    if (options.mode != "builtin" && !std::filesystem::exists(options.file)) {
        std::cerr << "velumor_measure: coefficient file '" << options.file << "' does not exist\n";
        std::exit(1);
    }
    return options;
}

std::string RateName(const std::string& prefix, measure::RatePair rates) {
    // Rates are truncated through long, so 22050 -> 8000 with prefix "down" gives
    // "down_22050_8000". This name is used only when --name is absent.
    return prefix + "_" + std::to_string(static_cast<long>(rates.input)) + "_" +
           std::to_string(static_cast<long>(rates.output));
}

// Compares the rates for exact equality with the two default pairs. Only those pairs get the
// built-in stream converter in the front run.
bool HasBuiltIn(measure::RatePair rates) {
    return (rates.input == measure::kDefaultDown.input && rates.output == measure::kDefaultDown.output) ||
           (rates.input == measure::kDefaultUp.input && rates.output == measure::kDefaultUp.output);
}

// Reports on standard error each peer library the build lacks, then returns the kinds it does
// have.
std::vector<measure::ConverterKind> PeersFor(measure::RatePair rates) {
    measure::PeerSet peers = measure::Peers(rates);
    for (const std::string& missing : peers.missing) {
        std::cerr << "velumor_measure: built without " << missing
                  << "; it is left out of the comparison\n";
    }
    return peers.kinds;
}

// The built-in filters in detail: the frame classes as they are, the
// designed default beside them, and a few peer settings.
std::vector<measure::Direction> DetailDirections(const Options& options) {
    using namespace measure;
    std::vector<Direction> directions;
    if (options.mode == "builtin") {
        // Each default direction measures the frame-class sampler beside the stream converter's
        // designed filter at the same rates, and a single table serves both.
        directions.push_back({"down", kDefaultDown, TelephoneBands(kDefaultDown), BuiltInDownTable(),
                              {BuiltInDownSampler(), StreamConverter(kDefaultDown, VELUMOR_FILTER_DESIGNED)}});
        directions.push_back({"up", kDefaultUp, TelephoneBands(kDefaultUp), BuiltInUpTable(),
                              {BuiltInUpSampler(), StreamConverter(kDefaultUp, VELUMOR_FILTER_DESIGNED)}});
    } else if (options.mode == "down-file") {
        const RatePair rates = options.rates;
        // A down file needs a falling rate, such as 22050 -> 8000. Equal rates are refused here
        // too.
        if (rates.output >= rates.input) Usage("--down-file needs IN_HZ above OUT_HZ");
        directions.push_back({options.name.empty() ? RateName("down", rates) : options.name, rates,
                              TelephoneBands(rates), FileDownTable(rates, options.taps, options.file),
                              {FileDownSampler(rates, options.taps, options.file)}});
    } else {
        const RatePair rates = options.rates;
        // An up file needs a rising rate. Equal rates are refused here as well.
        if (rates.output <= rates.input) Usage("--up-file needs IN_HZ below OUT_HZ");
        directions.push_back(
            {options.name.empty() ? RateName("up", rates) : options.name, rates,
             TelephoneBands(rates), FileUpTable(rates, options.factor, options.taps, options.file),
             {FileUpSampler(rates, options.factor, options.taps, options.file)}});
    }
    if (options.peers) {
        for (Direction& direction : directions) {
            for (ConverterKind& kind : PeersFor(direction.rates)) {
                // In the built-in mode only the peers named in kDetailPeers are added. With a
                // coefficient file, every peer the build has is added.
                if (options.mode != "builtin" || kDetailPeers.count(kind.name)) {
                    direction.converters.push_back(std::move(kind));
                }
            }
        }
    }
    return directions;
}

// Rounds away the sign of values that print as zero.
double Shown(double value) { return std::abs(value) < 5e-4 ? 0.0 : value; }

// Rows pair `all` with direction.converters by index, so `all` must hold one Figures per
// converter, in the same order.
void PrintFigures(const measure::Direction& direction, const std::vector<measure::Figures>& all) {
    std::printf("\n%s: %.0f -> %.0f Hz (passband %.0f Hz, stopband from %.0f Hz)\n",
                direction.name.c_str(), direction.rates.input, direction.rates.output,
                direction.bands.passbandHz, direction.bands.stopbandHz);
    std::printf("%-28s %15s %9s %9s %8s %9s %10s\n", "converter", "passband dB", "stop dB",
                "alias dB", "THD+N", "delay ms", "frames dB");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const measure::Figures& f = all[i];
        std::printf("%-28s %+6.2f..%+6.2f %9.1f %9.1f %8.1f %9.3f %10.1f\n",
                    direction.converters[i].name.c_str(), f.rippleMinDb, f.rippleMaxDb,
                    f.stopAttenuationDb, f.aliasRejectionDb, f.thdnDb, Shown(f.delayMs),
                    f.artefactDb);
    }
}

// Every entry of a pair end to end through the stream library, in one run.
void MeasureFronts(const Options& options) {
    // Each pair gets the designed stream converter first, then the built-in one, but only for the
    // two default pairs, then the peers. MeasureFront writes the pair's files before PrintFront
    // prints its table.
    for (const measure::RatePair rates : options.pairs) {
        std::vector<measure::ConverterKind> kinds{
            measure::StreamConverter(rates, VELUMOR_FILTER_DESIGNED)};
        if (HasBuiltIn(rates)) kinds.push_back(measure::StreamConverter(rates, VELUMOR_FILTER_BUILTIN));
        if (options.peers) {
            for (measure::ConverterKind& kind : PeersFor(rates)) kinds.push_back(std::move(kind));
        }
        measure::PrintFront(rates, measure::MeasureFront(rates, kinds, options.timing, options.out));
    }
}

}  // namespace

// Bad options end the program inside Parse. Exceptions from creating the output directory or from
// measuring are reported here and give status 1.
int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    try {
        std::filesystem::create_directories(options.out);
        // The front run happens only in the built-in mode. The detail run happens in the file
        // modes even with --no-detail, because that flag is tested only for the built-in mode.
        if (options.mode == "builtin") MeasureFronts(options);
        if (options.detail || options.mode != "builtin") {
            for (const measure::Direction& direction : DetailDirections(options)) {
                PrintFigures(direction, measure::MeasureAndWrite(direction, options.out));
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "velumor_measure: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
