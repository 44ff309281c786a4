#pragma once
// "개인 월별 출/퇴근사진": one worker's month as a wall calendar of the photos
// the site terminals took at each arrival and departure, with the times; a
// double click enlarges a day; "프린트" puts the month on one A4 page.
// Nothing is written.  Every photo is decoded once per fill and reused by
// the enlarged view and the report.
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "common/base_screen.h"
#include "common/year_month.h"
#include "monthly/nmqb_mon_pic.h"
#include "monthly/personal_store.h"
#include "monthly/worker_panel.h"
#include "remote/dataset.h"

namespace pomini::monthly {

// One day cell of the calendar (pnlCal h v).
struct PhotoCell {
    QFrame* panel = nullptr;
    QLabel* date = nullptr;  // the pale date behind the photos
    QLabel* img = nullptr;   // arrival photo
    QLabel* imgO = nullptr;  // departure photo
    QLabel* lbl = nullptr;   // arrival time
    QLabel* lblO = nullptr;  // departure time
    int day = 0;
    QImage in;
    QImage out;
    QDateTime inTime;
    QDateTime outTime;
};

class TfrmNMIBMonPic : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIBMonPic(remote::Connection& connection, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // "조회": the registered photo and the month of the chosen worker.
    void load() override;
    // "프린트".
    void print();
    // The report of what the screen shows (for "프린트" and its PDF).
    MonPicReportInput reportInput();
    // A double click on a photo of the cell at weekday column h, week row v.
    void enlarge(int h, int v);

    WorkerPanel* workerPanel() const { return m_workers; }
    ui::YearMonthEdit* yearMonth() const { return m_yearMonth; }
    QCheckBox* cbHyun() const { return m_cbHyun; }
    QLabel* statusLabel() const { return m_lblStatus; }
    remote::DataSet& days() { return m_daySet; }
    const PhotoCell& cell(int h, int v) const { return m_cells[v - 1][h - 1]; }
    QLabel* imgLabor() const { return m_imgLabor; }
    QLabel* placeholder() const { return m_image1; }
    QLabel* label1() const { return m_label1; }
    QLabel* label7() const { return m_label7; }
    QLabel* image2() const { return m_image2; }
    QLabel* image3() const { return m_image3; }
    const QImage& registeredPhoto() const { return m_photo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCalendar();
    void clearCalendar();
    // The calendar's cells and the enlarged view emptied, the month's rows kept.
    void clearCells();
    void clearPhoto();
    void loadPhoto();
    void applySiteFilter();
    void fillCalendar();

    PersonalStore m_store;
    remote::Connection& m_connection;
    WorkerPanel* m_workers;
    ui::YearMonthEdit* m_yearMonth;
    QCheckBox* m_cbHyun;
    QLabel* m_lblStatus;
    QLabel* m_lblWorker;
    QLabel* m_imgLabor;
    QLabel* m_image1;
    QLabel* m_label1;
    QLabel* m_label7;
    QLabel* m_image2;
    QLabel* m_image3;
    remote::DataSet m_daySet;
    QImage m_photo;
    // [week row][weekday column]
    std::array<std::array<PhotoCell, 7>, 6> m_cells;
    int m_year = 0;
    int m_month = 0;
};

}  // namespace pomini::monthly
