#pragma once
// The "Data" tab: the laps with their times and the channels of the chosen recording.
#include <QWidget>
#include <string>
#include <vector>

class QListWidget;

namespace kestomir::app {

class CFileManagerDialog;

class CFileManagerLapChan : public QWidget {
  public:
    explicit CFileManagerLapChan(CFileManagerDialog& dialog);
    QListWidget* Laps() const { return laps_; }
    QListWidget* Channels() const { return channels_; }
    void Refresh();
    std::vector<int> SelectedLaps() const;
    std::vector<std::string> SelectedLoadNames() const;
    // Long names of the selected recorded channels, remembered for the next time.
    std::vector<std::string> SelectedLongNames() const;
    void DeleteLap();
    void AppendLap();

  private:
    CFileManagerDialog& dialog_;
    QListWidget* laps_;
    QListWidget* channels_;
};

}  // namespace kestomir::app
