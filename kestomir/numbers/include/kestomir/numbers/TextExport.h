#pragma once
// The delimited text export: the chosen channels of the chosen laps of one recording, one block per lap,
// every cell followed by the separator and every line ended by CR LF. Numbers are written as "%lf" in
// the C locale whatever the process locale; the file is written through the atomic writer, so a failed
// export leaves any earlier file whole.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recording/DataFile.h"
#include "recording/LapData.h"

namespace kestomir::numbers {

enum class ESeparator { Tab = 0, Space = 1, Comma = 2, Semicolon = 3 };
inline constexpr int kSeparatorCount = 4;
char SeparatorChar(ESeparator separator);
// The export dialog's names: "<TAB>", "<SPACE>", "Comma <,>", "Semicolon <;>".
const char* SeparatorLabel(ESeparator separator);

struct STextExportOptions {
    std::vector<std::string> channels;  // the column order: long names or "@" + a stored function's name
    bool lapInformation = false;        // seven lines ahead of each lap's data
    bool channelNames = false;          // a line of channel keys ahead of each lap's data
    bool timeColumn = false;            // a first column with the tick from the lap start
    ESeparator separator = ESeparator::Tab;
};

// One lap's block. A channel that could not be loaded is nullptr: its name stands in the names line and
// its cells stay empty (the separator alone). The rows are the values of the first loaded channel.
struct SLapBlock {
    recording::FileHeaderBytes header{};
    int lapId = 0;
    std::int64_t ticks = 0;
    std::vector<const recording::CLapData*> channels;
    std::vector<std::string> names;  // parallel to channels
};
// Appends the block's text; progress, when given, is called with the line count after every 100 data lines.
void AppendLapBlock(std::string& out, const SLapBlock& block, const STextExportOptions& options,
                    const std::function<void(long lines)>& progress = {});

class CTextExport {
  public:
    // Loads one channel of one lap (lap id); nullptr with a message in error when it cannot.
    using Loader = std::function<std::unique_ptr<recording::CLapData>(
        recording::CDataFile& file, int lapId, const std::string& name, std::string* error)>;
    // What the progress box shows: "Lines %ld" every 100 lines of a block, "Export finished" after it.
    using Progress = std::function<void(const std::string& text)>;

    CTextExport(recording::CDataFile& file, STextExportOptions options, Loader loader = {});
    void SetProgress(Progress progress) { progress_ = std::move(progress); }

    // Writes the laps at these positions of the lap table, in table order. False with a message naming the
    // file when it cannot be created or written; then nothing replaces the file. Channels that could not be
    // loaded are listed in Problems() and exported as empty columns.
    bool Write(const std::filesystem::path& path, std::vector<int> lapPositions, std::string* error);
    const std::vector<std::string>& Problems() const { return problems_; }

    // The default loader: a recorded channel by long name, then by ID.
    static std::unique_ptr<recording::CLapData> LoadRecorded(recording::CDataFile& file, int lapId,
                                                             const std::string& name, std::string* error);

  private:
    recording::CDataFile& file_;
    STextExportOptions options_;
    Loader loader_;
    Progress progress_;
    std::vector<std::string> problems_;
};

}  // namespace kestomir::numbers
