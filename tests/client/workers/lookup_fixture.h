/*
 * Setup shared by the worker lookup tests. start points the app's home and config directories at a
 * temporary directory, builds the client stack and adds the two users. reset wipes this member's
 * worker-related rows and writes the two sites, their sub-constructions, the subcontractors and
 * the trades again. addWorker seeds one worker directly as rows, and login fills the member login
 * dialog and opens the main window. onModal lets a test act on a modal dialog that the next call
 * opens. Every statement goes through the stack's admin call, so start must come first.
 */
#pragma once
// The worker lookups' tests: a member of their own with two sites, one
// subcontractor and two trades, a site-bound and a head-office user, workers
// seeded directly as rows, and the login to the main window.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/application.h"
#include "app/frm_main.h"
#include "app/screens.h"
#include "client_stack.h"
#include "common/forms.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "db/provision.h"
#include "message_recorder.h"
#include "session/frm_memlogin.h"

namespace pomini::lookuptest {

inline constexpr const char* kMid = "LKUP";
inline constexpr const char* kMemberPw = "Look-Mem1";
inline constexpr const char* kAdminPw = "Look-Adm1";
inline constexpr const char* kSiteUser = "LKSITE";  // bound to 100001
inline constexpr const char* kHeadUser = "LKHEAD";  // no site
inline constexpr const char* kUserPw = "User-Pw1";
inline constexpr const char* kHome = "100001";
inline constexpr const char* kOther = "100002";

// Fields a test leaves out take these defaults: site kOther, forchk "0", trade 001, and empty
// codes for the rest.
struct Worker {
    const char* juno;
    const char* name;
    const char* scode = kOther;
    const char* forchk = "0";
    const char* rfcode = "";
    const char* laboruse = "";
    const char* lmag = "";
    const char* locode = "001";
};

// Runs `step` on the modal dialog of type Dialog that the next call opens.
template <typename Dialog, typename Step>
void onModal(Step step, int triesLeft = 250) {
    // Must be armed before the call that opens the dialog, because that call blocks. Each try
    // waits 20 ms, so with the default 250 retries the dialog has about five seconds to appear
    // before the check fails.
    QTimer::singleShot(20, [step, triesLeft] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // Not open yet: arm again with one try fewer.
        if (!dialog && triesLeft > 0) return onModal<Dialog>(step, triesLeft - 1);
        QVERIFY2(dialog, "the expected dialog did not open");
        step(dialog);
    });
}

// Owns the temporary home directory and the client stack. The stack is null until start and after
// stop, so sql and everything built on it must run between those two calls.
class Fixture {
public:
    clienttest::Messages msg;
    QString shots;

    void start() {
        QVERIFY(m_home.isValid());
        // Both variables point at the temporary directory, so settings and config files the app
        // writes during the run stay out of the real user's directories.
        qputenv("POMINI_HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        app::applyLook(*qApp);
        shots = QStringLiteral(POMINI_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        m_stack = std::make_unique<clienttest::ClientStack>();
        testing::PgEnv env;
        db::NewMember m;
        m.mid = kMid;
        m.password = kMemberPw;
        m.adminPassword = kAdminPw;
        m.companyName = "조회시험건설";
        m.mserver = "127.0.0.1";
        clienttest::provisionOnce(env, m);
        const struct {
            const char* puid;
            const char* scode;
        } users[] = {{kSiteUser, kHome}, {kHeadUser, ""}};
        for (const auto& u : users) {
            // With on conflict do nothing, a second start against the same database does not fail
            // on users that already exist.
            sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, "
                "pjuno, pustate) values ($1, $2, $3, '시험사용자', $4, '00', '0', '0', '1') "
                "on conflict (member_mid, puid) do nothing",
                {kMid, u.puid, kUserPw, u.scode});
        }
        app::registerScreens();
        msg.install();
    }
    void stop() {
        ui::setMsgBoxHandler({});
        m_stack.reset();
    }

    db::Result sql(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin("pomini_member", text, params);
    }
    QString one(const std::string& text, const db::Params& params = {}) {
        const db::Result r = sql(text, params);
        // Gives a null QString when the query returns no rows or its first cell tests false, and
        // the first cell's text otherwise.
        return r.rows() && r.value(0, 0) ? QString::fromStdString(r.text(0, 0)) : QString();
    }

    // The two sites with their sub-constructions, the codes, and no workers.
    void reset() {
        // These tables are keyed by member_mid; tm_labor, tm_laborapp and subconst name the member
        // through other columns and need their own deletes below.
        for (const char* t : {"labor", "laboroption", "laborisrnc", "laborphoto", "labormove",
                              "history", "workday", "site", "occtype"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kMid});
        }
        sql("delete from tm_labor where tm_mid = $1", {kMid});
        sql("delete from tm_laborapp where tm_mid = $1", {kMid});
        sql("delete from subconst where site_member_mid = $1", {kMid});
        // Keeps the customer with code '####' and deletes only the others.
        sql("delete from customer where member_mid = $1 and ccode <> '####'", {kMid});
        // Each site gets the '##########' sub-construction, the same code addWorker writes as
        // lsucode.
        for (auto [code, name] : {std::pair{kHome, "본사현장"}, std::pair{kOther, "타현장"}}) {
            sql("insert into site (member_mid, scode, sname, snuse, syschk) values ($1, $2, $3, "
                "'0', '1')",
                {kMid, code, name});
            sql("insert into subconst (site_member_mid, site_scode, sucode, suname) values ($1, "
                "$2, '##########', '총공종')",
                {kMid, code});
        }
        sql("insert into customer (member_mid, ccode, cname, cchk) values ($1, '0001', "
            "'한빛외주', '1'), ($1, '0002', '두리외주', '1')",
            {kMid});
        sql("insert into occtype (member_mid, ocode, oname) values ($1, '001', '철근공'), "
            "($1, '002', '목공')",
            {kMid});
        msg.clear();
    }

    void addWorker(const Worker& w) {
        // Every worker gets subcontractor 0001, fixed dates and the rate 150000. lsecno and ldumy
        // derive from juno: juno "801231-1234567" gives "S-801231-1234567" and "D-801231-1234567".
        sql("insert into labor (member_mid, lcomcode, ljuno, ljunochk, lname, lscode, lsucode, "
            "lccode, locode, linal, lonal, lonal1, lupr, ldt, lbygubn, rfcode, laboruse, lmag, "
            "laddr1, laddr2, lctel, lsecno, ldumy) values ($1, '00', $2, '1', $3, $4, "
            "'##########', '0001', $5, '20250301', '', '20261231', 150000, 1, '10', $6, $7, $8, "
            "'서울시 강남구', '역삼동 1', '010-1234-5678', $9, $10)",
            {kMid, w.juno, w.name, w.scode, w.locode, w.rfcode, w.laboruse, w.lmag,
             std::string("S-") + w.juno, std::string("D-") + w.juno});
        sql("insert into laboroption (member_mid, lcomcode, ljuno, lforchk, lp2) values ($1, "
            "'00', $2, $3, '1')",
            {kMid, w.juno, w.forchk});
    }

    std::unique_ptr<app::TfrmMain> login(const char* uid, const char* pw = kUserPw) {
        // Cleared first, so globals set by an earlier login in the same process do not carry over.
        ui::resetGlobals();
        auto main = std::make_unique<app::TfrmMain>(m_stack->config());
        session::TfrmMemlogin dialog(main->servers());
        dialog.edtMid()->setText(QString::fromLatin1(kMid));
        dialog.edtMpw()->setText(QString::fromLatin1(kMemberPw));
        dialog.edtPuid()->setText(QString::fromLatin1(uid));
        dialog.edtPupw()->setText(QString::fromLatin1(pw));
        // Preset to -1, so the check below sees Accepted only if connectClicked itself accepted
        // the dialog.
        dialog.setResult(-1);
        dialog.connectClicked();
        if (dialog.result() != QDialog::Accepted) {
            // A refused login logs the recorded message texts and returns null; a window that
            // never becomes active also returns null.
            qWarning() << "login refused:" << msg.texts;
            return nullptr;
        }
        main->afterLogin(dialog.adminLogin());
        main->firstShow();
        main->resize(1280, 800);
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get())) return nullptr;
        // Messages from the login itself are dropped, so a test sees only what its own steps
        // raise.
        msg.clear();
        return main;
    }
    // Goes through the same dialog; adminLogin() on the dialog then decides how afterLogin sets up
    // the main window.
    std::unique_ptr<app::TfrmMain> loginAdmin() { return login("ADMIN", kAdminPw); }

    void shot(QWidget* w, const QString& name) {
        // Pending events run first so the grab includes the latest repaint; a failed save fails
        // the test.
        QApplication::processEvents();
        QVERIFY(w->grab().save(QDir(shots).filePath(name + QStringLiteral(".png"))));
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<clienttest::ClientStack> m_stack;
};

}  // namespace pomini::lookuptest
