/*
 * Runs member sign-up as a dialog of three stacked pages: the terms to agree to (index 0), a
 * confirmation of the service terms (index 1) and the ID, password and company form (index 2).
 * agreeClicked and confirmClicked move forward only when their boxes are ticked, and backClicked
 * returns straight to the terms page. m_idChecked links the ID check button to the final sign-up,
 * and an event filter runs the password checks as focus leaves the edits. signUpClicked repeats
 * every check, packs the form into JSON for the store and maps the store's error codes back onto
 * the fields.
 */
#include "membership/nmi_mjoin.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/base_screen.h"
#include "common/edits.h"
#include "common/enter_flow.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "core/checks.h"
#include "core/text.h"
#include "remote/remote_error.h"

namespace pomini::membership {
namespace {

const QString kCaption = QStringLiteral("펠모라 출/퇴근관리  (회원가입)");
const QString kCaptionDigits = QStringLiteral("자릿수 오류");
const QString kCaptionPassword = QStringLiteral("비밀번호 오류");
const QString kMsgAgreeAll = QStringLiteral(
                                 " 회원약관, 개인정보 수집.이용, 개인정보 취급방침에 동의하셔야만 "
                                 "회원 가입이 가능합니다. \r\r 각각의 ") +
                             QStringLiteral("\"동의합니다.\"") +
                             QStringLiteral(" 에 체크 후 작업하십시오. ");
const QString kConfirmCaption = QStringLiteral("본 내용을 확인 후 회원가입 합니다.");
const QString kMsgConfirm = QStringLiteral("하단 ") + QStringLiteral("\"□ ") + kConfirmCaption +
                            QStringLiteral("\"") +
                            QStringLiteral(" 을 체크한 후 회원가입을 눌러주십시오.");

// Read-only, so the terms can be scrolled and selected but not edited.
QPlainTextEdit* termsText(const QString& text, QWidget* parent) {
    auto* t = new QPlainTextEdit(text, parent);
    t->setReadOnly(true);
    return t;
}

// An ID is made of Latin letters and digits only (the directory keeps no
// other); the length is checked apart.
bool latinLettersAndDigits(const QString& id) {
    // Tests ASCII ranges by hand, so Hangul or accented letters are refused. An empty ID passes
    // here and is stopped by the length check.
    for (const QChar c : id) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        if (!ok) return false;
    }
    return true;
}

// Called only for FocusOut events, so the cast holds. Only Tab, Shift+Tab or the mouse count.
// Focus moved by setFocus after a refusal, or taken by the message box a check shows, does not run
// the checks again.
bool userMove(QEvent* event) {
    const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason;
}

// Ten characters is the top of the 4–10 rule in the form's header; the minimum of 4 is checked on
// leaving and again at sign-up.
QLineEdit* passwordEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(10);
    return e;
}

}  // namespace

// The pages are added in the order whose indices 0, 1 and 2 the button handlers pass to
// setCurrentIndex.
TfrmNMIMjoin::TfrmNMIMjoin(remote::Servers& servers, QWidget* parent)
    : QDialog(parent),
      m_servers(servers),
      m_store(servers.sckiBase(), servers.sckiMem()),
      m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("frmNMIMjoin"));
    setWindowTitle(kCaption);
    m_pages->addWidget(buildTerms());
    m_pages->addWidget(buildConfirm());
    m_pages->addWidget(buildForm());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_pages);
    resize(620, 617);
    setMinimumSize(620, 617);
    new ui::EnterFlow(this);
    ui::pImeNameClear(this);

    // Both connections are made at opening; an unreachable server reaches the
    // application-wide handler and the pages still show.
    try {
        // A false return from connectBase becomes a ConnectionError, so both failures take the one
        // catch; connectSignUp is skipped when the base connection fails.
        if (!m_servers.connectBase()) throw remote::ConnectionError(remote::msgBaseUnreachable());
        m_servers.connectSignUp();
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
    }
}

// Both connections are disconnected unconditionally, whatever the constructor managed.
TfrmNMIMjoin::~TfrmNMIMjoin() {
    m_servers.sckiBase().disconnect();
    m_servers.sckiMem().disconnect();
}

QWidget* TfrmNMIMjoin::buildTerms() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgTerms"));
    auto* v = new QVBoxLayout(page);
    // The three arrays run in parallel: entry i of texts, titles and boxes makes one section,
    // whose box is m_agree[i], named chkAgree1 to chkAgree3.
    const QString texts[3] = {termsOfService(), termsOfCollection(), termsOfHandling()};
    const char* titles[3] = {"회원(서비스)약관", "개인정보 수집.이용", "개인정보 취급방침"};
    const char* boxes[3] = {" 회원(서비스)약관에 동의합니다.", " 개인정보 수집.이용에 동의합니다.",
                            " 개인정보 취급방침에 동의합니다."};
    for (int i = 0; i < 3; ++i) {
        v->addWidget(ui::headingLabel(QString::fromUtf8(titles[i]), page));
        v->addWidget(termsText(texts[i], page), 1);
        m_agree[i] = new QCheckBox(QString::fromUtf8(boxes[i]), page);
        m_agree[i]->setObjectName(QStringLiteral("chkAgree%1").arg(i + 1));
        v->addWidget(m_agree[i], 0, Qt::AlignRight);
    }
    m_agreeAll = new QCheckBox(QStringLiteral("전체 동의 체크"), page);
    m_agreeAll->setObjectName(QStringLiteral("chkAll"));
    // Only a user click on the all box sets the three; ticking them one by one leaves it
    // unchanged, and agreeClicked reads the three alone.
    connect(m_agreeAll, &QCheckBox::clicked, this, [this](bool on) {
        for (QCheckBox* b : m_agree) b->setChecked(on);
    });
    auto* yes = new QPushButton(QStringLiteral("예. 동의합니다."), page);
    auto* no = new QPushButton(QStringLiteral("아니오. 동의하지않습니다."), page);
    yes->setObjectName(QStringLiteral("btnAgree"));
    no->setObjectName(QStringLiteral("btnDisagree"));
    connect(yes, &QPushButton::clicked, this, [this] { agreeClicked(); });
    // Declining closes the dialog at once, without the question cancelClicked asks.
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    auto* h = new QHBoxLayout;
    h->addWidget(m_agreeAll);
    h->addStretch();
    h->addWidget(yes);
    h->addWidget(no);
    v->addLayout(h);
    return page;
}

QWidget* TfrmNMIMjoin::buildConfirm() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgConfirm"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(ui::headingLabel(QStringLiteral("회원(서비스)약관"), page));
    v->addWidget(termsText(termsOfService(), page), 1);
    m_confirm = new QCheckBox(kConfirmCaption, page);
    m_confirm->setObjectName(QStringLiteral("chkConfirm"));
    auto* join = new QPushButton(QStringLiteral("회원가입"), page);
    auto* cancel = new QPushButton(QStringLiteral("가입취소"), page);
    join->setObjectName(QStringLiteral("btnGoForm"));
    cancel->setObjectName(QStringLiteral("btnCancel2"));
    connect(join, &QPushButton::clicked, this, [this] { confirmClicked(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelClicked(); });
    auto* h = new QHBoxLayout;
    h->addWidget(m_confirm);
    h->addStretch();
    h->addWidget(join);
    h->addWidget(cancel);
    v->addLayout(h);
    return page;
}

QWidget* TfrmNMIMjoin::buildForm() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgForm"));
    auto* v = new QVBoxLayout(page);
    v->setSpacing(4);
    auto* header =
        new QLabel(QStringLiteral(" ※ ID와 비밀번호는 4 ~ 10자리까지 영문과 숫자만 가능합니다. "
                                  "관리자ID는 ADMIN으로 고정입니다."),
                   page);
    header->setWordWrap(true);
    header->setStyleSheet(QStringLiteral("color: #a03020;"));
    v->addWidget(header);

    m_edtMid = new QLineEdit(page);
    m_edtMid->setObjectName(QStringLiteral("edtMid"));
    m_edtMid->setMaxLength(10);
    ui::setUpperCase(m_edtMid);
    m_btnIdCheck = new QPushButton(QStringLiteral("사용여부확인"), page);
    m_btnIdCheck->setObjectName(QStringLiteral("btnIdCheck"));
    // With autoDefault off, pressing Enter in the dialog does not press this button.
    m_btnIdCheck->setAutoDefault(false);
    connect(m_btnIdCheck, &QPushButton::clicked, this, [this] { checkId(); });
    m_edtMpw = passwordEdit("edtMpw", page);
    m_edtMpw2 = passwordEdit("edtMpw2", page);
    // Only shown; signUpClicked sends the literal "ADMIN" as mmsid and never reads this edit.
    m_edtAid = new QLineEdit(QStringLiteral("ADMIN"), page);
    m_edtAid->setObjectName(QStringLiteral("edtAid"));
    ui::setReadOnlyLook(m_edtAid);
    m_edtApw = passwordEdit("edtApw", page);
    m_edtApw2 = passwordEdit("edtApw2", page);
    // The admin ID edit gets no filter because it has nothing to check.
    for (QLineEdit* e : {m_edtMid, m_edtMpw, m_edtMpw2, m_edtApw, m_edtApw2}) {
        e->installEventFilter(this);
    }
    auto* g = new QGridLayout;
    g->setVerticalSpacing(4);
    g->addWidget(ui::fieldLabel(QStringLiteral("회원ID"), page), 0, 0);
    g->addWidget(ui::fieldRow(page, {m_edtMid, m_btnIdCheck}), 0, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("관리자ID"), page), 0, 2);
    g->addWidget(m_edtAid, 0, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("비밀번호"), page), 1, 0);
    g->addWidget(m_edtMpw, 1, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("관리자 비밀번호"), page), 1, 2);
    g->addWidget(m_edtApw, 1, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("비밀번호확인"), page), 2, 0);
    g->addWidget(m_edtMpw2, 2, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("관리자 비밀번호확인"), page), 2, 2);
    g->addWidget(m_edtApw2, 2, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    v->addLayout(g);

    // The company block queries on the base connection with the sign-up area-code lookup; leaving
    // its business-number input calls checkEnoLeft.
    m_company = new CompanyForm(m_servers.sckiBase(), SignUpStore::areaCodeLookup(), page);
    m_company->setEnoLeaveCheck([this] { checkEnoLeft(); });
    v->addWidget(m_company);
    auto* note =
        new QLabel(QStringLiteral("★주소검색이 안될 경우 하위주소에 직접 입력하세요."), page);
    note->setStyleSheet(QStringLiteral("color: #1040a0;"));
    v->addWidget(note);
    v->addStretch();

    auto* back = new QPushButton(QStringLiteral("<< 이 전"), page);
    auto* join = new QPushButton(QStringLiteral("회원가입"), page);
    auto* cancel = new QPushButton(QStringLiteral("가입취소"), page);
    back->setObjectName(QStringLiteral("btnBack"));
    join->setObjectName(QStringLiteral("btnJoin"));
    cancel->setObjectName(QStringLiteral("btnCancel3"));
    for (QPushButton* b : {back, join, cancel}) b->setAutoDefault(false);
    connect(back, &QPushButton::clicked, this, [this] { backClicked(); });
    connect(join, &QPushButton::clicked, this, [this] { signUpClicked(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelClicked(); });
    auto* h = new QHBoxLayout;
    h->addWidget(back);
    h->addStretch();
    h->addWidget(join);
    h->addWidget(cancel);
    v->addLayout(h);
    return page;
}

// All three agreements must be ticked; the all box itself is not consulted.
void TfrmNMIMjoin::agreeClicked() {
    for (QCheckBox* b : m_agree) {
        if (!b->isChecked()) {
            ui::fnMsgBox(kMsgAgreeAll);
            return;
        }
    }
    m_pages->setCurrentIndex(1);
}

void TfrmNMIMjoin::confirmClicked() {
    if (!m_confirm->isChecked()) {
        ui::fnMsgBox(kMsgConfirm);
        return;
    }
    // setFocus triggers FocusIn, so the event filter sets the ID edit's input mode.
    m_pages->setCurrentIndex(2);
    m_edtMid->setFocus();
}

// Goes to the terms page, not the confirmation page; every box keeps its tick.
void TfrmNMIMjoin::backClicked() { m_pages->setCurrentIndex(0); }

void TfrmNMIMjoin::cancelClicked() {
    if (ui::fbAsk(QStringLiteral("펠모라 출/퇴근관리 회원가입을 취소 하시겠습니까? "),
                  QStringLiteral("회원가입 취소"))) {
        reject();
    }
}

// Callers treat false as a failed call and stop where they are.
bool TfrmNMIMjoin::guarded(const std::function<void()>& fn) {
    return ui::pRunGuarded(kMsgSignUpFailed, QStringLiteral("회원가입 실패"), fn);
}

void TfrmNMIMjoin::checkId() {
    // After a successful check the button gives the ID back to be changed:
    // a changed ID needs a check of its own.
    if (m_idChecked) {
        m_idChecked = false;
        m_edtMid->setEnabled(true);
        m_edtMid->setFocus();
        return;
    }
    m_edtMid->setEnabled(true);
    const QString id = m_edtMid->text().trimmed();
    auto refuse = [this](const QString& message, const QString& caption, bool clear) {
        ui::fnMsgBox(message, caption);
        if (clear) m_edtMid->clear();
        m_edtMid->setFocus();
    };
    // "ab-1" fails here and is cleared. "AB1" passes but fails the length test at 3 characters and
    // is kept for correction. "AB12" goes on to the server.
    if (!latinLettersAndDigits(id)) {
        refuse(kMsgIdLatin, kCaptionInput, true);
        return;
    }
    if (id.size() <= 3) {
        refuse(kMsgIdShort, kCaptionDigits, false);
        return;
    }
    // Starts as taken, so a failed call can never leave the ID marked free.
    bool taken = true;
    if (!guarded([&] { taken = m_store.idTaken(id); })) return;
    if (taken) {
        refuse(kMsgIdTaken, QStringLiteral("아이디 중복"), true);
        return;
    }
    // The trimmed ID is written back and the edit disabled, so the checked value is the one sent;
    // from now on the button reopens the edit.
    m_edtMid->setText(id);
    ui::fnMsgBox(kMsgIdFree, QStringLiteral("확인"));
    m_edtMid->setEnabled(false);
    m_idChecked = true;
    m_edtMpw->setFocus();
}

// An empty password gets only a message, while a short one is also cleared and refocused. Length
// counts trimmed text, so "  ab  " counts as 2.
void TfrmNMIMjoin::checkPasswordLeft(bool admin) {
    QLineEdit* e = admin ? m_edtApw : m_edtMpw;
    const QString who = admin ? QStringLiteral("관리자") : QStringLiteral("회원");
    if (e->text().trimmed().isEmpty()) {
        ui::fnMsgBox(who + QStringLiteral(" 비밀번호를 입력해 주세요."), kCaptionInput);
        return;
    }
    if (e->text().trimmed().size() < 4) {
        ui::fnMsgBox(who + QStringLiteral(" 비밀번호는 4자리이상 입력해야 합니다."),
                     kCaptionDigits);
        e->clear();
        e->setFocus();
    }
}

// Compares untrimmed text, as signUpClicked does, so a trailing space in only one of the two is a
// mismatch; only the confirmation is cleared.
void TfrmNMIMjoin::checkConfirmLeft(bool admin) {
    QLineEdit* first = admin ? m_edtApw : m_edtMpw;
    QLineEdit* second = admin ? m_edtApw2 : m_edtMpw2;
    if (second->text() != first->text()) {
        ui::fnMsgBox((admin ? QStringLiteral("관리자") : QStringLiteral("회원")) +
                         QStringLiteral(" 비밀번호가 맞지않습니다."),
                     kCaptionPassword);
        second->clear();
        second->setFocus();
    }
}

// The directory is asked first, and the local checksum runs only when the call succeeded and the
// number is free. Either refusal clears the number.
void TfrmNMIMjoin::checkEnoLeft() {
    const QString eno = m_company->eno();
    bool taken = false;
    if (!guarded([&] { taken = m_store.enoTaken(eno); })) return;
    if (taken) {
        ui::fnMsgBox(kMsgEnoTaken, kCaptionInput);
        m_company->clearEno();
    } else if (!core::fbJnoChk(m_company->enoDigits().toStdString())) {
        ui::fnMsgBox(kMsgEnoWrong, kCaptionInput);
        m_company->clearEno();
    }
}

// Stops at the first failure, focusing the input to fix and returning false. The order is ID, its
// check, member password, admin password, the three business-number parts, checksum, then the
// company form's own check.
bool TfrmNMIMjoin::signUpClicked() {
    auto refuse = [](QWidget* focus, const QString& message,
                     const QString& caption = kCaptionInput) {
        ui::fnMsgBox(message, caption);
        focus->setFocus();
        return false;
    };
    if (m_edtMid->text().trimmed().isEmpty()) {
        return refuse(m_edtMid, QStringLiteral("회원ID를 입력해 주세요."));
    }
    if (!m_idChecked) {
        return refuse(m_btnIdCheck,
                      QStringLiteral("회원아이디 사용여부확인버튼을 클릭하여 주세요 "));
    }
    if (m_edtMpw->text().trimmed().isEmpty() || m_edtMpw2->text().trimmed().isEmpty()) {
        return refuse(m_edtMpw, QStringLiteral("회원비밀번호를 입력해 주세요."));
    }
    // The checks made on leaving the inputs, again: the user may never have left them.
    if (m_edtMpw->text().trimmed().size() < 4) {
        return refuse(m_edtMpw, QStringLiteral("회원 비밀번호는 4자리이상 입력해야 합니다."),
                      kCaptionDigits);
    }
    if (m_edtMpw->text() != m_edtMpw2->text()) {
        return refuse(m_edtMpw2, QStringLiteral("회원 비밀번호가 맞지않습니다."), kCaptionPassword);
    }
    if (m_edtApw->text().trimmed().isEmpty() || m_edtApw2->text().trimmed().isEmpty()) {
        return refuse(m_edtApw, QStringLiteral("관리자 비밀번호를 입력해 주세요."));
    }
    if (m_edtApw->text().trimmed().size() < 4) {
        return refuse(m_edtApw, QStringLiteral("관리자 비밀번호는 4자리이상 입력해야 합니다."),
                      kCaptionDigits);
    }
    if (m_edtApw->text() != m_edtApw2->text()) {
        return refuse(m_edtApw2, QStringLiteral("관리자 비밀번호가 맞지않습니다."),
                      kCaptionPassword);
    }
    // eno1, eno2 and eno3 must each be filled before the checksum runs on their joined digits.
    for (const char* part : {"eno1", "eno2", "eno3"}) {
        if (m_company->edit(QLatin1String(part))->text().trimmed().isEmpty()) {
            return refuse(m_company->edit(QLatin1String(part)), kMsgEnoCheck);
        }
    }
    if (!core::fbJnoChk(m_company->enoDigits().toStdString())) {
        ui::fnMsgBox(kMsgEnoWrong, kCaptionInput);
        m_company->clearEno();
        return false;
    }
    if (!m_company->checkFields()) return false;

    // Company values go in first and mid, mpw, mmsid and mmspw after, so these four win on a clash
    // of names, since QJsonObject::insert replaces.
    QJsonObject form;
    const CompanyValues values = m_company->values();
    for (auto it = values.cbegin(); it != values.cend(); ++it) form.insert(it.key(), it.value());
    form.insert(QStringLiteral("mid"), m_edtMid->text().trimmed());
    // The passwords are kept exactly as typed, spaces included: the login
    // compares what is typed with them, untrimmed.
    form.insert(QStringLiteral("mpw"), m_edtMpw->text());
    form.insert(QStringLiteral("mmsid"), QStringLiteral("ADMIN"));
    form.insert(QStringLiteral("mmspw"), m_edtApw->text());
    try {
        m_store.signUp(form);
    } catch (const remote::DatabaseError& e) {
        // Codes are matched as strings. id_taken reopens the ID for a new check, and the two eno
        // codes clear only the business number. Any other database error shows the general
        // failure, and the form stays as typed.
        if (e.code() == QLatin1String("id_taken")) {
            // Taken since the check: a new ID needs a new check.
            ui::fnMsgBox(kMsgIdTaken, QStringLiteral("아이디 중복"));
            m_idChecked = false;
            m_edtMid->setEnabled(true);
            m_edtMid->clear();
            m_edtMid->setFocus();
        } else if (e.code() == QLatin1String("eno_taken") ||
                   e.code() == QLatin1String("eno_invalid")) {
            ui::fnMsgBox(e.code() == QLatin1String("eno_taken") ? kMsgEnoTaken : kMsgEnoWrong,
                         kCaptionInput);
            m_company->clearEno();
        } else {
            ui::fnMsgBox(kMsgSignUpFailed, QStringLiteral("회원가입 실패"));
        }
        return false;
    } catch (const std::exception& e) {
        ui::pScreenError(e, kMsgSignUpFailed, QStringLiteral("회원가입 실패"));
        return false;
    }
    // Success also closes through reject(), so the dialog's result code does not tell success from
    // cancel; the return value does.
    ui::fnMsgBox(kMsgSignedUp, QStringLiteral("회원가입 성공"));
    reject();
    return true;
}

// No event is consumed: each goes on to QDialog::eventFilter after the checks.
bool TfrmNMIMjoin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == m_edtMid)) {
        ui::pHanEngMode(0, m_edtMid);
    }
    if (event->type() == QEvent::FocusOut && userMove(event)) {
        if (watched == m_edtMpw) checkPasswordLeft(false);
        if (watched == m_edtApw) checkPasswordLeft(true);
        if (watched == m_edtMpw2) checkConfirmLeft(false);
        if (watched == m_edtApw2) checkConfirmLeft(true);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pomini::membership
