/*
 * Asks for the administrator's ID and password before the member or user information screen opens.
 * The AdminCheck owns the two edits and the comparison, and the dialog lays them out and confirms
 * through it. On success the dialog closes and opens, through the screen registry, the screen
 * chosen by the global gsGubun.
 */
#include "membership/viw_id.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/forms.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "common/enter_flow.h"

namespace pomini::membership {

namespace {

const QString kCaption = QStringLiteral("관리자 확인");

}  // namespace

TfrmViwId::TfrmViwId(remote::Connection& connection, QWidget* parent)
    : QDialog(parent),
      m_check(new ui::AdminCheck(connection, kCaption, this, true)),
      m_btnOk(new QPushButton(QStringLiteral("확인"), this)),
      m_btnClose(new QPushButton(QStringLiteral("닫기"), this)) {
    setObjectName(QStringLiteral("frmViwId"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Auto-default is off so that Enter in an edit does not press a button; the EnterFlow below
    // decides what Enter does.
    for (QPushButton* b : {m_btnOk, m_btnClose}) b->setAutoDefault(false);
    m_check->checkOnLeave({m_btnOk, m_btnClose});

    auto* note = new QLabel(ui::kAdminOnly, this);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("관리자 ID"), this), 0, 0);
    grid->addWidget(edtAid(), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("관리자 암호"), this), 1, 0);
    grid->addWidget(edtApw(), 1, 1);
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
    edtApw()->setFocus();
}

void TfrmViwId::confirmClicked() {
    // Blank closes the dialog without opening anything, Wrong leaves it open for another try, and
    // Ok closes it before the target screen opens.
    switch (m_check->confirm()) {
        case ui::AdminCheck::Result::Blank:
            reject();
            return;
        case ui::AdminCheck::Result::Wrong:
            return;
        case ui::AdminCheck::Result::Ok:
            accept();
            openTarget();
    }
}

void TfrmViwId::openTarget() {
    // Only the exact value "M" selects the member screen; any other value, empty included, opens
    // the user screen.
    const bool member = ui::globals().gsGubun == QLatin1String("M");
    const QString className =
        member ? QStringLiteral("TfrmInpReMem") : QStringLiteral("TfrmInpUser");
    const QString loading =
        member ? QStringLiteral("회원 정보 수정") : QStringLiteral("사용자정보");
    // A class name missing from the registry shows a "screen in preparation" message instead of
    // opening anything.
    const ui::ScreenEntry* entry = ui::findScreen(className);
    if (!entry) {
        ui::fnMsgBox(loading + QStringLiteral(" 화면은 준비 중입니다."), QStringLiteral("준비 중"));
        return;
    }
    ui::pRunApp(entry->create, entry->formName, loading);
}

}  // namespace pomini::membership
