/*
 * Builds the login dialog and hands what was typed to MemLogin, which runs the checks and shows
 * the messages. The dialog only applies the Result it gets back: it clears fields, moves the
 * focus, and accepts or rejects. The constructor lays out the four fields and the two remember
 * boxes, fills the fields from readRemembered, and wires Enter to walk through the fields toward
 * "접속". storeRemembered runs whenever a remember box is clicked and again before each connect, so
 * what is stored matches the boxes at that moment. eventFilter catches clicks on the user-ID label
 * and on the web-page label.
 */
#include "session/frm_memlogin.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "common/edits.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "remote/servers.h"
#include "session/remembered.h"

namespace pomini::session {
namespace {

// Every login field takes at most 10 characters. Password fields hide what is typed, and the
// member and user ID fields go through ui::setUpperCase.
QLineEdit* makeField(QWidget* parent, const char* name, bool password, bool upper) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(10);
    if (password) edit->setEchoMode(QLineEdit::Password);
    if (upper) ui::setUpperCase(edit);
    return edit;
}

}  // namespace

// The window stays above other windows. m_login is built from the same Servers reference the
// dialog keeps in m_servers.
TfrmMemlogin::TfrmMemlogin(remote::Servers& servers, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      m_servers(servers),
      m_login(servers),
      m_edtMid(makeField(this, "edtMid", false, true)),
      m_edtMpw(makeField(this, "edtMpw", true, false)),
      m_edtPuid(makeField(this, "edtPuid", false, true)),
      m_edtPupw(makeField(this, "edtPupw", true, false)),
      m_ckRemember(new QCheckBox(QStringLiteral("아이디/비밀번호 저장"), this)),
      m_ckUserRemember(new QCheckBox(QStringLiteral("아이디 저장"), this)),
      m_btnConnect(new QPushButton(QStringLiteral("접속"), this)),
      m_btnCancel(new QPushButton(QStringLiteral("취소"), this)),
      m_button3(new QPushButton(QStringLiteral("회원가입"), this)),
      m_lblUserId(new QLabel(QStringLiteral("사용자 ID"), this)),
      m_lblWeb(new QLabel(this)) {
    setObjectName(QStringLiteral("frmMemlogin"));
    setWindowTitle(QStringLiteral("펠모라 출/퇴근관리 회원로그인"));
    m_ckRemember->setObjectName(QStringLiteral("ckRemember"));
    m_ckUserRemember->setObjectName(QStringLiteral("ckUserRemember"));
    m_btnConnect->setObjectName(QStringLiteral("btnConnect"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_button3->setObjectName(QStringLiteral("button3"));
    // Both remember boxes start ticked. The remembered values read below may then fill the fields.
    m_ckRemember->setChecked(true);
    m_ckUserRemember->setChecked(true);
    // Auto-default is off on all three buttons, so Enter in a field does not press a button. The
    // returnPressed connections below handle it instead.
    for (QPushButton* b : {m_btnConnect, m_btnCancel, m_button3}) b->setAutoDefault(false);

    auto* title = new QLabel(QStringLiteral("펠모라 출/퇴근관리"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #3b5b7a; padding: 8px;"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("회원 ID"), this), 0, 0);
    grid->addWidget(m_edtMid, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("PASSWORD"), this), 1, 0);
    grid->addWidget(m_edtMpw, 1, 1);
    grid->addWidget(m_ckRemember, 2, 1);
    grid->addWidget(m_lblUserId, 3, 0);
    grid->addWidget(m_edtPuid, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("PASSWORD"), this), 4, 0);
    grid->addWidget(m_edtPupw, 4, 1);
    grid->addWidget(m_ckUserRemember, 5, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_button3);
    buttons->addStretch(1);
    buttons->addWidget(m_btnConnect);
    buttons->addWidget(m_btnCancel);

    // The label's text is the page address itself. The label is hidden when the configuration
    // gives no page.
    const QString maker = servers.config().makerPage;
    m_lblWeb->setText(maker);
    m_lblWeb->setVisible(!maker.isEmpty());
    m_lblWeb->setCursor(Qt::PointingHandCursor);
    // eventFilter receives the mouse releases on both labels.
    m_lblWeb->installEventFilter(this);
    m_lblUserId->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_lblWeb, 0, Qt::AlignRight);
    setFixedWidth(360);

    // The remembered password is filled only when a remembered member ID is present. IDs are
    // trimmed, and the password is used exactly as stored.
    const Remembered remembered = readRemembered();
    if (!remembered.id.isEmpty()) {
        m_edtMid->setText(remembered.id.trimmed());
        m_edtMpw->setText(remembered.pwd);
    }
    if (!remembered.uid.isEmpty()) m_edtPuid->setText(remembered.uid.trimmed());

    // Enter in the first three fields moves the focus to the next child in the tab order set
    // below. Enter in the user password only focuses "접속" and does not press it.
    for (QLineEdit* e : {m_edtMid, m_edtMpw, m_edtPuid}) {
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
    connect(m_edtPupw, &QLineEdit::returnPressed, this, [this] { m_btnConnect->setFocus(); });
    // clicked is emitted only for user clicks, not for setChecked, so the constructor's
    // setChecked(true) stores nothing.
    connect(m_ckRemember, &QCheckBox::clicked, this, [this] { storeRemembered(); });
    connect(m_ckUserRemember, &QCheckBox::clicked, this, [this] { storeRemembered(); });
    connect(m_btnConnect, &QPushButton::clicked, this, [this] { connectClicked(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // "회원가입" closes with ResultSignUp (100), which differs from QDialog's Accepted (1) and
    // Rejected (0).
    connect(m_button3, &QPushButton::clicked, this, [this] { done(ResultSignUp); });
    setTabOrder(m_edtMid, m_edtMpw);
    setTabOrder(m_edtMpw, m_edtPuid);
    setTabOrder(m_edtPuid, m_edtPupw);
    setTabOrder(m_edtPupw, m_btnConnect);
}

// Focus goes to the first empty field in typing order. With the member ID, member password and
// user ID remembered, the user password gets it. With all four filled, "접속" gets it.
void TfrmMemlogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    for (QLineEdit* e : {m_edtMid, m_edtMpw, m_edtPuid, m_edtPupw}) {
        if (e->text().isEmpty()) {
            e->setFocus();
            return;
        }
    }
    m_btnConnect->setFocus();
}

// A release on the user-ID label fills both user fields with the configured testUserId when one is
// set, and the click is consumed either way. A release on the web label opens the page only when
// one is configured. Everything else goes to QDialog.
bool TfrmMemlogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_lblUserId) {
            const QString test = m_servers.config().testUserId;
            if (!test.isEmpty()) {
                m_edtPuid->setText(test);
                m_edtPupw->setText(test);
            }
            return true;
        }
        if (watched == m_lblWeb && !m_servers.config().makerPage.isEmpty()) {
            QDesktopServices::openUrl(QUrl::fromUserInput(m_servers.config().makerPage));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A fresh Remembered is built each time, so an unticked box stores empty values for its part. The
// notice is shown only when storing fails and takeUnkeptPasswordNotice also returns true, and it
// uses the box's text as caption.
void TfrmMemlogin::storeRemembered() {
    Remembered r;
    if (m_ckRemember->isChecked()) {
        r.id = m_edtMid->text();
        r.pwd = m_edtMpw->text();
    }
    if (m_ckUserRemember->isChecked()) r.uid = m_edtPuid->text();
    if (!session::storeRemembered(r) && session::takeUnkeptPasswordNotice()) {
        ui::fnMsgBox(kMsgPasswordNotKept, m_ckRemember->text(), QMessageBox::Ok,
                     QMessageBox::Information);
    }
}

// Maps Result::focus to a field. None and Connect yield nullptr, so the focus stays where it is.
QLineEdit* TfrmMemlogin::fieldFor(MemLogin::Field field) const {
    switch (field) {
        case MemLogin::Field::MemberId:
            return m_edtMid;
        case MemLogin::Field::MemberPassword:
            return m_edtMpw;
        case MemLogin::Field::UserId:
            return m_edtPuid;
        case MemLogin::Field::UserPassword:
            return m_edtPupw;
        default:
            return nullptr;
    }
}

// The remembered values are stored before the attempt, so they are kept even when the login fails.
// Fields are cleared before the focus moves, so the focused field is already empty. A Stay outcome
// leaves the dialog open.
void TfrmMemlogin::connectClicked() {
    storeRemembered();
    setCursor(Qt::WaitCursor);
    const MemLogin::Result r =
        m_login.connect({m_edtMid->text(), m_edtMpw->text(), m_edtPuid->text(), m_edtPupw->text()});
    unsetCursor();
    if (r.clearMemberPassword) m_edtMpw->clear();
    if (r.clearUserId) m_edtPuid->clear();
    if (r.clearUserPassword) m_edtPupw->clear();
    if (QLineEdit* f = fieldFor(r.focus)) f->setFocus();
    if (r.outcome == MemLogin::Outcome::Accepted) {
        accept();
    } else if (r.outcome == MemLogin::Outcome::Cancel) {
        reject();
    }
}

}  // namespace pomini::session
