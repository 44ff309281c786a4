#pragma once
// "현장별 일집계 조회": every site's daily wage rows over a period of at most a
// year, one column per date (headcount or work units), the period's sum
// "계" per group and a total row "계" over all groups.  It reads and exports.
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "common/base_screen.h"
#include "common/edits.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "wages/totals_kit.h"
#include "wages/totals_store.h"

namespace pomini::wages {

inline const QString kMsgYearAtMost = QStringLiteral("기간은 1년 이내로 지정 할 수 있습니다.");

class TfrmNMIWDayView : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIWDayView(remote::Connection& connection, QWidget* parent = nullptr);

    // "조회".
    void load() override;
    // "엑셀저장"; the path written, empty when none.
    QString exportExcel();
    QSize sizeHint() const override { return {1240, 560}; }

    ui::DateField* dateFrom() const { return m_from; }
    ui::DateField* dateTo() const { return m_to; }
    QRadioButton* rbIn() const { return m_rbIn; }
    QRadioButton* rbWor() const { return m_rbWor; }
    GroupingBox* grouping() const { return m_grouping; }
    QTableView* grid() const { return m_grid; }
    QTableView* totalGrid() const { return m_totalGrid; }
    remote::DataSet& days() { return m_set; }
    remote::DataSet& total() { return m_totalSet; }

private:
    void closeResult();
    // The grids' columns for the queried period (none before a query).
    void bindColumns(const QDate& from, const QDate& to);
    void showNameColumns();

    TotalsStore m_store;
    ui::DateField* m_from;
    ui::DateField* m_to;
    QRadioButton* m_rbIn;
    QRadioButton* m_rbWor;
    GroupingBox* m_grouping;
    remote::DataSet m_set;
    remote::DataSet m_totalSet;
    remote::DataSetModel* m_model;
    remote::DataSetModel* m_totalModel;
    QTableView* m_grid;
    QTableView* m_totalGrid;
    // What the shown result was queried with (the workbook is named by it).
    DayMeasure m_queriedMeasure = DayMeasure::Headcount;
    QString m_queriedFrom;
    QString m_queriedTo;
};

}  // namespace pomini::wages
