#pragma once
// The page tree, headless: the five top-level items, the groups and pages from the catalog in their
// order, the Recent Pages list, page paths, and which page an item opens. The Qt tree widget shows it.
#include <map>
#include <string>
#include <vector>

#include "vantor/pages/PageTypes.h"

namespace vantor::pages {

class CLuaScriptsHelper;
struct SGroupNode;

// Item images (16x16 icons, in image-list order).
enum EPageImage : int {
    kImageCalibration = 0,
    kImageGauges = 1,
    kImageScope = 2,
    kImageConfig = 3,
    kImageGroup = 4,  // also "Recent Pages"
    kImageMap = 5,
    kImageVariables = 6,
};

struct STreeItem {
    int id = -1;
    int parent = -1;  // -1 for top-level items
    std::string text;
    int image = kImageGroup;
    EPageClass pageClass = EPageClass::None;
    std::string scriptPath;
    std::vector<int> children;
    std::string recentPath;  // children of "Recent Pages": the page path they stand for
};

class CPageTreeModel {
  public:
    static constexpr std::size_t kMaxRecentPages = 7;
    static constexpr const char* kPathSeparator = "|";

    // First build (with "Config") or rebuild (the page items are replaced, "Config" stays).
    void Build(const CLuaScriptsHelper& catalog, bool firstBuild);

    const STreeItem* Item(int id) const;
    const std::vector<int>& TopLevel() const { return topLevel_; }
    // The top-level item with this text, or -1.
    int TopLevelItem(const std::string& text) const;
    // Items in tree order (depth first) with their depth (0 for top-level items).
    std::vector<std::pair<int, int>> Walk() const;

    // The chain of item texts from the top-level item down, joined with "|" (a Recent Pages child
    // gives the path it stands for).
    std::string PagePath(int id) const;
    // The item a page path leads to, or -1 when it no longer resolves.
    int ResolvePath(const std::string& path) const;
    // The item that opening `id` opens: a Recent Pages child resolves its path; -1 when nothing.
    int ResolveForOpen(int id) const;
    // The item that carries a page name (the last one inserted under that name), or -1.
    int FindPageByName(const std::string& name) const;
    // The variables page a search row names: the page of that group made by that script file (the
    // file name without folder) first; otherwise the page that carries the page name.
    int FindSearchPage(const std::string& group, const std::string& script,
                       const std::string& pageName) const;

    // Number of pages beside a page item (next/previous page commands, Periodic).
    int PagesBeside(int id, const CLuaScriptsHelper& catalog) const;

    // Recent Pages.
    const std::vector<std::string>& RecentPages() const { return recent_; }
    // Before a page opens: the oldest entry goes when the list is full.
    void DropOldestRecentIfFull();
    // After a page (not the settings page) opened: its path moves to the head; the children of
    // "Recent Pages" are rebuilt.
    void RecordRecentPage(int id);
    // Bumped whenever the Recent Pages children were rebuilt / the whole tree was rebuilt.
    int RecentRevision() const { return recentRevision_; }
    int TreeRevision() const { return treeRevision_; }

  private:
    int Add(int parent, const std::string& text, int image, EPageClass pageClass = EPageClass::None,
            const std::string& scriptPath = {});
    void RemoveSubtree(int id);
    void AddGroup(int parent, const SGroupNode& node);
    void AddLivePages(int parent, const std::map<std::string, std::string>& pages, int image,
                      EPageClass pageClass);
    void RebuildRecentChildren();
    std::vector<std::string> Chain(int id) const;

    std::map<int, STreeItem> items_;
    std::vector<int> topLevel_;
    int nextId_ = 1;
    std::vector<std::string> recent_;
    std::map<std::string, EPageClass> recentClasses_;
    std::map<std::string, std::string> recentTexts_;
    int recentRevision_ = 0;
    int treeRevision_ = 0;
};

}  // namespace vantor::pages
