// The sum by which the rate search judges a rate: target - NPV of the cash
// flows, every term scaled by one positive factor that brings the largest
// to 1. A double NPV underflows to 0, or ends below any rounding, where the
// flows are discounted over many periods or at huge rates, and 0 there
// says nothing of a root; scaled, the sum keeps its sign and its size
// beside its terms at every rate. With it come the size of its terms and a
// bound on its rounding error: a sum within that bound has no sign the
// arithmetic can tell, so the rate is a root as far as it can see.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace FlowSum {

template <typename Real> struct Scaled {
    Real value; // target - NPV, times the common factor; NaN where no sum exists
    Real size;  // the sum of the terms' sizes, times the same factor
    Real error; // bound on the rounding error of value
    Real slope; // of Relative() against ln(1 + rate)
    // Bound on what the rounding of amounts that are not whole numbers
    // (21.3 is held to half a unit of its last binary digit) moves value by.
    Real entry;

    bool Undefined() const { return std::isnan(value); }
    bool Vanishes() const { return std::fabs(value) <= error; }
    // value / size, which the scaling leaves alone: -1..1, smooth in the rate.
    Real Relative() const { return value / size; }
};

// The flows 0..n (n = the n register, a whole number in 1..99) as the NPV
// sums them: each amount repeated max(1, Nj) times, at most 99, from the
// period after the repeats of the flows before it.
class Flows {
  public:
    explicit Flows(double target);

    // At `rate` percent: in double for a scan of many rates, in long double
    // where a root is decided (also between two neighbouring doubles). NaN
    // at or below -100 %, where no sum exists.
    Scaled<double> At(double rate) const;
    Scaled<long double> Precisely(long double rate) const;
    // The sign the sum takes on toward -100 %, where the term of the latest
    // period outgrows every other: 1 or -1 (0 for no flows).
    int SignTowardLeast() const;

  private:
    struct Run {
        double amount; // as it enters target - NPV: the target, or -CFj
        long double logAmount;
        bool whole; // held exactly as keyed
        int64_t period;
        int64_t count;
    };
    std::vector<Run> runs_;

    template <typename Real> Scaled<Real> Sum(Real rate) const;
};

} // namespace FlowSum
