#include "SessionTestSupport.h"

#include <unistd.h>

#include <cstring>

namespace vantor::session::testing {

SFakeEcu& FakeEcu() {
    static SFakeEcu ecu;
    return ecu;
}

namespace {

extern "C" {
bool FakeStart(std::uint8_t flag) {
    ++FakeEcu().startCalls;
    FakeEcu().startFlag = flag;
    return FakeEcu().startResult;
}
bool FakeStop() {
    ++FakeEcu().stopCalls;
    return true;
}
std::uint8_t FakeGetByte(std::uint32_t address) {
    SFakeEcu& ecu = FakeEcu();
    if (address == ecu.failingByteAddress) {
        ecu.error = 2;
        return 0;
    }
    return address < ecu.memory.size() ? ecu.memory[address] : 0;
}
std::uint16_t FakeGetWord(std::uint32_t address) {
    return static_cast<std::uint16_t>(FakeGetByte(address) << 8 | FakeGetByte(address + 1));
}
std::uint32_t FakeGetDWord(std::uint32_t address) {
    return static_cast<std::uint32_t>(FakeGetWord(address)) << 16 | FakeGetWord(address + 2);
}
bool FakeSetByte(std::uint32_t address, std::uint8_t value) {
    SFakeEcu& ecu = FakeEcu();
    if (address >= ecu.memory.size()) return false;
    const bool changed = ecu.memory[address] != value;
    ecu.memory[address] = value;
    return changed;
}
bool FakeSetWord(std::uint32_t address, std::uint16_t value) {
    const bool a = FakeSetByte(address, static_cast<std::uint8_t>(value >> 8));
    const bool b = FakeSetByte(address + 1, static_cast<std::uint8_t>(value));
    return a || b;
}
bool FakeSetDWord(std::uint32_t address, std::uint32_t value) {
    const bool a = FakeSetWord(address, static_cast<std::uint16_t>(value >> 16));
    const bool b = FakeSetWord(address + 2, static_cast<std::uint16_t>(value));
    return a || b;
}
bool FakeGetBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                  ecu::LinkProgressFn progress) {
    SFakeEcu& ecu = FakeEcu();
    ++ecu.blockReads;
    if (ecu.failBlockReads || address > ecu.memory.size() || length > ecu.memory.size() - address)
        return false;
    if (length > 0) std::memcpy(destination, ecu.memory.data() + address, length);
    if (progress != nullptr) progress(length);
    return true;
}
bool FakeSetBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length,
                  ecu::LinkProgressFn progress) {
    SFakeEcu& ecu = FakeEcu();
    if (address > ecu.memory.size() || length > ecu.memory.size() - address) return false;
    if (length > 0) std::memcpy(ecu.memory.data() + address, source, length);
    if (progress != nullptr) progress(length);
    return true;
}
void FakeSetError(std::int32_t code) { FakeEcu().error = code; }
std::int32_t FakeGetError() { return FakeEcu().error; }
}

}  // namespace

ecu::SLinkFunctions FakeLink() {
    ecu::SLinkFunctions f;
    f.Start = FakeStart;
    f.Stop = FakeStop;
    f.GetByte = FakeGetByte;
    f.GetWord = FakeGetWord;
    f.GetDWord = FakeGetDWord;
    f.SetByte = FakeSetByte;
    f.SetWord = FakeSetWord;
    f.SetDWord = FakeSetDWord;
    f.GetBlock = FakeGetBlock;
    f.SetBlock = FakeSetBlock;
    f.SetError = FakeSetError;
    f.GetError = FakeGetError;
    return f;
}

void LoadDemoEcu(SFakeEcu& ecu) {
    ecu.Put(kCalTable + 0x00, kDemoTitle);
    ecu.Put(kCalTable + 0x20, std::string(16, '\xFF'));
    ecu.Put(kCalTable + 0x30, std::string("VTR27-DEMO-0001") + '\0');
}

std::string DemoConstants(const std::string& extra) {
    std::string text = R"(SetEndian(MOTOROLA)
TITLEOFFSET = 0
TITLELENGTH = 32
PASSWORD = 1
PASSWORDOFFSET = 0x20
PASSWORDLENGTH = 16
CALTABLE = 0x00040000
SAVECALLENGTH = 16384
SetMemSize(0x00080000)
ClearMemoryRanges()
AddMemoryRange(0x00040000, 0x4000, MEMORY_RW)
AddMemoryRange(0x00048000, 0x0100, MEMORY_READ)
AddMemoryRange(0x000480F0, 0x0010, MEMORY_RW)
function GetECUSoftwareID()
  local id = ""
  for i = 0, 15 do
    local b = GetByte(0x30 + i)
    if b == 0 then break end
    id = id .. string.char(b)
  end
  return id
end
function GetScriptsSoftwareID() return "VTR27-DEMO-*" end
function SaveECU() SetByte(0x80F0, 0x5A) end
)";
    return text + extra;
}

CTempFolder::CTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-session-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

CTempFolder::~CTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void CTempFolder::Write(const std::string& name, const std::string& text) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << text;
}

SessionFixture::SessionFixture() { host.AttachSession(&session); }

void SessionFixture::SetUp() {
    FakeEcu().Reset();
    LoadDemoEcu(FakeEcu());
    iface.SetScriptFolder(folder.Path().string());
    // Online accesses need a memory size; constants.lua normally sets it.
    iface.SetMemSize(0x80000);
    iface.SetLinkFunctions(FakeLink());
    UseConstants(DemoConstants());
}

const common::SInteractionRecord* SessionFixture::FindMessage(const std::string& caption) const {
    for (const common::SInteractionRecord& r : ui.records)
        if (r.kind == common::EInteraction::Message && r.caption == caption) return &r;
    return nullptr;
}

int SessionFixture::CountKind(common::EInteraction kind) const {
    int n = 0;
    for (const common::SInteractionRecord& r : ui.records) n += r.kind == kind ? 1 : 0;
    return n;
}

}  // namespace vantor::session::testing
