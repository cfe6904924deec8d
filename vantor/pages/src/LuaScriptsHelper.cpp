/*
 * Scans a script folder and catalogs its Lua page scripts without showing them. Map, variables,
 * scope and graph scripts are found by file-name prefix, each run in its own script state, and
 * filed by the texts their Group, Name, PageName and SubGroup functions return, into a tree of
 * groups or flat page lists; a script that fails is listed as skipped, with the reason. For
 * variables scripts the page functions are replaced by a recording table, so each variable created
 * during Setup enters a search index tagged with its page.
 */
#include "vantor/pages/LuaScriptsHelper.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <lua.hpp>
#include <optional>
#include <system_error>

#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/PageTypes.h"

namespace vantor::pages {

namespace {

// Only the address of this object matters: it is the registry key under which the catalog pointer
// is stored.
const char kCatalogRegistryKey = 0;

// Calls a global function with no arguments that must return one text.
std::optional<std::string> CallForText(ecu::CScriptState& state, const char* name, std::string* error) {
    return ecu::lua::CallGlobalForText(state.L(), name, error);
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Gives null when nothing is stored under the key.
CLuaScriptsHelper* CatalogOf(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kCatalogRegistryKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* catalog = static_cast<CLuaScriptsHelper*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return catalog;
}

// The recording table: control-creating calls record their name; every other page call does nothing.
int RecordFirstArgument(lua_State* L, bool checkLiveMarker) {
    return ecu::lua::Guard(L, [L, checkLiveMarker] {
        CLuaScriptsHelper* catalog = CatalogOf(L);
        const std::optional<std::string> name = ecu::lua::ArgTextIfAny(L, 1);
        // The page reads the value as Lua reads numbers, numeric texts included; so does the index.
        const bool live = checkLiveMarker && ecu::lua::ToNumber(L, 2) == kLiveValueMarker;
        // A name is recorded only when there is a catalog and the first argument is text.
        if (catalog != nullptr && name && !live) catalog->Record(*name);
        // Each recording call returns 1 to the script.
        lua_pushinteger(L, 1);
        return 1;
    });
}
int Rec_NewVariable(lua_State* L) { return RecordFirstArgument(L, true); }
int Rec_NewStringOrDropDown(lua_State* L) { return RecordFirstArgument(L, false); }
// Returns no results, so a script reading such a call, GetCheck for one, gets nil.
int Rec_Nothing(lua_State*) { return 0; }

void RegisterRecordingTable(lua_State* L, CLuaScriptsHelper* catalog) {
    lua_pushlightuserdata(L, const_cast<char*>(&kCatalogRegistryKey));
    lua_pushlightuserdata(L, catalog);
    // The catalog pointer is stored before any function that reads it is registered.
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_register(L, "NewVariable", Rec_NewVariable);
    lua_register(L, "NewString", Rec_NewStringOrDropDown);
    lua_register(L, "NewDropDown", Rec_NewStringOrDropDown);
    for (const char* name : {"NewButton", "AddDropDown", "SetDropDown", "SetVarValue", "SetType",
                             "SetReadOnly", "SetTextReadOnly", "SetCheck", "GetCheck", "SetString", "SetGap",
                             "SetVarHelpText", "SetDropDownHelpText", "SetStringVarHelpText",
                             "ForceUpdateMap", "ForceRefreshAfterProcessDrop", "NewSpace", "NewText"}) {
        lua_register(L, name, Rec_Nothing);
    }
}

SGroupNode& FindOrCreate(std::map<std::string, std::unique_ptr<SGroupNode>>& nodes, const std::string& name) {
    // operator[] adds an empty slot for a new name, so a second call with the same name returns
    // the same node.
    auto& slot = nodes[name];
    if (!slot) {
        slot = std::make_unique<SGroupNode>();
        slot->name = name;
    }
    return *slot;
}

// The names below the group: SubGroup1 and, only below it, SubGroup2. Asked before any node is
// made, so that a script left out for a failing subgroup function leaves no empty group behind.
std::optional<std::vector<std::string>> SubGroups(ecu::CScriptState& state, std::string* error) {
    std::vector<std::string> names;
    if (state.HasFunction("SubGroup1")) {
        auto sub1 = CallForText(state, "SubGroup1", error);
        // Any failing call drops the whole result, with its error left in *error.
        if (!sub1) return std::nullopt;
        names.push_back(*sub1);
        if (state.HasFunction("SubGroup2")) {
            auto sub2 = CallForText(state, "SubGroup2", error);
            if (!sub2) return std::nullopt;
            names.push_back(*sub2);
        }
    }
    return names;
}

SGroupNode& Place(std::map<std::string, std::unique_ptr<SGroupNode>>& groups, const std::string& group,
                  const std::vector<std::string>& subGroups) {
    SGroupNode* node = &FindOrCreate(groups, group);
    // Walks down from the group through each subgroup, creating missing nodes: "Fuel" with
    // {"Idle","Cold"} ends at the node Cold below Idle below Fuel.
    for (const std::string& name : subGroups) node = &FindOrCreate(node->children, name);
    return *node;
}

}  // namespace

// Matches the prefix and the ".lua" ending case-insensitively against the lowered name, so
// "MAP_Idle.LUA" matches "map_", and returns the names as found, sorted; an empty folder path
// gives an empty list.
std::vector<std::string> CLuaScriptsHelper::MatchingFiles(const std::string& folder,
                                                          const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    if (folder.empty()) return names;
    // A directory error ends the listing quietly, keeping the names gathered so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.size() >= prefix.size() + 4 && lower.compare(0, prefix.size(), prefix) == 0 &&
            lower.compare(lower.size() - 4, 4, ".lua") == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void CLuaScriptsHelper::Clear() {
    groups_.clear();
    gaugesPages_.clear();
    scopePages_.clear();
    mapCount_ = variablesCount_ = scopeCount_ = gaugesCount_ = 0;
    searchIndex_.clear();
    scriptFileNames_.clear();
    groupNames_.clear();
    pageNames_.clear();
    skipped_.clear();
    constantsStopped_.clear();
}

const SGroupNode* CLuaScriptsHelper::Group(const std::string& name) const {
    auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second.get();
}

void CLuaScriptsHelper::Skip(const std::string& path, const std::string& reason) {
    skipped_.push_back({FileNameOf(path), reason});
}

void CLuaScriptsHelper::Scan(ecu::SScriptContext& context) {
    // Clearing first keeps repeated scans from piling up, and lets constants run again on the next
    // scan.
    Clear();
    const std::string folder = context.scriptFolder;
    auto full = [&folder](const std::string& name) {
        return (std::filesystem::path(folder) / name).string();
    };
    for (const std::string& name : MatchingFiles(folder, "map_")) ScanMapScript(context, full(name));
    for (const std::string& name : MatchingFiles(folder, "var_")) ScanVariablesScript(context, full(name));
    for (const std::string& name : MatchingFiles(folder, "scope_")) ScanLiveScript(context, full(name), true);
    for (const std::string& name : MatchingFiles(folder, "graph_"))
        ScanLiveScript(context, full(name), false);
}

void CLuaScriptsHelper::ScanMapScript(ecu::SScriptContext& context, const std::string& path) {
    try {
        ecu::CScriptState state(context);
        std::string error;
        // Skip returns nothing, so each check records the reason and leaves in one statement.
        if (!state.RunFile(path, &error)) return Skip(path, error);
        for (const char* required : {"Group", "Name"}) {
            if (!state.HasFunction(required)) return Skip(path, std::string("no function ") + required);
        }
        auto group = CallForText(state, "Group", &error);
        if (!group) return Skip(path, error);
        auto name = CallForText(state, "Name", &error);
        if (!name) return Skip(path, error);
        const auto subGroups = SubGroups(state, &error);
        if (!subGroups) return Skip(path, error);
        // emplace keeps the first script for a name in the same node; a later one is neither
        // counted nor listed as skipped.
        if (Place(groups_, *group, *subGroups).mapPages.emplace(*name, path).second) ++mapCount_;
    } catch (const std::exception& e) {
        Skip(path, e.what());
    }
}

void CLuaScriptsHelper::ScanVariablesScript(ecu::SScriptContext& context, const std::string& path) {
    try {
        ecu::CScriptState state(context);
        RegisterRecordingTable(state.L(), this);
        // Its errors are ignored; but a constants.lua stopped at a bound would stop again for
        // every variables script, so the rest of the scan goes without it.
        std::string constantsError;
        // Once a constants run has stopped at a limit, its error is kept in constantsStopped_ and
        // no later variables script runs it.
        if (constantsStopped_.empty() && !state.RunConstants(&constantsError) && state.LimitReached())
            constantsStopped_ = constantsError;
        std::string error;
        if (!state.RunFile(path, &error)) return Skip(path, error);
        if (!state.HasFunction("Name")) return Skip(path, "no function Name");
        auto name = CallForText(state, "Name", &error);
        if (!name) return Skip(path, error);
        // The default page name adds " Variables" to the script's Name, so "Fuel" gives "Fuel
        // Variables".
        std::string pageName = *name + " Variables";
        if (state.HasFunction("PageName")) {
            auto page = CallForText(state, "PageName", &error);
            if (!page) return Skip(path, error);
            pageName = *page;
        }
        const auto subGroups = SubGroups(state, &error);
        if (!subGroups) return Skip(path, error);
        // Variables pages are filed under the group named by the script's Name, not by a Group
        // function.
        if (Place(groups_, *name, *subGroups).variablesPages.emplace(pageName, path).second)
            ++variablesCount_;

        // recording_ is the template Record copies for each variable, swapping in the variable's
        // name.
        recording_ = SSearchEntry{pageName, "", *name, pageName, FileNameOf(path)};
        scriptFileNames_.push_back(recording_.script);
        groupNames_.push_back(*name);
        pageNames_.push_back(pageName);
        searchIndex_.emplace(pageName, recording_);
        if (state.HasFunction("Setup")) {
            // A failing Setup keeps the page and what it recorded before the error.
            inSetup_ = true;
            // The result of Setup is not checked here.
            state.CallFunction("Setup", 0, 0, &error);
            inSetup_ = false;
        }
    } catch (const std::exception& e) {
        // Reset here too, since the exception may come from inside Setup; otherwise later scripts
        // would keep recording under this page.
        inSetup_ = false;
        Skip(path, e.what());
    }
}

void CLuaScriptsHelper::Record(const std::string& variable) {
    // Outside Setup (constants.lua, the script's own chunk) the context is still the page scanned
    // before, so the entry would send the search to the wrong page.
    if (!inSetup_) return;
    SSearchEntry entry = recording_;
    entry.key = variable;
    entry.variable = variable;
    searchIndex_.emplace(variable, std::move(entry));
}

void CLuaScriptsHelper::ScanLiveScript(ecu::SScriptContext& context, const std::string& path, bool scope) {
    try {
        ecu::CScriptState state(context);
        std::string error;
        if (!state.RunFile(path, &error)) return Skip(path, error);
        if (!state.HasFunction("Name")) return Skip(path, "no function Name");
        auto name = CallForText(state, "Name", &error);
        if (!name) return Skip(path, error);
        // Scope scripts go to scopePages_ and graph scripts to gaugesPages_, each keyed by Name,
        // where a repeated name keeps the first script and is not counted.
        auto& pages = scope ? scopePages_ : gaugesPages_;
        if (pages.emplace(*name, path).second) ++(scope ? scopeCount_ : gaugesCount_);
    } catch (const std::exception& e) {
        Skip(path, e.what());
    }
}

}  // namespace vantor::pages
