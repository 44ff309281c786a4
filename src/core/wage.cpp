/*
 * Computes one daily wage row in a fixed order. The caller's changed columns are stored first. The
 * earned amount wdkum is then rebuilt from the weighted units, allowances (sd) and deductions (gj)
 * are recomputed only where the change list calls for it, and income tax wdgab and local tax wdju
 * follow. Columns are matched by name in any letter case against an upper-cased copy of
 * WageRow::columns(). Settings are nmconf texts read leniently, and amounts are truncated to the
 * nckumcut unit.
 */
#include "core/wage.h"

#include <stdexcept>

#include "core/numbers.h"
#include "core/text.h"

namespace pomini::core {

namespace {

const std::vector<std::string>& upperColumns() {
    static const std::vector<std::string> upper = [] {
        std::vector<std::string> v;
        for (const auto& c : WageRow::columns()) v.push_back(upperAscii(c));
        return v;
    }();
    return upper;
}

bool sameIgnoringCase(std::string_view a, std::string_view upper) {
    if (a.size() != upper.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (c != upper[i]) return false;
    }
    return true;
}

int columnIndex(std::string_view column) {
    const auto& names = upperColumns();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (sameIgnoringCase(column, names[i])) return static_cast<int>(i);
    }
    return -1;
}

// A member setting read with the lenient number reader.
double setting(const ColumnRow& nmconf, const std::string& column) {
    try {
        // A missing setting reads as empty text, which the lenient reader gives as 0.
        return fdStrToFloat(nmconf.text(column));
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("setting " + column + ": '" + nmconf.text(column) +
                                    "' is not a number");
    }
}

// Character at position pos (from 1) of a code text; '\0' past its end.
char codeAt(const std::string& code, std::size_t pos) {
    // Past the end gives '\0', which matches no code digit: an allowance code "10" has no fourth
    // character, so that item is never recomputed.
    return pos <= code.size() ? code[pos - 1] : '\0';
}

}  // namespace

// The position in this list is the index into m_values, so these 18 names follow the array's size
// and order.
const std::vector<std::string>& WageRow::columns() {
    static const std::vector<std::string> names = {
        "wdupr", "wdwor1", "wdwor2", "wdwor3", "wdwor4", "wdwor5", "wdwor6", "wdwor7", "wdwor8",
        "wdkum", "wdsd1",  "wdsd2",  "wdsd3",  "wdgj1",  "wdgj2",  "wdgj3",  "wdgab",  "wdju",
    };
    return names;
}

bool WageRow::isColumn(std::string_view column) { return columnIndex(column) >= 0; }

double& WageRow::at(std::string_view column) {
    const int i = columnIndex(column);
    if (i < 0)
        throw std::invalid_argument("'" + std::string(column) + "' is not a wage row column");
    return m_values[i];
}

double WageRow::at(std::string_view column) const { return const_cast<WageRow*>(this)->at(column); }

double kumcutUnit(const ColumnRow& nmconf) {
    const double code = setting(nmconf, "nckumcut");
    // A blank or missing nckumcut reads as 0 and gives the unit 10.
    if (code == 0) return 10;
    if (code == 1) return 100;
    if (code == 2) return 1000;
    throw std::invalid_argument("setting nckumcut must be 0, 1 or 2, not '" +
                                nmconf.text("nckumcut") + "'");
}

void pSumWDay(WageRow& row, std::string_view changedFields, std::string_view changedValues,
              const SuppliedAmounts& supplied, const TaxRow& tax, const ColumnRow& nmconf,
              WageSteps* steps) {
    // 1. Apply the changes in order.
    const auto names =
        fbEmpty(changedFields) ? std::vector<std::string>{} : foStrCat(changedFields, ";");
    const auto values = foStrCat(changedValues, ";");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = trimmed(names[i]);
        if (name.empty()) continue;  // a trailing ";" names no column
        // The name is looked up before the value count is checked, so an unknown name is reported
        // first; columns set by earlier pairs stay set when a later pair throws.
        double& column = row.at(name);
        if (i >= values.size()) throw std::invalid_argument("fewer values than changed columns");
        const std::string value = trimmed(values[i]);
        column = value.empty() ? 0 : fdStrToFloat(value);
    }

    // 2. Which items are recomputed.
    const std::string changed = upperAscii(changedFields);
    const auto named = [&](const std::string& column) {
        return changed.find(column) != std::string::npos;
    };
    bool unitsChanged = named("WDUPR");
    for (int k = 1; k <= 8; ++k) unitsChanged = unitsChanged || named("WDWOR" + std::to_string(k));
    const bool kumChanged = named("WDKUM");
    std::array<bool, 3> sdRecomputed{}, gjRecomputed{};
    bool anySd = false;
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        // Three conditions, all required: a column the caller set itself is kept,
        // and nothing is recomputed unless the units, the rate or the amount moved.
        sdRecomputed[k - 1] = !named("WDSD" + n) && (unitsChanged || kumChanged) &&
                              !fbEmpty(nmconf.text("ncsd" + n + "name"));
        anySd = anySd || sdRecomputed[k - 1];
    }
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        // Deductions also follow any recomputed allowance, since a deduction may be a percent of a
        // base that includes allowances.
        gjRecomputed[k - 1] = !named("WDGJ" + n) && (unitsChanged || kumChanged || anySd) &&
                              !fbEmpty(nmconf.text("ncgj" + n + "name"));
    }

    // Read after the changes are stored, so a bad nckumcut throws with the new values already in
    // the row.
    const double unit = kumcutUnit(nmconf);
    const auto cut = [unit](double v) { return fdDoubleCut(v, unit); };
    double& wdupr = row.at("wdupr");
    double& wdkum = row.at("wdkum");
    std::array<double*, 8> wor{};
    std::array<double, 8> rate{}, taxShare{};
    for (int k = 1; k <= 8; ++k) {
        const std::string n = std::to_string(k);
        wor[k - 1] = &row.at("wdwor" + n);
        if (k >= 2) {
            rate[k - 1] = setting(nmconf, "ncwor" + n + "rate");
            taxShare[k - 1] = setting(nmconf, "ncwor" + n + "tax");
        }
    }

    // 3. Amount earned from the weighted units.
    double weighted = *wor[0];
    for (int k = 2; k <= 8; ++k) weighted += *wor[k - 1] * rate[k - 1] / 100;
    // For example wdupr 100000, wdwor1 1 and wdwor2 0.5 at ncwor2rate 150 give weighted 1.75 and
    // wdkum 175000; with unit 100, 123456 would be cut to 123400.
    wdkum = cut(wdupr * weighted);

    // 4. Multiplier of a fixed-amount item: one digit per work kind 1-3 that was worked.
    const auto multiplier = [&](const std::string& column) {
        const std::string digits = nmconf.text(column);
        double m = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            // A digit counts only when its work kind has units above 0: digits "110" with wdwor1
            // 1, wdwor2 0.5 and wdwor3 0 give 2; digits beyond the text's end add nothing.
            if (*wor[j] <= 0 || j >= digits.size()) continue;
            try {
                m += fdStrToFloat(digits.substr(j, 1));
            } catch (const std::invalid_argument&) {
                throw std::invalid_argument("setting " + column + ": '" + digits +
                                            "' is not three digits");
            }
        }
        return m;
    };

    // 5. Allowances.
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        const std::string code = nmconf.text("ncsd" + n + "gu");
        // Code character 4 must be '0' for the item to be recomputed; character 1 picks the
        // method: '1' percent of wdkum, '0' unit price times multiplier, '2' the supplied amount,
        // anything else keeps the stored value.
        if (!sdRecomputed[k - 1] || codeAt(code, 4) != '0') continue;
        double& sd = row.at("wdsd" + n);
        switch (codeAt(code, 1)) {
            case '1':
                sd = cut(wdkum * setting(nmconf, "ncsd" + n + "rate") / 100);
                break;
            case '0':
                sd = cut(setting(nmconf, "ncsd" + n + "upr") * multiplier("ncsd" + n + "wor"));
                break;
            case '2':
                sd = cut(supplied[k - 1]);
                break;
            default:
                break;
        }
        // Character 5 '0' takes the allowance out of wdkum at once, so a later percent allowance
        // reads the reduced amount: wdkum 175000 with sd1 at 10% subtracted gives sd1 17500 and
        // wdkum 157500, then sd2 at 10% is 15750.
        if (codeAt(code, 5) == '0') wdkum = cut(wdkum - sd);
    }

    // 6. Tax-exempt premium pay and taxable allowances.
    double exemptShare = 0;
    // Premium part of kinds 2-8 times each kind's tax share: wdwor2 0.5 at rate 150 and share 0.5
    // gives 0.375, so wdupr 100000 makes exempt 37500, left uncut.
    for (int k = 2; k <= 8; ++k) exemptShare += *wor[k - 1] * rate[k - 1] / 100 * taxShare[k - 1];
    const double exempt = wdupr * exemptShare;
    double taxableAllowances = 0;
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        // Sums the current sd values whose code character 2 is '0', whether recomputed this time
        // or not.
        if (codeAt(nmconf.text("ncsd" + n + "gu"), 2) == '0')
            taxableAllowances += row.at("wdsd" + n);
    }

    // 7. Deductions.
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        const std::string code = nmconf.text("ncgj" + n + "gu");
        if (!gjRecomputed[k - 1] || codeAt(code, 2) != '0') continue;
        double& gj = row.at("wdgj" + n);
        switch (codeAt(code, 1)) {
            case '0':
                gj = cut(setting(nmconf, "ncgj" + n + "upr") * multiplier("ncgj" + n + "wor"));
                break;
            case '1': {
                // ncgjNkum picks the base: 0 is wdkum plus all three allowances, 1 wdkum alone, 2
                // the taxable pay; any other value leaves the stored deduction, the break below
                // leaving the switch.
                const double base = setting(nmconf, "ncgj" + n + "kum");
                double amount = 0;
                if (base == 0) {
                    amount = wdkum + row.at("wdsd1") + row.at("wdsd2") + row.at("wdsd3");
                } else if (base == 1) {
                    amount = wdkum;
                } else if (base == 2) {
                    amount = wdkum - exempt + taxableAllowances;
                } else {
                    break;
                }
                gj = cut(amount * setting(nmconf, "ncgj" + n + "rate") / 100);
                break;
            }
            case '2':
                gj = cut(supplied[3 + k - 1]);
                break;
            default:
                break;
        }
    }

    // 8. Income tax, truncated to 10.
    const double taxable = cut(wdkum - exempt) + taxableAllowances;
    const double computed = (taxable - tax.bygkumk) * tax.byrate1 / 100;
    const double due = computed - computed * tax.byrate2 / 100;
    double& wdgab = row.at("wdgab");
    double& wdju = row.at("wdju");
    wdgab = due > 0 ? fdPointCut(due / 10) * 10 : 0;
    // The amount step is recomputed here because allowances may have reduced wdkum since step 3.
    if (steps) *steps = {weighted, cut(wdupr * weighted), exempt, taxableAllowances,
                         taxable, computed, due};

    // 9. Local income tax, truncated to 10 unless `ncbogcode2` is set.
    if (wdgab > 0) {
        double localRate = 0;
        try {
            // Read only when tax is due and with blank not allowed, so an empty byrate3 throws
            // only then.
            localRate = strictNumber(tax.byrate3, false);
        } catch (const std::invalid_argument&) {
            throw std::invalid_argument("tax setting byrate3: '" + tax.byrate3 +
                                        "' is not a number");
        }
        if (fbEmpty(nmconf.text("ncbogcode2"))) {
            // byrate3 10 and wdgab 540 give 5.4, truncated to 5, so 50; with ncbogcode2 set the
            // result is 54.
            wdju = fdPointCut(wdgab * localRate / 100 / 10) * 10;
        } else {
            wdju = fdPointCut(wdgab * localRate / 100);
        }
    } else {
        wdju = 0;
    }
}

}  // namespace pomini::core
