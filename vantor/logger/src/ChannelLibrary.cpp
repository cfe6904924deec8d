/*
 * Turns the bytes of logconf.csv into channel records with a state machine that reads one
 * character at a time. ParseChannelLibrary feeds each byte to CLibraryParser. Its Feed moves
 * between states and calls StoreField, EndRecord and NextLine at commas and line ends, and Take
 * closes a last line that has no line end. Every fault goes through Damage, which names the line
 * once and skips to its end, so one bad line never costs its neighbours. ReadChannelLibrary bounds
 * and loads the file before parsing, and DamageText turns the collected faults into one message.
 */
#include "vantor/logger/ChannelLibrary.h"

#include <cstdint>
#include <system_error>

#include "common/SafeFile.h"
#include "vantor/logger/ChannelNumbers.h"

namespace vantor::logger {

namespace {

// At most this many damaged lines are named in the message; the rest are counted.
constexpr std::size_t kNamedDamagedLines = 10;

// Indexed by EChannelField, so the order must match that enum's numbers; FieldLabel reads it for
// messages.
const char* const kFieldLabels[kLibraryFieldCount] = {
    "Long Name",
    "Channel Name",
    "Measure Unit",
    "Interface Buffer Offset",
    "Interface Buffer Length",
    "Sampling Frequency",
    "Decimal Places",
    "Signed",
    "Top Alarm",
    "Low Alarm",
    "Offset1 Offset",
    "Offset1 Gain",
    "Offset2 Offset",
    "Offset2 Gain",
    "Top Range",
    "Low Range",
    "Trigger",
    "Table ID",
};

// RestIgnored: the line has its 18 fields; what follows up to the line end belongs to fields that
// are ignored, so neither a trailing comma nor an unquoted extra column costs the channel.
enum class EState { Heading, LineStart, BetweenFields, InQuotes, AfterQuote, RestIgnored, SkipLine };

class CLibraryParser {
  public:
    void Feed(char c) {
        // A CR ends a line; an LF right after it belongs to the same line end.
        if (afterCr_ && c == '\n') {
            afterCr_ = false;
            return;
        }
        // afterCr_ is set anew on every byte, so only an LF immediately after the CR is dropped.
        // In "\r\r\n" the second CR ends a second, empty line.
        afterCr_ = c == '\r';
        const bool lineEnd = c == '\r' || c == '\n';
        switch (state_) {
            case EState::Heading:
            case EState::SkipLine:
                if (lineEnd) NextLine();
                break;
            case EState::RestIgnored:
                if (lineEnd) {
                    EndRecord();
                    NextLine();
                }
                break;
            case EState::LineStart:
            case EState::BetweenFields:
                // Blanks leave LineStart as it is, so a '#' after leading blanks still makes a
                // comment line; once a field has started, a '#' is damage.
                if (c == '"') {
                    state_ = EState::InQuotes;
                } else if (c == '#' && state_ == EState::LineStart) {
                    state_ = EState::SkipLine;
                } else if (lineEnd) {
                    // An empty line is nothing; a line that ends after a comma lacks its last field.
                    if (state_ == EState::BetweenFields) Damage("the line ends after a comma");
                    NextLine();
                } else if (c != ' ' && c != '\t') {
                    Damage("text outside the quotes of a field");
                }
                break;
            case EState::InQuotes:
                // A quote always closes the field. A doubled quote inside a field therefore reads
                // as a closing quote followed by text, and the line is left out.
                if (c == '"') {
                    state_ = EState::AfterQuote;
                } else if (lineEnd) {
                    Damage("a field has no closing quote");
                    NextLine();
                } else if (text_.size() >= kMaxLibraryFieldBytes) {
                    Damage("a field is longer than " + std::to_string(kMaxLibraryFieldBytes) + " characters");
                } else {
                    text_.push_back(c);
                }
                break;
            case EState::AfterQuote:
                if (c == ',') {
                    StoreField();
                    // After the 18th field ended by a comma, the rest of the line is ignored. An
                    // 18th field ended by the line end goes through the lineEnd branch instead.
                    state_ = field_ >= kLibraryFieldCount ? EState::RestIgnored : EState::BetweenFields;
                } else if (lineEnd) {
                    StoreField();
                    EndRecord();
                    NextLine();
                } else if (c != ' ' && c != '\t') {
                    Damage("text after the closing quote of a field");
                }
                break;
        }
    }

    // Moves library_ out, so it is meant to be called once after the last Feed. Heading, LineStart
    // and SkipLine have nothing pending.
    SChannelLibrary Take() {
        // A last line without a line end.
        switch (state_) {
            case EState::InQuotes:
                Damage("a field has no closing quote");
                break;
            case EState::AfterQuote:
                StoreField();
                EndRecord();
                break;
            case EState::RestIgnored:
                EndRecord();
                break;
            case EState::BetweenFields:
                Damage("the line ends after a comma");
                break;
            default:
                break;
        }
        return std::move(library_);
    }

  private:
    void StoreField() {
        if (field_ < kLibraryFieldCount) current_[field_] = std::move(text_);
        text_.clear();
        // Fields past the 18th are ignored; counting stops so a long line cannot overflow anything.
        if (field_ <= kLibraryFieldCount) ++field_;
    }

    void EndRecord() {
        // A line with 17 fields, for example, is named with "it has 17 fields, 18 are needed".
        if (field_ < kLibraryFieldCount) {
            Damage("it has " + std::to_string(field_) + " fields, " + std::to_string(kLibraryFieldCount) +
                   " are needed");
            return;
        }
        // Fields are checked in field order, and the first that does not read names the line. A
        // record is kept only when all 13 numeric fields read.
        for (std::size_t f = 0; f < kLibraryFieldCount; ++f) {
            const EFieldKind kind = FieldKind(f);
            const bool ok =
                kind == EFieldKind::Text || (kind == EFieldKind::Whole ? ParseWhole(current_[f]).has_value()
                                                                       : ParseReal(current_[f]).has_value());
            if (!ok) {
                Damage(std::string(FieldLabel(f)) + " is not " +
                       (kind == EFieldKind::Whole ? "a whole number" : "a number") + ": \"" + current_[f] +
                       "\"");
                return;
            }
        }
        // Lines past 10000 records are still parsed, so later damage is still reported, but valid
        // records are dropped and only truncated is set.
        if (library_.records.size() >= kMaxLibraryRecords) {
            library_.truncated = true;
        } else {
            library_.records.push_back(current_);
        }
    }

    // The rest of the line is skipped; the line is named once.
    void Damage(std::string reason) {
        // Only the first reason for a line is kept, since a later call on the same line_ finds
        // that line already last in the list.
        if (library_.damaged.empty() || library_.damaged.back().line != line_)
            library_.damaged.push_back({line_, std::move(reason)});
        state_ = EState::SkipLine;
    }

    // current_ is reset, so the fields of a short line never carry values from the line before.
    void NextLine() {
        ++line_;
        state_ = EState::LineStart;
        field_ = 0;
        text_.clear();
        current_ = SChannelRecord{};
    }

    EState state_ = EState::Heading;
    bool afterCr_ = false;
    std::size_t line_ = 1;
    std::size_t field_ = 0;
    std::string text_;
    SChannelRecord current_{};
    SChannelLibrary library_;
};

}  // namespace

// Five fields are whole numbers and eight are decimal. Long name, name, unit, signed and trigger
// are free text and are never checked.
EFieldKind FieldKind(std::size_t field) {
    switch (field) {
        case kFieldBufferOffset:
        case kFieldBufferLength:
        case kFieldFrequency:
        case kFieldDecimals:
        case kFieldTableId:
            return EFieldKind::Whole;
        case kFieldTopAlarm:
        case kFieldLowAlarm:
        case kFieldOffset1:
        case kFieldGain1:
        case kFieldOffset2:
        case kFieldGain2:
        case kFieldTopRange:
        case kFieldBottomRange:
            return EFieldKind::Real;
        default:
            return EFieldKind::Text;
    }
}

// A field number out of range gives an empty label instead of reading past the table.
const char* FieldLabel(std::size_t field) { return field < kLibraryFieldCount ? kFieldLabels[field] : ""; }

SChannelLibrary ParseChannelLibrary(std::string_view bytes) {
    CLibraryParser parser;
    for (char c : bytes) parser.Feed(c);
    return parser.Take();
}

bool ReadChannelLibrary(const std::filesystem::path& scriptFolder, SChannelLibrary& library,
                        std::string* error) {
    // The library is cleared first, so on a false return the caller holds an empty library, not
    // the previous one.
    library = SChannelLibrary{};
    const std::filesystem::path path = scriptFolder / kLibraryFileName;
    std::error_code ec;
    // Only a clear "does not exist" counts as missing. If existence cannot be checked, ec is set,
    // the read is attempted, and its result is returned.
    if (!std::filesystem::exists(path, ec) && !ec) return true;
    std::vector<std::uint8_t> bytes;
    // kMaxLibraryBytes bounds the read, so an oversized file is refused before any parsing.
    if (!common::ReadWholeFile(path, bytes, kMaxLibraryBytes, error)) return false;
    library =
        ParseChannelLibrary(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

std::string DamageText(const SChannelLibrary& library) {
    if (library.damaged.empty() && !library.truncated) return {};
    std::string text;
    if (!library.damaged.empty()) {
        text = std::string(kLibraryFileName) + ": " + std::to_string(library.damaged.size()) +
               (library.damaged.size() == 1 ? " damaged line was" : " damaged lines were") + " left out.";
        // With 13 damaged lines, for example, the first 10 are named and the message ends with
        // "... and 3 more."; a truncated library then adds its own line.
        for (std::size_t i = 0; i < library.damaged.size() && i < kNamedDamagedLines; ++i) {
            text +=
                "\nLine " + std::to_string(library.damaged[i].line) + ": " + library.damaged[i].reason + ".";
        }
        if (library.damaged.size() > kNamedDamagedLines) {
            text += "\n... and " + std::to_string(library.damaged.size() - kNamedDamagedLines) + " more.";
        }
    }
    if (library.truncated) {
        if (!text.empty()) text += "\n";
        text += std::string(kLibraryFileName) + ": only the first " + std::to_string(kMaxLibraryRecords) +
                " channels were read.";
    }
    return text;
}

}  // namespace vantor::logger
