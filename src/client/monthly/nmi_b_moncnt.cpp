/*
 * Shows one site's month as a wall calendar, each day with its count of arrivals and departures.
 * The window has the site picker on the left, which is hidden when the session's gHyunchk is set,
 * a year-month edit with the query and close buttons on top, and a 6×7 grid of CalendarDayCell
 * below. layOutMonth places the chosen month's dates in the grid and blanks every count. query
 * reads the counts for the picked site, lays the month out again, then writes each day's counts
 * into its cell. Changing the month lays the grid out again; picking a site or closing the list
 * only blanks the counts.
 */
#include "monthly/nmi_b_moncnt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMap>
#include <QPainter>
#include <QVBoxLayout>

#include "common/edits.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "core/month_weeks.h"
#include "monthly/nmi_b_mon.h"
#include "remote/dataset.h"

namespace pomini::monthly {
namespace {

const QString kCaption = QStringLiteral("월별 일일 출/퇴근인원");
const QColor kCaptionColor(225, 233, 240);
const QColor kCellFill(Qt::white);
const QColor kCellLine(0xB8, 0xC4, 0xD0);
const QColor kHeadFill(0xE8, 0xEC, 0xF0);
constexpr int kSiteBoundWidth = 600;
const char16_t* const kWeekdayNames[] = {u"일", u"월", u"화", u"수", u"목", u"금", u"토"};

// Places the label by fixed coordinates inside its cell rather than through a layout. Its 90×16
// box at x=10 leaves room for the caption painted behind it.
QLabel* countLabel(const QString& name, int top, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // Its own colours under any style.
    l->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    l->move(10, top);
    l->resize(90, 16);
    return l;
}

}  // namespace

CalendarDayCell::CalendarDayCell(int weekday, int week, QWidget* parent) : QFrame(parent) {
    // The suffix is the weekday and then the week. For example, weekday 3 of week 2 gives "32",
    // which makes "pnlCal32" and "lblIn32". Both numbers are single digits, so every cell's names
    // differ.
    const QString hv = QStringLiteral("%1%2").arg(weekday).arg(week);
    setObjectName(QStringLiteral("pnlCal") + hv);
    setMinimumSize(78, 58);
    m_in = countLabel(QStringLiteral("lblIn") + hv, 18, this);
    m_out = countLabel(QStringLiteral("lblOut") + hv, 35, this);
    // The late and absent labels sit at the same places as the arrival and departure labels and
    // start hidden, so only one pair shows at a time.
    m_late = countLabel(QStringLiteral("lblLate") + hv, 18, this);
    m_abs = countLabel(QStringLiteral("lblAbs") + hv, 35, this);
    m_late->hide();
    m_abs->hide();
}

void CalendarDayCell::setCaption(const QString& caption) {
    m_caption = caption;
    setToolTip(caption);
    update();
}

void CalendarDayCell::clearCounts() {
    for (QLabel* l : {m_in, m_out, m_late, m_abs}) l->clear();
}

// Paints the fill, the border and the faint 16-point caption itself. The child labels are painted
// afterwards, so the counts show on top of the date.
void CalendarDayCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kCellFill);
    p.setPen(kCellLine);
    // Shrinking by one pixel keeps the right and bottom border lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setPointSize(16);
    p.setFont(f);
    p.setPen(kCaptionColor);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
}

TfrmNMIBMoncnt::TfrmNMIBMoncnt(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent), m_store(connection), m_picker(new ui::SitePicker(connection, this)) {
    setObjectName(QStringLiteral("frmNMIBMoncnt"));
    setWindowTitle(kCaption);

    m_pnlLeft = new QWidget(this);
    m_pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto* left = new QVBoxLayout(m_pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(ui::headingLabel(QStringLiteral("현장선택"), m_pnlLeft));
    // The picker is created with the screen as parent and only moves into the left panel here,
    // once that panel exists.
    m_picker->setParent(m_pnlLeft);
    left->addWidget(m_picker, 1);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    m_yearMonth = new ui::YearMonthEdit(ui::globals().gsDate, top);
    m_btnQuery = new QPushButton(QStringLiteral("조회"), top);
    m_btnQuery->setObjectName(QStringLiteral("Button1"));
    QPushButton* close = makeCloseButton(top);
    close->setObjectName(QStringLiteral("Button3"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_yearMonth);
    row->addStretch(1);
    for (QPushButton* b : {m_btnQuery, close}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(m_btnQuery, &QPushButton::clicked, this, [this] { query(); });

    auto* right = new QVBoxLayout;
    right->addWidget(top);
    right->addWidget(buildCalendar(), 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pnlLeft);
    layout->addLayout(right, 1);

    connect(m_yearMonth, &ui::YearMonthEdit::changed, this, [this] { layOutMonth(); });
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] { clearCounts(); });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { clearCounts(); });

    setDefaultButton(m_btnQuery);
    if (ui::globals().gHyunchk) m_pnlLeft->hide();
    layOutMonth();
    resize(sizeHint());
    // Runs last, after the grid is laid out, and fills the site list.
    m_picker->query();
}

QSize TfrmNMIBMoncnt::sizeHint() const {
    // Without the left panel the window is 600 pixels wide; with it, 600 + 322 = 922.
    const int width = ui::globals().gHyunchk ? kSiteBoundWidth : kSiteBoundWidth + 322;
    return {width, 480};
}

QWidget* TfrmNMIBMoncnt::buildCalendar() {
    auto* calendar = new QWidget(this);
    calendar->setObjectName(QStringLiteral("pnlCalendar"));
    auto* g = m_calendar = new QGridLayout(calendar);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(2);
    for (int h = 1; h <= 7; ++h) {
        auto* head = new QLabel(QString::fromUtf16(kWeekdayNames[h - 1]), calendar);
        head->setAlignment(Qt::AlignCenter);
        head->setStyleSheet(
            QStringLiteral("color: black; background: %1; padding: 3px;").arg(kHeadFill.name()));
        g->addWidget(head, 0, h - 1);
        g->setColumnStretch(h - 1, 1);
    }
    // Row 0 holds the weekday headers, so week v goes in grid row v. m_cells is indexed
    // [week-1][weekday-1], which matches cell().
    for (int v = 1; v <= 6; ++v) {
        for (int h = 1; h <= 7; ++h) {
            auto* c = new CalendarDayCell(h, v, calendar);
            m_cells[v - 1][h - 1] = c;
            g->addWidget(c, v, h - 1);
        }
    }
    return calendar;
}

void TfrmNMIBMoncnt::layOutMonth() {
    const QString yyyymm = m_yearMonth->yyyymm();
    // The year and month come from the "yyyyMM" text. For example, "202403" gives year 2024 and
    // month 3.
    const core::MonthGrid grid = core::monthGrid(yyyymm.left(4).toInt(), yyyymm.mid(4, 2).toInt());
    m_rows = grid.rows;
    for (int v = 1; v <= 6; ++v) {
        // Week rows the month does not use give their room to the others.
        m_calendar->setRowStretch(v, v <= grid.rows ? 1 : 0);
        for (int h = 1; h <= 7; ++h) {
            CalendarDayCell* c = cell(h, v);
            c->clearCounts();
            const int day = grid.dayAt(v, h);
            c->setVisible(day != 0);
            // A day's caption is "MM/DD". For example, day 5 of "202403" gives "03/05". Cells
            // without a day get an empty caption and are hidden.
            c->setCaption(day == 0 ? QString()
                                   : yyyymm.mid(4, 2) + QLatin1Char('/') +
                                         QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')));
        }
    }
}

void TfrmNMIBMoncnt::clearCounts() {
    for (const auto& week : m_cells) {
        for (CalendarDayCell* c : week) c->clearCounts();
    }
}

void TfrmNMIBMoncnt::load() { m_picker->query(); }

void TfrmNMIBMoncnt::query() {
    const QString scode = m_picker->scode();
    if (scode.isEmpty()) {
        ui::fnMsgBox(kMsgAddSiteFirst, kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString yyyymm = m_yearMonth->yyyymm();
    // The counts are read into a local dataset and closed once they have been copied out, so
    // nothing keeps them open between queries.
    remote::DataSet counts;
    // A failed read says why and leaves the calendar as it was.
    if (!runGuarded(kMsgDayCountsFailed, [&] {
            m_store.openDayCounts(counts, g.gsMId, g.gsEcode, scode, yyyymm);
        })) {
        return;
    }
    // Lays out the month only after a successful read. This clears the previous counts and makes
    // the grid match the yyyymm that was queried.
    layOutMonth();
    QMap<int, std::pair<QString, QString>> byDay;
    for (counts.first(); !counts.eof(); counts.next()) {
        // The day of the month is taken from characters 6–7 of pliwdnal. For example, "20240305"
        // gives 5. If two records share a day, QMap::insert keeps the later one.
        byDay.insert(
            counts.asString(QStringLiteral("pliwdnal")).mid(6, 2).toInt(),
            {counts.asString(QStringLiteral("incnt")), counts.asString(QStringLiteral("outcnt"))});
    }
    counts.close();
    const core::MonthGrid grid = core::monthGrid(yyyymm.left(4).toInt(), yyyymm.mid(4, 2).toInt());
    // Only the month's week rows are scanned. Days without a record keep the blank labels left by
    // layOutMonth.
    for (int v = 1; v <= grid.rows; ++v) {
        for (int h = 1; h <= 7; ++h) {
            const auto it = byDay.constFind(grid.dayAt(v, h));
            if (it == byDay.cend()) continue;
            cell(h, v)->lblIn()->setText(QStringLiteral("출근 : ") + it->first);
            cell(h, v)->lblOut()->setText(QStringLiteral("퇴근 : ") + it->second);
        }
    }
}

}  // namespace pomini::monthly
