#pragma once
// "월별 출/퇴근": the printed monthly attendance sheet of one site, A4
// landscape, one line pair per worker (arrival over departure) under the 31
// day columns coloured as the screen's day header.  The same drawing goes to
// the print preview and to PDF.
#include <QString>

#include "common/report_page.h"
#include "monthly/month_sheet_rules.h"
#include "remote/dataset.h"

class QWidget;

namespace pomini::monthly {

class TfrmNMQBMon {
public:
    // The report of the sheet's rows as they stand (order and masking as shown).
    TfrmNMQBMon(const remote::DataSet& sheet, const DayHeads& heads, const QString& siteName,
                const QString& yyyymm);

    const ui::ReportDocument& document() const { return m_doc; }
    // The print preview, maximised with the page fitted (modal).
    void preview(QWidget* parent);
    // The same pages as a PDF file; false with `error` set when not written.
    bool writePdf(const QString& path, QString* error = nullptr) const;

private:
    ui::ReportDocument m_doc;
};

}  // namespace pomini::monthly
