#pragma once
// "개인 월별 출/퇴근 시간": one worker's arrivals and departures day by day over
// a period at every site, with the corrected times and the credited working
// time on request, and the list to Excel.  It only reads.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "monthly/messages.h"
#include "common/base_screen.h"
#include "monthly/personal_store.h"
#include "monthly/worker_panel.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::monthly {


class TfrmNMIBMonTime : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIBMonTime(remote::Connection& connection, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // "조회": the chosen worker's days of the period.
    void load() override;
    // "엑셀저장".
    void exportExcel();

    WorkerPanel* workerPanel() const { return m_workers; }
    QDateEdit* timDate1() const { return m_timDate1; }
    QDateEdit* timDate2() const { return m_timDate2; }
    QCheckBox* cbHyun() const { return m_cbHyun; }
    QCheckBox* cbTime() const { return m_cbTime; }
    QLabel* statusLabel() const { return m_lblStatus; }
    remote::DataSet& days() { return m_daySet; }
    QTableView* dayGrid() const { return m_dayGrid; }

private:
    void applySiteFilter();
    void showCorrected();

    PersonalStore m_store;
    WorkerPanel* m_workers;
    QDateEdit* m_timDate1;
    QDateEdit* m_timDate2;
    QCheckBox* m_cbHyun;
    QCheckBox* m_cbTime;
    QLabel* m_lblStatus;
    remote::DataSet m_daySet;
    remote::DataSetModel* m_dayModel;
    QTableView* m_dayGrid;
};

}  // namespace pomini::monthly
