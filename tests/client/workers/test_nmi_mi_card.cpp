// "미등록 카드번호" as a user works it beside the photo screen: real widgets
// against the real servers, the member database and the terminal database
// behind its link.
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/term_read_store.h"
#include "remote/servers.h"
#include "screen_kit.h"
#include "workers/mi_card_store.h"
#include "workers/nmi_mi_card.h"

using namespace pomini;
using workers::MiCardDay;
using workers::TfrmNMIMiCard;

namespace {

// The member every test works under: all seeded, cleared and checked rows, on both databases,
// carry this member_mid, so the suite touches only its own data.
constexpr const char* kMcMid = "MICD";
constexpr const char* kMcPw = "Micd-Mem1";
constexpr const char* kMcAdminPw = "Micd-Adm1";
// The screen's day (m_day), each read's day column and prepareDay's day all come from this value,
// while read() writes the same day in dashed form into its timestamp text, so the two spellings
// must be changed together.
constexpr const char* kDay = "20260310";

// The remote statements of the foreign scans of a JSON plan.
void remoteSql(const QJsonObject& node, QStringList& out) {
    // Walks the EXPLAIN JSON tree depth first: a node of type "Foreign Scan" contributes its
    // "Remote SQL", the text sent over the link, and every node's "Plans" children are searched as
    // well, so scans nested under joins or sorts are collected too.
    if (node.value(QStringLiteral("Node Type")).toString() == QLatin1String("Foreign Scan"))
        out << node.value(QStringLiteral("Remote SQL")).toString();
    for (const QJsonValue& child : node.value(QStringLiteral("Plans")).toArray())
        remoteSql(child.toObject(), out);
}

// Encodes a 120x160 image of one colour as JPEG bytes in memory; the tests tell photos apart only
// by colour, and photosOnlyForTheShownRows samples the centre pixel at 60,80 with a tolerance
// because JPEG is lossy.
std::string jpeg(QColor colour) {
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

}  // namespace

// Each slot runs after init() has emptied this member's workday rows and terminal reads, so a test
// sees only the reads it inserts itself, plus the site and two workers made once in initTestCase.
class NmiMiCardTest : public clienttest::ScreenTest {
    Q_OBJECT

private:
    std::unique_ptr<app::TfrmMain> m_main;
    // Handed to each screen through the lambda in open(), which returns the member's current value
    // of this field whenever the screen asks for its day and site.
    MiCardDay m_day{QString::fromLatin1(kDay), QStringLiteral("000001")};

    // Statements go to the "pomini_term" database, which holds the terminal tables plrfin, plrfout
    // and plrfchange; the member-side tables (site, labor, pliworkday, ploworkday) are reached
    // with sql() instead.
    db::Result term(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin("pomini_term", text, params);
    }
    // A read: kind 'I' or 'O', time "HH:MM:SS" of the day.
    void read(char kind, const std::string& time, const std::string& card,
              const std::string& bigo = "", const char* chk = nullptr,
              const std::string& photo = jpeg(Qt::darkCyan)) {
        const std::string at = "2026-03-10 " + time;
        // The order follows $1..$7 of both inserts: member, day, card, site code, photo as bytes,
        // timestamp, remark; the state is pushed as $8 next.
        db::Params p{kMcMid, kDay, card, "000001", db::Param::bytes(photo), at, bigo};
        // With no chk the state stays SQL NULL, which chkOf reports as "<null>" and which the
        // tests treat as a read nobody has handled.
        p.push_back(chk ? db::Param(chk) : db::Param::null());
        // 'I' writes an arrival into plrfin; any other kind writes a departure into plrfout, with
        // the same parameters and a fixed terminal ip.
        term(kind == 'I' ? "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, "
                           "plintime, ip, plbigo, plichk) values ($1, $2, $3, $4, $5, $6, "
                           "'10.0.0.9', $7, $8)"
                         : "insert into plrfout (member_mid, plonal, plorfcode, ploscode, "
                           "ploutpic, plouttime, ip, plbigo, plochk) values ($1, $2, $3, $4, $5, "
                           "$6, '10.0.0.9', $7, $8)",
             p);
    }
    QString chkOf(const char* table, const std::string& card) {
        // Only "plrfin" picks the arrival columns; any other table name is read with the departure
        // columns of plrfout.
        const std::string col = std::string(table) == "plrfin" ? "plichk" : "plochk";
        const std::string cardCol = std::string(table) == "plrfin" ? "plirfcode" : "plorfcode";
        const db::Result r = term("select coalesce(" + col + ", '<null>') from " + table +
                                      " where member_mid = $1 and " + cardCol + " = $2",
                                  {kMcMid, card});
        return r.rows() ? QString::fromStdString(r.text(0, 0)) : QStringLiteral("<none>");
    }
    // Opens on the main window's shared connection; with WA_DeleteOnClose each test's s->close()
    // destroys the screen, so the pointer must not be used after close.
    TfrmNMIMiCard* open() {
        auto* s = new TfrmNMIMiCard(m_main->servers().sckiTotal(), QStringLiteral("pomini_term"),
                                    [this] { return m_day; });
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->show();
        return s;
    }
    // The cards the five records show, "-" for a hidden record.
    QStringList shownCards(TfrmNMIMiCard* s) {
        QStringList out;
        // isVisibleTo(s) judges each panel relative to the screen itself. For example, in
        // Departures mode with one read this yields "퇴근 BBBB0002" followed by four "-".
        for (int i = 0; i < workers::kMiCardRecords; ++i) {
            const auto& r = s->record(i);
            out << (r.panel->isVisibleTo(s) ? r.kind->text() + QLatin1Char(' ') + r.card->text()
                                            : QStringLiteral("-"));
        }
        return out;
    }
    // Runs the day preparation on the server for this member, day and site; as the tests show, it
    // marks reads of registered cards with state "1" (C0000001, and C0000002 in applyAsDeparture).
    void prepareDay() {
        m_main->servers().sckiTotal().open(
            QStringLiteral("dstpFind1"), QStringLiteral("select pnmrfin($1, '00', $2, $3, '0500')"),
            {QString::fromLatin1(kMcMid), QString::fromLatin1(kDay), QStringLiteral("000001")});
    }

private slots:
    // Builds one site and two workers whose rfcodes are C0000001 and C0000002, the only registered
    // cards the later tests use, then logs in as ADMIN.
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kMcMid, kMcPw, kMcAdminPw, "미등록카드건설"});
        // Removing old site and labor rows first lets the suite run again against a database that
        // still holds rows from an earlier run.
        for (const char* t : {"site", "labor"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kMcMid});
        }
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values "
            "($1, '000001', '마포/1공구', '0', '1')",
            {kMcMid});
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
            "locode, rfcode, laboruse) values "
            "($1, '00', '800101-1234567', '김철수', '000001', '##########', '0001', '001', "
            "'C0000001', ''), "
            "($1, '00', '800202-1234567', '이영희', '000001', '##########', '0001', '002', "
            "'C0000002', '')",
            {kMcMid});
        clienttest::LoginSteps steps;
        steps.size = QSize(1440, 900);
        m_main = clienttest::loginMain(m_stack->config(), m_msg,
                                       {QString::fromLatin1(kMcMid), QString::fromLatin1(kMcPw),
                                        QStringLiteral("ADMIN"), QString::fromLatin1(kMcAdminPw)},
                                       steps);
        // A failed login leaves m_main null; QVERIFY here stops the run before any test
        // dereferences it.
        QVERIFY(m_main);
    }
    void cleanupTestCase() {
        // The window is closed and released before stopScreenTests, so nothing of it outlives the
        // stack it runs on.
        if (m_main) m_main->close();
        m_main.reset();
        stopScreenTests();
    }
    void init() {
        for (const char* t : {"pliworkday", "ploworkday"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kMcMid});
        }
        for (const char* t : {"plrfin", "plrfout", "plrfchange"}) {
            term(std::string("delete from ") + t + " where member_mid = $1", {kMcMid});
        }
        // False masks worker numbers: unregisteredReads sees "J8001011******" with it and the full
        // number once it is set true.
        ui::globals().gbJunoView = false;
        m_msg.clear();
    }

    // The unregistered reads of the day: two cards, a read without a card shown
    // by its remark, a worker number masked; taken, checked and "00000000"
    // reads are left out, duplicates show once.
    void unregisteredReads() {
        // Eight reads, four expected: AAAA0001 once despite its duplicate, BBBB0002 although its
        // state is "5", and the two card-less reads; C0000001 ("1"), CCCC0003 ("2") and "00000000"
        // drop out.
        read('I', "07:50:00", "AAAA0001");
        read('I', "07:50:00", "AAAA0001");  // the terminal wrote it twice
        read('O', "18:10:00", "BBBB0002", "", "5");
        // A card-less read is shown by its remark: the seventh slash field prefixed to the sixth,
        // so "…/1234ABCD/M" appears as "M1234ABCD".
        read('I', "07:55:00", "ZZZZZZZZ", "TAB01/TABLETF/N//0.0/1234ABCD/M");
        // A 13-digit worker number keeps its first seven digits and masks the last six while
        // gbJunoView is false.
        read('I', "07:56:00", "ZZZZZZZZ", "TAB01/TABLETF/N//0.0/8001011234567/J");
        read('I', "07:40:00", "C0000001", "", "1");  // taken by the day preparation
        read('I', "07:41:00", "CCCC0003", "", "2");  // checked by a user
        read('I', "07:42:00", "00000000");
        TfrmNMIMiCard* s = open();
        s->load();
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join('|')));
        QCOMPARE(s->lblCountTitle()->text(), QStringLiteral("출/퇴근 미등록카드 개수"));
        QCOMPARE(s->lblCount()->text(), QStringLiteral("4 개"));
        QCOMPARE(s->lblDate()->text(), QStringLiteral("2026-03-10(카드번호순)"));
        // Ordered by shown card: "AAAA…", "BBBB…", "J…", "M…"; the fifth slot has no read and is
        // hidden.
        QCOMPARE(shownCards(s), (QStringList{"출근 AAAA0001", "퇴근 BBBB0002",
                                             "출근 J8001011******", "출근 M1234ABCD", "-"}));
        QVERIFY(s->record(0).photo->hasPhoto());
        // The arrival/departure group only applies in All mode and is disabled here.
        QVERIFY(!s->kindsBox()->isEnabled());
        shot(s, QStringLiteral("nmi_mi_card"));
        // The zoom button opens the zoom panel and its close button hides it again.
        QTest::mouseClick(s->record(0).zoom, Qt::LeftButton);
        QVERIFY(s->zoomPanel()->isVisible());
        QTest::mouseClick(s->zoomPanel()->closeButton(), Qt::LeftButton);
        QVERIFY(!s->zoomPanel()->isVisible());

        ui::globals().gbJunoView = true;
        s->load();
        QCOMPARE(s->record(2).card->text(), QStringLiteral("J8001011234567"));

        // All reads, by time, the group choosing arrivals or departures.
        s->setMode(workers::MiCardMode::All);
        // A mode change drops the loaded reads and blanks the count until load() runs again.
        QVERIFY(!s->reads().active());
        QCOMPARE(s->lblCount()->text(), QString());
        QVERIFY(s->kindsBox()->isEnabled());
        s->load();
        // All mode counts 6: the taken and checked reads now show, while "00000000" and the
        // duplicate still do not.
        QCOMPARE(s->lblCount()->text(), QStringLiteral("6 개"));
        QCOMPARE(s->lblDate()->text(), QStringLiteral("2026-03-10(시간순)"));
        // By time: 07:40, 07:41, 07:50, 07:55, 07:56; BBBB0002 at 18:10 is sixth and falls past
        // the five slots.
        QCOMPARE(shownCards(s), (QStringList{"출근 C0000001", "출근 CCCC0003", "출근 AAAA0001",
                                             "출근 M1234ABCD", "출근 J8001011234567"}));
        s->setKinds(workers::MiCardKinds::Departures);
        // Choosing departures retitles the count and narrows it to the one plrfout read.
        QCOMPARE(s->lblCountTitle()->text(), QStringLiteral("퇴근 카드체크 개수"));
        QCOMPARE(s->lblCount()->text(), QStringLiteral("1 개"));
        QCOMPARE(shownCards(s), (QStringList{"퇴근 BBBB0002", "-", "-", "-", "-"}));
        s->close();
    }

    // "확인처리" stores "2" (the list keeps the read until the next query);
    // "미확인처리" empties the state; a day without reads says so.
    void checkAndUncheck() {
        // After init no reads exist, so the first load only reports an empty day.
        TfrmNMIMiCard* s = open();
        s->load();
        QCOMPARE(m_msg.last(), QStringLiteral("미등록된 카드번호가 없습니다!"));
        read('I', "07:50:00", "AAAA0001");
        read('I', "07:51:00", "ZZZZZZZZ", "TAB01/TABLETF/N//0.0/1234ABCD/M");
        s->load();
        m_msg.clear();
        // Index 1 is the second shown record, the card-less M1234ABCD; the confirmation is logged
        // with its caption and only that read gets "2".
        s->checkRead(1);
        QCOMPARE(m_msg.texts.value(0),
                 QStringLiteral("해당 카드번호 M1234ABCD 를 확인 처리하시겠습니까? "));
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("카드확인"));
        QCOMPARE(m_msg.last(), QStringLiteral("작업완료"));
        QCOMPARE(chkOf("plrfin", "ZZZZZZZZ"), QStringLiteral("2"));
        QCOMPARE(chkOf("plrfin", "AAAA0001"), QStringLiteral("<null>"));
        // The shown count keeps 2 until the next query; the reload then drops the "2" read.
        QCOMPARE(s->lblCount()->text(), QStringLiteral("2 개"));
        s->load();
        QCOMPARE(s->lblCount()->text(), QStringLiteral("1 개"));

        // All mode lists the checked read again, ordered by time: AAAA0001 at 07:50, the card-less
        // read at 07:51.
        s->setMode(workers::MiCardMode::All);
        s->load();
        m_msg.clear();
        s->uncheckRead(1);  // by time: the card-less read second
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("카드미확인"));
        // Unchecking clears the state to NULL rather than storing another code.
        QCOMPARE(chkOf("plrfin", "ZZZZZZZZ"), QStringLiteral("<null>"));
        s->close();
    }

    // An arrival read put on a worker without rows as his departure: a bare
    // arrival row and a departure row with the read's time, photo and card;
    // the read is "3" and a later day preparation keeps the row.
    void applyAsDeparture() {
        // A colour of its own, so the departure photo can be compared byte for byte with what was
        // inserted.
        const std::string photo = jpeg(Qt::magenta);
        read('I', "18:05:00", "AAAA0001", "", nullptr, photo);
        // The worker's own later departure; prepareDay at the end shows it does not replace the
        // applied time.
        read('O', "19:30:00", "C0000002");  // his own card, later
        TfrmNMIMiCard* s = open();
        s->load();
        QCOMPARE(shownCards(s).value(0), QStringLiteral("출근 AAAA0001"));
        // The change button opens the apply panel set to arrival and disables the list while it is
        // open.
        QTest::mouseClick(s->record(0).change, Qt::LeftButton);
        QVERIFY(s->applyPanel()->isVisible());
        QVERIFY(s->applyArrival()->isChecked());
        QCOMPARE(s->applyRead()->text(), QStringLiteral("2026-03-10 18:05:00 (AAAA0001)"));
        QVERIFY(!s->listArea()->isEnabled());
        s->apply();
        // Applying before a worker is chosen only warns.
        QCOMPARE(m_msg.last(), QStringLiteral("적용할 근로자를 선택하세요."));
        // The handler must be registered before chooseWorker, because the worker dialog is modal;
        // it lists both workers and picks the second.
        clienttest::onModal<ui::TfrmHlpOne>([](ui::TfrmHlpOne* d) {
            QCOMPARE(d->rows().recordCount(), 2);
            QVERIFY(d->rows().locate(QStringLiteral("lname"), {QStringLiteral("이영희")}));
            d->choose();
        });
        s->chooseWorker();
        QCOMPARE(s->applyWorker()->text(), QStringLiteral("이영희  800202-1******"));
        s->applyDeparture()->setChecked(true);
        shot(s, QStringLiteral("nmi_mi_card_apply"));
        m_msg.clear();
        // The confirmation names the read and the worker and says the kind is switched.
        s->apply();
        QCOMPARE(m_msg.texts.value(0),
                 QStringLiteral("2026-03-10 18:05:00 (AAAA0001)을 이영희에 출/퇴근을 변경하여 "
                                "적용하시겠습니까? "));
        QCOMPARE(m_msg.last(), QStringLiteral(" 변경이 완료되었습니다"));
        QVERIFY(!s->applyPanel()->isVisible());
        QCOMPARE(s->lblCount()->text(), QStringLiteral("1 개"));  // queried again

        // The worker had no rows, so an arrival row with a NULL time and his trade code "002" is
        // made beside the departure.
        const db::Result in =
            sql("select pliwdintime is null, pliwdscode, pliwdocode from pliworkday "
                "where member_mid = $1 and pliwdjuno = '800202-1234567'",
                {kMcMid});
        QCOMPARE(in.rows(), 1);
        QCOMPARE(in.text(0, 0), std::string("t"));
        QCOMPARE(in.text(0, 2), std::string("002"));
        // The photo is compared in SQL against $2; the lambda is reused after prepareDay.
        auto departure = [&] {
            return sql(
                "select to_char(plowdouttime, 'HH24:MI:SS'), plowdtime2, plowdoutpic = $2 "
                "from ploworkday where member_mid = $1 and plowdjuno = '800202-1234567'",
                {kMcMid, db::Param::bytes(photo)});
        };
        db::Result out = departure();
        QCOMPARE(out.rows(), 1);
        QCOMPARE(out.text(0, 0), std::string("18:05:00"));
        QCOMPARE(out.text(0, 1), std::string("AAAA0001"));
        QCOMPARE(out.text(0, 2), std::string("t"));
        QCOMPARE(chkOf("plrfin", "AAAA0001"), QStringLiteral("3"));

        // The day preparation takes his own later read but keeps the row.
        prepareDay();
        QCOMPARE(chkOf("plrfout", "C0000002"), QStringLiteral("1"));
        out = departure();
        // The departure time stays 18:05:00, not his own read's 19:30:00.
        QCOMPARE(out.text(0, 0), std::string("18:05:00"));
        s->close();
    }

    // Applying a read that has gone meanwhile writes nothing and says so; an
    // arrival applied as arrival replaces the worker's time and photo.
    void applyGoneAndArrival() {
        read('I', "07:20:00", "AAAA0001");
        read('I', "07:30:00", "BBBB0002");
        // The first worker already has an 08:40 arrival with 420 work minutes and a user calc, to
        // show that applying replaces them.
        sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
            "pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdtime1, pliwdworkmin, "
            "pliwdregcalc, pliwdusercalc) values ($1, '00', $2, '800101-1234567', '000001', "
            "'##########', '0001', '001', '2026-03-10 08:40', 'C0000001', 420, now(), 'CALC')",
            {kMcMid, kDay});
        TfrmNMIMiCard* s = open();
        s->load();
        // The read is deleted after the list was loaded, so record 0 still shows it when applied.
        term("delete from plrfin where member_mid = $1 and plirfcode = 'AAAA0001'", {kMcMid});
        s->openApply(0);
        s->setWorker(QStringLiteral("이영희"), QStringLiteral("800202-1234567"),
                     QStringLiteral("##########"), QStringLiteral("0001"), QStringLiteral("002"));
        s->apply();
        // Nothing is written for the chosen worker when the read has gone.
        QCOMPARE(m_msg.last(), ui::kMsgReadGone);
        QCOMPARE(value("select count(*) from pliworkday where member_mid = $1 and pliwdjuno = "
                       "'800202-1234567'",
                       {kMcMid}),
                 QStringLiteral("0"));

        // Reloaded, record 0 is BBBB0002, the only read left.
        s->load();
        s->openApply(0);
        s->setWorker(QStringLiteral("김철수"), QStringLiteral("800101-1234567"),
                     QStringLiteral("##########"), QStringLiteral("0001"), QStringLiteral("001"));
        m_msg.clear();
        s->apply();
        QCOMPARE(m_msg.texts.value(0),
                 QStringLiteral("2026-03-10 07:30:00 (BBBB0002)을 김철수에 적용하시겠습니까? "));
        const db::Result in =
            sql("select to_char(pliwdintime, 'HH24:MI'), pliwdtime1, pliwdworkmin, "
                "pliwdusercalc is null from pliworkday where member_mid = $1 and pliwdjuno = "
                "'800101-1234567'",
                {kMcMid});
        // Time and card are replaced, work minutes reset to 0 and the user calc cleared.
        QCOMPARE(in.text(0, 0), std::string("07:30"));
        QCOMPARE(in.text(0, 1), std::string("BBBB0002"));
        QCOMPARE(in.text(0, 2), std::string("0"));
        QCOMPARE(in.text(0, 3), std::string("t"));
        s->close();
    }

    // "출근/퇴근 변경하기": the arrival read is logged as "I" in plrfchange and
    // lives on only in plrfout, with an empty state.
    void moveArrivalToDeparture() {
        // State "5" before the move; plrfchange keeps it as plchk.
        read('I', "07:50:00", "AAAA0001", "", "5");
        TfrmNMIMiCard* s = open();
        s->load();
        s->moveRead(0);
        QCOMPARE(m_msg.texts.value(0),
                 QStringLiteral("해당 카드번호 AAAA0001를 출근에서 퇴근으로 변경하시겠습니까? \r\r "
                                "미확인 처리되어 새로고침으로 다시 끌어 올 수 있습니다. "));
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("출/퇴근 변경 및 카드미확인"));
        QCOMPARE(m_msg.last(), QStringLiteral("작업완료. 자료를 재조회합니다."));
        // The arrival row is gone and the departure row starts with a NULL state.
        QCOMPARE(chkOf("plrfin", "AAAA0001"), QStringLiteral("<none>"));
        QCOMPARE(chkOf("plrfout", "AAAA0001"), QStringLiteral("<null>"));
        const db::Result log = term(
            "select chgbefore, chguser, plrfcode, plchk, to_char(pltime, 'HH24:MI') from "
            "plrfchange where member_mid = $1",
            {kMcMid});
        QCOMPARE(log.rows(), 1);
        QCOMPARE(log.text(0, 0), std::string("I"));
        QCOMPARE(log.text(0, 1), std::string("ADMIN"));
        QCOMPARE(log.text(0, 2), std::string("AAAA0001"));
        QCOMPARE(log.text(0, 3), std::string("5"));
        QCOMPARE(log.text(0, 4), std::string("07:50"));
        // After the re-query the first record shows the read as a departure.
        QCOMPARE(shownCards(s).value(0), QStringLiteral("퇴근 AAAA0001"));
        s->close();
    }

    // Thirty reads a page; PageDown fetches thirty more, PageUp fewer again;
    // the wheel moves one record.
    void pagesOfThirty() {
        // 32 arrivals with distinct times and cards, for example i = 5 gives "07:05:00" and
        // "AB000005", so none collapses as a duplicate.
        for (int i = 0; i < 32; ++i) {
            read('I',
                 "07:" + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')).toStdString() + ":00",
                 QStringLiteral("AB%1").arg(i, 6, 10, QLatin1Char('0')).toStdString());
        }
        TfrmNMIMiCard* s = open();
        s->load();
        QCOMPARE(s->lblCount()->text(), QStringLiteral("32 개"));
        // The count covers all 32 reads, but one page loads only 30.
        QCOMPARE(s->reads().recordCount(), 30);
        QTest::keyClick(s, Qt::Key_PageDown);
        // PageDown asks for thirty more, but only two remain.
        QCOMPARE(s->reads().recordCount(), 32);
        QTest::keyClick(s, Qt::Key_PageUp);
        QCOMPARE(s->reads().recordCount(), 30);
        // A delta of -120 is one notch down; it moves the top by one record, so slot 0 shows
        // AB000001.
        QWheelEvent e(QPointF(5, 5), s->listArea()->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s->listArea(), &e);
        QCOMPARE(s->top(), 1);
        QCOMPARE(s->record(0).card->text(), QStringLiteral("AB000001"));
        // Another site or date from the photo screen clears everything.
        s->clearAll();
        QVERIFY(!s->reads().active());
        QVERIFY(!s->record(0).panel->isVisibleTo(s));
        s->close();
    }

    // The list and its count over the link: the reads are counted, ordered and
    // cut to the page without their photos; a photo is asked for one shown
    // read at a time (by its card and time), and the count asks for none.
    void photosOnlyForTheShownRows() {
        using workers::MiCardKinds;
        using workers::MiCardMode;
        using workers::MiCardStore;
        // The four mode and kind pairs; Unregistered is paired only with Both, as its kind group
        // is disabled.
        const struct {
            MiCardMode mode;
            MiCardKinds kinds;
        } questions[] = {{MiCardMode::Unregistered, MiCardKinds::Both},
                         {MiCardMode::All, MiCardKinds::Both},
                         {MiCardMode::All, MiCardKinds::Arrivals},
                         {MiCardMode::All, MiCardKinds::Departures}};
        // Explains the statement on the member database with its real parameters and returns the
        // SQL each foreign scan sends to the terminal database.
        const auto plan = [this](const QString& statement, const db::Params& params) {
            const db::Result r =
                sql("explain (verbose, format json) " + statement.toStdString(), params);
            QStringList scans;
            const QJsonArray top = QJsonDocument::fromJson(QByteArray::fromStdString(r.text(0, 0)))
                                       .array();
            for (const QJsonValue& v : top)
                remoteSql(v.toObject().value(QStringLiteral("Plan")).toObject(), scans);
            return scans;
        };
        // plinpic or ploutpic as whole words marks a scan that carries photos.
        const QRegularExpression photo(QStringLiteral("\\bpl(in|out)pic\\b"));
        // A photo scan must filter by card and by time, both bound as parameters, in either order,
        // so it fetches one read's photo.
        const QRegularExpression oneRead(
            QStringLiteral("pl(i|o)rfcode = \\$.*pl(in|out)time = \\$|"
                           "pl(in|out)time = \\$.*pl(i|o)rfcode = \\$"));
        for (const auto& q : questions) {
            const QString what = QStringLiteral("%1/%2").arg(int(q.mode)).arg(int(q.kinds));
            // Parameters are member, site, day and page size "30".
            const QStringList list =
                plan(MiCardStore::listSql(q.mode, q.kinds), {kMcMid, "000001", kDay, "30"});
            QVERIFY2(!list.isEmpty(), qPrintable(what));
            int photoScans = 0;
            for (const QString& remote : list) {
                if (!remote.contains(photo)) continue;
                ++photoScans;
                QVERIFY2(remote.contains(oneRead), qPrintable(what + QLatin1String(": ") + remote));
            }
            // At least one scan must still fetch photos, or the shown reads would have none.
            QVERIFY2(photoScans > 0, qPrintable(what + QLatin1String(": ") + list.join('\n')));
            // The count statement must send no photo column over the link.
            for (const QString& remote :
                 plan(MiCardStore::countSql(q.mode, q.kinds), {kMcMid, "000001", kDay}))
                QVERIFY2(!remote.contains(photo), qPrintable(what + QLatin1String(": ") + remote));
        }
        // Each shown read still has its own photo.
        read('I', "07:50:00", "AAAA0001", "", nullptr, jpeg(Qt::red));
        read('I', "07:51:00", "BBBB0002", "", nullptr, jpeg(Qt::blue));
        // Then real rows: ordered by card, row 0 is AAAA0001 with the red photo and row 1 BBBB0002
        // with the blue one.
        remote::DataSet set;
        MiCardStore(m_main->servers().sckiTotal(), QString())
            .openList(set, QString::fromLatin1(kMcMid), QStringLiteral("000001"),
                      QString::fromLatin1(kDay), MiCardMode::Unregistered, MiCardKinds::Both, 30);
        QCOMPARE(set.recordCount(), 2);
        for (const auto& [row, colour] : {std::pair{0, QColor(Qt::red)}, {1, QColor(Qt::blue)}}) {
            set.setRecNo(row);
            const QImage image = QImage::fromData(set.value(QStringLiteral("pic")).toByteArray());
            QVERIFY(!image.isNull());
            const QColor seen = image.pixelColor(60, 80);
            // Red and blue channels must each be within 40 of the expected colour to allow for
            // JPEG loss.
            QVERIFY2(qAbs(seen.red() - colour.red()) < 40 && qAbs(seen.blue() - colour.blue()) < 40,
                     qPrintable(seen.name()));
        }
    }
};

QTEST_MAIN(NmiMiCardTest)
#include "test_nmi_mi_card.moc"
