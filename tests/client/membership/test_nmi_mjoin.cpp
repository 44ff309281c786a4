// The sign-up through the real servers, before any login: the pages, the ID
// and business-number checks, the area codes, one SignUp call that creates
// everything or nothing, and the new member's first login.
#include <QtTest>

#include "common/globals.h"
#include "common/hlp_one.h"
#include "db/roles.h"
#include "membership/nmi_mjoin.h"
#include "remote/servers.h"
#include "screen_kit.h"

using namespace pomini;
using clienttest::onModal;

namespace {

// The member whose ID and business number a new sign-up meets.
constexpr const char* kTakenMid = "MJOINA";
// The business number of the taken member, written to its enter row in both the base and the
// member database by initTestCase, so a sign-up that uses it is refused as another member's.
constexpr const char* kTakenEno = "123-45-67891";
// IDs the tests create; removed before each test.
const char* const kNewIds[] = {"AB12", "FAILJOIN", "TAKEN1"};
// The passwords typed at sign-up, spaces at the ends included: they are kept
// exactly as typed, as the login compares them.
const QString kMemberPassword = QStringLiteral(" Join-Mem1");
// The member password has a space at its start and the administrator password one at its end, so
// the login in completeSignUp proves neither end is trimmed.
const QString kAdminPassword = QStringLiteral("Join-Adm1 ");

}  // namespace

// Each test builds its own form on m_servers, and init removes every ID in kNewIds first, so the
// tests do not depend on one another's order or leftovers.
class NmiMjoinTest : public clienttest::ScreenTest {
    Q_OBJECT

    db::Result base(const std::string& text, const db::Params& params = {}) {
        // Runs text as the stack's administrator on the base database; used for the directory's
        // copy of rows, which sql does not reach.
        return m_stack->admin(db::kBaseDb, text, params);
    }

    // Unregisters the member on each of the four databases, then drops its login role; for an ID
    // with no rows this only matters as a no-op, so init can call it for every ID every time.
    void removeMember(const char* mid) {
        for (const char* d : {db::kBaseDb, db::kMemberDb, db::kTermDb, db::kFaceDb}) {
            m_stack->admin(d, "select pomini_unregister_member($1, true)", {mid});
        }
        m_stack->admin(db::kBaseDb, "drop role if exists " + db::quoteIdent(roleOf(mid)));
    }

    // Builds the member's role name: "m_" plus the ID in lower case, for example "AB12" gives
    // "m_ab12".
    static std::string roleOf(const char* mid) {
        std::string role = "m_";
        for (const char* c = mid; *c; ++c) role += static_cast<char>(std::tolower(*c));
        return role;
    }

    // Everything a member leaves in the databases, counted.
    int traces(const char* mid) {
        // Runs one single-parameter count query and parses the first cell of its result as an int.
        auto count = [this](const char* database, const std::string& text, const char* key) {
            return std::stoi(m_stack->admin(database, text, {key}).text(0, 0));
        };
        // The role counts as a trace even when no table row is left.
        int n = count(db::kBaseDb, "select count(*) from pg_roles where rolname = $1",
                      roleOf(mid).c_str());
        // member_role is checked on each of the four databases.
        for (const char* d : {db::kBaseDb, db::kMemberDb, db::kTermDb, db::kFaceDb}) {
            n += count(d, "select count(*) from member_role where mid = $1", mid);
        }
        n += count(db::kBaseDb, "select count(*) from member where mid = $1", mid);
        n += count(db::kBaseDb, "select count(*) from enter where member_mid = $1", mid);
        n += count(db::kMemberDb, "select count(*) from member where mid = $1", mid);
        // These four member-database tables are keyed by member_mid, so one query shape serves all
        // of them.
        for (const char* t : {"enter", "company", "customer", "nmconf"}) {
            n += count(db::kMemberDb,
                       std::string("select count(*) from ") + t + " where member_mid = $1", mid);
        }
        // Zero means the member left nothing anywhere; signUpChecks and refusedSignUps compare
        // against it to show a refused or failing sign-up stores nothing.
        return n;
    }

    // Created in initTestCase from the stack's config and published as the global servers;
    // cleanupTestCase clears the global before resetting this, so the global never points at a
    // destroyed object.
    std::unique_ptr<remote::Servers> m_servers;

    // Passes the first two pages the way termsPages shows they must be passed: every term agreed,
    // then the confirm box checked, leaving the form on page index 2.
    std::unique_ptr<membership::TfrmNMIMjoin> openForm() {
        auto form = std::make_unique<membership::TfrmNMIMjoin>(*m_servers);
        form->show();
        form->agreeAll()->click();
        form->agreeClicked();
        form->confirmBox()->setChecked(true);
        form->confirmClicked();
        return form;
    }

    // A complete page 3 for `mid`, the ID already checked.
    void fill(membership::TfrmNMIMjoin& f, const char* mid, const QString& eno) {
        // The ID is checked right after it is typed; on failure QVERIFY2 prints every message
        // shown so far, joined by '|'.
        f.edtMid()->setText(QLatin1String(mid));
        f.checkId();
        QVERIFY2(f.idChecked(), qPrintable(m_msg.texts.join('|')));
        // The same text goes into both edits of each password pair, spaces included.
        f.edtMpw()->setText(kMemberPassword);
        f.edtMpw2()->setText(kMemberPassword);
        f.edtApw()->setText(kAdminPassword);
        f.edtApw2()->setText(kAdminPassword);
        // Company fields are reached by column name through edit(); the business number has its
        // own setter.
        membership::CompanyForm* c = f.company();
        c->setEno(eno);
        // Column names paired with UTF-8 text; every field needed for a complete sign-up,
        // including the tax contact that signUpChecks later clears.
        const std::pair<const char*, const char*> fields[] = {
            {"ename", "가입건설"},     {"eowner", "김대표"},
            {"ezipcode", "06164"},     {"eaddr1", "서울특별시 강남구 영동대로 513"},
            {"eaddr2", "3층"},         {"ddd_ddno", "02"},
            {"etel", "5551234"},       {"eman", "이담당"},
            {"ddd_ddno_ectel", "02"},  {"ectel", "5551235"},
            {"eemail", "a@b.kr"},      {"etman", "박세무"},
            {"ethp", "010-2222-3333"}, {"etemail", "tax@b.kr"}};
        for (const auto& [column, text] : fields)
            c->edit(QLatin1String(column))->setText(QString::fromUtf8(text));
    }

private slots:
    void initTestCase() {
        startScreenTests();
        // The taken member exists before any test, so its ID and business number are refused from
        // the first sign-up on.
        m_stack->provisionMember({kTakenMid, "Mjoin-Mem1", "Mjoin-Adm1", "가입시험건설"});
        // The base row also gets everified; the member-database row below gets only the number.
        base("update enter set eno = $2, everified = now() where member_mid = $1",
             {kTakenMid, kTakenEno});
        sql("update enter set eno = $2 where member_mid = $1", {kTakenMid, kTakenEno});
        m_servers = std::make_unique<remote::Servers>(m_stack->config());
        // Publishing the servers globally lets the form's calls, such as the area-code lookup,
        // reach the stack.
        ui::globals().servers = m_servers.get();
    }
    void cleanupTestCase() {
        ui::globals().servers = nullptr;
        m_servers.reset();
        stopScreenTests();
    }
    void init() {
        // Drops the probe constraint in case refusedSignUps stopped before dropping it, so no
        // later nmconf insert is refused by it.
        sql("alter table nmconf drop constraint if exists nmconf_fail_probe");
        for (const char* mid : kNewIds) removeMember(mid);
        m_msg.clear();
    }

    // The two first pages let through only with every box checked.
    void termsPages() {
        membership::TfrmNMIMjoin f(*m_servers);
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("펠모라 출/퇴근관리  (회원가입)"));
        shot(&f, QStringLiteral("nmi_mjoin_terms"));
        // One box of three is not enough: the page stays at index 0 and the agreement message is
        // shown.
        f.agreeBox(0)->setChecked(true);
        f.agreeClicked();
        QCOMPARE(f.pages()->currentIndex(), 0);
        QVERIFY(m_msg.last().contains(QStringLiteral("\"동의합니다.\" 에 체크 후 작업하십시오.")));
        // agreeAll checks all three boxes, which the loop below confirms one by one.
        f.agreeAll()->click();
        for (int i = 0; i < 3; ++i) QVERIFY(f.agreeBox(i)->isChecked());
        f.agreeClicked();
        QCOMPARE(f.pages()->currentIndex(), 1);
        shot(&f, QStringLiteral("nmi_mjoin_confirm"));
        // Without the confirm box the form stays on this page and asks for it.
        f.confirmClicked();
        QCOMPARE(m_msg.last(),
                 QStringLiteral("하단 \"□ 본 내용을 확인 후 회원가입 합니다.\" 을 체크한 "
                                "후 회원가입을 눌러주십시오."));
        f.confirmBox()->setChecked(true);
        f.confirmClicked();
        QCOMPARE(f.pages()->currentIndex(), 2);
        shot(&f, QStringLiteral("nmi_mjoin_form"));
        // Back from the form page returns to the very first page, not to the confirm page.
        f.backClicked();
        QCOMPARE(f.pages()->currentIndex(), 0);
    }

    // The ID check: letters become capitals, the directory is asked, and the
    // refusals clear or keep the ID as the form does.  An ID of anything but
    // Latin letters and digits is refused by the form itself.  After a
    // successful check the button only gives the ID back: a changed ID is
    // checked anew.
    void idCheck() {
        auto f = openForm();
        // Typed letters are turned to capitals as they are typed.
        QTest::keyClicks(f->edtMid(), QStringLiteral("ab12"));
        QCOMPARE(f->edtMid()->text(), QStringLiteral("AB12"));
        // Each case gives the ID set, the single message and caption expected, whether the check
        // passes, and what the ID edit holds afterwards: a taken or non-Latin ID is cleared, a
        // short one kept, and " AB12 " is trimmed to "AB12" and passes.
        const struct {
            QString id;
            QString message;
            QString caption;
            bool checked;
            QString left;  // the ID edit afterwards
        } cases[] = {
            {QStringLiteral("AB12"), membership::kMsgIdFree, QStringLiteral("확인"), true,
             QStringLiteral("AB12")},
            {QString::fromLatin1(kTakenMid),
             membership::kMsgIdTaken,
             QStringLiteral("아이디 중복"),
             false,
             {}},
            {QStringLiteral("AB1"), membership::kMsgIdShort, QStringLiteral("자릿수 오류"), false,
             QStringLiteral("AB1")},
            {QStringLiteral("가나다라"),
             membership::kMsgIdLatin,
             QStringLiteral("입력오류"),
             false,
             {}},
            {QStringLiteral("AB-12"), membership::kMsgIdLatin, QStringLiteral("입력오류"), false,
             {}},
            {QStringLiteral("AB 12"), membership::kMsgIdLatin, QStringLiteral("입력오류"), false,
             {}},
            {QStringLiteral("AB_12"), membership::kMsgIdLatin, QStringLiteral("입력오류"), false,
             {}},
            {QStringLiteral("ÄB12"), membership::kMsgIdLatin, QStringLiteral("입력오류"), false,
             {}},
            {QStringLiteral(" AB12 "), membership::kMsgIdFree, QStringLiteral("확인"), true,
             QStringLiteral("AB12")},
        };
        // A check shows exactly one message, and the ID edit is disabled exactly when the check
        // passed.
        for (const auto& c : cases) {
            m_msg.clear();
            f->edtMid()->setText(c.id);
            f->checkId();
            QCOMPARE(m_msg.texts, QStringList{c.message});
            QCOMPARE(m_msg.captions.last(), c.caption);
            QCOMPARE(f->idChecked(), c.checked);
            QCOMPARE(f->edtMid()->isEnabled(), !c.checked);
            QCOMPARE(f->edtMid()->text(), c.left);
            // Only a passed check is pressed a second time.
            if (!c.checked) continue;
            // Pressed again: the ID is given back unchecked, without a word.
            m_msg.clear();
            f->checkId();
            QCOMPARE(m_msg.texts, QStringList());
            QVERIFY(!f->idChecked());
            QVERIFY(f->edtMid()->isEnabled());
            QCOMPARE(f->edtMid()->text(), c.left);
        }
    }

    // Leaving the third part of the business number: a good number stays, a
    // wrong one or another member's is cleared.
    void businessNumber() {
        auto f = openForm();
        const struct {
            QString eno;
            QString message;
        } cases[] = {
            {QStringLiteral("220-81-62517"), QString()},
            {QStringLiteral("220-81-62518"), membership::kMsgEnoWrong},
            {QString::fromLatin1(kTakenEno), membership::kMsgEnoTaken},
        };
        for (const auto& c : cases) {
            m_msg.clear();
            f->company()->setEno(c.eno);
            f->checkEnoLeft();
            QCOMPARE(m_msg.last(), c.message);
            // A refused number is cleared, after which eno() reads "--".
            QCOMPARE(f->company()->eno(), c.message.isEmpty() ? c.eno : QStringLiteral("--"));
        }
    }

    // The area codes are read before any login, from the directory's copy.
    void areaCodeBeforeLogin() {
        auto f = openForm();
        bool sawRows = false;
        // The handler runs when the lookup opens modally: it needs at least 17 rows, locates
        // "031", and chooses it, which closes the lookup.
        onModal<ui::TfrmHlpOne>([&](ui::TfrmHlpOne* d) {
            sawRows = d->opened() && d->rows().recordCount() >= 17;
            QVERIFY(d->rows().locate(QStringLiteral("ddno"), {QStringLiteral("031")}));
            QCOMPARE(d->rows().asString(QStringLiteral("ddname")), QStringLiteral("경기"));
            clienttest::saveScreenshot(d, QStringLiteral("nmi_mjoin_area_codes"));
            d->choose();
        });
        // Opening the lookup for "tel" and choosing fills the ddd_ddno edit with the chosen code.
        f->company()->lookupAreaCode(QStringLiteral("tel"));
        QVERIFY(sawRows);
        QCOMPARE(f->company()->edit(QStringLiteral("ddd_ddno"))->text(), QStringLiteral("031"));
    }

    // The checks of "회원가입" stop before the call; the telephone check gives
    // its result's message.
    void signUpChecks() {
        // The checks come in order: an empty ID, then an unchecked ID, then the telephone, then
        // the tax contact; each stops the sign-up before anything is sent.
        auto f = openForm();
        f->signUpClicked();
        QCOMPARE(m_msg.last(), QStringLiteral("회원ID를 입력해 주세요."));
        f->edtMid()->setText(QStringLiteral("AB12"));
        f->signUpClicked();
        QCOMPARE(m_msg.last(), QStringLiteral("회원아이디 사용여부확인버튼을 클릭하여 주세요 "));
        fill(*f, "AB12", QStringLiteral("220-81-62517"));
        f->company()->edit(QStringLiteral("etel"))->setText(QStringLiteral("1111111"));
        QVERIFY(!f->signUpClicked());
        QCOMPARE(m_msg.last(), QStringLiteral("올바르지 않은 전화번호입니다.\r(연속된 숫자 오류)"));
        QCOMPARE(m_msg.captions.last(), QStringLiteral("입력오류"));
        f->company()->edit(QStringLiteral("etel"))->setText(QStringLiteral("5551234"));
        f->company()->edit(QStringLiteral("etman"))->clear();
        QVERIFY(!f->signUpClicked());
        QCOMPARE(m_msg.last(), QStringLiteral("전자세금계산서를 받을 담당자명을 입력해 주세요."));
        // None of the refused attempts left a trace of AB12.
        QCOMPARE(traces("AB12"), 0);
    }

    // A complete form creates every row at once; the new member logs in as
    // ADMIN with the passwords as typed.
    void completeSignUp() {
        {
            // The form lives only inside this block, so it is destroyed before the rows are
            // queried.
            auto f = openForm();
            QTest::keyClicks(f->edtMid(), QStringLiteral("ab12"));
            fill(*f, "AB12", QStringLiteral("220-81-62517"));
            // Setting the same ID text again does not undo the check: the sign-up below still
            // succeeds.
            f->edtMid()->setText(QStringLiteral("AB12"));
            QVERIFY2(f->signUpClicked(), qPrintable(m_msg.texts.join('|')));
            QCOMPARE(m_msg.last(), membership::kMsgSignedUp);
            QCOMPARE(m_msg.captions.last(), QStringLiteral("회원가입 성공"));
            // Even a successful sign-up leaves the dialog's result at Rejected.
            QCOMPARE(f->result(), int(QDialog::Rejected));
        }
        // The new member's administrator is "ADMIN", and both passwords are stored as bcrypt
        // hashes, whose text begins with "$2".
        QCOMPARE(value("select mmsid from member where mid = 'AB12'"), QStringLiteral("ADMIN"));
        QVERIFY(
            value("select mpw from member where mid = 'AB12'").startsWith(QStringLiteral("$2")));
        QVERIFY(
            value("select mmspw from member where mid = 'AB12'").startsWith(QStringLiteral("$2")));
        QCOMPARE(value("select eno || '/' || ename || '/' || etel || '/' || etman from enter "
                       "where member_mid = 'AB12' and ecode = '00'"),
                 QStringLiteral("220-81-62517/가입건설/5551234/박세무"));
        QCOMPARE(value("select comname from company where member_mid = 'AB12'"),
                 QStringLiteral("가입건설"));
        QCOMPARE(
            value("select cname || cno from customer where member_mid = 'AB12' and ccode = '####'"),
            QStringLiteral("직영####"));
        // The sign-up also writes an nmconf row, with ncdate2 at "31".
        QCOMPARE(value("select ncdate2 from nmconf where member_mid = 'AB12'"),
                 QStringLiteral("31"));
        // The business number reaches the directory's copy in the base database as well.
        QCOMPARE(QString::fromStdString(
                     base("select eno from enter where member_mid = 'AB12'").text(0, 0)),
                 QStringLiteral("220-81-62517"));

        // The auth file is removed and the first show skipped before logging in as the new
        // member's ADMIN with the passwords exactly as typed.
        clienttest::LoginSteps steps;
        steps.removeAuthFile = true;
        steps.firstShow = false;
        auto main = clienttest::loginMain(m_stack->config(), m_msg,
                                          {QStringLiteral("AB12"), kMemberPassword,
                                           QStringLiteral("ADMIN"), kAdminPassword},
                                          steps);
        QVERIFY(main);
        QVERIFY(ui::globals().gbManLogOn);
        // Points the global back at m_servers for the tests that follow.
        ui::globals().servers = m_servers.get();
    }

    // Refusals of the call itself: the ID taken since the check needs a new
    // check; another member's business number; a failing insert leaves nothing.
    void refusedSignUps() {
        {
            auto f = openForm();
            fill(*f, "TAKEN1", QStringLiteral("220-81-62517"));
            // The ID is taken after its check passed, so only the call itself meets it; the form
            // then clears the ID, re-enables its edit and requires a new check.
            m_stack->provisionMember({"TAKEN1", "Taken-Mem1", "Taken-Adm1", "선점건설"});
            QVERIFY(!f->signUpClicked());
            QCOMPARE(m_msg.last(), membership::kMsgIdTaken);
            QVERIFY(!f->idChecked());
            QVERIFY(f->edtMid()->isEnabled());
            QVERIFY(f->edtMid()->text().isEmpty());
        }
        {
            auto f = openForm();
            fill(*f, "AB12", QString::fromLatin1(kTakenEno));
            QVERIFY(!f->signUpClicked());
            QCOMPARE(m_msg.last(), membership::kMsgEnoTaken);
            QCOMPARE(traces("AB12"), 0);
        }
        // This constraint makes the nmconf insert for FAILJOIN fail, so the sign-up call fails
        // after its checks pass; the trace count below shows it created nothing.
        sql("alter table nmconf add constraint nmconf_fail_probe check (member_mid <> 'FAILJOIN')");
        {
            auto f = openForm();
            fill(*f, "FAILJOIN", QStringLiteral("220-81-62517"));
            QVERIFY(!f->signUpClicked());
            QCOMPARE(m_msg.last(), membership::kMsgSignUpFailed);
            QCOMPARE(m_msg.captions.last(), QStringLiteral("회원가입 실패"));
            // After a failed call the form stays open for another try.
            QVERIFY(f->isVisible());
        }
        // Dropped before counting, and init drops it again in case this test stops earlier.
        sql("alter table nmconf drop constraint nmconf_fail_probe");
        QCOMPARE(traces("FAILJOIN"), 0);
    }
};

QTEST_MAIN(NmiMjoinTest)
#include "test_nmi_mjoin.moc"
