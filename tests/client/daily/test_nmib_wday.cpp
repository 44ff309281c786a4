// "일일 출/퇴근 사진" as a user works it: real widgets against the real
// servers, the member database and the terminal database behind its link.
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include "common/globals.h"
#include "daily/nmib_wday.h"
#include "screen_kit.h"
#include "workers/nmi_mi_card.h"

using namespace pomini;
using daily::TfrmNmIBWDay;

namespace {

// Member id, passwords and the working day that every read, query and work-day row below uses;
// kDay is the same day as the "2026-03-10" prefix in read() and the QDate(2026, 3, 10) set by
// open().
constexpr const char* kDyMid = "BWDY";
constexpr const char* kDyPw = "Bwdy-Mem1";
constexpr const char* kDyAdminPw = "Bwdy-Adm1";
constexpr const char* kDay = "20260310";
// Site codes. kFace is inserted with syschk '2' and the other two with '1'; the face test expects
// kFace to be published once to plfacesite, and the card test expects nothing published at kCard.
constexpr const char* kFace = "000001";
constexpr const char* kCard = "000002";
constexpr const char* kOther = "000003";
// Worker numbers: A and B are labor rows at site 000001, C at 000002, so a query of kFace lists A
// and B and a query of kCard lists only C.
constexpr const char* kJunoA = "800101-1234567";
constexpr const char* kJunoB = "800202-1234567";
constexpr const char* kJunoC = "800303-1234567";

// Encodes a solid 120x160 image as JPEG bytes, so a photo shown later can be recognised by
// sampling its centre pixel (60, 80) against the fill colour.
std::string jpeg(QColor colour) {
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

// Accepts up to 39 levels of difference on each channel, because JPEG compression shifts a solid
// colour slightly and an exact pixel comparison would fail.
bool near(QRgb a, QColor b) {
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 &&
           qAbs(qBlue(a) - b.blue()) < 40;
}

}  // namespace

// Every slot drives the screen through the one main window logged in by initTestCase; init()
// empties the day's work and terminal tables before each slot, so each slot inserts the reads it
// needs.
class NmibWDayTest : public clienttest::ScreenTest {
    Q_OBJECT

    std::unique_ptr<app::TfrmMain> m_main;

    // Runs SQL as admin against the pomini_term database, which holds the read and face tables;
    // sql() and value() from the base class go to the member database instead.
    db::Result term(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin("pomini_term", text, params);
    }
    // A read of the day: kind 'I' or 'O', "HH:MM:SS".
    void read(char kind, const char* scode, const std::string& time, const std::string& card,
              const std::string& bigo = "", QColor colour = Qt::gray) {
        // Builds the timestamp from the fixed day, so every read lands on kDay whatever time it is
        // given.
        const std::string at = "2026-03-10 " + time;
        // The in and out tables have matching columns with different prefixes, so both take the
        // same parameter list: the photo goes in as raw bytes and the ip is fixed.
        term(kind == 'I' ? "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, "
                           "plintime, ip, plbigo) values ($1, $2, $3, $4, $5, $6, '10.0.0.7', $7)"
                         : "insert into plrfout (member_mid, plonal, plorfcode, ploscode, "
                           "ploutpic, plouttime, ip, plbigo) values ($1, $2, $3, $4, $5, $6, "
                           "'10.0.0.7', $7)",
             {kDyMid, kDay, card, scode, db::Param::bytes(jpeg(colour)), at, bigo});
    }
    QString chk(const char* table, const std::string& time) {
        const bool in = std::string(table) == "plrfin";
        const db::Result r = term(std::string("select coalesce(") + (in ? "plichk" : "plochk") +
                                      ", '<null>') from " + table + " where member_mid = $1 and " +
                                      (in ? "plintime" : "plouttime") + " = $2",
                                  {kDyMid, "2026-03-10 " + time});
        return r.rows() ? QString::fromStdString(r.text(0, 0)) : QStringLiteral("<none>");
    }
    // Fixes the date to kDay before locating the site by scode in the picker; returns null when
    // the screen doesn't open or the site isn't found, and every caller checks the result with
    // QVERIFY.
    TfrmNmIBWDay* open(const char* scode) {
        auto* s = clienttest::openScreen<TfrmNmIBWDay>(*m_main, QStringLiteral("TfrmNmIBWDay"));
        if (!s) return nullptr;
        s->setWorkDate(QDate(2026, 3, 10));
        if (!s->picker()->sites().locate(QStringLiteral("scode"), {QString::fromLatin1(scode)})) {
            return nullptr;
        }
        return s;
    }
    // Counts only cards whose panel is visible relative to the screen, so a panel that
    // cardsShown() counts but that is hidden does not appear as a listed worker.
    QStringList names(TfrmNmIBWDay* s) {
        QStringList out;
        for (int i = 0; i < s->cardsShown(); ++i) {
            if (s->card(i).panel->isVisibleTo(s)) out << s->card(i).name->text();
        }
        return out;
    }

private slots:
    void initTestCase() {
        startScreenTests();
        // After provisioning, the member's sites, workers and photos are deleted, so each run
        // starts from the rows inserted below.
        m_stack->provisionMember({kDyMid, kDyPw, kDyAdminPw, "출퇴근사진건설"});
        for (const char* t : {"site", "labor", "laborphoto"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kDyMid});
        }
        // Site 000001 gets syschk '2' and becomes the face site; 000002 and 000003 get '1' and act
        // as card sites.
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values "
            "($1, '000001', '강남 얼굴현장', '0', '2'), ($1, '000002', '마포/1공구', '0', '1'), "
            "($1, '000003', '송도 현장', '0', '1')",
            {kDyMid});
        // Each site's default settings are filled in through the pomini_site_defaults database
        // function.
        for (const char* s : {kFace, kCard, kOther}) {
            sql("select pomini_site_defaults($1, $2, 'ADMIN')", {kDyMid, s});
        }
        // The rfcode values C0000001 to C0000003 are the card codes that the plain card reads and
        // the tablet remarks in the slots refer to.
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
            "locode, rfcode, laboruse) values "
            "($1, '00', $2, '김철수', '000001', '##########', '0001', '001', 'C0000001', ''), "
            "($1, '00', $3, '이영희', '000001', '##########', '0001', '001', 'C0000002', ''), "
            "($1, '00', $4, '박민수', '000002', '##########', '0001', '002', 'C0000003', '')",
            {kDyMid, kJunoA, kJunoB, kJunoC});
        // Only A gets a registered photo, yellow, which the face test later finds in his reg
        // image; B has no registered photo.
        sql("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto, lpmflag) values "
            "($1, '00', $2, $3, 'M')",
            {kDyMid, kJunoA, db::Param::bytes(jpeg(Qt::yellow))});
        // The menu's holiday check looks for the working year's January.
        sql("delete from plday where member_mid = $1", {kDyMid});
        sql("insert into plday (member_mid, bdyyyymm) values ($1, to_char(current_date, 'YYYY') "
            "|| '01')",
            {kDyMid});
        clienttest::LoginSteps steps;
        steps.size = QSize(1600, 1000);
        m_main = clienttest::loginMain(m_stack->config(), m_msg,
                                       {QString::fromLatin1(kDyMid), QString::fromLatin1(kDyPw),
                                        QStringLiteral("ADMIN"), QString::fromLatin1(kDyAdminPw)},
                                       steps);
        QVERIFY(m_main);
    }
    // The main window is closed before its pointer is reset, and only then are the servers
    // stopped.
    void cleanupTestCase() {
        if (m_main) m_main->close();
        m_main.reset();
        stopScreenTests();
    }
    void init() {
        // Work-day rows live in the member database and go through sql(); the read and face tables
        // below live in the terminal database and go through term().
        for (const char* t : {"pliworkday", "ploworkday", "plwork"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kDyMid});
        }
        for (const char* t : {"plrfin", "plrfout", "plfacesite", "plfaceauth"}) {
            term(std::string("delete from ") + t + " where member_mid = $1", {kDyMid});
        }
        // Clears the recorded messages, so each slot's texts and last() reflect only its own
        // actions.
        m_msg.clear();
    }

    // A face site: the workers are published to the tablets and the tablet
    // reads taken; A's history lists only the reads that name him; choosing
    // his 08:10 read sets his arrival and photo, marks the read "3", and the
    // next query computes his minutes again.
    void faceSiteHistoryAndChoice() {
        // Every read's card column is ZZZZZZZZ, so A is identified only through this remark, which
        // carries his number without the dash and his card C0000001; B's 07:58 read carries a
        // remark with his own number.
        const std::string a = "TAB01/TABLETF/Y/8001011234567/95.0/C0000001/M";
        // A's earliest arrival, 07:55 in red, is the one his card shows first; the later 08:10
        // read in green is the one chosen from the history.
        read('I', kFace, "07:55:00", "ZZZZZZZZ", a, Qt::red);
        read('I', kFace, "08:10:00", "ZZZZZZZZ", a, Qt::green);
        read('I', kFace, "07:58:00", "ZZZZZZZZ",
             "TAB01/TABLETF/Y/8002021234567/93.0/8002021234567/J");
        read('O', kFace, "18:02:00", "ZZZZZZZZ", a, Qt::blue);
        // Two cards nobody holds.
        read('I', kFace, "07:40:00", "AAAA0001");
        read('I', kFace, "07:41:00", "ZZZZZZZZ", "TAB01/TABLETF/N//0.0/9999ABCD/M");
        TfrmNmIBWDay* s = open(kFace);
        QVERIFY(s);
        // The unregistered button stays hidden until a query has found such reads.
        QVERIFY(!s->unregisteredButton()->isVisibleTo(s));
        s->query();
        // The query must raise no message; if it does, the texts are printed on failure.
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join('|')));
        QCOMPARE(term("select count(*) from plfacesite where member_mid = $1 and pliscode = $2",
                      {kDyMid, kFace})
                     .text(0, 0),
                 std::string("1"));
        // Only A and B are listed, because C belongs to site 000002.
        QCOMPARE(names(s), (QStringList{"김철수", "이영희"}));
        QCOMPARE(s->unregisteredButton()->text(), QStringLiteral("※ 미등록카드    2 개"));
        QVERIFY(s->unregisteredButton()->isVisibleTo(s));
        QCOMPARE(s->status()->text(), QStringLiteral(" 현장 출역인원 :    2명"));
        QCOMPARE(s->position()->text(), QStringLiteral("1/2"));
        // A's card shows his earliest arrival and his departure, the yellow registered photo and
        // the red 07:55 photo.
        const daily::BWDayCard& ca = s->card(0);
        QCOMPARE(ca.inTime->text(), QStringLiteral("07:55:00"));
        QCOMPARE(ca.outTime->text(), QStringLiteral("18:02:00"));
        QVERIFY(near(ca.reg->image().pixel(60, 80), Qt::yellow));
        QVERIFY(near(ca.in->image().pixel(60, 80), Qt::red));
        // B has no departure: no departure buttons, a placeholder photo.
        const daily::BWDayCard& cb = s->card(1);
        QVERIFY(cb.historyIn->isVisibleTo(s));
        QVERIFY(!cb.historyOut->isVisibleTo(s));
        QVERIFY(!cb.out->hasPhoto());
        QCOMPARE(cb.out->toolTip(), QStringLiteral("직원관리 등록 사진"));
        // Only the first digit after the dash is shown; the rest is masked.
        QCOMPARE(cb.juno->text(), QStringLiteral("800202-1******"));

        // A's arrival history lists his two arrivals, with 08:10 at index 1; B's 07:58 read is not
        // among them.
        QTest::mouseClick(ca.historyIn, Qt::LeftButton);
        QVERIFY(s->historyPanel()->isVisible());
        QCOMPARE(s->cardsShown(), 5);
        QCOMPARE(s->historyTitle()->text(), QStringLiteral("출근이력"));
        QVERIFY(s->historyTitle()->styleSheet().contains(QStringLiteral("blue")));
        QCOMPARE(s->historyWorker()->text(), QStringLiteral("김철수  800101-1****** (ZZZZZZZZ)"));
        QCOMPARE(s->historyCount(), 2);
        QCOMPARE(s->historyTile(1).time->text(), QStringLiteral("08:10:00"));
        shot(s, QStringLiteral("nmib_wday_history"));
        // Choosing asks for confirmation under the change caption, then closes the history and
        // moves A's card to the 08:10 time and green photo. The chosen read is flagged "3" while
        // the 07:55 read stays at "1".
        QTest::mouseClick(s->historyTile(1).choose, Qt::LeftButton);
        QCOMPARE(m_msg.texts.value(0),
                 QStringLiteral("김철수 의 출근시간과 사진을 2026-03-10 08:10:00 "
                                "시간/사진으로 변경하시겠습니까?"));
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("변경"));
        QCOMPARE(m_msg.last(), daily::kMsgChosen);
        QVERIFY(!s->historyPanel()->isVisible());
        QCOMPARE(s->card(0).inTime->text(), QStringLiteral("08:10:00"));
        QVERIFY(near(s->card(0).in->image().pixel(60, 80), Qt::green));
        QCOMPARE(chk("plrfin", "08:10:00"), QStringLiteral("3"));
        QCOMPARE(chk("plrfin", "07:55:00"), QStringLiteral("1"));
        // Computed again by the query after the change.
        QCOMPARE(value("select (pliwdusercalc is not null and pliwdworkmin > 0)::text from "
                       "pliworkday where member_mid = $1 and pliwdjuno = $2",
                       {kDyMid, kJunoA}),
                 QStringLiteral("true"));
        // A query again keeps the chosen read.
        s->query();
        QCOMPARE(s->card(0).inTime->text(), QStringLiteral("08:10:00"));

        // The zoom: a double click, the "X".
        QTest::mouseDClick(s->card(0).reg, Qt::LeftButton);
        QVERIFY(s->zoomPanel()->isVisible());
        QTest::mouseClick(s->zoomPanel()->closeButton(), Qt::LeftButton);
        QVERIFY(!s->zoomPanel()->isVisible());

        // The unregistered reads beside it; another date clears them.
        workers::TfrmNMIMiCard* mi = s->openUnregistered();
        QVERIFY(mi);
        QCOMPARE(s->openUnregistered(), mi);
        mi->load();
        // Two records, the same two reads that the button counted.
        QCOMPARE(mi->lblCount()->text(), QStringLiteral("2 개"));
        QCOMPARE(mi->record(1).card->text(), QStringLiteral("M9999ABCD"));
        shot(mi, QStringLiteral("nmib_wday_micard"));
        // Changing the date deactivates both the unregistered reads and the screen's list.
        s->setWorkDate(QDate(2026, 3, 11));
        QVERIFY(!mi->reads().active());
        QVERIFY(!s->list().active());
        // Closing the screen also closes the unregistered window, which QTRY waits for.
        s->closeScreen();
        QTRY_VERIFY(!ui::foFormByName(QStringLiteral("frmNMIMiCard")));
    }

    // A card site: no publishing and no tablet reads taken; deleting an
    // arrival with "예(Y)" brings it back from its read on the next query,
    // with "아니오(N)" it stays away.
    void deleteArrivalYesOrNo() {
        // Each case reruns init() so it starts from empty tables; in both cases the 07:50 read
        // keeps flag "1", and only Yes brings C back on the next query.
        const struct {
            QMessageBox::StandardButton answer;
            QStringList after;
            QString readState;
        } cases[] = {
            {QMessageBox::No, {}, QStringLiteral("1")},
            {QMessageBox::Yes, {QStringLiteral("박민수")}, QStringLiteral("1")},
        };
        for (const auto& c : cases) {
            init();
            // A plain card read at 07:50 and an earlier tablet read at 07:45; the card shows 07:50
            // because a card site does not take tablet reads.
            read('I', kCard, "07:50:00", "C0000003");
            read('I', kCard, "07:45:00", "ZZZZZZZZ",
                 "TAB01/TABLETF/Y/8003031234567/90.0/C0000003/M");
            TfrmNmIBWDay* s = open(kCard);
            QVERIFY(s);
            s->query();
            QCOMPARE(names(s), QStringList{QStringLiteral("박민수")});
            QCOMPARE(s->card(0).inTime->text(), QStringLiteral("07:50:00"));
            // C has no departure, so no departure delete button is shown.
            QVERIFY(!s->card(0).deleteOut->isVisibleTo(s));
            // The answer is queued before the click, because the click opens the question box
            // straight away.
            m_msg.answers.push_back(c.answer);
            QTest::mouseClick(s->card(0).deleteIn, Qt::LeftButton);
            QCOMPARE(m_msg.texts.value(0),
                     QStringLiteral("출근 출역데이터를 삭제하시겠습니까?\r\r출역한 사진자료도 모두 "
                                    "삭제됩니다!\r\r해당 근로자를 삭제하고 카드사진을 다시 "
                                    "끌어오려면 \"예(Y)\" \r\r해당 근로자만 삭제하려면 "
                                    "\"아니오(N)\" 를 선택하십시오"));
            QCOMPARE(m_msg.last(), daily::kMsgRemoved);
            QCOMPARE(names(s), c.after);
            QCOMPARE(chk("plrfin", "07:50:00"), c.readState);
            // The tablet read of a card site is never taken, nor the site published.
            QCOMPARE(chk("plrfin", "07:45:00"), QStringLiteral("<null>"));
            QCOMPARE(
                term("select count(*) from plfacesite where member_mid = $1", {kDyMid}).text(0, 0),
                std::string("0"));
            s->closeScreen();
        }
    }

    // Deleting the departure of a worker without arrival removes both rows at
    // the site; his row at another site keeps its time (its minutes wait).
    void deleteDepartureWithoutArrival() {
        // Two arrival rows for C with no arrival time and zero minutes, one at kCard and one at
        // kOther.
        sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
            "pliwdsucode, pliwdccode, pliwdocode, pliwdworkmin) values ($1, '00', $2, $3, $4, "
            "'##########', '0001', '002', 0), ($1, '00', $2, $3, $5, '##########', '0001', "
            "'002', 0)",
            {kDyMid, kDay, kJunoC, kCard, kOther});
        // Only the kOther row gets an arrival at 07:30, 420 minutes and a calculation stamp.
        sql("update pliworkday set pliwdintime = '2026-03-10 07:30', pliwdworkmin = 420, "
            "pliwdusercalc = 'CALC', pliwdregcalc = now() where member_mid = $1 and pliwdscode = "
            "$2",
            {kDyMid, kOther});
        // C's departure for the day, with no arrival at kCard behind it.
        sql("insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime, "
            "plowdtime2) values ($1, '00', $2, $3, '2026-03-10 18:00', 'C0000003')",
            {kDyMid, kDay, kJunoC});
        TfrmNmIBWDay* s = open(kCard);
        QVERIFY(s);
        s->query();
        QCOMPARE(names(s), QStringList{QStringLiteral("박민수")});
        // The arrival is empty, so no arrival delete button is shown.
        QCOMPARE(s->card(0).inTime->text(), QString());
        QVERIFY(!s->card(0).deleteIn->isVisibleTo(s));
        m_msg.answers.push_back(QMessageBox::No);
        // Deletes card 0's departure; the false argument selects the departure, and No is queued
        // as the answer.
        s->removeTime(0, false);
        QCOMPARE(m_msg.last(), daily::kMsgRemoved);
        // After the delete, nothing is listed and no departures remain. Only the kOther row
        // survives, still at 07:30, so the kCard arrival row went with the departure.
        QCOMPARE(names(s), QStringList());
        QCOMPARE(value("select count(*) from ploworkday where member_mid = $1", {kDyMid}),
                 QStringLiteral("0"));
        QCOMPARE(value("select string_agg(pliwdscode || ' ' || to_char(pliwdintime, 'HH24:MI'), "
                       "',') from pliworkday where member_mid = $1",
                       {kDyMid}),
                 QStringLiteral("000003 07:30"));
        s->closeScreen();
    }

    // The remark of the site's day saves and reads back; Cancel deletes nothing.
    void remarkAndCancel() {
        // One card read, so C is listed at the card site.
        read('I', kCard, "07:50:00", "C0000003");
        TfrmNmIBWDay* s = open(kCard);
        QVERIFY(s);
        // Saving before any query only shows the query-first message.
        s->saveRemark();
        QCOMPARE(m_msg.last(), ui::kMsgQueryFirst);
        s->query();
        // A remark with an apostrophe must save and read back unchanged; the box is cleared before
        // the query, so the text shown must come from the database.
        s->remark()->setPlainText(QStringLiteral("O'Neil 비고"));
        s->saveRemark();
        QCOMPARE(m_msg.last(), daily::kMsgRemarkSaved);
        s->remark()->clear();
        s->query();
        QCOMPARE(s->remark()->toPlainText(), QStringLiteral("O'Neil 비고"));
        // Cancel on the arrival delete leaves C listed.
        m_msg.answers.push_back(QMessageBox::Cancel);
        s->removeTime(0, true);
        QCOMPARE(names(s), QStringList{QStringLiteral("박민수")});
        s->closeScreen();
    }

    // The terminal simulator's reads of a working day: one card per worker
    // with his photos; the wheel moves the strip by one worker.
    void simulatedDay() {
        // Nine extra workers at 000002, numbered from 900100-1200000 to 900108-1200008 and
        // carrying cards S0000000 to S0000008; "on conflict do nothing" lets the insert run again
        // over rows that already exist.
        for (int i = 0; i < 9; ++i) {
            sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
                "locode, rfcode, laboruse) values ($1, '00', $2, $3, '000002', '##########', "
                "'0001', '003', $4, '') on conflict do nothing",
                {kDyMid,
                 QStringLiteral("9001%1-1%2")
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(200000 + i, 6, 10, QLatin1Char('0'))
                     .toStdString(),
                 QStringLiteral("근로자%1").arg(i + 1).toStdString(),
                 QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')).toStdString()});
        }
        // Runs the admin tool's terminal simulator for kCard over the single day kDay, with a
        // fixed seed of 5.
        const clienttest::ToolRun run = clienttest::runAdminTool(
            QStringLiteral(POMINI_TOOL_PATH),
            {QStringLiteral("terminal"), QStringLiteral("simulate"), QStringLiteral("--member"),
             QString::fromLatin1(kDyMid), QStringLiteral("--site"), QString::fromLatin1(kCard),
             QStringLiteral("--from"), QString::fromLatin1(kDay), QStringLiteral("--to"),
             QString::fromLatin1(kDay), QStringLiteral("--seed"), QStringLiteral("5")});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        TfrmNmIBWDay* s = open(kCard);
        QVERIFY(s);
        s->query();
        const int count = s->list().recordCount();
        // At least seven records are expected; the count is printed on failure.
        QVERIFY2(count > 6, qPrintable(QString::number(count)));
        QVERIFY(s->card(0).in->hasPhoto());
        shot(s, QStringLiteral("nmib_wday"));
        // One notch down, a delta of -120, moves the strip by one worker: top becomes 1 and the
        // position reads "2/count".
        QWheelEvent e(QPointF(5, 5), s->strip()->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s->strip(), &e);
        QCOMPARE(s->top(), 1);
        QCOMPARE(s->position()->text(), QStringLiteral("2/%1").arg(count));
        // The order box sorts the cards by number.
        s->setOrder(1);
        QCOMPARE(s->top(), 0);
        QVERIFY(s->card(0).juno->text() < s->card(1).juno->text());
        s->closeScreen();
        // Removes the nine simulated workers, so C is again the only worker at 000002.
        sql("delete from labor where member_mid = $1 and lscode = '000002' and ljuno like '9001%'",
            {kDyMid});
    }
};

QTEST_MAIN(NmibWDayTest)
#include "test_nmib_wday.moc"
