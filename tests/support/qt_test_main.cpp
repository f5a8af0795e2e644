// main() of the front end's GoogleTest binary: one QApplication for all
// tests, offscreen, with fresh XDG folders.
#include <gtest/gtest.h>

#include <QApplication>

#include "qt_test_env.h"

int main(int argc, char** argv) {
    TestEnv::Prepare();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
