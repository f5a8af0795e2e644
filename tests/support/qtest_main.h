// QTEST_MAIN for our widget tests: the same offscreen environment, fresh
// XDG folders and installed key table as the GoogleTest binaries.
#pragma once

#include <QApplication>
#include <QTest>

#include "key_table/executor_table.h"
#include "qt_test_env.h"

// Defines main for a QtTest object in the order the environment needs: TestEnv::Prepare runs
// before any Qt object exists and the key table is installed before the test object is made. The
// application is pinned to 96 dpi. QTEST_SET_MAIN_SOURCE_PATH lets QFINDTESTDATA find files next
// to the test's source. The exit status is what QTest::qExec returns, which is non-zero when any
// test function failed.
#define Q7N_QTEST_MAIN(TestObject)                                                                           \
    int main(int argc, char** argv) {                                                                        \
        TestEnv::Prepare();                                                                                  \
        KeyTable::Install();                                                                                 \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
