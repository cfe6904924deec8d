/*
 * Two settings stores with the same methods, addressed by registry-style key paths and value
 * names. The Qt store maps "SOFTWARE\Org\App\rest" to the user's native settings for that
 * organisation and application, with the rest as a group. It opens a fresh QSettings for each call
 * and syncs after writes. The memory store keeps a map from normalised key path to named values
 * under a mutex, so keys match regardless of case or separator while names match exactly. Both
 * stores use kDefaultValueName for an empty name, cut text to kMaxSettingText, and read absent
 * values as 0 or empty text.
 */
#include "common/SettingsStore.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cctype>

namespace common {

// Gives each key one spelling: '/' becomes '\', leading and repeated separators are dropped,
// letters are lowercased and trailing separators removed, so "Software//Org/App/" becomes
// "software\org\app".
std::string NormaliseKeyPath(const std::string& key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        char ch = (c == '/') ? '\\' : c;
        if (ch == '\\' && (out.empty() || out.back() == '\\')) continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

namespace {

// Splits on both separators and drops empty parts, so "SOFTWARE\\Org/App" gives SOFTWARE, Org and
// App.
std::vector<std::string> SplitKey(const std::string& key) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : key) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// "SOFTWARE\\Org\\App\\a\\b" -> settings file (Org, App), group "a/b".
struct SLocation {
    bool valid = false;
    QString organisation;
    QString application;
    QString group;
};

// A path is valid only with at least three parts whose first is "software" in any case;
// "SOFTWARE\Org" alone is not. Organisation, application and group keep their case.
SLocation Locate(const std::string& key) {
    SLocation loc;
    auto parts = SplitKey(key);
    if (parts.size() < 3) return loc;
    std::string first = parts[0];
    std::transform(first.begin(), first.end(), first.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (first != "software") return loc;
    loc.valid = true;
    loc.organisation = QString::fromStdString(parts[1]);
    loc.application = QString::fromStdString(parts[2]);
    QStringList group;
    for (std::size_t i = 3; i < parts.size(); ++i) group << QString::fromStdString(parts[i]);
    loc.group = group.join('/');
    return loc;
}

// QSettings treats '/' and '\\' as separators inside names; keep names flat.
QString ValueKey(const std::string& name) {
    // An empty name is stored under kDefaultValueName. Both separators are swapped for other
    // characters, and NameFromKey swaps them back when names are listed.
    QString n = QString::fromStdString(name.empty() ? std::string(kDefaultValueName) : name);
    n.replace('/', QChar(0x2215));
    n.replace('\\', QChar(0x2216));
    return n;
}

std::string NameFromKey(const QString& key) {
    QString n = key;
    n.replace(QChar(0x2215), '/');
    n.replace(QChar(0x2216), '\\');
    return n.toStdString();
}

// Opens the user-scope native settings for the location and enters its group, so value names used
// through it are relative to the key.
class CScopedSettings {
  public:
    explicit CScopedSettings(const SLocation& loc)
        : settings_(QSettings::NativeFormat, QSettings::UserScope, loc.organisation, loc.application) {
        if (!loc.group.isEmpty()) settings_.beginGroup(loc.group);
    }
    QSettings& operator*() { return settings_; }
    QSettings* operator->() { return &settings_; }

  private:
    QSettings settings_;
};

}  // namespace

// Missing, unparsable or invalid-path values read as 0, just like a stored 0; HasValue tells them
// apart. The text is parsed with base 0, so a 0x prefix reads as hex. A negative value such as -1
// is cast and reads as 4294967295, and larger unsigned values keep their low 32 bits.
std::uint32_t CQtSettingsStore::ReadNumber(const std::string& key, const std::string& name) const {
    auto loc = Locate(key);
    if (!loc.valid) return 0;
    CScopedSettings s(loc);
    QVariant v = s->value(ValueKey(name));
    if (!v.isValid()) return 0;
    bool ok = false;
    qulonglong n = v.toString().trimmed().toULongLong(&ok, 0);
    if (!ok) {
        qlonglong sn = v.toString().trimmed().toLongLong(&ok, 0);
        return ok ? static_cast<std::uint32_t>(sn) : 0;
    }
    return static_cast<std::uint32_t>(n);
}

std::string CQtSettingsStore::ReadText(const std::string& key, const std::string& name) const {
    auto loc = Locate(key);
    if (!loc.valid) return {};
    CScopedSettings s(loc);
    QVariant v = s->value(ValueKey(name));
    if (!v.isValid()) return {};
    // Any stored value, numbers included, comes back in its text form.
    std::string text = v.toString().toStdString();
    if (text.size() > kMaxSettingText) text.resize(kMaxSettingText);
    return text;
}

bool CQtSettingsStore::WriteText(const std::string& key, const std::string& name, const std::string& value) {
    auto loc = Locate(key);
    if (!loc.valid) return false;
    CScopedSettings s(loc);
    s->setValue(ValueKey(name), QString::fromStdString(value));
    // The sync writes the change out now, so status reports whether it reached storage; an invalid
    // path gives false.
    s->sync();
    return s->status() == QSettings::NoError;
}

bool CQtSettingsStore::WriteNumber(const std::string& key, const std::string& name, std::uint32_t value) {
    auto loc = Locate(key);
    if (!loc.valid) return false;
    CScopedSettings s(loc);
    // Stored as a number; ReadNumber still accepts it because it parses the text form.
    s->setValue(ValueKey(name), static_cast<qulonglong>(value));
    s->sync();
    return s->status() == QSettings::NoError;
}

bool CQtSettingsStore::HasValue(const std::string& key, const std::string& name) const {
    auto loc = Locate(key);
    if (!loc.valid) return false;
    CScopedSettings s(loc);
    return s->contains(ValueKey(name));
}

std::vector<std::string> CQtSettingsStore::ValueNames(const std::string& key) const {
    std::vector<std::string> out;
    auto loc = Locate(key);
    if (!loc.valid) return out;
    CScopedSettings s(loc);
    for (const QString& k : s->childKeys()) out.push_back(NameFromKey(k));
    return out;
}

std::vector<std::string> CQtSettingsStore::SubKeys(const std::string& key) const {
    std::vector<std::string> out;
    auto loc = Locate(key);
    if (!loc.valid) return out;
    CScopedSettings s(loc);
    for (const QString& k : s->childGroups()) out.push_back(k.toStdString());
    return out;
}

bool CQtSettingsStore::DeleteValue(const std::string& key, const std::string& name) {
    auto loc = Locate(key);
    if (!loc.valid) return false;
    CScopedSettings s(loc);
    // Returns false for an absent name; once the name has been removed, the result does not depend
    // on the sync.
    if (!s->contains(ValueKey(name))) return false;
    s->remove(ValueKey(name));
    s->sync();
    return true;
}

bool CQtSettingsStore::DeleteKey(const std::string& key) {
    auto loc = Locate(key);
    if (!loc.valid) return false;
    // Opened without entering the group, since the group itself is what gets removed. A path
    // naming only the organisation and application clears all of that application's settings.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, loc.organisation, loc.application);
    if (loc.group.isEmpty()) {
        s.clear();
    } else {
        s.remove(loc.group);
    }
    s.sync();
    return s.status() == QSettings::NoError;
}

// ---- in memory ---------------------------------------------------------------------------

namespace {
// Only maps an empty name to kDefaultValueName; names keep their case.
std::string FoldName(const std::string& name) {
    std::string n = name.empty() ? std::string(kDefaultValueName) : name;
    return n;
}
}  // namespace

// Reads only number values, so text stored under the name reads as 0; ReadText likewise ignores
// numbers.
std::uint32_t CMemorySettingsStore::ReadNumber(const std::string& key, const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto k = keys_.find(NormaliseKeyPath(key));
    if (k == keys_.end()) return 0;
    auto v = k->second.find(FoldName(name));
    if (v == k->second.end() || !v->second.isNumber) return 0;
    return v->second.number;
}

std::string CMemorySettingsStore::ReadText(const std::string& key, const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto k = keys_.find(NormaliseKeyPath(key));
    if (k == keys_.end()) return {};
    auto v = k->second.find(FoldName(name));
    if (v == k->second.end() || v->second.isNumber) return {};
    std::string t = v->second.text;
    if (t.size() > kMaxSettingText) t.resize(kMaxSettingText);
    return t;
}

bool CMemorySettingsStore::WriteText(const std::string& key, const std::string& name,
                                     const std::string& value) {
    std::lock_guard lock(mutex_);
    SValue v;
    v.text = value;
    // Replaces any value of either type under the name and creates the key path if needed; always
    // reports success.
    keys_[NormaliseKeyPath(key)][FoldName(name)] = v;
    return true;
}

bool CMemorySettingsStore::WriteNumber(const std::string& key, const std::string& name, std::uint32_t value) {
    std::lock_guard lock(mutex_);
    SValue v;
    v.isNumber = true;
    v.number = value;
    keys_[NormaliseKeyPath(key)][FoldName(name)] = v;
    return true;
}

bool CMemorySettingsStore::HasValue(const std::string& key, const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto k = keys_.find(NormaliseKeyPath(key));
    return k != keys_.end() && k->second.count(FoldName(name)) != 0;
}

std::vector<std::string> CMemorySettingsStore::ValueNames(const std::string& key) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    auto k = keys_.find(NormaliseKeyPath(key));
    if (k == keys_.end()) return out;
    for (const auto& [n, v] : k->second) out.push_back(n);
    return out;
}

// Collects, once each, the first path part below the key from every deeper key. With
// "software\a\b\c" stored, SubKeys("Software/A") gives "b" even though "software\a\b" was never
// written.
std::vector<std::string> CMemorySettingsStore::SubKeys(const std::string& key) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    std::string prefix = NormaliseKeyPath(key) + "\\";
    for (const auto& [k, values] : keys_) {
        // The trailing separator in the prefix stops "software\ab" from counting under
        // "software\a".
        if (k.size() <= prefix.size() || k.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = k.substr(prefix.size());
        auto slash = rest.find('\\');
        std::string child = rest.substr(0, slash);
        if (std::find(out.begin(), out.end(), child) == out.end()) out.push_back(child);
    }
    return out;
}

bool CMemorySettingsStore::DeleteValue(const std::string& key, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto k = keys_.find(NormaliseKeyPath(key));
    if (k == keys_.end()) return false;
    // True only when the name existed.
    return k->second.erase(FoldName(name)) != 0;
}

// Removes the key and every key below it; the prefix separator spares siblings such as
// "software\ab". Returns false only when nothing matched.
bool CMemorySettingsStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::string base = NormaliseKeyPath(key);
    std::string prefix = base + "\\";
    bool any = false;
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first == base || it->first.compare(0, prefix.size(), prefix) == 0) {
            it = keys_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

}  // namespace common
