// Linked into each GoogleTest binary whose tests press keys or run program
// lines: they run with the program's key table installed, as the
// application and keyrun do.
#include <gtest/gtest.h>

#include "key_table/executor_table.h"

namespace {

class InstalledKeyTable final : public testing::Environment {
  public:
    void SetUp() override { KeyTable::Install(); }
};

[[maybe_unused]] testing::Environment* const installed =
    testing::AddGlobalTestEnvironment(new InstalledKeyTable);

} // namespace
