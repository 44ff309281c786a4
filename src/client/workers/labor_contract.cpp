#include "workers/labor_contract.h"

#include "common/msgbox.h"

namespace pomini::workers {

QString pLaborContractExport(remote::Connection&, const ContractWorker&) {
    ui::fnMsgBox(QStringLiteral("근로계약서는 준비 중입니다."), QStringLiteral("준비 중"));
    return {};
}

}  // namespace pomini::workers
