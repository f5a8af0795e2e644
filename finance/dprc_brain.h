// Depreciation of one asset: one year's amount by straight line, sum of the
// years' digits or declining balance, and the year-by-year schedules.
// Every year's amount but the last is rounded to Settings_Vars::nDecs
// decimals; the last year of the life takes the exact remainder, so the
// amounts add up to basis - salvage and no year goes below the salvage value.
#pragma once

#include <string>
#include <vector>

class DprcBrain {
  public:
    // True when an input is refused: bError set (after clearing it first),
    // errMsg the reason of the last failing check. Never sets the title.
    bool CheckData();
    // xBasis * xAcrs / 100, unchecked.
    double CalcAcrs() const;
    // dDEP, dRDV and dRBV for the year iYear; a refusal goes through the
    // error protocol and changes nothing. Year 999 of a life is refused as
    // too long a calculation; a year after the life is not counted.
    void Cal_SL();
    void Cal_SOYD();
    void Cal_DB();
    // depList: a header row and one tab-separated row per year of the life
    // (year, DEP, RDV, RBV as the display shows them); empty after a refusal.
    void List_SL();
    void List_SOYD();
    void List_DB();

    double xBasis = 0;
    double xSalv = 0;
    double iLife = 0; // years; 2.5 is a valid life
    double xAcrs = 0;
    double iYear = 0; // 1 for the first year
    double xFact = 0; // declining-balance factor in percent: 200 is double declining
    std::vector<std::string> depList;
    std::string mode;
    double dRDV = 0; // remaining depreciable value at the end of the year
    double dRBV = 0; // remaining book value at the end of the year
    double dDEP = 0; // the year's depreciation

  private:
    enum class Method { StraightLine, SumOfDigits, DecliningBalance };

    void YearOf(Method method);
    void ListOf(Method method);
    // Before the first year: dRDV, dRBV and the amounts that stay fixed.
    void StartLife(Method method);
    // Year k: dDEP, then dRDV and dRBV at its end.
    void DepreciateYear(Method method, double k);

    double fixedAmount = 0; // straight line: the rounded yearly amount
    double digitsSum = 0;   // sum of the years' digits
    double rate = 0;        // declining balance: the part of the book value per year
};
