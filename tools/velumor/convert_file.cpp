/*
 * Converts one input to one output a block at a time, so memory stays at one block however long
 * the input is. A SoundReader supplies interleaved 16-bit frames. An optional channel choice
 * narrows them. An optional GroupedStreams converts them. A SoundWriter then writes them to a
 * temporary AtomicOutput or to standard output. The temporary file is committed only after the
 * writer has closed, so the output is replaced only when the whole conversion has succeeded.
 */
#include "convert_file.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "atomic_output.h"
#include "grouped_streams.h"

namespace velumor_tool {

ConvertResult ConvertFile(ConvertJob& job, const RawInput& raw, bool overwrite, Progress& progress) {
    const auto start = std::chrono::steady_clock::now();
    // Standard input is already open, because its header was read while the job was checked, so it
    // is moved out of the job rather than reopened; this is why the job is taken by non-const
    // reference.
    std::unique_ptr<SoundReader> reader =
        job.openInput ? std::move(job.openInput) : std::make_unique<SoundReader>(job.input, raw);
    const int inputChannels = reader->Channels();
    const int channels = job.channels.OutputChannels(job.input, inputChannels);
    std::optional<AtomicOutput> file;
    const bool toStandardOutput = job.output == kStandardStream;
    if (!toStandardOutput) file.emplace(job.output, overwrite);
    SoundWriter writer(file ? file->Descriptor() : STDOUT_FILENO,
                       toStandardOutput ? "standard output" : job.output, job.outputFormat,
                       job.outputRate, channels);

    const std::int64_t blockFrames = reader->BlockFrames();
    const auto blockSize = static_cast<std::size_t>(blockFrames);
    std::optional<GroupedStreams> converter;
    if (job.recipe) converter.emplace(*job.recipe, channels, job.threads, blockSize);
    // One block of interleaved input frames.
    std::vector<short> block(blockSize * static_cast<std::size_t>(inputChannels));
    std::vector<short> chosen;
    // Holds the chosen samples of a block, sized to one sample per frame; it stays empty when all
    // channels are kept, which the loop uses to skip Apply.
    if (job.channels.kind != ChannelChoice::Kind::All) chosen.resize(blockSize);
    ConvertResult result{channels, 0, 0, 0.0};
    const auto write = [&](const short* samples, std::size_t frames) {
        writer.Write(samples, static_cast<std::int64_t>(frames));
        result.outputFrames += static_cast<std::int64_t>(frames);
    };
    // A file stops at the length its header gives, which the progress is
    // measured against; standard input goes on to its end.
    for (;;) {
        // For a file, never ask past the frame count in its header: with 10000 frames and blocks
        // of 4096, the third read asks for 1808 and the fourth pass gets 0 and stops.
        const std::int64_t want = reader->IsStandardInput()
                                      ? blockFrames
                                      : std::min(blockFrames, reader->Frames() - result.inputFrames);
        if (want <= 0) break;
        const std::int64_t got = reader->Read(block.data(), want);
        // A file shorter than its header, or the end of standard input, ends the loop.
        if (got == 0) break;
        result.inputFrames += got;
        const auto frames = static_cast<std::size_t>(got);
        const short* samples = block.data();
        if (!chosen.empty()) {
            job.channels.Apply(block.data(), inputChannels, frames, chosen.data());
            samples = chosen.data();
        }
        if (converter) {
            const std::size_t out = converter->Process(samples, frames);
            // The converter may return fewer or more frames than it was given, so the output count
            // is taken from its return value.
            write(converter->Output(), out);
        } else {
            write(samples, frames);
        }
        // Progress counts input frames, matching the header length it is measured against.
        progress.Advance(got);
    }
    if (converter) {
        // Flushes the frames the converter still holds after the last block, so none are lost at
        // the end.
        const std::size_t out = converter->Finish();
        write(converter->Output(), out);
    }
    // The writer must close before the commit; any exception thrown before this point skips Commit
    // and leaves the old output in place.
    writer.Close();
    if (file) file->Commit();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace velumor_tool
