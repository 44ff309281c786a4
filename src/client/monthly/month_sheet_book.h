#pragma once
// The monthly attendance sheet as an Excel workbook: a title row with the day
// captions in the day header's colours, then two rows per worker, the number
// merged over both, name over resident number, subcontractor over trade, and
// per day the arrival (blue) over the departure (red).
#include <QString>
#include <functional>

#include "monthly/month_sheet_rules.h"
#include "remote/dataset.h"

namespace pomini::monthly {

// Writes the sheet's rows in their shown order; `progress` (may be empty)
// hears each worker written as (done, total).  False with `error` set when
// the file was not written.
bool fbWriteMonthSheetBook(const QString& path, const remote::DataSet& sheet, const DayHeads& heads,
                           const std::function<void(int done, int total)>& progress,
                           QString* error = nullptr);

}  // namespace pomini::monthly
