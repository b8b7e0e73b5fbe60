/*
 * Writes coefficient files through C stdio, and checks that a path opens for reading and is a
 * regular file. Each failure throws StreamError with the path and the system's reason for the
 * failing call.
 */
#include "stream/coefficient_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "stream/errors.h"

namespace velumor::stream {
namespace {

// Closes the file when a File goes out of scope, so a throw partway through writing still closes
// it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void FileError(const std::string& path, const char* what, int error) {
    throw StreamError(VELUMOR_ERROR_FILE, path + ": " + what + ": " + std::strerror(error));
}

void WriteLines(std::FILE* file, const std::string& path, const float* coefficients, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (std::fprintf(file, "%zu %.9g\n", i, static_cast<double>(coefficients[i])) < 0) {
            FileError(path, "cannot write", errno);
        }
    }
}

}  // namespace

void WriteCoefficients(const std::string& path, const float* coefficients, std::size_t count) {
    File file(std::fopen(path.c_str(), "w"));
    if (!file) FileError(path, "cannot create", errno);
    WriteLines(file.get(), path, coefficients, count);
    // The file is released before fclose so the deleter does not close it twice. The close's own
    // result is checked, since data still buffered may fail to write only then.
    if (std::fclose(file.release()) != 0) FileError(path, "cannot write", errno);
}

void CheckReadable(const std::string& path) {
    File file(std::fopen(path.c_str(), "r"));
    if (!file) FileError(path, "cannot open coefficient file", errno);
    // The error_code form of is_regular_file does not throw; a path that opens but is not a
    // regular file, such as a directory, still fails here.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw StreamError(VELUMOR_ERROR_FILE, path + ": not a coefficient file");
    }
}

}  // namespace velumor::stream
