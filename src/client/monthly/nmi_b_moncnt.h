#pragma once
// "월별 일일 출/퇴근인원": a wall calendar of one site's month, each day
// telling how many arrivals and departures were recorded.  It only reads.
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "common/base_screen.h"
#include "common/site_picker.h"
#include "common/year_month.h"
#include "monthly/month_sheet_store.h"
#include "remote/connection.h"

namespace pomini::monthly {

// A day of the calendar: its date "MM/DD" drawn large and faint behind the
// counts; the cell draws its own colours whatever the application's style.
class CalendarDayCell : public QFrame {
    Q_OBJECT
public:
    CalendarDayCell(int weekday, int week, QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    // Empties the four labels.
    void clearCounts();

    QLabel* lblIn() const { return m_in; }
    QLabel* lblOut() const { return m_out; }
    QLabel* lblLate() const { return m_late; }
    QLabel* lblAbs() const { return m_abs; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QLabel* m_in;
    QLabel* m_out;
    QLabel* m_late;
    QLabel* m_abs;
};

class TfrmNMIBMoncnt : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIBMoncnt(remote::Connection& connection, QWidget* parent = nullptr);

    // The site list's "조회" (the picker's button).
    void load() override;
    // "조회": the month's counts into the calendar.
    void query();

    // Cell of weekday 1 (Sunday) … 7 and week row 1 … 6.
    CalendarDayCell* cell(int weekday, int week) const { return m_cells[week - 1][weekday - 1]; }
    // Week rows shown for the chosen month.
    int weekRows() const { return m_rows; }
    ui::SitePicker* picker() const { return m_picker; }
    QWidget* pnlLeft() const { return m_pnlLeft; }
    ui::YearMonthEdit* yearMonth() const { return m_yearMonth; }
    QPushButton* btnQuery() const { return m_btnQuery; }
    QSize sizeHint() const override;

private:
    QWidget* buildCalendar();
    void layOutMonth();
    void clearCounts();

    MonthSheetStore m_store;
    ui::SitePicker* m_picker;
    QWidget* m_pnlLeft = nullptr;
    ui::YearMonthEdit* m_yearMonth = nullptr;
    QPushButton* m_btnQuery = nullptr;
    QGridLayout* m_calendar = nullptr;
    std::array<std::array<CalendarDayCell*, 7>, 6> m_cells{};
    int m_rows = 0;
};

}  // namespace pomini::monthly
