#include "flow_sum.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "cash_flow_checks.h"
#include "engine/calculator.h"
#include "engine/tvm_brain.h"

namespace FlowSum {

namespace {

constexpr std::size_t kMostRuns = Calculator::kRegisters + 1; // the flows and the target

// What a run of `count` equal terms adds beside its first, at L = ln(1 +
// rate) and x = 1 / (1 + rate) = e^-L: the logarithm of its weight
// 1 + x + ... + x^(count-1), which stays within the range of a double where
// the weight would not (count 99 at -99.9999999999 % is about e^2700), and
// the mean of 0 .. count-1 weighted by x^i, by which the run's logarithm
// falls, beside its first term's, as L grows.
template <typename Real> struct Repeat {
    Real log;
    Real delay;
};

// shortStep = expm1(-L), logShortStep = ln|shortStep|, shared by every count.
template <typename Real> Repeat<Real> RepeatOf(int64_t count, Real L, Real shortStep, Real logShortStep) {
    using std::expm1, std::log;
    const Real m = static_cast<Real>(count);
    if (count == 1) {
        return {0, 0};
    }
    if (L == 0) {
        return {log(m), (m - 1) / 2};
    }
    const Real longStep = expm1(-m * L); // x^count - 1
    // e^(count |L|) - 1 is e^(count |L|) to every digit from here on, and
    // may overflow.
    const bool huge = -m * L > 40;
    const Real logWeight = (huge ? -m * L : log(std::fabs(longStep))) - logShortStep;
    // 1 / (e^L - 1) - count / (e^(count L) - 1), written with the steps;
    // close to L = 0 its two parts cancel, and its series stands instead.
    const Real delay = std::fabs(m * L) < Real(1e-3)
                           ? (m - 1) / 2 - L * (m * m - 1) / 12
                           : -(1 + shortStep) / shortStep + (huge ? m : m * (1 + longStep) / longStep);
    return {logWeight, delay};
}

} // namespace

Flows::Flows(double target) {
    if (target != 0) {
        runs_.push_back({target, std::log(std::fabs(static_cast<long double>(target))),
                         std::trunc(target) == target, 0, 1});
    }
    const auto last = static_cast<std::size_t>(Calculator::Fin->N);
    int64_t period = 0;
    for (std::size_t j = 0; j <= last && j < Calculator::kRegisters; ++j) {
        const int64_t count = CashFlowChecks::Occurrences(Calculator::Nj[j]);
        if (Calculator::StoReg[j] != 0) {
            const double amount = -Calculator::StoReg[j];
            runs_.push_back({amount, std::log(std::fabs(static_cast<long double>(amount))),
                             std::trunc(amount) == amount, period, count});
        }
        period += count;
    }
}

template <typename Real> Scaled<Real> Flows::Sum(Real rate) const {
    using std::fabs, std::log, std::log1p, std::exp;
    constexpr Real eps = std::numeric_limits<Real>::epsilon();
    if (!(rate / 100 > -1) || runs_.empty()) {
        const Real nan = std::numeric_limits<Real>::quiet_NaN();
        return {nan, nan, nan, nan, nan};
    }
    // Near -100 %, 1 + rate / 100 would keep only the digits of rate / 100
    // that its rounding left; 100 + rate is exact there.
    const Real L = rate < -50 ? log((100 + rate) / 100) : log1p(rate / 100);
    const Real shortStep = std::expm1(-L);
    const Real logShortStep = L == 0 ? 0 : log(fabs(shortStep));
    // Each run's term as a logarithm, and the per-term part of its rounding
    // error relative to the term; the largest logarithm is taken out of all
    // (its own error scales every term alike and changes no sign).
    std::array<Real, kMostRuns> logs;
    std::array<Real, kMostRuns> slack;
    std::array<Real, kMostRuns> delays;
    std::array<Repeat<Real>, Calculator::kRegisters> repeats;
    std::array<bool, Calculator::kRegisters> known{};
    Real top = -std::numeric_limits<Real>::infinity();
    for (std::size_t k = 0; k < runs_.size(); ++k) {
        const Run& run = runs_[k];
        const auto c = static_cast<std::size_t>(run.count);
        if (!known[c]) {
            repeats[c] = RepeatOf<Real>(run.count, L, shortStep, logShortStep);
            known[c] = true;
        }
        const Repeat<Real>& repeat = repeats[c];
        const auto logAmount = static_cast<Real>(run.logAmount);
        const Real discount = static_cast<Real>(run.period) * L;
        logs[k] = logAmount - discount + repeat.log;
        slack[k] = 4 + 4 * (fabs(logAmount) + fabs(discount) + fabs(repeat.log));
        delays[k] = static_cast<Real>(run.period) + repeat.delay;
        top = std::max(top, logs[k]);
    }
    Scaled<Real> sum{0, 0, 0, 0, 0};
    // The sums' falls as ln(1 + rate) grows, for the slope of value / size.
    Real valueFall = 0;
    Real sizeFall = 0;
    for (std::size_t k = 0; k < runs_.size(); ++k) {
        const Real weight = exp(logs[k] - top);
        const Real signedWeight = runs_[k].amount > 0 ? weight : -weight;
        sum.value += signedWeight;
        sum.size += weight;
        sum.error += weight * slack[k];
        if (!runs_[k].whole) {
            sum.entry += weight;
        }
        valueFall += signedWeight * delays[k];
        sizeFall += weight * delays[k];
    }
    sum.error = 2 * eps * (sum.error + static_cast<Real>(runs_.size() + 1) * sum.size);
    sum.entry *= static_cast<Real>(std::numeric_limits<double>::epsilon() / 2);
    sum.slope = (sum.value * sizeFall - valueFall * sum.size) / (sum.size * sum.size);
    return sum;
}

Scaled<double> Flows::At(double rate) const {
    return Sum<double>(rate);
}

Scaled<long double> Flows::Precisely(long double rate) const {
    return Sum<long double>(rate);
}

int Flows::SignTowardLeast() const {
    if (runs_.empty()) {
        return 0;
    }
    return runs_.back().amount > 0 ? 1 : -1;
}

} // namespace FlowSum
