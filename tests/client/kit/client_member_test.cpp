/*
 * Gives the shared member's tests a probe screen and a clean starting point for each login. The
 * probe screen holds an edit, a label and a data set with one posted row. resetSession removes
 * this computer's session file, clears the keys on the server for every user of kMid, and empties
 * m_msg. mainAs calls resetSession itself before it logs in.
 */
#include "client_member_test.h"

#include "common/globals.h"
#include "session/auth_file.h"

namespace pomini::clienttest {

ProbeScreen::ProbeScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmProbe"));
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edtCode"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblName"));
    set = new remote::DataSet(this);
    set->setObjectName(QStringLiteral("cdsProbe"));
    // Two text columns, and then one posted row with code "x", so the set is not empty when
    // something is written into it.
    set->createDataSet({{QStringLiteral("code"), remote::FieldType::Text},
                        {QStringLiteral("name"), remote::FieldType::Text}});
    set->append();
    set->setValue(QStringLiteral("code"), QStringLiteral("x"));
    set->post();
    // Counts every construction in the process, and nothing here sets it back.
    ++created;
}

void ClientMemberTest::resetSession() {
    ui::resetGlobals();
    QFile::remove(session::AuthFile::defaultPath());
    // Every user of kMid has its key cleared and pustate set back to '1', not only the user about
    // to log in.
    sql("update puser set puauthkey = '', pustate = '1' where member_mid = $1", {kMid});
    sql("update member set mauthkey = '' where mid = $1", {kMid});
    sql("delete from pusermulti where member_mid = $1", {kMid});
    m_msg.clear();
}

int ClientMemberTest::login(session::TfrmMemlogin& dialog, const QString& mid, const QString& mpw,
                            const QString& uid, const QString& upw) {
    return pressConnect(dialog, {mid, mpw, uid, upw});
}

std::unique_ptr<app::TfrmMain> ClientMemberTest::mainAs(const QString& uid, const QString& upw) {
    resetSession();
    LoginSteps steps;
    // Activation and clearing are both skipped, so m_msg still holds what the login and the show
    // step said.
    steps.activate = false;
    steps.clearMessages = false;
    return loginMain(m_stack->config(), m_msg,
                     {QString::fromLatin1(kMid), QString::fromLatin1(kMemberPw), uid, upw}, steps);
}

}  // namespace pomini::clienttest
