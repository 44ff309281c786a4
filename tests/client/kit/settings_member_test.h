#pragma once
// A member of its own for the working-time settings, holiday calendar and
// program user tests, so that they share no rows with other client tests:
// two sites in progress and one closed, the default bands on the first site,
// three users, no holidays and no contract text.
#include "screen_kit.h"

namespace pomini::clienttest {

class SettingsMemberTest : public ScreenTest {
    Q_OBJECT

protected:
    static constexpr const char* kMid = "CLISET";
    static constexpr const char* kMemberPw = "Set-Mem1";
    static constexpr const char* kAdminPw = "Set-Adm1";
    static constexpr const char* kUserPw = "User-Pw1";

    // For initTestCase: the servers and the member.
    void startSettingsTests();
    // The member's rows as every test starts from them (for init).
    void resetRows();
    // A main window logged in as `uid` (the administrator "ADMIN" or a user),
    // shown without the show step; KEYU keeps its session key.
    std::unique_ptr<app::TfrmMain> mainAs(const QString& uid);
};

}  // namespace pomini::clienttest
