/*
 * Shows a search dialog over a table of entries. A five-column model reads rows from list_, which
 * is built from the given index, and a text box with a find button moves a marked row through it.
 * list_ holds the mark: MarkRow moves the view's selection to match it, and a selection made by
 * the user updates it. OK accepts only with a marked row and stores that row in chosen_; Cancel
 * clears it.
 */
#include "vantor/app/SearchDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantor::app {

namespace {

// A magnifying glass.
QIcon SearchIcon() {
    // Drawn at run time into a transparent 20 by 20 pixmap as a ring with a round-capped handle.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 72, 88), 2.2));
    p.setBrush(QColor(200, 225, 245));
    p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
    p.setPen(QPen(QColor(60, 72, 88), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
    return QIcon(pm);
}

}  // namespace

// A flat table: only the invisible root has children.
int CSearchTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.Size());
}

int CSearchTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

// Rows past the list's size give an empty value and never reach Cell.
QVariant CSearchTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(list_.Size()))
        return {};
    return QString::fromStdString(list_.Cell(static_cast<std::size_t>(index.row()), index.column()));
}

QVariant CSearchTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 5) return {};
    // Titles come from the shared pages column table; section is checked against the same five
    // columns.
    return QString::fromLatin1(pages::kSearchColumnTitles[section]);
}

CSearchDialog::CSearchDialog(const std::multimap<std::string, pages::SSearchEntry>& index, QWidget* parent)
    : QDialog(parent), list_(index) {
    setObjectName("SearchDialog");
    setWindowTitle("Search");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(kSearchForText, this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName("SearchEdit");
    edit_->setProperty("controlId", 1255);
    row->addWidget(edit_, 1);
    button_ = new QToolButton(this);
    button_->setObjectName("SearchButton");
    button_->setProperty("controlId", 1138);
    button_->setIcon(SearchIcon());
    button_->setIconSize(QSize(20, 20));
    button_->setToolTip("Find the next entry holding the text");
    row->addWidget(button_);
    layout->addLayout(row);

    model_ = new CSearchTableModel(list_, this);
    view_ = new QTableView(this);
    view_->setObjectName("SearchList");
    view_->setProperty("controlId", 1253);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->setVisible(false);
    // Rows of one height: the view never measures 20,000 rows one by one.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setDefaultSectionSize(kSearchColumnWidth);
    view_->horizontalHeader()->setStretchLastSection(false);
    view_->setWordWrap(false);
    view_->setMinimumSize(900, 360);
    layout->addWidget(view_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSearchDialog::reject);
    // Enter in the edit searches; OK stays with its button and the list's double-click.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);

    connect(button_, &QToolButton::clicked, this, &CSearchDialog::Search);
    connect(edit_, &QLineEdit::returnPressed, this, &CSearchDialog::Search);
    // Editing the text drops the mark, so OK does nothing until a new search or a new pick.
    connect(edit_, &QLineEdit::textEdited, this, [this] { MarkRow(-1); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Skipped while MarkRow moves the selection itself, so the row it just marked is
                // not written back.
                if (!marking_) list_.Mark(current.isValid() ? current.row() : -1);
            });
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // Marked before accept, which reads the mark to pick the row.
        list_.Mark(index.row());
        accept();
    });
    edit_->setFocus();
}

// Row -1 clears both the mark and the selection; marking_ stops the currentRowChanged handler from
// echoing the change.
void CSearchDialog::MarkRow(int row) {
    marking_ = true;
    list_.Mark(row);
    if (row < 0) {
        view_->clearSelection();
        // An invalid index with Clear drops the current row too, not only the selection.
        view_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    } else {
        const QModelIndex index = model_->index(row, 0);
        view_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view_->scrollTo(index);
    }
    marking_ = false;
}

void CSearchDialog::Search() {
    // A miss gives -1, which clears the mark; a hit selects the row, scrolls to it and moves focus
    // to the list.
    const int found = list_.FindNext(edit_->text().toStdString());
    MarkRow(found);
    if (found >= 0) view_->setFocus();
}

void CSearchDialog::accept() {
    const int marked = list_.Marked();
    if (marked < 0) return;  // nothing chosen: OK does nothing
    // Stored before the dialog closes; reject resets it, so after Cancel chosen_ holds nothing.
    chosen_ = list_.Row(static_cast<std::size_t>(marked));
    QDialog::accept();
}

void CSearchDialog::reject() {
    chosen_.reset();
    QDialog::reject();
}

}  // namespace vantor::app
