/*
 * Tests QtFileFilter, which puts a space before the pattern list and separates the patterns with
 * spaces instead of commas or semicolons; ";;" between filters is kept.
 */
#include <gtest/gtest.h>

#include "common/QtUserInteraction.h"

using common::QtFileFilter;

TEST(QtFileFilter, ProgramFilterTextsBecomeQtFilters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Supported File Types(*.cal,*.bin)", "Supported File Types (*.cal *.bin)"},
        {"Supported Files Types(*.cal)", "Supported Files Types (*.cal)"},
        {"Variables (*.csv);;All files (*)", "Variables (*.csv);;All files (*)"},
        {"Logs(*.dtt; *.DTT)", "Logs (*.dtt *.DTT)"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QtFileFilter(c.in).toStdString(), c.out) << c.in;
}
