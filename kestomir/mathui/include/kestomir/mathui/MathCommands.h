#pragma once
// The main window's "&Mathematics" and "Speed->Space Conversion..." commands. The stores are read from the
// configuration folder each time the setup opens, so changes made meanwhile from the command line show.
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "kestomir/model/ApplicationState.h"

class QAction;
class QWidget;

namespace common {
class IUserInteraction;
}

namespace kestomir::mathui {

class CMathCommands : public QObject {
  public:
    CMathCommands(model::CApplicationState& app, common::IUserInteraction& ui, QWidget* window);

    // Connects and enables the two commands.
    void Attach(QAction* mathematics, QAction* speedToSpace);
    // The long names of the recording at hand, offered by the formula wizard.
    std::function<std::vector<std::string>()> channelNames;

    void ShowMathSetup();
    void ShowSpaceIntegration();

  private:
    model::CApplicationState& app_;
    common::IUserInteraction& ui_;
    QWidget* window_;
};

}  // namespace kestomir::mathui
