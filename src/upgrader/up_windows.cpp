/*
 * Builds the upgrade helper's two fixed-size dialogs in code: each stacks its widgets in a
 * vertical layout and gives each widget an object name. The widgets are created as children of the
 * dialog and are reached through the getters declared in the header. showBytes turns a byte count
 * into a percentage for the bar and into a count label.
 */
#include "upgrader/up_windows.h"

#include <QVBoxLayout>

namespace pomini::upgrade {

TfrmClientMain::TfrmClientMain(QWidget* parent)
    : QDialog(parent), m_progress(new QProgressBar(this)), m_lblName(new QLabel(this)) {
    setObjectName(QStringLiteral("frmClientMain"));
    setWindowTitle(QStringLiteral("자동 업그레이드"));
    m_progress->setObjectName(QStringLiteral("prgBar"));
    m_lblName->setObjectName(QStringLiteral("lblName"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 6, 8, 6);
    v->addWidget(m_progress);
    v->addWidget(m_lblName);
    setFixedSize(342, 71);
}

TfrmUpmain::TfrmUpmain(QWidget* parent)
    : QDialog(parent),
      m_lblState(new QLabel(QStringLiteral("업그레이드 준비중 입니다."), this)),
      m_lblName(new QLabel(this)),
      m_lblCnt(new QLabel(this)),
      m_oPrgBar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("frmUpmain"));
    setWindowTitle(QStringLiteral(" 자동업그레이드"));
    // MSWindowsFixedSizeDialogHint gives the window a thin, non-resizable frame on Windows,
    // matching setFixedSize below.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    m_lblState->setObjectName(QStringLiteral("lblState"));
    m_lblName->setObjectName(QStringLiteral("lblName"));
    m_lblCnt->setObjectName(QStringLiteral("lblCnt"));
    m_oPrgBar->setObjectName(QStringLiteral("oPrgBar"));
    m_lblState->setAlignment(Qt::AlignCenter);
    QFont f = m_lblState->font();
    f.setBold(true);
    m_lblState->setFont(f);
    m_lblCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_lblState);
    v->addWidget(m_lblName);
    v->addWidget(m_oPrgBar);
    v->addWidget(m_lblCnt);
    setFixedSize(380, 140);
}

void TfrmUpmain::showBytes(qint64 received, qint64 total) {
    // An unknown total (zero or negative) sets the range to 0..0, which QProgressBar shows as a
    // busy indicator instead of a percentage.
    m_oPrgBar->setRange(0, total > 0 ? 100 : 0);
    // The product is computed in qint64 before the division, so large files cannot overflow it:
    // 512 of 2048 bytes gives 51200 / 2048 = 25.
    if (total > 0) m_oPrgBar->setValue(static_cast<int>(received * 100 / total));
    m_lblCnt->setText(total > 0 ? QStringLiteral("%1 / %2 bytes").arg(received).arg(total)
                                : QStringLiteral("%1 bytes").arg(received));
}

}  // namespace pomini::upgrade
