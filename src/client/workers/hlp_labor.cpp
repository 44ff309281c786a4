/*
 * A dialog that searches for workers into a chooser and moves the chosen ones to the current
 * global site. query clears the chooser's target table and opens candidates through m_store,
 * limited to one site when the site filter is checked. work then walks the target rows and calls
 * moveWorker once per worker with the client's IPv4 address, under a progress bar and a guarded
 * run whose result decides the closing message.
 */
#include "workers/hlp_labor.h"

#include <QHBoxLayout>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QVBoxLayout>

#include "common/base_screen.h"
#include "common/edits.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "common/progress.h"

namespace pomini::workers {
namespace {

const QString kCaption = QStringLiteral("전체/타현장 근로자 검색");

// The client computer's own address for the transfer log.
QString localAddress() {
    // Returns the first non-loopback IPv4 address in the order Qt lists them, and falls back to
    // the loopback text when there is none, so the log always gets an address.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

}  // namespace

TfrmHlpLabor::TfrmHlpLabor(remote::Connection& connection, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_store(connection) {
    setObjectName(QStringLiteral("frmHlpLabor"));
    setWindowTitle(kCaption);
    m_chooser = new LaborChooser(true, this);
    // The chooser's query request runs query(); below, the work button runs work() and cancel
    // rejects the dialog.
    connect(m_chooser, &LaborChooser::queryRequested, this, [this] { query(); });

    m_site = new LaborSiteFilter(this);

    m_btnWork = new QPushButton(QStringLiteral("작업"), this);
    m_btnWork->setObjectName(QStringLiteral("btnWork"));
    auto* btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_btnWork, &QPushButton::clicked, this, [this] { work(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // autoDefault is off on both buttons, so neither one takes Enter as the dialog's default
    // button.
    for (QPushButton* b : {m_btnWork, btnCancel}) b->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_btnWork);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_site);
    layout->addWidget(m_chooser, 1);
    layout->addLayout(bottom);
    resize(640, 520);
}

ChooserOwner TfrmHlpLabor::owner() const {
    const auto& g = ui::globals();
    return {g.gsMId, g.gsEcode, g.gsUser};
}

void TfrmHlpLabor::query() {
    // With the filter checked, a site code is required. With it unchecked, the search passes an
    // empty site and the global gsScode as the last argument instead.
    const QString scode = m_site->checked() ? m_site->scode() : QString();
    if (m_site->checked() && scode.isEmpty()) {
        ui::fnMsgBox(kMsgChooseSite, kCaption);
        return;
    }
    ui::pRunGuarded(kMsgWorkersQueryFailed, kCaption, [&] {
        // The target rows are cleared before the source is reopened, so each new search starts
        // with nothing chosen.
        m_store.clearTargets(m_chooser->target(), QStringLiteral("tm_labor"), owner());
        m_store.openWorkers(m_chooser->source(), owner(), scode,
                            scode.isEmpty() ? ui::globals().gsScode : QString());
        m_chooser->queried();
    });
}

void TfrmHlpLabor::work() {
    remote::DataSet& target = m_chooser->target();
    if (!target.active() || target.isEmpty()) {
        ui::fnMsgBox(kMsgAddMoveWorkers, kCaption);
        return;
    }
    // count is taken once. The loop selects each record by index and reads its number and name.
    const int count = target.recordCount();
    if (!ui::fbAsk(QStringLiteral("선택한 근로자가 ") + QString::number(count) +
                       QStringLiteral("명 입니다 ") + QStringLiteral("\r\r") +
                       QStringLiteral(" 현장 변경작업을 하시겠습니까?"),
                   QStringLiteral("확인"))) {
        return;
    }
    const QString ip = localAddress();
    const QString scode = ui::globals().gsScode;
    QStringList done;
    bool finished = false;
    {
        // progress lives only inside this block, so it has already been destroyed before any
        // message below is shown.
        ui::MainProgress progress(count);
        finished = ui::pRunGuarded(QString(), kCaption, [&] {
            for (int i = 0; i < count; ++i) {
                target.setRecNo(i);
                // Each worker moves whole or not at all.
                m_store.moveWorker(owner(), target.asString(QStringLiteral("tm_ljuno")), scode, ip);
                done << target.asString(QStringLiteral("tm_lname"));
                progress.step();
            }
        });
    }
    // finished is false when the guarded run did not complete. done then holds the names moved
    // before the failure, and the dialog is accepted only if at least one worker moved.
    if (!finished) {
        // The workers moved before the failure stay moved; say who they are.
        ui::fnMsgBox(QStringLiteral("현장 변경작업이 중단되었습니다.") +
                         (done.isEmpty() ? QString()
                                         : QStringLiteral("\r\r이동된 근로자: ") +
                                               done.join(QLatin1Char('/'))),
                     kCaption, QMessageBox::Ok, QMessageBox::Warning);
        if (!done.isEmpty()) accept();
        return;
    }
    ui::fnMsgBox(kMsgMoveDone, kCaption);
    accept();
}

}  // namespace pomini::workers
