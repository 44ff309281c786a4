/*
 * Lets the user collect workers into a target list and print ID cards for them. query() takes the
 * source list's site from the session when the user is bound to one, from the site filter when its
 * box is checked, and otherwise uses no site. print() copies the chosen rows into CardChoice
 * values and stores them on the server in one guarded call. After that it hides itself and opens
 * the card report. The dialog closes only after the report has been previewed.
 */
#include "workers/hlp_labor_pass.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/base_screen.h"
#include "common/edits.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "common/progress.h"
#include "workers/hlp_labor.h"
#include "workers/nmq11000.h"

namespace pomini::workers {
namespace {

const QString kCaption = QStringLiteral("사원증 출력");

}  // namespace

TfrmHlpLaborPass::TfrmHlpLaborPass(remote::Connection& connection, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_store(connection) {
    setObjectName(QStringLiteral("frmHlpLaborPass"));
    setWindowTitle(kCaption);
    m_chooser = new LaborChooser(true, this);
    connect(m_chooser, &LaborChooser::queryRequested, this, [this] { query(); });

    m_site = new LaborSiteFilter(this);
    // The site filter is shown only to users with no bound site; query() ignores it for bound
    // users even if it was set.
    m_site->setVisible(ui::globals().gsScode.isEmpty());

    m_btnPrint = new QPushButton(QStringLiteral("사원증 출력"), this);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto* btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {m_btnPrint, btnCancel}) b->setAutoDefault(false);
    m_lblStatus = new QLabel(kPassStatus, this);
    m_lblStatus->setObjectName(QStringLiteral("stbStatus"));
    m_lblStatus->setFrameShape(QFrame::StyledPanel);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_btnPrint);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_site);
    layout->addWidget(m_chooser, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_lblStatus);
    resize(640, 540);
}

ChooserOwner TfrmHlpLaborPass::owner() const {
    const auto& g = ui::globals();
    return {g.gsMId, g.gsEcode, g.gsUser};
}

void TfrmHlpLaborPass::query() {
    const QString bound = ui::globals().gsScode;
    // For example, an unbound user who checked the box but picked no site gets the message and no
    // query runs.
    const bool bySite = bound.isEmpty() && m_site->checked();
    if (bySite && m_site->scode().isEmpty()) {
        ui::fnMsgBox(kMsgChooseSite, kCaption);
        return;
    }
    // A bound site wins, then the filter's site; an empty code means no site restriction.
    const QString scode = !bound.isEmpty() ? bound : bySite ? m_site->scode() : QString();
    ui::pRunGuarded(kMsgWorkersQueryFailed, kCaption, [&] {
        // This user's earlier scratch rows for the "tm_labor" table are removed first, so a new
        // query starts with an empty target.
        m_store.clearTargets(m_chooser->target(), QStringLiteral("tm_labor"), owner());
        m_store.openWorkers(m_chooser->source(), owner(), scode, QString());
        m_chooser->queried();
    });
}

void TfrmHlpLaborPass::print() {
    remote::DataSet& target = m_chooser->target();
    if (!target.active() || target.isEmpty()) {
        ui::fnMsgBox(kMsgAddCardWorkers, kCaption);
        return;
    }
    const int count = target.recordCount();
    if (!ui::fbAsk(QStringLiteral("선택한 근로자가 ") + QString::number(count) +
                       QStringLiteral("명 입니다 ") + QStringLiteral("\r\r") +
                       QStringLiteral(" 사원증을 출력 하시겠습니까?"),
                   QStringLiteral("출력"))) {
        return;
    }
    // All rows are read before anything is stored, so the store call gets the full choice at once.
    QList<CardChoice> cards;
    for (int i = 0; i < count; ++i) {
        target.setRecNo(i);
        cards.push_back({target.asString(QStringLiteral("tm_ljuno")),
                         target.asString(QStringLiteral("tm_lname")),
                         target.asString(QStringLiteral("tm_lsecno")),
                         target.asString(QStringLiteral("tm_ldumy"))});
    }
    bool stored = false;
    {
        ui::MainProgress progress(1);
        // The whole choice is stored or none of it.
        stored = ui::pRunGuarded(QStringLiteral("사원증 출력 대상을 저장하지 못했습니다."),
                                 kCaption, [&] { m_store.storeCardChoice(owner(), cards); });
        progress.step();
    }
    // If the store failed, the dialog stays open with the target list unchanged.
    if (!stored) return;
    // The report is given this dialog's parent, because this dialog is hidden while the report
    // runs.
    QWidget* owner = parentWidget();
    hide();
    TfrmNMQ11000 report(m_connection, owner);
    if (!report.open()) {
        // Said by the report; the choice stays for another try.
        show();
        return;
    }
    // The dialog is accepted only after the preview, so reject() is left to the cancel button.
    report.preview();
    accept();
}

}  // namespace pomini::workers
