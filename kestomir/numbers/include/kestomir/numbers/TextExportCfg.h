#pragma once
// "Export Options": the column order of the chosen channels, the three parts to include and the
// separator; "OK" asks for the file and writes the export with a progress box. A file that cannot be
// written is reported and the dialog stays open, so the user can choose another.
#include <QDialog>
#include <QLabel>
#include <vector>

#include "kestomir/numbers/TextExport.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace common {
class IUserInteraction;
}

namespace kestomir::numbers {

// The progress box: no caption, one centred text.
class CWorkInProgress : public QDialog {
  public:
    explicit CWorkInProgress(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QLabel* Text() const { return text_; }

  private:
    QLabel* text_;
};

class CTextExportCfg : public QDialog {
  public:
    // lapPositions: the selected laps' positions in the lap table; channels: the chosen names in their order.
    CTextExportCfg(recording::CDataFile& file, std::vector<int> lapPositions,
                   const std::vector<std::string>& channels, common::IUserInteraction& ui,
                   QWidget* parent = nullptr);

    QListWidget* Channels() const { return list_; }
    QPushButton* UpButton() const { return up_; }
    QPushButton* DownButton() const { return down_; }
    QCheckBox* LapInformation() const { return lapInfo_; }
    QCheckBox* ChannelNames() const { return names_; }
    QCheckBox* TimeColumn() const { return time_; }
    QComboBox* Separator() const { return separator_; }
    STextExportOptions Options() const;

    void MoveSelected(int by);
    // "OK": asks for the file, writes it; closes the dialog when written.
    void Export();
    // How channels load; the recorded channels by default. The program plugs in its math channels here.
    CTextExport::Loader loader;
    // The last progress text shown (for tests).
    const QString& LastProgress() const { return lastProgress_; }

  private:
    void UpdateButtons();

    recording::CDataFile& file_;
    std::vector<int> laps_;
    common::IUserInteraction& ui_;
    QListWidget* list_;
    QPushButton *up_, *down_;
    QCheckBox *lapInfo_, *names_, *time_;
    QComboBox* separator_;
    QString lastProgress_;
};

}  // namespace kestomir::numbers
