// A coupon bond valued between two coupon dates: the price for a yield, the
// yield for a price and the accrued interest. Amounts are per 100 of face
// value, rates in percent a year.
#pragma once

#include "date_brain.h"

class BondBrain {
  public:
    // Reads both dates, refuses a settlement on or after maturity (error
    // protocol, title naming the date at fault) and walks the coupon dates
    // back from maturity to settlement. After a refusal nothing else is set.
    BondBrain(double yield, double price, double settlement, double maturity, double coupon,
              double redemption, bool semiannual, bool basis360);

    // The price net of accrued interest for a yield in percent a year. A
    // periodic yield of -100 % or less raises the error (message only) and
    // gives 0.
    double Price(double yield);
    // The yield at which Price gives xPrice, searched from xYtm; stored in
    // xYtm and returned. A yield that cannot be found raises the error
    // (message only) and leaves xYtm as it was.
    double Yield();
    // Sets xAccr and xFpfr.
    void Acrrued();

    bool bSemi = false;
    bool b360 = false;
    DateBrain dSett;
    // Maturity at first; the last coupon date on or before settlement after
    // the walk.
    DateBrain dMatu;
    double xCpn = 0;
    double xCall = 0;
    double xA = 0;   // days from the last coupon date to settlement
    double xDSC = 0; // days from settlement to the next coupon date
    double xYtm = 0;
    double xPrice = 0;
    double xN = 0; // coupons from the next coupon date to maturity, both included
    double xAccr = 0;
    double xFpfr = 0; // part of the current coupon period still to run

  private:
    double CouponsPerYear() const { return bSemi ? 2 : 1; }
};
