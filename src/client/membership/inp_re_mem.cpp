/*
 * The member-information screen lets the administrator correct the member's company record and
 * change either password. The constructor builds the ID labels, the shared CompanyForm and a
 * hidden password panel, then loads the member's row from MemberInfoStore, keyed by the global
 * member ID. m_storedEno keeps the business number as loaded or last saved, and saveClicked
 * compares against it, so the uniqueness and checksum checks run only when the number was edited.
 * Each store call goes through runGuarded, and a false result ends the current step at once.
 */
#include "membership/inp_re_mem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "common/edits.h"
#include "common/forms.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "core/checks.h"
#include "membership/signup_store.h"

namespace pomini::membership {
namespace {

const QString kCaption = QStringLiteral("회원정보 수정");

// Masked inputs capped at 10 characters, shared by the old password and both new-password fields.
QLineEdit* passwordEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(10);
    return e;
}

// Bold, framed labels for values this screen shows but never edits: the two IDs and the registered
// business number.
QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(110);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

// The body, the form and the buttons are built first and the password panel after them, and load
// runs last, so every label and input exists before it is filled.
TfrmInpReMem::TfrmInpReMem(remote::Connection& app, remote::Connection& base, QWidget* parent)
    : TfrmBaseScreen(parent), m_store(app, base) {
    setObjectName(QStringLiteral("frmInpReMem"));
    setWindowTitle(kCaption);
    m_body = new QWidget(this);
    auto* v = new QVBoxLayout(m_body);
    v->setContentsMargins(0, 0, 0, 0);
    auto* note = new QLabel(QStringLiteral(" ※ 회원ID와 관리자ID는 변경할 수 없습니다. "), m_body);
    note->setStyleSheet(QStringLiteral("color: #a03020;"));
    v->addWidget(note);

    m_lblMid = valueLabel("lblMid", m_body);
    m_lblAid = valueLabel("lblAid", m_body);
    m_lblEno = valueLabel("lblEno", m_body);
    auto* btnMpw = new QPushButton(QStringLiteral("비밀번호변경"), m_body);
    auto* btnApw = new QPushButton(QStringLiteral("비밀번호변경"), m_body);
    btnMpw->setObjectName(QStringLiteral("btnMpw"));
    btnApw->setObjectName(QStringLiteral("btnApw"));
    // Both buttons open the same panel. Only the kind differs, and it picks the title, the
    // wrong-password message and what the store checks and changes.
    connect(btnMpw, &QPushButton::clicked, this,
            [this] { openPasswordPanel(PasswordKind::Member); });
    connect(btnApw, &QPushButton::clicked, this,
            [this] { openPasswordPanel(PasswordKind::Admin); });
    auto* g = new QGridLayout;
    g->addWidget(ui::fieldLabel(QStringLiteral("회원ID"), m_body), 0, 0);
    g->addWidget(ui::fieldRow(m_body, {m_lblMid, btnMpw}, true), 0, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("관리자ID"), m_body), 0, 2);
    g->addWidget(ui::fieldRow(m_body, {m_lblAid, btnApw}, true), 0, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("등록된 사업자번호"), m_body), 1, 0);
    g->addWidget(ui::fieldRow(m_body, {m_lblEno}, true), 1, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    v->addLayout(g);

    // Area codes come from the member database's own list after login.
    m_company = new CompanyForm(app, MemberInfoStore::areaCodeLookup(), m_body);
    v->addWidget(m_company);
    v->addStretch();

    auto* btnSave = new QPushButton(QStringLiteral("저장"), this);
    auto* btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Auto-default is turned off on all four buttons, so none of them takes the default-button
    // role.
    for (QPushButton* b : {btnSave, btnClose, btnMpw, btnApw}) b->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, [this] { saveClicked(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { closeClicked(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    v->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_body);
    // The panel's parent is the screen, not m_body. Disabling m_body while the panel is open
    // therefore leaves the panel usable.
    m_pnlPassword = buildPasswordPanel();
    setMode(Mode::Browse);
    resize(640, 520);
    load();
}

// The title is left empty here because openPasswordPanel sets it for each kind. The panel starts
// hidden at 300x170 and is placed each time it opens.
QFrame* TfrmInpReMem::buildPasswordPanel() {
    auto* p = new QFrame(this);
    p->setObjectName(QStringLiteral("pnlPassword"));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    m_lblPwTitle = ui::headingLabel(QString(), p);
    m_edtOld = passwordEdit("edtOldPw", p);
    m_edtNew = passwordEdit("edtNewPw", p);
    m_edtNew2 = passwordEdit("edtNewPw2", p);
    auto* change = new QPushButton(QStringLiteral("변경"), p);
    auto* close = new QPushButton(QStringLiteral("닫기"), p);
    change->setObjectName(QStringLiteral("btnPwChange"));
    close->setObjectName(QStringLiteral("btnPwClose"));
    for (QPushButton* b : {change, close}) b->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, [this] { changePasswordClicked(); });
    connect(close, &QPushButton::clicked, this, [this] { closePasswordPanel(); });
    auto* g = new QGridLayout(p);
    g->addWidget(m_lblPwTitle, 0, 0, 1, 2);
    g->addWidget(ui::fieldLabel(QStringLiteral("기존 암호"), p), 1, 0);
    g->addWidget(m_edtOld, 1, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("새 암호"), p), 2, 0);
    g->addWidget(m_edtNew, 2, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("새 암호 확인"), p), 3, 0);
    g->addWidget(m_edtNew2, 3, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(change);
    h->addWidget(close);
    g->addLayout(h, 4, 0, 1, 2);
    p->resize(300, 170);
    p->hide();
    return p;
}

// Keeps the screen above other windows. Inside an MDI sub-window the flag goes on the sub-window;
// otherwise it goes on this widget only when it is top-level. setWindowFlag hides a visible
// widget, and the show() after it fires showEvent again. The check for a flag already set ends
// that second pass.
void TfrmInpReMem::showEvent(QShowEvent* event) {
    TfrmBaseScreen::showEvent(event);
    if (QMdiSubWindow* sub = ui::subWindowOf(this)) {
        if (!(sub->windowFlags() & Qt::WindowStaysOnTopHint)) {
            sub->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            sub->show();
        }
    } else if (isWindow() && !(windowFlags() & Qt::WindowStaysOnTopHint)) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    }
}

// The ID labels are set from the globals before the query, so they show even when the query fails.
// An empty row leaves the form and lblEno as they were.
void TfrmInpReMem::load() {
    const auto& g = ui::globals();
    m_lblMid->setText(g.gsMId);
    m_lblAid->setText(g.gsAid);
    runGuarded(kMsgInfoFailed, [this, &g] {
        m_store.open(m_row, g.gsMId);
        if (m_row.isEmpty()) return;
        CompanyValues v;
        for (const QString& c : companyColumns()) v.insert(c, m_row.asString(c));
        // The loaded "eno" becomes both the reference for later saves and the registered number
        // shown at the top.
        m_storedEno = v.value(QStringLiteral("eno"));
        m_company->setValues(v);
        m_lblEno->setText(m_storedEno);
    });
}

// The three business-number parts must all be filled, and the first empty one gets focus. Example:
// stored "220-81-62517", and the user changes the first part to 221. The joined "221-81-62517"
// differs, so the taken check and then the checksum run. An unchanged number skips both.
bool TfrmInpReMem::saveClicked() {
    for (const char* part : {"eno1", "eno2", "eno3"}) {
        QLineEdit* e = m_company->edit(QLatin1String(part));
        if (e->text().trimmed().isEmpty()) {
            ui::fnMsgBox(kMsgEnoCheck, kCaptionInput);
            e->setFocus();
            return false;
        }
    }
    const QString eno = m_company->eno();
    if (eno != m_storedEno) {
        bool taken = false;
        // A failed lookup aborts the save instead of treating the number as free.
        if (!runGuarded(
                kMsgSaveFailed, [&] { taken = m_store.enoTakenByOther(eno); },
                QStringLiteral("저장실패"))) {
            return false;
        }
        QString refusal;
        if (taken) {
            refusal = kMsgEnoTaken;
        } else if (!core::fbJnoChk(m_company->enoDigits().toStdString())) {
            refusal = kMsgEnoWrong;
        }
        if (!refusal.isEmpty()) {
            ui::fnMsgBox(refusal, kCaptionInput);
            // A rejected number is replaced by the stored one, so the bad edit does not stay in
            // the form.
            m_company->setEno(m_storedEno);
            m_company->edit(QStringLiteral("eno1"))->setFocus();
            return false;
        }
    }
    // The remaining field checks run only after the business number passes.
    if (!m_company->checkFields()) return false;
    const CompanyValues values = m_company->values();
    const bool saved = runGuarded(
        kMsgSaveFailed, [&] { m_store.save(ui::globals().gsMId, values); },
        QStringLiteral("저장실패"));
    if (!saved) return false;
    // Only this success path updates the stored number and the global company name, and it closes
    // the screen. It is also the only path that returns true.
    m_storedEno = values.value(QStringLiteral("eno"));
    ui::globals().gsEName = values.value(QStringLiteral("ename"));
    ui::fnMsgBox(kMsgSaved, kCaption);
    closeScreen();
    return true;
}

// The question reminds the user to save first. Answering yes closes without saving, whether or not
// anything was edited.
void TfrmInpReMem::closeClicked() {
    if (ui::fbAsk(
            QStringLiteral("변경사항을 저장하려면 ") + QStringLiteral("\"저장\"") +
                QStringLiteral(" 작업 후 닫기를 누르세요. 회원정보 수정을 종료하시겠습니까? "),
            QStringLiteral("종료"))) {
        closeScreen();
    }
}

void TfrmInpReMem::openPasswordPanel(PasswordKind kind) {
    m_kind = kind;
    m_lblPwTitle->setText(kind == PasswordKind::Admin ? QStringLiteral("관리자 암호변경")
                                                      : QStringLiteral("회원 암호변경"));
    // All three inputs are cleared so nothing typed in an earlier opening remains.
    for (QLineEdit* e : {m_edtOld, m_edtNew, m_edtNew2}) e->clear();
    m_body->setEnabled(false);
    // Centred horizontally, 80 pixels from the top. Example: a screen width of 640 and a panel
    // width of 300 give x = 170.
    m_pnlPassword->move((width() - m_pnlPassword->width()) / 2, 80);
    m_pnlPassword->show();
    m_pnlPassword->raise();
    m_edtOld->setFocus();
}

void TfrmInpReMem::closePasswordPanel() {
    m_pnlPassword->hide();
    m_body->setEnabled(true);
}

// Checks run in this order: old password filled, old password accepted by the store, new password
// filled, at least four characters, confirmation filled, both new entries equal, then the change.
bool TfrmInpReMem::changePasswordClicked() {
    // Each refusal shows its message, focuses the input and returns false, so every failing branch
    // can return it directly. The caption defaults to the screen's.
    auto refuse = [](QLineEdit* e, const QString& message, const QString& caption = kCaption) {
        ui::fnMsgBox(message, caption);
        e->setFocus();
        return false;
    };
    const QString wrong = m_kind == PasswordKind::Admin
                              ? QStringLiteral("관리자 암호가 틀렸습니다.")
                              : QStringLiteral("회원 암호가 틀렸습니다.");
    const QString old = m_edtOld->text();
    if (old.trimmed().isEmpty()) return refuse(m_edtOld, QStringLiteral("기존 암호를 입력하세요."));
    bool ok = false;
    // A store failure returns with the panel still open and the inputs kept.
    if (!runGuarded(kMsgSaveFailed, [&] { ok = m_store.passwordOk(m_kind, old); })) return false;
    if (!ok) {
        m_edtOld->clear();
        return refuse(m_edtOld, wrong);
    }
    if (m_edtNew->text().trimmed().isEmpty()) {
        return refuse(m_edtNew, QStringLiteral("새로운 암호를 입력하세요."));
    }
    // The length is measured after trimming. "abcd" passes, while "abc" or " ab " is refused.
    if (m_edtNew->text().trimmed().size() <= 3) {
        return refuse(m_edtNew, QStringLiteral("비밀번호는 4자리이상 입력해야 합니다."),
                      QStringLiteral("자릿수 오류"));
    }
    if (m_edtNew2->text().trimmed().isEmpty()) {
        return refuse(m_edtNew2, QStringLiteral("새로운 암호 확인을 입력하세요."));
    }
    // On a mismatch both new inputs are cleared, and focus returns to the first.
    if (m_edtNew->text().trimmed() != m_edtNew2->text().trimmed()) {
        m_edtNew->clear();
        m_edtNew2->clear();
        return refuse(m_edtNew, QStringLiteral("새로 입력된 암호와 확인암호가 서로 틀립니다."));
    }
    bool changed = false;
    if (!runGuarded(kMsgSaveFailed, [&] {
            // The trimmed confirmation is sent together with the old password. A refusal here
            // (changed false) is handled like a wrong old password.
            changed = m_store.changePassword(m_kind, ui::globals().gsMId, old,
                                             m_edtNew2->text().trimmed());
        })) {
        return false;
    }
    if (!changed) {
        m_edtOld->clear();
        return refuse(m_edtOld, wrong);
    }
    ui::fnMsgBox(kMsgPasswordChanged, kCaption);
    // The panel closes and the body is re-enabled only after a successful change.
    closePasswordPanel();
    return true;
}

}  // namespace pomini::membership
