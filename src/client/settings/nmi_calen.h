#pragma once
// The member's holiday calendar, one month at a time: a day marked "1" is
// worked under the Sunday-or-holiday rule.  Right-click switches a day between
// holiday and working day; a changed month is written back before another month
// is shown and when the window closes.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <array>

#include "remote/connection.h"

namespace pomini::settings {

class TfrmNMICalen : public QDialog {
    Q_OBJECT
public:
    // `readOnly`: the "휴일달력" form without right-click commands.
    TfrmNMICalen(remote::Connection& connection, int year, bool readOnly,
                 QWidget* parent = nullptr);

    QSpinBox* spnYear() const { return m_spnYear; }
    QSpinBox* spnMonth() const { return m_spnMonth; }
    bool readOnly() const { return m_readOnly; }

    // The shown month: whether the member has its row, and the flag of a day
    // ('1' holiday, '0' working day).
    bool monthHasRow() const { return m_hasRow; }
    QChar flag(int day) const { return m_flags[day - 1]; }
    bool changed() const { return m_changed; }
    // The day's cell (tests look at its colour and hint).
    QLabel* dayCell(int day) const;
    // The right-click command offered on a day ("휴일로 변경", "평일로 변경",
    // "토요일로 변경"), empty when none is offered.
    QString commandFor(int day) const;
    // Runs that command (flips the flag in memory).
    void runCommand(int day);

    // Writes the shown month when a flag changed; false when the write failed.
    bool saveMonth();

protected:
    void done(int result) override;

private:
    void showMonth();
    void paintDays();
    void contextMenuOn(int day, const QPoint& globalPos);
    QColor dayColour(int day) const;
    int daysInMonth() const;
    int weekdayOf(int day) const;  // 0 Sunday ... 6 Saturday

    remote::Connection& m_connection;
    bool m_readOnly;
    QSpinBox* m_spnYear;
    QSpinBox* m_spnMonth;
    QPushButton* m_btnClose;
    QLabel* m_lblHint;
    std::array<QLabel*, 42> m_cells{};
    // Year and month whose flags are held.
    int m_year = 0;
    int m_month = 0;
    bool m_hasRow = false;
    bool m_changed = false;
    QString m_flags = QString(31, QLatin1Char('0'));
};

}  // namespace pomini::settings
