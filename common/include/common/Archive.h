#pragma once
// The object archive our stored program data uses (colour maps in settings.cfg, desktop files, layouts,
// track files, the math stores): little-endian numbers, 8-bit texts with a length prefix, counts, and
// objects introduced by a class record (name and schema number) the first time their class appears and
// by a reference to that record afterwards; an object met again is written as a reference to it.
//
// One object either stores (into a byte buffer) or loads (from bytes it does not own). Loading never
// trusts the input: every length and count is checked against the bytes that are left, references must
// name something read before, and the first failure sticks (later reads give zeros and empty texts), so a
// reader checks Ok() once at the end and shows Error().
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

class CArchive {
  public:
    // Tags of the object records.
    static constexpr std::uint16_t kNullTag = 0x0000;
    static constexpr std::uint16_t kNewClassTag = 0xFFFF;
    static constexpr std::uint16_t kClassTag = 0x8000;
    static constexpr std::uint16_t kBigObjectTag = 0x7FFF;
    static constexpr std::uint32_t kBigClassTag = 0x80000000u;
    // Longest class name a record may carry.
    static constexpr std::size_t kMaxClassNameLength = 64;

    // What a loaded object record says.
    enum class EObjectKind { Null, New, Reference };
    struct SObjectRecord {
        EObjectKind kind = EObjectKind::Null;
        std::string className;  // New: the class's name
        std::uint16_t schema = 0;
        std::uint32_t index = 0;  // New: the index the object got; Reference: the object it names
    };

    // A storing archive.
    CArchive();
    // A loading archive over bytes that must outlive it.
    explicit CArchive(std::span<const std::uint8_t> bytes);

    bool IsStoring() const { return storing_; }
    bool IsLoading() const { return !storing_; }
    const std::vector<std::uint8_t>& Bytes() const { return out_; }

    // Storing.
    void WriteU8(std::uint8_t v);
    void WriteU16(std::uint16_t v);
    void WriteU32(std::uint32_t v);
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // 8-bit text: one length byte below 255, else 0xFF with 16 bits, else 0xFFFF with 32 bits.
    void WriteString(std::string_view text);
    // 16 bits below 0xFFFF, else 0xFFFF followed by 32 bits.
    void WriteCount(std::uint32_t count);
    // Starts an object: null (object == nullptr) writes the null tag; an object stored before writes a
    // reference to it. Both return false: the caller writes nothing more. Otherwise the class record (new
    // or a reference to the earlier one) is written and true returned: the caller writes the fields.
    bool WriteObjectStart(const void* object, std::string_view className, std::uint16_t schema);

    // Loading. Each read fails (and sticks) when fewer bytes are left than it needs.
    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    float ReadFloat();
    double ReadDouble();
    std::vector<std::uint8_t> ReadBytes(std::size_t count);
    // maxLength bounds the text beyond the bytes left (a field's width); a longer one fails.
    std::string ReadString(std::size_t maxLength = SIZE_MAX);
    // minElementBytes: the fewest bytes one element takes, so a count that cannot fit in what is left fails
    // before anything is allocated; maxCount bounds it further.
    std::uint32_t ReadCount(std::size_t minElementBytes, std::uint32_t maxCount = UINT32_MAX);
    // Reads an object's tag and, for a new class, its record. A reference to an index never given, or to
    // a class where an object belongs, fails.
    SObjectRecord ReadObjectStart();
    // The object record expected where a stored object of one class must be: fails unless it is new, of
    // that class and of a schema no newer than maxSchema. Gives the schema read.
    bool ExpectObject(std::string_view className, std::uint16_t maxSchema, std::uint16_t* schema = nullptr);

    std::size_t Remaining() const { return storing_ ? 0 : in_.size() - pos_; }
    bool AtEnd() const { return Remaining() == 0; }
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    // Marks the archive failed with a reader's own message (the first one sticks).
    void Fail(const std::string& message);

  private:
    bool Need(std::size_t bytes, const char* what);
    void WriteIndexTag(std::uint32_t index, bool isClass);

    bool storing_;
    std::vector<std::uint8_t> out_;
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::string error_;
    // Storing: indexes of classes (by name) and objects (by address), numbered together from 1.
    std::map<std::string, std::uint32_t, std::less<>> storedClasses_;
    std::map<const void*, std::uint32_t> storedObjects_;
    // Loading: what each index names (class name for a class; empty for an object) and whether it is a class.
    struct SLoaded {
        bool isClass = false;
        std::string className;
        std::uint16_t schema = 0;
    };
    std::vector<SLoaded> loaded_;  // loaded_[i] is index i + 1
    std::uint32_t nextIndex_ = 1;
};

}  // namespace common
