/*
 * This file fills the in-process fake ECU with the demo calibration and writes a constants.lua
 * whose offsets and identity functions match that layout. It also makes a per-test temporary
 * folder and sets up the fixture. SetUp resets the fake, connects it to the scripted UI and loads
 * the demo image before it points the interface at the folder's scripts. A subclass that calls
 * UseConstants after SessionFixture::SetUp overwrites the demo constants.lua.
 */
#include "SessionTestSupport.h"

#include <unistd.h>

namespace vantor::session::testing {

void LoadDemoEcu() {
    // The title sits at 0x00, an erased 0xFF password area at 0x20 and the NUL-ended identity at
    // 0x30. These match PASSWORDOFFSET and the reads in GetECUSoftwareID below.
    fakeecu::Put(kCalTable + 0x00, kDemoTitle);
    fakeecu::Put(kCalTable + 0x20, std::string(16, '\xFF'));
    fakeecu::Put(kCalTable + 0x30, std::string("VTR27-DEMO-0001") + '\0');
}

std::string DemoConstants(const std::string& extra) {
    // The identity is read from offset 0x30 up to its first zero or 16 bytes and matched against
    // "VTR27-DEMO-*". SaveECU writes offset 0x80F0, which with CALTABLE 0x40000 is 0x480F0, inside
    // the 16-byte read-write range.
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
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-ended copy of the pattern.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-session-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

CTempFolder::~CTempFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void CTempFolder::Write(const std::string& name, const std::string& text) const {
    // Truncating means each write replaces the file's whole content.
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << text;
}

SessionFixture::SessionFixture() { host.AttachSession(&session); }

void SessionFixture::SetUp() {
    // The fake is reset before anything else uses it, then connected to this test's UI.
    fakeecu::Reset();
    fakeecu::State().ui = &ui;
    // The ECU keeps its own rules: read-only flash and live values, the save register.
    fakeecu::State().ecuWriteRules = true;
    LoadDemoEcu();
    iface.SetScriptFolder(folder.Path().string());
    // Online accesses need a memory size; constants.lua normally sets it.
    iface.SetMemSize(0x80000);
    iface.SetLinkFunctions(fakeecu::FunctionsWithError());
    UseConstants(DemoConstants());
}

// The first message with that caption is returned, or null if none.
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
