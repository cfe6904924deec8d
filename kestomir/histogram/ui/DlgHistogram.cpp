/*
 * A dialog that edits a copy of a histogram configuration: range, bar count, differential flag,
 * condition channel and four condition tests. Pressing OK runs Collect, which checks every field
 * and writes config_ only when all of them pass; on a bad field it shows a message, focuses the
 * field and keeps the dialog open. UpdateEnabled keeps the condition widgets disabled unless
 * Conditioned is checked, and each test's value only when its test is checked. Channel names are
 * stored as Latin-1 and shown as UTF-8.
 */
#include "kestomir/histogram/DlgHistogram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "kestomir/histogram/ChartTexts.h"

namespace kestomir::histogram {

// Empty, non-numeric, infinite and NaN texts are refused, and out is left unchanged on failure.
bool ParseNumberText(const QString& text, double& out) {
    bool ok = false;
    // QString::toDouble reads the C locale's form whatever the user's locale.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    out = v;
    return true;
}

namespace {

// Up to ten significant digits, so 0.1 shows as "0.1" rather than a long fraction.
QString NumberText(double v) { return QString::number(v, 'g', 10); }

}  // namespace

CDlgHistogram::CDlgHistogram(const SHistogramConfig& config, const std::vector<std::string>& channelNames,
                             bool differentialAvailable, common::IUserInteraction& ui, QWidget* parent)
    : QDialog(parent), config_(config), ui_(ui) {
    setWindowTitle("Histogram Chart Parameter Definition");
    setObjectName("DlgHistogram");
    auto* layout = new QVBoxLayout(this);

    auto* range = new QGridLayout;
    bottom_ = new QLineEdit(NumberText(config.bottom), this);
    top_ = new QLineEdit(NumberText(config.top), this);
    bars_ = new QComboBox(this);
    for (const std::uint16_t n : kOfferedBars) bars_->addItem(QString::number(n), n);
    // A bar count not among the offered ones is added as an extra item so it can still be
    // selected.
    if (bars_->findData(config.bars) < 0) bars_->addItem(QString::number(config.bars), config.bars);
    bars_->setCurrentIndex(bars_->findData(config.bars));
    auto* rangeLabel = new QLabel("&Range:", this);
    rangeLabel->setBuddy(bottom_);
    auto* toLabel = new QLabel("&To:", this);
    toLabel->setBuddy(top_);
    auto* barsLabel = new QLabel("Number of &bars:", this);
    barsLabel->setBuddy(bars_);
    range->addWidget(rangeLabel, 0, 0);
    range->addWidget(bottom_, 0, 1);
    range->addWidget(toLabel, 0, 2);
    range->addWidget(top_, 0, 3);
    range->addWidget(barsLabel, 1, 0);
    range->addWidget(bars_, 1, 1);
    layout->addLayout(range);

    differential_ = new QCheckBox("&Differential", this);
    // When differential is unavailable the box shows unchecked and disabled, and Collect then
    // stores false.
    differential_->setChecked(config.differential && differentialAvailable);
    differential_->setEnabled(differentialAvailable);
    layout->addWidget(differential_);

    auto* condition = new QGroupBox(this);
    auto* grid = new QGridLayout(condition);
    conditioned_ = new QCheckBox("&Conditioned", condition);
    conditioned_->setChecked(config.conditioned);
    channel_ = new QComboBox(condition);
    channel_->setEditable(true);
    for (const std::string& name : channelNames)
        channel_->addItem(QString::fromStdString(common::Latin1ToUtf8(name)));
    // The edit text is set after filling the list, so a condition name that is not a listed
    // channel is still shown.
    channel_->setEditText(QString::fromStdString(common::Latin1ToUtf8(config.conditionChannel)));
    auto* channelLabel = new QLabel("C&hannel:", condition);
    channelLabel->setBuddy(channel_);
    grid->addWidget(conditioned_, 0, 0, 1, 2);
    grid->addWidget(channelLabel, 1, 0);
    grid->addWidget(channel_, 1, 1);
    // The '&' marks each test's keyboard mnemonic.
    const char* testTexts[4] = {" f(x) &>", " f(x) &<", "f(x)  &=", "f(x) &!="};
    const STest* tests[4] = {&config.greater, &config.less, &config.equal, &config.notEqual};
    for (int i = 0; i < 4; ++i) {
        testChecks_[i] = new QCheckBox(testTexts[i], condition);
        testChecks_[i]->setChecked(tests[i]->on);
        testEdits_[i] = new QLineEdit(QString::fromStdString(TestValueText(tests[i]->value)), condition);
        grid->addWidget(testChecks_[i], 2 + i, 0);
        grid->addWidget(testEdits_[i], 2 + i, 1);
        connect(testChecks_[i], &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    }
    layout->addWidget(condition);
    connect(conditioned_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    UpdateEnabled();
}

void CDlgHistogram::UpdateEnabled() {
    const bool on = conditioned_->isChecked();
    channel_->setEnabled(on);
    for (int i = 0; i < 4; ++i) {
        testChecks_[i]->setEnabled(on);
        testEdits_[i]->setEnabled(on && testChecks_[i]->isChecked());
    }
}

// Works on a copy, so a failure partway through leaves config_ as it was.
bool CDlgHistogram::Collect() {
    SHistogramConfig c = config_;
    auto number = [&](QLineEdit* edit, const char* field, double& out) {
        if (ParseNumberText(edit->text(), out)) return true;
        ui_.Message(std::string("\"") + field + "\" needs a number.", "Histogram Chart Parameter Definition",
                    common::EButtons::Ok, common::EIcon::Error);
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    if (!number(bottom_, "Range", c.bottom) || !number(top_, "To", c.top)) return false;
    bool ok = false;
    // The range 1 to 65535 matches the 16-bit type the count is stored in.
    const int bars = bars_->currentText().trimmed().toInt(&ok);
    if (!ok || bars < 1 || bars > 65535) {
        ui_.Message("\"Number of bars\" needs a whole number from 1 to 65535.",
                    "Histogram Chart Parameter Definition", common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    c.bars = static_cast<std::uint16_t>(bars);
    c.differential = differential_->isEnabled() && differential_->isChecked();
    c.conditioned = conditioned_->isChecked();
    // A name that cannot be converted to Latin-1 is stored in its UTF-8 form.
    c.conditionChannel = common::Utf8ToLatin1(channel_->currentText().trimmed().toStdString())
                             .value_or(channel_->currentText().trimmed().toStdString());
    STest* tests[4] = {&c.greater, &c.less, &c.equal, &c.notEqual};
    const char* names[4] = {"f(x) >", "f(x) <", "f(x) =", "f(x) !="};
    for (int i = 0; i < 4; ++i) {
        tests[i]->on = testChecks_[i]->isChecked();
        // An unchecked test keeps its previous value; a checked one is parsed as a double and
        // narrowed to float.
        double v = tests[i]->value;
        if (tests[i]->on && !number(testEdits_[i], names[i], v)) return false;
        tests[i]->value = static_cast<float>(v);
    }
    config_ = c;
    return true;
}

// Only OK comes here; Cancel closes without collecting, so config_ keeps the values it was given.
void CDlgHistogram::accept() {
    if (Collect()) QDialog::accept();
}

}  // namespace kestomir::histogram
