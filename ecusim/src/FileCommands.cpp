/*
 * Serves log-file commands: listing, reading a file chunk by chunk, finishing a read and deleting
 * all files. A mode records whether a listing or a read is in progress. Each command closes any
 * open file first, and "m" advances whichever one is active. Two counters number chunks and
 * finishes, so CFaultInjector::Hits can cut a chunk, or withhold or spoil the final
 * acknowledgement.
 */
#include "FileCommands.h"

#include <algorithm>
#include <string>

#include "FaultInjector.h"

namespace ecusim {

namespace {
CBox::SAnswer Answer(std::string line) { return CBox::SAnswer{true, std::move(line), false}; }
CBox::SAnswer Silent() { return CBox::SAnswer{}; }
}  // namespace

CFileCommands::CFileCommands(CLogFileStore& store, SFaultPlan& faults) : store_(store), faults_(faults) {}

void CFileCommands::Register(CCommandDispatcher& dispatcher) {
    dispatcher.Add("ll", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        // Exact-match handlers decline other lines with nullopt, so the dispatcher moves on to the
        // next matching prefix.
        if (line != "ll") return std::nullopt;
        return StartList();
    });
    dispatcher.Add("lda", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        if (line != "lda") return std::nullopt;
        return DeleteAll();
    });
    dispatcher.Add("lr", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        // Everything after "lr" is the file name, with nothing trimmed: "lrlog1" opens "log1", and
        // "lr log1" opens " log1".
        if (line.size() <= 2) return std::nullopt;
        return OpenFile(line.substr(2));
    });
    dispatcher.Add("m", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        if (line != "m") return std::nullopt;
        return Next();
    });
    dispatcher.Add("f", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        if (line != "f") return std::nullopt;
        return Finish();
    });
    // A bare "c" is the CAN bit-rate query except while a file is being read.
    dispatcher.Add("c", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        // Declining lets a "c" handler added earlier, or one with a shorter prefix, take the line.
        if (line != "c" || mode_ != EMode::Reading) return std::nullopt;
        CloseFile();
        return Silent();
    });
}

CBox::SAnswer CFileCommands::ListLine() {
    // Past the last entry the listing ends with kEndOfList and returns to idle; an empty store
    // answers kEndOfList straight away.
    if (listAt_ >= listing_.size()) {
        mode_ = EMode::Idle;
        listing_.clear();
        return Answer(kEndOfList);
    }
    const SStoredFile& file = listing_[listAt_++];
    return Answer(file.name + '\t' + std::to_string(file.size) + " bytes");
}

std::optional<CBox::SAnswer> CFileCommands::StartList() {
    CloseFile();
    listing_ = store_.List();
    listAt_ = 0;
    mode_ = EMode::Listing;
    return ListLine();
}

std::optional<CBox::SAnswer> CFileCommands::Next() {
    if (mode_ == EMode::Listing) return ListLine();
    if (mode_ != EMode::Reading || remaining_ == 0) return Silent();
    // Each "m" reads at most kChunkBytes; remaining_ starts from the size Open reported.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, kChunkBytes));
    std::string chunk(wanted, '\0');
    file_.read(chunk.data(), static_cast<std::streamsize>(wanted));
    // A file that shrank under us sends what it still has.
    chunk.resize(static_cast<std::size_t>(std::max<std::streamsize>(file_.gcount(), 0)));
    // A short read ends the file: remaining_ drops to 0, so the next "m" is silent.
    remaining_ = chunk.size() < wanted ? 0 : remaining_ - wanted;
    ++chunks_;
    // The chunk counter runs across files and also counts reads that came back empty, so @N names
    // the Nth "m" that read.
    if (CFaultInjector::Hits(faults_.cutChunk, chunks_)) chunk.resize(chunk.size() / 2);
    if (chunk.empty()) return Silent();
    return CBox::SAnswer{true, std::move(chunk), true};
}

std::optional<CBox::SAnswer> CFileCommands::OpenFile(std::string_view name) {
    CloseFile();
    listing_.clear();
    const auto size = store_.Open(name, file_);
    if (!size) {
        mode_ = EMode::Idle;
        // An unknown name answers an empty line rather than staying silent.
        return Answer("");
    }
    mode_ = EMode::Reading;
    remaining_ = *size;
    // The opening answer is the name, a newline, then the size in bytes.
    return Answer(std::string(name) + '\n' + std::to_string(*size));
}

std::optional<CBox::SAnswer> CFileCommands::Finish() {
    CloseFile();
    ++finishes_;
    if (CFaultInjector::Hits(faults_.noFileDone, finishes_)) return Silent();
    if (CFaultInjector::Hits(faults_.badFileDone, finishes_)) return Answer(kFileError);
    return Answer(kFileDone);
}

std::optional<CBox::SAnswer> CFileCommands::DeleteAll() {
    CloseFile();
    if (!store_.Available()) return Answer("No log file storage");
    const std::size_t deleted = store_.DeleteAll();
    return Answer("Deleted " + std::to_string(deleted) + " log files");
}

void CFileCommands::CloseFile() {
    // Only a read is ended here. A listing survives CloseFile, so "f" or "lda" in mid-listing
    // leaves "m" still listing.
    if (mode_ == EMode::Reading) mode_ = EMode::Idle;
    file_.close();
    file_.clear();
    remaining_ = 0;
}

}  // namespace ecusim
