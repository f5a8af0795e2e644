// A number through the clipboard: the display's menu, the Edit menu and the
// memory panel copy and paste by one rule.
#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <string>

#include "memory_panel/memory_edits.h"
#include "panel/clipboard_number.h"

namespace {

struct PasteCase {
    const char* rule;
    const char* text; // UTF-8
    std::optional<double> value;
};

// White space around the number is what a copy from a web page, a
// spreadsheet or a word processor brings along; inside it, or anything
// else, the text is not one number.
const PasteCase kPastes[] = {
    {"a plain number", "7", 7},
    {"blanks, a tab and a line break", " \t7\r\n", 7},
    {"a vertical tab and a form feed", "\v7\f", 7},
    {"a no-break space", "\u00a07\u00a0", 7},
    {"a narrow no-break space", "\u202f-7.5", -7.5},
    {"an em space and an ideographic space", "\u20037\u3000", 7},
    {"a line and a paragraph separator", "7\u2028\u2029", 7},
    {"a next-line mark", "\u00857", 7},
    {"the sign, the point and the exponent kept", "\u00a0+3e-4 ", 3e-4},
    {"a no-break space inside: two numbers", "1\u00a0234", std::nullopt},
    {"a zero-width space is no white space", "\u200b7", std::nullopt},
    {"white space alone", "\u00a0 \u2003", std::nullopt},
    {"a grouping comma", "1,234", std::nullopt},
    {"infinity", " inf ", std::nullopt},
};

TEST(ClipboardNumber, ThePastedNumberIsTheOnlyThingBetweenWhiteSpace) {
    for (const PasteCase& c : kPastes) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Gui::PlainNumber(c.text), c.value);
    }
}

TEST(ClipboardNumber, WhiteSpaceIsEveryCharacterWithUnicodesWhiteSpacePropertyAndNoOther) {
    // Unicode's White_Space list, written out here so that the toolkit's
    // idea of white space is checked against it.
    const char16_t whiteSpace[] = {
        0x0009, 0x000a, 0x000b, 0x000c, 0x000d, 0x0020, 0x0085, 0x00a0, 0x1680,
        0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
        0x2009, 0x200a, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000,
    };
    // Invisible or separating, yet no white space: a number beside one is
    // refused.
    const char16_t noWhiteSpace[] = {0x0000, 0x001c, 0x001f, 0x180e, 0x200b, 0x2060, 0xfeff};
    const auto around = [](char16_t c) { return (QChar(c) + QStringLiteral("7") + QChar(c)).toStdString(); };
    for (const char16_t c : whiteSpace) {
        EXPECT_EQ(Gui::PlainNumber(around(c)), 7.0) << std::hex << static_cast<unsigned>(c);
    }
    for (const char16_t c : noWhiteSpace) {
        EXPECT_EQ(Gui::PlainNumber(around(c)), std::nullopt) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(ClipboardNumber, TheDisplayAndTheMemoryPanelTakeTheSameTexts) {
    for (const PasteCase& c : kPastes) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Gui::ClipboardNumber(QString::fromUtf8(c.text)), c.value)
            << "the display and the Edit menu";
        EXPECT_EQ(MemoryEdits::ParsePastedNumber(c.text), c.value) << "the memory panel";
    }
}

// The smallest double written out in full with white space up to the
// longest text still read, then one blank more, and megabytes of digits:
// the last two are refused by their length alone, on both paths.
TEST(ClipboardNumber, ATextLongerThanAnyNumberIsRefused) {
    const std::string tiny = "0." + std::string(323, '0') + "4940656458412465";
    const std::string longest = tiny + std::string(Gui::kLongestNumberText - tiny.size(), ' ');
    const std::string tooLong = longest + ' ';
    const std::string sevens(8'000'000, '7');
    EXPECT_EQ(Gui::ClipboardNumber(QString::fromStdString(longest)), 4.9406564584124654e-324);
    EXPECT_EQ(MemoryEdits::ParsePastedNumber(longest), 4.9406564584124654e-324);
    for (const std::string* text : {&tooLong, &sevens}) {
        EXPECT_EQ(Gui::ClipboardNumber(QString::fromStdString(*text)), std::nullopt) << text->size();
        EXPECT_EQ(MemoryEdits::ParsePastedNumber(*text), std::nullopt) << text->size();
    }
}

TEST(ClipboardNumber, TheDisplayAndTheMemoryPanelCopyTheSameText) {
    struct Case {
        const char* rule;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"a whole number", 1234, "1234"},
        {"a point, never a comma", -1234.5, "-1234.5"},
        {"the shortest text that reads back", 0.1 + 0.2, "0.30000000000000004"},
        {"an exponent where it is shorter", 1e20, "1e+20"},
        {"zero", 0.0, "0"},
        {"minus zero, shown as 0, copied as 0", -0.0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Gui::ClipboardText(c.value), QString::fromUtf8(c.text)) << "the display and the Edit menu";
        EXPECT_EQ(MemoryEdits::CopyText(c.value), c.text) << "the memory panel";
    }
}

} // namespace
