#pragma once
// The "Constants" page of "Mathematic Setup": the constants in a combo, "&New", "&Delete", "&Value:",
// "&Comment:" and "&Save". The decisions are the model's.
#include <QWidget>
#include <string>
#include <vector>

#include "kestomir/mathui/MathSetupModel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kestomir::mathui {

class CMathSetupConstantsPage : public QWidget {
  public:
    explicit CMathSetupConstantsPage(CMathSetupModel& model, QWidget* parent = nullptr);

    QComboBox* Choice() const { return choice_; }
    QLineEdit* Value() const { return value_; }
    QLineEdit* Comment() const { return comment_; }
    QPushButton* Button(const char* objectName) const;

    void Refresh(const std::string& name = {});
    std::string CurrentName() const;
    void New();
    void Delete();
    bool Save();

  private:
    void ShowFields();

    CMathSetupModel& model_;
    std::vector<std::string> names_;
    QComboBox* choice_;
    QLineEdit *value_, *comment_;
};

}  // namespace kestomir::mathui
