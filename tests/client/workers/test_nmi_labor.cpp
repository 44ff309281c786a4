// The worker register as a user works it: real widgets against the real
// servers, the member database and the terminal database behind its link.
#include <QBuffer>
#include <QCalendarWidget>
#include <QImage>
#include <QProcess>
#include <QtTest>

#include "common/globals.h"
#include "common/edits.h"
#include "common/excel_export.h"
#include "common/hlp_one.h"
#include "common/msgbox.h"
#include "membership/zip_help.h"
#include "site_member_test.h"
#include "workers/hlp_labor.h"
#include "workers/hlp_labor_pass.h"
#include "workers/labor_files_panel.h"
#include "workers/labor_rules.h"
#include "workers/nmi_labor.h"

using namespace pomini;
using workers::TfrmNmiLabor;

namespace {

using clienttest::onModal;

// Member id and its two passwords; initTestCase provisions this member, login uses them, and every
// row init deletes or seeds is filtered by this member id.
constexpr const char* kLabMid = "LABR";
constexpr const char* kLabPw = "Labr-Mem1";
constexpr const char* kLabAdminPw = "Labr-Adm1";

// Two registration numbers that residentAndForeignerSave stores with ljunochk "1", so both pass
// the screen's number check; numberChecks uses a number whose last digit differs from the first
// and is asked about.
constexpr const char* kResident = "800101-1234560";
constexpr const char* kForeigner = "800101-5234563";

// Types into a field as a user does (the row goes into edit mode); Korean
// arrives through the input method as a committed string.
void type(QLineEdit* edit, const QString& text) {
    // Focus, select-all and Delete clear the old text so the typed value replaces it; ASCII goes
    // key by key, and anything else arrives as one committed input-method event because keyClicks
    // cannot produce it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool latin = true;
    // latin stays true only while every character is below 128; an empty string counts as latin,
    // so keyClicks types nothing and the field is simply emptied.
    for (const QChar c : text) latin = latin && c.unicode() < 128;
    if (latin) {
        QTest::keyClicks(edit, text);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }
}

// Encodes a 48x64 image filled with one colour as JPEG bytes; each colour gives different bytes,
// so cardSearchPhoto can tell which read's photo ended up stored.
std::string jpeg(QColor colour) {
    QImage image(48, 64, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

// Runs the external unzip tool with -p, which prints one archive entry to stdout; it waits up to
// ten seconds and returns whatever was read, so a missing tool or entry yields an empty string and
// the following contains checks fail.
QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lowercase hex of raw bytes, matching what encode(..., 'hex') returns from the database so stored
// photo bytes compare as plain strings.
std::string hex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

}  // namespace

// Each slot logs in afresh, opens the worker screen, drives it through its public slots with modal
// dialogs answered by m_msg or onModal handlers, then checks rows in the member and terminal
// databases; init resets this member's data first, so slots do not depend on each other's order.
class NmiLaborTest : public clienttest::ScreenTest {
    Q_OBJECT

private:
    // Local address search service; its URL replaces the configured one so the zip dialog in
    // residentAndForeignerSave returns the result whose columns that slot checks.
    std::unique_ptr<clienttest::AddressService> m_address;

    // Copies the stack's client config, points address search at the local service and logs into
    // the test member at 1440x900; without arguments it logs in as the member's admin.
    std::unique_ptr<app::TfrmMain> login(const QString& user = QStringLiteral("ADMIN"),
                                         const QString& password = QString::fromLatin1(kLabAdminPw)) {
        clienttest::LoginSteps steps;
        steps.size = QSize(1440, 900);
        remote::ClientConfig config = m_stack->config();
        config.addressSearchUrl = m_address->url();
        return clienttest::loginMain(
            config, m_msg,
            {QString::fromLatin1(kLabMid), QString::fromLatin1(kLabPw), user, password}, steps);
    }
    // Opens the worker screen from the main window by class name; each caller checks the returned
    // pointer with QVERIFY before using it.
    TfrmNmiLabor* open(app::TfrmMain& main) {
        return clienttest::openScreen<TfrmNmiLabor>(main, QStringLiteral("TfrmNmiLabor"));
    }

    // Runs SQL through the admin connection against the pomini_term database, where the card reads
    // plrfin and plrfout are kept, as opposed to sql(), which works on the member database.
    db::Result term(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin("pomini_term", text, params);
    }
    // Thin alias for value(), used for scalar queries such as counts, single columns and
    // string_agg summaries.
    QString one(const std::string& text, const db::Params& params = {}) {
        return value(text, params);
    }
    // Only the first row is read, each column as text; no row gives an empty list, so a missing
    // worker makes the QCOMPARE fail with an empty actual value.
    QStringList row(const std::string& text, const db::Params& params = {}) {
        const db::Result r = sql(text, params);
        QStringList out;
        if (r.rows() == 0) return out;
        for (int c = 0; c < r.columns(); ++c) out << QString::fromStdString(r.text(0, c));
        return out;
    }
    // A worker stored as an earlier save would have left him.
    void addWorker(const char* juno, const char* name, const char* scode, const char* card,
                   const char* passport = "") {
        // The labor row with a check flag of '1', the customer '0001' and trade '001' that init
        // seeds, a fixed start date and the given card; the other three inserts add the rows keyed
        // by the same member and number that the screen's joins expect.
        sql("insert into labor (member_mid, lcomcode, ljuno, ljunochk, lname, lscode, lsucode, "
            "lccode, locode, linal, lctel, rfcode, laboruse, lbygubn) values ($1, '00', $2, '1', "
            "$3, $4, '##########', '0001', '001', '20261101', '010-2222-3333', $5, '', '00')",
            {kLabMid, juno, name, scode, card});
        sql("insert into laborisrnc (member_mid, licomcode, lijuno, lipassport) values "
            "($1, '00', $2, $3)",
            {kLabMid, juno, passport});
        // The passport goes both into laborisrnc.lipassport and laboroption.lp1, matching what a
        // save writes for the foreigner in residentAndForeignerSave.
        sql("insert into laboroption (member_mid, lcomcode, ljuno, lforchk, lp1) values "
            "($1, '00', $2, '0', $3)",
            {kLabMid, juno, passport});
        sql("insert into laborphoto (member_mid, lpcomcode, lpjuno) values ($1, '00', $2)",
            {kLabMid, juno});
    }
    // Picks the row of a lookup dialog whose name starts with `text`.
    void pickInLookup(const QString& text) {
        // onModal registers the handler for the next lookup dialog, so this must be called
        // immediately before the s->lookup that opens it; the handler types the prefix and chooses
        // the current row.
        onModal<ui::TfrmHlpOne>([text](ui::TfrmHlpOne* d) {
            d->searchBox()->setText(text);
            d->choose();
        });
    }
    // "추가" and the fields every worker needs, typed; the site, subcontractor
    // and trade chosen in their lookups.
    void typeNewWorker(TfrmNmiLabor* s, const QString& juno, const QString& name) {
        // addLabor is accepted only after a query has run, as residentAndForeignerSave shows; in
        // Insert mode the left list is disabled, so the current row cannot change while a new
        // worker is typed.
        s->addLabor();
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Insert);
        QVERIFY(!s->pnlLeft()->isEnabled());
        // Number and name are set directly; the phone is typed with key events, which puts the row
        // into edit mode as a user's typing would.
        s->edit(QStringLiteral("ljuno"))->setText(juno);
        s->edit(QStringLiteral("lname"))->setText(name);
        type(s->edit(QStringLiteral("lctel")), QStringLiteral("010-1234-5678"));
        // Each prefix matches one row that init seeds: the site 000001, the customer 0001 and the
        // trade 001.
        pickInLookup(QStringLiteral("본사"));
        s->lookup(TfrmNmiLabor::Lookup::Site);
        pickInLookup(QStringLiteral("가나"));
        s->lookup(TfrmNmiLabor::Lookup::Customer);
        pickInLookup(QStringLiteral("형틀"));
        s->lookup(TfrmNmiLabor::Lookup::Occtype);
        // A date chosen in the calendar moves the cursor on to the next date.
        s->date(QStringLiteral("linal"))->openCalendar();
        // While the calendar panel is open the right-hand form is disabled; after choose, the
        // picked date is stored as yyyyMMdd.
        auto* calendar = s->findChild<ui::CalendarPanel*>();
        QVERIFY(calendar && calendar->isVisible() && !s->pnlRight()->isEnabled());
        calendar->calendar()->setSelectedDate(QDate(2026, 12, 1));
        calendar->choose();
        QCOMPARE(s->date(QStringLiteral("linal"))->value(), QStringLiteral("20261201"));
        // QTRY_COMPARE polls because focus reaches the next date's pick button only after events
        // are processed.
        QTRY_COMPARE(s->focusWidget(), s->date(QStringLiteral("lonal"))->pickButton());
        // The lookups took the activation; typing needs it back.
        s->window()->activateWindow();
        // The typing helper needs the screen's window active; the wait makes sure the following
        // key events reach it.
        QVERIFY(QTest::qWaitForWindowActive(s->window()));
    }

private slots:
    void initTestCase() {
        // Servers start and the member is provisioned once for all slots; per-slot data is rebuilt
        // in init.
        startScreenTests();
        m_address = std::make_unique<clienttest::AddressService>();
        m_stack->provisionMember({kLabMid, kLabPw, kLabAdminPw, "근로자시험건설"});
    }
    void cleanupTestCase() {
        // The address service is released before the servers stop.
        m_address.reset();
        stopScreenTests();
    }

    void init() {
        // Every table a slot writes for this member is emptied, so rows left by a failed slot
        // cannot leak into the next one.
        for (const char* t : {"labor", "laborisrnc", "laboroption", "laborphoto", "laboruseradd",
                              "history", "workday", "workmon", "pliworkday", "ploworkday",
                              "labormove", "site", "occtype", "bank"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kLabMid});
        }
        // tm_labor keys the member by tm_mid rather than member_mid; puser and customer are
        // cleared selectively so that only the LSITE user and customers other than '####' go.
        sql("delete from tm_labor where tm_mid = $1", {kLabMid});
        sql("delete from puser where member_mid = $1 and puid = 'LSITE'", {kLabMid});
        sql("delete from customer where member_mid = $1 and ccode <> '####'", {kLabMid});
        // Card reads live in the terminal database and are cleared through term().
        term("delete from plrfin where member_mid = $1", {kLabMid});
        term("delete from plrfout where member_mid = $1", {kLabMid});
        // Two sites: 000001 is the one typeNewWorker picks, and 000002 serves as "another site" in
        // numberOfAnotherSite, cardSearchPhoto and siteBoundUser.
        sql("insert into site (member_mid, scode, sname, snuse) values ($1, '000001', '본사현장', "
            "'0'), ($1, '000002', '분당현장', '0')",
            {kLabMid});
        sql("insert into customer (member_mid, ccode, cname, cchk) values ($1, '0001', "
            "'가나건설', '1')",
            {kLabMid});
        sql("insert into occtype (member_mid, ocode, oname) values ($1, '001', '형틀목공')",
            {kLabMid});
        // The bank '01' lets rowChangeReadsWholeRow show a bank name for a worker with lbank '01'.
        sql("insert into bank (member_mid, bcode, bname) values ($1, '01', '국민은행')", {kLabMid});
        // m_msg collects message texts, captions and default buttons, and holds the scripted
        // answers; clearing it gives each slot an empty record.
        m_msg.clear();
    }

    // A resident and a foreigner typed in and saved; the foreigner's stay
    // status "C9" is stored as "05D9" and comes back as that item.
    void residentAndForeignerSave() {
        auto main = login();
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        s->addLabor();
        // addLabor before any query is refused with kMsgQueryFirst; after the query the empty list
        // shows a count of zero.
        QCOMPARE(m_msg.texts, QStringList{ui::kMsgQueryFirst});
        m_msg.clear();
        s->query();
        QCOMPARE(s->lblCount()->text(), QStringLiteral("0 명"));

        typeNewWorker(s, QString::fromLatin1(kResident), QStringLiteral("김근로"));
        // The site lookup filled the site code with 000001 from the seeded site.
        QCOMPARE(s->edit(QStringLiteral("lscode"))->text(), QStringLiteral("000001"));
        // The handler is registered before searchAddress opens the dialog: it searches, adds a
        // detail line and chooses, filling the address fields.
        onModal<membership::TfrmZipHelp>([](membership::TfrmZipHelp* d) {
            d->edtQuery()->setText(QStringLiteral("세종대로 110"));
            d->search();
            d->edtDetail()->setText(QStringLiteral("2층"));
            d->choose();
        });
        s->searchAddress();
        s->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s->window()));
        type(s->edit(QStringLiteral("lupr")), QString());  // an emptied wage saves as 0
        // Focus leaves the wage field before saving, as a user would, so the emptied wage is
        // stored as 0.
        s->edit(QStringLiteral("lname"))->setFocus();
        s->save();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgLaborSaved});
        // Expected row: ljunochk "1" for a number passing its check, customer and trade codes from
        // the lookups, the calendar date, wage 0 from the emptied field, an empty laboruse, and
        // the login user together with a set update time.
        QCOMPARE(row("select ljunochk, lname, lscode, lsucode, lccode, locode, linal, lupr::text, "
                     "lctel, coalesce(laboruse, ''), lupdateid, (lupdatedate is not null)::text "
                     "from labor where member_mid = $1 and ljuno = $2",
                     {kLabMid, kResident}),
                 (QStringList{"1", "김근로", "000001", "##########", "0001", "001", "20261201",
                              "0", "010-1234-5678", "", "ADMIN", "true"}));
        // The address columns come from the choice made in the zip dialog, including the detail
        // line typed there.
        QCOMPARE(row("select lzipcode, laddr1, laddr2, laddr3, laddrold1 from labor "
                     "where member_mid = $1 and ljuno = $2",
                     {kLabMid, kResident}),
                 (QStringList{"04524", "서울특별시 중구 세종대로 110", "2층", "(태평로1가)",
                              "서울특별시 중구 태평로1가 31"}));
        // The save also creates the option, insurance and photo rows; for a non-foreign worker
        // lforchk is "0" and the stay and disability codes stay empty.
        QCOMPARE(row("select o.lforchk, i.listay, i.liyi5, (p.lpjuno is not null)::text "
                     "from laboroption o join laborisrnc i on i.member_mid = o.member_mid "
                     "and i.lijuno = o.ljuno left join laborphoto p on p.member_mid = o.member_mid "
                     "and p.lpjuno = o.ljuno where o.member_mid = $1 and o.ljuno = $2",
                     {kLabMid, kResident}),
                 (QStringList{"0", "", "", "true"}));

        m_msg.clear();
        typeNewWorker(s, QString::fromLatin1(kForeigner), QStringLiteral("응우옌"));
        // The cast assumes lupr is an AmountEdit; once focus leaves, it shows the amount grouped
        // as "180,000", while the database later holds "180000".
        auto* wage = static_cast<ui::AmountEdit*>(s->edit(QStringLiteral("lupr")));
        type(wage, QStringLiteral("180000"));
        s->chkForeign()->setFocus();
        QCOMPARE(wage->text(), QStringLiteral("180,000"));
        // Checking the foreign box comes before the English name, passport, nation and stay fields
        // are filled.
        s->chkForeign()->click();
        type(s->edit(QStringLiteral("liename")), QStringLiteral("NGUYEN VAN A"));
        type(s->edit(QStringLiteral("lipassport")), QStringLiteral("M1234567"));
        pickInLookup(QStringLiteral("베트"));
        s->lookup(TfrmNmiLabor::Lookup::Nation);
        // Index 5 of the stay box is the item later shown as "C9. 유학(재외국민) ", stored as "05D9";
        // index 16 of the disability box is shown as "19. 국가유공자" and stored as "19".
        s->cmbStay()->setCurrentIndex(5);
        s->cmbDisability()->setCurrentIndex(16);
        s->date(QStringLiteral("lidate2"))->setValue(QStringLiteral("20291231"));
        // The end-state radio button makes the save write laboruse "1".
        s->rbStateEnd()->click();
        s->save();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgLaborSaved});
        // Expected: the plain wage, laboruse "1", stay "05D9", the nation code from the lookup,
        // disability "19", lforchk "1", and the passport copied into lp1.
        QCOMPARE(row("select l.lupr::text, l.laboruse, i.listay, i.liforeign, i.liyi5, i.liename, "
                     "i.lidate2, o.lforchk, o.lp1 from labor l join laborisrnc i on "
                     "i.member_mid = l.member_mid and i.lijuno = l.ljuno join laboroption o on "
                     "o.member_mid = l.member_mid and o.ljuno = l.ljuno "
                     "where l.member_mid = $1 and l.ljuno = $2",
                     {kLabMid, kForeigner}),
                 (QStringList{"180000", "1", "05D9", "VNM", "19", "NGUYEN VAN A", "20291231", "1",
                              "M1234567"}));

        // The list holds in-progress workers: the closed foreigner shows under 전체.
        s->setFilter(workers::LaborFilter::All);
        // Right after the filter changes the form is disabled until the next query reloads the
        // list.
        QVERIFY(!s->pnlRight()->isEnabled());
        s->query();
        // Under the All filter both workers are listed, the closed foreigner included.
        QCOMPARE(s->lblCount()->text(), QStringLiteral("2 명"));
        // Typing into the search box moves the list to the first matching name, and the form loads
        // that worker: stored codes map back to combo items, the date shows with dashes and the
        // wage grouped.
        type(s->edtSearch(), QStringLiteral("응"));
        QCOMPARE(s->edit(QStringLiteral("ljuno"))->text(), QString::fromLatin1(kForeigner));
        QCOMPARE(s->cmbStay()->currentText(), QStringLiteral("C9. 유학(재외국민) "));
        QCOMPARE(s->cmbDisability()->currentText(), QStringLiteral("19. 국가유공자"));
        QVERIFY(s->chkDisabled()->isChecked() && s->chkForeign()->isChecked());
        QVERIFY(s->rbStateEnd()->isChecked());
        QCOMPARE(s->edit(QStringLiteral("ncodename"))->text(), QStringLiteral("베트남"));
        QCOMPARE(s->edit(QStringLiteral("lupr"))->text(), QStringLiteral("180,000"));
        QCOMPARE(s->date(QStringLiteral("lidate2"))->edit()->text(), QStringLiteral("2029-12-31"));
        // Moving to a row by search leaves the screen in Browse mode.
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        shot(main.get(), QStringLiteral("nmi_labor_worker"));
        main->close();
    }

    // A number failing its check is asked about: Yes corrects (nothing
    // written), No keeps it marked "2".  A number with a gap is refused first.
    void numberChecks() {
        auto main = login();
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        s->query();
        // The number is left empty and only eight digits are typed at its start; the save refuses
        // with kMsgJuno13 and returns focus to the number field.
        typeNewWorker(s, QString(), QStringLiteral("박근로"));
        QLineEdit* juno = s->edit(QStringLiteral("ljuno"));
        juno->setFocus();
        juno->setCursorPosition(0);
        QTest::keyClicks(juno, QStringLiteral("80010112"));
        s->save();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgJuno13});
        QCOMPARE(s->focusWidget(), juno);

        m_msg.clear();
        // A full number whose check fails is asked about under the caption "확인"; Yes means the
        // user will correct it, so no labor row is written.
        juno->setText(QStringLiteral("800101-1234563"));
        m_msg.answers = {QMessageBox::Yes};
        s->save();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgJunoWrong});
        QCOMPARE(m_msg.captions, QStringList{QStringLiteral("확인")});
        QCOMPARE(one("select count(*) from labor where member_mid = $1", {kLabMid}),
                 QStringLiteral("0"));

        m_msg.clear();
        // No keeps the number: the save goes ahead, shows the saved message after the question,
        // and stores ljunochk "2".
        m_msg.answers = {QMessageBox::No};
        s->save();
        QCOMPARE(m_msg.texts, (QStringList{workers::kMsgJunoWrong, workers::kMsgLaborSaved}));
        QCOMPARE(one("select ljunochk from labor where member_mid = $1 and ljuno = $2",
                     {kLabMid, "800101-1234563"}),
                 QStringLiteral("2"));

        // The required fields come after the number, in their order.
        m_msg.clear();
        // A new row with a valid number and no name stops at the name, the first required field
        // after the number.
        s->addLabor();
        juno->setText(QString::fromLatin1(kResident));
        s->save();
        QCOMPARE(m_msg.texts, QStringList{QStringLiteral("이름을 입력하세요.")});
        // Esc drops the new row and gives the list back.
        QTest::keyClick(s->edit(QStringLiteral("lname")), Qt::Key_Escape);
        // After Esc the list panel is enabled again and the screen is back in Browse.
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        QVERIFY(s->pnlLeft()->isEnabled());
        main->close();
    }

    // The same number on another site is refused with that site's name.
    void numberOfAnotherSite() {
        // The same number already stored at site 000002 before login.
        addWorker(kResident, "김근로", "000002", "");
        auto main = login();
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        // For the admin the all-sites box is visible and checked.
        QVERIFY(s->chkAllSite()->isVisible() && s->chkAllSite()->isChecked());
        s->query();
        typeNewWorker(s, QString::fromLatin1(kResident), QStringLiteral("김근로"));
        s->save();
        QCOMPARE(m_msg.texts,
                 QStringList{QStringLiteral("분당현장에서 등록된 근로자입니다.\r타현장 버튼을 "
                                            "이용하여 작업을 진행하세요.")});
        // The refused save wrote nothing: the one stored row still carries site 000002.
        QCOMPARE(one("select lscode from labor where member_mid = $1", {kLabMid}),
                 QStringLiteral("000002"));
        main->close();
    }

    // A typed card held by another worker is taken from him at the save; a
    // save failing at its last statement leaves both workers as they were.
    void cardTakenInOneTransaction() {
        // The first worker holds CARD0001; the second has no card and the passport OLD1 in both
        // lipassport and lp1.
        addWorker(kResident, "가근로", "000001", "CARD0001");
        addWorker(kForeigner, "나외국", "000002", "", "OLD1");
        // A trigger raising on any laboroption update whose new lp1 is 'FAIL' makes the save fail
        // at that update, after the card has been taken from the first worker in the same save;
        // the unchanged rows afterwards show that the whole save rolled back.
        sql("create or replace function labor_test_refuse() returns trigger language plpgsql as "
            "$$ begin raise exception 'refused for the test'; end $$");
        // Dropping first keeps create trigger from failing if a trigger of that name survives from
        // an aborted run.
        sql("drop trigger if exists labor_test_refuse on laboroption");
        sql("create trigger labor_test_refuse before update on laboroption for each row "
            "when (new.lp1 = 'FAIL') execute function labor_test_refuse()");
        auto main = login();
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        s->query();
        // Searching moves to the second worker; typing his card puts the row into Edit mode.
        type(s->edtSearch(), QStringLiteral("나"));
        QCOMPARE(s->edit(QStringLiteral("lname"))->text(), QStringLiteral("나외국"));
        type(s->edit(QStringLiteral("rfcode")), QStringLiteral("CARD0001"));
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Edit);
        type(s->edit(QStringLiteral("lipassport")), QStringLiteral("FAIL"));
        s->save();
        // Earlier messages such as the card question may precede the failure, so only the last
        // message and the absence of the saved message are checked.
        QVERIFY(!m_msg.texts.contains(workers::kMsgLaborSaved));
        QCOMPARE(m_msg.last(), workers::kMsgLaborSaveFailed);
        // One summary per worker, ordered by number, as name:card:passport:lp1 with nulls shown
        // empty.
        const std::string both =
            "select string_agg(l.lname || ':' || coalesce(l.rfcode, '') || ':' || "
            "coalesce(i.lipassport, '') || ':' || coalesce(o.lp1, ''), ' ' order by l.ljuno) "
            "from labor l join laborisrnc i on i.member_mid = l.member_mid and i.lijuno = l.ljuno "
            "join laboroption o on o.member_mid = l.member_mid and o.ljuno = l.ljuno "
            "where l.member_mid = $1";
        // After the failure, the first worker still holds CARD0001 and the second still has OLD1
        // in both passport columns.
        QCOMPARE(one(both, {kLabMid}), QStringLiteral("가근로:CARD0001:: 나외국::OLD1:OLD1"));
        // The typed row stays on screen to be corrected and saved again.
        QCOMPARE(s->edit(QStringLiteral("rfcode"))->text(), QStringLiteral("CARD0001"));
        // Dropping the trigger and function lets the retry and later slots save normally.
        sql("drop trigger labor_test_refuse on laboroption");
        sql("drop function labor_test_refuse()");

        m_msg.clear();
        type(s->edit(QStringLiteral("lipassport")), QStringLiteral("P7654321"));
        s->save();
        // The retry asks about the first worker's card and then saves: the card moves, and the new
        // passport lands in both lipassport and lp1.
        QCOMPARE(m_msg.texts, (QStringList{workers::cardHeldBy(QStringLiteral("가근로")),
                                           workers::kMsgLaborSaved}));
        QCOMPARE(one(both, {kLabMid}),
                 QStringLiteral("가근로::: 나외국:CARD0001:P7654321:P7654321"));
        main->close();
    }

    // A card typed in that another worker holds is taken from him only after
    // the question the card search asks; No saves nothing and both keep
    // their cards.  A free card, or the worker's own, is saved without it.
    void typedCardOfAnotherAsksFirst() {
        // Two workers at different sites, each holding a card.
        addWorker(kResident, "가근로", "000001", "CARD0001");
        addWorker(kForeigner, "나외국", "000002", "CARD0002");
        auto main = login();
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        s->query();
        const std::string cards =
            "select string_agg(lname || ':' || coalesce(rfcode, ''), ' ' order by ljuno) "
            "from labor where member_mid = $1";
        const QString asked = workers::cardHeldBy(QStringLiteral("가근로"));
        // The cases run in order on the same worker and each starts from the state the one before
        // left: after "No" nothing is stored, so he still holds CARD0002 for "his own card",
        // CARD0003 is free only until "a free card" stores it, and "Yes takes it" then moves
        // CARD0001.
        const struct {
            const char* name;
            const char* typed;
            QMessageBox::StandardButton answer;
            QStringList shown;
            const char* stored;
        } cases[] = {
            {"No keeps both", "CARD0001", QMessageBox::No, {asked}, "가근로:CARD0001 나외국:CARD0002"},
            {"his own card", "CARD0002", QMessageBox::Yes, {workers::kMsgLaborSaved},
             "가근로:CARD0001 나외국:CARD0002"},
            {"a free card", "CARD0003", QMessageBox::Yes, {workers::kMsgLaborSaved},
             "가근로:CARD0001 나외국:CARD0003"},
            {"Yes takes it", "CARD0001", QMessageBox::Yes, {asked, workers::kMsgLaborSaved},
             "가근로: 나외국:CARD0001"},
        };
        type(s->edtSearch(), QStringLiteral("나"));
        for (const auto& c : cases) {
            QCOMPARE(s->edit(QStringLiteral("lname"))->text(), QStringLiteral("나외국"));
            type(s->edit(QStringLiteral("rfcode")), QString::fromLatin1(c.typed));
            m_msg.clear();
            m_msg.answers = {c.answer};
            s->save();
            // The case name and the shown messages joined by "|" go into the failure text.
            QVERIFY2(m_msg.texts == c.shown,
                     qPrintable(QString::fromUtf8(c.name) + ": " + m_msg.texts.join('|')));
            // The "카드등록" caption is checked only when the question was the first message shown.
            if (!m_msg.texts.isEmpty() && m_msg.texts.first() == asked)
                QCOMPARE(m_msg.captions.first(), QStringLiteral("카드등록"));
            QCOMPARE(one(cards, {kLabMid}), QString::fromUtf8(c.stored));
            // After No the screen stays in Edit with the typed card, ready to be changed and saved
            // again.
            if (c.answer == QMessageBox::No) {
                // The typed row stays on screen, unsaved.
                QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Edit);
                QCOMPARE(s->edit(QStringLiteral("rfcode"))->text(), QString::fromLatin1(c.typed));
            }
        }
        main->close();
    }

    // A worker with attendance rows is asked about twice, one without once;
    // afterwards none of his rows is left.
    void deleteAsksOnceOrTwice() {
        addWorker(kResident, "가근로", "000001", "");
        addWorker(kForeigner, "나외국", "000001", "");
        // Attendance and history rows exist only for the resident; the foreigner has none.
        sql("insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode) values "
            "($1, '00', '20261201', $2, '000001')",
            {kLabMid, kResident});
        sql("insert into history (member_mid, hcomcode, hjuno, hnal) values ($1, '00', $2, "
            "'20261201')",
            {kLabMid, kResident});
        auto main = login();
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        s->query();
        type(s->edtSearch(), QStringLiteral("나"));
        // The foreigner without attendance rows gets one question; No keeps both workers.
        m_msg.answers = {QMessageBox::No};
        s->remove();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgLaborDelete});
        // Nothing brings a deleted worker back: Enter answers No.
        QCOMPARE(m_msg.defaults, QList<QMessageBox::StandardButton>{QMessageBox::No});
        QCOMPARE(one("select count(*) from labor where member_mid = $1", {kLabMid}),
                 QStringLiteral("2"));
        m_msg.clear();
        // With no answer scripted the second try goes ahead and ends with the deleted notice.
        s->remove();
        QCOMPARE(m_msg.texts, (QStringList{workers::kMsgLaborDelete, workers::kMsgLaborDeleted}));

        m_msg.clear();
        type(s->edtSearch(), QStringLiteral("가"));
        QCOMPARE(s->edit(QStringLiteral("ljuno"))->text(), QString::fromLatin1(kResident));
        s->remove();
        // The resident with attendance rows is asked twice: first an in-use warning defaulting to
        // Yes, then the delete question defaulting to No, then a notice with no default button.
        QCOMPARE(m_msg.texts, (QStringList{workers::kMsgLaborInUse, workers::kMsgLaborDelete,
                                           workers::kMsgLaborDeleted}));
        QCOMPARE(m_msg.defaults, (QList<QMessageBox::StandardButton>{
                                     QMessageBox::Yes, QMessageBox::No, QMessageBox::NoButton}));
        QCOMPARE(m_msg.captions.first(), QStringLiteral("삭제"));
        // The sum over seven tables must be zero: the delete also removed his workday and history
        // rows along with the worker's own rows.
        QCOMPARE(one("select (select count(*) from labor where member_mid = $1) + "
                     "(select count(*) from laborisrnc where member_mid = $1) + "
                     "(select count(*) from laboroption where member_mid = $1) + "
                     "(select count(*) from laborphoto where member_mid = $1) + "
                     "(select count(*) from workday where member_mid = $1) + "
                     "(select count(*) from workmon where member_mid = $1) + "
                     "(select count(*) from history where member_mid = $1)",
                     {kLabMid}),
                 QStringLiteral("0"));
        QCOMPARE(s->lblCount()->text(), QStringLiteral("0 명"));
        main->close();
    }

    // The card search lists the day's reads of the worker's site without the
    // placeholder cards; the chosen read's photo becomes his at the save.
    void cardSearchPhoto() {
        // The foreigner has no card and receives one; the resident on the same site holds
        // CARD0005; a third worker on site 000002 holds CARD0007.
        addWorker(kForeigner, "나외국", "000001", "");
        addWorker(kResident, "가근로", "000001", "CARD0005");
        addWorker("900101-1111111", "다른현장", "000002", "CARD0007");
        const std::string arrival = jpeg(Qt::red);
        const std::string departure = jpeg(Qt::blue);
        const std::string other = jpeg(Qt::green);
        // Inserts one read into plrfin when in is true, otherwise into plrfout, in the terminal
        // database, with its photo bytes, site, date and time.
        auto read = [this](bool in, const char* date, const char* card, const char* site,
                           const std::string& photo, const char* at) {
            term(in ? "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, "
                      "plintime, ip) values ($1, $2, $3, $4, $5, $6, '10.0.0.1')"
                    : "insert into plrfout (member_mid, plonal, plorfcode, ploscode, ploutpic, "
                      "plouttime, ip) values ($1, $2, $3, $4, $5, $6, '10.0.0.1')",
                 {kLabMid, date, card, site, db::Param::bytes(photo), at});
        };
        // CARD0007 arrives twice with identical values and leaves once; the other reads are
        // placeholder cards, a card held on this site, another site and another day, none of which
        // should be listed.
        read(true, "20261201", "CARD0007", "000001", arrival, "2026-12-01 08:01:00");
        read(true, "20261201", "CARD0007", "000001", arrival, "2026-12-01 08:01:00");  // twice
        read(false, "20261201", "CARD0007", "000001", departure, "2026-12-01 17:30:05");
        read(true, "20261201", "00000000", "000001", other, "2026-12-01 08:02:00");
        read(true, "20261201", "ZZZZZZZZ", "000001", other, "2026-12-01 08:03:00");
        read(true, "20261201", "CARD0005", "000001", other, "2026-12-01 08:04:00");  // held
        read(true, "20261201", "CARD0008", "000002", other, "2026-12-01 08:05:00");  // other site
        read(true, "20261130", "CARD0009", "000001", other, "2026-11-30 08:06:00");  // other day

        auto main = login();
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        s->query();
        type(s->edtSearch(), QStringLiteral("나"));
        // The card search panel opens and disables the form.
        s->openCardSearch();
        QVERIFY(s->pnlCard()->isVisible() && !s->pnlRight()->isEnabled());
        s->dtpCard()->setDate(QDate(2026, 12, 1));
        s->searchReads();
        QStringList listed;
        // Walks the reads dataset record by record and builds "gubun rfcode rtime" for each.
        for (int r = 0; r < s->reads().recordCount(); ++r) {
            s->reads().setRecNo(r);
            listed << s->reads().asString("gubun") + " " + s->reads().asString("rfcode") + " " +
                          s->reads().asString("rtime");
        }
        // Only CARD0007 is listed, its arrival once despite the duplicate read, then its
        // departure.
        QCOMPARE(listed, (QStringList{"출근 CARD0007 2026-12-01 08:01:00",
                                      "퇴근 CARD0007 2026-12-01 17:30:05"}));
        // The list carries no photo column, yet selecting row 1, the departure, shows a picture.
        QCOMPARE(s->reads().fieldIndex("plinpic"), -1);
        s->readGrid()->selectRow(1);
        QVERIFY(!s->imgRead()->pixmap().isNull());
        shot(s->pnlCard(), QStringLiteral("nmi_labor_card_search"));
        // The date box changed after the search does not change which read
        // is chosen: its own date goes with it.
        s->dtpCard()->setDate(QDate(2026, 11, 30));
        // The card belongs to a worker of another site: asked first.
        m_msg.answers = {QMessageBox::No};
        // CARD0007 belongs to the worker on site 000002; answering No keeps the panel open and
        // leaves the card field empty.
        s->chooseRead();
        QCOMPARE(m_msg.texts, QStringList{QStringLiteral(
                                  "다른현장에게 등록된 카드번호입니다.\r기존 근로자의 카드번호는 "
                                  "초기화됩니다. \r진행하시겠습니까?")});
        QCOMPARE(m_msg.captions, QStringList{QStringLiteral("카드등록")});
        QVERIFY(s->pnlCard()->isVisible());
        QVERIFY(s->edit(QStringLiteral("rfcode"))->text().isEmpty());
        m_msg.clear();
        // With no answer scripted the choice goes ahead: the panel closes and the card field
        // fills, while the database still shows no card until the save.
        s->chooseRead();  // Yes
        QCOMPARE(m_msg.captions, QStringList{QStringLiteral("카드등록")});
        m_msg.clear();
        QVERIFY(!s->pnlCard()->isVisible());
        QCOMPARE(s->edit(QStringLiteral("rfcode"))->text(), QStringLiteral("CARD0007"));
        QCOMPARE(one("select coalesce(rfcode, '') from labor where member_mid = $1 and ljuno = $2",
                     {kLabMid, kForeigner}),
                 QString());
        // Nor does a site chosen for him before the save: the read is the
        // one of the site it was found at.
        pickInLookup(QStringLiteral("분당"));
        // The lookup sets the site code to 000002 before the save.
        s->lookup(TfrmNmiLabor::Lookup::Site);
        QCOMPARE(s->edit(QStringLiteral("lscode"))->text(), QStringLiteral("000002"));
        s->save();
        // The save shows only the saved message and takes CARD0007 from the other worker.
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgLaborSaved});
        QCOMPARE(one("select coalesce(rfcode, '') from labor where member_mid = $1 and ljuno = $2",
                     {kLabMid, "900101-1111111"}),
                 QString());
        // The stored photo equals the departure JPEG bytes, so the read chosen in the panel was
        // saved despite the later date and site changes.
        QCOMPARE(one("select encode(lpphoto, 'hex') from laborphoto where member_mid = $1 "
                     "and lpjuno = $2",
                     {kLabMid, kForeigner}),
                 QString::fromStdString(hex(departure)));
        // The photo button loads the stored photo into imgPhoto.
        s->showPhoto();
        QVERIFY(!s->imgPhoto()->pixmap().isNull());
        main->close();
    }

    // The list carries the grid's columns; the form shows, edits and saves
    // the chosen worker's whole row, read when the row changes: the contract
    // takes the chosen worker's values, a save keeps the columns the form
    // does not show, and the list shows the saved change on the same worker.
    void rowChangeReadsWholeRow() {
        addWorker(kResident, "가근로", "000001", "CARD0001");
        addWorker(kForeigner, "나외국", "000002", "");
        // Wage, depositor, bank number and the ltall and lschool columns are set directly; the
        // foreigner also gets bank '01' so the bank name can be shown.
        sql("update labor set lupr = $3, ldepositor = $4, lbankno = $5, ltall = $6, lschool = $7 "
            "where member_mid = $1 and ljuno = $2",
            {kLabMid, kResident, "150000", "가예금", "111-111", "170", "대졸"});
        sql("update labor set lupr = $3, ldepositor = $4, lbankno = $5, ltall = $6, lschool = $7, "
            "lbank = '01' where member_mid = $1 and ljuno = $2",
            {kLabMid, kForeigner, "180000", "나예금", "222-222", "165", "고졸"});
        // An attachment in slot 1 for the resident only, exposed by worker() as fname1.
        sql("insert into laboruseradd (member_mid, lucomcode, lujuno, luseq, lufname, "
            "lusendfname, updatetime) values ($1, '00', $2, '1', '가서류.pdf', '2026/가1', "
            "'2026-12-01 10:00:00')",
            {kLabMid, kResident});
        // Contract text 'H' with two marks that the export replaces: the expected sheet holds the
        // grouped wage in place of the first and the depositor in place of the second.
        sql("delete from nmconftext where member_mid = $1 and gubn = 'H'", {kLabMid});
        sql("insert into nmconftext (member_mid, gubn, nctext) values ($1, 'H', $2)",
            {kLabMid, "기본급 ⓜ원\r\n예금주: ⓢ"});
        auto main = login();
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        s->query();
        // The list dataset has no lupr column, yet the form shows a wage, so the form's values
        // come from the separate whole-row read.
        QCOMPARE(s->labors().fieldIndex(QStringLiteral("lupr")), -1);
        QCOMPARE(s->edit(QStringLiteral("lname"))->text(), QStringLiteral("가근로"));
        QCOMPARE(s->edit(QStringLiteral("ldepositor"))->text(), QStringLiteral("가예금"));
        QCOMPARE(s->worker().asString("fname1"), QStringLiteral("가서류.pdf"));

        // Each field follows the row moved to, the slots too.
        type(s->edtSearch(), QStringLiteral("나"));
        // After the move every field shows the foreigner's values, including the names joined in
        // for his site, bank, customer and trade.
        const QStringList shown{QStringLiteral("lname"), QStringLiteral("sname"),
                                QStringLiteral("lupr"), QStringLiteral("ldepositor"),
                                QStringLiteral("lbankno"), QStringLiteral("bname"),
                                QStringLiteral("cname"), QStringLiteral("oname")};
        QStringList texts;
        for (const QString& c : shown) texts << s->edit(c)->text();
        QCOMPARE(texts, (QStringList{"나외국", "분당현장", "180,000", "나예금", "222-222",
                                     "국민은행", "가나건설", "형틀목공"}));
        // The foreigner has no attachment, so the resident's fname1 did not carry over.
        QVERIFY(s->worker().asString("fname1").isEmpty());

        // The expected path is built from part of the number and the name; removing it first keeps
        // a file from an earlier run from passing the check.
        const QString book = ui::fsExcelPath(QStringLiteral("근로계약서_800101-5_나외국"));
        QFile::remove(book);
        s->exportContract();
        QCOMPARE(m_msg.texts.last(), QStringLiteral("저장이 완료 되었습니다"));
        // The text of an xlsx lives in xl/sharedStrings.xml, so the placeholder replacements are
        // read from there.
        const QString strings = unzipEntry(book, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(strings.contains(QStringLiteral("기본급 180,000원")), qPrintable(strings));
        QVERIFY(strings.contains(QStringLiteral("예금주: 나예금")));

        // Edited and saved: the list row shows the new name, the screen stays
        // on him, and the columns the form does not show are kept.
        m_msg.clear();
        type(s->edit(QStringLiteral("lname")), QStringLiteral("나변경"));
        type(s->edit(QStringLiteral("lbankno")), QStringLiteral("333-333"));
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Edit);
        s->save();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgLaborSaved});
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        // After the save the list stays on the foreigner, and grid columns 0 and 2 show the new
        // name and his site.
        QCOMPARE(s->labors().asString("ljuno"), QString::fromLatin1(kForeigner));
        QCOMPARE(s->labors().asString("lname"), QStringLiteral("나변경"));
        QCOMPARE(s->grid()->model()->index(s->labors().recNo(), 0).data().toString(),
                 QStringLiteral("나변경"));
        QCOMPARE(s->grid()->model()->index(s->labors().recNo(), 2).data().toString(),
                 QStringLiteral("분당현장"));
        QCOMPARE(s->edit(QStringLiteral("lbankno"))->text(), QStringLiteral("333-333"));
        // The edited columns changed while wage, depositor, ltall and lschool kept their values;
        // the resident's row is untouched.
        QCOMPARE(row("select lname, lbankno, lupr::text, ldepositor, ltall::text, lschool "
                     "from labor where member_mid = $1 and ljuno = $2",
                     {kLabMid, kForeigner}),
                 (QStringList{"나변경", "333-333", "180000", "나예금", "165", "고졸"}));
        QCOMPARE(row("select lname, ltall::text, lschool from labor "
                     "where member_mid = $1 and ljuno = $2",
                     {kLabMid, kResident}),
                 (QStringList{"가근로", "170", "대졸"}));

        // An edit left by moving away is dropped; the row moved to is read afresh.
        type(s->edit(QStringLiteral("ldepositor")), QStringLiteral("버림"));
        // Moving away with an unsaved change drops it without asking: the screen returns to Browse
        // and the row moved to is read again.
        type(s->edtSearch(), QStringLiteral("가"));
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        QCOMPARE(s->edit(QStringLiteral("ldepositor"))->text(), QStringLiteral("가예금"));
        QCOMPARE(one("select ldepositor from labor where member_mid = $1 and ljuno = $2",
                     {kLabMid, kForeigner}),
                 QStringLiteral("나예금"));
        main->close();
    }

    // A user bound to a site sees its workers, adds to it and cannot change
    // it; "타현장" replaces " 전체현장".  The other windows wait for a save.
    void siteBoundUser() {
        // The user LSITE is bound to site 000002; on conflict leaves an existing row as it is.
        sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, pjuno, "
            "pustate) values ($1, 'LSITE', 'User-Pw1', '분당담당', '000002', '00', '0', '0', '1') "
            "on conflict (member_mid, puid) do nothing",
            {kLabMid});
        addWorker(kResident, "가근로", "000001", "");
        addWorker(kForeigner, "나외국", "000002", "");
        auto main = login(QStringLiteral("LSITE"), QStringLiteral("User-Pw1"));
        QVERIFY(main);
        TfrmNmiLabor* s = open(*main);
        QVERIFY(s);
        // For a site-bound user the all-sites box is hidden, the other-sites button is shown, and
        // the site lookup and clear buttons are disabled.
        QVERIFY(!s->chkAllSite()->isVisibleTo(s));
        QVERIFY(s->button(QStringLiteral("btnOther"))->isVisibleTo(s));
        QVERIFY(!s->button(QStringLiteral("btnHelp_lscode"))->isEnabled());
        QVERIFY(!s->button(QStringLiteral("btnHelpDel_lscode"))->isEnabled());
        s->query();
        // Only the worker on the user's own site is listed.
        QCOMPARE(s->lblCount()->text(), QStringLiteral("1 명"));
        QCOMPARE(s->edit(QStringLiteral("lname"))->text(), QStringLiteral("나외국"));

        // While editing or adding, the other windows wait.
        type(s->edit(QStringLiteral("lbankno")), QStringLiteral("123-45"));
        // While a change is pending, the ID card and contract windows are refused with
        // kMsgSaveFirst.
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Edit);
        s->idCards();
        s->exportContract();
        QCOMPARE(m_msg.texts, (QStringList{workers::kMsgSaveFirst, workers::kMsgSaveFirst}));
        m_msg.clear();
        s->addLabor();
        // A new row starts on the user's site with the other fields empty; the other-sites window
        // is refused too, and Esc returns to the worker shown before.
        QCOMPARE(s->edit(QStringLiteral("sname"))->text(), QStringLiteral("분당현장"));
        QCOMPARE(s->edit(QStringLiteral("lscode"))->text(), QStringLiteral("000002"));
        QVERIFY(s->edit(QStringLiteral("lbankno"))->text().isEmpty());
        s->otherSites();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSaveFirst});
        QTest::keyClick(s->edit(QStringLiteral("lname")), Qt::Key_Escape);
        QCOMPARE(s->edit(QStringLiteral("lname"))->text(), QStringLiteral("나외국"));

        // Workers moved in the search come up at once.
        sql("update labor set lscode = '000002' where member_mid = $1 and ljuno = $2",
            {kLabMid, kResident});
        // After the resident is moved to this site in the database, accepting the other-sites
        // dialog reloads the list, which now counts both workers.
        onModal<workers::TfrmHlpLabor>([](workers::TfrmHlpLabor* d) { d->accept(); });
        s->otherSites();
        QCOMPARE(s->lblCount()->text(), QStringLiteral("2 명"));
        // The ID card dialog opens and is rejected; nothing further is checked for it.
        onModal<workers::TfrmHlpLaborPass>([](workers::TfrmHlpLaborPass* d) { d->reject(); });
        s->idCards();

        // An attachment changed: the list is read again and stays on the worker.
        sql("insert into laboruseradd (member_mid, lucomcode, lujuno, luseq, lufname, "
            "lusendfname, updatetime) values ($1, '00', $2, '2', '계약서.pdf', "
            "'2026/800101-52345632', '2026-12-01 10:00:00')",
            {kLabMid, kForeigner});
        // The panel's signal makes the screen read the list again, stay on the same worker and
        // show the new attachment in slot 2, while slot 1 stays empty.
        emit s->filesPanel()->slotsChanged(QString::fromLatin1(kForeigner));
        QCOMPARE(s->edit(QStringLiteral("ljuno"))->text(), QString::fromLatin1(kForeigner));
        QCOMPARE(s->worker().asString("fname2"), QStringLiteral("계약서.pdf"));
        QCOMPARE(s->worker().asString("fsname2"), QStringLiteral("2026/800101-52345632"));
        QVERIFY(s->worker().asString("fname1").isEmpty());
        shot(s, QStringLiteral("nmi_labor_site_user"));
        main->close();
    }
};

// QTEST_MAIN creates the application and runs the slots in order; the moc include is needed
// because the Q_OBJECT class is defined in this file.
QTEST_MAIN(NmiLaborTest)
#include "test_nmi_labor.moc"
