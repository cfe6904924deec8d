// The box's file commands: the file list ("ll", then "m" for each further line, ending with
// "END_OF_FILES"), reading one file ("lr" and its name; each "m" then brings the next raw chunk of at
// most 4096 bytes; "c" gives the file up, "f" finishes it with "file done") and deleting them all ("lda").
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "CommandDispatcher.h"
#include "LogFileStore.h"
#include "ecusim/SFaultPlan.h"

namespace ecusim {

class CFileCommands {
  public:
    static constexpr std::size_t kChunkBytes = 4096;
    static constexpr const char* kEndOfList = "END_OF_FILES";
    static constexpr const char* kFileDone = "file done";
    static constexpr const char* kFileError = "file error";

    CFileCommands(CLogFileStore& store, SFaultPlan& faults);

    // Registered after the other families so that "c" during a file read means "cancel".
    void Register(CCommandDispatcher& dispatcher);

    bool Reading() const { return mode_ == EMode::Reading; }
    // Data chunks sent so far (the count the chunk faults refer to).
    std::uint64_t ChunksSent() const { return chunks_; }

  private:
    enum class EMode { Idle, Listing, Reading };

    std::optional<CBox::SAnswer> StartList();
    std::optional<CBox::SAnswer> Next();
    std::optional<CBox::SAnswer> OpenFile(std::string_view name);
    std::optional<CBox::SAnswer> Finish();
    std::optional<CBox::SAnswer> DeleteAll();
    CBox::SAnswer ListLine();
    void CloseFile();

    CLogFileStore& store_;
    SFaultPlan& faults_;
    EMode mode_ = EMode::Idle;
    std::vector<SStoredFile> listing_;
    std::size_t listAt_ = 0;
    std::ifstream file_;
    std::uint64_t remaining_ = 0;
    std::uint64_t chunks_ = 0;
    std::uint64_t finishes_ = 0;
};

}  // namespace ecusim
