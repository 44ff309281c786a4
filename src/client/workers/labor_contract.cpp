#include "workers/labor_contract.h"

#include <QDir>

#include "common/excel_export.h"
#include "common/file_names.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "common/xlsx_sheet.h"
#include "core/contract.h"
#include "core/numbers.h"
#include "settings/inp_config_store.h"
#include "workers/contract_store.h"

namespace pomini::workers {
namespace {

const QString kNoTemplate = QStringLiteral(
    " 근로계약서 내용이 없습니다. 기초/설정 - 기본설정에서 근로계약서 내용을 확인하세요.");
const QString kAsk = QStringLiteral("근로계약서를 EXCEL 로 저장하시겠습니까?");
const QString kDone = QStringLiteral("저장이 완료 되었습니다");

// Sections of the contract lines 2 to 43: label, first line, number of lines.
struct Section {
    const char* label;
    int first;
    int count;
};
// A section's first line lands on sheet row line + 5, and its label is merged down over count
// rows; "임    금" (first 7, count 7) covers rows 12 to 18. The entries follow on without gaps: each
// first plus count is the next first, ending at 43 + 1 = 44.
const Section kSections[] = {
    {"계약기간", 2, 5},          {"임    금", 7, 7},          {"근로시간", 14, 6},
    {"휴    일", 20, 2},         {"연차휴가", 22, 2},         {"근로계약\n해지사유", 24, 10},
    {"기타근로\n조    건", 34, 5}, {"개인정보제공", 39, 2},     {"안전장구\n지급확인", 41, 2},
    {"교    부", 43, 1},
};

// QString::toStdString gives UTF-8, which is what the core contract code takes.
std::string utf8(const QString& s) { return s.toStdString(); }

// Expects "yyyymmdd" and gives "yyyy 년 mm 월 dd 일 ". A shorter string leaves the missing parts
// empty, because left and mid clamp to the string.
QString contractDay(const QString& yyyymmdd) {
    return yyyymmdd.left(4) + QStringLiteral(" 년 ") + yyyymmdd.mid(4, 2) +
           QStringLiteral(" 월 ") + yyyymmdd.mid(6, 2) + QStringLiteral(" 일 ");
}

}  // namespace

QString pLaborContractExport(remote::Connection& connection, const ContractWorker& w) {
    const ui::SessionGlobals& g = ui::globals();
    const QString text = settings::loadContractText(connection, g.gsMId);
    // A template of only whitespace counts as no template, so nothing is asked and no file is
    // written.
    if (text.trimmed().isEmpty()) {
        ui::fnMsgBox(kNoTemplate);
        return {};
    }
    // The file name joins the first 8 characters of the resident number with the worker's name.
    const QString path = ui::fsExcelPath(QStringLiteral("근로계약서_") + w.ljuno.left(8) +
                                         QLatin1Char('_') + w.lname);
    // Declining the save question returns empty before any server read for the company.
    if (!ui::fbAskExcelSave(kAsk, path)) return {};
    const ContractCompany company = ContractStore(connection).company(g.gsMId, w.lscode);

    core::ContractData d;
    d.lname = utf8(w.lname);
    d.ljuno = utf8(w.ljuno);
    d.sname = utf8(w.sname);
    d.cname = utf8(w.cname);
    d.oname = utf8(w.oname);
    d.linal = utf8(w.linal);
    d.lonal = utf8(w.lonal);
    d.laddr1 = utf8(w.laddr1);
    d.laddr2 = utf8(w.laddr2);
    d.lctel = utf8(w.lctel);
    d.bname = utf8(w.bname);
    d.lbankno = utf8(w.lbankno);
    d.ldepositor = utf8(w.ldepositor);
    d.lupr = core::fdStrToFloat(utf8(w.lupr));
    d.gsEName = utf8(g.gsEName);
    d.smanager = utf8(company.smanager);
    d.gsDate = utf8(g.gsDate);
    d.eaddr1 = utf8(company.eaddr1);
    d.eaddr2 = utf8(company.eaddr2);
    d.ddd_ddno = utf8(company.dddNo);
    d.etel = utf8(company.etel);
    QStringList lines;
    // contractLines fills the template's marks from d; the result comes back to QString so the
    // sheet can write it.
    for (const std::string& line : core::contractLines(utf8(text), d)) {
        lines << QString::fromStdString(line);
    }

    ui::XlsxWorkbook book(path);
    ui::XlsxSheet& sheet = book.addSheet(QStringLiteral("근로계약서"));
    // Each style is a copy of the one before it with a change. centre is left centred, label adds
    // wrapping for the two-line labels with "\n", and title and plain drop the border.
    ui::XlsxStyle left;
    left.fontSize = 7;
    left.align = Qt::AlignLeft | Qt::AlignVCenter;
    left.border = ui::XlsxBorder::Thin;
    ui::XlsxStyle centre = left;
    centre.align = Qt::AlignCenter;
    ui::XlsxStyle label = centre;
    label.wrap = true;
    ui::XlsxStyle title = centre;
    title.fontSize = 14;
    title.bold = true;
    title.border = ui::XlsxBorder::None;
    ui::XlsxStyle plain = left;
    plain.border = ui::XlsxBorder::None;

    sheet.setColumnWidth(0, 8, 10);
    // Sixty rows get the default height before row 0 is raised to 50 for the title.
    for (int r = 0; r < 60; ++r) sheet.setRowHeight(r, 20);
    sheet.merge(0, 0, 0, 8, QStringLiteral("근로계약서"), title);
    sheet.setRowHeight(0, 50);
    sheet.merge(1, 0, 2, 0, QStringLiteral("사용자"), centre);
    sheet.writeText(1, 1, QStringLiteral("상  호"), centre);
    sheet.merge(1, 2, 1, 4, g.gsEName, left);
    sheet.writeText(1, 5, QStringLiteral("대표자"), centre);
    sheet.merge(1, 6, 1, 8, company.eowner, left);
    sheet.writeText(2, 1, QStringLiteral("주  소"), centre);
    sheet.merge(2, 2, 2, 8, company.eaddr1 + QLatin1Char(' ') + company.eaddr2, left);
    sheet.merge(3, 0, 4, 0, QStringLiteral("근로자"), centre);
    sheet.writeText(3, 1, QStringLiteral("성  명"), centre);
    sheet.merge(3, 2, 3, 4, w.lname, left);
    sheet.writeText(3, 5, QStringLiteral("주민등록번호"), centre);
    sheet.merge(3, 6, 3, 8, w.ljuno, left);
    sheet.writeText(4, 1, QStringLiteral("주  소"), centre);
    sheet.merge(4, 2, 4, 5, w.laddr1 + QLatin1Char(' ') + w.laddr2, left);
    sheet.writeText(4, 6, QStringLiteral("전화번호"), centre);
    sheet.merge(4, 7, 4, 8, w.lctel, left);
    sheet.merge(5, 0, 5, 8,
                QStringLiteral("\"사용자\"와 \"근로자\"는 아래의 근로조건을 성실히 이행할 것을 "
                               "약정하고 근로계약을 체결한다."),
                centre);
    sheet.writeText(6, 0, QStringLiteral("근로장소"), centre);
    // value() gives an empty string when the template produced fewer than two lines. The loop
    // below indexes lines[] only inside its size bound.
    sheet.merge(6, 1, 6, 4, lines.value(0), left);
    sheet.writeText(6, 5, QStringLiteral("작업내용"), centre);
    sheet.merge(6, 6, 6, 8, lines.value(1), left);

    // Lines 2 to 43, one row each, under their section labels; a shorter
    // template ends the form after its last line.
    int end = 7;
    for (int line = 2; line < lines.size() && line < core::kContractLines; ++line) {
        const int row = line + 5;
        for (const Section& s : kSections) {
            if (s.first == line) {
                sheet.merge(row, 0, row + s.count - 1, 0, QString::fromUtf8(s.label), label);
                end = std::max(end, row + s.count);
            }
        }
        sheet.merge(row, 1, row, 8, lines[line], left);
        end = std::max(end, row + 1);
    }
    // The session date and the two signature rows follow at end, end + 1 and end + 2.
    sheet.merge(end, 0, end, 8, contractDay(g.gsDate), centre);
    sheet.setRowHeight(end, 50);
    sheet.merge(end + 1, 0, end + 1, 4, QStringLiteral("  사용자"), plain);
    sheet.merge(end + 1, 5, end + 1, 8, QStringLiteral("근로자"), plain);
    sheet.merge(end + 2, 0, end + 2, 4, QStringLiteral("  현장대리인                           (인)"),
                plain);
    sheet.merge(end + 2, 5, end + 2, 8, QStringLiteral("성    명                             (인)"),
                plain);
    QString error;
    // A failed save shows the workbook's own error as a warning and returns empty, so the success
    // message is not shown.
    if (!book.save(&error)) {
        ui::fnMsgBox(error, QStringLiteral("EXCEL 저장"), QMessageBox::Ok, QMessageBox::Warning);
        return {};
    }
    ui::fnMsgBox(kDone, QStringLiteral("EXCEL 저장"));
    return path;
}

}  // namespace pomini::workers
