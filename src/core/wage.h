#pragma once
// Money of one daily wage row (`workday`): amount earned from the work units and the
// daily rate, allowance and deduction items, income tax and local income tax.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/worktime.h"

namespace pomini::core {

// The money, unit and rate columns of a daily wage row.
class WageRow {
public:
    // `wdupr`, `wdwor1`..`wdwor8`, `wdkum`, `wdsd1`..`wdsd3`, `wdgj1`..`wdgj3`, `wdgab`,
    // `wdju`, in this order.
    static const std::vector<std::string>& columns();
    // True when the name (any letter case) is one of columns().
    static bool isColumn(std::string_view column);

    // Column by name, any letter case. Throws std::invalid_argument for another name.
    double& at(std::string_view column);
    double at(std::string_view column) const;

private:
    std::array<double, 18> m_values{};
};

// The tax settings row in force (`boyuntax`, group "G"); all 0 / empty when there is none.
struct TaxRow {
    double bygkumk = 0;   // daily amount free of income tax
    double byrate1 = 0;   // income tax rate, percent
    double byrate2 = 0;   // reduction, percent of the computed tax
    std::string byrate3;  // local income tax, percent of the income tax (read when due)
};

// Amounts of the items whose method is "2" (supplied by the caller): sd1-sd3, gj1-gj3.
using SuppliedAmounts = std::array<double, 6>;

// Truncation unit of amounts from `nckumcut` ("0" 10, "1" 100, "2" 1000). Throws
// std::invalid_argument for any other value rather than dividing by a missing unit.
double kumcutUnit(const ColumnRow& nmconf);

// The intermediate values of one calculation, for explaining a row: weighted
// units U, the amount before allowances, tax-exempt premium pay E, taxable
// allowances A, taxable base T, computed tax X, tax after reduction G.
struct WageSteps {
    double units = 0;
    double amount = 0;
    double exempt = 0;
    double taxableAllowances = 0;
    double taxable = 0;
    double computed = 0;
    double due = 0;
};

// Recomputes the row after the columns named in changedFields (";"-separated, any letter
// case) took the values of changedValues (";"-separated, read leniently, blank = 0), with
// the member settings nmconf (texts by `nmconf` column) and the tax settings row.
// Throws std::invalid_argument for a value list shorter than the name list, a name that
// is not a column, a setting or value that is not a number, or an empty or non-numeric
// `byrate3` when income tax is due; the row then keeps what was set before the error.
// When steps is given it receives the intermediate values.
void pSumWDay(WageRow& row, std::string_view changedFields, std::string_view changedValues,
              const SuppliedAmounts& supplied, const TaxRow& tax, const ColumnRow& nmconf,
              WageSteps* steps = nullptr);

}  // namespace pomini::core
