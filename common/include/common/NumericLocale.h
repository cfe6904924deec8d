#pragma once
// Numbers in files, scripts and wire texts are written and read with a decimal point, whatever the user's
// locale. Qt's application object takes the whole locale from the environment (setlocale(LC_ALL, "")), after
// which printf's "%f" writes "0,5" and strtod stops at the point under a comma-decimal locale; so every
// program calls this once, right after constructing its Q*Application, or at the start when it has none.
// Texts, sorting and character classes keep the user's locale.
namespace common {

void UseCNumericLocale();

}  // namespace common
