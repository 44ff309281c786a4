#pragma once
// "현장 월별 집계 조회": one site's statement rows month by month over a range
// of months, everything before the range folded into "이월", and the site's
// totals up to the range's end.  It only reads and exports.
#include <QPushButton>
#include <QTableView>

#include "common/base_screen.h"
#include "common/site_picker.h"
#include "common/year_month.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "wages/totals_kit.h"
#include "wages/totals_store.h"

namespace pomini::wages {

class TfrmNMIWMonS : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIWMonS(remote::Connection& connection, QWidget* parent = nullptr);

    // The site list's "조회".
    void load() override;
    // "조회": the months of the chosen site and range, and the totals.
    void query();
    // "엑셀저장"; the path written, empty when none.
    QString exportExcel();

    ui::SitePicker* picker() const { return m_picker; }
    ui::YearMonthEdit* monthFrom() const { return m_from; }
    ui::YearMonthEdit* monthTo() const { return m_to; }
    GroupingBox* grouping() const { return m_grouping; }
    QTableView* grid() const { return m_grid; }
    TotalsPanel* totals() const { return m_totalsPanel; }
    remote::DataSet& months() { return m_set; }
    QSize sizeHint() const override;

private:
    void closeResult();
    void showNameColumns();

    TotalsStore m_store;
    ui::SitePicker* m_picker;
    ui::YearMonthEdit* m_from;
    ui::YearMonthEdit* m_to;
    GroupingBox* m_grouping;
    remote::DataSet m_set;
    remote::DataSet m_totals;
    remote::DataSetModel* m_model;
    QTableView* m_grid;
    TotalsPanel* m_totalsPanel;
};

}  // namespace pomini::wages
