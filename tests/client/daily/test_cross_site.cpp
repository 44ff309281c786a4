// A worker's day across two sites, done by a site-bound user (SITE1, bound to
// 000001) and by the administrator on the same rows, through the daily
// screens' stores and the real servers: a correction, a departure delete, a
// chosen read and the day preparation at 000001 put his arrival at 000002
// back to waiting, so both give the same minutes there; a worker registered
// at 000002 who clocks in at 000001 is attached and listed there; "근로자
// 추가" sees his wage row at the other site; a write the user's site refuses
// is an error.
#include <QtTest>

#include "common/term_read_store.h"
#include "daily/bw_day_store.h"
#include "daily/bwrite_store.h"
#include "daily/day_query.h"
#include "day_scene.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "screen_kit.h"
#include "workers/labor_lookup_store.h"

using namespace pomini;

namespace {

constexpr const char* kXsMid = "XSIT";
constexpr const char* kXsPw = "Xsit-Mem1";
constexpr const char* kXsAdminPw = "Xsit-Adm1";
constexpr const char* kSiteUserPw = "Site1-Pw1";
const QString kDate = QStringLiteral("20260310");
const QString kHome = QStringLiteral("000001");
const QString kOther = QStringLiteral("000002");
const QString kTermLink = QStringLiteral("pomini_term");
// Registered at 000001, arrives at both sites.
const QString kBoth = QStringLiteral("800101-1000001");
// Registered at 000002, clocks in at 000001.
const QString kVisitor = QStringLiteral("800101-1000002");

QDateTime at(int h, int m) { return QDateTime(QDate(2026, 3, 10), QTime(h, m)); }

}  // namespace

class CrossSiteTest : public clienttest::ScreenTest {
    Q_OBJECT

private:
    // A session of the member as `uid`, the way the login window opens it.
    std::unique_ptr<remote::Connection> signIn(const QString& uid, const QString& pw, bool admin) {
        const remote::ClientConfig config = m_stack->config();
        auto c = std::make_unique<remote::Connection>(
            QStringLiteral("sckiTotal"), QStringLiteral("TServerMethods2"), config.appPort);
        c->connectServerPort(config.baseServer, config.appPort);
        if (!c->authenticate(QString::fromLatin1(kXsMid), QString::fromLatin1(kXsPw)) ||
            !c->userLogin(uid, pw, admin)) {
            return nullptr;
        }
        return c;
    }
    remote::Connection& actor(bool siteUser) { return siteUser ? *m_site1 : *m_admin; }

    // The site-day's query as the administrator: the waiting rows get their minutes.
    void queryAsAdmin(const QString& scode) {
        daily::DayQuery(*m_admin, QString::fromLatin1(kXsMid), QStringLiteral("00"),
                        QStringLiteral("ADMIN"))
            .prepare(kDate, scode);
    }
    // The worker's minutes at 000001 and 000002, "-" for no row.
    QString minutes(const QString& juno) {
        return value(
            "select string_agg(coalesce(pliwdworkmin::text, '-'), ',' order by s) "
            "from unnest(array['000001', '000002']) s left join pliworkday p "
            "on p.member_mid = $1 and p.pliwdnal = '20260310' and p.pliwdjuno = $2 "
            "and p.pliwdscode = s",
            {kXsMid, juno.toStdString()});
    }

    std::unique_ptr<clienttest::DayScene> m_scene;
    std::unique_ptr<remote::Connection> m_admin;
    std::unique_ptr<remote::Connection> m_site1;

private slots:
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kXsMid, kXsPw, kXsAdminPw, "현장간시험건설"});
        m_scene = std::make_unique<clienttest::DayScene>(*m_stack, kXsMid);
        sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, pjuno, "
            "pustate) values ($1, 'SITE1', $2, '현장사용자', '000001', '00', '0', '0', '1') "
            "on conflict (member_mid, puid) do nothing",
            {kXsMid, kSiteUserPw});
        m_admin = signIn(QStringLiteral("ADMIN"), QString::fromLatin1(kXsAdminPw), true);
        m_site1 = signIn(QStringLiteral("SITE1"), QString::fromLatin1(kSiteUserPw), false);
        QVERIFY(m_admin && m_site1);
    }
    void cleanupTestCase() {
        m_site1.reset();
        m_admin.reset();
        stopScreenTests();
    }

    // Both workers' reads of the day: kBoth at 000001 from 07:55 to 16:00 and
    // at 000002 from 13:00; kVisitor at 000001 from 07:55 to 17:00.  Both
    // sites queried by the administrator, 000002 last: its row has its
    // minutes from the 16:00 departure and waits no more.
    void init() {
        m_scene->clear();
        sql("delete from workday where member_mid = $1", {kXsMid});
        m_scene->site("000001", "본현장");
        m_scene->site("000002", "옆현장");
        m_scene->worker("800101-1000001", "가나다", "C0000001", "000001");
        m_scene->worker("800101-1000002", "라마바", "C0000002", "000002");
        m_scene->read('I', "000001", "C0000001", "07:55");
        m_scene->read('O', "000001", "C0000001", "16:00");
        m_scene->read('I', "000002", "C0000001", "13:00");
        m_scene->read('I', "000001", "C0000002", "07:55");
        m_scene->read('O', "000001", "C0000002", "17:00");
        queryAsAdmin(kHome);
        queryAsAdmin(kOther);
    }

    // What the user does at 000001 to kBoth's departure, then 000002's query:
    // the same minutes at both sites whoever did it.
    void departureChangeAtOneSiteReachesTheOther_data() {
        QTest::addColumn<QString>("action");
        for (const char* a : {"correction", "delete", "chosen read", "preparation"}) {
            QTest::newRow(a) << QString::fromLatin1(a);
        }
    }
    void departureChangeAtOneSiteReachesTheOther() {
        QFETCH(QString, action);
        const QString before = minutes(kBoth);
        QString after[2];
        for (const bool siteUser : {false, true}) {
            init();
            QCOMPARE(minutes(kBoth), before);
            remote::Connection& c = actor(siteUser);
            const daily::DayRowKey key{QString::fromLatin1(kXsMid), QStringLiteral("00"), kDate,
                                       kHome, kBoth};
            if (action == QLatin1String("correction")) {
                ui::WorkTimeStore times(c, key.mid, key.comcode, QStringLiteral("U"));
                daily::BWriteStore store(c, times);
                daily::Correction fix;
                fix.juno = kBoth;
                fix.ccode = QStringLiteral("0001");
                fix.ocode = QStringLiteral("001");
                fix.out = at(18, 2);
                fix.departureChanged = true;
                store.save({key.mid, key.comcode, kDate, kHome}, times.pPlTimeOpen(kHome, kDate),
                           fix, QStringLiteral("U"));
            } else if (action == QLatin1String("delete")) {
                daily::BWDayStore(c, kTermLink).removeDeparture(key, true, nullptr);
            } else if (action == QLatin1String("chosen read")) {
                m_scene->read('O', "000001", "C0000001", "18:02");
                ui::TermReadStore(c, kTermLink)
                    .putOnDay(key.mid, key.comcode, kHome,
                              {false, kDate, QStringLiteral("2026-03-10 18:02:00"),
                               QStringLiteral("C0000001"), QString()},
                              {kBoth, QStringLiteral("##########"), QStringLiteral("0001"),
                               QStringLiteral("001")},
                              false);
            } else {
                m_scene->read('O', "000001", "C0000001", "18:02");
                daily::DayQuery(c, key.mid, key.comcode, QStringLiteral("U")).prepare(kDate, kHome);
            }
            queryAsAdmin(kHome);
            queryAsAdmin(kOther);
            after[siteUser] = minutes(kBoth);
        }
        QVERIFY2(after[0] != before, qPrintable(before));
        QCOMPARE(after[1], after[0]);
    }

    // kVisitor's card is read at 000001 only: the user's query there attaches
    // his reads and lists him with his name and minutes, as the administrator's does.
    void workerOfAnotherSiteIsAttachedAndListed() {
        for (const bool siteUser : {false, true}) {
            m_scene->clear();
            m_scene->site("000001", "본현장");
            m_scene->site("000002", "옆현장");
            m_scene->worker("800101-1000002", "라마바", "C0000002", "000002");
            sql("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto) values "
                "($1, '00', $2, '\\xffd801') on conflict do nothing",
                {kXsMid, kVisitor.toStdString()});
            m_scene->read('I', "000001", "C0000002", "07:55");
            m_scene->read('O', "000001", "C0000002", "17:00");
            remote::DataSet list;
            daily::DayQuery(actor(siteUser), QString::fromLatin1(kXsMid), QStringLiteral("00"),
                            QStringLiteral("U"))
                .run(list, kDate, kHome, daily::DayOrder::ByName);
            QCOMPARE(list.recordCount(), 1);
            QCOMPARE(list.asString(QStringLiteral("pliwdjuno")), kVisitor);
            QCOMPARE(list.asString(QStringLiteral("lname")), QStringLiteral("라마바"));
            QCOMPARE(list.asString(QStringLiteral("rfcode")), QStringLiteral("C0000002"));
            QCOMPARE(minutes(kVisitor), QStringLiteral("300,-"));
            QCOMPARE(value("select count(*) from ploworkday where member_mid = $1", {kXsMid}),
                     QStringLiteral("1"));
            // His registered photo beside the day's, on the photo screen's card.
            QCOMPARE(list.asInteger(QStringLiteral("haslpphoto")), 1);
            const auto photos = daily::BWDayStore(actor(siteUser), kTermLink)
                                    .photos(QString::fromLatin1(kXsMid), QStringLiteral("00"),
                                            kDate, kHome, {kVisitor});
            QCOMPARE(photos.value(kVisitor).reg, QByteArray("\xff\xd8\x01", 3));
        }
    }

    // kBoth already has his wage row of the day at 000002: "근로자 추가" at
    // 000001 skips him, for the user as for the administrator.
    void addToDaySeesTheRowAtAnotherSite() {
        for (const bool siteUser : {false, true}) {
            sql("delete from workday where member_mid = $1", {kXsMid});
            sql("insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdsucode, "
                "wdccode, wdocode, wdwor1) values ($1, '00', '20260310', $2, '000002', "
                "'##########', '0001', '001', 1)",
                {kXsMid, kBoth.toStdString()});
            workers::LaborLookupStore store(actor(siteUser));
            const bool added = store.addWorkday(
                {QString::fromLatin1(kXsMid), QStringLiteral("00"), QStringLiteral("U")}, kDate,
                {kBoth, QStringLiteral("가나다"), kHome, QStringLiteral("0001"),
                 QStringLiteral("001")},
                QStringLiteral("1"));
            QVERIFY(!added);
            QCOMPARE(value("select count(*) from workday where member_mid = $1", {kXsMid}),
                     QStringLiteral("1"));
        }
    }

    // The photo screen's delete of a row the user's site does not hold (the
    // row at 000002) writes nothing and says so.
    void refusedDeleteIsAnError() {
        const daily::DayRowKey key{QString::fromLatin1(kXsMid), QStringLiteral("00"), kDate, kOther,
                                   kBoth};
        bool failed = false;
        try {
            daily::BWDayStore(*m_site1, kTermLink).removeArrival(key, true, nullptr);
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(value("select pliwdintime is not null from pliworkday where member_mid = $1 "
                       "and pliwdjuno = $2 and pliwdscode = '000002'",
                       {kXsMid, kBoth.toStdString()}),
                 QStringLiteral("t"));
    }
};

QTEST_MAIN(CrossSiteTest)
#include "test_cross_site.moc"
