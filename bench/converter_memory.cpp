// Heap bytes a default converter keeps, at 10 ms, 20 ms and 1 s frames,
// counted through the global allocation functions: what is still allocated
// once its constructor returns, and the most that was allocated at once
// while it ran (with the tables built and released on the way), beside the
// bytes of the converter's own public arrays (coefficients, history, Work
// and the per-output tables). Then the same for 20 ms upsamplers at factors
// 3 to 256 with G 18 and 64, and for one channel of the fine-grid converter
// of each designed rate pair (its plan, with the kernel's layout, shared by
// a stream's channels, apart), on the path and layout the library picks.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include "bench_support.h"
#include "converters/converter_builder.h"
#include "converters/fine_grid_converter.h"
#include "converters/up_engine.h"
#include "velumor.h"

namespace {
std::size_t live = 0;
std::size_t peak = 0;
// Each block starts with its size, so that a release can be counted.
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    live += size;
    peak = std::max(peak, live);
    return block + kHeader;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    live -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::size_t PublicArrays(const CDownSampler& c) {
    const std::size_t h = static_cast<std::size_t>(c.TapCount / 2);
    return 4 * (h + static_cast<std::size_t>(c.TapCount) + static_cast<std::size_t>(c.InputLength) +
                2 * h + 3 * static_cast<std::size_t>(c.OutputLength));
}

std::size_t PublicArrays(const CUpSampler& c) {
    const std::size_t g = static_cast<std::size_t>(c.Span - 1);
    return 4 * (g + static_cast<std::size_t>(c.TapCount) + static_cast<std::size_t>(c.InputLength) +
                g + 4 * static_cast<std::size_t>(c.OutputLength));
}

template <typename Converter>
void Report(const char* name, float seconds) {
    const std::size_t before = live;
    peak = live;
    const Converter c(seconds);
    const std::size_t kept = live - before;
    const std::size_t building = peak - before;
    const std::size_t arrays = PublicArrays(c);
    std::printf("| %-12s | %7.0f ms | %8zu | %8zu | %5.2f | %10zu |\n", name, seconds * 1000.0, arrays,
                kept, static_cast<double>(kept) / static_cast<double>(arrays), building);
}

const char* LayoutName(velumor::UpLayoutChoice layout) {
    switch (layout) {
        case velumor::UpLayoutChoice::kSlotLanes: return "slot lanes";
        case velumor::UpLayoutChoice::kOutputLanes: return "output lanes";
        default: return "scalar";
    }
}

void ReportFactor(int factor, int g) {
    const std::vector<float> coefficients(static_cast<std::size_t>(factor * g + 1), 0.001f);
    const std::size_t before = live;
    peak = live;
    const auto c = velumor::MakeUpSampler(0.02f, 8000.0f, 22050.0f, factor, coefficients.data(),
                                          factor * g + 1);
    const std::size_t kept = live - before;
    const std::size_t arrays = PublicArrays(*c);
    const auto layout = velumor::UpEngine::ForConverter(*c)->Layout();
    std::printf("| factor %3d, G %2d | %-12s | %9zu | %9zu | %5.2f |\n", factor, g, LayoutName(layout),
                arrays, kept, static_cast<double>(kept) / static_cast<double>(arrays));
}

void ReportDesigned(const bench::DesignedGeometry& d) {
    const std::size_t beforePlan = live;
    const auto plan = std::make_shared<velumor::FineGridPlan>(
        0.02f, d.inputRate, d.outputRate, d.factor,
        std::vector<float>(static_cast<std::size_t>(d.factor * d.g + 1), 0.001f));
    const std::size_t planBytes = live - beforePlan;
    const std::size_t before = live;
    const velumor::FineGridConverter converter(plan);
    const std::size_t kept = live - before;
    char pair[32];
    std::snprintf(pair, sizeof pair, "%.0f -> %.0f", static_cast<double>(d.inputRate),
                  static_cast<double>(d.outputRate));
    std::printf("| %-16s | %3d | %3d | %9zu | %9zu |\n", pair, d.factor, d.g, planBytes, kept);
}

}  // namespace

int main() {
    std::printf("| converter    |     frame | arrays B |   kept B | kept / arrays | peak B |\n");
    std::printf("|--------------|-----------|----------|----------|---------------|--------|\n");
    for (const float seconds : {0.01f, 0.02f, 1.0f}) {
        Report<CDownSampler>("CDownSampler", seconds);
        Report<CUpSampler>("CUpSampler", seconds);
    }
    std::printf("\n| 20 ms, 8000 -> 22050 | layout | arrays B | kept B | kept / arrays |\n");
    std::printf("|---|---|---:|---:|---:|\n");
    for (const int g : {18, 64}) {
        for (const int factor : {3, 6, 8, 16, 32, 64, 128, 256}) ReportFactor(factor, g);
    }
    std::printf("\n| fine grid, 20 ms | L | G | plan B | one channel B |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const bench::DesignedGeometry& d : bench::kDesignedGeometries) ReportDesigned(d);
    return 0;
}
