// A designed conversion keeps its filter in memory: it works whatever
// TMPDIR is, and leaves no file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "stream_runner.h"

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR (or unsets it, for nullopt) for one test, then restores it.
class TmpdirAs {
public:
    explicit TmpdirAs(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        if (value) {
            setenv("TMPDIR", value->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    ~TmpdirAs() {
        if (old_) {
            setenv("TMPDIR", old_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TmpdirAs(const TmpdirAs&) = delete;
    TmpdirAs& operator=(const TmpdirAs&) = delete;

private:
    std::optional<std::string> old_;
};

// Designed pairs both ways, several channels, converted with TMPDIR set as
// given: the output has its exact length.
void ConvertsDesignedPairs() {
    for (const auto& [in, out] : {std::pair{22050, 8000}, std::pair{16000, 44100}}) {
        StreamSetup setup;
        setup.inputRate = in;
        setup.outputRate = out;
        setup.channels = 2;
        const std::vector<std::int16_t> input = TestSignal(3000, 2, 7);
        EXPECT_EQ(OneShot(setup, input).size(), 2 * ExpectedLength(3000, in, out))
            << in << " -> " << out;
    }
}

TEST(NoFilesTest, DesignedConversionsWorkWithAMissingOrUnsetTmpdir) {
    {
        const TmpdirAs missing(std::string("/nonexistent/velumor-no-such-directory"));
        ConvertsDesignedPairs();
    }
    {
        const TmpdirAs unset(std::nullopt);
        ConvertsDesignedPairs();
    }
}

TEST(NoFilesTest, DesignedConversionsLeaveTheTemporaryDirectoryAsTheyFoundIt) {
    const fs::path directory = fs::temp_directory_path() / ("velumor-no-files-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    {
        const TmpdirAs there(directory.string());
        ConvertsDesignedPairs();
    }
    EXPECT_TRUE(fs::is_empty(directory));
    fs::remove_all(directory);
}

}  // namespace
