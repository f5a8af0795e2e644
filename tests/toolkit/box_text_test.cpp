/*
 * Checks BoxText::ShortenPaths against a table: each row gives a text, the most a path in it may
 * measure, and the text expected back, and a failing row reports its rule.
 */
#include <gtest/gtest.h>

#include "toolkit/box_text.h"

namespace {

// The start-up box's two paths, as a long home folder makes them.
const QString kFolder = QStringLiteral("/home/alexandra/.local/share/OrvaneSoftware/Orvane-Q7N Classic");

// As the rows show, a quoted path longer than the most keeps its first part, then "…", then as
// many last parts as fit; anything else stays as written.
TEST(BoxText, APathTooLongIsShortenedInItsMiddleAndEveryOtherTextStays) {
    const struct {
        const char* rule;
        QString text;
        // Counted over the path without its quotes: "/home/…/OrvaneSoftware/Orvane-Q7N Classic"
        // measures 6 + 1 + 15 + 19 = 41, and taking in "share" as well would make 47.
        int most;
        QString shortened;
    } cases[] = {
        {"as many last parts as fit, after the first part",
         QStringLiteral("The data folder \"") + kFolder + QStringLiteral("\" is in use."), 46,
         QStringLiteral("The data folder \"/home/…/OrvaneSoftware/Orvane-Q7N Classic\" is in use.")},
        {"exactly the most: one part more would pass it",
         QStringLiteral("\"") + kFolder + QStringLiteral("\""), 41,
         QStringLiteral("\"/home/…/OrvaneSoftware/Orvane-Q7N Classic\"")},
        {"no room for more than the last part, which stays whole",
         QStringLiteral("lock \"") + kFolder + QStringLiteral("/Running.lock\"."), 0,
         QStringLiteral("lock \"/home/…/Running.lock\".")},
        {"every path of the text", QStringLiteral("\"/a/bbbbbb/c\" and \"/a/bbbbbb/d\""), 8,
         QStringLiteral("\"/a/…/c\" and \"/a/…/d\"")},
        {"a relative path keeps its first part", QStringLiteral("\"data/old/states/Memory.txt\""), 20,
         QStringLiteral("\"data/…/Memory.txt\"")},
        {"a path no longer than the most stays", QStringLiteral("\"/tmp/a/b/Running.lock\""), 21,
         QStringLiteral("\"/tmp/a/b/Running.lock\"")},
        {"a path with no part to leave out stays", QStringLiteral("\"/tmp/Running.lock\""), 0,
         QStringLiteral("\"/tmp/Running.lock\"")},
        {"a quoted name that is no path stays", QStringLiteral("the computer \"faraway-host.example.org\""),
         5, QStringLiteral("the computer \"faraway-host.example.org\"")},
        {"a quote left open: the rest stays", QStringLiteral("\"/a/bbbbbb/c\" and \"/a/bbbbbb/d"), 8,
         QStringLiteral("\"/a/…/c\" and \"/a/bbbbbb/d")},
    };
    // Every row is checked, even after one fails, so a single run reports each broken rule.
    for (const auto& c : cases) {
        EXPECT_EQ(BoxText::ShortenPaths(c.text, c.most), c.shortened) << c.rule;
    }
}

} // namespace
