/*
 * Turns a C stream configuration into a ConverterRecipe. CheckConfig checks every field first,
 * then PlanConverters takes one of three paths, each filling only the recipe fields its kind uses
 * plus the factor and frame. A non-null coefficient file wins over the filter field. Otherwise
 * VELUMOR_FILTER_BUILTIN takes the built-in filters, and any other accepted value designs a
 * filter. PlanConverters sets the direction and both rates before any path runs, because the paths
 * read them. Every refusal throws StreamError with the status that names the field at fault.
 */
#include "stream/filter_plan.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "stream/coefficient_file.h"
#include "stream/errors.h"
#include "stream/filter_design.h"
#include "stream/frame_geometry.h"

namespace velumor::stream {
namespace {

// Only these two rate pairs, one in each direction, have built-in filters.
bool IsBuiltInPair(int inputRate, int outputRate) {
    return (inputRate == 22050 && outputRate == 8000) || (inputRate == 8000 && outputRate == 22050);
}

[[noreturn]] void Refuse(velumor_status status, const std::string& message) {
    throw StreamError(status, message);
}

// Both bounds are inclusive, and the message quotes the field's name, its value and both bounds.
void CheckRange(velumor_status status, const char* what, long value, long low, long high) {
    if (value >= low && value <= high) return;
    Refuse(status, std::string(what) + " " + std::to_string(value) + " is out of range (" +
                       std::to_string(low) + " to " + std::to_string(high) + ")");
}

// The filter field as the int a C caller may have stored in it: C allows
// any int in an enum object, C++ only the enumerators' range, so it is not
// read as the enum until it is known to be one.
int FilterField(const velumor_stream_config& c) {
    int filter = 0;
    static_assert(sizeof filter == sizeof c.filter, "velumor_filter is an int");
    std::memcpy(&filter, &c.filter, sizeof filter);
    return filter;
}

void CheckConfig(const velumor_stream_config& c) {
    CheckRange(VELUMOR_ERROR_RATE, "input_rate", c.input_rate, VELUMOR_MIN_RATE, VELUMOR_MAX_RATE);
    CheckRange(VELUMOR_ERROR_RATE, "output_rate", c.output_rate, VELUMOR_MIN_RATE, VELUMOR_MAX_RATE);
    // Equal rates are refused even when each one lies in range.
    if (c.input_rate == c.output_rate) {
        Refuse(VELUMOR_ERROR_RATE,
               "input_rate and output_rate are both " + std::to_string(c.input_rate) + " Hz");
    }
    CheckRange(VELUMOR_ERROR_CHANNELS, "channels", c.channels, 1, VELUMOR_MAX_CHANNELS);
    const int filter = FilterField(c);
    // Reading through FilterField means an out-of-range int stored by a C caller is reported with
    // its value, not compared as an enum.
    if (filter != VELUMOR_FILTER_DESIGNED && filter != VELUMOR_FILTER_BUILTIN) {
        Refuse(VELUMOR_ERROR_ARGUMENT, "filter " + std::to_string(filter) +
                                           " is neither VELUMOR_FILTER_DESIGNED nor "
                                           "VELUMOR_FILTER_BUILTIN");
    }
    // isfinite is tested first because a NaN fails every comparison and would otherwise pass both
    // bounds; 0 is allowed and means a default frame is picked.
    if (!std::isfinite(c.frame_duration) || c.frame_duration < 0.0 ||
        c.frame_duration > kMaxFrameSeconds) {
        Refuse(VELUMOR_ERROR_FRAME, "frame_duration " + std::to_string(c.frame_duration) +
                                        " s is out of range (0 to 10; 0 picks one)");
    }
    // Both taps and factor accept 0, which the planning paths read as "let the design choose".
    CheckRange(VELUMOR_ERROR_ARGUMENT, "taps", c.taps, 0, kMaxTaps);
    CheckRange(VELUMOR_ERROR_ARGUMENT, "factor", c.factor, 0, kMaxFactor);
}

// Maps the configuration's 0 to nullopt, the form DesignConversion takes for a value it is to
// choose.
std::optional<int> Chosen(int value) { return value != 0 ? std::optional<int>(value) : std::nullopt; }

void PlanFile(const velumor_stream_config& c, ConverterRecipe& r) {
    if (c.taps == 0) {
        Refuse(VELUMOR_ERROR_ARGUMENT, "taps: needed with a coefficient file (the entries it holds)");
    }
    // Going down without a factor, the file runs in CDownSampler, which needs none; going up, the
    // caller must give L.
    if (r.up && c.factor == 0) {
        Refuse(VELUMOR_ERROR_ARGUMENT,
               "factor: needed with a coefficient file going up (the factor L it was designed "
               "for)");
    }
    CheckReadable(c.coefficient_file);
    r.kind = ConverterRecipe::Kind::kFile;
    r.coefficientPath = c.coefficient_file;
    r.taps = c.taps;
    // With a factor the file runs on the fine grid (CUpSampler's algorithm,
    // which serves either direction); without one, in CDownSampler.
    r.fineGridFile = c.factor != 0;
    r.factor = r.fineGridFile ? c.factor : 1;
    // CUpSampler takes G = taps / L, so with L = 1 a file of L * G + 1
    // entries, as designs are, would give one G too many (and a zero tap
    // past the end): taps - 1 entries give G = taps - 1 and read them all.
    if (r.fineGridFile && c.factor == 1) r.taps = c.taps - 1;
    // An explicit frame_duration is used as given. With 0, DefaultFrameSeconds may fall back to 1
    // / gcd(rates) seconds when the fine grid's Step is inexact for this factor.
    r.frameSeconds = static_cast<float>(
        c.frame_duration != 0.0
            ? c.frame_duration
            : DefaultFrameSeconds(c.input_rate, c.output_rate, r.OnTheFineGrid(), r.factor));
}

void PlanBuiltIn(const velumor_stream_config& c, ConverterRecipe& r) {
    if (!IsBuiltInPair(c.input_rate, c.output_rate)) {
        Refuse(VELUMOR_ERROR_ARGUMENT,
               "filter: the built-in filters convert 22050 -> 8000 Hz and 8000 -> 22050 Hz only, "
               "not " + std::to_string(c.input_rate) + " -> " + std::to_string(c.output_rate) +
                   " Hz");
    }
    if (c.taps != 0 || c.factor != 0) {
        Refuse(VELUMOR_ERROR_ARGUMENT, "taps and factor: the built-in filters have their own; leave "
                                       "both 0");
    }
    r.kind = ConverterRecipe::Kind::kBuiltIn;
    // DefaultFrameSeconds ignores this factor because fineGrid is passed as false, so the frame is
    // always the whole-sample default.
    r.factor = r.up ? 8 : 1;
    r.frameSeconds = static_cast<float>(
        c.frame_duration != 0.0 ? c.frame_duration
                                : DefaultFrameSeconds(c.input_rate, c.output_rate, false, r.factor));
}

void PlanDesigned(const velumor_stream_config& c, ConverterRecipe& r) {
    // DesignConversion throws its own StreamError for a tap count or factor it cannot use.
    ConversionDesign design =
        DesignConversion(c.input_rate, c.output_rate, Chosen(c.taps), Chosen(c.factor));
    r.kind = ConverterRecipe::Kind::kFineGrid;
    r.factor = design.factor;
    // A caller's frame_duration overrides the frame the design picked to give exact frame lengths.
    r.frameSeconds = static_cast<float>(c.frame_duration != 0.0 ? c.frame_duration
                                                                : design.frameSeconds);
    // The coefficients are moved into one const plan that every channel shares, so design's vector
    // is empty afterwards.
    r.fineGrid = std::make_shared<const FineGridPlan>(
        r.frameSeconds, static_cast<float>(c.input_rate), static_cast<float>(c.output_rate),
        design.factor, std::move(design.coefficients));
}

}  // namespace

ConverterRecipe PlanConverters(const velumor_stream_config& c) {
    CheckConfig(c);
    ConverterRecipe r;
    // The planning paths read this: PlanFile for its factor check, PlanBuiltIn to choose the
    // factor.
    r.up = c.output_rate > c.input_rate;
    r.inputRate = c.input_rate;
    r.outputRate = c.output_rate;
    if (c.coefficient_file != nullptr) {
        PlanFile(c, r);
    } else if (FilterField(c) == VELUMOR_FILTER_BUILTIN) {
        PlanBuiltIn(c, r);
    } else {
        PlanDesigned(c, r);
    }
    return r;
}

}  // namespace velumor::stream
