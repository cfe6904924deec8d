#pragma once
// The skeleton of the library selection dialogs: what can be picked on the left, what is picked on the
// right, "-->" and "<--" between them and "Edit", "Save", "Cancel" below. The subclass holds the rules.
#include <QDialog>
#include <string>
#include <vector>

class QGridLayout;
class QListWidget;
class QPushButton;

namespace common {

class CTwoListDialog : public QDialog {
    Q_OBJECT
  public:
    // Captions above the lists and the lists' object names (tests and screenshots find them by name).
    struct SNames {
        const char* availableCaption;
        const char* selectedCaption;
        const char* availableList;
        const char* selectedList;
    };

    QListWidget* AvailableList() const { return available_; }
    QListWidget* SelectedList() const { return selected_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* EditButton() const { return edit_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* CancelButton() const { return cancel_; }

    // "-->" and a double click on the left list; "<--" and a double click on the right one.
    virtual void AddSelected() = 0;
    virtual void RemoveSelected() = 0;
    virtual void EditSelected() = 0;
    virtual void Save() = 0;

  protected:
    CTwoListDialog(const SNames& names, QWidget* parent);
    QGridLayout* Grid() const { return grid_; }
    // Refills both lists without telling the subclass's row handlers: the rows it tracks are its own.
    void ShowLists(const std::vector<std::string>& available, const std::vector<std::string>& selected);
    // The same, then makes the given rows current, still unannounced.
    void ShowLists(const std::vector<std::string>& available, const std::vector<std::string>& selected,
                   int availableRow, int selectedRow);

  private:
    void Refill(const std::vector<std::string>& available, const std::vector<std::string>& selected);
    QListWidget* available_ = nullptr;
    QListWidget* selected_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QGridLayout* grid_ = nullptr;
};

}  // namespace common
