/*
 * Adds the shell's View commands (full screen, the window list, look selection and the trace-cell
 * lock) and the help command to the main frame. It also owns a floating message window used during
 * long operations. The constructor sets the default URL opener, creates the commands and their
 * menu, and has the busy tracker hide the message window when work goes idle. The message title
 * and text are cached in members, so they can be set before the window exists and applied when
 * MessageWindowShow creates it on first use.
 */
#include "vantor/app/ShellCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "vantor/app/CommandIds.h"
#include "vantor/app/HelpLink.h"
#include "vantor/app/Looks.h"
#include "vantor/app/MainFrame.h"

namespace vantor::app {

CShellCommands::CShellCommands(CMainFrame& frame, common::ISettingsStore& settings,
                               common::IUserInteraction& ui)
    : QObject(&frame), frame_(frame), settings_(settings), ui_(ui) {
    // LaunchHelp opens URLs through this stored function, which by default hands them to the
    // desktop's handler.
    openUrl_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    CreateCommands();
    // When the last long operation ends its message window goes with it.
    busy_.AddIdleCallback([this] {
        if (messageWindow_) messageWindow_->hide();
    });
}

// The message window is created without a Qt parent, so it is not deleted with the frame; the
// destructor deletes it if it still exists.
CShellCommands::~CShellCommands() {
    if (messageWindow_) delete messageWindow_.data();
}

void CShellCommands::CreateCommands() {
    QAction* full = frame_.AddCommand(kCmdFullScreen, kFullScreenText);
    full->setCheckable(true);
    full->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(full, &QAction::triggered, this, [this] { ToggleFullScreen(); });

    QAction* windows = frame_.AddCommand(kCmdWindows, kWindowsText);
    connect(windows, &QAction::triggered, this, [this] { ShowWindowList(); });

    QAction* lock = frame_.AddCommand(kCmdLockTraceCell, kLockTraceCellText);
    lock->setCheckable(true);
    // The command starts from the frame's current setting and writes every change back to the
    // frame.
    lock->setChecked(frame_.LockTraceCell());
    connect(lock, &QAction::toggled, this, [this](bool on) { frame_.SetLockTraceCell(on); });

    // The look actions form an exclusive group, so checking one unchecks the others. Each command
    // id is kCmdLookFirst plus the look index, and the program look starts checked.
    looks_ = new QActionGroup(this);
    looks_->setExclusive(true);
    for (int i = 0; i < CLooks::kCount; ++i) {
        QAction* look = frame_.AddCommand(kCmdLookFirst + i, CLooks::Name(i));
        look->setCheckable(true);
        look->setChecked(i == CLooks::kProgramLook);
        looks_->addAction(look);
        connect(look, &QAction::triggered, this, [this, i] { SelectLook(i); });
    }

    QAction* help = frame_.Action(kCmdLaunchHelp);
    help->setEnabled(true);
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, [this] { LaunchHelp(); });

    QMenu* view = new QMenu("&View", frame_.menuBar());
    // Puts View before the menu bar's third action. With fewer than three actions, value(2) gives
    // null and the menu is appended at the end.
    frame_.menuBar()->insertMenu(frame_.menuBar()->actions().value(2), view);  // before "&Help"
    view->addAction(full);
    view->addAction(windows);
    QMenu* lookMenu = view->addMenu("&Look");
    for (QAction* look : looks_->actions()) lookMenu->addAction(look);
    view->addSeparator();
    view->addAction(lock);
}

// Remembers whether the window was maximized on the way into full screen and restores that state
// on the way out. The checked state is set by hand so it matches either way.
void CShellCommands::ToggleFullScreen() {
    QAction* full = frame_.Action(kCmdFullScreen);
    if (frame_.isFullScreen()) {
        // Back to the placement the window had before.
        if (wasMaximized_)
            frame_.showMaximized();
        else
            frame_.showNormal();
        full->setChecked(false);
    } else {
        wasMaximized_ = frame_.isMaximized();
        frame_.showFullScreen();
        full->setChecked(true);
    }
}

void CShellCommands::SelectLook(int look) {
    look_ = look;
    // The look is applied only when the running application is a widget QApplication.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) CLooks::Apply(*app, look);
    if (QAction* action = frame_.Action(kCmdLookFirst + look)) action->setChecked(true);
}

// An empty address from HelpUrl shows a message instead of opening anything.
void CShellCommands::LaunchHelp() {
    const std::string url = HelpUrl(settings_);
    if (url.empty()) {
        ui_.Message("No help address is set. Set HelpURL to an http or https address.", "Vantor",
                    common::EButtons::Ok, common::EIcon::Information);
        return;
    }
    openUrl_(QUrl(QString::fromStdString(url)));
}

// Lists the MDI subwindows by title in subWindowList order and preselects the active one, so a
// list row maps back to a position in that same order.
void CShellCommands::ShowWindowList() {
    QDialog dialog(&frame_);
    dialog.setObjectName("WindowsDialog");
    dialog.setWindowTitle("Windows");
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    const QList<QMdiSubWindow*> windows = frame_.MdiArea()->subWindowList();
    for (QMdiSubWindow* window : windows) list->addItem(window->windowTitle());
    if (QMdiSubWindow* active = frame_.MdiArea()->activeSubWindow())
        list->setCurrentRow(static_cast<int>(windows.indexOf(active)));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* activate = buttons->addButton("&Activate", QDialogButtonBox::AcceptRole);
    QPushButton* closeWindow = buttons->addButton("C&lose Window", QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(activate, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // Reads the subwindow list again, closes the window at the selected row and then removes that
    // row. A row outside the current list does nothing.
    connect(closeWindow, &QPushButton::clicked, &dialog, [&] {
        const int row = list->currentRow();
        const QList<QMdiSubWindow*> now = frame_.MdiArea()->subWindowList();
        if (row < 0 || row >= now.size()) return;
        now[row]->close();
        delete list->takeItem(row);
    });
    // Activate and a double-click accept the dialog. The selected row is checked against the
    // current list before that window is made active.
    if (dialog.exec() != QDialog::Accepted) return;
    const int row = list->currentRow();
    const QList<QMdiSubWindow*> now = frame_.MdiArea()->subWindowList();
    if (row >= 0 && row < now.size()) frame_.MdiArea()->setActiveSubWindow(now[row]);
}

// Creates the window only once, as a parentless, non-modal tool window that stays on top.
void CShellCommands::EnsureMessageWindow() {
    if (messageWindow_) return;
    auto* window = new QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setObjectName("MsgBox");
    window->setModal(false);
    window->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(window);
    messageText_ = new QLabel(window);
    messageText_->setWordWrap(true);
    messageText_->setObjectName("MsgBoxText");
    layout->addWidget(messageText_);
    messageWindow_ = window;
}

// Hiding always goes ahead and creates the window if needed, while showing needs a busy operation.
// Each call applies the cached title and text.
void CShellCommands::MessageWindowShow(bool show) {
    // The window belongs to a long operation in progress; without one there is nothing to show.
    if (show && !busy_.IsBusy()) return;
    EnsureMessageWindow();
    messageWindow_->setWindowTitle(messageTitle_);
    messageText_->setText(messageBody_);
    messageWindow_->setVisible(show);
    if (show) messageWindow_->raise();
}

// The title is cached for a later show and applied at once if the window already exists.
void CShellCommands::MessageWindowTitle(const std::string& title) {
    messageTitle_ = QString::fromStdString(title);
    if (messageWindow_) messageWindow_->setWindowTitle(messageTitle_);
}

// The text is cached for a later show and applied at once if the window and its label exist.
void CShellCommands::MessageWindowText(const std::string& text) {
    messageBody_ = QString::fromStdString(text);
    if (messageText_ != nullptr && messageWindow_) messageText_->setText(messageBody_);
}

}  // namespace vantor::app
