#include "vantor/ecu/Interface.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "vantor/ecu/CalFile.h"

namespace vantor::ecu {
namespace {

constexpr const char* kVerifyFlagValue = "VerifyFlag";
constexpr const char* kLastFileValue = "LastFile";
constexpr std::uint8_t kVerifyFailFill = 0xAA;

std::uint64_t End(std::uint32_t start, std::uint32_t length) {
    return static_cast<std::uint64_t>(start) + length;
}

}  // namespace

CInterface::CInterface(common::ISettingsStore& settings, common::IUserInteraction& ui, IHostWindow& host)
    : settings_(settings), ui_(ui), host_(host) {
    verify_ = settings_.ReadNumber(common::kVantorKey, kVerifyFlagValue) != 0;
}

CInterface::~CInterface() = default;

void CInterface::SetLinkFunctions(const SLinkFunctions& functions, std::shared_ptr<void> module) {
    link_ = functions;
    module_ = std::move(module);
}

// ---------------------------------------------------------------------------------------------
// Checks

bool CInterface::ImageHolds(std::uint32_t offset, std::uint32_t size) const {
    return hasImage_ && End(offset, size) <= image_.size();
}

bool CInterface::ImageHoldsBlock(std::uint32_t offset, std::uint32_t length) const {
    // Both the start and the end offset must lie below the image length.
    return hasImage_ && offset < image_.size() && End(offset, length) < image_.size();
}

bool CInterface::RangeAllows(std::uint32_t ecuAddress, std::uint32_t length, EAccess kind) const {
    if (ranges_.empty()) return true;
    const std::uint32_t bit = kind == EAccess::Read ? MEMORY_READ : MEMORY_WRITE;
    for (const SMemoryRange& range : ranges_) {
        // 64-bit ends: a span or range that would wrap past 4 GiB must not match by accident.
        if (range.start <= ecuAddress && End(ecuAddress, length) <= End(range.start, range.length) &&
            (range.rights & bit) != 0) {
            return true;
        }
    }
    return false;
}

bool CInterface::SizeAllows(std::uint32_t ecuAddress) const { return ecuAddress < memSize_; }

bool CInterface::BlockSizeAllows(std::uint32_t ecuAddress, std::uint32_t length) const {
    return ecuAddress < memSize_ && End(ecuAddress, length) < memSize_;
}

// ---------------------------------------------------------------------------------------------
// Errors

void CInterface::SetError(std::int32_t code) {
    lastError_ = code;
    if (link_.SetError) link_.SetError(code);
}

std::int32_t CInterface::GetError() const {
    if (link_.SetError && link_.GetError) return link_.GetError();
    return lastError_;
}

void CInterface::BeginAccess() {
    // When the error is kept here, each access leaves its own outcome, as a library that
    // keeps the error does: a failure long ago must not make later successes look failed.
    if (!(link_.SetError && link_.GetError)) lastError_ = DEVUZUD_NO_ERROR;
}

bool CInterface::AfterOnlineRead(bool allowVerifyOffError) {
    const std::int32_t error = GetError();
    if (error == DEVUZUD_NO_ERROR) return true;
    if (allowVerifyOffError && error == DEVUZUD_VERIFY_OFF) return false;
    host_.GoOffline(true);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Image values

std::uint32_t CInterface::ImageValue(std::uint32_t offset, std::uint32_t size) const {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t byte = image_[offset + i];
        if (endian_ == INTEL)
            value |= byte << (8 * i);
        else
            value = (value << 8) | byte;
    }
    return value;
}

void CInterface::StoreImageValue(std::uint32_t offset, std::uint32_t size, std::uint32_t value) {
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t shift = endian_ == INTEL ? 8 * i : 8 * (size - 1 - i);
        image_[offset + i] = static_cast<std::uint8_t>(value >> shift);
    }
}

// ---------------------------------------------------------------------------------------------
// Reads

// GetByte and GetWord share every rule; GetDWord differs (no error for the image bound or the memory size,
// verification whatever the last error) and keeps its own path.
std::uint32_t CInterface::ReadByteOrWord(std::uint32_t address, std::uint32_t size) {
    BeginAccess();
    if (hasImage_) {
        const std::uint32_t offset = address + fileBasePtr_;
        if (ImageHolds(offset, size)) return ImageValue(offset, size);
        SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return 0;
    }
    if (!IsOnline()) {
        SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return 0;
    }
    const std::uint32_t ecu = address + basePtr_;
    if (!RangeAllows(ecu, size, EAccess::Read) || !SizeAllows(ecu)) {
        SetError(DEVUZUD_FAILED_BOUNDS);
        return 0;
    }
    const bool isByte = size == 1;
    if (isByte ? !link_.GetByte : !link_.GetWord) {
        host_.GoOffline(true);
        return 0;
    }
    auto read = [&]() -> std::uint32_t { return isByte ? link_.GetByte(ecu) : link_.GetWord(ecu); };
    const std::uint32_t value = read();
    if (verify_ && GetError() == DEVUZUD_NO_ERROR) {
        if (read() != value) {
            SetError(DEVUZUD_FAILED_READ);
            return 0;
        }
    }
    // A word read that reports "verification off" stays online.
    return AfterOnlineRead(!isByte) ? value : 0;
}

std::uint8_t CInterface::GetByte(std::uint32_t address) {
    return static_cast<std::uint8_t>(ReadByteOrWord(address, 1));
}

std::uint16_t CInterface::GetWord(std::uint32_t address) {
    return static_cast<std::uint16_t>(ReadByteOrWord(address, 2));
}

std::uint32_t CInterface::GetDWord(std::uint32_t address) {
    BeginAccess();
    if (hasImage_) {
        const std::uint32_t offset = address + fileBasePtr_;
        if (ImageHolds(offset, 4)) return ImageValue(offset, 4);
        return 0;  // outside the image: 0 without an error
    }
    if (!IsOnline()) {
        SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return 0;
    }
    const std::uint32_t ecu = address + basePtr_;
    if (!RangeAllows(ecu, 4, EAccess::Read)) {
        SetError(DEVUZUD_FAILED_BOUNDS);
        return 0;
    }
    if (!SizeAllows(ecu)) return 0;  // beyond the memory size: 0 without an error
    if (!link_.GetDWord) {
        host_.GoOffline(true);
        return 0;
    }
    const std::uint32_t value = link_.GetDWord(ecu);
    if (verify_) {
        if (link_.GetDWord(ecu) != value) {
            SetError(DEVUZUD_FAILED_READ);
            return 0;
        }
    }
    return AfterOnlineRead(false) ? value : 0;
}

bool CInterface::GetBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                          const ProgressFunction& progress) {
    BeginAccess();
    if (destination == nullptr && length != 0) return false;
    if (hasImage_) {
        const std::uint32_t offset = address + fileBasePtr_;
        if (ImageHoldsBlock(offset, length)) {
            if (progress) progress(length);
            if (length != 0) std::copy_n(image_.begin() + offset, length, destination);
            return true;
        }
        SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return false;
    }
    if (!IsOnline()) {
        SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return false;
    }
    const std::uint32_t ecu = address + basePtr_;
    if (!RangeAllows(ecu, length, EAccess::Read) || !BlockSizeAllows(ecu, length)) {
        SetError(DEVUZUD_FAILED_BOUNDS);
        return false;
    }
    if (!link_.GetBlock) return false;

    common::CBusyCursor busy(ui_);
    CProgressBridge bridge(progress);
    bool ok = link_.GetBlock(ecu, destination, length, bridge.Callback());
    if (!ok) ok = link_.GetBlock(ecu, destination, length, bridge.Callback());
    if (verify_) {
        std::vector<std::uint8_t> scratch(length);
        link_.GetBlock(ecu, scratch.data(), length, bridge.Callback());
        if (!std::equal(scratch.begin(), scratch.end(), destination)) {
            std::fill_n(destination, length, kVerifyFailFill);
            SetError(DEVUZUD_FAILED_READ);
            return false;
        }
    }
    return ok;
}

// The static-table reads exist only online; a library without the entry point cannot serve the
// session, which goes offline.
template <typename Read>
std::uint32_t CInterface::OnlineOnlyRead(bool available, Read&& read) {
    BeginAccess();
    if (!IsOnline()) {
        SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return 0;
    }
    if (!available) {
        host_.GoOffline(true);
        return 0;
    }
    const std::uint32_t value = read();
    return AfterOnlineRead(false) ? value : 0;
}

std::uint32_t CInterface::GetSTOffset() {
    return OnlineOnlyRead(link_.GetSTOffset != nullptr, [this] { return link_.GetSTOffset(); });
}

std::uint32_t CInterface::GetRAMStart(std::uint16_t index) {
    return OnlineOnlyRead(link_.GetRAMStart != nullptr, [this, index] { return link_.GetRAMStart(index); });
}

std::uint32_t CInterface::GetStaticTable(std::uint16_t index) {
    return OnlineOnlyRead(link_.GetStaticTable != nullptr,
                          [this, index] { return link_.GetStaticTable(index); });
}

// ---------------------------------------------------------------------------------------------
// Writes

// The three element writes share one path; what differs between them is named here, each with
// the reason it differs.
struct CInterface::SWriteRules {
    std::uint32_t size;
    // Offline, SetWord and SetDWord refresh the save indicator after a change; SetByte does not:
    // scripts write texts and byte tables with it byte by byte, and the indicator is brought up to
    // date by the next word, block or online write anyway.
    bool refreshIndicatorOffline;
    // Online, SetByte and SetDWord show the busy cursor while the library works; SetWord does not:
    // it is the map page's write for every single cell edit, and a cursor flickering at each
    // keystroke helps nobody.
    bool busyCursorOnline;
    // Online with verification on, SetByte reads the byte back and reports a write error on a
    // difference. Only the byte write does: it is the one scripts use for flags and commands to the
    // ECU, where a lost write must be seen; word and double-word writes are already read back by
    // the library itself before it reports success.
    bool verifyByReadBack;
};

const CInterface::SWriteRules CInterface::kByteWrite{1, false, true, true};
const CInterface::SWriteRules CInterface::kWordWrite{2, true, false, false};
const CInterface::SWriteRules CInterface::kDWordWrite{4, true, true, false};

void CInterface::WriteValue(std::uint32_t address, std::uint32_t value, const SWriteRules& rules) {
    BeginAccess();
    if (hasImage_) {
        const std::uint32_t offset = address + fileBasePtr_;
        // Outside the image the write does nothing, without an error.
        if (!ImageHolds(offset, rules.size) || ImageValue(offset, rules.size) == value) return;
        StoreImageValue(offset, rules.size, value);
        imageModified_ = true;
        if (rules.refreshIndicatorOffline) host_.RefreshSaveIndicator();
        return;
    }
    if (!IsOnline()) {
        SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return;
    }
    const std::uint32_t ecu = address + basePtr_;
    if (!RangeAllows(ecu, rules.size, EAccess::Write) || !SizeAllows(ecu)) {
        SetError(DEVUZUD_FAILED_BOUNDS);
        return;
    }
    auto write = [&]() -> bool {
        switch (rules.size) {
            case 1:
                return link_.SetByte(ecu, static_cast<std::uint8_t>(value));
            case 2:
                return link_.SetWord(ecu, static_cast<std::uint16_t>(value));
            default:
                return link_.SetDWord(ecu, value);
        }
    };
    const bool present = rules.size == 1   ? link_.SetByte != nullptr
                         : rules.size == 2 ? link_.SetWord != nullptr
                                           : link_.SetDWord != nullptr;
    if (!present) return;  // a library without the entry point: the write does nothing
    if (rules.busyCursorOnline) {
        common::CBusyCursor busy(ui_);
        imageModified_ = write();
    } else {
        imageModified_ = write();
    }
    SetEcuWritten(true);
    if (rules.verifyByReadBack && verify_ && link_.GetByte) {
        const std::uint8_t back = link_.GetByte(ecu);
        if (GetError() != DEVUZUD_NO_ERROR || back != static_cast<std::uint8_t>(value))
            SetError(DEVUZUD_FAILED_WRITE);
    }
}

void CInterface::SetByte(std::uint32_t address, std::uint8_t value) {
    WriteValue(address, value, kByteWrite);
}

void CInterface::SetWord(std::uint32_t address, std::uint16_t value) {
    WriteValue(address, value, kWordWrite);
}

void CInterface::SetDWord(std::uint32_t address, std::uint32_t value) {
    WriteValue(address, value, kDWordWrite);
}

bool CInterface::SetBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length,
                          const ProgressFunction& progress) {
    BeginAccess();
    if (source == nullptr && length != 0) return false;
    if (hasImage_) {
        const std::uint32_t offset = address + fileBasePtr_;
        if (!ImageHoldsBlock(offset, length)) {
            SetError(DEVUZUD_FAILED_BOUNDS);
            return false;
        }
        if (length != 0) std::copy_n(source, length, image_.begin() + offset);
        imageModified_ = true;
        host_.RefreshSaveIndicator();
        return true;
    }
    if (!IsOnline()) {
        SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return false;
    }
    const std::uint32_t ecu = address + basePtr_;
    if (!RangeAllows(ecu, length, EAccess::Write) || !BlockSizeAllows(ecu, length)) {
        SetError(DEVUZUD_FAILED_BOUNDS);
        return false;
    }
    if (!link_.SetBlock) return false;
    bool ok = false;
    {
        common::CBusyCursor busy(ui_);
        CProgressBridge bridge(progress);
        ok = link_.SetBlock(ecu, source, length, bridge.Callback());
    }
    SetEcuWritten(true);
    return ok;
}

void CInterface::Sleep(int milliseconds) const {
    if (milliseconds <= 0) return;
    if (sleep_)
        sleep_(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CInterface::SetEcuWritten(bool written) {
    ecuWritten_ = written;
    host_.RefreshSaveIndicator();
}

// ---------------------------------------------------------------------------------------------
// Settings of the access

void CInterface::AddMemoryRange(std::uint32_t start, std::uint32_t length, std::uint32_t rights) {
    if (ranges_.size() >= kMaxMemoryRanges) return;
    const SMemoryRange range{start, length, rights};
    if (std::find(ranges_.begin(), ranges_.end(), range) != ranges_.end()) return;
    ranges_.push_back(range);
}

void CInterface::ClearMemoryRanges() { ranges_.clear(); }

void CInterface::SetEndian(std::uint32_t flag) {
    endian_ = flag != 0 ? MOTOROLA : INTEL;
    if (link_.Endian) link_.Endian(static_cast<std::uint8_t>(endian_));
}

void CInterface::SetVerify(bool on) {
    verify_ = on;
    if (link_.SetVerify) link_.SetVerify(on ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Image

void CInterface::SetImage(std::vector<std::uint8_t> bytes) {
    image_ = std::move(bytes);
    hasImage_ = true;
    imageModified_ = false;
}

void CInterface::FreeImage() {
    image_.clear();
    image_.shrink_to_fit();
    hasImage_ = false;
}

std::string CInterface::AskImagePath(const std::string& filter) {
    host_.HideForDialog();
    std::string start = imagePath_;
    if (start.empty()) start = settings_.ReadText(common::kVantorKey, kLastFileValue);
    std::string path = ui_.OpenFile("Select File to load", start, filter);
    host_.RestoreAfterDialog();
    return path;
}

bool CInterface::ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    if (ReadCalFile(path, bytes, kMaxImageLength, &fileError_)) return true;
    host_.SetStatusText(fileError_);
    return false;
}

bool CInterface::LoadInto(const std::string& path, std::uint32_t imageLength,
                          const std::vector<std::uint8_t>& bytes) {
    // Nothing of the file is lost when the file base pointer pushes it past the computed size.
    const std::uint64_t needed = End(fileBasePtr_, static_cast<std::uint32_t>(bytes.size()));
    if (needed > kMaxImageLength) {
        fileError_ =
            "\"" + path + "\" does not fit the image at file base pointer " + std::to_string(fileBasePtr_);
        host_.SetStatusText(fileError_);
        return false;
    }
    const std::uint64_t size = std::max<std::uint64_t>(imageLength, needed);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0);
    std::copy(bytes.begin(), bytes.end(), image.begin() + fileBasePtr_);
    FreeImage();
    image_ = std::move(image);
    hasImage_ = true;
    imageModified_ = false;
    imagePath_ = path;
    settings_.WriteText(common::kVantorKey, kLastFileValue, path);
    return true;
}

bool CInterface::LoadImage(const std::string& givenPath, std::uint32_t saveCalLength) {
    fileError_.clear();
    const std::string path = givenPath.empty() ? AskImagePath("Calibration Files(*.cal)") : givenPath;
    if (path.empty()) return false;
    host_.AddRecentFile(path);
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, bytes)) return false;
    bool loaded = false;
    if (!bytes.empty()) {
        loaded = LoadInto(path, std::max(static_cast<std::uint32_t>(bytes.size()), saveCalLength), bytes);
    }
    host_.SetProgressRange(0, 32);
    host_.SetProgressValue(32);
    if (bytes.empty()) fileError_ = "\"" + path + "\" is empty";
    if (bytes.empty() || loaded) host_.SetStatusText("Loaded " + path);
    return loaded;
}

bool CInterface::LoadImageOrBinary(const std::string& givenPath) {
    fileError_.clear();
    const std::string path =
        givenPath.empty() ? AskImagePath("Supported File Types(*.cal,*.bin)") : givenPath;
    if (path.empty()) return false;
    host_.AddRecentFile(path);
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, bytes)) return false;
    bool loaded = false;
    if (!bytes.empty()) {
        const auto fileLength = static_cast<std::uint32_t>(bytes.size());
        const bool binary = path.find(".bin") != std::string::npos && fileLength <= kBinaryImageLength;
        loaded = LoadInto(path, binary ? kBinaryImageLength : fileLength, bytes);
    }
    host_.SetProgressRange(0, 32);
    host_.SetProgressValue(32);
    if (bytes.empty()) fileError_ = "\"" + path + "\" is empty";
    if (bytes.empty() || loaded) host_.SetStatusText("Loaded " + path);
    return loaded;
}

bool CInterface::SaveImage() {
    if (!hasImage_) return false;
    const std::string path =
        ui_.SaveFile("Choose Cal file to Save", imagePath_, "Supported Files Types(*.cal)");
    if (path.empty()) return false;
    return SaveImageTo(path);
}

bool CInterface::WriteImageFile(const std::string& path) {
    fileError_.clear();
    if (!hasImage_) {
        fileError_ = "no calibration image to save";
        return false;
    }
    // Loading put offset 0 of the file at the file base pointer, so the file is the image from
    // there on: saving from offset 0 would shift the calibration by the pointer at every save and
    // reload, and grow the file each time.
    if (fileBasePtr_ > image_.size()) {
        fileError_ = "the file base pointer " + std::to_string(fileBasePtr_) + " lies past the image (" +
                     std::to_string(image_.size()) + " bytes)";
        return false;
    }
    const std::span<const std::uint8_t> bytes(image_.data() + fileBasePtr_, image_.size() - fileBasePtr_);
    return WriteCalFile(path, bytes, &fileError_);
}

bool CInterface::SaveImageTo(const std::string& givenPath) {
    if (!hasImage_ || givenPath.empty()) return false;
    std::string path = givenPath;
    if (path.find(".cal") == std::string::npos) path += ".cal";
    host_.AddRecentFile(path);
    if (!WriteImageFile(path)) {
        host_.SetStatusText(fileError_);
        return false;
    }
    imageModified_ = false;
    imagePath_ = path;
    host_.RefreshSaveIndicator();
    host_.SetStatusText("Saved " + path);
    return true;
}

}  // namespace vantor::ecu
