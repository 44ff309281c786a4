#include "workers/hlp_labor_pass.h"

namespace pomini::workers {

TfrmHlpLaborPass::TfrmHlpLaborPass(remote::Connection& connection, QWidget* parent)
    : QDialog(parent), m_connection(connection) {
    setObjectName(QStringLiteral("frmHlpLaborPass"));
    setWindowTitle(QStringLiteral("사원증 출력"));
}

}  // namespace pomini::workers
