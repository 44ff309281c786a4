/*
 * Builds a row of labelled year and month spin boxes, starts them from the first six characters of
 * a date, and reads them back as zero-padded "yyyymm". Only a change made through the boxes emits
 * changed(), because setYyyymm blocks their signals.
 */
#include "common/year_month.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/globals.h"

namespace pomini::ui {

YearMonthEdit::YearMonthEdit(const QString& yyyymmdd, QWidget* parent)
    : QWidget(parent), m_year(new QSpinBox(this)), m_month(new QSpinBox(this)) {
    m_year->setObjectName(QStringLiteral("spnYear"));
    m_month->setObjectName(QStringLiteral("spnMon"));
    m_year->setRange(1900, 9999);
    m_month->setRange(1, 12);
    m_month->setWrapping(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("작업년월"), this));
    row->addWidget(m_year);
    row->addWidget(new QLabel(QStringLiteral("년"), this));
    row->addWidget(m_month);
    row->addWidget(new QLabel(QStringLiteral("월"), this));
    // A year below 1900 or a month outside 1..12 is ignored, so that box stays at its range
    // minimum of 1900 or 1.
    setYyyymm(yyyymmdd.left(6));
    for (QSpinBox* s : {m_year, m_month}) {
        connect(s, &QSpinBox::valueChanged, this, [this] { emit changed(); });
    }
}

QString YearMonthEdit::yyyymm() const {
    return QStringLiteral("%1%2").arg(m_year->value(), 4, 10, QLatin1Char('0')).arg(
        m_month->value(), 2, 10, QLatin1Char('0'));
}

void YearMonthEdit::setYyyymm(const QString& yyyymm) {
    // For "2024ab" the month part reads as 0, so only the year moves.
    const QSignalBlocker y(m_year), m(m_month);
    const int year = yyyymm.left(4).toInt();
    const int month = yyyymm.mid(4, 2).toInt();
    if (year >= 1900) m_year->setValue(year);
    if (month >= 1 && month <= 12) m_month->setValue(month);
}

}  // namespace pomini::ui
