#include "MapTestSupport.h"

#include <cstring>

namespace maptest {

SFakeEcu& Ecu() {
    static SFakeEcu ecu;
    return ecu;
}

namespace {

std::uint32_t Read(std::uint32_t address, int size) {
    auto& ecu = Ecu();
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const std::uint8_t byte = ecu.memory[(address + static_cast<std::uint32_t>(i)) % ecu.memory.size()];
        if (ecu.bigEndian)
            value = (value << 8) | byte;
        else
            value |= static_cast<std::uint32_t>(byte) << (8 * i);
    }
    return value;
}

bool Write(std::uint32_t address, int size, std::uint32_t value) {
    auto& ecu = Ecu();
    ++ecu.singleWrites;
    if (ecu.failWritesLeft > 0) {
        --ecu.failWritesLeft;
        ecu.error = 3;
        return false;
    }
    for (int i = 0; i < size; ++i) {
        const int shift = ecu.bigEndian ? 8 * (size - 1 - i) : 8 * i;
        ecu.memory[(address + static_cast<std::uint32_t>(i)) % ecu.memory.size()] =
            static_cast<std::uint8_t>(value >> shift);
    }
    return true;
}

extern "C" {
bool FakeStart(std::uint8_t) { return true; }
bool FakeStop() { return true; }
std::uint8_t FakeGetByte(std::uint32_t a) { return static_cast<std::uint8_t>(Read(a, 1)); }
std::uint16_t FakeGetWord(std::uint32_t a) { return static_cast<std::uint16_t>(Read(a, 2)); }
std::uint32_t FakeGetDWord(std::uint32_t a) {
    if (Ecu().failDWordReadsLeft > 0) {
        --Ecu().failDWordReadsLeft;
        Ecu().error = 2;
        return 0xDEAD;
    }
    return Read(a, 4);
}
bool FakeSetByte(std::uint32_t a, std::uint8_t v) { return Write(a, 1, v); }
bool FakeSetWord(std::uint32_t a, std::uint16_t v) { return Write(a, 2, v); }
bool FakeSetDWord(std::uint32_t a, std::uint32_t v) { return Write(a, 4, v); }
bool FakeGetBlock(std::uint32_t a, std::uint8_t* d, std::uint32_t n, vantor::ecu::LinkProgressFn progress) {
    ++Ecu().getBlockCalls;
    for (std::uint32_t i = 0; i < n; ++i) d[i] = Ecu().memory[(a + i) % Ecu().memory.size()];
    if (progress) progress(n);
    return true;
}
bool FakeSetBlock(std::uint32_t a, const std::uint8_t* s, std::uint32_t n,
                  vantor::ecu::LinkProgressFn progress) {
    ++Ecu().setBlockCalls;
    Ecu().blockWrites.emplace_back(a, n);
    for (std::uint32_t i = 0; i < n; ++i) Ecu().memory[(a + i) % Ecu().memory.size()] = s[i];
    if (progress) progress(n);
    return true;
}
void FakeEndian(std::uint8_t flag) { Ecu().bigEndian = flag != 0; }
void FakeSetError(std::int32_t code) { Ecu().error = code; }
std::int32_t FakeGetError() { return Ecu().error; }
}

}  // namespace

vantor::ecu::SLinkFunctions FakeLink() {
    vantor::ecu::SLinkFunctions link;
    link.Start = FakeStart;
    link.Stop = FakeStop;
    link.GetByte = FakeGetByte;
    link.GetWord = FakeGetWord;
    link.GetDWord = FakeGetDWord;
    link.SetByte = FakeSetByte;
    link.SetWord = FakeSetWord;
    link.SetDWord = FakeSetDWord;
    link.GetBlock = FakeGetBlock;
    link.SetBlock = FakeSetBlock;
    link.Endian = FakeEndian;
    link.SetError = FakeSetError;
    link.GetError = FakeGetError;
    return link;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

CMapFixture::CMapFixture(const std::string& script, const std::string& constants) {
    WriteFile(std::filesystem::path(dir.path().toStdString()) / "constants.lua", constants);
    WriteFile(std::filesystem::path(dir.path().toStdString()) / "map_test.lua", script);
    context.iface = &iface;
    context.settings = &settings;
    context.ui = &ui;
    context.host = &host;
    context.scriptFolder = dir.path().toStdString();
    iface.SetScriptFolder(context.scriptFolder);
    page = std::make_unique<vantor::pages::CMapPageModel>(context, nullptr);
    page->SetScriptPath((std::filesystem::path(context.scriptFolder) / "map_test.lua").string());
    vantor::pages::SMapPageCallbacks callbacks;
    callbacks.writeQueued = [this] { ++writeTimerStarts; };
    callbacks.stopPageTimer = [this] { ++timerStops; };
    callbacks.startPageTimer = [this] { ++timerStarts; };
    page->SetCallbacks(callbacks);
    commands = std::make_unique<vantor::pages::CMapEditCommands>(*page);
}

CMapFixture::~CMapFixture() {
    commands.reset();
    page.reset();
}

void CMapFixture::UseImage(std::size_t size) { iface.SetImage(std::vector<std::uint8_t>(size, 0)); }

void CMapFixture::UseFakeEcu() {
    Ecu() = SFakeEcu();
    iface.FreeImage();
    iface.SetLinkFunctions(FakeLink());
    iface.SetMemSize(0x10000);
    host.online = true;
}

bool CMapFixture::Load() { return page->LoadScript(); }

void CMapFixture::SetImageBytes(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> image(iface.ImageData(), iface.ImageData() + iface.ImageLength());
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    iface.SetImage(std::move(image));
}

}  // namespace maptest
