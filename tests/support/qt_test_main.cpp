// main() of the front end's GoogleTest binary: one QApplication for all
// tests, offscreen, with fresh XDG folders and the key table installed.
#include <gtest/gtest.h>

#include <QApplication>

#include "key_table/executor_table.h"
#include "qt_test_env.h"

int main(int argc, char** argv) {
    TestEnv::Prepare();
    KeyTable::Install();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
