// The program users: the checks of a new user, saving and deleting, and the
// session key and password of an existing one, against real servers and the
// test database.
#include <QtTest>

#include "common/hlp_one.h"
#include "membership/inp_user.h"
#include "settings_member_test.h"

using namespace pomini;

using clienttest::onModal;

class InpUserTest : public clienttest::SettingsMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startSettingsTests(); }
    void init() {
        resetRows();
        m_msg.clear();
    }
    void cleanupTestCase() { stopScreenTests(); }

    // New users: each check in order, with its message; nothing stored on refusal.
    void newUserChecks() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        membership::TfrmInpUser frm(main->servers().sckiTotal());
        frm.show();
        const struct {
            const char* typedId;  // typed as keys, so the edit upper-cases it
            const char* pw;
            const char* name;
            const char* message;
        } cases[] = {
            {"", "pw1", "이름", "사용자 ID를 입력하세요."},
            {"newu", "", "이름", "비밀번호를 입력하세요."},
            {"newu", "pw1", "", "사용자이름을 입력하세요."},
            {"admin", "pw1", "관리자흉내", "ADMIN은 관리자이므로 사용자로 추가할 수 없습니다."},
            {"headu", "pw1", "중복", "이미 등록된 사용자입니다."},
        };
        for (const auto& c : cases) {
            m_msg.clear();
            frm.addClicked();
            QVERIFY(frm.edtPuid()->isEnabled());
            QTest::keyClicks(frm.edtPuid(), QString::fromLatin1(c.typedId));
            frm.edtPupw()->setText(QString::fromLatin1(c.pw));
            frm.edtPuname()->setText(QString::fromUtf8(c.name));
            frm.saveClicked();
            QCOMPARE(m_msg.last(), QString::fromUtf8(c.message));
        }
        QCOMPARE(value("select count(*) from puser where member_mid = $1", {kMid}),
                 QStringLiteral("3"));
        // Korean in the ID is refused as the edit is left.
        m_msg.clear();
        frm.addClicked();
        frm.edtPuid()->setText(QStringLiteral("홍길동"));
        frm.puidLeft();
        QCOMPARE(m_msg.last(), QStringLiteral("사용자ID는 숫자나 영문으로 구성해야 합니다."));
        QCOMPARE(frm.edtPuid()->text(), QString());

        // The mobile number of a new user is checked as its edit is left.
        const struct {
            const char* typed;
            const char* message;  // empty: none
        } phones[] = {
            {"01098765432", ""},
            {"", ""},
            {"1111111", "올바르지 않은 전화번호입니다.\r(연속된 숫자 오류)"},
            {"010-98a6", "올바르지 않은 전화번호입니다.\r(숫자이외의 문자 오류)"},
            {"12345", "올바르지 않은 전화번호입니다.\r(전화번호 길이 오류)"},
        };
        for (const auto& p : phones) {
            m_msg.clear();
            frm.edtPthp()->setText(QString::fromLatin1(p.typed));
            frm.pthpLeft();
            QCOMPARE(m_msg.last(), QString::fromUtf8(p.message));
        }

        // Esc drops the new row and shows the current user again.
        QTest::keyClick(&frm, Qt::Key_Escape);
        QVERIFY(!frm.newRow());
        QVERIFY(!frm.edtPuid()->isEnabled());
        QCOMPARE(frm.edtPuid()->text(), frm.cdsUser().asString(QStringLiteral("puid")));
        // "X" takes the site away from a site user; the save stores it.
        QVERIFY(frm.selectUser(QStringLiteral("SITEU")));
        QCOMPARE(frm.edtSname()->text(), QStringLiteral("강남현장"));
        frm.siteClearClicked();
        frm.saveClicked();
        QCOMPARE(value("select '[' || puscode || ']' from puser where member_mid = $1 "
                       "and puid = 'SITEU'",
                       {kMid}),
                 QStringLiteral("[]"));
    }

    // A new user is stored with a hashed password; the list never holds it.
    void newUserSavedAndDeleted() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        membership::TfrmInpUser frm(main->servers().sckiTotal());
        frm.show();
        frm.addClicked();
        QCOMPARE(frm.cmbLogin()->currentText(), QStringLiteral("미사용"));
        QTest::keyClicks(frm.edtPuid(), QStringLiteral("site2"));
        frm.edtPupw()->setText(QStringLiteral("Pw-Site2"));
        frm.edtPuname()->setText(QStringLiteral("역삼담당"));
        frm.edtPthp()->setText(QStringLiteral("01098765432"));
        // The site lookup offers sites in progress and fills in the chosen one.
        int offered = 0;
        onModal<QWidget>([&](QWidget* w) {
            auto* lookup = qobject_cast<ui::TfrmHlpOne*>(w);
            if (!lookup) {
                w->close();
                return;
            }
            offered = lookup->rows().recordCount();
            lookup->rows().locate(QStringLiteral("scode"), {QStringLiteral("000003")});
            lookup->choose();
        });
        frm.siteClicked();
        QCOMPARE(offered, 2);
        QCOMPARE(frm.edtPuscode()->text(), QStringLiteral("000003"));
        QCOMPARE(frm.edtSname()->text(), QStringLiteral("역삼현장"));
        frm.saveClicked();
        QCOMPARE(m_msg.last(), QStringLiteral("사용자 저장이 완료 되었습니다."));
        QCOMPARE(value("select puscode || '/' || pustate || '/' || pnuse || '/' || pcomcode || "
                       "'/' || pthp || '/' || left(pupw, 4) from puser where member_mid = $1 "
                       "and puid = 'SITE2'",
                       {kMid}),
                 QStringLiteral("000003/1/0/00/01098765432/$2a$"));
        QCOMPARE(value("select pomini_password_matches('Pw-Site2', pupw)::text from puser "
                       "where member_mid = $1 and puid = 'SITE2'",
                       {kMid}),
                 QStringLiteral("true"));
        // The list is back on the saved user, with his site and a masked password.
        QCOMPARE(frm.cdsUser().asString(QStringLiteral("puid")), QStringLiteral("SITE2"));
        QCOMPARE(frm.cdsUser().asString(QStringLiteral("pupw")), QStringLiteral("**********"));
        QCOMPARE(frm.edtSname()->text(), QStringLiteral("역삼현장"));
        QVERIFY(!frm.edtPuid()->isEnabled());
        shot(&frm, QStringLiteral("inp_user"));

        m_msg.clear();
        frm.deleteClicked();
        QCOMPARE(m_msg.texts.value(0), QStringLiteral("\r\rSITE2 사용자를 삭제하시겠습니까? "));
        QCOMPARE(m_msg.last(), QStringLiteral("삭제가 완료 되었습니다."));
        QCOMPARE(
            value("select count(*) from puser where member_mid = $1 and puid = 'SITE2'", {kMid}),
            QStringLiteral("0"));
    }

    // Saving an existing user: "미사용" empties his session key, "pnuse"
    // returns to "0", and the password changes only when one is typed.
    void existingUserSessionAndPassword() {
        sql("update puser set puauthkey = '12345', pustate = '0', pnuse = '1' "
            "where member_mid = $1 and puid = 'KEYU'",
            {kMid});
        const QString hash =
            value("select pupw from puser where member_mid = $1 and puid = 'KEYU'", {kMid});
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        membership::TfrmInpUser frm(main->servers().sckiTotal());
        QVERIFY(frm.selectUser(QStringLiteral("KEYU")));
        QCOMPARE(frm.cmbLogin()->currentText(), QStringLiteral("사용중"));
        QCOMPARE(frm.edtPupw()->text(), QString());
        frm.edtPuname()->setText(QStringLiteral("키사용자2"));
        frm.cmbLogin()->setCurrentText(QStringLiteral("미사용"));
        frm.saveClicked();
        QCOMPARE(m_msg.last(), QStringLiteral("사용자 저장이 완료 되었습니다."));
        QCOMPARE(value("select coalesce(puauthkey, '') || '/' || pustate || '/' || pnuse || '/' "
                       "|| puname from puser where member_mid = $1 and puid = 'KEYU'",
                       {kMid}),
                 QStringLiteral("/1/0/키사용자2"));
        QCOMPARE(value("select pupw from puser where member_mid = $1 and puid = 'KEYU'", {kMid}),
                 hash);
        QCOMPARE(frm.cmbLogin()->currentText(), QStringLiteral("미사용"));

        // "사용중" keeps the key and marks him logged in; a typed password replaces the old one.
        sql("update puser set puauthkey = '777' where member_mid = $1 and puid = 'KEYU'", {kMid});
        QVERIFY(frm.selectUser(QStringLiteral("HEADU")));
        QVERIFY(frm.selectUser(QStringLiteral("KEYU")));
        frm.cmbLogin()->setCurrentText(QStringLiteral("사용중"));
        frm.edtPupw()->setText(QStringLiteral("New-Pw9"));
        frm.saveClicked();
        QCOMPARE(value("select puauthkey || '/' || pustate from puser where member_mid = $1 "
                       "and puid = 'KEYU'",
                       {kMid}),
                 QStringLiteral("777/0"));
        QCOMPARE(value("select pomini_password_matches('New-Pw9', pupw)::text from puser "
                       "where member_mid = $1 and puid = 'KEYU'",
                       {kMid}),
                 QStringLiteral("true"));
    }
};

QTEST_MAIN(InpUserTest)
#include "test_inp_user.moc"
