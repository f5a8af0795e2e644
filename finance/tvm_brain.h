// Time value of money: the financial registers, payment timing and the
// amortization table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TvmBrain {
  public:
    double N = 0;  // number of periods
    double xI = 0; // periodic rate in percent: 5 means 5 %
    double PV = 0;
    double PMT = 0;
    double FV = 0;
    bool Begin = false; // payments at the start of each period
    bool Odd = false;   // odd-period mode (the "C" annunciator)
    int64_t Group = 1;
    std::vector<std::string> AmrtTable;

    // Drops any pending error, then zeroes n, i, PV, PMT, FV, sets Group 1
    // and empties the amortization table; Begin and Odd stay.
    void ClearTvmData();
    // Begin and Odd false.
    void ClearTvmMode();
};
