/*
 * Edits three things in place: the channel colour map (key to colour), the ordered lap colour
 * list, and lastColour_, the colour that new entries take. Every button writes straight into the
 * shared model objects and then rebuilds its list widget with RefreshChannels or RefreshLaps.
 * These restore the selection by name or by row. Colours stay 0x00BBGGRR throughout and become
 * QColor only for drawing and for the system colour dialog, which chooseColour wraps so that it
 * can be replaced. The Close button ends the dialog through accept, since there is nothing to
 * undo.
 */
#include "kestomir/app/ColoursDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "recording/LapData.h"

namespace kestomir::app {

namespace {

// The low byte is red, the next is green and the third is blue; the top byte is ignored.
QColor ToQColor(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// This reverses ToQColor and drops alpha: QColor(255, 0, 0) becomes 0x000000FF.
std::uint32_t FromQColor(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// A framed colour box, as the lists draw their entries.
QIcon Swatch(std::uint32_t bgr) {
    // A 28×14 pixmap: the colour fills the interior from 1,1 to 26,12, and a one-pixel black frame
    // is drawn at 0,0 to 27,13.
    QPixmap pixmap(28, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(1, 1, 26, 12, ToQColor(bgr));
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 27, 13);
    return QIcon(pixmap);
}

QPushButton* Button(QWidget* parent, const char* text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// There are twelve entries, and their order is the combo box's and the standard list's row order.
// Each value fits in 24 bits, so "#%06X" always prints six digits.
const std::vector<std::uint32_t>& CColoursDialog::StandardColours() {
    static const std::vector<std::uint32_t> colours = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF,
                                                       0x00FF00FF, 0x00FFFF00, 0x00FFFFFF, 0x00808080,
                                                       0x00000080, 0x00008000, 0x00800000, 0x00008080};
    return colours;
}

CColoursDialog::CColoursDialog(model::CChannelColourMap& channels, model::CLapColourList& laps,
                               common::IUserInteraction& ui, QWidget* parent)
    : QDialog(parent), channels_(channels), laps_(laps), ui_(ui) {
    setWindowTitle("Colours");
    // An invalid QColor means the user cancelled, and that maps to nullopt, which every caller
    // treats as no change.
    chooseColour = [this](std::uint32_t initial) -> std::optional<std::uint32_t> {
        const QColor c = QColorDialog::getColor(ToQColor(initial), this);
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    // Channel colours.
    auto* channelPage = new QWidget(tabs_);
    auto* cl = new QGridLayout(channelPage);
    channelList_ = new QListWidget(channelPage);
    channelList_->setObjectName("channelColours");
    channelName_ = new QLineEdit(channelPage);
    channelName_->setObjectName("channelName");
    // A name typed here can be no longer than a channel key may be.
    channelName_->setMaxLength(static_cast<int>(recording::CLapData::kMaxKeyLength));
    QPushButton* colour = Button(channelPage, "Colour ...", "channelColour");
    QPushButton* add = Button(channelPage, "&Add", "addChannel");
    QPushButton* remove = Button(channelPage, "&Delete", "deleteChannel");
    cl->addWidget(channelList_, 0, 0, 5, 1);
    cl->addWidget(new QLabel("Name:", channelPage), 0, 1);
    cl->addWidget(channelName_, 1, 1);
    cl->addWidget(colour, 2, 1);
    cl->addWidget(add, 3, 1);
    cl->addWidget(remove, 4, 1);
    tabs_->addTab(channelPage, "Channels");
    // Choosing a row copies its key into the name field, so Colour ... and Add then act on that
    // key.
    connect(channelList_, &QListWidget::currentTextChanged, channelName_, &QLineEdit::setText);
    connect(colour, &QPushButton::clicked, this, [this] { PickChannelColour(); });
    connect(add, &QPushButton::clicked, this, [this] { AddChannel(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteChannel(); });

    // Lap colours.
    auto* lapPage = new QWidget(tabs_);
    auto* ll = new QGridLayout(lapPage);
    lapList_ = new QListWidget(lapPage);
    lapList_->setObjectName("lapColours");
    lapChoice_ = new QComboBox(lapPage);
    lapChoice_->setObjectName("lapColourChoice");
    for (const std::uint32_t c : StandardColours()) {
        char name[16];
        std::snprintf(name, sizeof name, "#%06X", c);
        lapChoice_->addItem(Swatch(c), name);
    }
    // "Other ..." sits at index StandardColours().size(), which is 12, just past the standard
    // entries.
    lapChoice_->addItem("Other ...");
    ll->addWidget(lapList_, 0, 0, 6, 1);
    ll->addWidget(lapChoice_, 0, 1);
    const struct {
        const char* text;
        const char* name;
        std::function<void()> run;
    } lapButtons[] = {{"&Add", "addLap", [this] { AddLap(); }},
                      {"&Delete", "deleteLap", [this] { DeleteLap(); }},
                      {"Move &Up", "moveUp", [this] { MoveLap(-1); }},
                      {"Move &Down", "moveDown", [this] { MoveLap(1); }}};
    // Row 0 of the right-hand column holds the colour box, so the buttons start at row 1.
    int row = 1;
    for (const auto& b : lapButtons) {
        QPushButton* button = Button(lapPage, b.text, b.name);
        connect(button, &QPushButton::clicked, this, b.run);
        ll->addWidget(button, row++, 1);
    }
    // activated fires even when the same entry is chosen again, so picking "Other ..." twice in a
    // row opens the colour dialog both times.
    connect(lapChoice_, &QComboBox::activated, this, [this](int index) { ChooseLapColour(index); });
    tabs_->addTab(lapPage, "Laps");

    // The standard colours the lists offer.
    auto* standardPage = new QWidget(tabs_);
    auto* sl = new QGridLayout(standardPage);
    standardList_ = new QListWidget(standardPage);
    for (const std::uint32_t c : StandardColours()) {
        char name[16];
        std::snprintf(name, sizeof name, "#%06X", c);
        standardList_->addItem(new QListWidgetItem(Swatch(c), name));
    }
    sl->addWidget(standardList_, 0, 0);
    QPushButton* useStandard = Button(standardPage, "Use for new entries", "useStandard");
    connect(useStandard, &QPushButton::clicked, this, [this] {
        const int i = standardList_->currentRow();
        // The list rows and StandardColours share one order, so the row indexes the vector
        // directly; with no selection nothing changes.
        if (i >= 0) lastColour_ = StandardColours()[static_cast<std::size_t>(i)];
    });
    sl->addWidget(useStandard, 0, 1, Qt::AlignTop);
    tabs_->addTab(standardPage, "Standard");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    RefreshChannels();
    RefreshLaps();
}

void CColoursDialog::RefreshChannels() {
    // The selection is remembered by its text because clear() drops it.
    const QString current = channelName_->text();
    channelList_->clear();
    for (const auto& [key, colour] : channels_.Entries())
        channelList_->addItem(
            new QListWidgetItem(Swatch(colour), QString::fromStdString(common::Latin1ToUtf8(key))));
    // A key that is gone, for example after a delete, finds no item and leaves nothing selected.
    const auto found = channelList_->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) channelList_->setCurrentItem(found.front());
}

void CColoursDialog::RefreshLaps() {
    const int current = lapList_->currentRow();
    lapList_->clear();
    for (std::size_t i = 0; i < laps_.Colours().size(); ++i)
        lapList_->addItem(new QListWidgetItem(Swatch(laps_.Colours()[i]), model::CLapColourList::Label(i)));
    // After the last row is deleted the old index is out of range: deleting row 2 of 3 leaves 2
    // rows and no selection.
    if (current >= 0 && current < lapList_->count()) lapList_->setCurrentRow(current);
}

void CColoursDialog::AddChannel() {
    // Blank names, and names that do not convert to Latin-1, are ignored.
    const auto key = common::Utf8ToLatin1(channelName_->text().trimmed().toStdString());
    if (!key || key->empty()) return;
    // An existing key keeps its colour, so adding it again only refreshes the list; a new key gets
    // lastColour_.
    channels_.SetColour(*key, channels_.Find(*key).value_or(lastColour_));
    RefreshChannels();
}

void CColoursDialog::DeleteChannel() {
    QListWidgetItem* item = channelList_->currentItem();
    if (item == nullptr) return;
    // The shown text is UTF-8, so it is converted back to a Latin-1 key before removal; snprintf
    // cuts long names off at the 160-byte buffer.
    const std::string name = item->text().toStdString();
    char text[160];
    std::snprintf(text, sizeof text, "Are you sure you want delete the channel color called '%s' ?",
                  name.c_str());
    if (ui_.Message(text, "Colours", common::EButtons::YesNo, common::EIcon::Question) !=
        common::EAnswer::Yes)
        return;
    if (const auto key = common::Utf8ToLatin1(name)) channels_.Remove(*key);
    // Clearing the name makes RefreshChannels select nothing.
    channelName_->clear();
    RefreshChannels();
}

void CColoursDialog::PickChannelColour() {
    const auto key = common::Utf8ToLatin1(channelName_->text().trimmed().toStdString());
    if (!key || key->empty() || !chooseColour) return;
    // The dialog starts from the key's present colour, or from lastColour_ when the key is new.
    // Picking a colour also adds a missing key.
    const auto colour = chooseColour(channels_.Find(*key).value_or(lastColour_));
    if (!colour) return;
    lastColour_ = *colour;
    channels_.SetColour(*key, *colour);
    RefreshChannels();
}

void CColoursDialog::AddLap() {
    // New lap entries go at the end with lastColour_, and the new row is selected.
    laps_.Append(lastColour_);
    RefreshLaps();
    lapList_->setCurrentRow(lapList_->count() - 1);
}

void CColoursDialog::DeleteLap() {
    const int row = lapList_->currentRow();
    if (row < 0) return;
    if (ui_.Message("Are you sure you want delete this lap color ?", "Colours", common::EButtons::YesNo,
                    common::EIcon::Question) != common::EAnswer::Yes)
        return;
    laps_.Remove(static_cast<std::size_t>(row));
    RefreshLaps();
}

void CColoursDialog::MoveLap(int direction) {
    const int row = lapList_->currentRow();
    // Nothing happens when Move refuses, for example on a move past either end.
    if (row < 0 || !laps_.Move(static_cast<std::size_t>(row), direction)) return;
    RefreshLaps();
    // The selection follows the moved entry: Move Up on row 2 selects row 1.
    lapList_->setCurrentRow(row + direction);
}

void CColoursDialog::ChooseLapColour(int index) {
    std::optional<std::uint32_t> colour;
    const auto& standard = StandardColours();
    // Indexes 0 to 11 take a standard colour directly. Index 12 ("Other ...") opens chooseColour,
    // starting from lastColour_.
    if (index >= 0 && index < static_cast<int>(standard.size())) {
        colour = standard[static_cast<std::size_t>(index)];
    } else if (chooseColour) {
        colour = chooseColour(lastColour_);
    }
    if (!colour) return;
    lastColour_ = *colour;
    const int row = lapList_->currentRow();
    // With no lap selected only lastColour_ changes, so the choice still applies to the next Add.
    if (row >= 0) laps_.Set(static_cast<std::size_t>(row), *colour);
    RefreshLaps();
}

}  // namespace kestomir::app
