/*
 * Builds a read-only dialog listing statistics for a set of lap channels over one chart range.
 * Three fields at the top show the window title and the range's two ends; a flat tree below has
 * one row per lap channel. StatisticsRow supplies each row, and the cells are placed in the same
 * order as the column titles.
 */
#include "kestomir/numbers/StatisticsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/Latin1.h"

namespace kestomir::numbers {

namespace {

// Recording texts are 8-bit, so they are converted to UTF-8 before QString reads them.
QString Shown(const std::string& latin1) { return QString::fromStdString(common::Latin1ToUtf8(latin1)); }

QLineEdit* ReadOnly(const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

CStatisticsDialog::CStatisticsDialog(const std::string& documentTitle,
                                     const std::vector<const recording::CLapData*>& lapChannels,
                                     const SChartRange& range, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Statistic Info");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // For a whole-lap range, AxisRangeTexts returns empty strings, leaving both range fields
    // blank.
    const auto [minText, maxText] = AxisRangeTexts(range);
    window_ = ReadOnly(QString::fromStdString(documentTitle), this);
    min_ = ReadOnly(QString::fromStdString(minText), this);
    max_ = ReadOnly(QString::fromStdString(maxText), this);
    form->addRow("Window", window_);
    form->addRow("X Axis Min.", min_);
    form->addRow("X Axis Max.", max_);
    layout->addLayout(form);

    report_ = new QTreeWidget(this);
    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    // Each entry pairs a column title with its starting width in pixels; the array's order sets
    // the column order.
    const struct {
        const char* title;
        int width;
    } columns[] = {{"Channel", 55}, {"Track", 60},   {"Event", 60}, {"Date", 70}, {"Lap", 30},
                   {"Driver", 40},  {"Vehicle", 40}, {"Min", 50},   {"Max", 50},  {"Avr", 50}};
    QStringList titles;
    for (const auto& c : columns) titles << c.title;
    report_->setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
        report_->setColumnWidth(i, columns[i].width);
        report_->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Null entries are skipped, so the tree has one row per non-null lap, in the order given.
    for (const recording::CLapData* lap : lapChannels) {
        if (lap == nullptr) continue;
        const SStatisticsRow row = StatisticsRow(*lap, range);
        auto* item = new QTreeWidgetItem(report_);
        // The cells must keep the columns' order. Only the texts taken from the recording are
        // converted; the date, lap and figures are used as they are.
        const QString cells[] = {Shown(row.channel),
                                 Shown(row.track),
                                 Shown(row.event),
                                 QString::fromStdString(row.date),
                                 QString::fromStdString(row.lap),
                                 Shown(row.driver),
                                 Shown(row.vehicle),
                                 QString::fromStdString(row.minimum),
                                 QString::fromStdString(row.maximum),
                                 QString::fromStdString(row.average)};
        for (int i = 0; i < static_cast<int>(std::size(cells)); ++i) item->setText(i, cells[i]);
    }
    // A stretch factor of 1 gives the tree all the extra height when the dialog grows.
    layout->addWidget(report_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(620, 320);
}

}  // namespace kestomir::numbers
