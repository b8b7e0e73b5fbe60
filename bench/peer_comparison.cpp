// Runs the same two jobs through Velumor (the path it picks, and every code
// path on its own) and through each open resampler found at build time:
// 60 s of a speech-band test signal, 22050 -> 8000 Hz and 8000 -> 22050 Hz,
// 20 ms frames. Each entry is timed in CPU seconds over whole passes, after
// one warm-up pass, and the median pass is reported; the passes take the
// entries in turn.
//
// Usage: velumor_peer_comparison [passes]   (default 7)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "converters/engine_of.h"
#include "velumor.h"

#ifdef VELUMOR_HAVE_SPEEXDSP
#include <speex/speex_resampler.h>
#endif
#ifdef VELUMOR_HAVE_SAMPLERATE
#include <samplerate.h>
#endif
#ifdef VELUMOR_HAVE_SOXR
#include <soxr.h>
#endif

namespace {

using velumor::KernelPath;

// The length of each job's test signal, and the audio seconds that the x real time column divides
// by.
constexpr double kSeconds = 60.0;

// One conversion job: the rates, the whole test signal and its frame size. RunJob hands it
// unchanged to each entry's pass.
struct Job {
    const char* title;
    double inputRate;
    double outputRate;
    std::vector<short> signal;
    // main sets 441 for the 22050 Hz job and 160 for the 8000 Hz job.
    std::size_t frame;  // input samples per 20 ms frame
};

// Converts the whole signal frame by frame; returns nothing, only takes time.
using Pass = std::function<void(const Job&)>;
// Builds a fresh converter and returns the pass that uses it.
using Entry = std::function<Pass()>;

// With force false, the pass calls the converter's own Conversion, so the library picks the path
// and path goes unused. With force true, it goes through an engine pinned to path.
template <typename Converter>
Entry VelumorEntry(bool force, KernelPath path) {
    return [=]() -> Pass {
        using Engine = typename velumor::EngineOf<Converter>::Type;
        // The converter and the engine are held by shared_ptr so that the returned pass, a
        // copyable std::function, can capture and share them.
        std::shared_ptr<Converter> c = std::make_shared<Converter>(0.02f);
        std::shared_ptr<Engine> engine;
        if (force) engine = Engine::OnPath(*c, path);
        // If OnPath gave null, the pass falls back to Conversion.
        return [c, engine](const Job& job) {
            std::vector<short> out(static_cast<std::size_t>(c->OutputLength));
            // Only whole frames run, and a partial last frame is skipped. 60 s at 8000 Hz is
            // 480000 samples, which make 3000 frames of 160.
            for (std::size_t at = 0; at + job.frame <= job.signal.size(); at += job.frame) {
                if (engine) {
                    engine->Convert(job.signal.data() + at, out.data());
                } else {
                    c->Conversion(job.signal.data() + at, out.data());
                }
            }
        };
    };
}

#ifdef VELUMOR_HAVE_SPEEXDSP
// The Speex state is created and destroyed inside each pass, so its setup is part of the timed
// span.
Entry SpeexEntry(int quality) {
    return [=]() -> Pass {
        return [quality](const Job& job) {
            int error = 0;
            SpeexResamplerState* s = speex_resampler_init(
                1, static_cast<spx_uint32_t>(job.inputRate), static_cast<spx_uint32_t>(job.outputRate),
                quality, &error);
            // Room for four outputs per input. The up job makes about 2.76 outputs per input
            // (22050 / 8000), so one frame's output fits.
            std::vector<short> out(job.frame * 4);
            for (std::size_t at = 0; at + job.frame <= job.signal.size(); at += job.frame) {
                spx_uint32_t in = static_cast<spx_uint32_t>(job.frame);
                spx_uint32_t produced = static_cast<spx_uint32_t>(out.size());
                // Channel 0 of one channel. in and produced go in as the room available and come
                // back as the counts used and written.
                speex_resampler_process_int(s, 0, job.signal.data() + at, &in, out.data(), &produced);
            }
            speex_resampler_destroy(s);
        };
    };
}
#endif

#ifdef VELUMOR_HAVE_SAMPLERATE
// libsamplerate works on float, so each frame is converted from short before processing and back
// after it. Both conversions, and the state's creation, fall inside the timed pass.
Entry SamplerateEntry(int converterType) {
    return [=]() -> Pass {
        return [converterType](const Job& job) {
            int error = 0;
            SRC_STATE* s = src_new(converterType, 1, &error);
            std::vector<float> in(job.frame);
            std::vector<float> out(job.frame * 4);
            std::vector<short> outShort(out.size());
            for (std::size_t at = 0; at + job.frame <= job.signal.size(); at += job.frame) {
                src_short_to_float_array(job.signal.data() + at, in.data(), static_cast<int>(job.frame));
                SRC_DATA data{};
                data.data_in = in.data();
                data.input_frames = static_cast<long>(job.frame);
                data.data_out = out.data();
                data.output_frames = static_cast<long>(out.size());
                // The ratio is output rate over input rate: about 0.363 for the down job and about
                // 2.756 for the up job.
                data.src_ratio = job.outputRate / job.inputRate;
                src_process(s, &data);
                // Only output_frames_gen, the outputs actually produced, are converted back.
                src_float_to_short_array(out.data(), outShort.data(),
                                         static_cast<int>(data.output_frames_gen));
            }
            src_delete(s);
        };
    };
}
#endif

#ifdef VELUMOR_HAVE_SOXR
// A soxr converter with 16-bit interleaved input and output, the given quality recipe and one
// thread, created inside each pass.
Entry SoxrEntry(unsigned long recipe) {
    return [=]() -> Pass {
        return [recipe](const Job& job) {
            soxr_error_t error = nullptr;
            const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
            const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
            soxr_t s = soxr_create(job.inputRate, job.outputRate, 1, &error, &io, &quality, &runtime);
            std::vector<short> out(job.frame * 4);
            for (std::size_t at = 0; at + job.frame <= job.signal.size(); at += job.frame) {
                std::size_t used = 0;
                std::size_t produced = 0;
                soxr_process(s, job.signal.data() + at, job.frame, &used, out.data(), out.size(),
                             &produced);
            }
            soxr_delete(s);
        };
    };
}
#endif

struct Named {
    std::string name;
    Entry entry;
};

// Builds the entries for one direction. Entry 0 is always the unforced Velumor converter, which
// RunJob uses as the reference for the speed column.
std::vector<Named> Entries(bool down) {
    std::vector<Named> list;
    // The label names the path BestKernelPath reports, although this entry does not force that
    // path.
    const std::string picked =
        std::string("velumor (picks ") + velumor::KernelPathName(velumor::BestKernelPath()) + ")";
    if (down) {
        // force is false, so the kScalar argument has no effect.
        list.push_back({picked, VelumorEntry<CDownSampler>(false, KernelPath::kScalar)});
    } else {
        list.push_back({picked, VelumorEntry<CUpSampler>(false, KernelPath::kScalar)});
    }
    // One forced entry for each path this machine can run, in kKernelPaths order.
    for (const KernelPath path : velumor::kKernelPaths) {
        if (!velumor::KernelPathAvailable(path)) continue;
        const std::string name = std::string("velumor ") + velumor::KernelPathName(path) + " path";
        list.push_back({name, down ? VelumorEntry<CDownSampler>(true, path)
                                   : VelumorEntry<CUpSampler>(true, path)});
    }
#ifdef VELUMOR_HAVE_SPEEXDSP
    for (const int q : {0, 3, 4, 10}) list.push_back({"speexdsp q" + std::to_string(q), SpeexEntry(q)});
#endif
#ifdef VELUMOR_HAVE_SAMPLERATE
    list.push_back({"libsamplerate linear", SamplerateEntry(SRC_LINEAR)});
    list.push_back({"libsamplerate sinc fastest", SamplerateEntry(SRC_SINC_FASTEST)});
    list.push_back({"libsamplerate sinc medium", SamplerateEntry(SRC_SINC_MEDIUM_QUALITY)});
#endif
#ifdef VELUMOR_HAVE_SOXR
    list.push_back({"soxr quick", SoxrEntry(SOXR_QQ)});
    list.push_back({"soxr low", SoxrEntry(SOXR_LQ)});
    list.push_back({"soxr medium", SoxrEntry(SOXR_MQ)});
    list.push_back({"soxr high", SoxrEntry(SOXR_HQ)});
#endif
    return list;
}

void RunJob(const Job& job, bool down, int passes) {
    const std::vector<Named> entries = Entries(down);
    // Each pass goes round all the entries, so that a slow spell of a shared
    // machine falls on every entry alike rather than on whichever ran then.
    std::vector<std::vector<double>> seconds(entries.size());
    // p runs from 0 to passes, and round 0 is a warm-up that is dropped, so each entry keeps
    // passes timings. The default of 7 runs eight rounds.
    for (int p = 0; p <= passes; ++p) {
        for (std::size_t e = 0; e < entries.size(); ++e) {
            // A fresh pass is built every round, outside the timed span. Building the Velumor
            // converter is therefore untimed, while the peers' state setup inside their passes is
            // timed.
            Pass pass = entries[e].entry();
            const double start = bench::CpuSeconds();
            pass(job);
            const double elapsed = bench::CpuSeconds() - start;
            if (p > 0) seconds[e].push_back(elapsed);  // pass 0 warms up
        }
    }
    std::printf("\n%s: %.0f s of audio, 20 ms frames, median of %d passes\n", job.title, kSeconds,
                passes);
    std::printf("| %-28s | %12s | %12s | %14s |\n", "converter", "Msamples/s", "x real time",
                "speed / Velumor");
    std::printf("|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(14, '-').c_str(),
                std::string(14, '-').c_str(), std::string(16, '-').c_str());
    // The speed column is Velumor's median divided by each entry's median: 2.00 means the entry
    // took half Velumor's CPU time.
    const double velumorSeconds = bench::Median(seconds[0]);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const double median = bench::Median(seconds[e]);
        const double inputSamples = static_cast<double>(job.signal.size());
        // Msamples/s counts input samples, 1323000 for the down job. x real time is 60 s over the
        // median, so a 0.06 s median prints 1000.
        std::printf("| %-28s | %12.1f | %12.0f | %15.2f |\n", entries[e].name.c_str(),
                    inputSamples / median / 1e6, kSeconds / median, velumorSeconds / median);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A passes argument below 1, or one that atoi cannot read (giving 0), is raised to 1.
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
#if !defined(VELUMOR_HAVE_SPEEXDSP) || !defined(VELUMOR_HAVE_SAMPLERATE) || !defined(VELUMOR_HAVE_SOXR)
    std::printf("Some peers were not found at build time and are left out (see the configure log).\n");
#endif
    // 441 samples is 20 ms at 22050 Hz, and 160 is 20 ms at 8000 Hz.
    Job down{"Downsampling 22050 -> 8000 Hz", 22050.0, 8000.0,
             bench::SpeechBandSignal(kSeconds, 22050.0), 441};
    Job up{"Upsampling 8000 -> 22050 Hz", 8000.0, 22050.0, bench::SpeechBandSignal(kSeconds, 8000.0),
           160};
    // down selects CDownSampler and its entries; each job prints its own table.
    RunJob(down, true, passes);
    RunJob(up, false, passes);
    return 0;
}
