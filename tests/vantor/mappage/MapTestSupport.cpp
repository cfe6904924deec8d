/*
 * Builds a map page model over a temporary script folder. The constructor writes constants.lua and
 * map_test.lua there, points the script context at the fixture's own settings, interaction, host
 * and interface, then creates the page with callbacks that only count timer events, and the edit
 * commands over that page. UseImage or UseFakeEcu then picks the memory behind the page.
 */
#include "MapTestSupport.h"

namespace maptest {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The context needs all four pointers and the folder before the page model is built from it.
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
    // Both objects refer to the fixture's members, so they are released here before any of those
    // members is destroyed.
    commands.reset();
    page.reset();
}

void CMapFixture::UseImage(std::size_t size) { iface.SetImage(std::vector<std::uint8_t>(size, 0)); }

void CMapFixture::UseFakeEcu() {
    testsupport::fakeecu::Reset();
    testsupport::fakeecu::State().ecuWriteRules = true;
    iface.FreeImage();
    iface.SetLinkFunctions(testsupport::fakeecu::FunctionsWithError());
    iface.SetMemSize(ecusim::kMemorySize);
    iface.SetBasePtr(kEcuBase);
    host.online = true;
}

bool CMapFixture::Load() { return page->LoadScript(); }

// The whole image is copied out, patched and set back; offset plus bytes.size() must stay within
// ImageLength.
void CMapFixture::SetImageBytes(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> image(iface.ImageData(), iface.ImageData() + iface.ImageLength());
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    iface.SetImage(std::move(image));
}

}  // namespace maptest
