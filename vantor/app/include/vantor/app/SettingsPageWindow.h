#pragma once
// The settings page ("Config" in the page tree): a form without a script whose controls show and
// change the settings key. The rules live in CSettingsPageModel; the window shows and forwards.
#include <QWidget>
#include <map>
#include <memory>

#include "vantor/app/SettingsPageModel.h"
#include "vantor/pages/PageModel.h"  // the page base holds its model by unique_ptr
#include "vantor/pages/PageWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vantor::app {

// Control numbers of the form; the widgets carry them as the property "controlId".
inline constexpr int kIdScriptsFolderList = 1119;
inline constexpr int kIdScriptsFolderChange = 1018;
inline constexpr int kIdLinkLibraryEdit = 1017;
inline constexpr int kIdLinkLibraryChange = 1019;
inline constexpr int kIdClearSavedPaths = 1020;
inline constexpr int kIdBusSpeed = 1110;
inline constexpr int kIdBusSpeedSet = 1111;
inline constexpr int kIdBusSpeedRead = 1113;
inline constexpr int kIdComPort = 1083;
inline constexpr int kIdComBaud = 1085;
inline constexpr int kIdGridColour = 1045;
inline constexpr int kIdLastFile = 1044;
inline constexpr int kIdVerify = 1087;
inline constexpr int kIdFastComms = 1091;
inline constexpr int kIdRestoreSession = 1092;
inline constexpr int kIdVariablesBoxesFont = 1252;
inline constexpr int kIdVariablesLabelsFont = 1253;
inline constexpr int kIdPagesTreeFont = 1254;
inline constexpr int kIdHelpTextFont = 1255;
inline constexpr int kIdShowAxis = 1088;
inline constexpr int kIdShowBox = 1089;
inline constexpr int kIdShowAxisGrid = 1090;

class CSettingsPageWindow final : public pages::CPageWindow {
    Q_OBJECT
  public:
    CSettingsPageWindow(common::ISettingsStore& settings, common::IUserInteraction& ui,
                        ecu::CInterface& iface, ISettingsPageHost& host, QWidget* parent = nullptr);
    ~CSettingsPageWindow() override;

    CSettingsPageModel& Model() { return model_; }
    // The control with a form number, or null.
    QWidget* Control(int id) const;

    void RefreshPage() override;
    // Enter moves to the next control, as Tab does.
    bool PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers) override;
    bool LoadScript() override { return true; }

  private:
    void Build();
    QCheckBox* AddToggle(int id, const QString& text, EToggle toggle);
    QLineEdit* AddTextEdit(int id, ETextSetting setting, bool fontSize);
    void Register(QWidget* widget, int id);

    CSettingsPageModel model_;
    std::map<int, QWidget*> controls_;
    std::map<EToggle, QCheckBox*> toggles_;
    std::map<ETextSetting, QLineEdit*> texts_;
    QComboBox* folders_ = nullptr;
    QLineEdit* library_ = nullptr;
    QComboBox* busSpeed_ = nullptr;
    QPushButton* busSet_ = nullptr;
    QComboBox* comBaud_ = nullptr;
    QCheckBox* verify_ = nullptr;
    QCheckBox* restoreSession_ = nullptr;
};

}  // namespace vantor::app
