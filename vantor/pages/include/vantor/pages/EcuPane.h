#pragma once
// The "ECU" pane: the page tree above, the help view below, split at HelpViewTop.
#include <QPlainTextEdit>
#include <QSplitter>
#include <QWidget>

#include "vantor/pages/ViewTree.h"

namespace common {
class ISettingsStore;
}

namespace vantor::pages {

class CEcuPane : public QWidget {
    Q_OBJECT
  public:
    CEcuPane(common::ISettingsStore& settings, QWidget* parent = nullptr);

    CViewTree& Tree() { return *tree_; }
    QPlainTextEdit& HelpView() { return *help_; }
    void SetHelpText(const std::string& text);
    std::string HelpText() const;

    // Height of the tree for a pane height and the HelpViewTop setting: the setting (at most the pane
    // height minus 20) when it is not 0, otherwise 80 % of the pane.
    static int TreeHeightFor(int paneHeight, int helpViewTop);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ApplySplit();
    common::ISettingsStore& settings_;
    QSplitter* splitter_;
    CViewTree* tree_;
    QPlainTextEdit* help_;
    bool applying_ = false;
};

}  // namespace vantor::pages
