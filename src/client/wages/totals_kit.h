#pragma once
// What the site totals screens (the site's months, and the day, month and
// year views of all sites) share: the grouping choice, the columns of money
// sums, the one-row total panel "계", the sky-blue cursor of a result with
// several rows, and the export of a result grid whose name columns stay text.
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "wages/totals_store.h"
#include "wages/messages.h"

class QTableView;

namespace pomini::wages {

inline const QString kMsgCheckPeriod = QStringLiteral("조회할 기간을 확인하세요.");
inline const QString kMsgAddSiteFirst = QStringLiteral("현장추가 후 작업할 수 있습니다.");
inline const QString kMsgQueryFailed = QStringLiteral("집계 조회 실패");

// Money as the totals show it; the work units of a total.
inline const QString kMoneyFormat = QStringLiteral("###,###,###,##0");
inline const QString kUnitsTotalFormat = QStringLiteral("###,###,###,##0.##");

// "구  분": rbS "현장계", rbSC "현장/외주계", rbSCO "현장/외주/직종계".
class GroupingBox : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupingBox(QWidget* parent = nullptr);
    Grouping grouping() const;
    void setGrouping(Grouping grouping);
    QRadioButton* rbS() const { return m_rbS; }
    QRadioButton* rbSC() const { return m_rbSC; }
    QRadioButton* rbSCO() const { return m_rbSCO; }

signals:
    void changed();

private:
    QRadioButton* m_rbS;
    QRadioButton* m_rbSC;
    QRadioButton* m_rbSCO;
};

// Grid columns of the statement sums by field (wmil, wmin, wortotal, wmkum,
// wmgab, wmju, wmbkum, wmykum, wmgkum, sdtotal, gjtotal, total), in the
// order asked.
std::vector<remote::ColumnSpec> sumColumns(const QStringList& fields);

// The name columns "현장", "외주", "직종" at `first` of the grid: shown as the
// grouping asks, with the widths of the chosen grouping (site only; site and
// customer; all three; a width of 0 is kept as it is).
struct NameWidths {
    int site[3];
    int customer[3];
    int trade[3];
};
void pShowNameColumns(QTableView* grid, int first, Grouping grouping, const NameWidths& widths,
                      bool withSite = true);

// The total panel "계": one read-only box per total, filled from the first
// row of a totals set.
class TotalsPanel : public QGroupBox {
    Q_OBJECT
public:
    struct Field {
        QString field;
        QString title;
        QString format;
    };
    // The statement totals (총인원 … 실지급액); the pension is titled as the
    // screen calls it.
    static std::vector<Field> statementFields(const QString& pensionTitle);

    TotalsPanel(std::vector<Field> fields, QWidget* parent = nullptr);
    void showTotals(const remote::DataSet& totals);
    void clearTotals();
    // The shown text of a total (for the tests), empty for an unknown field.
    QString shown(const QString& field) const;

private:
    std::vector<Field> m_fields;
    std::vector<QLineEdit*> m_boxes;
};

// The current row of `grid` in sky blue while its model holds more than one row.
void pSkyBlueCursor(QTableView* grid);

// "엑셀저장" of a result grid: "작업할 내용이 없습니다." without rows; else the
// question for `fileBase` in the working folder, the visible columns (those
// `asText` names written as text, numbers as numbers), `doneMessage`.  The
// path written, empty when none.
QString fsExportResult(QTableView* grid, const remote::DataSet& set, const QString& questionHead,
                       const QString& fileBase, const QString& doneMessage,
                       std::function<bool(int column)> asText);

}  // namespace pomini::wages
