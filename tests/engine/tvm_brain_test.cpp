// The financial registers' clears.
#include "engine/tvm_brain.h"
#include "support/engine_fixture.h"

namespace {

class TvmBrainTest : public EngineTest {};

TEST_F(TvmBrainTest, ClearingDataKeepsTheModesAndDropsAPendingError) {
    TvmBrain& tvm = *Calculator::Fin;
    tvm.N = 360;
    tvm.xI = 0.5;
    tvm.PV = 1;
    tvm.PMT = 2;
    tvm.FV = 3;
    tvm.Begin = true;
    tvm.Odd = true;
    tvm.Group = 12;
    tvm.AmrtTable = {"row"};
    Global_Variables::bError = true;
    tvm.ClearTvmData();
    EXPECT_FALSE(Global_Variables::bError);
    EXPECT_EQ(tvm.N, 0);
    EXPECT_EQ(tvm.xI, 0);
    EXPECT_EQ(tvm.PV, 0);
    EXPECT_EQ(tvm.PMT, 0);
    EXPECT_EQ(tvm.FV, 0);
    EXPECT_EQ(tvm.Group, 1);
    EXPECT_TRUE(tvm.AmrtTable.empty());
    EXPECT_TRUE(tvm.Begin);
    EXPECT_TRUE(tvm.Odd);
    tvm.ClearTvmMode();
    EXPECT_FALSE(tvm.Begin);
    EXPECT_FALSE(tvm.Odd);
}

} // namespace
