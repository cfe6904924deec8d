#pragma once
// The script catalog: which page scripts the script folder holds, their names and places in the page
// tree, the counters, and the search index that the variables scripts' Setup fills. Headless.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantor::ecu {
struct SScriptContext;
}

namespace vantor::pages {

// A group of the calibration tree. Maps are ordered byte-wise by name.
struct SGroupNode {
    std::string name;
    std::map<std::string, std::unique_ptr<SGroupNode>> children;
    std::map<std::string, std::string> mapPages;        // page name -> script path
    std::map<std::string, std::string> variablesPages;  // page name -> script path
};

// One row of the search index.
struct SSearchEntry {
    std::string key;       // the variable name, or the page name for a page entry
    std::string variable;  // empty for a page entry
    std::string group;     // the variables page's Name
    std::string page;      // the variables page's page name
    std::string script;    // the script's file name without folder
};

// A script the scan left out, and why.
struct SSkippedScript {
    std::string fileName;
    std::string reason;
};

class CLuaScriptsHelper {
  public:
    // Rebuilds the whole catalog from the scripts of context.scriptFolder. Each script runs in a
    // fresh state made with context; variables scripts also get constants.lua and the recording table.
    void Scan(ecu::SScriptContext& context);
    void Clear();

    const std::map<std::string, std::unique_ptr<SGroupNode>>& Groups() const { return groups_; }
    const SGroupNode* Group(const std::string& name) const;
    const std::map<std::string, std::string>& GaugesPages() const { return gaugesPages_; }
    const std::map<std::string, std::string>& ScopePages() const { return scopePages_; }

    int MapPageCount() const { return mapCount_; }
    int VariablesPageCount() const { return variablesCount_; }
    int ScopePageCount() const { return scopeCount_; }
    int GaugesPageCount() const { return gaugesCount_; }
    int PageCount() const { return mapCount_ + variablesCount_ + scopeCount_ + gaugesCount_; }

    // Search index: ordered by key (byte-wise), equal keys in scan order.
    const std::multimap<std::string, SSearchEntry>& SearchIndex() const { return searchIndex_; }
    const std::vector<std::string>& ScriptFileNames() const { return scriptFileNames_; }
    const std::vector<std::string>& GroupNames() const { return groupNames_; }
    const std::vector<std::string>& PageNames() const { return pageNames_; }

    const std::vector<SSkippedScript>& Skipped() const { return skipped_; }
    // The error of a constants.lua run that stopped at a bound during the scan, empty when none.
    const std::string& ConstantsStopped() const { return constantsStopped_; }

    // Files of a folder whose names match prefix*.lua (letter case ignored), sorted by name.
    static std::vector<std::string> MatchingFiles(const std::string& folder, const std::string& prefix);

    // Called by the recording table; only what a variables script's Setup declares is recorded.
    void Record(const std::string& variable);

  private:
    void ScanMapScript(ecu::SScriptContext& context, const std::string& path);
    void ScanVariablesScript(ecu::SScriptContext& context, const std::string& path);
    void ScanLiveScript(ecu::SScriptContext& context, const std::string& path, bool scope);
    void Skip(const std::string& path, const std::string& reason);

    std::map<std::string, std::unique_ptr<SGroupNode>> groups_;
    std::map<std::string, std::string> gaugesPages_;
    std::map<std::string, std::string> scopePages_;
    int mapCount_ = 0;
    int variablesCount_ = 0;
    int scopeCount_ = 0;
    int gaugesCount_ = 0;
    std::multimap<std::string, SSearchEntry> searchIndex_;
    std::vector<std::string> scriptFileNames_;
    std::vector<std::string> groupNames_;
    std::vector<std::string> pageNames_;
    std::vector<SSkippedScript> skipped_;
    std::string constantsStopped_;
    // The recording context of the variables script whose Setup runs.
    SSearchEntry recording_;
    bool inSetup_ = false;
};

}  // namespace vantor::pages
