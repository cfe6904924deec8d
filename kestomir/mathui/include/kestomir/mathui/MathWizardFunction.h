#pragma once
// The wizard's function page: the categories, the functions of the chosen category, and the chosen
// function's "Function Syntax" and "Description", with what the language leaves open below them.
#include <QWidget>

#include "kestomir/math/BuiltinFunctions.h"

class QLabel;
class QListWidget;

namespace kestomir::mathui {

class CMathWizardFunction : public QWidget {
  public:
    explicit CMathWizardFunction(QWidget* parent = nullptr);

    QListWidget* Categories() const { return categories_; }
    QListWidget* Functions() const { return functions_; }
    QLabel* Syntax() const { return syntax_; }
    QLabel* Description() const { return description_; }
    // The chosen function, or nullptr.
    const math::SBuiltinFunction* Chosen() const;
    // Chooses a function by name (any letter case) with its category; false when there is none.
    bool Choose(const std::string& name);

  private:
    void ShowCategory();
    void ShowFunction();

    QListWidget *categories_, *functions_;
    QLabel *syntax_, *description_;
};

}  // namespace kestomir::mathui
