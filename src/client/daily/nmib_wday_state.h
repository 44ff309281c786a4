#pragma once
// "일일 출/퇴근 현황": for one site and work date the registered workers who
// arrived, with the terminal arrival and departure, and their count.  Its
// query prepares the day and computes the waiting minutes like every daily
// screen.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "common/base_screen.h"
#include "common/site_picker.h"
#include "daily/day_query.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::daily {

inline const QString kMsgExportAfterQuery = QStringLiteral(" 조회 작업 후 엑셀저장 할 수 있습니다.");
inline const QString kMsgNothingToSave = QStringLiteral("저장할 내용이 없습니다.");

// The status bar's count: " 현장 출근인원:" + the count right-aligned in five + "명  ".
QString fsArrivedCount(int count);

class TfrmNMIBWDayState : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIBWDayState(remote::Connection& connection, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The site list's "조회".
    void load() override;
    // "조회": the day's arrived workers of the chosen site and work date.
    void queryDay();
    // "엑셀저장".
    void exportExcel();

    ui::SitePicker* picker() const { return m_picker; }
    QDateEdit* dtpDate() const { return m_dtpDate; }
    QComboBox* cbOrder() const { return m_cbOrder; }
    QLineEdit* edtSearch() const { return m_edtSearch; }
    remote::DataSet& list() { return m_list; }
    QTableView* grid() const { return m_grid; }
    QLabel* statusLabel() const { return m_status; }
    QString workDate() const;

private:
    void closeList();
    void applyOrder();

    DayQuery m_query;
    ui::SitePicker* m_picker;
    QDateEdit* m_dtpDate;
    QComboBox* m_cbOrder;
    QLineEdit* m_edtSearch;
    remote::DataSet m_list;
    remote::DataSetModel* m_model;
    QTableView* m_grid;
    QLabel* m_status;
};

}  // namespace pomini::daily
