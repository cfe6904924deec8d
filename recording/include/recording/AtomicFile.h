#pragma once
// A file written in a stream and put in place in one step: the bytes go to a temporary file in the
// target's folder, which is flushed to disk and renamed over the target on Commit. Until then the old
// file stays untouched; a writer that is destroyed without committing leaves no trace.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace recording {

class CAtomicFile {
  public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    bool Open(const std::filesystem::path& target, std::string* error);
    bool Write(const void* data, std::size_t size);
    bool Commit(std::string* error);
    void Discard();
    bool IsOpen() const { return file_ != nullptr; }

  private:
    std::filesystem::path target_, temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace recording
