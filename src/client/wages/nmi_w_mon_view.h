#pragma once
// "현장별 월집계 조회": every site's statement rows of one month, by site (and
// customer, trade), with the month's total "계".  It only reads and exports.
#include <QPushButton>
#include <QTableView>

#include "common/base_screen.h"
#include "common/year_month.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "wages/totals_kit.h"
#include "wages/totals_store.h"

namespace pomini::wages {

class TfrmNMIWMonView : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIWMonView(remote::Connection& connection, QWidget* parent = nullptr);

    // "조회".
    void load() override;
    // "엑셀저장"; the path written, empty when none.
    QString exportExcel();
    QSize sizeHint() const override { return {1240, 560}; }

    ui::YearMonthEdit* yearMonth() const { return m_yearMonth; }
    GroupingBox* grouping() const { return m_grouping; }
    QTableView* grid() const { return m_grid; }
    TotalsPanel* totals() const { return m_totalsPanel; }
    remote::DataSet& sums() { return m_set; }

private:
    void closeResult();
    void showNameColumns();

    TotalsStore m_store;
    ui::YearMonthEdit* m_yearMonth;
    GroupingBox* m_grouping;
    remote::DataSet m_set;
    remote::DataSet m_totals;
    remote::DataSetModel* m_model;
    QTableView* m_grid;
    TotalsPanel* m_totalsPanel;
};

}  // namespace pomini::wages
