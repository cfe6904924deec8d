#pragma once
// The seven 16x16 icons of the page tree, drawn in code (index = EPageImage).
#include <QIcon>

namespace vantor::pages {

QIcon PageTreeIcon(int image);

}  // namespace vantor::pages
