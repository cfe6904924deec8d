/*
 * Backs the settings page. Refresh reads the stored values into a cached SSettingsPageValues, and
 * the setters write back to the settings store and pass side effects on to the host, the ECU
 * interface or the user. The host handles font changes, the timer interval, closing the session,
 * rebinding the link library and switching script folders. A folder switch is refused when the
 * folder has no scripts. CAN rate reads and changes go straight through the link library's
 * function pointers.
 */
#include "vantor/app/SettingsPageModel.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "vantor/app/StartupSettings.h"

namespace vantor::app {

namespace {

using common::kVantorKey;

// Any nonzero stored number counts as on.
bool Flag(const common::ISettingsStore& s, const char* name) { return s.ReadNumber(kVantorKey, name) != 0; }

}  // namespace

// Maps each toggle to the name it is stored under; a value outside the enum gets an empty name.
const char* ToggleValueName(EToggle toggle) {
    switch (toggle) {
        case EToggle::GridColour:
            return "bGRIDCOLOUR";
        case EToggle::LastFile:
            return "bLASTFILE";
        case EToggle::ShowAxis:
            return "bSHOWAXIS";
        case EToggle::ShowBox:
            return "bSHOWBOX";
        case EToggle::ShowAxisGrid:
            return "bSHOWAXISGRID";
        case EToggle::FastComms:
            return "bFASTCOMMS";
        case EToggle::ClearPositions:
            return "ClearPositions";
    }
    return "";
}

// Text settings follow the same scheme; unlisted values give an empty name.
const char* TextValueName(ETextSetting setting) {
    switch (setting) {
        case ETextSetting::ComPort:
            return "COMPort";
        case ETextSetting::ComBaud:
            return "COMBaud";
        case ETextSetting::VariablesBoxes:
            return "VariablesBoxesFontSize";
        case ETextSetting::VariablesLabels:
            return "VariablesLabelsFontSize";
        case ETextSetting::PagesTree:
            return "PagesTreeFontSize";
        case ETextSetting::HelpText:
            return "HelpTextFontSize";
    }
    return "";
}

CSettingsPageModel::CSettingsPageModel(common::ISettingsStore& settings, common::IUserInteraction& ui,
                                       ecu::CInterface& iface, ISettingsPageHost& host)
    : settings_(settings), ui_(ui), iface_(iface), host_(host) {}

// Reads everything fresh, caches it in values_ for the setters, and, as a side effect, pushes the
// clamped timer interval to the host.
SSettingsPageValues CSettingsPageModel::Refresh() {
    SSettingsPageValues v;
    v.dllName = settings_.ReadText(kVantorKey, "DLLName");
    // Empty ScriptPath slots are skipped, so folder indices shift; these shifted indices are what
    // ChooseRecentFolder takes.
    for (int i = 0; i < kRecentFolderValues; ++i) {
        std::string folder = settings_.ReadText(kVantorKey, "ScriptPath" + std::to_string(i));
        if (!folder.empty()) v.folders.push_back(std::move(folder));
    }
    v.lastFile = Flag(settings_, "bLASTFILE");
    v.showAxis = Flag(settings_, "bSHOWAXIS");
    v.showBox = Flag(settings_, "bSHOWBOX");
    v.showAxisGrid = Flag(settings_, "bSHOWAXISGRID");
    v.gridColour = Flag(settings_, "bGRIDCOLOUR");
    v.fastComms = Flag(settings_, "bFASTCOMMS");
    v.restoreSession = Flag(settings_, "bRESTORESESSION");
    v.verify = Flag(settings_, "VerifyFlag");
    v.comPort = settings_.ReadText(kVantorKey, "COMPort");
    v.comBaud = settings_.ReadText(kVantorKey, "COMBaud");
    // These are listed in the same order as fontSizes: boxes, labels, tree, help.
    const ETextSetting fonts[] = {ETextSetting::VariablesBoxes, ETextSetting::VariablesLabels,
                                  ETextSetting::PagesTree, ETextSetting::HelpText};
    for (std::size_t i = 0; i < v.fontSizes.size(); ++i)
        v.fontSizes[i] = settings_.ReadText(kVantorKey, TextValueName(fonts[i]));
    values_ = v;
    host_.SetTimerInterval(ClampTimerInterval(settings_.ReadNumber(kVantorKey, "TimerInterval")));
    return values_;
}

std::uint32_t CSettingsPageModel::Toggle(EToggle toggle) {
    // Not "1 minus stored": a stored 2 (written by another program) switches off too.
    const std::uint32_t value = settings_.ReadNumber(kVantorKey, ToggleValueName(toggle)) != 0 ? 0 : 1;
    settings_.WriteNumber(kVantorKey, ToggleValueName(toggle), value);
    return value;
}

void CSettingsPageModel::SetRestoreSession(bool on) {
    settings_.WriteNumber(kVantorKey, "bRESTORESESSION", on ? 1 : 0);
    values_.restoreSession = on;
}

void CSettingsPageModel::SetVerify(bool on) {
    settings_.WriteNumber(kVantorKey, "VerifyFlag", on ? 1 : 0);
    iface_.SetVerify(on);
    values_.verify = on;
}

// Keeps only digits, at most kMaxFontDigits of them: "12px" gives "12" when the cap allows two
// digits.
std::string CSettingsPageModel::FontDigits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9' && digits.size() < kMaxFontDigits) digits += c;
    }
    return digits;
}

// Text that does not start with a number, overflows int, or is below one gives kDefaultFontSize,
// and other values are capped at kMaxAppliedFontSize. For example, "" and "0" both give the
// default.
int CSettingsPageModel::AppliedFontSize(const std::string& text) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr == text.data() || value < 1) return kDefaultFontSize;
    return std::min(value, kMaxAppliedFontSize);
}

void CSettingsPageModel::SetText(ETextSetting setting, const std::string& text) {
    // Only the two port settings are stored as typed; every font size is reduced to digits first.
    const bool font = setting != ETextSetting::ComPort && setting != ETextSetting::ComBaud;
    const std::string value = font ? FontDigits(text) : text;
    settings_.WriteText(kVantorKey, TextValueName(setting), value);
    // Only the tree and help sizes are applied at once; the variables sizes are only stored.
    if (setting == ETextSetting::PagesTree) host_.ApplyTreeFontSize(AppliedFontSize(value));
    if (setting == ETextSetting::HelpText) host_.ApplyHelpFontSize(AppliedFontSize(value));
}

void CSettingsPageModel::Rebind(const std::string& name, bool fromEdit) {
    settings_.WriteText(kVantorKey, "DLLName", name);
    values_.dllName = name;
    // The session is closed before the library behind it is replaced.
    if (host_.IsConnected()) host_.CloseSession();
    const bool bound = host_.BindLinkLibrary();
    // An empty name only unbinds: the program goes on offline-only, nothing to report.
    if (!bound && fromEdit && !name.empty())
        ui_.Message(kBadDllText + name, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
}

void CSettingsPageModel::LinkLibraryEdited(const std::string& name) {
    // An unchanged name does nothing, so entering the stored name again neither rebinds nor
    // reports.
    if (name == settings_.ReadText(kVantorKey, "DLLName")) return;
    Rebind(name, true);
}

void CSettingsPageModel::ChooseLinkLibrary() {
    const std::string current = settings_.ReadText(kVantorKey, "DLLName");
    const std::string chosen = ui_.OpenFile(kChooseLinkLibraryText, current, host_.LinkLibraryFilter());
    // If nothing is chosen, the binding stays as it is.
    if (chosen.empty()) return;
    Rebind(chosen, false);
}

void CSettingsPageModel::ChooseRecentFolder(int index) {
    // Indices count the non-empty folders read by the last Refresh.
    if (index < 0 || index >= static_cast<int>(values_.folders.size())) return;
    const std::string folder = values_.folders[static_cast<std::size_t>(index)];
    // A folder that lost its scripts would restart the program into an empty tree.
    if (!CStartupController::FolderHasScripts(folder)) {
        ui_.Message(kNoLuaFilesText, kNoLuaFilesCaption, common::EButtons::Ok, common::EIcon::Error);
        return;
    }
    host_.ChangeScriptFolder(folder, EFolderChoice::FromRecentList);
}

void CSettingsPageModel::BrowseForFolder() {
    const std::string current = settings_.ReadText(kVantorKey, "ScriptPath0");
    // Asks again after each folder without scripts, until one has them or the user chooses
    // nothing.
    for (;;) {
        const std::string folder = ui_.ChooseFolder(kScriptFolderPromptTitle, current);
        if (folder.empty()) return;
        if (CStartupController::FolderHasScripts(folder)) {
            host_.ChangeScriptFolder(folder, EFolderChoice::ChangeButton);
            return;
        }
        ui_.Message(kNoLuaFilesText, kNoLuaFilesCaption, common::EButtons::Ok, common::EIcon::Error);
    }
}

// Only the first character is compared: "500" gives entry 1, while "9" or null gives -1.
int CSettingsPageModel::CanRateEntry(const char* answer) {
    if (answer == nullptr) return -1;
    switch (answer[0]) {
        case '1':
            return 0;
        case '5':
            return 1;
        case '2':
            return 2;
        default:
            return -1;
    }
}

int CSettingsPageModel::ReadCanRate() {
    const ecu::SLinkFunctions& link = iface_.Link();
    if (link.GetCANBaud == nullptr) return -1;
    // Zeroed and larger than the library fills, so a short answer still ends inside the buffer.
    char answer[32] = {};
    if (!link.GetCANBaud(answer)) return -1;
    // Forces termination even if the library filled all 32 bytes.
    answer[sizeof answer - 1] = '\0';
    return CanRateEntry(answer);
}

int CSettingsPageModel::SetCanRate(int entry) {
    // An out-of-range entry changes nothing and reports the current rate.
    if (entry < 0 || entry >= static_cast<int>(kCanRateTexts.size())) return ReadCanRate();
    // Setting the rate reopens the box's port under the session's feet; refused instead.
    if (host_.IsConnected()) {
        ui_.Message(kCanRateConnectedText, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
        return -1;
    }
    const std::string question =
        std::string("Are you sure you want to set the CAN baud rate to ") + kCanRateTexts[entry] + " ?";
    // Any answer other than Yes cancels and returns -1.
    if (ui_.Message(question, kConfirmCaption, common::EButtons::YesNo, common::EIcon::Question) !=
        common::EAnswer::Yes)
        return -1;
    const ecu::SLinkFunctions& link = iface_.Link();
    // A failed set is reported only when the library's error matches the connected code.
    if (link.SetCANBaud != nullptr && !link.SetCANBaud(static_cast<std::uint8_t>(entry)) &&
        link.GetError != nullptr && link.GetError() == kCanRateConnectedError)
        ui_.Message(kCanRateConnectedText, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
    // Returns the entry the box now reports, or -1 if the rate cannot be read.
    return ReadCanRate();
}

}  // namespace vantor::app
