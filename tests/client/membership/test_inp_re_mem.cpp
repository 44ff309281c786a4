// The member information through the real servers: loading, the business
// number refused and restored, an unchanged number saved, and the two
// password changes checked by the database.
#include <QMdiArea>
#include <QtTest>

#include "common/globals.h"
#include "db/roles.h"
#include "membership/inp_re_mem.h"
#include "membership/viw_id.h"
#include "screen_kit.h"

using namespace pomini;
using clienttest::onModal;
using clienttest::openScreen;

namespace {

constexpr const char* kMid = "MREMA";
constexpr const char* kMemberPw = "remem1234";
constexpr const char* kAdminPw = "admin1234";
constexpr const char* kEno = "105-87-12345";
constexpr const char* kOtherMid = "MREMB";  // another member, whose number is refused
// Written into the other member's base record in initTestCase, so entering this number for kMid is
// refused as taken.
constexpr const char* kOtherEno = "617-81-04569";

}  // namespace

// Each test logs in afresh, and init restores the record and both passwords, so the tests do not
// depend on their order.
class InpReMemTest : public clienttest::ScreenTest {
    Q_OBJECT

    db::Result base(const std::string& text, const db::Params& params = {}) {
        // Admin SQL on the base database, which holds the directory's copies (enter,
        // member_password). sql() reaches the member database instead.
        return m_stack->admin(db::kBaseDb, text, params);
    }

    // The default argument lets passwords() try both the old and the changed member password.
    std::unique_ptr<app::TfrmMain> loginAdmin(
        const QString& memberPw = QString::fromLatin1(kMemberPw)) {
        return clienttest::loginMain(m_stack->config(), m_msg,
                                     {QString::fromLatin1(kMid), memberPw, QStringLiteral("ADMIN"),
                                      QString::fromLatin1(kAdminPw)});
    }

private slots:
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kMid, kMemberPw, kAdminPw, "회원정보건설"});
        m_stack->provisionMember({kOtherMid, "Other-Mem1", "Other-Adm1", "다른건설"});
        // Marks the other member's number as verified now, in the base database.
        base("update enter set eno = $2, everified = now() where member_mid = $1",
             {kOtherMid, kOtherEno});
        // on conflict lets a rerun on the same cluster pass. REMU is the program user that
        // programUserConfirmsFirst logs in as.
        sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, pjuno, "
            "pustate) values ($1, 'REMU', 'Remu-pw1', '본사사용자', '', '00', '0', '0', '1') "
            "on conflict (member_mid, puid) do nothing",
            {kMid});
    }
    void cleanupTestCase() { stopScreenTests(); }
    void init() {
        // The record and both passwords as provisioned (the directory's copy too).
        sql("update enter set eno = $2, ename = '회원정보건설', eowner = '최대표', eaddr2 = '1층', "
            "ddd_ddno = '02', etel = '5550100', eman = '정담당', etman = '한세무', "
            "ethp = '010-3333-4444', etemail = 'tax@re.kr' where member_mid = $1",
            {kMid, kEno});
        // Keeps the base copy of kMid's number and name the same as the member database's.
        base("update enter set eno = $2, ename = '회원정보건설' where member_mid = $1",
             {kMid, kEno});
        sql("update member set mpw = $2, mmspw = $3 where mid = $1", {kMid, kMemberPw, kAdminPw});
        // passwords() changes the member password, so it is restored in both places, hashed by
        // pomini_hash in base. The upsert also covers a first run with no row yet.
        base(
            "insert into member_password (dirmid, mpw) values ($1, pomini_hash($2)) "
            "on conflict (dirmid) do update set mpw = excluded.mpw",
            {kMid, kMemberPw});
        // Drops the messages left over from the previous test.
        m_msg.clear();
    }

    // Opening shows the stored record; a changed number that another member
    // holds, or that fails the check, is refused and the edits restored; the
    // unchanged number saves both rows and the directory's copy follows.
    void companyRecord() {
        auto main = loginAdmin();
        QVERIFY(main);
        auto* s = openScreen<membership::TfrmInpReMem>(*main, QStringLiteral("TfrmInpReMem"));
        QVERIFY(s);
        QCOMPARE(s->lblMid()->text(), QString::fromLatin1(kMid));
        QCOMPARE(s->lblAid()->text(), QStringLiteral("ADMIN"));
        QCOMPARE(s->lblEno()->text(), QString::fromLatin1(kEno));
        // eno3 holds the part after the second dash, so 105-87-12345 shows 12345.
        QCOMPARE(s->company()->edit(QStringLiteral("eno3"))->text(), QStringLiteral("12345"));
        QCOMPARE(s->company()->edit(QStringLiteral("eowner"))->text(), QStringLiteral("최대표"));
        shot(s->window(), QStringLiteral("inp_re_mem"));

        const struct {
            QString eno;
            QString message;
        } refused[] = {{QString::fromLatin1(kOtherEno), membership::kMsgEnoTaken},
                       {QStringLiteral("220-81-62518"), membership::kMsgEnoWrong}};
        for (const auto& c : refused) {
            // ename is edited as well, so the checks below show that a refused save writes no
            // field at all.
            s->company()->setEno(c.eno);
            s->company()->edit(QStringLiteral("ename"))->setText(QStringLiteral("바뀐건설"));
            QVERIFY(!s->saveClicked());
            QCOMPARE(m_msg.last(), c.message);
            // After each refusal the number is back to kEno, which is what the next case and the
            // final save start from.
            QCOMPARE(s->company()->eno(), QString::fromLatin1(kEno));
        }
        QCOMPARE(value("select ename from enter where member_mid = $1", {kMid}),
                 QStringLiteral("회원정보건설"));

        // The number is left at kEno, so this save goes through.
        s->company()->edit(QStringLiteral("ename"))->setText(QStringLiteral("바뀐건설"));
        QVERIFY(s->saveClicked());
        QCOMPARE(m_msg.last(), membership::kMsgSaved);
        QCOMPARE(value("select ename from enter where member_mid = $1", {kMid}),
                 QStringLiteral("바뀐건설"));
        QCOMPARE(
            value("select comname from company where member_mid = $1 and comcode = '00'", {kMid}),
            QStringLiteral("바뀐건설"));
        // The base copy is read directly, to show that it follows the save.
        QCOMPARE(QString::fromStdString(
                     base("select ename from enter where member_mid = $1", {kMid}).text(0, 0)),
                 QStringLiteral("바뀐건설"));
        // Runs deferred deletions, so a screen closed by the save is really gone before the
        // lookup. The form name drops the class's leading T: "TfrmInpReMem" becomes "frmInpReMem".
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ui::foFormByName(QStringLiteral("frmInpReMem")));
    }

    // A record that cannot be read says so (not that a save failed) and the
    // form keeps what it showed.
    void failedOpenSaysSo() {
        auto main = loginAdmin();
        QVERIFY(main);
        auto* s = openScreen<membership::TfrmInpReMem>(*main, QStringLiteral("TfrmInpReMem"));
        QVERIFY(s);
        QCOMPARE(s->company()->edit(QStringLiteral("eowner"))->text(), QStringLiteral("최대표"));
        m_msg.clear();
        // With the app server stopped, load cannot reach it. The server then restarts on the same
        // port before the checks.
        m_stack->stopApp();
        s->load();
        m_stack->startApp();
        // Exactly one box appears, and its text is the three messages joined by newlines.
        QCOMPARE(m_msg.texts, QStringList{membership::kMsgInfoFailed + "\n" +
                                          ui::kMsgOutageUnreachable + "\n" + ui::kMsgOutageKept});
        QCOMPARE(s->company()->edit(QStringLiteral("eowner"))->text(), QStringLiteral("최대표"));
        QCOMPARE(s->lblEno()->text(), QString::fromLatin1(kEno));
        s->closeScreen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A program user reaches the screen through the administrator's password.
    void programUserConfirmsFirst() {
        auto main =
            clienttest::loginMain(m_stack->config(), m_msg,
                                  {QString::fromLatin1(kMid), QString::fromLatin1(kMemberPw),
                                   QStringLiteral("REMU"), QStringLiteral("Remu-pw1")});
        QVERIFY(main);
        bool confirmed = false;
        // Set up before openScreen, since the dialog is expected to open inside that call. Any
        // other modal is closed, so the test fails on `confirmed` and does not hang.
        onModal<QWidget>([&](QWidget* w) {
            auto* dlg = qobject_cast<membership::TfrmViwId*>(w);
            if (!dlg) {
                w->close();
                return;
            }
            dlg->edtApw()->setText(QString::fromLatin1(kAdminPw));
            dlg->confirmClicked();
            confirmed = true;
        });
        // The window's own openScreen is used here rather than the template helper, because the
        // password dialog comes before the screen.
        main->openScreen(QStringLiteral("TfrmInpReMem"));
        QVERIFY(confirmed);
        auto* s = qobject_cast<membership::TfrmInpReMem*>(
            ui::foFormByName(QStringLiteral("frmInpReMem")));
        QVERIFY(s);
        QCOMPARE(s->lblEno()->text(), QString::fromLatin1(kEno));
        main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The old password is compared exactly by the database; a changed member
    // password is the one the next login needs, while this session goes on.
    void passwords() {
        auto main = loginAdmin();
        QVERIFY(main);
        auto* s = openScreen<membership::TfrmInpReMem>(*main, QStringLiteral("TfrmInpReMem"));
        QVERIFY(s);
        s->openPasswordPanel(membership::PasswordKind::Admin);
        QCOMPARE(s->lblPasswordTitle()->text(), QStringLiteral("관리자 암호변경"));
        QVERIFY(s->pnlPassword()->isVisible());
        QVERIFY(!s->company()->isEnabled());
        // This is the stored admin password in capitals. The database compares exactly, so it
        // counts as wrong.
        s->edtOldPw()->setText(QStringLiteral("ADMIN1234"));
        shot(s->window(), QStringLiteral("inp_re_mem_password"));
        // The old password is refused before the new one is looked at.
        QVERIFY(!s->changePasswordClicked());
        QCOMPARE(m_msg.last(), QStringLiteral("관리자 암호가 틀렸습니다."));
        // A refused old password empties its field.
        QVERIFY(s->edtOldPw()->text().isEmpty());

        const struct {
            QString newPw, confirm, message;
        } refused[] = {
            {QString(), QString(), QStringLiteral("새로운 암호를 입력하세요.")},
            {QStringLiteral("abc"), QStringLiteral("abc"),
             QStringLiteral("비밀번호는 4자리이상 입력해야 합니다.")},
            {QStringLiteral("abcd1"), QString(), QStringLiteral("새로운 암호 확인을 입력하세요.")},
            {QStringLiteral("abcd1"), QStringLiteral("abcd2"),
             QStringLiteral("새로 입력된 암호와 확인암호가 서로 틀립니다.")},
        };
        // The member password panel is used from here on. The old password is refilled in every
        // round, since a refusal can empty it as shown above.
        s->closePasswordPanel();
        s->openPasswordPanel(membership::PasswordKind::Member);
        QCOMPARE(s->lblPasswordTitle()->text(), QStringLiteral("회원 암호변경"));
        for (const auto& c : refused) {
            s->edtOldPw()->setText(QString::fromLatin1(kMemberPw));
            s->edtNewPw()->setText(c.newPw);
            s->edtNewPw2()->setText(c.confirm);
            QVERIFY(!s->changePasswordClicked());
            QCOMPARE(m_msg.last(), c.message);
        }
        s->edtOldPw()->setText(QString::fromLatin1(kMemberPw));
        s->edtNewPw()->setText(QStringLiteral("Remem-New1"));
        s->edtNewPw2()->setText(QStringLiteral("Remem-New1"));
        QVERIFY(s->changePasswordClicked());
        QCOMPARE(m_msg.last(), membership::kMsgPasswordChanged);
        QVERIFY(!s->pnlPassword()->isVisible());
        // The stored value starts with $2, so it is a hash and not the new password in plain text.
        QVERIFY(value("select mpw from member where mid = $1", {kMid})
                    .startsWith(QStringLiteral("$2")));

        // The running session keeps working.
        s->load();
        QCOMPARE(s->lblEno()->text(), QString::fromLatin1(kEno));
        s->closeScreen();
        // The main window is destroyed before the fresh logins.
        main.reset();

        // The old member password is now refused and the new one accepted. init restores kMemberPw
        // for the tests that follow.
        QVERIFY(!loginAdmin());
        QVERIFY(loginAdmin(QStringLiteral("Remem-New1")));
    }
};

QTEST_MAIN(InpReMemTest)
#include "test_inp_re_mem.moc"
