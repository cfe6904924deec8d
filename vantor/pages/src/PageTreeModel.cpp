/*
 * Keeps the page tree as items keyed by id, plus an ordered list of top-level ids and, in each
 * item, its child ids. Build fills the tree from the script catalog in a fixed order: Recent
 * Pages, Calibration with its nested groups, Gauges, Scope, then Config. An item is named by a
 * path made of its ancestors' texts joined with kPathSeparator. PagePath builds such a path and
 * ResolvePath turns one back into an id, which lets open pages and recent entries outlive a
 * rebuild. Recent Pages children are not real pages: each one carries a recentPath naming the real
 * page, ResolveForOpen follows it, and the page lookups skip these children.
 */
#include "vantor/pages/PageTreeModel.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "vantor/pages/LuaScriptsHelper.h"

namespace vantor::pages {

namespace {

// Cuts at every '|' and always returns at least one piece: "" gives {""} and "a||b" gives {"a",
// "", "b"}.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = path.find('|', start);
        parts.push_back(path.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Counts map pages in this group and, recursively, in every nested subgroup.
int CountMapPages(const SGroupNode& node) {
    int count = static_cast<int>(node.mapPages.size());
    for (const auto& [name, child] : node.children) count += CountMapPages(*child);
    return count;
}

}  // namespace

// Returns nullptr for an unknown id, including the -1 parent of top-level items; Chain relies on
// this to stop climbing.
const STreeItem* CPageTreeModel::Item(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
}

// Ids come from nextId_, which only grows, so later items get larger ids. A negative parent makes
// the item top-level. A non-negative parent must already exist, because items_.at throws
// otherwise.
int CPageTreeModel::Add(int parent, const std::string& text, int image, EPageClass pageClass,
                        const std::string& scriptPath) {
    STreeItem item;
    item.id = nextId_++;
    item.parent = parent;
    item.text = text;
    item.image = image;
    item.pageClass = pageClass;
    item.scriptPath = scriptPath;
    // The id is copied out before the item is moved into the map.
    const int id = item.id;
    items_.emplace(id, std::move(item));
    if (parent < 0) {
        topLevel_.push_back(id);
    } else {
        items_.at(parent).children.push_back(id);
    }
    return id;
}

void CPageTreeModel::RemoveSubtree(int id) {
    auto it = items_.find(id);
    if (it == items_.end()) return;
    // The children are copied because each recursive call unlinks that child from this same list,
    // which would break a loop over the original.
    const std::vector<int> children = it->second.children;
    for (int child : children) RemoveSubtree(child);
    const int parent = it->second.parent;
    items_.erase(id);
    if (parent < 0) {
        topLevel_.erase(std::remove(topLevel_.begin(), topLevel_.end(), id), topLevel_.end());
    } else if (auto p = items_.find(parent); p != items_.end()) {
        auto& list = p->second.children;
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
}

// Returns the first top-level item with exactly this text, or -1 if there is none.
int CPageTreeModel::TopLevelItem(const std::string& text) const {
    for (int id : topLevel_) {
        if (items_.at(id).text == text) return id;
    }
    return -1;
}

// Children are added in this order: nested groups first, then map pages, then variables pages,
// each kind in the catalog container's order.
void CPageTreeModel::AddGroup(int parent, const SGroupNode& node) {
    const int group = Add(parent, node.name, kImageGroup);
    for (const auto& [name, child] : node.children) AddGroup(group, *child);
    for (const auto& [name, path] : node.mapPages) Add(group, name, kImageMap, EPageClass::Map, path);
    for (const auto& [name, path] : node.variablesPages)
        Add(group, name, kImageVariables, EPageClass::Variables, path);
}

void CPageTreeModel::AddLivePages(int parent, const std::map<std::string, std::string>& pages, int image,
                                  EPageClass pageClass) {
    // Pages whose name contains "Custom" come after all the others.
    for (const auto& [name, path] : pages) {
        // Two passes keep the map's key order within each half; for example {"A Custom", "B"} is
        // added as B, then A Custom.
        if (name.find("Custom") == std::string::npos) Add(parent, name, image, pageClass, path);
    }
    for (const auto& [name, path] : pages) {
        if (name.find("Custom") != std::string::npos) Add(parent, name, image, pageClass, path);
    }
}

void CPageTreeModel::Build(const CLuaScriptsHelper& catalog, bool firstBuild) {
    // The first build starts empty. A later build removes only the four sections it recreates and
    // leaves any other top-level item, such as Config, with its id intact.
    if (firstBuild) {
        items_.clear();
        topLevel_.clear();
    } else {
        for (const char* text : {kRecentPagesText, kCalibrationText, kGaugesText, kScopeText}) {
            // TopLevelItem is asked again after each removal, so duplicate sections with the same
            // text are removed too.
            for (int id = TopLevelItem(text); id >= 0; id = TopLevelItem(text)) RemoveSubtree(id);
        }
    }
    // Config, when it stays from the first build, keeps its place at the end.
    const std::vector<int> kept = topLevel_;
    // Clearing the list lets the new sections go in first; the kept items are still in items_ and
    // are appended back at the end.
    topLevel_.clear();

    Add(-1, kRecentPagesText, kImageGroup);
    // Recent Pages is refilled from recent_, which is not cleared by Build, so recent entries
    // survive a rebuild.
    RebuildRecentChildren();
    const int calibration = Add(-1, kCalibrationText, kImageCalibration);
    for (const auto& [name, node] : catalog.Groups()) AddGroup(calibration, *node);
    const int gauges = Add(-1, kGaugesText, kImageGauges);
    AddLivePages(gauges, catalog.GaugesPages(), kImageGauges, EPageClass::Gauges);
    const int scope = Add(-1, kScopeText, kImageScope);
    AddLivePages(scope, catalog.ScopePages(), kImageScope, EPageClass::Scope);
    if (firstBuild) {
        Add(-1, kConfigText, kImageConfig, EPageClass::Settings);
    } else {
        topLevel_.insert(topLevel_.end(), kept.begin(), kept.end());
    }
    ++treeRevision_;
}

// Returns a depth-first pre-order listing of (id, depth), with top-level items at depth 0; for
// example Calibration 0, a group 1, a map page in it 2.
std::vector<std::pair<int, int>> CPageTreeModel::Walk() const {
    std::vector<std::pair<int, int>> out;
    std::function<void(int, int)> visit = [&](int id, int depth) {
        out.emplace_back(id, depth);
        for (int child : items_.at(id).children) visit(child, depth + 1);
    };
    for (int id : topLevel_) visit(id, 0);
    return out;
}

std::vector<std::string> CPageTreeModel::Chain(int id) const {
    std::vector<std::string> chain;
    // Climbs parents until Item returns nullptr, then reverses so the chain reads from the root.
    // An unknown id gives an empty chain.
    for (const STreeItem* item = Item(id); item != nullptr; item = Item(item->parent))
        chain.push_back(item->text);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::string CPageTreeModel::PagePath(int id) const {
    const STreeItem* item = Item(id);
    if (item == nullptr) return {};
    // A Recent Pages child returns the path it stands for, so it and the real page give the same
    // path.
    if (!item->recentPath.empty()) return item->recentPath;
    std::string path;
    for (const std::string& text : Chain(id)) {
        // For example the chain {"Calibration", "Engine", "Fuel"} becomes those three texts joined
        // by the separator.
        if (!path.empty()) path += kPathSeparator;
        path += text;
    }
    return path;
}

int CPageTreeModel::ResolvePath(const std::string& path) const {
    if (path.empty()) return -1;
    // The whole joined path is compared, item by item from the top: a text may itself hold "|", so a
    // separator in the path is not always a boundary between items.
    const std::string separator = kPathSeparator;
    std::function<int(int, std::size_t)> descend = [&](int id, std::size_t pos) -> int {
        const STreeItem& item = items_.at(id);
        if (!item.recentPath.empty()) return -1;  // Recent Pages children stand for other items
        if (path.compare(pos, item.text.size(), item.text) != 0) return -1;
        const std::size_t end = pos + item.text.size();
        // A path that ends exactly here selects this item, even if the item has children.
        if (end == path.size()) return id;
        if (path.compare(end, separator.size(), separator) != 0) return -1;
        // If one child matches the text but leads nowhere, the loop goes on to the next child.
        // This backtracking is what handles texts that hold the separator.
        for (int child : item.children) {
            const int found = descend(child, end + separator.size());
            if (found >= 0) return found;
        }
        return -1;
    };
    for (int top : topLevel_) {
        const int found = descend(top, 0);
        if (found >= 0) return found;
    }
    return -1;
}

// A Recent Pages child maps to its real item by path. If that path no longer resolves after a
// rebuild, the result is -1.
int CPageTreeModel::ResolveForOpen(int id) const {
    const STreeItem* item = Item(id);
    if (item == nullptr) return -1;
    if (!item->recentPath.empty()) return ResolvePath(item->recentPath);
    return id;
}

int CPageTreeModel::FindSearchPage(const std::string& group, const std::string& script,
                                   const std::string& pageName) const {
    // Only Variables pages whose direct parent has the group's text are considered, and they are
    // matched on the file name of their script path. The first hit in items_ iteration order wins.
    // An empty script, or no hit, falls back to a lookup by page name.
    if (!script.empty()) {
        for (const auto& [id, item] : items_) {
            if (item.pageClass != EPageClass::Variables || !item.recentPath.empty()) continue;
            const STreeItem* parent = Item(item.parent);
            if (parent == nullptr || parent->text != group) continue;
            if (std::filesystem::path(item.scriptPath).filename().string() == script) return id;
        }
    }
    return FindPageByName(pageName);
}

int CPageTreeModel::FindPageByName(const std::string& name) const {
    int found = -1;
    for (const auto& [id, item] : items_) {
        // The last item inserted under that name wins (ids grow in insertion order).
        if (item.text == name && item.pageClass != EPageClass::None && item.recentPath.empty()) found = id;
    }
    return found;
}

// Counts the pages in the target's section from the catalog, not the tree. Scope and Gauges use
// their totals, and a variables page uses all variables pages. A map page counts the maps of its
// top-level group and all its subgroups; for example Calibration|Engine|Fuel counts CountMapPages
// of Engine. A Recent Pages child is first resolved to its real page.
int CPageTreeModel::PagesBeside(int id, const CLuaScriptsHelper& catalog) const {
    const std::vector<std::string> chain = Chain(ResolveForOpen(id));
    if (chain.empty()) return 0;
    if (chain[0] == kScopeText) return catalog.ScopePageCount();
    if (chain[0] == kGaugesText) return catalog.GaugesPageCount();
    if (chain[0] != kCalibrationText) return 0;
    const STreeItem* item = Item(ResolveForOpen(id));
    if (item != nullptr && item->pageClass == EPageClass::Variables) return catalog.VariablesPageCount();
    if (chain.size() < 2) return 0;
    const SGroupNode* group = catalog.Group(chain[1]);
    return group == nullptr ? 0 : CountMapPages(*group);
}

void CPageTreeModel::DropOldestRecentIfFull() {
    // Only drops the oldest entry, at the back. The Recent Pages children change at the next
    // RebuildRecentChildren.
    if (recent_.size() >= kMaxRecentPages) recent_.pop_back();
}

void CPageTreeModel::RecordRecentPage(int id) {
    const STreeItem* item = Item(id);
    // Groups and the settings page are never recorded.
    if (item == nullptr || item->pageClass == EPageClass::None || item->pageClass == EPageClass::Settings)
        return;
    // For a Recent Pages child, PagePath gives the real page's path, so recording either one moves
    // the same entry.
    const std::string path = PagePath(id);
    // Class and text are kept per path so that the children can be rebuilt after later tree
    // rebuilds.
    recentClasses_[path] = item->pageClass;
    recentTexts_[path] = item->text;
    // Any earlier copy of the path is removed before it goes to the front, so each path appears
    // once, newest first.
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
    recent_.insert(recent_.begin(), path);
    RebuildRecentChildren();
}

void CPageTreeModel::RebuildRecentChildren() {
    const int recentItem = TopLevelItem(kRecentPagesText);
    if (recentItem < 0) return;
    // The child list is copied because RemoveSubtree edits it while the old children are removed.
    const std::vector<int> old = items_.at(recentItem).children;
    for (int child : old) RemoveSubtree(child);
    for (const std::string& path : recent_) {
        const std::vector<std::string> parts = SplitPath(path);
        // The image is chosen from the path's first piece: Calibration entries show the map or
        // variables image depending on the stored class, Scope entries show the scope image, and
        // all others show gauges.
        int image = kImageGauges;
        if (parts.front() == kCalibrationText) {
            auto it = recentClasses_.find(path);
            image =
                (it != recentClasses_.end() && it->second == EPageClass::Map) ? kImageMap : kImageVariables;
        } else if (parts.front() == kScopeText) {
            image = kImageScope;
        }
        auto it = recentClasses_.find(path);
        const EPageClass pageClass = it != recentClasses_.end() ? it->second : EPageClass::None;
        // The page's own text: the last piece of the path is wrong when the name holds "|".
        auto text = recentTexts_.find(path);
        const int child =
            Add(recentItem, text != recentTexts_.end() ? text->second : parts.back(), image, pageClass);
        // A non-empty recentPath is what makes ResolvePath, FindSearchPage and FindPageByName skip
        // this item.
        items_.at(child).recentPath = path;
    }
    ++recentRevision_;
}

}  // namespace vantor::pages
