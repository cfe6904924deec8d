// The math setup, the wizard and the two options dialogs on the offscreen platform with scripted answers:
// their texts and captions, what their buttons write (the store files read back afterwards, the settings),
// the main window's two commands, and screenshots of each dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "Screenshot.h"
#include "TestRecordings.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "kestomir/app/MainFrame.h"
#include "kestomir/mathui/MathSetupConstantsPage.h"
#include "kestomir/mathui/MathSetupFunctionsPage.h"
#include "kestomir/mathui/MathSetupSheet.h"
#include "kestomir/mathui/MathWizard.h"
#include "kestomir/mathui/MathWizardFunction.h"
#include "kestomir/mathui/MathWizardParams.h"
#include "kestomir/mathui/SmoothOptionsDialog.h"
#include "kestomir/mathui/SpaceIntegrationDialog.h"

namespace {

using namespace kestomir;
using common::EAnswer;
using kestomir::testing::SaveScreenshot;
using kestomir::testing::Settle;

QStringList LabelTexts(const QWidget& w) {
    QStringList out;
    for (const QLabel* label : w.findChildren<QLabel*>()) out << label->text();
    return out;
}

class MathGui : public ::testing::Test {
  protected:
    void SetUp() override {
        config = folder / "Config";
        state = std::make_unique<model::CApplicationState>(
            store,
            model::SDefaultFolders{(folder / "Data").string(), (folder / "Layouts").string(),
                                   (folder / "Tracks").string(), config.string()},
            folder.Path());
        ASSERT_TRUE(state->Start().empty());
        state->Settings().autoOpenFileManager = false;
        frame = std::make_unique<app::CMainFrame>(*state, ui);
        frame->resize(1100, 760);
        frame->show();
        ASSERT_TRUE(functions.Open(config));
        ASSERT_TRUE(constants.Open(config));
    }
    void TearDown() override { frame.reset(); }

    kestomir::testing::CTempFolder folder;
    std::filesystem::path config;
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    std::unique_ptr<model::CApplicationState> state;
    std::unique_ptr<app::CMainFrame> frame;
    math::CMathFunctionStore functions;
    math::CMathConstantStore constants;
};

TEST_F(MathGui, FunctionsPageDefinesRefusesDeletesAndReusesThroughTheStore) {
    mathui::CMathSetupSheet sheet(functions, constants, ui, frame.get());
    EXPECT_EQ(sheet.windowTitle(), "Mathematic Setup");
    ASSERT_EQ(sheet.Tabs()->count(), 2);
    EXPECT_EQ(sheet.Tabs()->tabText(0), "Functions");
    EXPECT_EQ(sheet.Tabs()->tabText(1), "Constants");
    mathui::CMathSetupFunctionsPage& page = sheet.FunctionsPage();
    for (const char* text : {"&Expression:", "&Low Limit:", "&Top Limit:", "No.&Dec:", "&Unit:", "&Comment:"})
        EXPECT_TRUE(LabelTexts(page).contains(text)) << text;
    EXPECT_EQ(page.Button("new")->text(), "&New");
    EXPECT_EQ(page.Button("delete")->text(), "&Delete");
    EXPECT_EQ(page.Button("save")->text(), "&Save");
    EXPECT_EQ(page.Button("wizard")->text(), "&Wizard");
    EXPECT_FALSE(page.Button("save")->isEnabled()) << "nothing to save in an empty store";

    ui.texts.push_back("Accel");
    page.Button("new")->click();
    EXPECT_EQ(page.Choice()->currentText(), "Accel - ");
    EXPECT_EQ(page.LowLimit()->text(), "0");
    page.Expression()->setText("RPM +");
    page.Button("save")->click();
    EXPECT_EQ(ui.MessageTexts().back(), "Syntax error!");
    EXPECT_EQ(ui.records.back().caption, "Mathematic Setup");
    EXPECT_EQ(page.Expression()->selectedText(), "RPM +") << "the expression is selected for correction";
    EXPECT_FALSE(functions.Find("Accel"));

    page.Expression()->setText("DERIVE( \"Vehicle speed\" ) / 3.6");
    page.TopLimit()->setText("20");
    page.Unit()->setText("m/s2");
    page.Comment()->setText("longitudinal");
    page.Button("save")->click();
    math::CMathFunctionStore reread;
    ASSERT_TRUE(reread.Open(config));
    ASSERT_TRUE(reread.Find("Accel"));
    EXPECT_EQ(reread.Find("Accel")->expression, "DERIVE( \"Vehicle speed\" ) / 3.6");
    EXPECT_EQ(reread.Find("Accel")->topLimit, 20.0);
    EXPECT_EQ(page.Choice()->currentText(), "Accel - longitudinal");
    sheet.resize(600, 400);
    EXPECT_FALSE(SaveScreenshot(*frame, &sheet, "kestomir-math-functions.png").empty());

    ui.texts.push_back("Accel");
    page.Button("new")->click();
    EXPECT_EQ(ui.MessageTexts().back(), "This functions already exist !");
    ui.texts.push_back("Jerk");
    page.Button("new")->click();
    page.Expression()->setText("DERIVE( @Accel )");
    page.Button("save")->click();
    ASSERT_TRUE(functions.Find("Jerk"));
    EXPECT_EQ(page.Choice()->count(), 2);

    page.Choice()->setCurrentIndex(0);
    EXPECT_EQ(page.Expression()->text(), "DERIVE( \"Vehicle speed\" ) / 3.6");
    ui.answers = {EAnswer::Yes};
    page.Button("delete")->click();
    EXPECT_EQ(ui.MessageTexts().back(), "Do you really want delete Accel ?");
    EXPECT_EQ(page.Choice()->count(), 1);
    ui.texts.push_back("Lateral");
    page.Button("new")->click();
    page.Expression()->setText("2 + 3 * 4");
    page.Button("save")->click();

    // Reused: the new function sits in the first record, where the deleted one was.
    std::ifstream dat(config / "MATHFUNC.DAT", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(dat)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 2 * 565u);
    EXPECT_EQ(std::string(bytes.c_str()), "Lateral");
    EXPECT_EQ(std::string(bytes.c_str() + 21), "2 + 3 * 4");
    EXPECT_EQ(std::string(bytes.c_str() + 565), "Jerk");
    math::CMathFunctionStore after;
    ASSERT_TRUE(after.Open(config));
    std::vector<std::string> names;
    for (const auto& f : after.List()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Lateral", "Jerk"}));
}

TEST_F(MathGui, ConstantsPageStartsAtOneSavesAndDeletes) {
    mathui::CMathSetupSheet sheet(functions, constants, ui, frame.get());
    sheet.Tabs()->setCurrentIndex(1);
    mathui::CMathSetupConstantsPage& page = sheet.ConstantsPage();
    EXPECT_TRUE(LabelTexts(page).contains("&Value:"));
    EXPECT_TRUE(LabelTexts(page).contains("&Comment:"));
    ui.texts.push_back("Ratio");
    page.Button("new")->click();
    EXPECT_EQ(ui.Last(common::EInteraction::AskText)->caption, "New Constant");
    EXPECT_EQ(page.Value()->text(), "1");
    EXPECT_EQ(page.Comment()->text(), "");
    page.Value()->setText("3.5");
    page.Comment()->setText("final drive");
    page.Button("save")->click();
    math::CMathConstantStore reread;
    ASSERT_TRUE(reread.Open(config));
    ASSERT_TRUE(reread.Find("Ratio"));
    EXPECT_EQ(reread.Find("Ratio")->value, 3.5);
    EXPECT_EQ(reread.Find("Ratio")->comment, "final drive");
    ui.texts.push_back("Ratio");
    page.Button("new")->click();
    EXPECT_EQ(ui.MessageTexts().back(), "This constant already exist !");
    page.Value()->setText("abc");
    page.Button("save")->click();
    EXPECT_EQ(ui.MessageTexts().back(), "Value must be a number.");
    sheet.resize(600, 400);
    EXPECT_FALSE(SaveScreenshot(*frame, &sheet, "kestomir-math-constants.png").empty());
    ui.answers = {EAnswer::Yes};
    page.Button("delete")->click();
    EXPECT_EQ(ui.MessageTexts().back(), "Do you really want delete Ratio ?");
    EXPECT_EQ(page.Choice()->count(), 0);
    EXPECT_FALSE(page.Button("save")->isEnabled());
    math::CMathConstantStore gone;
    ASSERT_TRUE(gone.Open(config));
    EXPECT_FALSE(gone.Find("Ratio"));
}

TEST_F(MathGui, WizardShowsTheTableAndBuildsTheCall) {
    ASSERT_TRUE(constants.Define({"Two", 2.0, ""}));
    mathui::CMathWizard wizard(mathui::CMathWizardModel({"RPM", "Vehicle speed"}, {"Accel"}, {"Two"}), ui,
                               frame.get());
    EXPECT_EQ(wizard.windowTitle(), "MathWizard");
    mathui::CMathWizardFunction& functionPage = wizard.FunctionPage();
    ASSERT_EQ(functionPage.Categories()->count(), 5);
    EXPECT_EQ(functionPage.Categories()->item(0)->text(), "Derivation");
    EXPECT_EQ(functionPage.Functions()->count(), 2) << "DERIVE and INTEGRAL";
    EXPECT_EQ(functionPage.Syntax()->text(), "DERIVE( #c:channel )");
    EXPECT_EQ(functionPage.Description()->text(), "Derive function");
    const QStringList boxes = [&] {
        QStringList out;
        for (const QGroupBox* box : functionPage.findChildren<QGroupBox*>()) out << box->title();
        return out;
    }();
    EXPECT_TRUE(boxes.contains("Function Syntax"));
    EXPECT_TRUE(boxes.contains("Description"));
    ASSERT_TRUE(functionPage.Choose("arccos"));
    EXPECT_EQ(functionPage.Categories()->currentItem()->text(), "Trigonometry");
    EXPECT_EQ(functionPage.Description()->text(), "Arcosine function");
    ASSERT_TRUE(functionPage.Choose("POW"));
    EXPECT_EQ(functionPage.Syntax()->text(), "POW( #c:channel, #f:exponential )");
    EXPECT_EQ(functionPage.Description()->text(), "Power function");
    EXPECT_FALSE(SaveScreenshot(*frame, &wizard, "kestomir-math-wizard-function.png").empty());

    wizard.Button("next")->click();
    ASSERT_EQ(wizard.Page(), 1);
    mathui::CMathWizardParams& params = wizard.ParamsPage();
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.Label(0)->text(), "Channel:");
    EXPECT_EQ(params.Label(1)->text(), "Exponential:");
    EXPECT_EQ(params.Choices(0), (std::vector<std::string>{"RPM", "Vehicle speed", "@Accel"}));
    EXPECT_EQ(params.Choices(1), std::vector<std::string>{"Two"});
    params.Take(0, "Vehicle speed");
    EXPECT_EQ(params.Field(0)->text(), "\"Vehicle speed\"");
    wizard.Button("finish")->click();
    EXPECT_EQ(ui.MessageTexts().back(), "Give Exponential a channel or a value.");
    EXPECT_EQ(ui.records.back().caption, "MathWizard");
    EXPECT_FALSE(wizard.result() == QDialog::Accepted);
    params.Take(1, "Two");
    EXPECT_FALSE(SaveScreenshot(*frame, &wizard, "kestomir-math-wizard-params.png").empty());
    wizard.Button("finish")->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.CallText(), "POW( \"Vehicle speed\", Two )");

    // The functions page inserts the call where the cursor is; the result compiles and is written.
    mathui::CMathSetupSheet sheet(functions, constants, ui, frame.get());
    ui.texts.push_back("Power");
    sheet.FunctionsPage().New();
    sheet.FunctionsPage().Expression()->setText("1 + ");
    sheet.FunctionsPage().InsertIntoExpression(wizard.CallText());
    EXPECT_TRUE(sheet.FunctionsPage().Save());
    EXPECT_EQ(functions.Find("Power")->expression, "1 + POW( \"Vehicle speed\", Two )");

    wizard.Button("back")->click();
    EXPECT_EQ(wizard.Page(), 0);
    EXPECT_FALSE(wizard.Button("finish")->isEnabled());
}

TEST_F(MathGui, SmoothOptionsTakesItsButtonTextAndStoresTheStep) {
    state->Settings().fftStep = 20;
    mathui::CSmoothOptionsDialog dialog(state->Settings(), "Replace", frame.get());
    EXPECT_EQ(dialog.windowTitle(), "Smooth Options");
    EXPECT_TRUE(LabelTexts(dialog).contains("Step :"));
    EXPECT_EQ(dialog.AcceptButton()->text(), "Replace");
    EXPECT_EQ(dialog.StepField()->value(), 20);
    EXPECT_EQ(dialog.StepField()->minimum(), 1);
    EXPECT_EQ(dialog.StepField()->maximum(), 30000);
    EXPECT_FALSE(SaveScreenshot(*frame, &dialog, "kestomir-smooth-options.png").empty());
    dialog.StepField()->setValue(64);
    dialog.AcceptButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Step(), 64);
    EXPECT_EQ(state->Settings().fftStep, 64u);
    mathui::CSmoothOptionsDialog other(state->Settings(), "Apply", frame.get());
    EXPECT_EQ(other.AcceptButton()->text(), "Apply");
    EXPECT_EQ(other.StepField()->value(), 64) << "the step chosen last is offered next";
}

TEST_F(MathGui, MainWindowCommandsOpenTheSetupAndTheSpaceIntegrationOptions) {
    QAction* mathematics = frame->Action(app::ECommand::Mathematics);
    QAction* speed = frame->Action(app::ECommand::SpeedToSpace);
    EXPECT_EQ(mathematics->text(), "&Mathematics");
    EXPECT_EQ(speed->text(), "Speed->Space Conversion...");
    EXPECT_TRUE(mathematics->isEnabled());
    EXPECT_TRUE(speed->isEnabled());

    state->Settings().smoothEnabled = 0;
    state->Settings().smoothRate = 20;
    QString seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<mathui::CSpaceIntegrationDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen = dialog->windowTitle();
        EXPECT_EQ(dialog->EnableSmooth()->text(), "&Enable Smooth");
        EXPECT_TRUE(LabelTexts(*dialog).contains("Smooth &Step :"));
        EXPECT_FALSE(dialog->EnableSmooth()->isChecked());
        EXPECT_EQ(dialog->SmoothStep()->value(), 20);
        dialog->EnableSmooth()->setChecked(true);
        dialog->SmoothStep()->setValue(35);
        EXPECT_FALSE(SaveScreenshot(*frame, dialog, "kestomir-space-integration.png").empty());
        dialog->accept();
    });
    speed->trigger();
    EXPECT_EQ(seen, "Space Integration Options");
    EXPECT_EQ(state->Settings().smoothEnabled, 1u);
    EXPECT_EQ(state->Settings().smoothRate, 35u);

    // Cancel stores nothing.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<mathui::CSpaceIntegrationDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->EnableSmooth()->setChecked(false);
        dialog->reject();
    });
    speed->trigger();
    EXPECT_EQ(state->Settings().smoothEnabled, 1u);

    // The setup reads the stores from the configuration folder each time it opens.
    ASSERT_TRUE(constants.Define({"Pi", 3.14159, "circle"}));
    seen.clear();
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<mathui::CMathSetupSheet*>(QApplication::activeModalWidget());
        if (sheet == nullptr) return;
        seen = sheet->windowTitle();
        EXPECT_EQ(sheet->ConstantsPage().Choice()->currentText(), "Pi");
        sheet->reject();
    });
    mathematics->trigger();
    EXPECT_EQ(seen, "Mathematic Setup");
}

}  // namespace
