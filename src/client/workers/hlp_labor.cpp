#include "workers/hlp_labor.h"

namespace pomini::workers {

TfrmHlpLabor::TfrmHlpLabor(remote::Connection& connection, QWidget* parent)
    : QDialog(parent), m_connection(connection) {
    setObjectName(QStringLiteral("frmHlpLabor"));
    setWindowTitle(QStringLiteral("전체/타현장 근로자 검색"));
}

}  // namespace pomini::workers
