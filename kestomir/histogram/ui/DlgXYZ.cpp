/*
 * A dialog that edits an XY chart configuration: a name, minimum and maximum for each axis,
 * auto-fit, scatter or lines, and a colour. The colour is chosen through the chooseColour callback
 * and stored as 0x00BBGGRR. Pressing OK runs Collect, which needs both channel names and, unless
 * auto-fit is on, valid limits; config_ changes only when everything passes.
 */
#include "kestomir/histogram/DlgXYZ.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "kestomir/histogram/DlgHistogram.h"

namespace kestomir::histogram {

namespace {

constexpr const char* kCaption = "X-Y Chart Parameter Definition";

// Red is in the low byte, so 0x0000FF is pure red; BgrOf packs the other way round.
QColor ColourOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

std::uint32_t BgrOf(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

}  // namespace

CDlgXYZ::CDlgXYZ(const SXYConfig& config, const std::vector<std::string>& channelNames,
                 common::IUserInteraction& ui, QWidget* parent)
    : QDialog(parent), config_(config), ui_(ui) {
    setWindowTitle(kCaption);
    setObjectName("DlgXYZ");
    // A cancelled colour dialog returns an invalid colour, which gives nullopt and leaves the
    // colour unchanged.
    chooseColour = [this](std::uint32_t initial) -> std::optional<std::uint32_t> {
        const QColor c = QColorDialog::getColor(ColourOf(initial), this);
        if (!c.isValid()) return std::nullopt;
        return BgrOf(c);
    };
    auto* layout = new QVBoxLayout(this);
    const char* titles[2] = {"&X Channel", "&Y Channel"};
    const std::string* given[2] = {&config.xName, &config.yName};
    const double lows[2] = {config.xMin, config.yMin};
    const double highs[2] = {config.xMax, config.yMax};
    for (int axis = 0; axis < 2; ++axis) {
        auto* box = new QGroupBox(titles[axis], this);
        auto* grid = new QGridLayout(box);
        names_[axis] = new QComboBox(box);
        names_[axis]->setEditable(true);
        names_[axis]->setMinimumContentsLength(24);
        for (const std::string& name : channelNames)
            names_[axis]->addItem(QString::fromStdString(common::Latin1ToUtf8(name)));
        names_[axis]->setEditText(QString::fromStdString(common::Latin1ToUtf8(*given[axis])));
        mins_[axis] = new QLineEdit(QString::number(lows[axis], 'g', 10), box);
        maxes_[axis] = new QLineEdit(QString::number(highs[axis], 'g', 10), box);
        grid->addWidget(new QLabel("Name :", box), 0, 0);
        grid->addWidget(names_[axis], 0, 1, 1, 3);
        grid->addWidget(new QLabel("Min :", box), 1, 0);
        grid->addWidget(mins_[axis], 1, 1);
        grid->addWidget(new QLabel("Max :", box), 1, 2);
        grid->addWidget(maxes_[axis], 1, 3);
        layout->addWidget(box);
    }
    autoFit_ = new QCheckBox("&Auto-Fit", this);
    autoFit_->setChecked(config.autoFit);
    layout->addWidget(autoFit_);
    connect(autoFit_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });

    auto* type = new QHBoxLayout;
    type->addWidget(new QLabel("Chart Type :", this));
    scatter_ = new QRadioButton("&Scatter", this);
    lines_ = new QRadioButton("&Lines", this);
    (config.lines ? lines_ : scatter_)->setChecked(true);
    type->addWidget(scatter_);
    type->addWidget(lines_);
    type->addStretch();
    layout->addLayout(type);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel("Color :", this));
    colour_ = new QPushButton(this);
    colour_->setObjectName("colourButton");
    colour_->setFixedWidth(60);
    connect(colour_, &QPushButton::clicked, this, [this] { PickColour(); });
    colourRow->addWidget(colour_);
    colourRow->addStretch();
    layout->addLayout(colourRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    ShowColour();
    UpdateEnabled();
}

void CDlgXYZ::UpdateEnabled() {
    for (int axis = 0; axis < 2; ++axis) {
        // With auto-fit on, the limits come from the channels, so their fields are disabled.
        mins_[axis]->setEnabled(!autoFit_->isChecked());
        maxes_[axis]->setEnabled(!autoFit_->isChecked());
    }
}

void CDlgXYZ::ShowColour() {
    QPixmap swatch(40, 14);
    swatch.fill(ColourOf(config_.colour));
    colour_->setIcon(QIcon(swatch));
    colour_->setIconSize(swatch.size());
}

void CDlgXYZ::PickColour() {
    if (!chooseColour) return;
    if (const auto chosen = chooseColour(config_.colour)) {
        // Only the low 24 bits are kept, whatever the callback returns.
        config_.colour = *chosen & 0x00FFFFFF;
        ShowColour();
    }
}

// Both axis names are required; an empty one stops with a message and focuses that field.
bool CDlgXYZ::Collect() {
    SXYConfig c = config_;
    std::string* names[2] = {&c.xName, &c.yName};
    double* lows[2] = {&c.xMin, &c.yMin};
    double* highs[2] = {&c.xMax, &c.yMax};
    for (int axis = 0; axis < 2; ++axis) {
        const std::string typed = names_[axis]->currentText().trimmed().toStdString();
        if (typed.empty()) {
            ui_.Message("XY Chart require two channels configured.", kCaption, common::EButtons::Ok,
                        common::EIcon::Error);
            names_[axis]->setFocus();
            return false;
        }
        *names[axis] = common::Utf8ToLatin1(typed).value_or(typed);
        for (QLineEdit* edit : {mins_[axis], maxes_[axis]}) {
            double v = 0;
            if (!ParseNumberText(edit->text(), v)) {
                if (autoFit_->isChecked()) continue;  // disabled fields keep their numbers
                ui_.Message(std::string(edit == mins_[axis] ? "\"Min :\"" : "\"Max :\"") + " needs a number.",
                            kCaption, common::EButtons::Ok, common::EIcon::Error);
                edit->setFocus();
                edit->selectAll();
                return false;
            }
            *(edit == mins_[axis] ? lows[axis] : highs[axis]) = v;
        }
    }
    // With auto-fit on, limits that do not parse keep their earlier numbers, while valid ones are
    // still stored.
    c.autoFit = autoFit_->isChecked();
    c.lines = lines_->isChecked();
    config_ = c;
    return true;
}

// Cancel does not pass through here, so config_ keeps the values it was given.
void CDlgXYZ::accept() {
    if (Collect()) QDialog::accept();
}

}  // namespace kestomir::histogram
