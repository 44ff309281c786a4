// The working-time settings, the holiday calendar, the program users and the
// administrator confirmation, run as real widgets against real servers and the
// test database, logged in as a user would be.
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

#include "app/application.h"
#include "app/frm_main.h"
#include "app/screens.h"
#include "client_stack.h"
#include "message_recorder.h"
#include "common/forms.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/msgbox.h"
#include "core/contract.h"
#include "db/provision.h"
#include "db/settings.h"
#include "membership/inp_user.h"
#include "membership/viw_id.h"
#include "session/frm_memlogin.h"
#include "settings/inp_config.h"
#include "settings/nmi_calen.h"

using namespace pomini;

namespace {

using clienttest::Messages;

// A member of its own, so that these tests share no rows with other client tests.
constexpr const char* kMid = "CLISET";
constexpr const char* kMemberPw = "Set-Mem1";
constexpr const char* kAdminPw = "Set-Adm1";
constexpr const char* kUserPw = "User-Pw1";

// Runs `action` on the modal dialog that is about to be shown.
void onNextModal(std::function<void(QWidget*)> action, int tries = 50) {
    QTimer::singleShot(10, [action, tries] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            action(w);
        } else if (tries > 0) {
            onNextModal(action, tries - 1);
        }
    });
}

const QString kSaved = QStringLiteral(" 저장이 완료되었습니다.");

}  // namespace

class SetupScreensTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<clienttest::ClientStack> m_stack;
    QTemporaryDir m_home;
    Messages m_msg;
    QString m_shots;

    QString value(const std::string& sql, const db::Params& params = {}) {
        const db::Result r = m_stack->admin("pomini_member", sql, params);
        return r.rows() ? QString::fromStdString(r.text(0, 0)) : QString();
    }
    void exec(const std::string& sql, const db::Params& params = {}) {
        m_stack->admin("pomini_member", sql, params);
    }
    // One column of the site's settings row of a day type.
    QString setting(const char* table, const char* column) {
        return value(std::string("select ") + column + "::text from " + table +
                         " where member_mid = $1 and scode = '000001'",
                     {kMid});
    }
    QString plday(const char* yyyymm, int day) {
        return value("select bdd" + std::to_string(day) +
                         " from plday where member_mid = $1 and bdyyyymm = $2",
                     {kMid, yyyymm});
    }

    void provision() {
        testing::PgEnv env;
        db::NewMember m;
        m.mid = kMid;
        m.password = kMemberPw;
        m.adminPassword = kAdminPw;
        m.companyName = "설정건설";
        m.mserver = "127.0.0.1";
        try {
            db::provisionMember({env.adminDsn(), db::readSecretFile(env.secretFile())}, m);
        } catch (const db::DbError& e) {
            if (e.sqlstate() != "23505") throw;
        }
    }

    // The member's rows as every test starts from them: two sites in progress
    // and one closed, the default bands on the first site (titles of the
    // weekday and Saturday only), three users and no holidays or contract.
    void resetRows() {
        for (const char* table : {"plday", "pusermulti", "puser", "site", "plsitetime",
                                  "plsitetime2", "plsitetime3", "pltimetitle", "nmconftext"}) {
            exec(std::string("delete from ") + table + " where member_mid = $1", {kMid});
        }
        exec("update member set mauthkey = '' where mid = $1", {kMid});
        exec(
            "insert into site (member_mid, scode, sname, snuse) values "
            "($1, '000001', '강남현장', '0'), ($1, '000002', '부산항만현장', '1'), "
            "($1, '000003', '역삼현장', '0')",
            {kMid});
        for (const char* table : {"plsitetime", "plsitetime2", "plsitetime3"}) {
            exec(std::string("insert into ") + table +
                     " (member_mid, scode, inhour1, inmin1, outhour1, outhour2, outhour3, "
                     "outhour4, outhour5, intertime1, intertime3, intertime5, wrgong11, "
                     "wrgong13, wrgong15) values ($1, '000001', 8, 0, 12, 13, 15, 16, 18, 180, "
                     "120, 120, 0.5, 0.2, 0.3)",
                 {kMid});
        }
        exec(
            "insert into pltimetitle (member_mid, scode, gubun, title1, title2) values "
            "($1, '000001', '0', '퇴근', '휴게시간'), ($1, '000001', '2', '퇴근', '휴게시간')",
            {kMid});
        const struct {
            const char* puid;
            const char* name;
            const char* scode;
        } users[] = {{"SITEU", "현장사용자", "000001"},
                     {"HEADU", "본사사용자", ""},
                     {"KEYU", "키사용자", ""}};
        for (const auto& u : users) {
            exec(
                "insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, "
                "pjuno, pustate, puauthkey) values ($1, $2, $3, $4, $5, '00', '0', '0', '1', '')",
                {kMid, u.puid, kUserPw, u.name, u.scode});
        }
    }

    // A main window logged in as `uid` (the administrator "ADMIN" or a user).
    std::unique_ptr<app::TfrmMain> mainAs(const QString& uid) {
        ui::resetGlobals();
        QFile::remove(QDir(m_home.path()).filePath(QStringLiteral("pomini/POMINI_AUTH.INI")));
        exec(
            "update puser set puauthkey = '', pustate = '1' where member_mid = $1 "
            "and puid <> 'KEYU'",
            {kMid});
        exec("update member set mauthkey = '' where mid = $1", {kMid});
        auto main = std::make_unique<app::TfrmMain>(m_stack->config());
        session::TfrmMemlogin dialog(main->servers());
        dialog.edtMid()->setText(QString::fromLatin1(kMid));
        dialog.edtMpw()->setText(QString::fromLatin1(kMemberPw));
        dialog.edtPuid()->setText(uid);
        dialog.edtPupw()->setText(uid == QLatin1String("ADMIN") ? QString::fromLatin1(kAdminPw)
                                                                : QString::fromLatin1(kUserPw));
        dialog.setResult(-1);
        dialog.connectClicked();
        if (dialog.result() != QDialog::Accepted) {
            qWarning() << "login refused:" << m_msg.texts;
            return nullptr;
        }
        main->afterLogin(dialog.adminLogin());
        main->show();
        m_msg.clear();
        return main;
    }

    void shot(QWidget* w, const QString& name) {
        w->grab().save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("POMINI_HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        qputenv("POMINI_NO_KEYRING", "1");
        app::applyLook(*qApp);
        m_shots = QStringLiteral(POMINI_SCREENSHOT_DIR);
        QDir().mkpath(m_shots);
        m_stack = std::make_unique<clienttest::ClientStack>();
        provision();
        app::registerScreens();
        m_msg.install();
    }

    void init() {
        resetRows();
        m_msg.clear();
    }

    // The administrator edits at once; saving the Saturday page writes the
    // Saturday table and the title row "2" only.
    void saturdayPageWritesOnlyItsOwnRows() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.show();
        QVERIFY(frm.editMode());
        QVERIFY(frm.btnSaveTime()->isVisible());
        QVERIFY(!frm.btnEdit()->isVisible());
        QCOMPARE(frm.btnCalendar()->text(), QStringLiteral("휴일지정"));
        frm.queryClicked();
        // Sites in progress only, by name.
        QCOMPARE(frm.cdsSite().recordCount(), 2);
        QVERIFY(frm.selectSite(QStringLiteral("000001")));
        QCOMPARE(frm.cdsSite().asString(QStringLiteral("magam")), QStringLiteral("진행"));

        frm.pc1()->setCurrentIndex(1);
        const auto& sat = frm.page(1);
        QCOMPARE(sat.inHour->value(), 8);
        QCOMPARE(sat.outHour[4]->value(), 18);
        QCOMPARE(sat.units[0]->text(), QStringLiteral("0.5"));
        QCOMPARE(sat.minutes[2]->text(), QStringLiteral("120"));
        QCOMPARE(sat.title[1]->currentText(), QStringLiteral("휴게시간"));
        shot(&frm, QStringLiteral("inp_config_saturday"));

        sat.inHour->setValue(7);
        sat.inMin->setValue(30);
        sat.outHour[5]->setValue(2);
        sat.nextDay[5]->setChecked(true);
        sat.title[5]->setEditText(QStringLiteral("퇴근"));
        sat.units[5]->setText(QStringLiteral("0.125"));
        sat.minutes[5]->setText(QStringLiteral("90"));
        sat.units[10]->setText(QStringLiteral("0.75"));

        // "No" writes nothing.
        m_msg.answers = {QMessageBox::No};
        frm.saveTimeClicked();
        QCOMPARE(m_msg.texts.value(0), QStringLiteral("토요일 시간설정을 저장하시겠습니까?"));
        QCOMPARE(setting("plsitetime2", "inhour1"), QStringLiteral("8"));

        m_msg.clear();
        frm.saveTimeClicked();
        QCOMPARE(m_msg.last(), kSaved);
        QCOMPARE(setting("plsitetime2", "inhour1"), QStringLiteral("7"));
        QCOMPARE(setting("plsitetime2", "inmin1"), QStringLiteral("30"));
        QCOMPARE(setting("plsitetime2", "outhour6"), QStringLiteral("2"));
        QCOMPARE(setting("plsitetime2", "nextday"), QStringLiteral("000001000000000"));
        QCOMPARE(setting("plsitetime2", "wrgong16"), QStringLiteral("0.125"));
        QCOMPARE(setting("plsitetime2", "intertime6"), QStringLiteral("90"));
        QCOMPARE(setting("plsitetime2", "wrgong101"), QStringLiteral("0.75"));
        QCOMPARE(setting("plsitetime2", "wrgong21"), QStringLiteral("0"));
        QCOMPARE(value("select title6 || '/' || userid from pltimetitle where member_mid = $1 "
                       "and scode = '000001' and gubun = '2'",
                       {kMid}),
                 QStringLiteral("퇴근/ADMIN"));
        // The other pages and their titles are untouched.
        for (const char* table : {"plsitetime", "plsitetime3"}) {
            QCOMPARE(setting(table, "inhour1"), QStringLiteral("8"));
            QCOMPARE(setting(table, "nextday"), QStringLiteral("000000000000000"));
        }
        QCOMPARE(value("select coalesce(title6, '') || '/' || coalesce(userid, '') from "
                       "pltimetitle where member_mid = $1 and scode = '000001' and gubun = '0'",
                       {kMid}),
                 QStringLiteral("/"));

        // Shown again from the server: what was saved.
        frm.pc1()->setCurrentIndex(0);
        frm.pc1()->setCurrentIndex(1);
        QCOMPARE(sat.inHour->value(), 7);
        QVERIFY(sat.nextDay[5]->isChecked());
        QCOMPARE(sat.units[5]->text(), QStringLiteral("0.125"));
    }

    // The holiday page of a site without its title row gets one (empty titles);
    // a site without settings rows shows zeros and gets no title row.
    void missingTitleRowIsCreatedOnDisplay() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.queryClicked();
        QVERIFY(frm.selectSite(QStringLiteral("000001")));
        frm.pc1()->setCurrentIndex(2);
        QCOMPARE(value("select count(*) || '/' || max(userid) || '/' || "
                       "coalesce(max(title1), '') from pltimetitle where member_mid = $1 "
                       "and scode = '000001' and gubun = '3'",
                       {kMid}),
                 QStringLiteral("1/ADMIN/"));
        QCOMPARE(frm.page(2).title[0]->currentText(), QString());

        // Typing a name moves to the nearest site.
        frm.edtSearch()->setText(QStringLiteral("역"));
        QCOMPARE(frm.cdsSite().asString(QStringLiteral("scode")), QStringLiteral("000003"));
        QCOMPARE(frm.dbgSite()->currentIndex().row(), frm.cdsSite().recNo());
        QCOMPARE(frm.page(2).inHour->value(), 0);
        QCOMPARE(frm.page(2).units[0]->text(), QStringLiteral("0"));
        QCOMPARE(value("select count(*) from pltimetitle where member_mid = $1 "
                       "and scode = '000003'",
                       {kMid}),
                 QStringLiteral("0"));

        // Another choice of sites clears the pages until the next query.
        QVERIFY(frm.selectSite(QStringLiteral("000001")));
        QCOMPARE(frm.page(2).inHour->value(), 8);
        frm.rbAll()->setChecked(true);
        QVERIFY(!frm.cdsSite().active());
        QCOMPARE(frm.page(2).inHour->value(), 0);
        frm.queryClicked();
        QCOMPARE(frm.cdsSite().recordCount(), 3);
        frm.rbEnd()->setChecked(true);
        frm.queryClicked();
        QCOMPARE(frm.cdsSite().recordCount(), 1);
        QCOMPARE(frm.cdsSite().asString(QStringLiteral("magam")), QStringLiteral("마감"));
    }

    // A site-bound user sees his own site at once, read-only.
    void siteBoundUserGetsReadOnlyPages() {
        auto main = mainAs(QStringLiteral("SITEU"));
        QVERIFY(main);
        QVERIFY(ui::globals().gHyunchk);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.show();
        QCOMPARE(frm.cdsSite().recordCount(), 1);
        QCOMPARE(frm.cdsSite().asString(QStringLiteral("scode")), QStringLiteral("000001"));
        QCOMPARE(frm.page(0).inHour->value(), 8);
        for (int i = 0; i < 3; ++i) QVERIFY(!frm.page(i).body->isEnabled());
        QVERIFY(!frm.btnEdit()->isVisible());
        QVERIFY(!frm.btnSaveTime()->isVisible());
        QVERIFY(!frm.btnSaveText()->isVisible());
        QVERIFY(!frm.dbgSite()->isVisible());
        QVERIFY(frm.contractLine(0)->isReadOnly());
        QCOMPARE(frm.btnCalendar()->text(), QStringLiteral("휴일보기"));
        shot(&frm, QStringLiteral("inp_config_site_user"));

        // His calendar is the read-only one.
        frm.spnYear()->setValue(2027);
        bool readOnly = false;
        onNextModal([&](QWidget* w) {
            if (auto* cal = qobject_cast<settings::TfrmNMICalen*>(w)) readOnly = cal->readOnly();
            w->close();
        });
        frm.calendarClicked();
        QVERIFY(readOnly);
    }

    // A program user confirms the administrator first; wrong IDs and passwords
    // (the password compared with case) are refused and leave the pages read-only.
    void administratorConfirmationOfSettings() {
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.show();
        QVERIFY(!frm.editMode());
        QVERIFY(frm.btnEdit()->isVisible());
        QVERIFY(!frm.btnSaveTime()->isVisible());
        QVERIFY(frm.contractLine(3)->isReadOnly());
        QCOMPARE(frm.btnCalendar()->text(), QStringLiteral("휴일보기"));

        const QString right = QString::fromLatin1(kAdminPw);
        const struct {
            QString id;
            QString pw;
            QString message;  // empty: none
            bool edit;
        } cases[] = {
            {QStringLiteral("ADMIN"), QStringLiteral("wrong-pw"),
             QStringLiteral("관리자 암호가 틀렸습니다."), false},
            {QStringLiteral("ADMIN"), right.toLower(), QStringLiteral("관리자 암호가 틀렸습니다."),
             false},
            {QStringLiteral("HEADU"), right, QStringLiteral("관리자 아이디가 틀렸습니다."), false},
            {QStringLiteral("ADMIN"), QString(), QString(), false},
            {QStringLiteral(" ADMIN "), right + QStringLiteral(" "), QString(), true},
        };
        for (const auto& c : cases) {
            m_msg.clear();
            frm.editClicked();
            QVERIFY(frm.pnlAdmin()->isVisible());
            frm.edtAid()->setText(c.id);
            frm.edtApw()->setText(c.pw);
            frm.confirmClicked();
            QCOMPARE(m_msg.last(), c.message);
            QCOMPARE(frm.editMode(), c.edit);
            QCOMPARE(frm.page(0).body->isEnabled(), c.edit);
        }
        QVERIFY(frm.btnSaveTime()->isVisible());
        QVERIFY(!frm.contractLine(3)->isReadOnly());
        QCOMPARE(frm.btnCalendar()->text(), QStringLiteral("휴일지정"));
    }

    // Without a stored text the 44 default lines show; a save stores them as
    // one text that the worker register's filling reads back line by line.
    void contractTextDefaultsAndSaves() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        {
            settings::TfrmInpConfig frm(main->servers().sckiTotal());
            frm.show();
            frm.tabMain()->setCurrentIndex(1);
            for (int i = 0; i < settings::kContractLineCount; ++i) {
                QVERIFY2(!frm.contractLine(i)->text().trimmed().isEmpty(),
                         qPrintable(QString::number(i + 1)));
            }
            QCOMPARE(frm.contractLine(0)->text(), QStringLiteral("ⓒ "));
            QVERIFY(frm.contractLine(11)->text().contains(QStringLiteral("팀장( ⓔ )")));
            for (int line : {14, 20, 41, 43, 44}) {
                QVERIFY(frm.contractLine(line - 1)->text().endsWith(QStringLiteral("ⓐ   (인)")));
            }
            shot(&frm, QStringLiteral("inp_config_contract"));
            frm.contractLine(1)->setText(QStringLiteral("ⓕ 형틀목공"));
            frm.contractLine(43)->setText(QString());
            frm.saveTextClicked();
            QCOMPARE(m_msg.texts.value(0), QStringLiteral("근로계약서 내용을 저장하시겠습니까?"));
            QCOMPARE(m_msg.last(), kSaved);
            frm.contractLine(2)->setText(QStringLiteral("ⓖ ~ ⓗ"));
            frm.saveTextClicked();
        }
        QCOMPARE(
            value("select count(*) from nmconftext where member_mid = $1 and gubn = 'H'", {kMid}),
            QStringLiteral("1"));
        const QString stored =
            value("select nctext from nmconftext where member_mid = $1 and gubn = 'H'", {kMid});
        core::ContractData data;
        data.sname = "강남현장";
        data.oname = "철근";
        data.linal = "20270104";
        const auto filled = core::contractLines(stored.toStdString(), data);
        QCOMPARE(filled.size(), std::size_t(43));  // the emptied last line ends the text
        QCOMPARE(QString::fromStdString(filled[0]), QStringLiteral("강남현장 "));
        QCOMPARE(QString::fromStdString(filled[1]), QStringLiteral("철근 형틀목공"));
        QCOMPARE(QString::fromStdString(filled[2]), QStringLiteral("2027-01-04 ~ --"));

        settings::TfrmInpConfig again(main->servers().sckiTotal());
        QCOMPARE(again.contractLine(1)->text(), QStringLiteral("ⓕ 형틀목공"));
        QCOMPARE(again.contractLine(43)->text(), QString());
        QCOMPARE(again.contractLine(42)->text(), settings::defaultContractLines()[42]);
    }

    // The calendar button generates the chosen year once: twelve rows with
    // Sundays, the solar holidays, lunar New Year and Chuseok.
    void generatingAYearOnceThenNeverAgain() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.show();
        frm.spnYear()->setValue(2027);
        bool readOnly = true;
        QString caption;
        onNextModal([&](QWidget* w) {
            auto* cal = qobject_cast<settings::TfrmNMICalen*>(w);
            if (cal) {
                readOnly = cal->readOnly();
                caption = cal->windowTitle();
                cal->spnMonth()->setValue(2);
                shot(cal, QStringLiteral("nmi_calen_2027_02"));
            }
            w->close();
        });
        frm.calendarClicked();
        QVERIFY(!readOnly);
        QCOMPARE(caption, QStringLiteral("휴일지정달력"));
        QCOMPARE(value("select count(*) from plday where member_mid = $1 and bdyyyymm like '2027%'",
                       {kMid}),
                 QStringLiteral("12"));
        const struct {
            const char* month;
            int day;
            const char* flag;
        } days[] = {
            {"202701", 1, "1"},  {"202701", 3, "1"},  {"202701", 4, "0"},   // New Year, Sunday
            {"202702", 6, "1"},  {"202702", 7, "1"},  {"202702", 8, "1"},   // lunar New Year
            {"202702", 9, "0"},  {"202702", 29, "0"}, {"202702", 31, "0"},  // past the month
            {"202703", 1, "1"},  {"202705", 13, "1"}, {"202706", 6, "1"},   // Buddha's birthday
            {"202709", 14, "1"}, {"202709", 15, "1"}, {"202709", 16, "1"},  // Chuseok
            {"202709", 17, "0"}, {"202710", 9, "1"},  {"202712", 25, "1"},
        };
        for (const auto& d : days) {
            QVERIFY2(plday(d.month, d.day) == QLatin1String(d.flag),
                     qPrintable(QStringLiteral("%1 %2").arg(d.month).arg(d.day)));
        }

        // A day changed by hand survives a second press.
        exec("update plday set bdd10 = '1' where member_mid = $1 and bdyyyymm = '202702'", {kMid});
        onNextModal([](QWidget* w) { w->close(); });
        frm.calendarClicked();
        QCOMPARE(plday("202702", 10), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from plday where member_mid = $1", {kMid}),
                 QStringLiteral("12"));

        // A year outside the lunar table is refused with a message, nothing stored.
        m_msg.clear();
        frm.spnYear()->setValue(2050);
        frm.calendarClicked();
        QVERIFY(m_msg.last().startsWith(QStringLiteral("2050년의 휴일은 만들 수 없습니다.")));
        QCOMPARE(value("select count(*) from plday where member_mid = $1", {kMid}),
                 QStringLiteral("12"));
    }

    // Right-click commands, colours, and the save when the month changes or
    // the window closes.
    void calendarFlipsAndSavesOnMonthChange() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        {
            settings::TfrmInpConfig frm(main->servers().sckiTotal());
            frm.spnYear()->setValue(2027);
            onNextModal([](QWidget* w) { w->close(); });
            frm.calendarClicked();
        }
        remote::Connection& app = main->servers().sckiTotal();
        settings::TfrmNMICalen cal(app, 2027, false);
        cal.spnMonth()->setValue(1);
        QVERIFY(cal.monthHasRow());
        const QColor red = cal.dayCell(3)->palette().color(QPalette::WindowText);
        QCOMPARE(red, QColor(0xD0, 0x00, 0x00));
        QCOMPARE(cal.dayCell(2)->palette().color(QPalette::WindowText), QColor(0, 0, 0xD0));
        QCOMPARE(cal.dayCell(3)->toolTip(), QStringLiteral("01/03"));
        const struct {
            int day;
            const char* command;
        } commands[] = {{3, "평일로 변경"}, {4, "휴일로 변경"}, {2, "휴일로 변경"}};
        for (const auto& c : commands) {
            QCOMPARE(cal.commandFor(c.day), QString::fromUtf8(c.command));
        }

        // Sunday the 3rd becomes a working day: stored when the month changes.
        cal.runCommand(3);
        QCOMPARE(cal.flag(3), QLatin1Char('0'));
        QCOMPARE(cal.dayCell(3)->palette().color(QPalette::WindowText),
                 cal.palette().color(QPalette::WindowText));
        QCOMPARE(plday("202701", 3), QStringLiteral("1"));
        cal.spnMonth()->setValue(2);
        QCOMPARE(plday("202701", 3), QStringLiteral("0"));
        QCOMPARE(plday("202701", 1), QStringLiteral("1"));

        // A red Saturday offers "토요일로 변경"; moving on without a click writes nothing.
        QCOMPARE(cal.commandFor(6), QStringLiteral("토요일로 변경"));
        exec("update plday set bdd20 = '1' where member_mid = $1 and bdyyyymm = '202702'", {kMid});
        cal.spnMonth()->setValue(3);
        QCOMPARE(plday("202702", 20), QStringLiteral("1"));

        // Closing saves the shown month.
        cal.runCommand(2);
        cal.accept();
        QCOMPARE(plday("202703", 2), QStringLiteral("1"));

        // A month without a row offers nothing (a change could not be kept).
        cal.spnYear()->setValue(2031);
        QVERIFY(!cal.monthHasRow());
        QCOMPARE(cal.commandFor(5), QString());

        settings::TfrmNMICalen view(app, 2027, true);
        QCOMPARE(view.windowTitle(), QStringLiteral("휴일달력"));
        QCOMPARE(view.commandFor(3), QString());
    }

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
        onNextModal([&](QWidget* w) {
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
        exec(
            "update puser set puauthkey = '12345', pustate = '0', pnuse = '1' "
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
        exec("update puser set puauthkey = '777' where member_mid = $1 and puid = 'KEYU'", {kMid});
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

    // A program user choosing "사용자정보" passes the administrator confirmation;
    // a wrong password keeps the screen closed.  The administrator goes straight in.
    void programUserPassesConfirmation() {
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        const struct {
            QString id;
            QString pw;
            bool leaveEdit;  // the password edit is left before "확인"
            QString message;
            bool opens;
        } cases[] = {
            {QStringLiteral("ADMIN"), QStringLiteral("Set-adm1"), false,
             QStringLiteral("관리자 암호가 틀렸습니다."), false},
            // Leaving the edit names the wrong password at once; "확인" on
            // the emptied edit then closes without opening anything.
            {QStringLiteral("ADMIN"), QStringLiteral("nope"), true,
             QStringLiteral("관리자 암호가 틀렸습니다."), false},
            {QStringLiteral("HEADU"), QString::fromLatin1(kAdminPw), false,
             QStringLiteral("관리자 아이디가 틀렸습니다."), false},
            {QStringLiteral("ADMIN"), QString::fromLatin1(kAdminPw), false, QString(), true},
        };
        for (const auto& c : cases) {
            m_msg.clear();
            bool sawConfirmation = false;
            onNextModal([&](QWidget* w) {
                auto* dlg = qobject_cast<membership::TfrmViwId*>(w);
                if (!dlg) {
                    w->close();
                    return;
                }
                sawConfirmation = true;
                QCOMPARE(dlg->windowTitle(), QStringLiteral("관리자 확인"));
                QCOMPARE(dlg->edtAid()->text(), QStringLiteral("ADMIN"));
                dlg->edtAid()->setText(c.id);
                dlg->edtApw()->setText(c.pw);
                shot(dlg, QStringLiteral("viw_id"));
                if (c.leaveEdit) {
                    QFocusEvent out(QEvent::FocusOut);
                    QCoreApplication::sendEvent(dlg->edtApw(), &out);
                    QCOMPARE(m_msg.last(), c.message);
                    QCOMPARE(dlg->edtApw()->text(), QString());
                }
                dlg->confirmClicked();
                if (dlg->isVisible()) dlg->reject();
            });
            main->openScreen(QStringLiteral("TfrmInpUser"));
            QVERIFY(sawConfirmation);
            QCOMPARE(ui::foFormByName(QStringLiteral("frmInpUser")) != nullptr, c.opens);
            QCOMPARE(m_msg.last(), c.message);
        }
        main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Typing the password and pressing Enter confirms.
        bool confirmedByEnter = false;
        onNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<membership::TfrmViwId*>(w);
            if (!dlg) {
                w->close();
                return;
            }
            dlg->edtApw()->setFocus();
            QTest::keyClicks(dlg->edtApw(), QString::fromLatin1(kAdminPw));
            QTest::keyClick(dlg->edtApw(), Qt::Key_Return);
            QTRY_VERIFY(!dlg->isVisible());
            confirmedByEnter = dlg->result() == QDialog::Accepted;
        });
        main->openScreen(QStringLiteral("TfrmInpUser"));
        QVERIFY(confirmedByEnter);
        QVERIFY(ui::foFormByName(QStringLiteral("frmInpUser")));
        main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        auto admin = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(admin);
        admin->openScreen(QStringLiteral("TfrmInpUser"));
        QVERIFY(ui::foFormByName(QStringLiteral("frmInpUser")));
        admin->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase() {
        ui::setMsgBoxHandler({});
        m_stack.reset();
    }
};

QTEST_MAIN(SetupScreensTest)
#include "test_inp_config.moc"
