// The site-to-head-office notices shown after the login: confirming them,
// and the window centred on the main window.
#include <QtTest>

#include "client_member_test.h"
#include "common/globals.h"
#include "session/notices.h"

using namespace pomini;

using clienttest::kMid;

// Logs in as a site user or a head-office user with notices put straight into usernotice, then
// checks the notice window that the login opens.
class FrmVusernoticeTest : public clienttest::ClientMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startScreenTests(); }
    void cleanupTestCase() { stopScreenTests(); }

    void siteNoticesAreConfirmed() {
        const std::string today = ui::fsToday().toStdString();
        // Starts from an empty table for the member, so the row counts see only the rows inserted
        // here.
        m_stack->admin("pomini_member", "delete from usernotice where mid = $1", {kMid});
        const char* insert =
            "insert into usernotice (mid, sid, sdate, no, fid, edate, userdesc, viewchk, fgroup, "
            "pgubn, tmid) values ($1, 'HEADU', $2, $3, $4, '', $5, '0', '1', $6, $1)";
        // Row 00001 has fid SITEU and row 00002 has fid '*', the two rows SITEU is expected to
        // see; row 00003 has fid HEADU and is not shown.
        m_stack->admin("pomini_member", insert,
                       {kMid, today, "00001", "SITEU", "자재 반입 안내", "N"});
        m_stack->admin("pomini_member", insert, {kMid, today, "00002", "*", "안전 교육 일정", ""});
        m_stack->admin("pomini_member", insert, {kMid, today, "00003", "HEADU", "다른 사람", "N"});
        auto main = mainAs(QStringLiteral("SITEU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        auto* notice = main->findChild<session::TfrmVusernotice*>();
        QVERIFY(notice);
        QCOMPARE(notice->rows().recordCount(), 2);
        QCOMPARE(notice->windowTitle(), QStringLiteral("현장-본사 공지사항"));
        QVERIFY(notice->memo()->toPlainText().contains(QStringLiteral("▶ ")));
        // The current row must be 00001 so that confirmCurrent marks that notice.
        notice->rows().locate(QStringLiteral("no"), {QStringLiteral("00001")});
        main->resize(1100, 700);
        shot(main.get(), QStringLiteral("main_site_notice"));
        // Only the current row is confirmed; 00002 stays at viewchk 0 until the window closes.
        notice->confirmCurrent();
        QCOMPARE(notice->rows().asString(QStringLiteral("viewtext")), QStringLiteral("확인O"));
        QCOMPARE(value("select viewchk from usernotice where mid = $1 and no = '00001'", {kMid}),
                 QStringLiteral("1"));
        QCOMPARE(value("select viewchk from usernotice where mid = $1 and no = '00002'", {kMid}),
                 QStringLiteral("0"));
        // Closing with every row checked confirms the rest. Concatenating no and viewchk gives
        // "000011,000021,000030": the two shown rows become 1, and the HEADU row that was never
        // shown stays 0.
        notice->checkAll()->setChecked(true);
        notice->close();
        QCOMPARE(value("select string_agg(no || viewchk, ',' order by no) from usernotice "
                       "where mid = $1",
                       {kMid}),
                 QStringLiteral("000011,000021,000030"));
        main->close();
    }

    // The notices open during the login, before the main window is shown; they
    // end up centred on it, and stay so when it changes size.
    void noticeWindowIsCentredOnTheMainWindow() {
        m_stack->admin("pomini_member", "delete from usernotice where mid = $1", {kMid});
        // One notice for HEADU, sent by SITEU, so the window opens during HEADU's login.
        m_stack->admin("pomini_member",
                       "insert into usernotice (mid, sid, sdate, no, fid, edate, userdesc, "
                       "viewchk, fgroup, pgubn, tmid) "
                       "values ($1, 'SITEU', $2, '00001', 'HEADU', '', '안내', '0', '1', 'N', $1)",
                       {kMid, ui::fsToday().toStdString()});
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        auto* notice = main->findChild<session::TfrmVusernotice*>();
        QVERIFY(notice);
        // The frame holding the notice is measured, not the notice itself.
        QWidget* frame = notice->parentWidget();
        // Manhattan distance in pixels between the two centres in global coordinates.
        auto offCentre = [&] {
            return (frame->mapToGlobal(frame->rect().center()) -
                    main->mapToGlobal(main->rect().center()))
                .manhattanLength();
        };
        // Polled, because the centring can happen after the main window is shown; 4 pixels are
        // tolerated.
        QTRY_VERIFY2(offCentre() <= 4, qPrintable(QString::number(offCentre())));
        main->resize(1400, 950);
        // After the resize, the window must be centred again on the new size.
        QTRY_VERIFY2(offCentre() <= 4, qPrintable(QString::number(offCentre())));
        m_stack->admin("pomini_member", "delete from usernotice where mid = $1", {kMid});
        main->close();
    }
};

QTEST_MAIN(FrmVusernoticeTest)
#include "test_vusernotice.moc"
