/*
 * Builds the settings page as a scrolling form of group boxes and wires each control to a settings
 * model that does the actual reads and writes. Build creates the widgets, registers each under a
 * numeric id and connects its signals to model calls. RefreshPage then takes one snapshot of
 * values from the model and pushes it into the widgets. Toggle and text controls are also kept in
 * maps keyed by their setting enum, so the refresh can reach them without a named field for each.
 * The constructor must run Build before RefreshPage, because the refresh dereferences the pointers
 * and map entries that Build fills.
 */
#include "vantor/app/SettingsPageWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantor::app {

namespace {

// Returns a label styled as a side note, in the palette's mid colour and italic, for the
// explanatory text placed beside controls.
QLabel* Note(const QString& text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setStyleSheet("color: palette(mid); font-style: italic;");
    return note;
}

// The Com Baud list (kept hidden, as its setting is read by the link library only).
const char* const kComBauds[] = {"9600", "19200", "38400", "57600", "115200", "230400", "234000"};

}  // namespace

CSettingsPageWindow::CSettingsPageWindow(common::ISettingsStore& settings, common::IUserInteraction& ui,
                                         ecu::CInterface& iface, ISettingsPageHost& host, QWidget* parent)
    : CPageWindow(pages::EPageClass::Settings, nullptr, parent), model_(settings, ui, iface, host) {
    setObjectName("SettingsPage");
    Build();
    // Runs after Build because the refresh writes into folders_, library_, verify_,
    // restoreSession_ and the toggles_ and texts_ entries, which only Build creates.
    RefreshPage();
}

CSettingsPageWindow::~CSettingsPageWindow() = default;

// Tags a control with its id in three ways: a dynamic property, an object name (id 12 gives
// Control12) and the controls_ map that Control reads. Registering the same id twice replaces the
// map entry.
void CSettingsPageWindow::Register(QWidget* widget, int id) {
    widget->setProperty("controlId", id);
    widget->setObjectName(QString("Control%1").arg(id));
    controls_[id] = widget;
}

// Looks a registered control up by id and gives nullptr for an id that was never registered.
QWidget* CSettingsPageWindow::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// A click does not keep the box's own new state. It asks the model to flip the setting and then
// checks the box only if the model's result is nonzero, so the box shows the model's answer rather
// than the click.
QCheckBox* CSettingsPageWindow::AddToggle(int id, const QString& text, EToggle toggle) {
    auto* box = new QCheckBox(text, this);
    Register(box, id);
    toggles_[toggle] = box;
    connect(box, &QCheckBox::clicked, this,
            [this, box, toggle] { box->setChecked(model_.Toggle(toggle) != 0); });
    return box;
}

// The value reaches the model only on editingFinished, which fires on Return or when focus leaves,
// not on every keystroke.
QLineEdit* CSettingsPageWindow::AddTextEdit(int id, ETextSetting setting, bool fontSize) {
    auto* edit = new QLineEdit(this);
    Register(edit, id);
    texts_[setting] = edit;
    // Font size edits accept zero to three digits (for example 12 or 100), are capped at
    // kMaxFontDigits characters and are kept narrow.
    if (fontSize) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,3}"), edit));
        edit->setMaxLength(static_cast<int>(kMaxFontDigits));
        edit->setMaximumWidth(60);
    }
    connect(edit, &QLineEdit::editingFinished, this,
            [this, edit, setting] { model_.SetText(setting, edit->text().toStdString()); });
    return edit;
}

void CSettingsPageWindow::Build() {
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    // The form widget is resized to fill the scroll area, so the groups stretch to its width and
    // scrolling appears only when the content is taller.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* form = new QWidget(scroll);
    scroll->setWidget(form);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    // Script folder.
    auto* scripts = new QGroupBox("Scripts Folder", form);
    auto* scriptsRow = new QHBoxLayout(scripts);
    folders_ = new QComboBox(scripts);
    Register(folders_, kIdScriptsFolderList);
    folders_->setMinimumWidth(360);
    folders_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* folderChange = new QPushButton("Change", scripts);
    Register(folderChange, kIdScriptsFolderChange);
    scriptsRow->addWidget(folders_, 1);
    scriptsRow->addWidget(folderChange);
    // activated fires only on a user's choice, not when the index is changed in code, so
    // rebuilding the list in RefreshPage does not pick a folder.
    connect(folders_, &QComboBox::activated, this, [this](int index) { model_.ChooseRecentFolder(index); });
    connect(folderChange, &QPushButton::clicked, this, [this] { model_.BrowseForFolder(); });
    column->addWidget(scripts);

    // Link library and communication.
    auto* link = new QGroupBox("Communication", form);
    auto* grid = new QGridLayout(link);
    grid->addWidget(new QLabel("Devuzud DLL to load*", link), 0, 0);
    library_ = new QLineEdit(link);
    Register(library_, kIdLinkLibraryEdit);
    grid->addWidget(library_, 0, 1);
    auto* libraryChange = new QPushButton("Change", link);
    Register(libraryChange, kIdLinkLibraryChange);
    grid->addWidget(libraryChange, 0, 2);
    grid->addWidget(Note("*DLL Changes will take effect on next load", link), 1, 1, 1, 2);
    connect(library_, &QLineEdit::editingFinished, this,
            [this] { model_.LinkLibraryEdited(library_->text().toStdString()); });
    // After the model's chooser runs, the edit is reloaded from the model's values, because the
    // chooser can change the stored name without going through the edit.
    connect(libraryChange, &QPushButton::clicked, this, [this] {
        model_.ChooseLinkLibrary();
        library_->setText(QString::fromStdString(model_.Values().dllName));
    });

    grid->addWidget(new QLabel("Com Port", link), 2, 0);
    QLineEdit* port = AddTextEdit(kIdComPort, ETextSetting::ComPort, false);
    grid->addWidget(port, 2, 1);
    comBaud_ = new QComboBox(link);
    Register(comBaud_, kIdComBaud);
    for (const char* baud : kComBauds) comBaud_->addItem(baud);
    // The baud box is registered and kept in step by RefreshPage, but it is never added to the
    // grid.
    comBaud_->setVisible(false);
    connect(comBaud_, &QComboBox::activated, this,
            [this] { model_.SetText(ETextSetting::ComBaud, comBaud_->currentText().toStdString()); });

    grid->addWidget(new QLabel("Bus Speed", link), 3, 0);
    auto* busRow = new QHBoxLayout;
    busSpeed_ = new QComboBox(link);
    Register(busSpeed_, kIdBusSpeed);
    for (const char* rate : kCanRateTexts) busSpeed_->addItem(rate);
    // No rate is selected until the user picks one or Read returns one, which is why Set starts
    // disabled.
    busSpeed_->setCurrentIndex(-1);
    busSet_ = new QPushButton("Set", link);
    Register(busSet_, kIdBusSpeedSet);
    busSet_->setEnabled(false);
    auto* busRead = new QPushButton("Read", link);
    Register(busRead, kIdBusSpeedRead);
    busRow->addWidget(busSpeed_, 1);
    busRow->addWidget(busSet_);
    busRow->addWidget(busRead);
    grid->addLayout(busRow, 3, 1, 1, 2);
    // Applies an entry index returned by the model. A non-negative index selects that rate and
    // enables Set; -1 clears the selection and disables Set.
    auto showRate = [this](int entry) {
        busSpeed_->setCurrentIndex(entry);
        busSet_->setEnabled(entry >= 0);
    };
    connect(busSpeed_, &QComboBox::activated, this,
            [this] { busSet_->setEnabled(busSpeed_->currentIndex() >= 0); });
    // After sending the chosen index, the page shows the index the model reports back rather than
    // the one that was asked for.
    connect(busSet_, &QPushButton::clicked, this,
            [this, showRate] { showRate(model_.SetCanRate(busSpeed_->currentIndex())); });
    connect(busRead, &QPushButton::clicked, this, [this, showRate] { showRate(model_.ReadCanRate()); });

    QCheckBox* fast = AddToggle(kIdFastComms, "Fast Comms", EToggle::FastComms);
    grid->addWidget(fast, 4, 1);
    grid->addWidget(Note("(Untick this box if you have comms reliability problems)", link), 4, 2);
    // Verify is a plain checkbox, not a toggle: its click passes the box's new state to SetVerify
    // instead of flipping the setting through Toggle.
    verify_ = new QCheckBox("Verify", link);
    Register(verify_, kIdVerify);
    grid->addWidget(verify_, 5, 1);
    grid->addWidget(Note("(Setting this slows the data interface down by at least 2x)", link), 5, 2);
    connect(verify_, &QCheckBox::clicked, this, [this](bool on) { model_.SetVerify(on); });
    column->addWidget(link);

    // Program behaviour.
    auto* behaviour = new QGroupBox("Program", form);
    auto* options = new QGridLayout(behaviour);
    options->addWidget(AddToggle(kIdLastFile, "Remember last file loaded", EToggle::LastFile), 0, 0);
    options->addWidget(AddToggle(kIdGridColour, "Disable map editor grid colours", EToggle::GridColour), 1,
                       0);
    // Like Verify, this box sends its clicked state straight to the model rather than going
    // through Toggle.
    restoreSession_ = new QCheckBox("Restore previous session", behaviour);
    Register(restoreSession_, kIdRestoreSession);
    options->addWidget(restoreSession_, 2, 0);
    options->addWidget(Note("(Open previous session tabs on startup)", behaviour), 2, 1);
    connect(restoreSession_, &QCheckBox::clicked, this, [this](bool on) { model_.SetRestoreSession(on); });
    auto* clear = new QPushButton("Clear Saved Paths", behaviour);
    Register(clear, kIdClearSavedPaths);
    options->addWidget(clear, 3, 0, Qt::AlignLeft);
    // Clear Saved Paths reuses the toggle call with ClearPositions and ignores the result, since
    // there is no box to update.
    connect(clear, &QPushButton::clicked, this, [this] { model_.Toggle(EToggle::ClearPositions); });
    // The 3D chart options are set on the graph itself; their boxes stay hidden.
    for (auto [id, text, toggle] : {std::tuple{kIdShowAxis, "Show axis", EToggle::ShowAxis},
                                    std::tuple{kIdShowBox, "Show box", EToggle::ShowBox},
                                    std::tuple{kIdShowAxisGrid, "Show axis grid", EToggle::ShowAxisGrid}})
        AddToggle(id, text, toggle)->setVisible(false);
    column->addWidget(behaviour);

    // Fonts.
    auto* fonts = new QGroupBox("Font sizes", form);
    auto* fontGrid = new QGridLayout(fonts);
    const std::tuple<int, const char*, ETextSetting> fontEdits[] = {
        {kIdVariablesBoxesFont, "Variables Boxes", ETextSetting::VariablesBoxes},
        {kIdVariablesLabelsFont, "Variables Labels", ETextSetting::VariablesLabels},
        {kIdPagesTreeFont, "Pages Tree", ETextSetting::PagesTree},
        {kIdHelpTextFont, "Help Text", ETextSetting::HelpText},
    };
    // Each font entry takes the next grid row, with its label in column 0 and its edit in column
    // 1.
    int row = 0;
    for (const auto& [id, text, setting] : fontEdits) {
        fontGrid->addWidget(new QLabel(text, fonts), row, 0);
        fontGrid->addWidget(AddTextEdit(id, setting, true), row, 1, Qt::AlignLeft);
        ++row;
    }
    // The empty third column takes up spare width, so the narrow edits stay on the left.
    fontGrid->setColumnStretch(2, 1);
    column->addWidget(fonts);
    column->addStretch(1);
}

// Setting values in code emits none of clicked, activated or editingFinished, so filling the
// controls here sends nothing back to the model.
void CSettingsPageWindow::RefreshPage() {
    const SSettingsPageValues v = model_.Refresh();
    {
        // The folder list's signals are blocked while it is rebuilt. Afterwards the first folder
        // is selected, or none when the list is empty.
        const QSignalBlocker quiet(folders_);
        folders_->clear();
        for (const std::string& folder : v.folders) folders_->addItem(QString::fromStdString(folder));
        folders_->setCurrentIndex(v.folders.empty() ? -1 : 0);
    }
    library_->setText(QString::fromStdString(v.dllName));
    const std::pair<EToggle, bool> checks[] = {
        {EToggle::LastFile, v.lastFile},     {EToggle::ShowAxis, v.showAxis},
        {EToggle::ShowBox, v.showBox},       {EToggle::ShowAxisGrid, v.showAxisGrid},
        {EToggle::GridColour, v.gridColour}, {EToggle::FastComms, v.fastComms},
    };
    // The map lookup is dereferenced directly, so every toggle listed here must have been created
    // by AddToggle in Build.
    for (const auto& [toggle, on] : checks) toggles_[toggle]->setChecked(on);
    restoreSession_->setChecked(v.restoreSession);
    verify_->setChecked(v.verify);
    texts_[ETextSetting::ComPort]->setText(QString::fromStdString(v.comPort));
    // fontSizes is read by position, in the same order as the font rows built in Build: variables
    // boxes, variables labels, pages tree, help text.
    texts_[ETextSetting::VariablesBoxes]->setText(QString::fromStdString(v.fontSizes[0]));
    texts_[ETextSetting::VariablesLabels]->setText(QString::fromStdString(v.fontSizes[1]));
    texts_[ETextSetting::PagesTree]->setText(QString::fromStdString(v.fontSizes[2]));
    texts_[ETextSetting::HelpText]->setText(QString::fromStdString(v.fontSizes[3]));
    // The baud entry whose text begins with the stored value.
    int baud = -1;
    // Matching is by prefix: a stored 115 selects 115200 at index 4. With an empty stored value or
    // no match the index stays -1, and the box shows no selection.
    for (int i = 0; i < comBaud_->count() && !v.comBaud.empty(); ++i)
        if (comBaud_->itemText(i).startsWith(QString::fromStdString(v.comBaud))) {
            baud = i;
            break;
        }
    comBaud_->setCurrentIndex(baud);
}

// Return or Enter moves focus to the next control and is reported as handled; any other key is
// passed on. Moving focus off a line edit makes it emit editingFinished, which commits its value.
bool CSettingsPageWindow::PreTranslatePageKey(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    focusNextChild();
    return true;
}

}  // namespace vantor::app
