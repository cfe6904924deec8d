/*
 * Switches C library and Qt number formatting to the C locale.
 */
#include "common/NumericLocale.h"

#include <QLocale>
#include <clocale>

namespace common {

void UseCNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

}  // namespace common
