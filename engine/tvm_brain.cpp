/*
 * The registers and the mode flags have separate clears, so clearing the data keeps the payment
 * timing and odd-period mode.
 */
#include "tvm_brain.h"

#include "global_methods.h"

void TvmBrain::ClearTvmData() {
    Global_Methods::DropError();
    N = 0;
    xI = 0;
    PV = 0;
    PMT = 0;
    FV = 0;
    Group = 1;
    AmrtTable.clear();
}

void TvmBrain::ClearTvmMode() {
    Begin = false;
    Odd = false;
}
