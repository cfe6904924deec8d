#pragma once
// The wizard's parameter page: one labelled field per argument of the chosen function, each with a button
// that offers channels (channel arguments) or constants (number arguments).
#include <QWidget>
#include <string>
#include <vector>

#include "kestomir/mathui/MathWizardModel.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace kestomir::mathui {

class CMathWizardParams : public QWidget {
  public:
    CMathWizardParams(const CMathWizardModel& model, QWidget* parent = nullptr);

    void SetFunction(const math::SBuiltinFunction* function);
    const math::SBuiltinFunction* Function() const { return function_; }
    int Count() const { return static_cast<int>(fields_.size()); }
    QLabel* Label(int i) const { return labels_.at(static_cast<std::size_t>(i)); }
    QLineEdit* Field(int i) const { return fields_.at(static_cast<std::size_t>(i)); }
    QToolButton* OfferButton(int i) const { return buttons_.at(static_cast<std::size_t>(i)); }
    // What argument i's button offers, and taking one of them into its field.
    std::vector<std::string> Choices(int i) const;
    void Take(int i, const std::string& choice);
    std::vector<std::string> Arguments() const;

  private:
    void Offer(int i);

    const CMathWizardModel& model_;
    const math::SBuiltinFunction* function_ = nullptr;
    QLabel* heading_;
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> fields_;
    std::vector<QToolButton*> buttons_;
};

}  // namespace kestomir::mathui
