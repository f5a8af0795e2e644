#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // A comma-decimal locale must not change a single digit the engine
    // writes; tests pin the C locale so that their own helpers agree too.
    std::setlocale(LC_ALL, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
