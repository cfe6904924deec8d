#pragma once
// "Displaying File Differences": the two collected texts side by side in two grids that scroll
// together, differing cells coloured, rows without differences hidden unless "Show &All" is on,
// and the comparison saved as CSV.
#include <QDialog>
#include <string>

#include "common/UserInteraction.h"
#include "vantor/compare/CompareDecision.h"
#include "vantor/compare/CompareGrid.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace vantor::compare {

class CCompareGridModel;

class CCompareResultsDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Displaying File Differences";
    static constexpr const char* kIdenticalText = "Maps are identical - no differences found.";
    static constexpr const char* kNoDifferencesCaption = "No Differences Found";
    static constexpr const char* kOpenErrorCaption = "File Open Error";
    static constexpr const char* kSaveTitle = "Choose CSV file to Save";
    static constexpr const char* kSaveFilter = "Supported Files Types(*.csv)";
    static constexpr const char* kNoSaveNameText = "Please choose a filename to Save As CSV";
    static constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

    // firstCsv and secondCsv are the collected texts' files; firstCal and secondCal the
    // calibrations' paths shown as captions.
    CCompareResultsDialog(std::string firstCsv, std::string secondCsv, std::string firstCal,
                          std::string secondCal, common::IUserInteraction& ui, QWidget* parent = nullptr);
    ~CCompareResultsDialog() override;

    // Reads both files and decides; the identical-files message when nothing differs.
    void Load();
    // The same from texts (no files).
    void LoadTexts(const std::string& first, const std::string& second);

    void SetShowAll(bool on);
    // "Save CSV": asks for the file and writes the comparison of the shown rows.
    bool SaveCsv();
    bool SaveCsvTo(const std::string& path);

    const CCompareDecision& Decision() const { return decision_; }
    QTableView* LeftGrid() const { return left_; }
    QTableView* RightGrid() const { return right_; }
    QPushButton* SaveButton() const { return save_; }
    QLabel* IdenticalLabel() const { return identical_; }
    QCheckBox* ShowAllBox() const { return showAll_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool ReadFile(const std::string& path, std::string& text);
    void Decide();
    void Finish();

    std::string firstCsv_, secondCsv_, firstCal_, secondCal_;
    common::IUserInteraction& ui_;
    CCompareGrid leftGrid_, rightGrid_;
    CCompareDecision decision_;
    CCompareGridModel* leftModel_ = nullptr;
    CCompareGridModel* rightModel_ = nullptr;
    QLabel* leftCaption_ = nullptr;
    QLabel* rightCaption_ = nullptr;
    QTableView* left_ = nullptr;
    QTableView* right_ = nullptr;
    QCheckBox* showAll_ = nullptr;
    QLabel* identical_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace vantor::compare
