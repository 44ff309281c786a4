#pragma once
// A member of its own for the site register, base code and address search
// tests, so that "the first site" and "the first code" are real, and the
// address search service on a loopback port of its own.
#include <httplib.h>

#include <thread>

#include "screen_kit.h"

namespace pomini::clienttest {

class AddressService {
public:
    AddressService();
    ~AddressService();
    QString url() const;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class SiteMemberTest : public ScreenTest {
    Q_OBJECT

protected:
    static constexpr const char* kSiteMid = "SITA";
    static constexpr const char* kSitePw = "Site-Mem1";
    static constexpr const char* kSiteAdminPw = "Site-Adm1";
    static constexpr const char* kSupportTel = "02-555-0100";

    // For initTestCase / cleanupTestCase: the servers, the address service
    // and the member.
    void startSiteTests();
    void stopSiteTests();

    // The stack's configuration with the address service and a support number.
    remote::ClientConfig config() const;
    // A shown, active main window of 1280×800 after the show step.
    std::unique_ptr<app::TfrmMain> login(const QString& mid, const QString& mpw, const QString& uid,
                                         const QString& upw);
    std::unique_ptr<app::TfrmMain> loginSiteMember();

    // No sites, codes or working-time rows (for init).
    void clearMember();
    void addSiteRow(const char* scode, const char* sname, const char* snuse = "0");

    std::unique_ptr<AddressService> m_address;
};

}  // namespace pomini::clienttest
