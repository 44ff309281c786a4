/*
 * A dialog that shows one month of the member's holiday flags as a grid of day labels and lets the
 * user toggle days. The year and month spin boxes drive showMonth. It first saves the month it
 * holds, then loads a 31-character flag string for gsMId through HolidayStore and lays the days
 * out. A right-click on a day asks commandFor for the single menu item, and runCommand flips the
 * flag in memory and repaints. m_year, m_month, m_flags, m_changed and m_hasRow always describe
 * the month on screen, and done saves before the dialog closes.
 */
#include "settings/nmi_calen.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "common/base_screen.h"
#include "common/globals.h"
#include "common/holiday_store.h"
#include "common/msgbox.h"
#include "remote/remote_sql.h"

namespace pomini::settings {

namespace {

const QString kCaptionEdit = QStringLiteral("휴일지정달력");
const QString kCaptionView = QStringLiteral("휴일달력");
const QString kHint = QStringLiteral("※ 휴일/평일로 지정은 오른쪽 마우스 클릭");
const QString kToHoliday = QStringLiteral("휴일로 변경");
const QString kToWeekday = QStringLiteral("평일로 변경");
const QString kToSaturday = QStringLiteral("토요일로 변경");
const QString kSaveFailed = QStringLiteral(" 저장 실패.");
// Column order starts at Sunday, matching weekdayOf, where 0 is Sunday and 6 is Saturday.
const char* const kWeekNames[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// Red marks flagged days and the Sunday header; blue marks Saturdays, both in headers and in day
// cells.
const QColor kHolidayColour(0xD0, 0x00, 0x00);
const QColor kSaturdayColour(0x00, 0x00, 0xD0);

}  // namespace

TfrmNMICalen::TfrmNMICalen(remote::Connection& connection, int year, bool readOnly, QWidget* parent)
    : QDialog(parent),
      m_connection(connection),
      m_readOnly(readOnly),
      m_spnYear(new QSpinBox(this)),
      m_spnMonth(new QSpinBox(this)),
      m_btnClose(new QPushButton(QStringLiteral("종료"), this)),
      m_lblHint(new QLabel(kHint, this)) {
    setObjectName(QStringLiteral("frmNMICalen"));
    setWindowTitle(readOnly ? kCaptionView : kCaptionEdit);
    m_spnYear->setObjectName(QStringLiteral("spnYear"));
    m_spnYear->setRange(1900, 9999);
    m_spnYear->setValue(year);
    m_spnYear->setSuffix(QStringLiteral(" 년"));
    m_spnMonth->setObjectName(QStringLiteral("spnMonth"));
    m_spnMonth->setRange(1, 12);
    const QString today = ui::globals().gsDate;
    // gsDate is read as yyyymmdd, so characters 5 and 6 give the month; anything outside 1..12
    // falls back to the system date's month.
    const int month = today.mid(4, 2).toInt();
    m_spnMonth->setValue(month >= 1 && month <= 12 ? month : QDate::currentDate().month());
    m_spnMonth->setSuffix(QStringLiteral(" 월"));
    m_lblHint->setVisible(!readOnly);

    auto* top = new QHBoxLayout;
    top->addWidget(m_spnYear);
    top->addWidget(m_spnMonth);
    top->addStretch();
    top->addWidget(m_btnClose);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int c = 0; c < 7; ++c) {
        auto* head = new QLabel(QString::fromLatin1(kWeekNames[c]), this);
        head->setAlignment(Qt::AlignCenter);
        head->setAutoFillBackground(true);
        QPalette pal = head->palette();
        pal.setColor(QPalette::Window, QColor(0xD4, 0xDE, 0xDC));
        if (c == 0) pal.setColor(QPalette::WindowText, kHolidayColour);
        if (c == 6) pal.setColor(QPalette::WindowText, kSaturdayColour);
        head->setPalette(pal);
        head->setMinimumHeight(24);
        grid->addWidget(head, 0, c);
    }
    QFont big = font();
    big.setPointSize(18);
    big.setBold(true);
    // 42 cells make six rows of seven, enough for a 31-day month that starts on a Saturday (first
    // 6 plus 31 days fills 37 cells).
    for (int i = 0; i < 42; ++i) {
        auto* cell = new QLabel(this);
        cell->setFont(big);
        cell->setAlignment(Qt::AlignCenter);
        cell->setMinimumSize(64, 48);
        cell->setFrameShape(QFrame::Box);
        cell->setAutoFillBackground(true);
        QPalette pal = cell->palette();
        pal.setColor(QPalette::Window, Qt::white);
        cell->setPalette(pal);
        cell->setContextMenuPolicy(Qt::CustomContextMenu);
        // The day is read from the cell's property at click time, so one connection serves
        // whatever month is shown; cells outside the month carry day 0 and open no menu.
        connect(cell, &QLabel::customContextMenuRequested, this, [this, cell](const QPoint& pos) {
            const int day = cell->property("day").toInt();
            if (day > 0) contextMenuOn(day, cell->mapToGlobal(pos));
        });
        m_cells[i] = cell;
        // Row 0 holds the weekday headers, so day cells start at row 1.
        grid->addWidget(cell, 1 + i / 7, i % 7);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(m_lblHint);

    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // These are connected after the initial setValue calls, so construction does not trigger
    // showMonth; the explicit call below does the first load.
    connect(m_spnYear, &QSpinBox::valueChanged, this, [this] { showMonth(); });
    connect(m_spnMonth, &QSpinBox::valueChanged, this, [this] { showMonth(); });
    showMonth();
}

// Linear search by the "day" property; returns nullptr for a day the shown month lacks, such as 31
// in a 30-day month.
QLabel* TfrmNMICalen::dayCell(int day) const {
    for (QLabel* cell : m_cells) {
        if (cell->property("day").toInt() == day) return cell;
    }
    return nullptr;
}

int TfrmNMICalen::daysInMonth() const { return QDate(m_year, m_month, 1).daysInMonth(); }

// QDate numbers Monday 1 to Sunday 7, and % 7 turns Sunday into 0.
int TfrmNMICalen::weekdayOf(int day) const { return QDate(m_year, m_month, day).dayOfWeek() % 7; }

void TfrmNMICalen::showMonth() {
    // The month on screen is written before another one replaces it.
    if (m_year != 0) saveMonth();
    m_year = m_spnYear->value();
    m_month = m_spnMonth->value();
    // The flags are reset before loading. When the member has no row, they stay all '0', m_hasRow
    // is false, and commandFor offers nothing.
    m_flags = QString(31, QLatin1Char('0'));
    m_changed = false;
    const QString yyyymm = QStringLiteral("%1%2")
                               .arg(m_year, 4, 10, QLatin1Char('0'))
                               .arg(m_month, 2, 10, QLatin1Char('0'));
    m_hasRow = ui::HolidayStore(m_connection).loadMonth(ui::globals().gsMId, yyyymm, m_flags);
    const int first = weekdayOf(1);
    const int days = daysInMonth();
    // Number of rows the month needs: a month starting on Saturday with 31 days gives (6+31+6)/7 =
    // 6, and a 28-day month starting on Sunday gives 34/7 = 4.
    const int weeks = (first + days + 6) / 7;
    for (int i = 0; i < 42; ++i) {
        QLabel* cell = m_cells[i];
        // Cell i shows day i - first + 1, so the first day falls in the column of its weekday.
        const int day = i - first + 1;
        const bool inMonth = day >= 1 && day <= days;
        cell->setProperty("day", inMonth ? day : 0);
        cell->setText(inMonth ? QString::number(day) : QString());
        cell->setToolTip(inMonth ? QStringLiteral("%1/%2")
                                       .arg(m_month, 2, 10, QLatin1Char('0'))
                                       .arg(day, 2, 10, QLatin1Char('0'))
                                 : QString());
        // Cells outside the month are hidden; rows past the last week too.
        cell->setVisible(i / 7 < weeks);
        cell->setEnabled(inMonth);
        if (!inMonth) cell->setText(QString());
        QPalette pal = cell->palette();
        // Cells outside the month take the dialog's window colour and lose their frame, so they
        // blend into the background.
        pal.setColor(QPalette::Window,
                     inMonth ? QColor(Qt::white) : palette().color(QPalette::Window));
        cell->setPalette(pal);
        cell->setFrameShape(inMonth ? QFrame::Box : QFrame::NoFrame);
    }
    paintDays();
}

// day is 1-based into m_flags. The flag is tested before the weekday, so a flagged Saturday shows
// red; an unflagged Sunday gets the normal text colour.
QColor TfrmNMICalen::dayColour(int day) const {
    if (m_flags[day - 1] == QLatin1Char('1')) return kHolidayColour;
    if (weekdayOf(day) == 6) return kSaturdayColour;
    return palette().color(QPalette::WindowText);
}

void TfrmNMICalen::paintDays() {
    for (int day = 1; day <= daysInMonth(); ++day) {
        QLabel* cell = dayCell(day);
        QPalette pal = cell->palette();
        pal.setColor(QPalette::WindowText, dayColour(day));
        cell->setPalette(pal);
    }
}

QString TfrmNMICalen::commandFor(int day) const {
    // A month without its row cannot be stored from here, so it offers nothing
    // rather than a change that would be lost.
    if (m_readOnly || !m_hasRow || day < 1 || day > daysInMonth()) return {};
    // An unflagged day offers becoming a holiday; a flagged day offers going back to Saturday or
    // weekday depending on its weekday.
    if (m_flags[day - 1] != QLatin1Char('1')) return kToHoliday;
    return weekdayOf(day) == 6 ? kToSaturday : kToWeekday;
}

void TfrmNMICalen::runCommand(int day) {
    // Reusing commandFor keeps read-only mode, months without a row and out-of-range days from
    // changing any flag.
    if (commandFor(day).isEmpty()) return;
    QChar& f = m_flags[day - 1];
    f = f == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    // The mark makes the next saveMonth (month change or close) write the whole string.
    m_changed = true;
    paintDays();
}

void TfrmNMICalen::contextMenuOn(int day, const QPoint& globalPos) {
    const QString command = commandFor(day);
    if (command.isEmpty()) return;
    QMenu menu(this);
    QAction* action = menu.addAction(command);
    // exec blocks until the menu closes and returns nullptr when it is dismissed, so only choosing
    // the item runs the command.
    if (menu.exec(globalPos) == action) runCommand(day);
}

bool TfrmNMICalen::saveMonth() {
    // Nothing to write counts as success, which covers read-only mode, missing rows and unchanged
    // months.
    if (!m_changed || m_readOnly || !m_hasRow) return true;
    const QString yyyymm = QStringLiteral("%1%2")
                               .arg(m_year, 4, 10, QLatin1Char('0'))
                               .arg(m_month, 2, 10, QLatin1Char('0'));
    try {
        ui::HolidayStore(m_connection).saveMonth(ui::globals().gsMId, yyyymm, m_flags);
    } catch (const std::exception& e) {
        // On failure m_changed stays true, so a later saveMonth on the same month tries again.
        ui::pScreenError(e, kSaveFailed, windowTitle());
        return false;
    }
    m_changed = false;
    return true;
}

// Every close path (accept, reject, window close) saves the held month first; the dialog closes
// even when the save fails.
void TfrmNMICalen::done(int result) {
    saveMonth();
    QDialog::done(result);
}

}  // namespace pomini::settings
