// "일일 출/퇴근 직종별 작업일보" as a user works it: real widgets against the
// real servers and database; both workbooks read back.
#include <QFileInfo>
#include <QtTest>

#include "common/file_names.h"
#include "common/globals.h"
#include "daily/nmib_wmemo.h"
#include "screen_kit.h"
#include "workbook_cells.h"

using namespace pomini;
using daily::TfrmNMIBWMemo;

namespace {

// Member code and the two passwords that initTestCase provisions and logs in with; every row the
// test writes or deletes is keyed by this member_mid, so the clean-up deletes touch no other
// member's data.
constexpr const char* kWmMid = "BWMM";
constexpr const char* kWmPw = "Bwmm-Mem1";
constexpr const char* kWmAdminPw = "Bwmm-Adm1";

// Figures of the current trade and of the site, in the screen's order:
// 당일 인원, 당월 인원, 전일 누계, 총 누계, 전일 인원, 전일 대비.
QStringList figures(TfrmNMIBWMemo* s, int from) {
    QStringList out;
    // Indexes 0 to 5 are the current trade's figures and 6 to 11 the site's, so callers pass 0 or
    // 6.
    for (int i = from; i < from + 6; ++i) out << s->figure(i)->text();
    return out;
}

}  // namespace

class NmibWMemoTest : public clienttest::ScreenTest {
    Q_OBJECT

    std::unique_ptr<app::TfrmMain> m_main;
    // Counts the workers made so far, so each call builds a different resident number.
    int m_workers = 0;

    // A worker of trade `ocode` with arrival rows on the given dates.
    QString worker(const QString& name, const char* ocode, const QStringList& dates) {
        // For the first worker (m_workers 0) this gives "810101-1100000" and for the second
        // "810102-1100001"; the first six digits are what the horizontal workbook shows as 생년월일.
        const QString juno = QStringLiteral("8%1-1%2")
                                 .arg(10101 + m_workers, 5, 10, QLatin1Char('0'))
                                 .arg(100000 + m_workers, 6, 10, QLatin1Char('0'));
        ++m_workers;
        // Each worker sits at site 000001 under subcontract '##########' and customer 0001, with
        // `ocode` as the trade; the arrival rows below repeat those codes.
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
            "locode, laboruse) values ($1, '00', $2, $3, '000001', '##########', '0001', $4, '')",
            {kWmMid, juno.toStdString(), name.toStdString(), ocode});
        for (const QString& d : dates) {
            // One arrival row per date, arriving at 07:50 with 0 minutes worked; for "20260310"
            // the in-time text is "20260310 07:50".
            sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, "
                "pliwdscode, "
                "pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdworkmin) values ($1, '00', "
                "$2, $3, '000001', '##########', '0001', $4, $5, 0)",
                {kWmMid, d.toStdString(), juno.toStdString(), ocode,
                 (d + QStringLiteral(" 07:50")).toStdString()});
        }
        return juno;
    }
    // Returns nullptr when the screen does not open, so each caller must QVERIFY the result before
    // using it.
    TfrmNMIBWMemo* open(const QDate& date) {
        auto* s = clienttest::openScreen<TfrmNMIBWMemo>(*m_main, QStringLiteral("TfrmNMIBWMemo"));
        if (!s) return nullptr;
        s->setWorkDate(date);
        return s;
    }

private slots:
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kWmMid, kWmPw, kWmAdminPw, "작업일보건설"});
        // Clears the member's rows left by an earlier run, so the counts asserted below only see
        // this setup.
        for (const char* t : {"site", "labor", "customer", "occtype", "pliworkday", "ploworkday",
                              "plwork", "pliworkmemo"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kWmMid});
        }
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values "
            "($1, '000001', '마포/1공구', '0', '1')",
            {kWmMid});
        sql("insert into customer (member_mid, ccode, cname) values ($1, '0001', '두리외주')",
            {kWmMid});
        sql("insert into occtype (member_mid, ocode, oname) values ($1, '001', '형틀목공'), "
            "($1, '002', '철근공'), ($1, '003', '비계공')",
            {kWmMid});
        // 형틀목공: 02-27 (1), 03-09 (2), 03-10 (3); 철근공: 03-05 only; 비계공: 25 on 03-10.
        const QString a = worker(
            QStringLiteral("가목수"), "001",
            {QStringLiteral("20260227"), QStringLiteral("20260309"), QStringLiteral("20260310")});
        worker(QStringLiteral("나목수"), "001",
               {QStringLiteral("20260309"), QStringLiteral("20260310")});
        worker(QStringLiteral("다목수"), "001", {QStringLiteral("20260310")});
        // The two 02-28 rows of 철근공 give March 1 a 전일 count of 2, and the 03-05 row is its only
        // arrival in March.
        worker(QStringLiteral("철근가"), "002",
               {QStringLiteral("20260305"), QStringLiteral("20260228")});
        worker(QStringLiteral("철근나"), "002", {QStringLiteral("20260228")});
        // 25 workers, 비계01 to 비계25, so the vertical workbook must cut the list after 20 names and
        // the horizontal one needs 25 name rows.
        for (int i = 0; i < 25; ++i) {
            worker(QStringLiteral("비계%1").arg(i + 1, 2, 10, QLatin1Char('0')), "003",
                   {QStringLiteral("20260310")});
        }
        // The menu's holiday check looks for the working year's January.
        sql("delete from plday where member_mid = $1", {kWmMid});
        sql("insert into plday (member_mid, bdyyyymm) values ($1, to_char(current_date, 'YYYY') "
            "|| '01')",
            {kWmMid});
        clienttest::LoginSteps steps;
        steps.size = QSize(1440, 900);
        // Logs in as member BWMM, user ADMIN, with the admin password; every message box the
        // client raises is recorded in m_msg.
        m_main = clienttest::loginMain(m_stack->config(), m_msg,
                                       {QString::fromLatin1(kWmMid), QString::fromLatin1(kWmPw),
                                        QStringLiteral("ADMIN"), QString::fromLatin1(kWmAdminPw)},
                                       steps);
        QVERIFY(m_main);
    }
    void cleanupTestCase() {
        // The main window is closed before it is destroyed and before the servers stop.
        if (m_main) m_main->close();
        m_main.reset();
        stopScreenTests();
    }
    // Clears the recorded messages, so m_msg.last() and m_msg.texts only show what the current
    // test raised.
    void init() { m_msg.clear(); }

    // The headcount of each trade on 2026-03-10 and the site's totals; the
    // trade without arrivals that day is listed with 0 and hidden by the box.
    void headcountByTrade() {
        TfrmNMIBWMemo* s = open(QDate(2026, 3, 10));
        QVERIFY(s);
        // The picker already selects site 000001, the only site inserted, so the query needs no
        // site choice.
        QCOMPARE(s->picker()->scode(), QStringLiteral("000001"));
        s->query();
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join('|')));
        // 철근공 has no arrival that day but is still one of the three trades listed.
        QCOMPARE(s->heads().recordCount(), 3);
        // Ordered by subcontractor and trade name: 비계공, 철근공, 형틀목공.
        QVERIFY(s->heads().locate(QStringLiteral("oname"), {QStringLiteral("형틀목공")}));
        // Makes the figures and the worker list follow the row just located.
        TfrmNMIBWMemo::syncGrid(s->headGrid());
        // 형틀목공 on 03-10: 3 today; 2 + 3 = 5 in March; 1 + 2 = 3 before today; 3 + 3 = 6 in all; 2
        // on 03-09; 3 − 2 = 1.
        QCOMPARE(figures(s, 0), (QStringList{"3", "5", "3", "6", "2", "1"}));
        QCOMPARE(s->workers().recordCount(), 3);
        QCOMPARE(s->workers().asString(QStringLiteral("lname")), QStringLiteral("가목수"));
        // Site: 당일 28, 당월 28 + 2 + 1 = 31, 전일 누계 1 + 2 + 1 + 2 = 6, 총 34,
        // 전일 2, 대비 26.
        QCOMPARE(figures(s, 6), (QStringList{"28", "31", "6", "34", "2", "26"}));
        QVERIFY(s->heads().locate(QStringLiteral("oname"), {QStringLiteral("철근공")}));
        // Index 5 is 전일 대비; with 0 on 03-10 and 0 on 03-09, it is 0.
        QCOMPARE(s->heads().asInteger(QStringLiteral("dinwon")), 0);
        QCOMPARE(s->figure(5)->text(), QStringLiteral("0"));
        // Hiding the zero-headcount trade leaves two rows, and the site total stays 28 because 철근공
        // added nothing today.
        s->setOnlyToday(true);
        QCOMPARE(s->heads().recordCount(), 2);
        QVERIFY(!s->heads().locate(QStringLiteral("oname"), {QStringLiteral("철근공")}));
        QCOMPARE(figures(s, 6).value(0), QStringLiteral("28"));
        shot(s, QStringLiteral("nmib_wmemo"));
        // Restored so the rest of this test sees all three trades again.
        s->setOnlyToday(false);

        // The order box sorts the workers by number, and the search finds the nearest.
        s->setOrder(1);
        QCOMPARE(s->searchBox()->text(), QString());

        // Another date clears what was shown.
        s->setWorkDate(QDate(2026, 3, 1));
        // The dataset is closed until the next query, and the memo box is emptied with it.
        QVERIFY(!s->heads().active());
        QCOMPARE(s->workMemo()->toPlainText(), QString());
        s->query();
        QVERIFY(s->heads().locate(QStringLiteral("oname"), {QStringLiteral("철근공")}));
        // On March 1 "전일" is February 28.
        QCOMPARE(figures(s, 0), (QStringList{"0", "0", "2", "2", "2", "-2"}));
        s->closeScreen();
    }

    // The first query makes the empty memo rows; both memos save and read back;
    // a save that fails says so and keeps the text.
    void memos() {
        // Without these rows the first query must create the empty plwork and memo rows checked
        // below.
        sql("delete from plwork where member_mid = $1", {kWmMid});
        sql("delete from pliworkmemo where member_mid = $1", {kWmMid});
        TfrmNMIBWMemo* s = open(QDate(2026, 3, 10));
        QVERIFY(s);
        // Saving before any query only raises kMsgQueryFirst.
        s->saveWorkMemo();
        QCOMPARE(m_msg.last(), ui::kMsgQueryFirst);
        s->query();
        QCOMPARE(value("select count(*) from plwork where member_mid = $1 and plwnal = "
                       "'20260310' and plwscode = '000001'",
                       {kWmMid}),
                 QStringLiteral("1"));
        // Each trade that day gets its empty memo row; 003 (비계공) is checked with gubun 'J' and the
        // subcontract '##########'.
        QCOMPARE(value("select count(*) from pliworkmemo where member_mid = $1 and plmgubun = 'J' "
                       "and plmsucode = '##########' and plmdate = '20260310' and plmocode = '003'",
                       {kWmMid}),
                 QStringLiteral("1"));
        QVERIFY(s->heads().locate(QStringLiteral("oname"), {QStringLiteral("형틀목공")}));
        // The apostrophe must survive the save and the reload unchanged.
        s->workMemo()->setPlainText(QStringLiteral("O'Neil 거푸집 설치"));
        s->remarkMemo()->setPlainText(QStringLiteral("우천 오후 작업중지"));
        m_msg.clear();
        s->saveWorkMemo();
        s->saveRemark();
        // Both confirmation prompts are recorded, in the order the two saves ran.
        QCOMPARE(m_msg.texts, (QStringList{QStringLiteral(" 직종 작업내용을 저장하시겠습니까?"),
                                           QStringLiteral(" 일일 사진 비고를 저장하시겠습니까?")}));
        // A new query reloads both memos from the database, so the comparisons below read the
        // stored text.
        s->query();
        QVERIFY(s->heads().locate(QStringLiteral("oname"), {QStringLiteral("형틀목공")}));
        QCOMPARE(s->workMemo()->toPlainText(), QStringLiteral("O'Neil 거푸집 설치"));
        QCOMPARE(s->remarkMemo()->toPlainText(), QStringLiteral("우천 오후 작업중지"));

        // The database refuses this text: the user is told, the text stays.
        sql("create or replace function bwmm_refuse() returns trigger language plpgsql as $$ "
            "begin if new.plmmemo = '거절' then raise exception 'refused'; end if; return new; "
            "end $$");
        sql("create trigger bwmm_refuse before insert or update on pliworkmemo for each row "
            "execute function bwmm_refuse()");
        s->workMemo()->setPlainText(QStringLiteral("거절"));
        m_msg.clear();
        s->saveWorkMemo();
        // The trigger is dropped before any QCOMPARE, because a failing comparison returns from
        // the test and would leave the trigger in place.
        sql("drop trigger bwmm_refuse on pliworkmemo");
        QCOMPARE(m_msg.last(), daily::kMsgWorkMemoNotSaved);
        QCOMPARE(s->workMemo()->toPlainText(), QStringLiteral("거절"));
        s->closeScreen();
    }

    // Both workbooks under their names in the working folder, read back.
    void workbooks() {
        // Relies on memos() having run first, in declaration order, because the memo text and
        // remark it saved appear in E6 and B7.
        TfrmNMIBWMemo* s = open(QDate(2026, 3, 10));
        QVERIFY(s);
        s->query();
        const QString v = s->exportVertical();
        QVERIFY(!v.isEmpty());
        // The '/' in the site name 마포/1공구 becomes '_' in the file name.
        QCOMPARE(QFileInfo(v).fileName(), QStringLiteral("작업일보(종)_20260310_마포_1공구.xlsx"));
        QCOMPARE(QFileInfo(v).absolutePath(), QFileInfo(ui::fsWorkFolder()).absoluteFilePath());
        // The first recorded message is the confirmation prompt; the last is the completion
        // notice.
        QVERIFY(m_msg.texts.value(0).startsWith(
            QStringLiteral("작업일보를 EXCEL 로 저장하시겠습니까?\r\r")));
        QCOMPARE(m_msg.last(), QStringLiteral("저장이 완료 되었습니다"));
        const clienttest::WorkbookCells vc = clienttest::readWorkbook(v);
        QCOMPARE(vc.at("A1"), QStringLiteral("일일 작업일보 ( 2026년 3월 10일 )"));
        QCOMPARE(vc.at("A2"), QStringLiteral("현장 : 마포/1공구"));
        const QStringList header{"No",       "외주", "직종",     "명단",
                                 "작업내용", "금일", "전일누계", "총누계"};
        // 'A' + c walks the columns A to H of header row 3.
        for (int c = 0; c < header.size(); ++c) {
            QCOMPARE(vc.at(QString(QChar('A' + c)) + QStringLiteral("3")), header[c]);
        }
        // Row 4: 비계공 with 25 workers; row 6: 형틀목공 with its work content.
        QCOMPARE(vc.at("C4"), QStringLiteral("비계공"));
        QStringList twenty;
        for (int i = 1; i <= 20; ++i)
            twenty << QStringLiteral("비계%1").arg(i, 2, 10, QLatin1Char('0'));
        // Only the first 20 names are joined with '/', and the other 25 − 20 = 5 are counted after
        // them.
        QCOMPARE(vc.at("D4"), twenty.join('/') + QStringLiteral(" 외 5명"));
        QCOMPARE(vc.at("F4"), QStringLiteral("25"));
        QCOMPARE(vc.at("C6"), QStringLiteral("형틀목공"));
        QCOMPARE(vc.at("D6"), QStringLiteral("가목수/나목수/다목수"));
        QCOMPARE(vc.at("E6"), QStringLiteral("O'Neil 거푸집 설치"));
        // 금일 3, 전일누계 3 and 총누계 3 + 3 = 6, the same figures as on screen.
        QCOMPARE((QStringList{vc.at("F6"), vc.at("G6"), vc.at("H6")}),
                 (QStringList{"3", "3", "6"}));
        // The remark row comes right after the last trade row and is merged over B7 to H7.
        QCOMPARE(vc.at("A7"), QStringLiteral("비고"));
        QCOMPARE(vc.at("B7"), QStringLiteral("우천 오후 작업중지"));
        QVERIFY(vc.merges.contains(QStringLiteral("B7:H7")));
        QCOMPARE(vc.paneTopLeft, QStringLiteral("A4"));
        // Column D, the name list, is checked to within 1 of 200 / 7 ≈ 28.6.
        QVERIFY(qAbs(vc.widths.value(4) - 200 / 7.0) < 1);

        m_msg.clear();
        const QString h = s->exportHorizontal();
        QCOMPARE(QFileInfo(h).fileName(), QStringLiteral("작업일보(횡)_20260310_마포_1공구.xlsx"));
        const clienttest::WorkbookCells hc = clienttest::readWorkbook(h);
        // Labels down column A: 1..25 workers (the largest trade), counts, content.
        QCOMPARE(hc.at("A3"), QStringLiteral("외주"));
        QCOMPARE(hc.at("A5"), QStringLiteral("구분"));
        QCOMPARE(hc.at("A6"), QStringLiteral("1"));
        // Name rows 6 to 30 number 1 to 25, enough for the largest trade, 비계공.
        QCOMPARE(hc.at("A30"), QStringLiteral("25"));
        QCOMPARE(hc.at("A31"), QStringLiteral("당일인원"));
        QCOMPARE(hc.at("A34"), QStringLiteral("작업내용"));
        // The work-content label is merged over rows 34 to 38.
        QVERIFY(hc.merges.contains(QStringLiteral("A34:A38")));
        // 비계공 in B:C, 철근공 in D:E, 형틀목공 in F:G, "계" in H.
        QCOMPARE(hc.at("B4"), QStringLiteral("비계공"));
        QVERIFY(hc.merges.contains(QStringLiteral("B4:C4")));
        QCOMPARE(hc.at("B5"), QStringLiteral("이름"));
        QCOMPARE(hc.at("C5"), QStringLiteral("생년월일"));
        // Row 30 holds the 25th 비계공 worker.
        QCOMPARE(hc.at("B30"), QStringLiteral("비계25"));
        QCOMPARE(hc.at("F6"), QStringLiteral("가목수"));
        // The first six digits of 가목수's number 810101-1100000.
        QCOMPARE(hc.at("G6"), QStringLiteral("810101"));
        QCOMPARE(hc.at("F31"), QStringLiteral("3"));
        QCOMPARE(hc.at("F34"), QStringLiteral("O'Neil 거푸집 설치"));
        QVERIFY(hc.merges.contains(QStringLiteral("F34:G38")));
        QCOMPARE(hc.at("H3"), QStringLiteral("계"));
        // Site totals in H31 to H33: 28 today, 6 before, 34 in all.
        QCOMPARE((QStringList{hc.at("H31"), hc.at("H32"), hc.at("H33")}),
                 (QStringList{"28", "6", "34"}));
        QCOMPARE(hc.at("H34"), QStringLiteral("우천 오후 작업중지"));
        // The frozen pane keeps the label column A and the header rows 1 to 5 in view.
        QCOMPARE(hc.paneTopLeft, QStringLiteral("B6"));

        // A day without rows has nothing to export.
        s->setWorkDate(QDate(2026, 1, 5));
        s->query();
        m_msg.clear();
        QVERIFY(s->exportVertical().isEmpty());
        QCOMPARE(m_msg.last(), daily::kMsgNoDayRows);
        s->closeScreen();
    }
};

QTEST_MAIN(NmibWMemoTest)
#include "test_nmib_wmemo.moc"
