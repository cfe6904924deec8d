// The settings page in the main window: opened from "Config", its controls, and the CAN bit rate set
// and read through the real link library against the simulator, with the wire checked.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>
#include <thread>

#include "EcusimProcess.h"
#include "MainFrameFixture.h"
#include "Screenshot.h"
#include "vantor/app/Looks.h"
#include "vantor/app/PagesBridge.h"
#include "vantor/app/SettingsPageWindow.h"
#include "vantor/pages/EcuPane.h"
#include "vantor/pages/PageModel.h"
#include "vantor/pages/PageTreeModel.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/PagesController.h"

namespace vantor::app {
namespace {

class SettingsPageTest : public MainFrameTest {
  protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        frame->resize(1200, 800);
        frame->show();
    }
    pages::CPagesController& Controller() { return frame->Pages()->Controller(); }
    // Opens the "Config" item of the page tree, then scans the MDI sub-windows for the settings
    // page; it returns null when none is found.
    CSettingsPageWindow* OpenSettings() {
        Controller().OpenItem(Controller().TreeModel().TopLevelItem("Config"));
        QApplication::processEvents();
        for (QMdiSubWindow* window : frame->MdiArea()->subWindowList())
            if (auto* page = qobject_cast<CSettingsPageWindow*>(window->widget())) return page;
        return nullptr;
    }
    // qobject_cast gives null when the control has another type, and the callers dereference the
    // result directly.
    template <typename T>
    T* ControlOf(CSettingsPageWindow& page, int id) {
        return qobject_cast<T*>(page.Control(id));
    }
};

TEST_F(SettingsPageTest, ConfigOpensTheFormWithEveryControlLoaded) {
    // These values are stored before the page opens, so the page must load them. ScriptPath1 adds
    // a second folder, giving two entries with the fixture's folder first. A stored COMBaud of
    // "115" shows as "115200".
    store.WriteText(kVantorKey, "ScriptPath1", "/somewhere/else");
    store.WriteNumber(kVantorKey, "bFASTCOMMS", 1);
    store.WriteText(kVantorKey, "COMPort", "/dev/ttyUSB3");
    store.WriteText(kVantorKey, "COMBaud", "115");
    CSettingsPageWindow* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    for (int id : {kIdScriptsFolderList,
                   kIdScriptsFolderChange,
                   kIdLinkLibraryEdit,
                   kIdLinkLibraryChange,
                   kIdClearSavedPaths,
                   kIdBusSpeed,
                   kIdBusSpeedSet,
                   kIdBusSpeedRead,
                   kIdComPort,
                   kIdComBaud,
                   kIdGridColour,
                   kIdLastFile,
                   kIdVerify,
                   kIdFastComms,
                   kIdRestoreSession,
                   kIdVariablesBoxesFont,
                   kIdVariablesLabelsFont,
                   kIdPagesTreeFont,
                   kIdHelpTextFont,
                   kIdShowAxis,
                   kIdShowBox,
                   kIdShowAxisGrid})
        EXPECT_NE(page->Control(id), nullptr) << id;
    auto* folders = ControlOf<QComboBox>(*page, kIdScriptsFolderList);
    ASSERT_EQ(folders->count(), 2);
    EXPECT_EQ(folders->currentIndex(), 0);
    EXPECT_EQ(folders->itemText(0).toStdString(), folder);
    EXPECT_TRUE(ControlOf<QCheckBox>(*page, kIdFastComms)->isChecked());
    EXPECT_EQ(ControlOf<QLineEdit>(*page, kIdComPort)->text(), "/dev/ttyUSB3");
    EXPECT_EQ(ControlOf<QComboBox>(*page, kIdComBaud)->currentText(), "115200");
    auto* bus = ControlOf<QComboBox>(*page, kIdBusSpeed);
    EXPECT_EQ(bus->itemText(1), "500kb/s");
    // Set stays disabled until a bus speed has been read; the online test finds it enabled after
    // Read.
    EXPECT_FALSE(ControlOf<QPushButton>(*page, kIdBusSpeedSet)->isEnabled());
    EXPECT_TRUE(frame->MdiArea()->activeSubWindow()->isMaximized());

    EXPECT_FALSE(testing::SaveScreenshot(*frame, "vantor-settings.png").empty());
    CLooks::Apply(*qApp, CLooks::kDarkLook);
    EXPECT_FALSE(testing::SaveScreenshot(*frame, "vantor-settings-dark.png").empty());
    CLooks::Apply(*qApp, CLooks::kProgramLook);
}

TEST_F(SettingsPageTest, ConfigOpenedAgainShowsTheOnePageRefreshed) {
    CSettingsPageWindow* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    // The store changes between the two openings. The second opening reuses the same page, with no
    // second window, and reloads its controls from the store.
    store.WriteText(kVantorKey, "COMPort", "/dev/ttyS9");
    EXPECT_EQ(OpenSettings(), page);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(ControlOf<QLineEdit>(*page, kIdComPort)->text(), "/dev/ttyS9");
    QPointer<QMdiSubWindow> window = qobject_cast<QMdiSubWindow*>(page->parentWidget());
    window->close();
    QApplication::processEvents(QEventLoop::AllEvents);
    // The closed window is deleted with a deferred delete; posting those events explicitly makes
    // it happen before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "a closed settings page goes";
}

TEST_F(SettingsPageTest, FastCommsTwiceLeavesTheFirstValueAndTheBoxMatching) {
    CSettingsPageWindow* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    auto* fast = ControlOf<QCheckBox>(*page, kIdFastComms);
    // A stored 2 is neither 0 nor 1. One click stores 0 and leaves the box unchecked, and two more
    // clicks end in the same state.
    store.WriteNumber(kVantorKey, "bFASTCOMMS", 2);
    fast->click();
    EXPECT_EQ(store.ReadNumber(kVantorKey, "bFASTCOMMS"), 0u);
    EXPECT_FALSE(fast->isChecked());
    fast->click();
    fast->click();
    EXPECT_EQ(store.ReadNumber(kVantorKey, "bFASTCOMMS"), 0u);
    EXPECT_FALSE(fast->isChecked());
}

TEST_F(SettingsPageTest, AHelpTextSizeOfZeroApplies16AndStores0AndEnterMovesOn) {
    CSettingsPageWindow* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    auto* help = ControlOf<QLineEdit>(*page, kIdHelpTextFont);
    help->setFocus();
    help->setText("0");
    QTest::keyClick(help, Qt::Key_Return);  // Enter moves on, as Tab does; the edit loses the focus
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), help);
    // The text is stored as typed, "0", while the help view gets a pixel size of 16.
    EXPECT_EQ(store.ReadText(kVantorKey, "HelpTextFontSize"), "0");
    EXPECT_EQ(Controller().OptionsView().HelpView().font().pixelSize(), 16);

    auto* tree = ControlOf<QLineEdit>(*page, kIdPagesTreeFont);
    tree->setText("22");
    // setText does not emit editingFinished, so the test emits it to make the page apply the size.
    emit tree->editingFinished();
    EXPECT_EQ(Controller().OptionsView().Tree().font().pixelSize(), 22);
    // Only digits, at most three.
    tree->setText("");
    // The edit takes only digits and at most three: 'a' is refused, and so are '4' and '5' once
    // "123" is full.
    QTest::keyClicks(tree, "1a2345");
    EXPECT_EQ(tree->text(), "123");
}

TEST_F(SettingsPageTest, VerifyIsAppliedAtOnce) {
    CSettingsPageWindow* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    ControlOf<QCheckBox>(*page, kIdVerify)->click();
    // One click from the default turns the box on, and the interface gets the value at once, not
    // on saving.
    EXPECT_TRUE(iface.GetVerify());
    EXPECT_EQ(store.ReadNumber(kVantorKey, "VerifyFlag"), 1u);
    ControlOf<QCheckBox>(*page, kIdRestoreSession)->click();
    EXPECT_EQ(store.ReadNumber(kVantorKey, "bRESTORESESSION"), 1u);
}

// The simulator on a pseudo-terminal, with its log of every command it received.
class SettingsPageOnlineTest : public SettingsPageTest {
  protected:
    // Skips when either binary was not built. XDG_CONFIG_HOME is set before the base SetUp so the
    // real settings file lands in the temporary folder. The wrapper script runs the simulator with
    // --verbose and appends its error output to the wire log. Start returns an empty string on
    // success.
    void SetUp() override {
        if (!std::filesystem::exists(VANTOR_APP_ECUSIM) || !std::filesystem::exists(VANTOR_APP_ECUTALK))
            GTEST_SKIP() << "simulator or link library not built";
        // The link library reads its port from the real settings file; keep that one apart.
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        SettingsPageTest::SetUp();
        port_ = (temp / "tty").string();
        log_ = (temp / "wire.log").string();
        wrapper_ = (temp / "ecusim.sh").string();
        testing::WriteText(wrapper_, std::string("#!/bin/sh\nexec \"") + VANTOR_APP_ECUSIM +
                                         "\" \"$@\" --verbose 2>>\"" + log_ + "\"\n");
        // owner_all makes the wrapper executable.
        std::filesystem::permissions(wrapper_, std::filesystem::perms::owner_all);
        common::CQtSettingsStore real;
        real.WriteText(kVantorKey, "COMPort", port_);
        real.WriteText(kVantorKey, "ExtraCOMPorts", port_);
        ASSERT_EQ(simulator_.Start(wrapper_, port_, {"--can-rate", "0"}), "");
    }
    // Stops the link only if a library was bound, then stops the simulator, then runs the base
    // teardown.
    void TearDown() override {
        if (iface.Link().Stop != nullptr) iface.Link().Stop();
        simulator_.Stop();
        SettingsPageTest::TearDown();
    }
    // Reads the whole log as text, so two reads can be compared byte for byte.
    std::string Wire() {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string port_, log_, wrapper_;
    testsupport::CEcusimProcess simulator_;
};

TEST_F(SettingsPageOnlineTest, TheBusSpeedIsReadAndSetThroughTheLinkLibrary) {
    CSettingsPageWindow* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    // The library named in the edit is bound at once.
    auto* library = ControlOf<QLineEdit>(*page, kIdLinkLibraryEdit);
    library->setText(VANTOR_APP_ECUTALK);
    // setText alone does not emit editingFinished; emitting it binds the library named in the
    // edit. Any messages shown are printed if binding fails.
    emit library->editingFinished();
    ASSERT_NE(iface.Link().GetCANBaud, nullptr) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_EQ(store.ReadText(kVantorKey, "DLLName"), VANTOR_APP_ECUTALK);

    auto* bus = ControlOf<QComboBox>(*page, kIdBusSpeed);
    auto* set = ControlOf<QPushButton>(*page, kIdBusSpeedSet);
    // A successful read selects index 0 and enables Set.
    ControlOf<QPushButton>(*page, kIdBusSpeedRead)->click();
    EXPECT_EQ(bus->currentIndex(), 0) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_TRUE(set->isEnabled());

    // Index 2 is 250kb/s, as the question text confirms. The queued Yes answers that question.
    bus->setCurrentIndex(2);
    ui.answers.push_back(common::EAnswer::Yes);
    set->click();
    const common::SInteractionRecord* question = ui.Last(common::EInteraction::Message);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text, "Are you sure you want to set the CAN baud rate to 250kb/s ?");
    EXPECT_EQ(bus->currentIndex(), 2) << ::testing::PrintToString(ui.MessageTexts());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the log is written as lines arrive
    const std::string wire = Wire();
    EXPECT_NE(wire.find("> c2"), std::string::npos) << wire;

    // Answered No: nothing is sent.
    bus->setCurrentIndex(1);
    ui.answers.push_back(common::EAnswer::No);
    set->click();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // With No as the answer, the log must not change at all after the pause.
    EXPECT_EQ(Wire(), wire);
}

}  // namespace
}  // namespace vantor::app
