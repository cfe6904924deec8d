#pragma once
// The settings page without its window: every control reads its value from the settings key and
// writes it back when the user changes it; some changes act at once on the running program through
// ISettingsPageHost. Headless, so each rule is tested without widgets.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/StartupController.h"
#include "vantor/ecu/Interface.h"

namespace vantor::app {

inline constexpr const char* kCanRateConnectedText = "CAN Baud rate cannot be set when the ECU is connected";
inline constexpr const char* kBadDllText = "Bad DLL name: ";
inline constexpr const char* kChooseLinkLibraryText = "Choose devuzud interface to use";
inline constexpr const char* kConfirmCaption = "Confirm";
inline constexpr const char* kErrorCaption = "Error";
// The link library's error code for a bit rate that cannot be set while connected.
inline constexpr std::uint8_t kCanRateConnectedError = 8;
// The "Bus Speed" entries, in the order of the codes the box takes (0, 1, 2).
inline constexpr std::array<const char*, 3> kCanRateTexts = {"1Mbit/s", "500kb/s", "250kb/s"};
// Font sizes: at most three digits are typed; what is applied stays readable.
inline constexpr std::size_t kMaxFontDigits = 3;
inline constexpr int kDefaultFontSize = 16;
inline constexpr int kMaxAppliedFontSize = 72;

// The settings a check box toggles (new value = 0 when the stored one is non-zero, else 1).
enum class EToggle { GridColour, LastFile, ShowAxis, ShowBox, ShowAxisGrid, FastComms, ClearPositions };
// The text edits written unchanged when they lose the focus.
enum class ETextSetting { ComPort, ComBaud, VariablesBoxes, VariablesLabels, PagesTree, HelpText };

const char* ToggleValueName(EToggle toggle);
const char* TextValueName(ETextSetting setting);

// What the page changes in the running program.
class ISettingsPageHost {
  public:
    virtual ~ISettingsPageHost() = default;
    virtual bool IsConnected() const = 0;
    // Closes the ECU session and shows the not-connected state.
    virtual void CloseSession() = 0;
    // Binds the link library DLLName names again; false when it cannot be bound. An empty name
    // unbinds (the program is offline-only).
    virtual bool BindLinkLibrary() = 0;
    virtual std::string LinkLibraryFilter() const = 0;
    virtual void ChangeScriptFolder(const std::string& folder, EFolderChoice choice) = 0;
    virtual void ApplyTreeFontSize(int pixels) = 0;
    virtual void ApplyHelpFontSize(int pixels) = 0;
    virtual void SetTimerInterval(std::uint32_t milliseconds) = 0;
};

// What the controls show after a refresh.
struct SSettingsPageValues {
    std::string dllName;
    std::vector<std::string> folders;  // the non-empty recent script folders, ScriptPath0 first
    bool lastFile = false, showAxis = false, showBox = false, showAxisGrid = false;
    bool gridColour = false, fastComms = false, restoreSession = false, verify = false;
    std::string comPort, comBaud;
    std::array<std::string, 4> fontSizes;  // boxes, labels, tree, help text
};

class CSettingsPageModel {
  public:
    static constexpr int kRecentFolderValues = 13;  // ScriptPath0 .. ScriptPath12

    CSettingsPageModel(common::ISettingsStore& settings, common::IUserInteraction& ui, ecu::CInterface& iface,
                       ISettingsPageHost& host);

    // Loads every control's value and sets the page timer period again.
    SSettingsPageValues Refresh();
    const SSettingsPageValues& Values() const { return values_; }

    // A check box or "Clear Saved Paths": returns the new stored value (0 or 1).
    std::uint32_t Toggle(EToggle toggle);
    void SetRestoreSession(bool on);
    // Written and passed to the memory access at once.
    void SetVerify(bool on);
    // An edit lost the focus (or the baud list closed with a choice): written unchanged. The two
    // pane fonts are applied at once.
    void SetText(ETextSetting setting, const std::string& text);
    // The applied size for a stored font text: empty or below 1 means 16; large ones are bounded.
    static int AppliedFontSize(const std::string& text);
    // Keeps the digits of a typed font size, at most three of them.
    static std::string FontDigits(const std::string& text);

    // The link library edit lost the focus: acts only when the text differs from DLLName.
    void LinkLibraryEdited(const std::string& name);
    // "Change": a file dialog; cancelling changes nothing.
    void ChooseLinkLibrary();

    // An entry of the "Scripts Folder" list was chosen: the folder changes and the program restarts,
    // unless the folder no longer holds scripts (an error box, nothing changes).
    void ChooseRecentFolder(int index);
    // "Change": the folder browser until a folder with scripts is chosen or the user cancels; the
    // folder takes effect without a restart.
    void BrowseForFolder();

    // "Set": the box's CAN bit rate to entry (0..2); returns the entry read back afterwards (-1: none).
    int SetCanRate(int entry);
    // "Read": the entry matching the box's bit rate, -1 when none or the read failed.
    int ReadCanRate();
    // The entry a rate answer selects: "1..." the first, "5..." the second, "2..." the third.
    static int CanRateEntry(const char* answer);

  private:
    void Rebind(const std::string& name, bool fromEdit);

    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;
    ecu::CInterface& iface_;
    ISettingsPageHost& host_;
    SSettingsPageValues values_;
};

}  // namespace vantor::app
