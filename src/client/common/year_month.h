#pragma once
// "작업년월": the year and month spin boxes of the monthly screens, set from
// the working date; any change says so once (screens close what they show).
#include <QSpinBox>
#include <QWidget>

#include "common/juno_mask.h"

namespace pomini::ui {

class YearMonthEdit : public QWidget {
    Q_OBJECT
public:
    // Starts at the year and month of `yyyymmdd` (the working date).
    explicit YearMonthEdit(const QString& yyyymmdd, QWidget* parent = nullptr);

    QSpinBox* year() const { return m_year; }
    QSpinBox* month() const { return m_month; }
    // "yyyymm".
    QString yyyymm() const;
    void setYyyymm(const QString& yyyymm);

signals:
    void changed();

private:
    QSpinBox* m_year;
    QSpinBox* m_month;
};

}  // namespace pomini::ui
