/*
 * CArchive either stores or loads. Storing appends little-endian numbers, length-prefixed texts,
 * counts and object records to a byte buffer; loading reads the same layout from a span at a
 * moving position. Object records name a class in full once and by index afterwards, and an object
 * met again becomes a back-reference. Classes and objects draw indices from one counter in the
 * order they are met, and loading rebuilds that numbering by listing each class and new object as
 * it is read. After the first loading error, every read returns zero or empty, so a caller can
 * read a whole structure and check Ok() once.
 */
#include "common/Archive.h"

#include <bit>
#include <cstring>

namespace common {

namespace {
// More objects than this in one archive is taken for a damaged file.
constexpr std::uint32_t kMaxIndex = 0x3FFFFFFE;
}  // namespace

CArchive::CArchive() : storing_(true) {}

CArchive::CArchive(std::span<const std::uint8_t> bytes) : storing_(false), in_(bytes) {}

void CArchive::WriteU8(std::uint8_t v) { out_.push_back(v); }

// Low byte first: 0x1234 is stored as 34 12.
void CArchive::WriteU16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void CArchive::WriteU32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void CArchive::WriteFloat(float v) { WriteU32(std::bit_cast<std::uint32_t>(v)); }

void CArchive::WriteDouble(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    WriteU32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    WriteU32(static_cast<std::uint32_t>(bits >> 32));
}

void CArchive::WriteBytes(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void CArchive::WriteString(std::string_view text) {
    const std::size_t n = text.size();
    // Length prefix: a length under 255 takes one byte. A length under 0xFFFE takes 0xFF and two
    // bytes, so 300 gives FF 2C 01. A longer length takes 0xFF, 0xFFFF and four bytes.
    if (n < 0xFF) {
        WriteU8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<std::uint16_t>(n));
    } else {
        // 0xFFFE would mark a wide text, so the 32-bit form starts there.
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<std::uint32_t>(n));
    }
    out_.insert(out_.end(), text.begin(), text.end());
}

void CArchive::WriteCount(std::uint32_t count) {
    // A count of 70000 is written as FF FF followed by its four bytes; counts under 0xFFFF take
    // two bytes.
    if (count < 0xFFFF) {
        WriteU16(static_cast<std::uint16_t>(count));
    } else {
        WriteU16(0xFFFF);
        WriteU32(count);
    }
}

void CArchive::WriteIndexTag(std::uint32_t index, bool isClass) {
    // An index below kBigObjectTag fits the two-byte tag, with the class flag OR'd in. A larger
    // one writes kBigObjectTag and then four bytes carrying kBigClassTag instead.
    if (index < kBigObjectTag) {
        WriteU16(static_cast<std::uint16_t>(isClass ? (kClassTag | index) : index));
    } else {
        WriteU16(kBigObjectTag);
        WriteU32(isClass ? (kBigClassTag | index) : index);
    }
}

bool CArchive::WriteObjectStart(const void* object, std::string_view className, std::uint16_t schema) {
    if (object == nullptr) {
        WriteU16(kNullTag);
        return false;
    }
    // An object met before is written only as a reference to its index, and false tells the caller
    // not to write its contents again.
    if (const auto it = storedObjects_.find(object); it != storedObjects_.end()) {
        WriteIndexTag(it->second, false);
        return false;
    }
    if (const auto it = storedClasses_.find(className); it != storedClasses_.end()) {
        WriteIndexTag(it->second, true);
    } else {
        // The first object of a class writes the class record: tag, schema, name length and name.
        // The class takes an index before the object does, which is the order ReadObjectStart
        // expects.
        WriteU16(kNewClassTag);
        WriteU16(schema);
        WriteU16(static_cast<std::uint16_t>(className.size()));
        out_.insert(out_.end(), className.begin(), className.end());
        storedClasses_.emplace(std::string(className), nextIndex_++);
    }
    storedObjects_.emplace(object, nextIndex_++);
    return true;
}

void CArchive::Fail(const std::string& message) {
    // Only the first message is kept; later failures leave it unchanged.
    if (error_.empty()) error_ = message;
}

bool CArchive::Need(std::size_t bytes, const char* what) {
    // Every read passes through here, so after a failure, or on a storing archive, reads return
    // zero and leave pos_ where it is.
    if (!Ok()) return false;
    if (storing_) {
        Fail("The archive is being stored, not loaded");
        return false;
    }
    if (Remaining() < bytes) {
        Fail(std::string("The archive ends inside ") + what + " at byte " + std::to_string(pos_));
        return false;
    }
    return true;
}

std::uint8_t CArchive::ReadU8() {
    if (!Need(1, "a number")) return 0;
    return in_[pos_++];
}

std::uint16_t CArchive::ReadU16() {
    if (!Need(2, "a number")) return 0;
    const auto v = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t CArchive::ReadU32() {
    if (!Need(4, "a number")) return 0;
    std::uint32_t v = 0;
    // Bytes are gathered from the highest down, so 01 00 00 00 reads as 1.
    for (int i = 3; i >= 0; --i) v = (v << 8) | in_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
}

float CArchive::ReadFloat() { return std::bit_cast<float>(ReadU32()); }

double CArchive::ReadDouble() {
    // Checking all eight bytes first stops a short archive from consuming only the low word of a
    // double.
    if (!Need(8, "a number")) return 0.0;
    const std::uint64_t low = ReadU32();
    const std::uint64_t high = ReadU32();
    return std::bit_cast<double>(low | (high << 32));
}

std::vector<std::uint8_t> CArchive::ReadBytes(std::size_t count) {
    if (!Need(count, "a block of bytes")) return {};
    std::vector<std::uint8_t> out(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  in_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
    pos_ += count;
    return out;
}

std::string CArchive::ReadString(std::size_t maxLength) {
    std::uint32_t n = ReadU8();
    if (n == 0xFF) {
        n = ReadU16();
        if (n == 0xFFFE) {
            // pos_ - 3 is where the one-byte and two-byte length prefix began.
            Fail("The archive holds a wide text at byte " + std::to_string(pos_ - 3) +
                 "; only 8-bit texts are read");
            return {};
        }
        if (n == 0xFFFF) n = ReadU32();
    }
    if (!Ok()) return {};
    // The length is checked against the field's limit before any bytes are read, so a damaged
    // length fails with this message rather than an end-of-archive one.
    if (n > maxLength) {
        Fail("A text of " + std::to_string(n) + " characters at byte " + std::to_string(pos_) +
             " is longer than its field allows (" + std::to_string(maxLength) + ")");
        return {};
    }
    if (!Need(n, "a text")) return {};
    std::string out(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return out;
}

std::uint32_t CArchive::ReadCount(std::size_t minElementBytes, std::uint32_t maxCount) {
    std::uint32_t n = ReadU16();
    if (n == 0xFFFF) n = ReadU32();
    if (!Ok()) return 0;
    // Dividing Remaining() avoids a multiplication that could overflow: with 10 bytes left and
    // 4-byte elements at most 2 fit, so a count of 3 fails. A zero minimum counts as one byte.
    const std::size_t each = minElementBytes == 0 ? 1 : minElementBytes;
    if (n > maxCount || n > Remaining() / each) {
        Fail("A count of " + std::to_string(n) + " at byte " + std::to_string(pos_) +
             " does not fit in the rest of the archive");
        return 0;
    }
    return n;
}

CArchive::SObjectRecord CArchive::ReadObjectStart() {
    SObjectRecord record;
    const std::size_t at = pos_;
    const std::uint16_t tag = ReadU16();
    if (!Ok()) return record;
    if (tag == kNullTag) return record;

    std::uint32_t index = 0;
    bool isClassReference = false;
    if (tag == kNewClassTag) {
        const std::uint16_t schema = ReadU16();
        const std::uint16_t length = ReadU16();
        if (!Ok()) return record;
        // A zero or over-long name length means the tag is not a class record, so loading stops
        // before trusting it.
        if (length == 0 || length > kMaxClassNameLength) {
            Fail("A class name of " + std::to_string(length) + " characters at byte " + std::to_string(at) +
                 " is not a class record");
            return record;
        }
        if (!Need(length, "a class name")) return record;
        std::string name(reinterpret_cast<const char*>(in_.data() + pos_), length);
        pos_ += length;
        if (nextIndex_ >= kMaxIndex) {
            Fail("The archive holds too many objects");
            return record;
        }
        // The class takes the next index, then falls through to take another for the new object it
        // introduces, matching the numbering of WriteObjectStart.
        loaded_.push_back({true, name, schema});
        ++nextIndex_;
        record.className = std::move(name);
        record.schema = schema;
    } else {
        if (tag == kBigObjectTag) {
            const std::uint32_t big = ReadU32();
            if (!Ok()) return record;
            isClassReference = (big & kBigClassTag) != 0;
            index = big & ~kBigClassTag;
        } else {
            isClassReference = (tag & kClassTag) != 0;
            index = tag & ~kClassTag;
        }
        // Index n names the n-th entry of loaded_; zero, or an index not yet read, fails.
        if (index == 0 || index > loaded_.size()) {
            Fail("A reference at byte " + std::to_string(at) + " names index " + std::to_string(index) +
                 ", which was not read before");
            return record;
        }
        const SLoaded& target = loaded_[index - 1];
        if (isClassReference != target.isClass) {
            Fail("A reference at byte " + std::to_string(at) + " names " +
                 (target.isClass ? "a class where an object belongs" : "an object where a class belongs"));
            return record;
        }
        // An object reference adds no entry and takes no index, matching the writer, which gives
        // back-references none.
        if (!isClassReference) {
            record.kind = EObjectKind::Reference;
            record.index = index;
            record.className = target.className;
            record.schema = target.schema;
            return record;
        }
        record.className = target.className;
        record.schema = target.schema;
    }
    // A new object of the class just named.
    if (nextIndex_ >= kMaxIndex) {
        Fail("The archive holds too many objects");
        return {};
    }
    loaded_.push_back({false, record.className, record.schema});
    record.kind = EObjectKind::New;
    record.index = nextIndex_++;
    return record;
}

bool CArchive::ExpectObject(std::string_view className, std::uint16_t maxSchema, std::uint16_t* schema) {
    const std::size_t at = pos_;
    const SObjectRecord record = ReadObjectStart();
    if (!Ok()) return false;
    // A null tag, a reference or an object of another class each fail here.
    if (record.kind != EObjectKind::New || record.className != className) {
        Fail("Expected a new object of class " + std::string(className) + " at byte " + std::to_string(at));
        return false;
    }
    // Schemas newer than maxSchema are refused; older or equal ones are passed out through schema.
    if (record.schema > maxSchema) {
        Fail("The object of class " + std::string(className) + " at byte " + std::to_string(at) +
             " has schema " + std::to_string(record.schema) + ", newer than this program reads (" +
             std::to_string(maxSchema) + ")");
        return false;
    }
    if (schema != nullptr) *schema = record.schema;
    return true;
}

}  // namespace common
