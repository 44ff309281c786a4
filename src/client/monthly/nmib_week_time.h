#pragma once
// "월별 주간 근무시간": per worker the credited working time of each Monday-to-
// Sunday week of a month at one site, a worker's days beside it, and the
// weekly table to Excel.  It only reads.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "monthly/messages.h"
#include "common/base_screen.h"
#include "common/site_picker.h"
#include "common/year_month.h"
#include "core/month_weeks.h"
#include "monthly/week_time_store.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::monthly {


class TfrmNMIBWeekTime : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIBWeekTime(remote::Connection& connection, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The site list's "조회".
    void load() override;
    // "조회": the weekly table of the chosen site and month.
    void queryWeeks();
    // "세부보기" and the detail panel's "닫기".
    void showDetail();
    void hideDetail();
    // "엑셀저장".
    void exportExcel();

    ui::SitePicker* picker() const { return m_picker; }
    ui::YearMonthEdit* yearMonth() const { return m_yearMonth; }
    QComboBox* cbSearch() const { return m_cbSearch; }
    QLineEdit* edtSearch() const { return m_edtSearch; }
    remote::DataSet& weeks() { return m_weekSet; }
    remote::DataSet& days() { return m_daySet; }
    QLabel* lblWorker() const { return m_lblWorker; }
    QTableView* dgWday() const { return m_dgWday; }
    QTableView* dayGrid() const { return m_dayGrid; }
    QWidget* panel4() const { return m_panel4; }
    QPushButton* btnView() const { return m_btnView; }
    // The weeks of the last query.
    const core::MonthWeeks& monthWeeks() const { return m_weeks; }

private:
    void closeTables();
    void hideWeekColumns();
    void bindWeekColumns();
    void loadDays();
    void applyOrder();

    WeekTimeStore m_store;
    ui::SitePicker* m_picker;
    ui::YearMonthEdit* m_yearMonth;
    QComboBox* m_cbSearch;
    QLineEdit* m_edtSearch;
    QPushButton* m_btnView;
    remote::DataSet m_weekSet;
    remote::DataSet m_daySet;
    remote::DataSetModel* m_weekModel;
    remote::DataSetModel* m_dayModel;
    QTableView* m_dgWday;
    QTableView* m_dayGrid;
    QWidget* m_panel4;
    QLabel* m_lblWorker;
    core::MonthWeeks m_weeks;
};

}  // namespace pomini::monthly
