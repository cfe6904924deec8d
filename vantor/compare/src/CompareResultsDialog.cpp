/*
 * Builds the results window from two table views over two grid models, one per side. Both models
 * are coloured from the same decision, so the two sides show the same rows. LoadTexts parses both
 * texts, decides, then reports the outcome, and toggling Show All decides again and re-hides rows.
 * Saving always writes the view with Show All off: it switches the box off for the write and back
 * on afterwards. Widgets are placed by hand in resizeEvent rather than by a layout.
 */
#include "vantor/compare/CompareResultsDialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <filesystem>

#include "common/SafeFile.h"
#include "vantor/compare/CompareGridModel.h"

namespace vantor::compare {

namespace {

// Read-only, unwrapped grids with fixed 20-pixel rows and 70-pixel columns the user can resize.
QTableView* MakeGrid(QWidget* parent, CCompareGridModel* model) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setWordWrap(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setDefaultSectionSize(70);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return view;
}

// The identical-files message names each calibration without its folder.
std::string FileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

CCompareResultsDialog::CCompareResultsDialog(std::string firstCsv, std::string secondCsv,
                                             std::string firstCal, std::string secondCal,
                                             common::IUserInteraction& ui, QWidget* parent)
    : QDialog(parent),
      firstCsv_(std::move(firstCsv)),
      secondCsv_(std::move(secondCsv)),
      firstCal_(std::move(firstCal)),
      secondCal_(std::move(secondCal)),
      ui_(ui) {
    setWindowTitle(kTitle);
    leftModel_ = new CCompareGridModel(leftGrid_, this);
    rightModel_ = new CCompareGridModel(rightGrid_, this);
    leftCaption_ = new QLabel(QString::fromStdString(firstCal_), this);
    rightCaption_ = new QLabel(QString::fromStdString(secondCal_), this);
    left_ = MakeGrid(this, leftModel_);
    right_ = MakeGrid(this, rightModel_);
    // Scrolling one grid scrolls the other to the same place.
    for (auto [from, to] : {std::pair{left_, right_}, std::pair{right_, left_}}) {
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(from->horizontalScrollBar(), &QScrollBar::valueChanged, to->horizontalScrollBar(),
                &QScrollBar::setValue);
    }
    showAll_ = new QCheckBox("Show &All", this);
    connect(showAll_, &QCheckBox::toggled, this, [this] { Decide(); });
    identical_ = new QLabel(kIdenticalText, this);
    identical_->hide();
    save_ = new QPushButton("Save CSV", this);
    connect(save_, &QPushButton::clicked, this, [this] { SaveCsv(); });
    close_ = new QPushButton("Close", this);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    // The full height of the desktop's work area.
    int height = 700;
    if (QScreen* screen = QGuiApplication::primaryScreen()) height = screen->availableGeometry().height();
    resize(1000, std::max(height, 300));
}

CCompareResultsDialog::~CCompareResultsDialog() = default;

bool CCompareResultsDialog::ReadFile(const std::string& path, std::string& text) {
    std::vector<std::uint8_t> bytes;
    if (!common::ReadWholeFile(path, bytes, kMaxFileBytes)) {
        ui_.Message("Cannot open file: " + path, kOpenErrorCaption, common::EButtons::Ok,
                    common::EIcon::Error);
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

void CCompareResultsDialog::Load() {
    std::string first, second;
    // A file that cannot be read is compared as empty text after its message, so that side parses
    // to one empty row.
    ReadFile(firstCsv_, first);
    ReadFile(secondCsv_, second);
    LoadTexts(first, second);
}

void CCompareResultsDialog::LoadTexts(const std::string& first, const std::string& second) {
    leftGrid_.Parse(first);
    rightGrid_.Parse(second);
    Decide();
    Finish();
}

void CCompareResultsDialog::Decide() {
    // decision_ is replaced in place, so the pointer both models keep stays valid. SetDecision
    // resets both models before any rows are hidden.
    decision_ = CCompareDecision::Decide(leftGrid_, rightGrid_, showAll_->isChecked());
    leftModel_->SetDecision(&decision_);
    rightModel_->SetDecision(&decision_);
    // One hide per row: row heights set one by one grow quadratically with the row count.
    for (QTableView* view : {left_, right_}) {
        view->setUpdatesEnabled(false);
        for (int r = 0; r < decision_.Rows(); ++r) view->setRowHidden(r, !decision_.RowShown(r));
        view->setUpdatesEnabled(true);
    }
}

void CCompareResultsDialog::Finish() {
    const bool differ = decision_.Differences() > 0;
    // Saving is offered only when at least one cell differs.
    save_->setEnabled(differ);
    identical_->setVisible(!differ);
    if (!differ) {
        ui_.Message(FileNameOnly(firstCal_) + " and " + FileNameOnly(secondCal_) + " are identical",
                    kNoDifferencesCaption, common::EButtons::Ok, common::EIcon::Information);
    }
}

void CCompareResultsDialog::SetShowAll(bool on) { showAll_->setChecked(on); }

bool CCompareResultsDialog::SaveCsvTo(const std::string& path) {
    const bool wasAll = showAll_->isChecked();
    // setChecked emits toggled, which runs Decide, so the CSV is built from a decision made with
    // Show All off. Restoring the box afterwards decides again.
    if (wasAll) SetShowAll(false);
    const bool ok =
        common::WriteFileAtomically(path, std::string_view(decision_.CsvText(leftGrid_, rightGrid_)));
    if (wasAll) SetShowAll(true);
    return ok;
}

bool CCompareResultsDialog::SaveCsv() {
    std::string path = ui_.SaveFile(kSaveTitle, {}, kSaveFilter);
    if (path.empty()) {
        // An empty name, as when the dialog is cancelled, shows a prompt and saves nothing.
        ui_.Message(kNoSaveNameText, "", common::EButtons::Ok, common::EIcon::None);
        return false;
    }
    // Example: "diff" becomes "diff.csv", while "diff.txt" is kept as given.
    if (std::filesystem::path(path).extension().empty()) path += ".csv";
    return SaveCsvTo(path);
}

void CCompareResultsDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Each side takes half the width. At w 1000 the grids are 486 wide at x 7 and x 507, and the
    // captions are 466 wide.
    const int half = std::max(w / 2 - 34, 50);
    leftCaption_->setGeometry(7, 7, half, 15);
    rightCaption_->setGeometry(w / 2 + 7, 7, half, 15);
    // Grids start at y 32, below the captions, and leave 43 pixels at the bottom for the button
    // row. At h 700 they are 625 high, and never less than 40.
    const int gridHeight = std::max(h - 43 - 32, 40);
    left_->setGeometry(7, 32, w / 2 - 14, gridHeight);
    right_->setGeometry(w / 2 + 7, 32, w / 2 - 14, gridHeight);
    const int y = h - 34;
    showAll_->setGeometry(7, y, 80, 24);
    identical_->setGeometry(95, y, std::max(w - 95 - 160, 50), 24);
    close_->setGeometry(w - 57, y, 50, 26);
    save_->setGeometry(w - 57 - 97, y, 90, 26);
}

}  // namespace vantor::compare
