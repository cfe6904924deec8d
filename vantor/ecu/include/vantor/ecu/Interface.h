#pragma once
// The single object through which every ECU access passes: offline it serves the calibration
// image loaded from a file, online it checks the memory ranges and the memory size, adds the
// base pointer and calls the link library. It also owns the byte order, the optional read
// verification, the last error code and loading and saving of the image.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/CalTransfer.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/LinkFunctions.h"
#include "vantor/ecu/LoggerConfig.h"

namespace vantor::ecu {

// Error codes shared with the link library and the scripts.
inline constexpr std::int32_t DEVUZUD_NO_ERROR = 0;
inline constexpr std::int32_t DEVUZUD_FAILED_CONNECT = 1;
inline constexpr std::int32_t DEVUZUD_FAILED_READ = 2;
inline constexpr std::int32_t DEVUZUD_FAILED_WRITE = 3;
inline constexpr std::int32_t DEVUZUD_FAILED_PROGRAM = 4;
inline constexpr std::int32_t DEVUZUD_FAILED_BOUNDS = 5;
inline constexpr std::int32_t DEVUZUD_FAILED_NOT_CONNECTED = 6;
inline constexpr std::int32_t DEVUZUD_VERIFY_OFF = 7;

// Memory rights: a read needs MEMORY_READ, a write MEMORY_WRITE (MEMORY_READONLY grants neither).
inline constexpr std::uint32_t MEMORY_READONLY = 2;
inline constexpr std::uint32_t MEMORY_READ = 8;
inline constexpr std::uint32_t MEMORY_WRITE = 16;
inline constexpr std::uint32_t MEMORY_RW = 24;

// Byte orders.
inline constexpr std::uint32_t INTEL = 0;
inline constexpr std::uint32_t MOTOROLA = 1;

inline constexpr std::size_t kMaxMemoryRanges = 10;
// SAVECALLENGTH when constants.lua does not define it.
inline constexpr std::uint32_t kDefaultSaveCalLength = 16384;
// Image size of a firmware file (".bin") of at most this many bytes.
inline constexpr std::uint32_t kBinaryImageLength = 524288;
// Largest image (file or SAVECALLENGTH) accepted; larger requests are refused as corrupt.
inline constexpr std::uint32_t kMaxImageLength = 64u * 1024u * 1024u;

struct SMemoryRange {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint32_t rights = 0;
    bool operator==(const SMemoryRange&) const = default;
};

// Receives a byte (or frame) count as a transfer advances.
using ProgressFunction = std::function<void(std::uint32_t count)>;

// Turns a ProgressFunction into the plain callback the link library takes, for the life of
// the object. Objects nest (the innermost one is called); UI thread only.
class CProgressBridge {
  public:
    explicit CProgressBridge(ProgressFunction function);
    ~CProgressBridge();
    CProgressBridge(const CProgressBridge&) = delete;
    CProgressBridge& operator=(const CProgressBridge&) = delete;
    // Null when the function is empty, so the library sees "no callback".
    LinkProgressFn Callback() const;

  private:
    ProgressFunction function_;
    CProgressBridge* previous_ = nullptr;
    static void Trampoline(unsigned int count);
};

class CInterface {
  public:
    // Reads VerifyFlag from the settings; the link slots start empty (offline only).
    CInterface(common::ISettingsStore& settings, common::IUserInteraction& ui, IHostWindow& host);
    virtual ~CInterface();
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;

    // The bound link library. module (optional) is kept alive as long as the slots are.
    void SetLinkFunctions(const SLinkFunctions& functions, std::shared_ptr<void> module = {});
    const SLinkFunctions& Link() const { return link_; }

    // Element reads and writes (script addresses).
    std::uint8_t GetByte(std::uint32_t address);
    std::uint16_t GetWord(std::uint32_t address);
    std::uint32_t GetDWord(std::uint32_t address);
    void SetByte(std::uint32_t address, std::uint8_t value);
    void SetWord(std::uint32_t address, std::uint16_t value);
    void SetDWord(std::uint32_t address, std::uint32_t value);

    // Block reads and writes; progress is optional.
    bool GetBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                  const ProgressFunction& progress = {});
    bool SetBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length,
                  const ProgressFunction& progress = {});

    // Static-table reads: online only (offline error 6 and 0); a missing entry point goes offline.
    std::uint32_t GetSTOffset();
    std::uint32_t GetRAMStart(std::uint16_t index);
    std::uint32_t GetStaticTable(std::uint16_t index);

    void AddMemoryRange(std::uint32_t start, std::uint32_t length, std::uint32_t rights);
    void ClearMemoryRanges();
    const std::vector<SMemoryRange>& MemoryRanges() const { return ranges_; }

    void SetMemSize(std::uint32_t size) { memSize_ = size; }
    std::uint32_t MemSize() const { return memSize_; }
    void SetBasePtr(std::uint32_t value) { basePtr_ = value; }
    std::uint32_t BasePtr() const { return basePtr_; }
    void SetFileBasePtr(std::uint32_t value) { fileBasePtr_ = value; }
    std::uint32_t FileBasePtr() const { return fileBasePtr_; }
    // Any non-zero flag selects MOTOROLA; the library's Endian entry point is told.
    void SetEndian(std::uint32_t flag);
    std::uint32_t Endian() const { return endian_; }
    // The library's SetVerify entry point is told.
    void SetVerify(bool on);
    bool GetVerify() const { return verify_; }

    // Last error: the library's SetError/GetError when it has them, kept here otherwise.
    void SetError(std::int32_t code);
    std::int32_t GetError() const;

    // File operations; an empty path asks the user. Each returns success; on failure FileError()
    // says why. Only regular files are read or replaced (see CalFile.h).
    // saveCalLength is SAVECALLENGTH of the script folder's constants.lua, known to the caller
    // (RunConstantsForLoad): the image is at least that long.
    bool LoadImage(const std::string& path, std::uint32_t saveCalLength);
    bool LoadImageOrBinary(const std::string& path = {});
    bool SaveImage();
    // Writes the image to path (".cal" appended when the name lacks it) without a dialog.
    bool SaveImageTo(const std::string& path);
    // Writes the calibration file of the image to path as it is named: the image from the file
    // base pointer on, which is what loading read. Flags and status are left alone.
    bool WriteImageFile(const std::string& path);
    // Why the last file operation failed (empty after a success).
    const std::string& FileError() const { return fileError_; }

    bool IsOnline() const { return host_.IsOnline(); }

    // The calibration image (absent when no file is loaded, and while online).
    bool HasImage() const { return hasImage_; }
    const std::uint8_t* ImageData() const { return hasImage_ ? image_.data() : nullptr; }
    std::uint32_t ImageLength() const { return hasImage_ ? static_cast<std::uint32_t>(image_.size()) : 0; }
    // Replaces the image (e.g. a calibration read from the ECU); clears the modified flag.
    void SetImage(std::vector<std::uint8_t> bytes);
    // Connecting frees the image before it starts the link.
    void FreeImage();
    bool IsImageModified() const { return imageModified_; }
    void SetImageModified(bool modified) { imageModified_ = modified; }
    // Set by every online write; cleared after the script's SaveECU has run.
    bool IsEcuWritten() const { return ecuWritten_; }
    void SetEcuWritten(bool written);
    // Path of the file last loaded or saved.
    const std::string& ImagePath() const { return imagePath_; }

    // The script folder whose constants.lua the session and RunConstantsForLoad run.
    void SetScriptFolder(const std::string& folder) { scriptFolder_ = folder; }
    const std::string& ScriptFolder() const { return scriptFolder_; }

    // The logger configuration block, kept for the whole run.
    CLoggerConfig& LoggerConfig() { return loggerConfig_; }
    // Calibration transfers with their re-entry guards.
    CCalTransfer& Transfer() { return transfer_; }

    // Waits of the long operations (messages shown for a few seconds); tests make them instant.
    void SetSleepFunction(std::function<void(int milliseconds)> sleep) { sleep_ = std::move(sleep); }
    void Sleep(int milliseconds) const;

    common::ISettingsStore& Settings() const { return settings_; }
    common::IUserInteraction& Ui() const { return ui_; }
    IHostWindow& Host() const { return host_; }

  private:
    enum class EAccess { Read, Write };
    // What differs between SetByte, SetWord and SetDWord (see WriteValue).
    struct SWriteRules;
    static const SWriteRules kByteWrite;
    static const SWriteRules kWordWrite;
    static const SWriteRules kDWordWrite;
    void WriteValue(std::uint32_t address, std::uint32_t value, const SWriteRules& rules);
    void BeginAccess();
    bool ImageHolds(std::uint32_t address, std::uint32_t size) const;
    bool ImageHoldsBlock(std::uint32_t address, std::uint32_t length) const;
    bool RangeAllows(std::uint32_t ecuAddress, std::uint32_t length, EAccess kind) const;
    bool SizeAllows(std::uint32_t ecuAddress) const;
    bool BlockSizeAllows(std::uint32_t ecuAddress, std::uint32_t length) const;
    std::uint32_t ImageValue(std::uint32_t offset, std::uint32_t size) const;
    void StoreImageValue(std::uint32_t offset, std::uint32_t size, std::uint32_t value);
    std::uint32_t ReadByteOrWord(std::uint32_t address, std::uint32_t size);
    // Online reads: true when the read may stand; false when the link went offline.
    bool AfterOnlineRead(bool allowVerifyOffError);
    template <typename Read>
    std::uint32_t OnlineOnlyRead(bool available, Read&& read);
    bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes);
    bool LoadInto(const std::string& path, std::uint32_t imageLength, const std::vector<std::uint8_t>& bytes);
    std::string AskImagePath(const std::string& filter);

    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;
    IHostWindow& host_;

    std::shared_ptr<void> module_;
    SLinkFunctions link_;
    bool verify_ = false;
    bool hasImage_ = false;
    std::vector<std::uint8_t> image_;
    std::uint32_t fileBasePtr_ = 0;
    std::uint32_t basePtr_ = 0;
    std::uint32_t memSize_ = 0;
    std::uint32_t endian_ = INTEL;
    bool imageModified_ = false;
    bool ecuWritten_ = false;
    std::vector<SMemoryRange> ranges_;
    std::int32_t lastError_ = DEVUZUD_NO_ERROR;
    std::string imagePath_;
    std::string fileError_;
    std::string scriptFolder_;
    CLoggerConfig loggerConfig_;
    CCalTransfer transfer_{*this};
    std::function<void(int)> sleep_;
};

}  // namespace vantor::ecu
