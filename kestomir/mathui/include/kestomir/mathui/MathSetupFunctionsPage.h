#pragma once
// The "Functions" page of "Mathematic Setup": the stored functions in a combo ("name - comment"), their
// fields, "&New", "&Delete", "&Save" and "&Wizard". The decisions are the model's.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "kestomir/mathui/MathSetupModel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace common {
class IUserInteraction;
}

namespace kestomir::mathui {

class CMathSetupFunctionsPage : public QWidget {
  public:
    CMathSetupFunctionsPage(CMathSetupModel& model, common::IUserInteraction& ui, QWidget* parent = nullptr);

    // The recording's channel long names the wizard offers (none when no recording is at hand).
    std::function<std::vector<std::string>()> channelNames;
    // The constants' names the wizard offers for number arguments.
    std::function<std::vector<std::string>()> constantNames;

    QComboBox* Choice() const { return choice_; }
    QLineEdit* Expression() const { return expression_; }
    QLineEdit* LowLimit() const { return low_; }
    QLineEdit* TopLimit() const { return top_; }
    QLineEdit* Decimals() const { return decimals_; }
    QLineEdit* Unit() const { return unit_; }
    QLineEdit* Comment() const { return comment_; }
    QPushButton* Button(const char* objectName) const;

    // The combo again from the store, choosing name when given (else the first entry).
    void Refresh(const std::string& name = {});
    std::string CurrentName() const;
    void New();
    void Delete();
    // True when written; on a syntax error the expression text is selected.
    bool Save();
    // Runs the wizard and inserts its call at the expression's cursor.
    void OpenWizard();
    void InsertIntoExpression(const std::string& text);

  private:
    void ShowFields();

    CMathSetupModel& model_;
    common::IUserInteraction& ui_;
    std::vector<std::string> names_;
    QComboBox* choice_;
    QLineEdit *expression_, *low_, *top_, *decimals_, *unit_, *comment_;
};

}  // namespace kestomir::mathui
