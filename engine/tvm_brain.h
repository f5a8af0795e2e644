// Time value of money: the financial registers n, i, PV, PMT, FV with the
// payment timing, the odd-period mode and the amortization results. They sit
// beside the stack and the storage registers because STO, RCL, register
// arithmetic, the clears, the panel and the files read and write them
// directly. The solvers of the TVM equation and the amortization walk belong
// to the financial functions and are defined in finance/; nothing in engine/
// calls them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TvmBrain {
  public:
    double N = 0;  // number of periods (may be fractional)
    double xI = 0; // periodic rate in percent: 5 means 5 %
    double PV = 0;
    double PMT = 0;
    double FV = 0;
    bool Begin = false; // payments at the start of each period
    bool Odd = false;   // odd period earns compound interest (the "C" annunciator)
    int64_t Group = 1;  // periods per amortization-table row, 1..99
    std::vector<std::string> AmrtTable;
    // Results of the last Amort: summed principal and interest parts and
    // the balance after the last payment.
    double xPrincipal = 0;
    double xBalance = 0;
    double xInterest = 0;

    // Drops any pending error, then zeroes n, i, PV, PMT, FV, sets Group 1
    // and empties the amortization table; Begin and Odd stay.
    void ClearTvmData();
    // Begin and Odd false.
    void ClearTvmMode();

    // Defined in finance/ (tvm_brain.cpp, amortization.cpp).

    // The present value the other registers imply at rate r (percent);
    // changes no register. At r ≤ -100 % it raises the error flag (with the
    // PV solve's message) and returns 0.
    double PVforRate(double r);
    // The solvers store their register, or report through the error
    // protocol and leave it unchanged (CalcI may first move i up to -99).
    // The error flag is expected clear on entry.
    void CalcPV();
    void CalcN();
    void CalcI();
    void CalcPMT();
    void CalcFV();

    // Factor operations at i = xI / 100 and n = N: 1/(1+i)^n, (1+i)^n and the
    // uniform-series present and future value factors. A refusal raises the
    // error flag and returns 0.
    double Tvm_SPPV();
    double Tvm_SPFV();
    double Tvm_USPV();
    double Tvm_USFV();

    // True (error raised, title "ERROR: Amortization calculation") when PV,
    // PMT or Group forbid amortization. Drops a pending error first.
    bool CheckData();
    // Walks payments 1..last of the loan from PV and PMT, each amount rounded
    // to nDecs decimals, and sums payments first..last into xInterest and
    // xPrincipal; xBalance is the balance after payment last. In BEGIN mode
    // the loan's first payment (N = 0) carries no interest.
    void Amort(int64_t first, int64_t last);
    // Rebuilds AmrtTable: a header and one tab-separated row per Group
    // periods until the balance is paid or period 999 is reached.
    void Schedule();

  private:
    // Whole periods and the odd-period factor at fraction i, after the
    // periods mode (decimal periods: N itself and 1).
    struct Periods {
        double whole;
        double oddFactor;
    };
    Periods PeriodsAt(double i) const;
};
