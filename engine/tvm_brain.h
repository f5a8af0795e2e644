// Time value of money: the financial registers n, i, PV, PMT, FV with the
// payment timing, the odd-period mode and the amortization results. They sit
// beside the stack and the storage registers because STO, RCL, register
// arithmetic, the clears, the panel and the files read and write them
// directly. What solves the TVM equation and walks an amortization works on
// these registers from the financial functions above the engine; nothing
// here calls it.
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
    // Results of the last amortization: summed principal and interest parts
    // and the balance after the last payment.
    double xPrincipal = 0;
    double xBalance = 0;
    double xInterest = 0;

    // Drops any pending error, then zeroes n, i, PV, PMT, FV, sets Group 1
    // and empties the amortization table; Begin and Odd stay.
    void ClearTvmData();
    // Begin and Odd false.
    void ClearTvmMode();
};
