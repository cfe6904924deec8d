/*
 * Turns the catalog's bytes into records with a one-character-at-a-time state machine, then reads
 * the file through a size-bounded whole-file read. Only quoted text becomes field content. Outside
 * quotes, everything except a quote or '#' is skipped, and a comma counts only right after a
 * closing quote. Records are gathered in file order and reversed when taken.
 */
#include "vantor/live/CatalogFile.h"

#include <cstdint>
#include <system_error>

#include "common/SafeFile.h"

namespace vantor::live {

namespace {

enum class EState { BetweenFields, InQuotes, AfterQuote, EndOfRecord };

class CCatalogParser {
  public:
    // Example: the input "a","b"CR LF stores "a" in field 0, moves to field 1, and stores "b". The
    // CR then waits for one more character, and that character (the LF) ends the record.
    void Feed(char c) {
        switch (state_) {
            case EState::BetweenFields:
                if (c == '"') {
                    state_ = EState::InQuotes;
                } else if (c == '#') {
                    // A '#' where a field could start marks the record to be dropped, and the next
                    // character ends it.
                    skip_ = true;
                    state_ = EState::EndOfRecord;
                }
                break;
            case EState::InQuotes:
                if (c == '"') {
                    state_ = EState::AfterQuote;
                } else if (text_.size() < kMaxCatalogFieldBytes) {
                    text_.push_back(c);
                }
                break;
            case EState::AfterQuote:
                StoreField();
                if (c == ',') {
                    // field_ stops at 10, so a twelfth field hits an index StoreField ignores and
                    // is lost.
                    if (field_ < kCatalogFieldCount) ++field_;
                    state_ = EState::BetweenFields;
                } else if (c == '\r') {
                    field_ = 0;
                    state_ = EState::EndOfRecord;
                } else if (c == '\n') {
                    // A file saved with Unix line ends: the LF is both the CR and the character after it.
                    field_ = 0;
                    EndRecord();
                }
                break;
            case EState::EndOfRecord:
                EndRecord();
                break;
        }
    }

    // Take must be called once, after the last Feed.
    std::vector<SCatalogRecord> Take() {
        // A last record whose line has no end: its closing quote was read but nothing after it.
        if (state_ == EState::AfterQuote) {
            StoreField();
            EndRecord();
        } else if (state_ == EState::EndOfRecord) {
            EndRecord();
        }
        // Records were collected in file order; the catalog puts each new one at the front.
        return {records_.rbegin(), records_.rend()};
    }

  private:
    void StoreField() {
        if (field_ < kCatalogFieldCount) current_[field_] = text_;
        text_.clear();
    }

    void EndRecord() {
        if (skip_) {
            skip_ = false;
        } else {
            records_.push_back(current_);
        }
        current_ = SCatalogRecord{};
        field_ = 0;
        state_ = EState::BetweenFields;
    }

    EState state_ = EState::BetweenFields;
    // The first record ended is the header, so it is never stored.
    bool skip_ = true;  // the first line is the header
    std::size_t field_ = 0;
    std::string text_;
    SCatalogRecord current_{};
    std::vector<SCatalogRecord> records_;
};

}  // namespace

std::vector<SCatalogRecord> ParseCatalog(std::string_view bytes) {
    CCatalogParser parser;
    for (char c : bytes) parser.Feed(c);
    return parser.Take();
}

bool ReadCatalogFile(const std::filesystem::path& scriptFolder, std::vector<SCatalogRecord>& records,
                     std::string* error) {
    records.clear();
    const std::filesystem::path path = scriptFolder / kCatalogFileName;
    std::error_code ec;
    // Only a definite "not there" counts as missing. An error while checking falls through to the
    // read, which reports it.
    if (!std::filesystem::exists(path, ec) && !ec) return true;
    std::vector<std::uint8_t> bytes;
    if (!common::ReadWholeFile(path, bytes, kMaxCatalogBytes, error)) return false;
    records = ParseCatalog(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

}  // namespace vantor::live
