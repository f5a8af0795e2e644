// Test names for table rows whose rule is written as a sentence: the same
// rule always gives the same short name, so `ctest -R` and timing history
// can follow a row from run to run.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

// Each word capitalised, everything but letters and digits dropped:
// "empty file: empty tape" gives "EmptyFileEmptyTape".
inline std::string RuleName(std::string_view rule) {
    std::string name;
    bool wordStart = true;
    for (const char c : rule) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && std::isalnum(byte)) {
            name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows with a `rule`.
struct NamedByRule {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return RuleName(info.param.rule);
    }
};
