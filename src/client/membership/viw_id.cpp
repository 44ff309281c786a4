#include "membership/viw_id.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "common/forms.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "core/text.h"
#include "common/enter_flow.h"
#include "common/member_store.h"

namespace pomini::membership {

namespace {

const QString kCaption = QStringLiteral("관리자 확인");
const QString kAdminOnly = QStringLiteral("관리자만 변경이 가능합니다.");
const QString kWrongAid = QStringLiteral("관리자 아이디가 틀렸습니다.");
const QString kWrongApw = QStringLiteral("관리자 암호가 틀렸습니다.");

}  // namespace

TfrmViwId::TfrmViwId(remote::Connection& connection, QWidget* parent)
    : QDialog(parent),
      m_connection(connection),
      m_edtAid(new QLineEdit(QStringLiteral("ADMIN"), this)),
      m_edtApw(new QLineEdit(this)),
      m_btnOk(new QPushButton(QStringLiteral("확인"), this)),
      m_btnClose(new QPushButton(QStringLiteral("닫기"), this)) {
    setObjectName(QStringLiteral("frmViwId"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_edtAid->setObjectName(QStringLiteral("edtAid"));
    m_edtApw->setObjectName(QStringLiteral("edtApw"));
    m_edtAid->setMaxLength(10);
    m_edtApw->setEchoMode(QLineEdit::Password);
    connect(m_edtAid, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int pos = m_edtAid->cursorPosition();
        m_edtAid->setText(QString::fromStdString(core::upperAscii(text.toStdString())));
        m_edtAid->setCursorPosition(pos);
    });
    for (QLineEdit* e : {m_edtAid, m_edtApw}) e->installEventFilter(this);
    for (QPushButton* b : {m_btnOk, m_btnClose}) b->setAutoDefault(false);

    auto* note = new QLabel(kAdminOnly, this);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("관리자 ID"), this), 0, 0);
    grid->addWidget(m_edtAid, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("관리자 암호"), this), 1, 0);
    grid->addWidget(m_edtApw, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(320, 150);

    connect(m_btnOk, &QPushButton::clicked, this, [this] { confirmClicked(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter on the password confirms.
    new ui::EnterFlow(this, m_btnOk);
    m_edtApw->setFocus();
}

bool TfrmViwId::idOk(bool showMessage) {
    if (m_edtAid->text().trimmed() == ui::globals().gsAid) return true;
    if (showMessage) {
        ui::fnMsgBox(kWrongAid, kCaption);
        m_edtAid->clear();
        m_edtAid->setFocus();
    }
    return false;
}

bool TfrmViwId::passwordOk(bool showMessage) {
    // Compared with the stored hash by the database, exactly (case matters).
    if (ui::MemberStore(m_connection).adminPasswordOk(ui::globals().gsAid, m_edtApw->text().trimmed())) {
        return true;
    }
    if (showMessage) {
        ui::fnMsgBox(kWrongApw, kCaption);
        m_edtApw->clear();
        m_edtApw->setFocus();
    }
    return false;
}

void TfrmViwId::confirmClicked() {
    if (m_edtAid->text().trimmed().isEmpty() || m_edtApw->text().trimmed().isEmpty()) {
        reject();
        return;
    }
    if (!idOk(true) || !passwordOk(true)) return;
    m_edtApw->clear();
    accept();
    openTarget();
}

void TfrmViwId::openTarget() {
    const bool member = ui::globals().gsGubun == QLatin1String("M");
    const QString className =
        member ? QStringLiteral("TfrmInpReMem") : QStringLiteral("TfrmInpUser");
    const QString loading =
        member ? QStringLiteral("회원 정보 수정") : QStringLiteral("사용자정보");
    const ui::ScreenEntry* entry = ui::findScreen(className);
    if (!entry) {
        ui::fnMsgBox(loading + QStringLiteral(" 화면은 준비 중입니다."), QStringLiteral("준비 중"));
        return;
    }
    ui::pRunApp(entry->create, entry->formName, loading);
}

bool TfrmViwId::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusOut && isVisible()) {
        // A wrong value is named as soon as its edit is left, unless the user
        // is on his way to "확인" (which checks) or "닫기".
        QWidget* next = QApplication::focusWidget();
        const bool toButton = next == m_btnOk || next == m_btnClose;
        if (!toButton && !edit->text().trimmed().isEmpty()) {
            if (edit == m_edtAid) idOk(true);
            if (edit == m_edtApw) passwordOk(true);
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pomini::membership
