/*
 * Implements the design subcommand, which turns one rate pair into the conversion filter's
 * coefficients and a report on them. The options are parsed and checked first, including the
 * output path, so that usage errors come before any design work. The library's designer is then
 * called twice: once to learn the tap count and once to fill a vector of that size. The
 * coefficient text goes either through an AtomicOutput to a file or straight to standard output.
 * The report goes to whichever stream the coefficients leave free.
 */
#include <unistd.h>
#include <velumor_stream.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "atomic_output.h"
#include "coefficient_text.h"
#include "commands.h"
#include "errors.h"
#include "option_limits.h"

namespace velumor_tool {
namespace {

const char* const kHelp = R"(Usage: velumor design --from HZ --to HZ [options]

Writes the coefficient file of the conversion 'velumor convert' designs for
one rate pair, in the library's format (one "index value" line per
coefficient), and reports what the whole conversion achieves.

The filter is a Kaiser-windowed sinc on a grid L times the input rate, for
the fine-grid algorithm that serves both directions: N = L*G+1 taps with G
even (the delay, G/2 input samples, is then whole), each of the L phases
summing to 1/L, so that the converter's multiplication by L gives unity
gain. Its band edge is set by the lower rate: tones up to 0.85 x the lower
Nyquist frequency pass, and what the conversion adds or leaves (images,
aliases, interpolation error, the 16-bit store) lies about 90 dB or more
below the tone. The figures printed are the whole conversion's, for pure
tones at -6 dBFS, not the filter's alone.

Options:
  --from HZ       input rate
  --to HZ         output rate
  --taps N        tap count L*G+1 (default: chosen for the figures above)
  --factor L      grid factor (default: chosen for the rate pair)
  --out FILE      write the coefficients to FILE (default: standard output,
                  with the report on stderr)
  --force, -f     overwrite FILE
  --quiet, -q     no report
  --help, -h      show this help
)";

// Returns nullopt when the option is absent; otherwise the text is parsed within min and max, with
// "--name" as the option named in any error.
std::optional<int> WholeOption(const ParsedArguments& a, const std::string& name, int min, int max) {
    const auto text = a.Value(name);
    if (!text) return std::nullopt;
    return ParseWholeNumber("--" + name, *text, min, max);
}

// Absence of the option is a usage error, unlike the optional ones.
int RequiredRate(const ParsedArguments& a, const std::string& name) {
    const auto rate = WholeOption(a, name, kMinRate, kMaxRate);
    if (!rate) throw UsageError("design: --" + name + " HZ is required");
    return *rate;
}

// The rate pair, the designer's figures and the coefficients, kept together for the report's usage
// line.
struct Designed {
    int from;
    int to;
    velumor_filter_design figures;
    std::vector<float> coefficients;
};

// The library's designer; its messages name the taps as "taps N: ...".
Designed Design(int from, int to, std::optional<int> taps, std::optional<int> factor) {
    Designed d{from, to, {}, {}};
    const auto design = [&](float* into, std::size_t capacity) {
        // An absent --taps or --factor is passed as 0; the help text describes those defaults as
        // chosen for the rate pair.
        return velumor_design_filter(from, to, taps.value_or(0), factor.value_or(0), into, capacity,
                                     &d.figures);
    };
    // A first call with no buffer; VELUMOR_ERROR_OUTPUT_SIZE means the figures now hold the tap
    // count, which sizes the buffer for the second call.
    velumor_status status = design(nullptr, 0);
    if (status == VELUMOR_ERROR_OUTPUT_SIZE) {
        d.coefficients.resize(static_cast<std::size_t>(d.figures.taps));
        status = design(d.coefficients.data(), d.coefficients.size());
    }
    // Design messages start with "taps N: ...", so the prefix makes them read as the option, for
    // example "--taps N: ...".
    if (status == VELUMOR_ERROR_DESIGN) throw UsageError(std::string("--") + velumor_error_message());
    if (status != VELUMOR_OK) throw UsageError(velumor_error_message());
    return d;
}

void PrintReport(std::FILE* to, const Designed& d, const std::string& file) {
    const velumor_filter_design& f = d.figures;
    // G is recovered from N = L*G+1: for 481 taps with factor 4, G is 120 and the delay is 60
    // input samples.
    const int g = (f.taps - 1) / f.factor;
    std::fprintf(to, "%d -> %d Hz: %d taps on a %dx grid (%.0f Hz), G %d, delay %d input samples\n",
                 d.from, d.to, f.taps, f.factor, f.filter_rate, g, g / 2);
    std::fprintf(to, "Kaiser window, beta %.3f, cutoff %.1f Hz; frames of %.6g s\n", f.kaiser_beta,
                 f.cutoff_hz, f.frame_duration);
    std::fprintf(to, "whole conversion, tones at -6 dBFS: 0-%.0f Hz kept within +/-%.3f dB; every "
                 "other component %.1f dB or lower",
                 f.passband_edge_hz, f.passband_deviation_db, f.worst_component_db);
    // A stopband edge is reported only when converting down, where tones above the lower rate's
    // band must be removed.
    if (d.to < d.from) {
        std::fprintf(to, "; tones from %.0f Hz up removed to that level", f.stopband_edge_hz);
    }
    // The usage line repeats the rate, taps and factor so that convert rebuilds exactly this
    // filter; FILE stands in when the coefficients went to standard output.
    std::fprintf(to, "\nuse: velumor convert IN OUT --rate %d --filter %s --taps %d --factor %d\n",
                 d.to, file.c_str(), f.taps, f.factor);
}

}  // namespace

int RunDesign(const std::vector<std::string>& args) {
    const ParsedArguments a = ParseArguments(
        "design",
        {{"from", true, ""}, {"to", true, ""}, {"taps", true, ""}, {"factor", true, ""},
         {"out", true, "o"}, {"force", false, "f"}, {"quiet", false, "q"}},
        args);
    if (a.Flag("help")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (!a.positional.empty()) throw UsageError("design: unexpected argument '" + a.positional[0] + "'");
    const int from = RequiredRate(a, "from");
    const int to = RequiredRate(a, "to");
    // Equal rates need no conversion, so no filter is designed for them.
    if (from == to) throw UsageError("--to " + std::to_string(to) + ": same as --from");
    const std::optional<int> taps = WholeOption(a, "taps", kMinTaps, kMaxTaps);
    const std::optional<int> factor = WholeOption(a, "factor", 1, kMaxFactor);
    const std::optional<std::string> out = a.Value("out");
    // The path is checked before designing, so a refused overwrite costs no design work.
    if (out) CheckOutputPath(*out, a.Flag("force"));

    const Designed f = Design(from, to, taps, factor);
    const std::string text = CoefficientText(f.coefficients.data(), f.coefficients.size());
    if (out) {
        AtomicOutput file(*out, a.Flag("force"));
        WriteAll(file.Descriptor(), text, *out);
        // Commit runs only after every byte has been written, and the report follows it, so a
        // reported file exists.
        file.Commit();
        if (!a.Flag("quiet")) PrintReport(stdout, f, *out);
    } else {
        WriteAll(STDOUT_FILENO, text, "standard output");
        // The report goes to stderr so that standard output carries only the coefficient lines.
        if (!a.Flag("quiet")) PrintReport(stderr, f, "FILE");
    }
    return 0;
}

}  // namespace velumor_tool
