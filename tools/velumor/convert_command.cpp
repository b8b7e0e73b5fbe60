/*
 * Runs the "convert" command. It parses options into ConvertSettings, lists one ConvertJob per
 * input, checks every job before any output is written, and then converts. The check loop opens
 * each input with SoundReader to learn its rate and channels, chooses the output format, rate and
 * filter recipe (from a StreamChooser), and checks the output format and path. Standard input's
 * reader is kept in its job, because standard input cannot be reopened. A single job is converted
 * on this thread; several are spread over ParallelFor, one file per worker, with IoErrors reported
 * under a mutex and turned into the exit status. Notes gathered during the checks are printed only
 * after success.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "arguments.h"
#include "audio_file.h"
#include "channel_choice.h"
#include "encoding.h"
#include "formats.h"
#include "option_limits.h"
#include "atomic_output.h"
#include "commands.h"
#include "convert_file.h"
#include "errors.h"
#include "parallel.h"
#include "progress.h"
#include "stream_choice.h"

namespace velumor_tool {
namespace {

// Printed as it stands to standard output for --help.
const char* const kHelp = R"(Usage: velumor convert IN OUT [options]
       velumor convert IN... --output-dir DIR [options]
       ... | velumor convert - - [--raw-rate HZ] --type TYPE [options] | ...

Converts audio files to another sampling rate, each channel through its own
converter, and writes them in the format OUT's extension (or --type) names:
.wav, .au, .flac, .aiff, .caf, .raw (16-bit little-endian), .ul and .al
(headerless mu-law and A-law), .sln (headerless 16-bit little-endian) ...;
.ogg is written as Vorbis. --encoding pcm16|ulaw|alaw picks the samples'
encoding in .wav, .au and .raw (mu-law and A-law coded byte for byte as
ITU-T G.711). Any file libsndfile reads is accepted; other encodings are
read as 16-bit. The output is aligned with the input and holds
round(length * new rate / old rate) samples per channel; an input already
at the output rate is written as it is, in the output's format.

Filters: every rate pair, 22050 <-> 8000 Hz included, gets a filter designed
for it on the spot (as 'velumor design' would), run on a polyphase grid L
times the input rate: tones up to 0.85 x the lower Nyquist frequency keep
their level, and what else the output holds lies about 90 dB or more below
them. --builtin runs the library's short built-in filters instead (22050 <->
8000 Hz only; faster, much less clean), --filter a coefficient file. What
the conversion achieved is reported on stderr once it is done.

Pipes: '-' as IN reads standard input (any format libsndfile finds from its
header, or headerless samples with --raw-rate), '-' as OUT writes standard
output in the format --type names (au, raw, ul, al, sln, flac ... on a
pipe). Each block is written as soon as it is converted; the end of the
input ends the output at its exact length.

Options:
  --rate HZ          output rate (default: 8000 for 22050 Hz input, 22050 for
                     8000 Hz input; required otherwise)
  --encoding ENC     pcm16 (default), ulaw or alaw, for .wav, .au and .raw
  --channels C       mix: the average of the channels, as one; N: channel N
                     alone (1 is the first); default: every channel
  --type TYPE        the output's format, over OUT's extension: wav, au, raw,
                     ul, al, sln, flac ... (required for standard output)
  --frame SECONDS    converter frame duration; frames must hold whole
                     numbers of samples at both rates (default: near 0.02)
  --builtin          the built-in filters (22050 <-> 8000 Hz only)
  --filter FILE      coefficient file (needs --taps; with --factor it runs on
                     the fine grid, either direction; converting up needs it)
  --taps N           coefficients in FILE, or taps of the designed filter
                     (L*G+1 with G even)
  --factor L         fine-grid factor of FILE or of the designed filter
  --output-dir DIR   write each input to DIR (made if missing) under its own
                     name (with --type, that format's extension)
  --threads N, -j N  threads: files of --output-dir side by side (default:
                     the processors), else the channels of one file (default
                     1: reading and writing take as long as converting)
  --raw-rate HZ      read input as headerless samples at HZ (.ul, .al, .raw,
                     .sln ...; an input with a header is refused)
  --raw-channels N   channels of that headerless input (default 1)
  --raw-encoding ENC pcm16 (16-bit little-endian), ulaw or alaw (default:
                     as .ul, .al or .sln name it, else pcm16)
  --force, -f        overwrite existing output files (never an input)
  --quiet, -q        no notes and no progress line, only errors
  --verbose, -v      print rates, lengths and time taken for each file
  --help, -h         show this help
)";

// Every option after parsing and range checks. An empty optional means the option was not given;
// its default is applied where the value is used, as in OutputRate and the thread counts.
struct ConvertSettings {
    FilterOptions filter;
    std::optional<int> rate;
    std::optional<std::string> outputDir;
    std::optional<std::string> type;
    std::optional<Encoding> encoding;
    ChannelChoice channels;
    std::optional<int> threads;  // none: the processors for files, one for a file's channels
    RawInput raw;
    bool force = false;
    bool quiet = false;
    bool verbose = false;
};

// Returns nullopt when the option is absent; otherwise the number, checked against min and max,
// with "--name" in any error.
std::optional<int> WholeOption(const ParsedArguments& a, const std::string& name, int min, int max) {
    const auto text = a.Value(name);
    if (!text) return std::nullopt;
    return ParseWholeNumber("--" + name, *text, min, max);
}

ConvertSettings ReadSettings(const ParsedArguments& a) {
    ConvertSettings s;
    s.rate = WholeOption(a, "rate", kMinRate, kMaxRate);
    s.filter.taps = WholeOption(a, "taps", kMinTaps, kMaxTaps);
    s.filter.factor = WholeOption(a, "factor", 1, kMaxFactor);
    s.filter.file = a.Value("filter");
    s.filter.builtin = a.Flag("builtin");
    // --builtin excludes every filter option, so a recipe never mixes built-in filters with a file
    // or a design size.
    if (s.filter.builtin && (s.filter.file || s.filter.taps || s.filter.factor)) {
        throw UsageError("--builtin: the built-in filters take no --filter, --taps or --factor");
    }
    if (const auto frame = a.Value("frame")) {
        s.filter.frameSeconds = ParseSeconds("--frame", *frame, kMaxFrameSeconds);
    }
    s.outputDir = a.Value("output-dir");
    s.type = a.Value("type");
    if (const auto encoding = a.Value("encoding")) s.encoding = ParseEncoding("--encoding", *encoding);
    if (const auto channels = a.Value("channels")) s.channels = ChannelChoice::Parse(*channels, kMaxChannels);
    s.threads = WholeOption(a, "threads", 1, 1024);
    // raw.rate stays 0 when --raw-rate is absent, which RawInput reads as "the input has a
    // header".
    s.raw.rate = WholeOption(a, "raw-rate", kMinRate, kMaxRate).value_or(0);
    s.raw.channels = WholeOption(a, "raw-channels", 1, kMaxChannels).value_or(1);
    if (const auto encoding = a.Value("raw-encoding")) s.raw.encoding = ParseEncoding("--raw-encoding", *encoding);
    // Raw channels and encoding mean nothing without a raw rate, so either of them alone is
    // refused.
    for (const char* option : {"raw-channels", "raw-encoding"}) {
        if (a.Value(option) && s.raw.rate == 0) throw UsageError(std::string("--") + option + ": needs --raw-rate");
    }
    s.force = a.Flag("force");
    s.quiet = a.Flag("quiet");
    s.verbose = a.Flag("verbose");
    return s;
}

std::string BaseName(const std::string& path) {
    // Only '/' separates, so "dir/a.wav" gives "a.wav", and a name without a slash is returned
    // whole.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a batch output takes: the input's, with the extension of --type
// when one is given, so that the name says what the file holds.
std::string BatchOutputName(const std::string& input, const std::optional<std::string>& type) {
    std::string name = BaseName(input);
    if (!type) return name;
    const std::size_t dot = name.rfind('.');
    // dot > 0 keeps a leading-dot name such as ".take" whole. "in/voice.wav" with type "au"
    // becomes "voice.au", and "notes" becomes "notes.au".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name + "." + *type;
}

std::vector<ConvertJob> ListJobs(const ParsedArguments& a, const ConvertSettings& s) {
    std::vector<ConvertJob> jobs;
    const auto add = [&](const std::string& input, const std::string& output) {
        ConvertJob job;
        job.input = input;
        job.output = output;
        job.channels = s.channels;
        jobs.push_back(std::move(job));
    };
    if (s.outputDir) {
        if (a.positional.empty()) throw UsageError("convert: no input files given");
        // Catches two inputs that map to one output, such as "a/x.wav" and "b/x.wav", or "x.wav"
        // and "x.flac" with --type au.
        std::set<std::string> outputs;
        for (const std::string& input : a.positional) {
            // Standard input has no name to give a file in the directory.
            if (input == kStandardStream) throw UsageError("-: standard input cannot go to --output-dir");
            const std::string output = *s.outputDir + "/" + BatchOutputName(input, s.type);
            if (!outputs.insert(output).second) {
                throw UsageError(input + ": another input has the same name; both would write " + output);
            }
            add(input, output);
        }
    } else {
        if (a.positional.size() != 2) {
            throw UsageError("convert: expects IN and OUT (or several inputs with --output-dir), got " +
                             std::to_string(a.positional.size()) + " file names");
        }
        add(a.positional[0], a.positional[1]);
    }
    // Standard output has no extension to name its format, so --type is required there.
    const bool toStandardOutput = jobs.size() == 1 && jobs[0].output == kStandardStream;
    if (toStandardOutput && !s.type) {
        throw UsageError("-: standard output needs --type TYPE (au, raw, ul, al, sln, flac ...)");
    }
    return jobs;
}

int OutputRate(const ConvertSettings& s, const std::string& input, int inputRate) {
    if (s.rate) return *s.rate;
    // Without --rate, only the two default pairs have a default: 22050 to 8000 and 8000 to 22050.
    // Any other input rate needs --rate.
    if (inputRate == 22050) return 8000;
    if (inputRate == 8000) return 22050;
    throw UsageError("--rate: needed for " + input + " (" + std::to_string(inputRate) + " Hz)");
}

// velumor never writes over one of its inputs, whatever name leads to it.
void RefuseInputAsOutput(const std::vector<ConvertJob>& jobs) {
    // Files are compared by device and inode. stat follows links, so a hard link, a symbolic link
    // or another path to an input is caught. Outputs that do not exist yet are skipped.
    std::map<std::pair<dev_t, ino_t>, std::string> inputs;
    struct stat st{};
    for (const ConvertJob& job : jobs) {
        if (job.input != kStandardStream && stat(job.input.c_str(), &st) == 0) {
            inputs.emplace(std::make_pair(st.st_dev, st.st_ino), job.input);
        }
    }
    for (const ConvertJob& job : jobs) {
        if (job.output == kStandardStream || stat(job.output.c_str(), &st) != 0) continue;
        const auto it = inputs.find(std::make_pair(st.st_dev, st.st_ino));
        if (it != inputs.end()) {
            throw IoError(job.output + ": is the input " + it->second + "; an input is never overwritten");
        }
    }
}

void MakeOutputDirectory(const std::string& directory) {
    std::error_code error;
    // Parents are made too. The error_code form turns a failure into an IoError instead of a
    // filesystem exception.
    std::filesystem::create_directories(directory, error);
    if (error) throw IoError(directory + ": cannot create: " + error.message());
}

void PrintSummary(const ConvertJob& job, int inputRate, const ConvertResult& r) {
    // 44100 frames at 22050 Hz make 2.000 s. The real-time factor is audio seconds over r.seconds,
    // and 0 when no time was measured.
    const double audioSeconds = static_cast<double>(r.inputFrames) / inputRate;
    // Not into the audio, when that goes to standard output.
    std::FILE* to = job.output == kStandardStream ? stderr : stdout;
    std::fprintf(to, "%s: %d Hz, %lld samples (%.3f s) -> %s: %d Hz, %lld samples; %d channel%s; "
                "%.1f ms, %.0fx real time\n",
                job.input.c_str(), inputRate, static_cast<long long>(r.inputFrames), audioSeconds,
                job.output.c_str(), job.outputRate, static_cast<long long>(r.outputFrames),
                r.channels, r.channels == 1 ? "" : "s", r.seconds * 1e3,
                r.seconds > 0.0 ? audioSeconds / r.seconds : 0.0);
}

}  // namespace

// Returns 0 on success, or kExitIoError when any file of a batch failed. Usage errors, and the
// errors of a single file, are thrown to the caller.
int RunConvert(const std::vector<std::string>& args) {
    const ParsedArguments a = ParseArguments(
        "convert",
        {{"rate", true, ""}, {"frame", true, ""}, {"builtin", false, ""}, {"filter", true, ""},
         {"taps", true, ""}, {"factor", true, ""}, {"output-dir", true, ""}, {"threads", true, "j"},
         {"raw-rate", true, ""}, {"raw-channels", true, ""}, {"raw-encoding", true, ""},
         {"type", true, ""}, {"encoding", true, ""}, {"channels", true, ""}, {"force", false, "f"},
         {"quiet", false, "q"}, {"verbose", false, "v"}},
        args);
    if (a.Flag("help")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    const ConvertSettings s = ReadSettings(a);
    std::vector<ConvertJob> jobs = ListJobs(a, s);
    StreamChooser chooser(s.filter);
    std::vector<int> inputRates;
    // Notes follow a conversion that succeeded: an error is the one line.
    std::vector<std::string> notes;
    Progress progress(!s.quiet);
    std::error_code unseen;
    // An output directory that does not exist yet holds nothing to overwrite, so CheckOutputPath
    // is skipped, and the directory is made only after every check has passed.
    const bool newDirectory = s.outputDir && !std::filesystem::exists(*s.outputDir, unseen);

    // Everything that can be checked before writing is checked for every
    // file first, so a mistake leaves no output at all.
    for (ConvertJob& job : jobs) {
        const bool toStandardOutput = job.output == kStandardStream;
        // The format comes from --type or from OUT's extension, with --encoding for its samples.
        job.outputFormat = ChooseOutputFormat(job.output, s.type, s.encoding);
        auto reader = std::make_unique<SoundReader>(job.input, s.raw);
        const SoundReader& probe = *reader;
        job.outputRate = OutputRate(s, job.input, probe.Rate());
        const int channels = job.channels.OutputChannels(job.input, probe.Channels());
        // Messages name the option when --type chose the format, else the output path.
        const std::string where = s.type ? "--type " + *s.type : job.output;
        CheckOutputFormat(where, job.outputFormat, job.outputRate, channels);
        if (toStandardOutput) {
            CheckStandardOutputFormat("--type " + *s.type, job.outputFormat, job.outputRate, channels);
        } else if (!newDirectory) {
            CheckOutputPath(job.output, s.force);
        }
        // Equal rates take no recipe; the file is written as it is, in the output's format.
        if (job.outputRate == probe.Rate()) {
            notes.push_back(job.input + ": already at " + std::to_string(job.outputRate) +
                            " Hz; written as it is, without conversion");
        } else {
            // Known is asked before Choose, so the recipe's description is noted only for a pair
            // the chooser did not know beforehand.
            const bool known = chooser.Known(probe.Rate(), job.outputRate);
            job.recipe = &chooser.Choose(probe.Rate(), job.outputRate);
            if (!known) notes.push_back(job.recipe->description);
        }
        // EncodingOf gives nothing for encodings the tool does not code itself; those go through
        // libsndfile's 16-bit conversion and are noted.
        const std::optional<Encoding> read = EncodingOf(probe.Format());
        if (!read) {
            notes.push_back(job.input + ": " + DescribeEncoding(probe.Format()) +
                            " read as 16-bit PCM (libsndfile's conversion)");
        }
        // A file's channels share one thread unless --threads says otherwise:
        // the converters run thousands of times faster than real time, and
        // reading and writing take as long as converting, so threads per
        // channel gave no measurable gain (docs/tool.md, "Threads").
        job.threads = s.threads.value_or(1);
        inputRates.push_back(probe.Rate());
        // Frames() is 0 for standard input, so it adds nothing to the progress total.
        progress.AddTotal(probe.Frames());
        // Standard input cannot be opened twice: its header has been read.
        if (probe.IsStandardInput()) job.openInput = std::move(reader);
    }
    // Runs after the loop, when every output name is known, and before the output directory is
    // made.
    RefuseInputAsOutput(jobs);
    if (newDirectory) MakeOutputDirectory(*s.outputDir);
    const auto report = [&] {
        if (s.quiet) return;
        for (const std::string& note : notes) ReportNote(note);
    };

    // With one job, its exceptions reach the caller, so notes and the summary follow only a
    // completed conversion.
    if (jobs.size() == 1) {
        const ConvertResult r = ConvertFile(jobs[0], s.raw, s.force, progress);
        progress.Finish();
        report();
        if (s.verbose) PrintSummary(jobs[0], inputRates[0], r);
        return 0;
    }
    // Several files: one file per thread, each file's channels on that thread.
    std::mutex reportMutex;
    std::vector<std::optional<ConvertResult>> results(jobs.size());
    // Files default to DefaultThreadCount workers, and each job is set to 1 thread so that
    // channels do not add threads on top of files. Only IoError is caught; a failed file leaves
    // results[k] empty.
    ParallelFor(static_cast<int>(jobs.size()), s.threads.value_or(DefaultThreadCount()), [&](int i) {
        const std::size_t k = static_cast<std::size_t>(i);
        jobs[k].threads = 1;
        try {
            results[k] = ConvertFile(jobs[k], s.raw, s.force, progress);
        } catch (const IoError& e) {
            // The lock keeps the progress line and the error lines of two failing workers from
            // interleaving; the progress line is finished before the error is printed.
            const std::lock_guard<std::mutex> lock(reportMutex);
            progress.Finish();
            ReportError(e.what());
        }
    });
    progress.Finish();
    int status = 0;
    // Any empty result sets kExitIoError. Notes are then withheld, while summaries still print for
    // the files that succeeded.
    for (const auto& result : results) {
        if (!result) status = kExitIoError;
    }
    if (status == 0) report();
    for (std::size_t k = 0; k < jobs.size() && s.verbose; ++k) {
        if (results[k]) PrintSummary(jobs[k], inputRates[k], *results[k]);
    }
    return status;
}

}  // namespace velumor_tool
