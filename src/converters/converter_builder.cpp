// Each class is built by its file constructor with no file, which leaves its
// coefficients 0; the given ones are then written and the engine built again
// for them, so that nothing an engine lays out at construction is stale.
#include "converters/converter_builder.h"

#include <algorithm>
#include <utility>

#include "converters/down_engine.h"
#include "converters/up_engine.h"

namespace velumor {

struct ConverterAccess {
    template <typename Converter, typename Engine>
    static void RebuildEngine(Converter& converter) {
        std::unique_ptr<Engine> fresh = Engine::ForConverter(converter);
        delete converter.Engine;
        converter.Engine = fresh.release();
    }
};

std::unique_ptr<CDownSampler> MakeDownSampler(float frameDuration, float inputRate,
                                              float outputRate, const float* coefficients,
                                              int tapCount) {
    auto converter = std::make_unique<CDownSampler>(frameDuration, inputRate, outputRate,
                                                    tapCount, nullptr);
    std::copy(coefficients, coefficients + converter->TapCount, converter->Coefficients);
    ConverterAccess::RebuildEngine<CDownSampler, DownEngine>(*converter);
    return converter;
}

std::unique_ptr<CUpSampler> MakeUpSampler(float frameDuration, float inputRate, float outputRate,
                                          int factor, const float* coefficients, int fileTapCount) {
    auto converter = std::make_unique<CUpSampler>(frameDuration, inputRate, outputRate, factor,
                                                  fileTapCount, nullptr);
    const int entries = std::max(fileTapCount, 0);
    const int skip = std::max((entries - converter->TapCount) / 2, 0);
    const int used = std::min(converter->TapCount, entries - skip);
    std::copy(coefficients + skip, coefficients + skip + used, converter->Coefficients);
    ConverterAccess::RebuildEngine<CUpSampler, UpEngine>(*converter);
    return converter;
}

}  // namespace velumor
