// The unpaid-fee notice shown after the login, to whom it is shown.
#include <QtTest>

#include "client_member_test.h"
#include "common/globals.h"
#include "session/notices.h"

using namespace pomini;

using clienttest::kMid;

// Each data row logs in as one user of the same member and checks whether the unpaid-fee notice
// window was created as a child of the main window.
class FrmArvNoticeTest : public clienttest::ClientMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startScreenTests(); }
    void cleanupTestCase() { stopScreenTests(); }

    void unpaidFeeNotice_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<bool>("shown");
        // The notice is expected for the administrator and the head-office user, but not for the
        // site-bound user.
        QTest::newRow("administrator")
            << "ADMIN" << QString::fromLatin1(clienttest::kAdminPw) << true;
        QTest::newRow("head-office user")
            << "HEADU" << QString::fromLatin1(clienttest::kUserPw) << true;
        QTest::newRow("site-bound user")
            << "SITEU" << QString::fromLatin1(clienttest::kUserPw) << false;
    }

    void unpaidFeeNotice() {
        QFETCH(QString, uid);
        QFETCH(QString, pw);
        QFETCH(bool, shown);
        // The first six characters of today's date, year then month, e.g. "202603". They date the
        // seeded notice and the expected heading.
        const std::string month = ui::fsToday().left(6).toStdString();
        // Earlier rows' notices are removed first, and again after the check, so each login sees
        // only the two notices inserted here.
        m_stack->admin("pomini_base", "delete from arvnotice where member_mid = $1", {kMid});
        // One notice on the 5th of the current month and one from 2000. Only the current month's
        // text is expected in the memo. Its `\r\n` must come out as a line break between the two
        // lines.
        m_stack->admin("pomini_base",
                       "insert into arvnotice (member_mid, innal, incontents, inchknal) values "
                       "($1, $2, $3, ''), ($1, '20000101', '지난 미납', '')",
                       {kMid, month + "05", "이용료 55,000원 미납\r\n입금 바랍니다."});
        auto main = mainAs(uid, pw);
        QVERIFY(main);
        auto* notice = main->findChild<session::TfrmARVNotice*>();
        QCOMPARE(notice != nullptr, shown);
        if (notice) {
            QCOMPARE(notice->windowTitle(), QStringLiteral("미납금 공지사항"));
            const QStringList lines = notice->memo()->toPlainText().split('\n');
            QCOMPARE(lines.value(0), QStringLiteral("▶ %1년 %2월 미수금현황입니다.")
                                         .arg(QString::fromStdString(month.substr(0, 4)),
                                              QString::fromStdString(month.substr(4, 2))));
            // The lines after the heading must be exactly the current notice's text. The notice
            // from 2000 must not appear.
            QCOMPARE(lines.mid(1), (QStringList{"이용료 55,000원 미납", "입금 바랍니다."}));
        }
        main->close();
        m_stack->admin("pomini_base", "delete from arvnotice where member_mid = $1", {kMid});
    }
};

QTEST_MAIN(FrmArvNoticeTest)
#include "test_arv_notice.moc"
