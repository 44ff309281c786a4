#pragma once
// A member of its own for the worker inquiry, chooser and ID-card tests: two
// sites with their sub-construction, two subcontractors, two trades, a
// site-bound and a head-office user, and workers seeded directly as rows.
#include "screen_kit.h"

namespace pomini::lookuptest {

inline constexpr const char* kMid = "LKUP";
inline constexpr const char* kMemberPw = "Look-Mem1";
inline constexpr const char* kAdminPw = "Look-Adm1";
inline constexpr const char* kSiteUser = "LKSITE";  // bound to kHome
inline constexpr const char* kHeadUser = "LKHEAD";  // no site
inline constexpr const char* kUserPw = "User-Pw1";
inline constexpr const char* kHome = "100001";
inline constexpr const char* kOther = "100002";
inline constexpr const char* kCompany = "조회시험건설";

struct Worker {
    const char* juno;
    const char* name;
    const char* scode = kOther;
    const char* forchk = "0";
    const char* rfcode = "";
    const char* laboruse = "";
    const char* lmag = "";
    const char* locode = "001";
};

using clienttest::onModal;

class LookupMemberTest : public clienttest::ScreenTest {
    Q_OBJECT

protected:
    // For initTestCase / cleanupTestCase: the servers, the member and its users.
    void startLookupTests();
    void stopLookupTests();
    // The two sites, the codes and no workers or chosen rows (for init).
    void resetMember();
    // A worker of company "00" hired 2025-03-01, subcontractor "0001".
    void addWorker(const Worker& w);
    // A shown, active main window of 1280×800 for a user of the member.
    std::unique_ptr<app::TfrmMain> login(const char* uid, const char* pw = kUserPw);
    // The folder the screenshots and PDF files go to.
    static QString shotDir();
};

}  // namespace pomini::lookuptest
