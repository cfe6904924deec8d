/*
 * Opens the two mathematics dialogs from the main window's actions. Each time the setup is shown,
 * fresh function and constant stores are read from the configuration folder and the modal sheet
 * edits those. The space integration dialog works on the application's settings directly.
 */
#include "kestomir/mathui/MathCommands.h"

#include <QAction>
#include <QWidget>

#include "common/UserInteraction.h"
#include "kestomir/mathui/MathSetupFunctionsPage.h"
#include "kestomir/mathui/MathSetupSheet.h"
#include "kestomir/mathui/SpaceIntegrationDialog.h"

namespace kestomir::mathui {

CMathCommands::CMathCommands(model::CApplicationState& app, common::IUserInteraction& ui, QWidget* window)
    : QObject(window), app_(app), ui_(ui), window_(window) {}

void CMathCommands::Attach(QAction* mathematics, QAction* speedToSpace) {
    connect(mathematics, &QAction::triggered, this, [this] { ShowMathSetup(); });
    connect(speedToSpace, &QAction::triggered, this, [this] { ShowSpaceIntegration(); });
    mathematics->setEnabled(true);
    speedToSpace->setEnabled(true);
}

void CMathCommands::ShowMathSetup() {
    math::CMathFunctionStore functions;
    math::CMathConstantStore constants;
    std::string error;
    // The short-circuit skips the constants when the functions fail to open, so error holds the
    // message of whichever Open failed, and no sheet is built.
    if (!functions.Open(app_.Config().Path(), &error) || !constants.Open(app_.Config().Path(), &error)) {
        ui_.Message(error, kMathSetupCaption, common::EButtons::Ok, common::EIcon::Error);
        return;
    }
    // The stores live in this frame, so the sheet must finish its modal exec before they go away.
    CMathSetupSheet sheet(functions, constants, ui_, window_);
    sheet.FunctionsPage().channelNames = channelNames;
    sheet.exec();
}

void CMathCommands::ShowSpaceIntegration() {
    CSpaceIntegrationDialog dialog(app_.Settings(), window_);
    dialog.exec();
}

}  // namespace kestomir::mathui
