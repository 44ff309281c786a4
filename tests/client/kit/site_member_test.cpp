/*
 * Runs an HTTP address search service on a loopback port, next to the shared stack and a member of
 * its own, SITA, for the site tests. startSiteTests starts the stack, then the service, then
 * provisions the member. config() adds the service's URL to the stack's configuration, so it is
 * usable only between startSiteTests and stopSiteTests.
 */
#include "site_member_test.h"

#include "common/msgbox.h"
#include "services.h"

namespace pomini::clienttest {

AddressService::AddressService() {
    devservices::addAddressSearch(m_server);
    // Binds to a free port before the listening thread starts, so url() is right as soon as the
    // constructor returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
}

AddressService::~AddressService() {
    // stop makes listen_after_bind return, which the join needs.
    m_server.stop();
    m_thread.join();
}

QString AddressService::url() const {
    return QStringLiteral("http://127.0.0.1:%1/address/search").arg(m_port);
}

void SiteMemberTest::startSiteTests() {
    startScreenTests();
    m_address = std::make_unique<AddressService>();
    m_stack->provisionMember({kSiteMid, kSitePw, kSiteAdminPw, "현장시험건설"});
}

void SiteMemberTest::stopSiteTests() {
    ui::setMsgBoxHandler({});
    // The address service is destroyed before the stack.
    m_address.reset();
    m_stack.reset();
}

remote::ClientConfig SiteMemberTest::config() const {
    remote::ClientConfig c = m_stack->config();
    c.addressSearchUrl = m_address->url();
    c.supportTel = QString::fromLatin1(kSupportTel);
    return c;
}

std::unique_ptr<app::TfrmMain> SiteMemberTest::login(const QString& mid, const QString& mpw,
                                                     const QString& uid, const QString& upw) {
    LoginSteps steps;
    steps.size = QSize(1280, 800);
    return loginMain(config(), m_msg, {mid, mpw, uid, upw}, steps);
}

std::unique_ptr<app::TfrmMain> SiteMemberTest::loginSiteMember() {
    return login(QString::fromLatin1(kSiteMid), QString::fromLatin1(kSitePw),
                 QStringLiteral("ADMIN"), QString::fromLatin1(kSiteAdminPw));
}

void SiteMemberTest::clearMember() {
    for (const char* t :
         {"site", "plsitetime", "plsitetime2", "plsitetime3", "pltimetitle", "occtype", "bank"}) {
        sql(std::string("delete from ") + t + " where member_mid = $1", {kSiteMid});
    }
    sql("delete from subconst where site_member_mid = $1", {kSiteMid});
    // The customer with ccode '####' is kept, and every other customer of SITA is deleted.
    sql("delete from customer where member_mid = $1 and ccode <> '####'", {kSiteMid});
}

void SiteMemberTest::addSiteRow(const char* scode, const char* sname, const char* snuse) {
    // syschk is always '1'. snuse defaults to '0' through the header's default argument.
    sql("insert into site (member_mid, scode, sname, snuse, syschk) values ($1, $2, $3, $4, "
        "'1')",
        {kSiteMid, scode, sname, snuse});
}

}  // namespace pomini::clienttest
