#pragma once
// A member of its own for the site totals screens: three sites (the third
// worked only in 2024), two subcontractors and two trades, a head-office
// user and a user bound to the first site, and daily wage rows written
// straight into workday (the database derives the statement rows).
#include "screen_kit.h"

namespace pomini::clienttest {

class TotalsMemberTest : public ScreenTest {
    Q_OBJECT

protected:
    static constexpr const char* kMid = "WTOT";
    static constexpr const char* kMemberPw = "Wtot-Mem1";
    static constexpr const char* kAdminPw = "Wtot-Adm1";
    static constexpr const char* kUserPw = "Wtot-Usr1";
    static constexpr const char* kHong = "801231-1234567";
    static constexpr const char* kKim = "750505-2345678";

    void startTotalsTests();
    void stopTotalsTests();
    // Sites, codes and users; no daily wage or statement rows.
    void resetRows();
    // A main window of HEADU (head office) or SITEU (bound to site 000001);
    // after the show step, which adds the head-office items to the menu.
    std::unique_ptr<app::TfrmMain> mainAs(const QString& uid, bool firstShow = false);

    // One daily wage row: `units` of kind 1 at `rate`, the amount their
    // product, and the two taxes.
    void addDay(const char* juno, const char* nal, const char* scode, const char* ccode,
                const char* ocode, const char* units, int rate, int gab = 0, int ju = 0);
    // Unzipped text of a workbook entry ("xl/sharedStrings.xml", "xl/worksheets/sheet1.xml").
    static QString workbookEntry(const QString& file, const QString& entry);
};

}  // namespace pomini::clienttest
