#pragma once
// The search dialog: every variables page and every variable the variables pages create, found by a
// part of its name. The rows and the stepping search are CSearchList's; the list view reads them
// through a table model instead of copying them into items.
#include <QAbstractTableModel>
#include <QDialog>
#include <map>
#include <optional>
#include <string>

#include "vantor/pages/SearchList.h"

class QLineEdit;
class QTableView;
class QToolButton;

namespace vantor::app {

inline constexpr const char* kSearchForText = "Search for:";
inline constexpr int kSearchColumnWidth = 250;

// The rows of a CSearchList as a five-column table.
class CSearchTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit CSearchTableModel(const pages::CSearchList& list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), list_(list) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const pages::CSearchList& list_;
};

class CSearchDialog final : public QDialog {
    Q_OBJECT
  public:
    CSearchDialog(const std::multimap<std::string, pages::SSearchEntry>& index, QWidget* parent = nullptr);

    // The search button: from the row after the marked one to the next match.
    void Search();
    // The row OK or a double-click chose; empty after Cancel or while none was chosen.
    const std::optional<pages::SSearchEntry>& Chosen() const { return chosen_; }
    const pages::CSearchList& List() const { return list_; }

    QLineEdit* SearchEdit() const { return edit_; }
    QTableView* ListView() const { return view_; }
    QToolButton* SearchButton() const { return button_; }

    void accept() override;
    void reject() override;

  private:
    void MarkRow(int row);

    pages::CSearchList list_;
    CSearchTableModel* model_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QTableView* view_ = nullptr;
    QToolButton* button_ = nullptr;
    std::optional<pages::SSearchEntry> chosen_;
    bool marking_ = false;
};

}  // namespace vantor::app
