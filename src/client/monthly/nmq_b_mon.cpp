/*
 * Builds, once in the constructor, a ReportDocument of the monthly attendance sheet from the shown
 * dataset and day heads. preview and writePdf only render that document. Each worker gives one
 * row: number, name over shown juno, the "출근/퇴근" label, then 31 day cells of arrival over
 * departure. Days whose head has no caption are left blank in both title and cells.
 */
#include "monthly/nmq_b_mon.h"

#include "common/year_month.h"

namespace pomini::monthly {
namespace {

const QString kCaption = QStringLiteral("월별 출/퇴근");
// The page's monospaced Korean face, in place of 굴림체.
const QString kFont = QStringLiteral("NanumGothicCoding");

// A column missing from the dataset gives empty text instead of failing; otherwise the value is
// turned to text by its column type.
QString field(const remote::DataSet& set, int row, const QString& name) {
    const int c = set.fieldIndex(name);
    if (c < 0) return {};
    return remote::DataSet::textOf(set.valueAt(row, c), set.columns()[c].type);
}

}  // namespace

TfrmNMQBMon::TfrmNMQBMon(const remote::DataSet& sheet, const DayHeads& heads,
                         const QString& siteName, const QString& yyyymm) {
    m_doc.title = kCaption;
    m_doc.landscape = true;
    m_doc.previewMaximized = true;
    m_doc.fontFamily = kFont;
    m_doc.fontSizePt = 7;
    m_doc.rowHeightMm = 8.4;
    m_doc.marginsMm = QMarginsF(8, 10, 8, 10);
    m_doc.fields = {{QStringLiteral("현장"), siteName}};
    // yyyymm is split by position: the first four characters are the year, the next two the month.
    m_doc.subtitles = {yyyymm.left(4) + QStringLiteral("년 ") + yyyymm.mid(4, 2) +
                       QStringLiteral("월 ")};
    const double noW = 8, nameW = 30, kindW = 10;
    m_doc.columns = {{QStringLiteral("NO"), noW, 1, Qt::AlignCenter},
                     {QStringLiteral("이름/주민등록번호"), nameW, 1, Qt::AlignCenter},
                     {QStringLiteral("구분"), kindW, 1, Qt::AlignCenter}};
    // The 31 days share what the page leaves, alike whatever the month's length.
    const double dayW =
        (297 - m_doc.marginsMm.left() - m_doc.marginsMm.right() - noW - nameW - kindW) / 31;
    for (int d = 1; d <= 31; ++d) {
        const DayHead& h = heads[d - 1];
        // Days beyond the month's end have an empty caption and get a blank title, but keep their
        // width.
        ui::ReportColumn day{h.caption.isEmpty() ? QString() : QString::number(d), dayW, 1,
                             Qt::AlignCenter};
        day.titleColor = h.font;
        m_doc.columns.push_back(day);
    }
    // A closed sheet leaves the document without rows, and preview then shows nothing.
    if (!sheet.active()) return;
    for (int row = 0; row < sheet.recordCount(); ++row) {
        QVariantList cells{row + 1,
                           field(sheet, row, QStringLiteral("lname")) + QLatin1Char('\n') +
                               ui::fsJunoShown(field(sheet, row, QStringLiteral("pliwdjuno"))),
                           QStringLiteral("출근\n퇴근")};
        for (int d = 1; d <= 31; ++d) {
            if (heads[d - 1].caption.isEmpty()) {
                cells << QString();
                continue;
            }
            const QString in = fsPrintTime(field(sheet, row, QStringLiteral("in%1").arg(d)));
            const QString out = fsPrintTime(field(sheet, row, QStringLiteral("out%1").arg(d)));
            // A day with neither time printable stays blank rather than showing a lone line break.
            cells << (in.isEmpty() && out.isEmpty() ? QString() : in + QLatin1Char('\n') + out);
        }
        m_doc.rows.push_back({cells});
    }
}

void TfrmNMQBMon::preview(QWidget* parent) {
    // Nothing is printed from an empty sheet.
    if (m_doc.rows.isEmpty()) return;
    ui::previewReport(m_doc, parent);
}

bool TfrmNMQBMon::writePdf(const QString& path, QString* error) const {
    return ui::writeReportPdf(m_doc, path, error);
}

}  // namespace pomini::monthly
