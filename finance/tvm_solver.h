// The TVM equation solved for any one of the five financial registers of a
// TvmBrain from the other four, after its payment timing and odd-period
// mode and the decimal-periods setting.
#pragma once

#include "engine/tvm_brain.h"

namespace TvmSolver {

// The present value the other registers imply at rate r (percent); changes
// no register. At r ≤ -100 % it raises the error flag (with the PV solve's
// message) and returns 0.
double PVforRate(const TvmBrain& tvm, double r);

// Each stores its register, or reports through the error protocol and
// leaves it unchanged (CalcI may first move i up to -99). The error flag is
// expected clear on entry.
void CalcPV(TvmBrain& tvm);
void CalcN(TvmBrain& tvm);
void CalcI(TvmBrain& tvm);
void CalcPMT(TvmBrain& tvm);
void CalcFV(TvmBrain& tvm);

} // namespace TvmSolver
