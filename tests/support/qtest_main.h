// QTEST_MAIN for our widget tests: the same offscreen environment and fresh
// XDG folders as the GoogleTest binaries.
#pragma once

#include <QApplication>
#include <QTest>

#include "qt_test_env.h"

#define Q7N_QTEST_MAIN(TestObject)                                                                           \
    int main(int argc, char** argv) {                                                                        \
        TestEnv::Prepare();                                                                                  \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
