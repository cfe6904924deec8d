#pragma once
// The "Chart" tab: where the chosen laps and channels go.
#include <QWidget>
#include <vector>

#include "kestomir/model/FileManagerModel.h"

class QRadioButton;

namespace kestomir::app {

class CFileManagerDestination : public QWidget {
  public:
    explicit CFileManagerDestination(QWidget* parent = nullptr);
    model::EDestination Destination() const;
    void SetDestination(model::EDestination destination);

  private:
    std::vector<QRadioButton*> buttons_;
};

}  // namespace kestomir::app
