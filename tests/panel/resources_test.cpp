#include <gtest/gtest.h>

#include "panel/resources.h"

TEST(Resources, FolderIsAbsolute) {
    EXPECT_TRUE(Resources::Folder().startsWith(QLatin1Char('/')));
}
