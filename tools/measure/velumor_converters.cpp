/*
 * Wraps the frame-based CDownSampler and CUpSampler classes, and the downsampler that
 * velumor::MakeDownSampler builds, as measurement Converters, and reads their filter tables. Each
 * ...Sampler function returns a named factory whose lambda constructs a library object for the
 * requested frame duration and hands it to Wrap, which puts it behind FrameConverter.
 * FrameConverter takes its chunk sizes from the object's InputLength and OutputLength and lets
 * Conversion write straight into the caller's vector. The ...Table functions build a throwaway
 * object with a 0.02-second frame and copy its Coefficients, together with the rate at which that
 * table runs.
 */
#include "velumor_converters.h"

#include <velumor.h>

#include "converters/converter_builder.h"

#include <memory>
#include <stdexcept>

namespace measure {
namespace {

// Wraps either library class; both expose the same frame interface.
template <class Library>
class FrameConverter : public Converter {
public:
    // Takes ownership, so the library object lives exactly as long as the converter.
    explicit FrameConverter(std::unique_ptr<Library> library) : library_(std::move(library)) {}

    std::size_t ChunkLength() const override {
        return static_cast<std::size_t>(library_->InputLength);
    }

    // Grows output by OutputLength first, then takes data() after the resize, so Conversion writes
    // into valid storage in place. With 100 samples already present and an OutputLength of 160,
    // new samples land at indices 100 to 259.
    void Process(const short* input, std::vector<short>& output) override {
        const std::size_t start = output.size();
        output.resize(start + static_cast<std::size_t>(library_->OutputLength));
        library_->Conversion(input, output.data() + start);
    }

private:
    std::unique_ptr<Library> library_;
};

template <class Library>
std::unique_ptr<Converter> Wrap(std::unique_ptr<Library> library) {
    return std::make_unique<FrameConverter<Library>>(std::move(library));
}

template <class Library>
FilterTable TableOf(const Library& library, double rate) {
    // Refuses an object with no taps; otherwise copies TapCount float coefficients, widened to
    // double.
    if (library.TapCount <= 0) throw std::runtime_error("the converter has no filter taps");
    return {std::vector<double>(library.Coefficients, library.Coefficients + library.TapCount),
            rate};
}

}  // namespace

ConverterKind BuiltInDownSampler() {
    return {"Velumor built-in", [](double seconds) {
                return Wrap(std::make_unique<CDownSampler>(static_cast<float>(seconds)));
            }};
}

ConverterKind BuiltInUpSampler() {
    return {"Velumor built-in", [](double seconds) {
                return Wrap(std::make_unique<CUpSampler>(static_cast<float>(seconds)));
            }};
}

ConverterKind FileDownSampler(RatePair rates, int tapCount, const std::string& path) {
    // [=] copies rates, tapCount and path into the lambda, so path.c_str() points into the
    // lambda's own string each time the factory runs.
    return {"Velumor", [=](double seconds) {
                return Wrap(std::make_unique<CDownSampler>(
                    static_cast<float>(seconds), static_cast<float>(rates.input),
                    static_cast<float>(rates.output), tapCount, path.c_str()));
            }};
}

ConverterKind FileUpSampler(RatePair rates, int factor, int fileTapCount, const std::string& path) {
    return {"Velumor", [=](double seconds) {
                return Wrap(std::make_unique<CUpSampler>(
                    static_cast<float>(seconds), static_cast<float>(rates.input),
                    static_cast<float>(rates.output), factor, fileTapCount, path.c_str()));
            }};
}

ConverterKind TableDownSampler(RatePair rates, const std::vector<float>& coefficients) {
    // coefficients is copied into the lambda, and its data pointer and size are passed to
    // MakeDownSampler on every call of the factory.
    return {"Velumor", [=](double seconds) {
                return Wrap(velumor::MakeDownSampler(
                    static_cast<float>(seconds), static_cast<float>(rates.input),
                    static_cast<float>(rates.output), coefficients.data(),
                    static_cast<int>(coefficients.size())));
            }};
}

FilterTable BuiltInDownTable() {
    // The object is constructed only so that its Coefficients can be read; no samples pass through
    // it.
    const CDownSampler down(0.02f);
    return TableOf(down, kDefaultDown.input);
}

FilterTable BuiltInUpTable() {
    const CUpSampler up(0.02f);
    // The upsampler's table runs on a grid Factor times the input rate; with a Factor of 3,
    // kDefaultUp's 8000 Hz would give 24000 Hz.
    return TableOf(up, kDefaultUp.input * up.Factor);
}

FilterTable FileDownTable(RatePair rates, int tapCount, const std::string& path) {
    const CDownSampler down(0.02f, static_cast<float>(rates.input),
                            static_cast<float>(rates.output), tapCount, path.c_str());
    return TableOf(down, rates.input);
}

FilterTable FileUpTable(RatePair rates, int factor, int fileTapCount, const std::string& path) {
    const CUpSampler up(0.02f, static_cast<float>(rates.input), static_cast<float>(rates.output),
                        factor, fileTapCount, path.c_str());
    // The rate uses the Factor the constructed object reports, not the factor argument.
    return TableOf(up, rates.input * up.Factor);
}

}  // namespace measure
