// The site register, the base codes and the postal code search as a user works
// them: real widgets against the real servers, the test database and the
// address search service.
#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <thread>

#include "app/application.h"
#include "app/frm_main.h"
#include "app/screens.h"
#include "client_stack.h"
#include "message_recorder.h"
#include "common/forms.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/lookup_store.h"
#include "common/msgbox.h"
#include "db/provision.h"
#include "db/settings.h"
#include "membership/zip_help.h"
#include "services.h"
#include "session/frm_memlogin.h"
#include "settings/inp_base.h"
#include "workers/inp_site.h"

using namespace pomini;

namespace {

using clienttest::Messages;

// A member of its own, so that "the first site" and "the first code" are real.
constexpr const char* kSiteMid = "SITA";
constexpr const char* kSitePw = "Site-Mem1";
constexpr const char* kSiteAdminPw = "Site-Adm1";

// The address search service on a loopback port of its own.
class AddressService {
public:
    AddressService() {
        devservices::addAddressSearch(m_server);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~AddressService() {
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/address/search").arg(m_port); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// Runs `step` on the modal dialog that the next call opens (the dialog may wait
// for the server before it shows, so look again until it is there).
template <typename Dialog, typename Step>
void onModal(Step step, int triesLeft = 250) {
    QTimer::singleShot(20, [step, triesLeft] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && triesLeft > 0) return onModal<Dialog>(step, triesLeft - 1);
        QVERIFY2(dialog, "the expected dialog did not open");
        step(dialog);
    });
}

// Korean text arrives through the input method, as a committed string.
void typeKorean(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// Types into a field and leaves it, as a user would.
void typeAndLeave(QLineEdit* edit, const QString& text, QWidget* next) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    next->setFocus();
}

}  // namespace

class SiteScreensTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<clienttest::ClientStack> m_stack;
    std::unique_ptr<AddressService> m_address;
    QTemporaryDir m_home;
    Messages m_msg;
    QString m_shots;

    remote::ClientConfig config() const {
        remote::ClientConfig c = m_stack->config();
        c.addressSearchUrl = m_address->url();
        c.supportTel = QStringLiteral("02-555-0100");
        return c;
    }

    std::unique_ptr<app::TfrmMain> login(const QString& mid, const QString& mpw, const QString& uid,
                                         const QString& upw) {
        ui::resetGlobals();
        auto main = std::make_unique<app::TfrmMain>(config());
        session::TfrmMemlogin dialog(main->servers());
        dialog.edtMid()->setText(mid);
        dialog.edtMpw()->setText(mpw);
        dialog.edtPuid()->setText(uid);
        dialog.edtPupw()->setText(upw);
        dialog.setResult(-1);
        dialog.connectClicked();
        if (dialog.result() != QDialog::Accepted) {
            qWarning() << "login refused:" << m_msg.texts;
            return nullptr;
        }
        main->afterLogin(dialog.adminLogin());
        main->firstShow();
        main->resize(1280, 800);
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get())) {
            qWarning() << "main window not active";
            return nullptr;
        }
        m_msg.clear();
        return main;
    }
    std::unique_ptr<app::TfrmMain> loginSiteMember() {
        return login(QString::fromLatin1(kSiteMid), QString::fromLatin1(kSitePw),
                     QStringLiteral("ADMIN"), QString::fromLatin1(kSiteAdminPw));
    }

    template <typename Screen>
    Screen* open(app::TfrmMain& main, const char* className) {
        if (!main.openScreen(QString::fromLatin1(className))) return nullptr;
        // The loading window took the activation; typing needs it back.
        main.activateWindow();
        if (!QTest::qWaitForWindowActive(&main)) return nullptr;
        return qobject_cast<Screen*>(ui::foFormByName(QString::fromLatin1(className + 1)));
    }

    db::Result sql(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin("pomini_member", text, params);
    }
    QString one(const std::string& text, const db::Params& params = {}) {
        const db::Result r = sql(text, params);
        return r.rows() && r.value(0, 0) ? QString::fromStdString(r.text(0, 0)) : QString();
    }
    void clearMember() {
        for (const char* t : {"site", "plsitetime", "plsitetime2", "plsitetime3", "pltimetitle",
                              "occtype", "bank"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kSiteMid});
        }
        sql("delete from subconst where site_member_mid = $1", {kSiteMid});
        sql("delete from customer where member_mid = $1 and ccode <> '####'", {kSiteMid});
    }
    void addSiteRow(const char* scode, const char* sname, const char* snuse = "0") {
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values ($1, $2, $3, $4, "
            "'1')",
            {kSiteMid, scode, sname, snuse});
    }
    void shot(QWidget* w, const QString& name) {
        // Let pending layout requests settle so the picture shows what a user sees.
        QApplication::processEvents();
        QVERIFY(w->grab().save(QDir(m_shots).filePath(name + QStringLiteral(".png"))));
    }

    // Query, "추가", the name typed: a new row ready to save.
    void startNewSite(workers::TfrmInpSite* s, const QString& name) {
        s->query();
        s->addSite();
        s->edit(QStringLiteral("sname"))->setText(name);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("POMINI_HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        app::applyLook(*qApp);
        m_shots = QStringLiteral(POMINI_SCREENSHOT_DIR);
        QDir().mkpath(m_shots);
        m_stack = std::make_unique<clienttest::ClientStack>();
        m_address = std::make_unique<AddressService>();
        testing::PgEnv env;
        db::NewMember m;
        m.mid = kSiteMid;
        m.password = kSitePw;
        m.adminPassword = kSiteAdminPw;
        m.companyName = "현장시험건설";
        m.mserver = "127.0.0.1";
        try {
            db::provisionMember({env.adminDsn(), db::readSecretFile(env.secretFile())}, m);
        } catch (const db::DbError& e) {
            QVERIFY2(e.sqlstate() == "23505", e.what());
        }
        app::registerScreens();
        m_msg.install();
    }

    void cleanupTestCase() {
        ui::setMsgBoxHandler({});
        m_address.reset();
        m_stack.reset();
    }

    void init() { clearMember(); }

    // Codes with letters or of another length never count.
    void siteCodeAllocation_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("next");
        QTest::newRow("first site") << QStringList{} << "000001";
        QTest::newRow("odd codes ignored")
            << QStringList{"000041", "00A999", "12345", "1234567", "ABCDEF"} << "000042";
        QTest::newRow("only odd codes") << QStringList{"99999", "9999999", "99999A"} << "000001";
    }
    void siteCodeAllocation() {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        for (const QString& c : existing) {
            addSiteRow(c.toLatin1().constData(), ("현장" + c).toUtf8().constData());
        }
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        QVERIFY(s);
        s->addSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgQueryFirst});
        s->query();
        s->addSite();
        QCOMPARE(s->edit(QStringLiteral("scode"))->text(), next);
        // Esc drops the new row; nothing reached the server.
        QTest::keyClick(s->edit(QStringLiteral("sname")), Qt::Key_Escape);
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        QCOMPARE(one("select count(*) from site where member_mid = $1", {kSiteMid}),
                 QString::number(existing.size()));
        main->close();
    }

    // A whole new site typed in: dates from the calendar, amounts, area codes,
    // the address search and the mobile number; then every row it brings along.
    void newSiteWithEverything() {
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        QVERIFY(s);
        startNewSite(s, QStringLiteral("O'Neil 현장"));

        s->openCalendar(0);
        QVERIFY(s->pnlCalendar()->isVisible());
        QVERIFY(!s->pnlLeft()->isEnabled() && !s->pnlRight()->isEnabled());
        // An empty date opens on the server's date.
        QCOMPARE(s->calendar()->selectedDate().toString("yyyyMMdd"), ui::globals().gsDate);
        s->calendar()->setSelectedDate(QDate(2026, 3, 2));
        s->calendarChoose();
        QVERIFY(s->pnlLeft()->isEnabled() && !s->pnlCalendar()->isVisible());
        QCOMPARE(s->edit(QStringLiteral("sadate"))->text(), QStringLiteral("2026-03-02"));
        s->openCalendar(2);
        s->calendar()->setSelectedDate(QDate(2027, 12, 31));
        s->calendarChoose();
        s->openCalendar(1);
        s->calendarClose();
        QVERIFY(s->edit(QStringLiteral("ssdate"))->text().isEmpty());

        typeAndLeave(s->edit(QStringLiteral("sskumk")), QStringLiteral("1000000"),
                     s->edit(QStringLiteral("spkumk")));
        QCOMPARE(s->edit(QStringLiteral("sskumk"))->text(), QStringLiteral("1,000,000"));
        QCOMPARE(s->edit(QStringLiteral("svat"))->text(), QStringLiteral("100,000"));
        QCOMPARE(s->edit(QStringLiteral("sakumk"))->text(), QStringLiteral("1,100,000"));
        // A tax typed by hand: the contract amount follows it.
        typeAndLeave(s->edit(QStringLiteral("svat")), QStringLiteral("90000"),
                     s->edit(QStringLiteral("spkumk")));
        QCOMPARE(s->edit(QStringLiteral("sakumk"))->text(), QStringLiteral("1,090,000"));
        typeAndLeave(s->edit(QStringLiteral("sskumk")), QStringLiteral("1000000"),
                     s->edit(QStringLiteral("spkumk")));
        typeAndLeave(s->edit(QStringLiteral("spkumk")), QStringLiteral("250000"),
                     s->edit(QStringLiteral("smanager")));

        onModal<ui::TfrmHlpOne>([](ui::TfrmHlpOne* d) {
            d->searchBox()->setText(QStringLiteral("031"));
            QCOMPARE(d->rows().asString(QStringLiteral("ddno")), QStringLiteral("031"));
            d->choose();
        });
        s->lookupAreaCode(false);
        QCOMPARE(s->edit(QStringLiteral("ddd_ddno"))->text(), QStringLiteral("031"));
        s->edit(QStringLiteral("stel"))->setText(QStringLiteral("555-0123"));

        s->cmbHp()->setCurrentIndex(5);
        s->edtHp2()->setText(QStringLiteral("123"));
        s->edtHp3()->setText(QStringLiteral("4567"));
        s->cmbSyschk()->setCurrentIndex(1);
        s->edit(QStringLiteral("smanager"))->setText(QStringLiteral("김소장"));

        onModal<membership::TfrmZipHelp>([this](membership::TfrmZipHelp* d) {
            d->edtQuery()->setText(QStringLiteral("세종대로 110"));
            d->search();
            QCOMPARE(d->items().size(), std::size_t(1));
            d->edtDetail()->setText(QStringLiteral("3층 현장사무소"));
            shot(d, QStringLiteral("zip_help"));
            d->choose();
        });
        s->searchAddress();
        QCOMPARE(s->edit(QStringLiteral("szipcode"))->text(), QStringLiteral("04524"));
        QCOMPARE(s->edit(QStringLiteral("saddr1"))->text(),
                 QStringLiteral("서울특별시 중구 세종대로 110"));
        QCOMPARE(s->edit(QStringLiteral("saddr2"))->text(), QStringLiteral("3층 현장사무소"));
        QCOMPARE(s->edit(QStringLiteral("saddr3"))->text(), QStringLiteral("(태평로1가)"));

        m_msg.clear();
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{});

        const db::Result site = sql(
            "select scode, sname, sadate, ssdate, scdate, sskumk::text, svat::text, "
            "sakumk::text, spkumk::text, ddd_ddno, stel, sm_hp1, szipcode, saddr1, saddr2, saddr3, "
            "snuse, syschk, srdate, smanager, shire, stdpay, stotal, ssunit, sup::text "
            "from site where member_mid = $1",
            {kSiteMid});
        QCOMPARE(site.rows(), 1);
        const QStringList expected{"000001",
                                   "O'Neil 현장",
                                   "20260302",
                                   "",
                                   "20271231",
                                   "1000000",
                                   "100000",
                                   "1100000",
                                   "250000",
                                   "031",
                                   "555-0123",
                                   "010-123-4567",
                                   "04524",
                                   "서울특별시 중구 세종대로 110",
                                   "3층 현장사무소",
                                   "(태평로1가)",
                                   "0",
                                   "2",
                                   ui::globals().gsDate,
                                   "김소장",
                                   "1",
                                   "1",
                                   "1",
                                   "0",
                                   "0"};
        for (int c = 0; c < expected.size(); ++c) {
            QCOMPARE(QString::fromStdString(site.text(0, c)), expected[c]);
        }
        QCOMPARE(one("select suname from subconst where site_member_mid = $1 and site_scode = "
                     "'000001' and sucode = '##########'",
                     {kSiteMid}),
                 QStringLiteral("총공종"));
        for (const char* table : {"plsitetime", "plsitetime2", "plsitetime3"}) {
            const db::Result t = sql(
                std::string("select concat_ws(' ', inhour1, inmin1, outhour1, outhour2, outhour3, "
                            "outhour4, outhour5, outhour6, intertime1, intertime2, intertime3, "
                            "intertime4, intertime5, wrgong11::float8, wrgong12::float8, "
                            "wrgong13::float8, wrgong14::float8, wrgong15::float8, nextday, "
                            "auhour1, auhour2, tintime, touttime, startdate, overtime) from ") +
                    table + " where member_mid = $1 and scode = '000001'",
                {kSiteMid});
            QCOMPARE(t.rows(), 1);
            QCOMPARE(QString::fromStdString(t.text(0, 0)),
                     QStringLiteral("8 0 12 13 15 16 18 0 180 0 120 0 120 0.5 0 0.2 0 0.3 "
                                    "000000000000000 6 16 0 1 20150101 40"));
        }
        QCOMPARE(one("select string_agg(gubun || userid, ',' order by gubun) from pltimetitle "
                     "where member_mid = $1 and scode = '000001' and regdate is not null",
                     {kSiteMid}),
                 QStringLiteral("0ADMIN,2ADMIN,3ADMIN"));

        // Found again in the list, with everything shown as it was typed.
        QCOMPARE(s->sites().asString(QStringLiteral("sname")), QStringLiteral("O'Neil 현장"));
        QCOMPARE(s->edit(QStringLiteral("sakumk"))->text(), QStringLiteral("1,100,000"));
        QCOMPARE(s->edit(QStringLiteral("scdate"))->text(), QStringLiteral("2027-12-31"));
        QCOMPARE(s->cmbHp()->currentText(), QStringLiteral("010"));
        QCOMPARE(s->edtHp2()->text(), QStringLiteral("123"));
        QCOMPARE(s->edtHp3()->text(), QStringLiteral("4567"));
        QCOMPARE(s->cmbSyschk()->currentText(), QStringLiteral("얼굴인식"));
        s->edtSearch()->setText(QStringLiteral("O'N"));
        QCOMPARE(s->sites().asString(QStringLiteral("scode")), QStringLiteral("000001"));
        main->close();
    }

    // The same name as another site (after trimming) is refused, the site's own
    // unchanged name is not.
    void siteNames() {
        addSiteRow("000001", "강남현장");
        addSiteRow("000002", "강북현장");
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        QVERIFY(s->sites().locate(QStringLiteral("scode"), {QStringLiteral("000002")}));
        QCOMPARE(s->edit(QStringLiteral("sname"))->text(), QStringLiteral("강북현장"));

        s->edit(QStringLiteral("sname"))->setText(QStringLiteral(" 강남현장 "));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteNameTaken});
        QCOMPARE(s->edit(QStringLiteral("sname"))->text(), QStringLiteral("강북현장"));
        QCOMPARE(
            one("select sname from site where member_mid = $1 and scode = '000002'", {kSiteMid}),
            QStringLiteral("강북현장"));

        m_msg.clear();
        s->edit(QStringLiteral("sremark"))->setText(QStringLiteral("이름 그대로"));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteSaved});
        QCOMPARE(
            one("select sremark from site where member_mid = $1 and scode = '000002'", {kSiteMid}),
            QStringLiteral("이름 그대로"));

        // Leaving a row drops what was typed and not saved.
        s->edit(QStringLiteral("sname"))->setText(QStringLiteral("바뀐이름"));
        s->sites().first();
        s->sites().last();
        QCOMPARE(s->edit(QStringLiteral("sname"))->text(), QStringLiteral("강북현장"));

        m_msg.clear();
        startNewSite(s, QStringLiteral("강남현장"));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteNameTaken});
        QCOMPARE(one("select count(*) from site where member_mid = $1", {kSiteMid}),
                 QStringLiteral("2"));

        m_msg.clear();
        s->edit(QStringLiteral("sname"))->setText(QStringLiteral("  "));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgNoSiteName});
        main->close();
    }

    // Another user takes the code meanwhile: nothing of the new site is kept
    // (one transaction), the typed row stays under a fresh code and saves.
    void codeTakenMeanwhile() {
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        startNewSite(s, QStringLiteral("동시현장"));
        QCOMPARE(s->edit("scode")->text(), QStringLiteral("000001"));
        s->edit("smanager")->setText(QStringLiteral("이소장"));
        addSiteRow("000001", "먼저온현장");
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteSaveFailed});
        for (const char* t : {"subconst where site_member_mid", "plsitetime where member_mid",
                              "pltimetitle where member_mid"}) {
            QCOMPARE(one(std::string("select count(*) from ") + t + " = $1", {kSiteMid}),
                     QStringLiteral("0"));
        }
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Insert);
        QCOMPARE(s->edit("scode")->text(), QStringLiteral("000002"));
        QCOMPARE(s->edit("smanager")->text(), QStringLiteral("이소장"));
        m_msg.clear();
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{});
        QCOMPARE(
            one("select smanager from site where member_mid = $1 and scode = '000002'", {kSiteMid}),
            QStringLiteral("이소장"));
        QCOMPARE(one("select count(*) from plsitetime3 where member_mid = $1", {kSiteMid}),
                 QStringLiteral("1"));
        main->close();
    }

    // Rows a site removed by hand left under its code do not block a new site:
    // they are replaced by the defaults every new site gets.
    void newSiteOverLeftoverRows() {
        auto main = loginSiteMember();
        QVERIFY(main);
        sql("insert into plsitetime (member_mid, scode, inhour1) values ($1, '000001', 5)",
            {kSiteMid});
        sql("insert into pltimetitle (member_mid, scode, gubun, title1) "
            "values ($1, '000001', '0', '남은제목')",
            {kSiteMid});
        sql("insert into subconst (site_member_mid, site_scode, sucode, suname) "
            "values ($1, '000001', '##########', '옛공종')",
            {kSiteMid});
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        startNewSite(s, QStringLiteral("새현장"));
        QCOMPARE(s->edit("scode")->text(), QStringLiteral("000001"));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{});
        QCOMPARE(one("select sname from site where member_mid = $1 and scode = '000001'", {kSiteMid}),
                 QStringLiteral("새현장"));
        QCOMPARE(one("select inhour1::int::text from plsitetime where member_mid = $1", {kSiteMid}),
                 QStringLiteral("8"));
        QCOMPARE(one("select count(*) from pltimetitle where member_mid = $1 and title1 is not null",
                     {kSiteMid}),
                 QStringLiteral("0"));
        QCOMPARE(one("select suname from subconst where site_member_mid = $1", {kSiteMid}),
                 QStringLiteral("총공종"));
        // The working-time rows equal those of a site made by the database's
        // one definition of a new site's defaults.
        sql("select pomini_site_defaults($1, 'ZZ0001', 'ADMIN')", {kSiteMid});
        QCOMPARE(one("select count(*) from (select * from plsitetime where member_mid = $1 "
                     "and scode = '000001') a natural full join (select member_mid, '000001'::"
                     "varchar as scode, inhour1, inhour2, inhour3, inmin1, inmin2, inmin3 from "
                     "plsitetime where member_mid = $1 and scode = 'ZZ0001') b "
                     "where a.inhour1 is distinct from b.inhour1",
                     {kSiteMid}),
                 QStringLiteral("0"));
        QCOMPARE(one("select count(*) from plsitetime3 a join plsitetime3 b using (member_mid) "
                     "where a.scode = '000001' and b.scode = 'ZZ0001' and member_mid = $1 and "
                     "(row(a.inhour1, a.outhour1, a.outhour5, a.intertime1, a.intertime5, "
                     "a.wrgong11, a.wrgong15, a.overtime, a.startdate) is distinct from "
                     "row(b.inhour1, b.outhour1, b.outhour5, b.intertime1, b.intertime5, "
                     "b.wrgong11, b.wrgong15, b.overtime, b.startdate))",
                     {kSiteMid}),
                 QStringLiteral("0"));
        main->close();
    }

    // The lookup fills the dataset of a real screen given as its target.
    void lookupFillsScreenDataset() {
        auto main = loginSiteMember();
        QVERIFY(main);
        addSiteRow("000001", "조회현장");
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        QCOMPARE(s->sites().recordCount(), 1);
        ui::HelpCodeArgs args = ui::areaCodeLookup();
        args.startValue = QStringLiteral("031");
        args.targets = {{&s->sites(), QStringLiteral("ddno"), QStringLiteral("ddd_ddno")}};
        onModal<ui::TfrmHlpOne>([](ui::TfrmHlpOne* d) {
            d->searchBox()->setText(QStringLiteral("031"));
            QCOMPARE(d->rows().asString(QStringLiteral("ddno")), QStringLiteral("031"));
            d->choose();
        });
        QCOMPARE(ui::pHelpCodeC(args), int(QDialog::Accepted));
        QCOMPARE(s->sites().asString(QStringLiteral("ddd_ddno")), QStringLiteral("031"));
        QCOMPARE(s->sites().state(), remote::DataSet::State::Edit);
        s->sites().cancel();
        main->close();
    }

    // The mobile number as saved, and split back into its boxes.
    void mobileNumber_data() {
        QTest::addColumn<int>("prefix");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("stored");  // empty with accepted false: refused
        QTest::addColumn<bool>("accepted");
        QTest::newRow("12 characters") << 5 << "123"
                                       << "4567"
                                       << "010-123-4567" << true;
        QTest::newRow("13 characters") << 0 << "1234"
                                       << "5678"
                                       << "011-1234-5678" << true;
        QTest::newRow("none") << -1 << ""
                              << ""
                              << "" << true;
        QTest::newRow("prefix alone") << 5 << ""
                                      << ""
                                      << "" << false;
    }
    void mobileNumber() {
        QFETCH(int, prefix);
        QFETCH(QString, middle);
        QFETCH(QString, last);
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        sql("insert into site (member_mid, scode, sname, snuse, sm_hp1) values ($1, '000007', "
            "'휴대폰현장', '0', '019-999-9999')",
            {kSiteMid});
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        QCOMPARE(s->cmbHp()->currentText(), QStringLiteral("019"));
        s->cmbHp()->setCurrentIndex(prefix);
        s->edtHp2()->setText(middle);
        s->edtHp3()->setText(last);
        s->saveSite();
        const QString now =
            one("select sm_hp1 from site where member_mid = $1 and scode = '000007'", {kSiteMid});
        if (!accepted) {
            QCOMPARE(m_msg.texts, QStringList{workers::kMsgBadMobile});
            QCOMPARE(now, QStringLiteral("019-999-9999"));
        } else {
            QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteSaved});
            QCOMPARE(now, stored);
            QCOMPARE(s->cmbHp()->currentIndex(), prefix);
            QCOMPARE(s->edtHp2()->text(), middle);
            QCOMPARE(s->edtHp3()->text(), last);
        }
        main->close();
    }

    // "상태" closes a site; the radio buttons close the list until "조회".
    void closingSitesAndFilters() {
        addSiteRow("000001", "가현장");
        addSiteRow("000002", "나현장", "1");
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        auto names = [s] {
            QStringList n;
            for (int r = 0; r < s->sites().recordCount(); ++r) {
                n << s->sites().valueAt(r, s->sites().fieldIndex("sname")).toString() + "/" +
                         s->sites().valueAt(r, s->sites().fieldIndex("magam")).toString();
            }
            return n;
        };
        s->query();
        QCOMPARE(names(), (QStringList{"가현장/진행"}));
        s->cmbSnuse()->setCurrentIndex(1);
        s->saveSite();
        QCOMPARE(names(), QStringList{});
        s->setFilter(workers::SiteFilter::Closed);
        QVERIFY(!s->sites().active());
        s->saveSite();
        QCOMPARE(m_msg.texts.last(), workers::kMsgQueryFirst);
        s->query();
        QCOMPARE(names(), (QStringList{"가현장/마감", "나현장/마감"}));
        s->setFilter(workers::SiteFilter::All);
        s->query();
        QCOMPARE(s->sites().recordCount(), 2);
        QCOMPARE(s->cmbSnuse()->currentText(), QStringLiteral("마감"));
        main->close();
    }

    // "삭제" only explains; the site stays.
    void deleteNeverDeletes() {
        addSiteRow("000001", "가현장");
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        s->deleteSite();
        QCOMPARE(m_msg.texts, QStringList{workers::siteDeleteMessage("02-555-0100")});
        QVERIFY(s->statusBar()->text().contains("모니락(02-555-0100)"));
        QCOMPARE(one("select count(*) from site where member_mid = $1", {kSiteMid}),
                 QStringLiteral("1"));
        QCOMPARE(s->sites().recordCount(), 1);
        // Enter in the list moves on, as Tab does.
        s->grid()->setFocus();
        QTest::keyClick(s->grid(), Qt::Key_Return);
        QVERIFY(!s->grid()->hasFocus());
        main->close();
    }

    // The telephone check warns while a new site is entered, and only then.
    void telephoneWarning() {
        addSiteRow("000001", "가현장");
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        typeAndLeave(s->edit("stel"), QStringLiteral("1111111"), s->edit("sfax"));
        QCOMPARE(m_msg.texts, QStringList{});
        s->addSite();
        typeAndLeave(s->edit("stel"), QStringLiteral("1111111"), s->edit("sfax"));
        typeAndLeave(s->edit("stel"), QStringLiteral("12-34"), s->edit("sfax"));
        typeAndLeave(s->edit("stel"), QStringLiteral("555-0123"), s->edit("sfax"));
        QCOMPARE(m_msg.texts, (QStringList{workers::telWarning(1), workers::telWarning(3)}));
        // Only a warning: the number stays.
        QCOMPARE(s->edit("stel")->text(), QStringLiteral("555-0123"));
        main->close();
    }

    // The administrator's number is decrypted by the database for the list.
    void administratorNumber() {
        sql("insert into site (member_mid, scode, sname, snuse, ssecno) values ($1, '000001', "
            "'가현장', '0', pomini_juno_encrypt('800101-1234567'))",
            {kSiteMid});
        sql("insert into site (member_mid, scode, sname, snuse, sadminjuno) values ($1, "
            "'000002', '나현장', '0', '750505-2345678')",
            {kSiteMid});
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        QCOMPARE(s->sites().asString("sadminjuno"), QStringLiteral("800101-1234567"));
        s->sites().next();
        QCOMPARE(s->sites().asString("sadminjuno"), QStringLiteral("750505-2345678"));
        main->close();
    }

    // A site-bound user sees his own site only, and cannot add one.
    void siteBoundUser() {
        m_stack->admin("pomini_member",
                       "insert into site (member_mid, scode, sname, snuse) values ($1, '000002', "
                       "'다른현장', '0') on conflict do nothing",
                       {clienttest::kMid});
        auto main = login(
            QString::fromLatin1(clienttest::kMid), QString::fromLatin1(clienttest::kMemberPw),
            QString::fromLatin1(clienttest::kSiteUser), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        QVERIFY(s);
        s->setFilter(workers::SiteFilter::All);
        s->query();
        QCOMPARE(s->sites().recordCount(), 1);
        QCOMPARE(s->sites().asString("scode"), QStringLiteral("000001"));
        QVERIFY(s->btnAdd()->isHidden());
        s->addSite();
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        main->close();
    }

    // The address search: the row must have a code and a name; closing the
    // dialog without a choice changes nothing; refusals are explained in it.
    void addressSearch() {
        addSiteRow("000001", "가현장");
        sql("update site set szipcode = '06164', saddr1 = '서울특별시 강남구 영동대로 513', "
            "saddr2 = '본관', saddr3 = '(삼성동)' where member_mid = $1",
            {kSiteMid});
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        s->addSite();
        s->searchAddress();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgNeedName});
        QTest::keyClick(s->edit("sname"), Qt::Key_Escape);
        QCOMPARE(s->edit("saddr2")->text(), QStringLiteral("본관"));

        onModal<membership::TfrmZipHelp>([](membership::TfrmZipHelp* d) {
            d->search();
            QCOMPARE(d->lblMessage()->text(), QStringLiteral("검색어를 입력하세요."));
            d->edtQuery()->setText(QStringLiteral("없는길 999"));
            d->search();
            QCOMPARE(d->lblMessage()->text(), QStringLiteral("검색 결과가 없습니다."));
            d->edtQuery()->setText(QStringLiteral("서울특별시"));
            d->search();
            QVERIFY(d->items().size() == membership::TfrmZipHelp::kPageSize);
            const QString first = d->items().front().zipNo;
            d->nextPage();
            QVERIFY(!d->items().empty());
            QVERIFY(d->items().front().zipNo != first);
            d->reject();
        });
        s->searchAddress();
        QCOMPARE(s->edit("szipcode")->text(), QStringLiteral("06164"));
        QCOMPARE(s->edit("saddr1")->text(), QStringLiteral("서울특별시 강남구 영동대로 513"));
        QCOMPARE(s->edit("saddr2")->text(), QStringLiteral("본관"));
        QVERIFY(membership::zipResult().gsZcode.isEmpty());
        QVERIFY(!membership::zipTarget().gcpZipCode);

        s->clearAddress();
        QVERIFY(s->edit("szipcode")->text().isEmpty() && s->edit("saddr3")->text().isEmpty());
        main->close();
    }

    void addressServiceDown() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        membership::TfrmZipHelp d(QStringLiteral("http://127.0.0.1:%1/address/search").arg(port),
                                  3000);
        d.edtQuery()->setText(QStringLiteral("세종대로"));
        d.search();
        QVERIFY(d.items().empty());
        QVERIFY(d.lblMessage()->text().startsWith("주소 검색 서비스에 연결할 수 없습니다."));
        d.choose();
        QVERIFY(membership::zipResult().gsZcode.isEmpty());
    }

    // First codes of an empty member: "####" does not count.
    void baseFirstCodes() {
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* b = open<settings::TfrmInpBase>(*main, "TfrmInpBase");
        QVERIFY(b);
        const struct {
            settings::CodePanel* panel;
            const char* code;
        } cases[] = {{b->customers(), "0001"}, {b->occupations(), "001"}, {b->banks(), "01"}};
        for (const auto& c : cases) {
            c.panel->add();
            QCOMPARE(m_msg.texts.value(0), settings::kMsgBaseQueryFirst);
            m_msg.clear();
            c.panel->query();
            c.panel->add();
            QCOMPARE(b->mode(), ui::TfrmBaseScreen::Mode::Insert);
            QCOMPARE(c.panel->rows().asString(c.panel->list().codeColumn), QString(c.code));
            c.panel->grid()->setFocus();
            QTest::keyClick(c.panel->grid(), Qt::Key_Return);
            QVERIFY(!c.panel->grid()->hasFocus());
            QTest::keyClick(c.panel->nameBox(), Qt::Key_Escape);
            QVERIFY(!c.panel->hasNewRow());
            QCOMPARE(b->mode(), ui::TfrmBaseScreen::Mode::Browse);
        }
        main->close();
    }

    // Wrong lengths and letters do not count; the list's width ends the codes.
    void baseNextCode_data() {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("next");  // empty: refused
        QTest::newRow("customer after 0003") << 0 << QStringList{"0003", "03", "00A1"} << "0004";
        QTest::newRow("trade after 099") << 1 << QStringList{"099", "5", "A99"} << "100";
        QTest::newRow("banks used up") << 2 << QStringList{"99", "0A"} << "";
        QTest::newRow("customers used up") << 0 << QStringList{"9999"} << "";
    }
    void baseNextCode() {
        QFETCH(int, panel);
        QFETCH(QStringList, codes);
        QFETCH(QString, next);
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* b = open<settings::TfrmInpBase>(*main, "TfrmInpBase");
        settings::CodePanel* p = panel == 0   ? b->customers()
                                 : panel == 1 ? b->occupations()
                                              : b->banks();
        const settings::CodeList& l = p->list();
        for (const QString& c : codes) {
            sql("insert into " + l.table.toStdString() + " (member_mid, " +
                    l.codeColumn.toStdString() + ", " + l.nameColumn.toStdString() +
                    (panel == 0 ? ", cchk) values ($1, $2, $3, '1')" : ") values ($1, $2, $3)"),
                {kSiteMid, c.toStdString(), ("이름" + c).toStdString()});
        }
        p->query();
        p->add();
        if (next.isEmpty()) {
            QCOMPARE(m_msg.texts, QStringList{settings::codesExhaustedMessage(l.width)});
            QVERIFY(!p->hasNewRow());
        } else {
            QCOMPARE(p->rows().asString(l.codeColumn), next);
        }
        main->close();
    }

    // Saving, renaming, the unique names, "직영" and deleting.
    void baseCodesWork() {
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* b = open<settings::TfrmInpBase>(*main, "TfrmInpBase");
        settings::CodePanel* c = b->customers();
        c->query();
        QCOMPARE(c->rows().asString("cname"), QStringLiteral("직영"));

        c->add();
        typeKorean(c->nameBox(), QStringLiteral("대한건설"));
        c->save();
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgBaseSaved});
        QCOMPARE(QString::fromStdString(
                     sql("select concat_ws('|', ccode, cno, cgubn, cchk, cdate) from customer "
                         "where member_mid = $1 and cname = '대한건설'",
                         {kSiteMid})
                         .text(0, 0)),
                 "0001|0001|0|1|" + ui::globals().gsDate);
        QCOMPARE(c->rows().asString("cname"), QStringLiteral("대한건설"));

        const struct {
            const char* step;
            QString typed;
            QStringList messages;
        } refusals[] = {
            {"unchanged name", QStringLiteral("대한건설"), {settings::kMsgNameTaken}},
            {"blank name", QStringLiteral("  "), {settings::kMsgBlankName}},
        };
        for (const auto& r : refusals) {
            m_msg.clear();
            c->nameBox()->clear();
            typeKorean(c->nameBox(), r.typed);
            c->save();
            QVERIFY2(m_msg.texts == r.messages, r.step);
        }
        m_msg.clear();
        c->rows().cancel();
        c->add();
        typeKorean(c->nameBox(), QStringLiteral("대한건설"));
        c->save();
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgNameTaken});
        QCOMPARE(one("select count(*) from customer where member_mid = $1", {kSiteMid}),
                 QStringLiteral("2"));

        // Renaming keeps the code; a change left behind by moving is dropped.
        QVERIFY(c->rows().locate("ccode", {QStringLiteral("0001")}));
        typeKorean(c->nameBox(), QStringLiteral("버릴이름"));
        c->grid()->setCurrentIndex(c->grid()->model()->index(1, 0));
        c->grid()->setCurrentIndex(c->grid()->model()->index(0, 0));
        QCOMPARE(c->nameBox()->text(), QStringLiteral("대한건설"));
        m_msg.clear();
        c->nameBox()->clear();
        typeKorean(c->nameBox(), QStringLiteral("대한종합건설"));
        c->save();
        QCOMPARE(
            one("select cname from customer where member_mid = $1 and ccode = '0001'", {kSiteMid}),
            QStringLiteral("대한종합건설"));

        // "직영" can be neither renamed nor deleted, and no question is asked.
        m_msg.clear();
        QVERIFY(c->rows().locate("ccode", {QStringLiteral("####")}));
        typeKorean(c->nameBox(), QStringLiteral("본사"));
        c->save();
        c->remove();
        QCOMPARE(m_msg.texts,
                 (QStringList{settings::kMsgCannotChange, settings::kMsgCannotDelete}));
        QCOMPARE(c->nameBox()->text(), QStringLiteral("직영"));
        QCOMPARE(
            one("select cname from customer where member_mid = $1 and ccode = '####'", {kSiteMid}),
            QStringLiteral("직영"));

        // Deleting asks first; No keeps the row.
        settings::CodePanel* o = b->occupations();
        o->query();
        o->add();
        typeKorean(o->nameBox(), QStringLiteral("철근공"));
        o->save();
        m_msg.clear();
        m_msg.answers = {QMessageBox::No, QMessageBox::Yes};
        o->remove();
        QCOMPARE(m_msg.texts, QStringList{"철근공 직종을 삭제하시겠습니까? "});
        QCOMPARE(one("select count(*) from occtype where member_mid = $1", {kSiteMid}),
                 QStringLiteral("1"));
        o->remove();
        QCOMPARE(m_msg.texts.last(), settings::kMsgBaseDeleted);
        QCOMPARE(one("select count(*) from occtype where member_mid = $1", {kSiteMid}),
                 QStringLiteral("0"));
        QVERIFY(o->rows().isEmpty());
        m_msg.clear();
        o->save();
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgBaseAddFirst});
        main->close();
    }

    void screenshots() {
        addSiteRow("000001", "강남 신축공사 현장");
        addSiteRow("000002", "부산 물류센터 현장");
        addSiteRow("000003", "인천 교량보수 현장", "1");
        sql("update site set sadate = '20260105', ssdate = '20260201', scdate = '20271130', "
            "sskumk = 1500000000, svat = 150000000, sakumk = 1650000000, spkumk = 300000000, "
            "smanager = '박현장', szipcode = '06164', saddr1 = '서울특별시 강남구 영동대로 513', "
            "saddr2 = '2층 현장사무소', saddr3 = '(삼성동)', ddd_ddno = '02', stel = '555-0123', "
            "sm_hp1 = '010-1234-5678', sframe = '철근콘크리트조', sremark = '지하 2층 지상 15층' "
            "where member_mid = $1 and scode = '000001'",
            {kSiteMid});
        for (const char* n : {"대한건설", "한빛토건", "미래설비"}) {
            sql("insert into customer (member_mid, ccode, cname, cchk) values ($1::varchar, "
                "lpad((select count(*) from customer where member_mid = $1::varchar)::text, 4, "
                "'0'), $2, "
                "'1')",
                {kSiteMid, n});
        }
        for (const char* n : {"철근공", "형틀목공", "보통인부"}) {
            sql("insert into occtype (member_mid, ocode, oname) values ($1, lpad((select "
                "count(*) + 1 from occtype where member_mid = $1::varchar)::text, 3, '0'), $2)",
                {kSiteMid, n});
        }
        for (const char* n : {"국민은행", "신한은행", "농협"}) {
            sql("insert into bank (member_mid, bcode, bname) values ($1, lpad((select count(*) "
                "+ 1 from bank where member_mid = $1::varchar)::text, 2, '0'), $2)",
                {kSiteMid, n});
        }
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = open<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->setFilter(workers::SiteFilter::All);
        s->query();
        shot(s, QStringLiteral("inp_site"));
        s->openCalendar(0);
        shot(s, QStringLiteral("inp_site_calendar"));
        s->calendarClose();
        auto* b = open<settings::TfrmInpBase>(*main, "TfrmInpBase");
        for (settings::CodePanel* p : {b->customers(), b->occupations(), b->banks()}) p->query();
        shot(b, QStringLiteral("inp_base"));
        shot(main.get(), QStringLiteral("main_with_screens"));
        main->close();
    }
};

QTEST_MAIN(SiteScreensTest)
#include "test_inp_site.moc"
