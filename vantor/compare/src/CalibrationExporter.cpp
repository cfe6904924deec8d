/*
 * Turns one calibration into the collected text a compare grid reads. The constructor builds a
 * private interface and script context. LoadFile puts a calibration image into that interface, or
 * UseInterface points the context at the program's online one. ListPages then scans the page
 * catalog, and each ExportNext call appends one page's block to the text. ListPages resets the
 * page list, cursor and text, so it must run after the source is set and before any ExportNext.
 * ExportAll runs these steps in that order.
 */
#include "vantor/compare/CalibrationExporter.h"

#include "vantor/ecu/LoadConstants.h"
#include "vantor/pages/PageTreeModel.h"
#include "vantor/pages/VariablesPageModel.h"
#include "vantor/pages/map/MapExport.h"
#include "vantor/pages/map/MapPageModel.h"

namespace vantor::compare {

namespace {

// The size a variables page is laid out at; only the order of its controls reaches the text.
constexpr int kPageWidth = 1000;
constexpr int kPageHeight = 700;

}  // namespace

CCalibrationExporter::CCalibrationExporter(std::string scriptFolder, common::IUserInteraction& ui)
    : scriptFolder_(std::move(scriptFolder)), ui_(ui) {
    // The exporter's own image, settings and host: loading a file here changes neither the
    // program's image nor its last-file setting.
    ownInterface_ = std::make_unique<ecu::CInterface>(settings_, ui_, host_);
    ownInterface_->SetScriptFolder(scriptFolder_);
    context_ = ecu::SScriptContext(ownInterface_.get(), &settings_, &ui_, &host_, scriptFolder_);
}

CCalibrationExporter::~CCalibrationExporter() = default;

bool CCalibrationExporter::LoadFile(const std::string& path) {
    std::string scriptError;
    // The constants script runs before every load and yields the length the image is loaded with.
    const std::uint32_t length = ecu::RunConstantsForLoad(*ownInterface_, &scriptError);
    // Both the load result and HasImage must hold. Otherwise the message names the path and
    // appends the interface's file error only when there is one, as in "Cannot load calibration
    // file a.cal: reason".
    if (ownInterface_->LoadImage(path, length) && ownInterface_->HasImage()) return true;
    const std::string& reason = ownInterface_->FileError();
    error_ = "Cannot load calibration file " + path + (reason.empty() ? std::string() : ": " + reason);
    return false;
}

// Only the context is redirected. The pages and the catalog scan then read the given interface,
// while the exporter's own interface stays unused.
void CCalibrationExporter::UseInterface(ecu::CInterface& iface, ecu::IHostWindow& host) {
    context_.iface = &iface;
    context_.host = &host;
}

bool CCalibrationExporter::ListPages() {
    pages_.clear();
    next_ = 0;
    text_.clear();
    catalog_.Scan(context_);
    pages::CPageTreeModel tree;
    tree.Build(catalog_, true);
    std::vector<SComparePage> variables;
    // Map pages are kept first in tree order, followed by all variables pages in tree order. Items
    // without a script path, items with a recent path, and other page classes are skipped.
    for (const auto& [id, depth] : tree.Walk()) {
        (void)depth;
        const pages::STreeItem* item = tree.Item(id);
        if (item == nullptr || item->scriptPath.empty() || !item->recentPath.empty()) continue;
        SComparePage page{item->pageClass, item->text, item->scriptPath};
        if (item->pageClass == pages::EPageClass::Map)
            pages_.push_back(page);
        else if (item->pageClass == pages::EPageClass::Variables)
            variables.push_back(page);
    }
    pages_.insert(pages_.end(), variables.begin(), variables.end());
    return !pages_.empty();
}

bool CCalibrationExporter::ExportNext() {
    if (Done()) return false;
    // Each call uses up one page. Once Done() holds, the call returns false, and that is how the
    // job's export stages end.
    const SComparePage& page = pages_[next_++];
    if (page.pageClass == pages::EPageClass::Map) {
        pages::CMapPageModel model(context_, nullptr);
        model.SetCatalogPageCount(catalog_.PageCount());
        model.SetTitle(page.title);
        model.SetScriptPath(page.scriptPath);
        model.LoadScript();
        text_ += pages::CMapExport::CsvBlock(model.Table(), page.title);
        model.Close();
    } else {
        pages::CVariablesPageModel model(context_, nullptr);
        model.SetTitle(page.title);
        model.SetScriptPath(page.scriptPath);
        model.Refresh(kPageWidth, kPageHeight, false);
        // A variables block is its title alone on a line, which becomes a one-field row drawn
        // bold, followed by its values text.
        text_ += page.title + "\n" + model.ValuesText();
    }
    return true;
}

bool CCalibrationExporter::ExportAll(const std::string& path) {
    // An empty path exports whatever the context already points at, without loading. With no pages
    // the text stays empty and the result is still true.
    if (!path.empty() && !LoadFile(path)) return false;
    ListPages();
    while (ExportNext()) {
    }
    return true;
}

}  // namespace vantor::compare
