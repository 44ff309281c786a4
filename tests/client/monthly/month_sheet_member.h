#pragma once
// The member of the monthly sheet tests and its March 2026 (the 1st a
// Sunday): one site with three workers, one of them with an arrival
// corrected by hand, and a worker seen only at another site.
#include <QString>
#include <memory>

#include "screen_kit.h"

namespace pomini::clienttest {

class MonthSheetMemberTest : public ScreenTest {
protected:
    static constexpr const char* kMonMid = "MSHT";
    static constexpr const char* kMonPw = "Msht-Mem1";
    static constexpr const char* kMonAdminPw = "Msht-Adm1";
    static constexpr const char* kSite = "000001";
    static constexpr const char* kSiteName = "강남현장";
    static constexpr const char* kOtherSite = "000002";
    static constexpr const char* kSlashSiteName = "A/B현장";

    // For initTestCase / cleanupTestCase.
    void startMonthTests();
    void stopMonthTests();

    // The fixture month afresh: sites, codes, workers, arrivals and
    // departures; the holiday year exists (January) but March has no row.
    void seedMarch();
    // An arrival (and a departure when `out` is given) of `juno` on day `day` of
    // March 2026 at `scode`; the corrected times when given.
    void addDay(const char* juno, int day, const char* scode, const char* in, const char* out,
                const char* inFixed = nullptr, const char* outFixed = nullptr);
    // March's holiday row with only the given days flagged.
    void setMarchHolidays(std::initializer_list<int> days);

    // A shown, active main window (1600 × 900), logged in as the administrator.
    std::unique_ptr<app::TfrmMain> login();
};

}  // namespace pomini::clienttest
