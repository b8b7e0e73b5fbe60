#include "grouped_streams.h"

#include <algorithm>

namespace velumor_tool {
namespace {

std::size_t GroupCount(int channels, int threads) {
    return static_cast<std::size_t>(std::max(1, std::min(channels, threads)));
}

// Frames of `count` channels from a buffer of `fromStride` channels per frame
// to one of `toStride`. Plain loops, the one-channel case apart: a copy
// call per frame costs more than the copy, and the converters themselves
// are fast enough for these copies to show.
void CopyChannels(const short* from, std::size_t fromStride, short* to, std::size_t toStride,
                  std::size_t count, std::size_t frames) {
    if (count == 1) {
        for (std::size_t i = 0; i < frames; ++i) to[i * toStride] = from[i * fromStride];
        return;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t c = 0; c < count; ++c) to[i * toStride + c] = from[i * fromStride + c];
    }
}

}  // namespace

GroupedStreams::GroupedStreams(const StreamRecipe& recipe, int channels, int threads,
                               std::size_t maxBlockFrames)
    : channels_(static_cast<std::size_t>(channels)),
      capacity_(0),
      groups_(GroupCount(channels, threads)),
      workers_(static_cast<int>(groups_.size()), threads) {
    const std::size_t n = groups_.size();
    for (std::size_t g = 0; g < n; ++g) {
        groups_[g].first = g * channels_ / n;
        groups_[g].count = (g + 1) * channels_ / n - groups_[g].first;
    }
    // Each stream designs its filter: on its own thread, side by side.
    workers_.Run([&](int g) {
        Group& group = groups_[static_cast<std::size_t>(g)];
        group.stream = std::make_unique<ToolStream>(recipe, static_cast<int>(group.count));
    });
    for (const Group& group : groups_) {
        capacity_ = std::max({capacity_, group.stream->MaxOutput(maxBlockFrames), group.stream->MaxOutput(0)});
    }
    output_.resize(capacity_ * channels_);
    if (n == 1) return;  // the one stream reads and writes the block itself
    for (Group& group : groups_) {
        group.in.resize(maxBlockFrames * group.count);
        group.out.resize(capacity_ * group.count);
    }
}

std::size_t GroupedStreams::Process(const short* interleaved, std::size_t frames) {
    if (groups_.size() == 1) return groups_[0].stream->Process(interleaved, frames, output_.data(), capacity_);
    return RunGroups(interleaved, frames, false);
}

std::size_t GroupedStreams::Finish() {
    if (groups_.size() == 1) return groups_[0].stream->Finish(output_.data(), capacity_);
    return RunGroups(nullptr, 0, true);
}

std::size_t GroupedStreams::RunGroups(const short* interleaved, std::size_t frames, bool finish) {
    workers_.Run([&](int index) {
        Group& g = groups_[static_cast<std::size_t>(index)];
        CopyChannels(interleaved + g.first, channels_, g.in.data(), g.count, g.count, frames);
        g.got = finish ? g.stream->Finish(g.out.data(), capacity_)
                       : g.stream->Process(g.in.data(), frames, g.out.data(), capacity_);
        // Each group writes its own channels of the output.
        CopyChannels(g.out.data(), g.count, output_.data() + g.first, channels_, g.count, g.got);
    });
    // Every group has the same frames, so the same output count.
    return groups_[0].got;
}

}  // namespace velumor_tool
