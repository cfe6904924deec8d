#pragma once
// Collects what every map page and every variables page of a script folder shows for one
// calibration, as the compare's CSV text: each map page's table block, then each variables page's
// name line and value lines. The pages are built headless on a calibration image of the
// exporter's own (or on a given interface, for the ECU), so the user's pages and image stay as they
// are. One page per step, so a window can show progress between steps.
#include <memory>
#include <string>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/LuaScriptsHelper.h"
#include "vantor/pages/PageTypes.h"

namespace vantor::compare {

struct SComparePage {
    pages::EPageClass pageClass = pages::EPageClass::None;
    std::string title;
    std::string scriptPath;
};

class CCalibrationExporter {
  public:
    // ui answers what the page scripts ask; nothing of the exporter itself asks the user.
    CCalibrationExporter(std::string scriptFolder, common::IUserInteraction& ui);
    ~CCalibrationExporter();
    CCalibrationExporter(const CCalibrationExporter&) = delete;
    CCalibrationExporter& operator=(const CCalibrationExporter&) = delete;

    // Loads the calibration file onto the exporter's own image (constants.lua first, as the
    // program's Open does). False with Error() naming the file when it cannot be loaded.
    bool LoadFile(const std::string& path);
    // Uses an interface of the program (online: the ECU) instead of a file; host answers whether it
    // is online.
    void UseInterface(ecu::CInterface& iface, ecu::IHostWindow& host);

    // Scans the script folder and lists the map pages, then the variables pages, in page-tree order.
    // False when the folder holds no calibration page.
    bool ListPages();
    const std::vector<SComparePage>& Pages() const { return pages_; }
    // Exports the next page; false when none is left.
    bool ExportNext();
    bool Done() const { return next_ >= pages_.size(); }
    std::size_t Exported() const { return next_; }
    const std::string& Text() const { return text_; }
    const std::string& Error() const { return error_; }

    // Everything at once: LoadFile (when path is not empty), ListPages and every export.
    bool ExportAll(const std::string& path);

  private:
    ecu::SScriptContext& Context() { return context_; }

    std::string scriptFolder_;
    common::CMemorySettingsStore settings_;
    common::IUserInteraction& ui_;
    ecu::CHeadlessHost host_;
    std::unique_ptr<ecu::CInterface> ownInterface_;
    ecu::SScriptContext context_;
    pages::CLuaScriptsHelper catalog_;
    std::vector<SComparePage> pages_;
    std::size_t next_ = 0;
    std::string text_;
    std::string error_;
};

}  // namespace vantor::compare
