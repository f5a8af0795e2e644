#include "statistics.h"

#include <cmath>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"

namespace Calculator {

namespace {

constexpr const char* kMarker = "49";
constexpr const char* kPrefixG = "43";

double& R(int cell) {
    return StoReg[static_cast<size_t>(cell)];
}

// Adds (sign +1) or removes (sign -1) the point x, y; the y sums only when
// withY. Returns nothing: X becomes n and LAST X the old X.
void Accumulate(double sign, bool withY) {
    const double x = Stk[1];
    const double y = Stk[2];
    R(1) += sign;
    R(2) += sign * x;
    R(3) += sign * (x * x);
    if (withY) {
        R(4) += sign * y;
        R(5) += sign * (y * y);
        R(6) += sign * (y * x);
    }
    Stk[0] = x;
    Stk[1] = R(1);
}

// Lift twice when lift is enabled, else once, then Y and X take the results.
void PutTwoResults(double y, double x) {
    if (bLift) {
        LiftStack();
    }
    LiftStack();
    Stk[2] = y;
    Stk[1] = x;
}

// n·Σx² − (Σx)², with a difference that only rounding made negative taken
// as 0: six entries of 0.3 give about -9E-16, and their spread is 0, not an
// error. Sums that really contradict each other (after STO into the cells)
// stay negative.
double Spread(double nSquares, double sumSquared) {
    constexpr double kRoundOff = 1e-12;
    const double spread = nSquares - sumSquared;
    if (spread < 0 && -spread <= kRoundOff * std::fabs(nSquares)) {
        return 0.0;
    }
    return spread;
}

} // namespace

void Key49() {
    PrintTypedNumber();
    const bool withY = LastFn != kMarker;
    Accumulate(1.0, withY);
    EndOfEditing();
    bLift = false;
    LastFn = kMarker;
    sigmaMark = withY ? SigmaMark::AddedY : SigmaMark::SkippedY;
    PrintLine("[ ∑+ ]", Stk[1]);
}

void Key4349() {
    PrintTypedNumber();
    // From the keyboard the g prefix stands where the marker stood; the
    // shadow mark tells whether it did.
    const bool marker = LastFn == kMarker || (LastFn == kPrefixG && sigmaMark != SigmaMark::None);
    const bool withY = !marker || sigmaMark == SigmaMark::AddedY;
    Accumulate(-1.0, withY);
    EndOfEditing();
    bLift = false;
    PrintLine("[ ∑- ] =", Stk[1]);
}

void Key430() {
    PrintTypedNumber();
    if (R(1) == 0) {
        Global_Methods::RaiseError(kMeanTitle, "Division by 0. 'R₁' = 0.0");
        return;
    }
    PutTwoResults(R(4) / R(1), R(2) / R(1));
    EndOfEditing();
    PrintLine("[ Y-mean ] =", Stk[2]);
    PrintLine("[ X-mean ] =", Stk[1]);
}

void Key4348() {
    PrintTypedNumber();
    Global_Variables::errTitle = "ERROR: 's' calculation";
    const double n = R(1);
    const double sx = Spread(R(3) * n, R(2) * R(2));
    const double sy = Spread(R(5) * n, R(4) * R(4));
    const double d = (n - 1) * n;
    // Each failing test overwrites the message: the last one stands.
    if (n < 2) {
        Global_Methods::RaiseErrorMessage("Insufficient number of data samples. 'R₁' < 2");
    }
    if (sx < 0) {
        Global_Methods::RaiseErrorMessage("n•∑x^2 - (∑x)^2 < 0");
    }
    if (sy < 0) {
        Global_Methods::RaiseErrorMessage("n•∑y^2 - (∑y)^2 < 0");
    }
    if (Global_Variables::bError) {
        return;
    }
    PutTwoResults(std::sqrt(sy / d), std::sqrt(sx / d));
    EndOfEditing();
    PrintLine("[ Y-std ] =", Stk[2]);
    PrintLine("[ X-std ] =", Stk[1]);
}

namespace {

// x̂,r (estimateX) and ŷ,r from v = X.
void Estimate(bool estimateX) {
    PrintTypedNumber();
    Global_Variables::errTitle = estimateX ? "ERROR: 'X,r' calculation" : "ERROR: 'Y,r' calculation";
    const double n = R(1);
    const double k = R(3) * n - R(2) * R(2);
    const double l = R(5) * n - R(4) * R(4);
    const double j = R(6) * n - R(4) * R(2);
    if (n == 0) {
        Global_Methods::RaiseErrorMessage("Insufficient number of data samples. 'R₁' = 0");
    }
    if (j == 0) {
        Global_Methods::RaiseErrorMessage("R₁•∑x•y - ∑x•∑y = 0");
    }
    if (k * l <= 0) {
        Global_Methods::RaiseErrorMessage("[R₁•∑x^2-(∑x)^2]•[R₁•∑y^2-(∑y)^2] ≤ 0");
    }
    if (Global_Variables::bError) {
        return;
    }
    const double v = Stk[1];
    Stk[0] = v;
    LiftStack();
    Stk[2] = j / std::sqrt(k * l);
    if (estimateX) {
        Stk[1] = (v * (n * k) - (R(4) * k - R(2) * j)) / (n * j);
    } else {
        Stk[1] = ((v * n - R(2)) * j + R(4) * k) / (n * k);
    }
    EndOfEditing();
    PrintLine("[ R² ] =", Stk[2]);
    PrintLine(estimateX ? "[ X-estimation ] =" : "[ Y-estimation ] =", Stk[1]);
}

} // namespace

void Key431() {
    Estimate(true);
}
void Key432() {
    Estimate(false);
}

void Key436() {
    PrintTypedNumber();
    if (R(2) == 0) {
        Global_Methods::RaiseError(kWeightedMeanTitle, "∑x in R₂ = 0.0");
        EndOfEditing();
        return;
    }
    Recall(R(6) / R(2));
    EndOfEditing();
    PrintLine("[ X,w ] =", Stk[1]);
}

void Key4549() {
    PrintTypedNumber();
    PutTwoResults(R(4), R(2));
    EndOfEditing();
    LastFn = kMarker;
    sigmaMark = SigmaMark::Recalled;
    bLift = false;
    PrintLine("[ RCL ] [ ∑ ]", Stk[1]);
}

} // namespace Calculator
