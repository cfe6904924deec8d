#pragma once
// The program's looks: nine palettes on Qt's styles, chosen with the commands 11210 to 11218 for the
// rest of a run. Every start uses the program's own look again, so the choice is never stored.
#include <QString>

class QApplication;

namespace vantor::app {

class CLooks {
  public:
    static constexpr int kCount = 9;
    static constexpr int kProgramLook = 0;  // the program's own
    static constexpr int kDarkLook = 4;

    // The menu text of a look (0 .. kCount-1).
    static QString Name(int look);
    // Style, palette and font of the whole application.
    static void Apply(QApplication& app, int look);
};

}  // namespace vantor::app
