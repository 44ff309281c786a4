#include "wagerun/aggregation.h"

#include <stdexcept>

namespace pomini::wagerun {

RunResult runAggregation(remote::Connection&, const RunRequest&, const Progress&) {
    throw std::logic_error("aggregation run not built yet");
}

QJsonObject explainDay(remote::Connection&, const QString&, const QString&, const QString&,
                       const QString&) {
    throw std::logic_error("explanation not built yet");
}

}  // namespace pomini::wagerun
