#pragma once
// "개인별 월별 출/퇴근사진출력(종)": one worker's month of photos on one A4
// portrait page: a header box with the registered photo, name, number, site,
// month and print time, and the wall calendar with both photos and times of
// each day.  It reads what the screen holds and queries nothing itself.
#include <QImage>
#include <QMap>
#include <QString>

#include "common/report_page.h"

class QWidget;

namespace pomini::monthly {

struct MonPicDay {
    QString inTime;   // "MM-DD HH:NN:SS", empty without one
    QString outTime;
    QImage in;  // null: no picture
    QImage out;
};

struct MonPicReportInput {
    QImage photo;  // the registered photo, null without one
    QString name;
    QString juno;  // as the user may see it
    QString site;
    QString yearText;
    QString monthText;
    QString printedAt;  // server time "yyyy-MM-dd hh:mm:ss"
    int year = 0;
    int month = 0;
    QMap<int, MonPicDay> days;  // by day of the month
};

class TfrmNMQBMonPic {
public:
    explicit TfrmNMQBMonPic(MonPicReportInput input);

    const ui::ReportDocument& document() const { return m_doc; }
    // The preview, maximised with the page fitted (modal).
    void preview(QWidget* parent) const;
    // The same page as a PDF file.
    bool writePdf(const QString& path, QString* error = nullptr) const;

private:
    ui::ReportDocument m_doc;
};

}  // namespace pomini::monthly
