// Numbers in files, scripts and wire texts keep their decimal point under a comma-decimal locale, once a
// program has made its Qt application object (which takes the whole locale from the environment).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommaLocale.h"
#include "common/NumericLocale.h"

namespace {

std::string Printed(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

TEST(NumericLocale, NumbersKeepTheirPointAfterTheApplicationTakesACommaLocale) {
    QTemporaryDir scratch;
    const commalocale::SCommaLocale comma = commalocale::FindOrMake(scratch.path().toStdString());
    if (!comma.Ok()) GTEST_SKIP() << comma.problem;
    ::setenv("LC_ALL", comma.name.c_str(), 1);
    if (!comma.locPath.empty()) ::setenv("LOCPATH", comma.locPath.c_str(), 1);
    {
        int argc = 1;
        char name[] = "numeric_locale_test";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        // What every program meets: the application object switched numbers to the comma.
        ASSERT_EQ(Printed(0.5), "0,500000") << "the comma locale did not take effect";

        common::UseCNumericLocale();
        EXPECT_EQ(Printed(0.5), "0.500000");
        EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
        EXPECT_EQ(std::to_string(1.25), "1.250000");
        EXPECT_EQ(QLocale().toString(2.5), "2.5");
        bool ok = false;
        EXPECT_EQ(QLocale().toDouble(QStringLiteral("0.25"), &ok), 0.25);
        EXPECT_TRUE(ok);
        EXPECT_EQ(QString::asprintf("%.2f", 1.5), "1.50");
        // Only the numbers: texts keep the user's locale.
        EXPECT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");
    }
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LC_ALL");
    ::unsetenv("LOCPATH");
}

}  // namespace
