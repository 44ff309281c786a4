/*
 * Builds one day type's editing grid and converts between its widgets and a DayTypeSetting. Rows 0
 * and 1 hold the headings, row 2 the start time, and rows 3 onward one band each. Columns 1 to 9
 * hold title, next-day box, end hour and minute, units and credited minutes. setSetting fills
 * every widget from a setting, and setting() reads them all back, with numbers leaving as decimal
 * text.
 */
#include "settings/band_page.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/edits.h"
#include "remote/display_format.h"

namespace pomini::settings {
namespace {

const QString kMinutesTitle = QStringLiteral("  인정   근무시간  (분)");

// Hours allow 0 to 24 and minutes 0 to 59, as the callers pass max.
QSpinBox* spin(QWidget* parent, int max) {
    auto* s = new QSpinBox(parent);
    s->setRange(0, max);
    s->setAlignment(Qt::AlignRight);
    s->setFixedWidth(52);
    return s;
}

// "##0.###" of a stored number; empty and non-numbers show 0.
QString numberText(const QString& value) {
    const QString v = value.trimmed();
    // Anything isDecimalText rejects, an empty stored value included, shows as 0 rather than
    // reaching formatNumber.
    if (!remote::isDecimalText(v)) return QStringLiteral("0");
    return remote::formatNumber(v, QStringLiteral("##0.###"));
}

// The typed number as decimal text for the database ("0" when empty).
QString typedNumber(const QLineEdit* edit) {
    const QString t = edit->text().trimmed();
    // The validator still lets partial text, such as an empty box, stay in the edit, so anything
    // not decimal is sent as 0.
    return remote::isDecimalText(t) ? t : QStringLiteral("0");
}

}  // namespace

BandPage::BandPage(QWidget* parent)
    : QWidget(parent), body(new QWidget(this)), inHour(spin(body, 24)), inMin(spin(body, 59)) {
    auto* grid = new QGridLayout(body);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(ui::headingLabel(QString(), body), 0, 0);
    grid->addWidget(ui::headingLabel(QStringLiteral("퇴근"), body), 0, 1, 1, 7);
    grid->addWidget(ui::headingLabel(QStringLiteral("공수"), body), 0, 8);
    grid->addWidget(ui::headingLabel(kMinutesTitle, body), 0, 9, 2, 1);
    grid->addWidget(ui::headingLabel(QStringLiteral("출근"), body), 1, 0, 1, 8);
    grid->addWidget(ui::headingLabel(QStringLiteral("기본"), body), 1, 8);

    grid->addWidget(new QLabel(QStringLiteral("출근"), body), 2, 1);
    grid->addWidget(inHour, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("시"), body), 2, 4);
    grid->addWidget(inMin, 2, 5);
    grid->addWidget(new QLabel(QStringLiteral("분부터"), body), 2, 6);

    // One validator, owned by body, serves every number box. It allows at most 9999.999 with three
    // decimals, matching the ##0.### display, and the C locale keeps the dot as decimal separator
    // whatever the system locale.
    auto* validator = new QDoubleValidator(0, 9999.999, 3, body);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    for (int b = 0; b < kBands; ++b) {
        // Band 0 lands in row 3, below the two heading rows and the start-time row.
        const int row = 3 + b;
        auto* number = new QLabel(QString::number(b + 1), body);
        number->setAlignment(Qt::AlignCenter);
        grid->addWidget(number, row, 0);
        title[b] = new QComboBox(body);
        title[b]->setEditable(true);
        title[b]->addItems({QStringLiteral("퇴근"), QStringLiteral("휴게시간")});
        // No item is preselected; the list only offers choices for a free-typed title.
        title[b]->setCurrentIndex(-1);
        title[b]->lineEdit()->setMaxLength(20);
        title[b]->setMinimumWidth(110);
        nextDay[b] = new QCheckBox(QStringLiteral("익일"), body);
        outHour[b] = spin(body, 24);
        outMin[b] = spin(body, 59);
        // Pointers to the array slots let both edits be built the same way.
        for (QLineEdit** e : {&units[b], &minutes[b]}) {
            *e = new QLineEdit(QStringLiteral("0"), body);
            (*e)->setAlignment(Qt::AlignRight);
            (*e)->setValidator(validator);
            (*e)->setFixedWidth(90);
        }
        grid->addWidget(title[b], row, 1);
        grid->addWidget(nextDay[b], row, 2);
        grid->addWidget(outHour[b], row, 3);
        grid->addWidget(new QLabel(QStringLiteral("시"), body), row, 4);
        grid->addWidget(outMin[b], row, 5);
        grid->addWidget(new QLabel(QStringLiteral("분까지"), body), row, 6);
        grid->addWidget(units[b], row, 8);
        grid->addWidget(minutes[b], row, 9);
    }
    // Column 7 stays empty as a spacer, and column 10 takes any extra width so the grid stays at
    // the left.
    grid->setColumnMinimumWidth(7, 24);
    grid->setColumnMinimumWidth(9, 150);
    grid->setColumnStretch(10, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body);
    layout->addStretch();
}

void BandPage::setSetting(const DayTypeSetting& s) {
    inHour->setValue(s.inHour);
    inMin->setValue(s.inMin);
    for (int b = 0; b < kBands; ++b) {
        const BandSetting& band = s.bands[b];
        // The index is reset so no earlier item stays selected behind the stored title, which may
        // be any text.
        title[b]->setCurrentIndex(-1);
        title[b]->setEditText(band.title);
        nextDay[b]->setChecked(band.nextDay);
        outHour[b]->setValue(band.outHour);
        outMin[b]->setValue(band.outMin);
        units[b]->setText(numberText(band.units));
        minutes[b]->setText(numberText(band.minutes));
    }
}

DayTypeSetting BandPage::setting() const {
    DayTypeSetting s;
    s.inHour = inHour->value();
    s.inMin = inMin->value();
    for (int b = 0; b < kBands; ++b) {
        BandSetting& band = s.bands[b];
        // currentText of an editable box is its typed text, so titles outside the list are kept.
        band.title = title[b]->currentText();
        band.nextDay = nextDay[b]->isChecked();
        band.outHour = outHour[b]->value();
        band.outMin = outMin[b]->value();
        band.units = typedNumber(units[b]);
        band.minutes = typedNumber(minutes[b]);
    }
    return s;
}

}  // namespace pomini::settings
