/*
 * Shows every site's year as three lines per group, 인원, 공수 and 노임 read from the fields prefixed
 * in, w and kum, with the twelve months, the previous year's carry-over, 소계 and 누계 as value
 * columns. load opens the group rows into m_set and the totals into m_totals through m_store, then
 * fill copies both into QTableWidgets, spanning each group's name over its lines; the total grid
 * follows the main grid's horizontal scroll. The selection and the mouse wheel move by whole
 * groups. The queried year and grouping are kept so exportExcel can write an xlsx workbook in its
 * own column order, carry-over first and with no line-label column. Changing the year or grouping
 * closes the result.
 */
#include "wages/nmi_w_year_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "common/excel_export.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "common/xlsx_sheet.h"
#include "remote/display_format.h"

namespace pomini::wages {
namespace {

const QString kCaption = QStringLiteral("현장별 연집계 조회");
// Counts and units with a digit before the point ("0.5"); zero shows empty.
const QString kCountFormat = QStringLiteral("###,###,##0.##");
// The 노임 line's format; shownValue blanks zero before it applies.
const QString kMoneyShown = QStringLiteral("###,###,###,###");
constexpr int kLines = 3;
constexpr int kValueColumns = 15;  // twelve months, 전년이월, 소계, 누계 on screen
constexpr int kFirstValue = 2;     // after the name and the line's label
constexpr int kNameWidth = 150;
constexpr int kLabelWidth = 44;
constexpr int kValueWidth = 78;

// What each of a group's three lines holds.
const char* const kLineLabels[kLines] = {"인원", "공수", "노임"};

// The value heads of the screen: the months, then the carry-over and the sums.
QStringList shownTitles() {
    QStringList t;
    for (int m = 1; m <= 12; ++m) t << QStringLiteral("%1 월").arg(m);
    t << QStringLiteral("전년이월") << QStringLiteral("소계") << QStringLiteral("누계");
    return t;
}

// The value heads of the workbook: the carry-over first.
QStringList valueTitles() {
    QStringList t{QStringLiteral("전년이월")};
    for (int m = 1; m <= 12; ++m) t << QStringLiteral("%1 월").arg(m);
    t << QStringLiteral("소계") << QStringLiteral("누계");
    return t;
}

// The fields of a line in the workbook's order: in (headcount), w (work
// units), kum (gross pay).
QStringList lineFields(const char* prefix) {
    // For "in": in0, in1 … in12, ins, intot, fifteen fields matching valueTitles one to one.
    const QString p = QString::fromLatin1(prefix);
    QStringList f{p + QLatin1Char('0')};
    for (int m = 1; m <= 12; ++m) f << p + QString::number(m);
    f << p + QLatin1Char('s') << p + QStringLiteral("tot");
    return f;
}

// The same in the screen's order.
QStringList shownFields(const char* prefix) {
    QStringList f = lineFields(prefix);
    // Moves the carry-over field from the front to index 12, after the months: in1 … in12, in0,
    // ins, intot, the order of shownTitles.
    f.move(0, 12);
    return f;
}

QString shownValue(const QString& value, const QString& format) {
    // A blank or zero value gives an empty cell: "0.00" shows nothing, "0.5" is formatted.
    if (value.trimmed().isEmpty() || value.toDouble() == 0) return {};
    return remote::formatNumber(value, format);
}

// Indexed like kLineLabels: 인원 reads in, 공수 reads w, 노임 reads kum.
const char* const kLinePrefixes[kLines] = {"in", "w", "kum"};

// Site, customer and trade on separate lines, as far as the grouping goes.
QString groupName(const remote::DataSet& set, Grouping grouping) {
    // Site gives "sname"; site/customer adds a cname line; site/customer/trade adds oname as a
    // third line.
    QStringList lines{set.asString(QStringLiteral("sname"))};
    if (grouping != Grouping::Site) lines << set.asString(QStringLiteral("cname"));
    if (grouping == Grouping::SiteCustomerTrade) lines << set.asString(QStringLiteral("oname"));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

TfrmNMIWYearView::TfrmNMIWYearView(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_year(new QSpinBox(this)),
      m_grouping(new GroupingBox(this)),
      m_grid(new QTableWidget(this)),
      m_totalGrid(new QTableWidget(this)) {
    setObjectName(QStringLiteral("frmNMIWYearView"));
    setWindowTitle(kCaption);
    m_set.setObjectName(QStringLiteral("cdsYearView"));
    m_year->setObjectName(QStringLiteral("spnYear"));
    m_grid->setObjectName(QStringLiteral("dgYear"));
    m_totalGrid->setObjectName(QStringLiteral("dgYearTotal"));
    // The spin box allows 1 to 9999, but load still turns away years that are not four digits.
    m_year->setRange(1, 9999);
    // Starts at the year in the first four characters of the session date.
    m_year->setValue(ui::globals().gsDate.left(4).toInt());

    auto* btnQuery = new QPushButton(QStringLiteral("조회"), this);
    auto* btnExcel = new QPushButton(QStringLiteral("엑셀저장"), this);
    btnQuery->setObjectName(QStringLiteral("Button1"));
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    QPushButton* btnClose = makeCloseButton(this);
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) b->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_grouping);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(QStringLiteral("조회년도"), this));
    bar->addWidget(m_year);
    auto* note = new QLabel(QStringLiteral("해당 년도 내용이 있는 자료만 조회 됩니다."), this);
    note->setStyleSheet(QStringLiteral("color: #1f4e9a;"));
    bar->addWidget(note);
    bar->addStretch(1);
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) bar->addWidget(b);

    for (QTableWidget* g : {m_grid, m_totalGrid}) {
        g->setColumnCount(kFirstValue + kValueColumns);
        // The name head follows the grouping; closeResult renews it when the grouping changes.
        g->setHorizontalHeaderLabels(QStringList{nameTitle(), QString()} + shownTitles());
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Clicks select nothing; the currentCellChanged handler below sets the selection itself.
        g->setSelectionMode(QAbstractItemView::NoSelection);
        g->verticalHeader()->hide();
        g->setColumnWidth(0, kNameWidth);
        g->setColumnWidth(1, kLabelWidth);
        for (int c = 0; c < kValueColumns; ++c) g->setColumnWidth(kFirstValue + c, kValueWidth);
    }
    // The cursor marks a whole group: its three lines.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row < 0) return;
        // Integer division rounds down to the group's first line: row 7 gives 7 / 3 * 3 = 6, so
        // rows 6 to 8 across all seventeen columns are selected.
        const int top = row / kLines * kLines;
        QAbstractItemModel* model = m_grid->model();
        m_grid->selectionModel()->select(
            QItemSelection(model->index(top, 0),
                           model->index(top + kLines - 1, kFirstValue + kValueColumns - 1)),
            QItemSelectionModel::ClearAndSelect);
    });
    // Wheel events over the main grid go to eventFilter, which steps by groups.
    m_grid->viewport()->installEventFilter(this);
    m_totalGrid->horizontalHeader()->hide();
    m_totalGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totalGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for three rows, one total group, with a small margin.
    m_totalGrid->setFixedHeight(kLines * m_totalGrid->verticalHeader()->defaultSectionSize() + 4);
    // With its own bars off, the total grid scrolls only with the main grid, keeping the value
    // columns in line.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_totalGrid->horizontalScrollBar(), &QScrollBar::setValue);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_totalGrid);

    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    // A new year or grouping empties both grids until the next 조회.
    connect(m_year, &QSpinBox::valueChanged, this, [this] { closeResult(); });
    connect(m_grouping, &GroupingBox::changed, this, [this] { closeResult(); });

    watchSets({&m_set});
    setDefaultButton(btnQuery);
    resize(sizeHint());
}

QString TfrmNMIWYearView::nameTitle() const {
    // With no grouping box yet, the head falls back to Site's 현장.
    switch (m_grouping ? m_grouping->grouping() : Grouping::Site) {
        case Grouping::SiteCustomer:
            return QStringLiteral("현장/외주");
        case Grouping::SiteCustomerTrade:
            return QStringLiteral("현장/외주/직종");
        case Grouping::Site:
            break;
    }
    return QStringLiteral("현장");
}

void TfrmNMIWYearView::closeResult() {
    m_set.close();
    m_totals.close();
    for (QTableWidget* g : {m_grid, m_totalGrid}) {
        // Spans from the last fill are cleared along with the rows, and the name head is renewed
        // for the current grouping.
        g->clearSpans();
        g->setRowCount(0);
        g->setHorizontalHeaderItem(0, new QTableWidgetItem(nameTitle()));
    }
}

void TfrmNMIWYearView::fill(QTableWidget* grid, const remote::DataSet& set) {
    const Grouping grouping = m_grouping->grouping();
    grid->setRowCount(set.recordCount() * kLines);
    // Walking the set moves its cursor, hence the cast; the cursor goes back to the first record
    // at the end.
    remote::DataSet& s = const_cast<remote::DataSet&>(set);
    int group = 0;
    for (s.first(); !s.eof(); s.next(), ++group) {
        const int top = group * kLines;
        auto* name = new QTableWidgetItem(groupName(s, grouping).trimmed());
        name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont bold = grid->font();
        bold.setBold(true);
        name->setFont(bold);
        grid->setItem(top, 0, name);
        grid->setSpan(top, 0, kLines, 1);
        for (int line = 0; line < kLines; ++line) {
            auto* label = new QTableWidgetItem(QString::fromUtf8(kLineLabels[line]));
            label->setTextAlignment(Qt::AlignCenter);
            grid->setItem(top + line, 1, label);
            const QStringList fields = shownFields(kLinePrefixes[line]);
            const QString& format = line == 2 ? kMoneyShown : kCountFormat;
            for (int c = 0; c < kValueColumns; ++c) {
                auto* item = new QTableWidgetItem(shownValue(s.asString(fields[c]), format));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The raw value is kept beside the shown text, which is empty for zero.
                item->setData(Qt::UserRole, s.asString(fields[c]));
                // Index 14 is 누계 in the screen's order.
                if (c == kValueColumns - 1) item->setFont(bold);
                grid->setItem(top + line, kFirstValue + c, item);
            }
        }
    }
    s.first();
}

void TfrmNMIWYearView::load() {
    const int year = m_year->value();
    // Only four-digit years pass: 999 or less gets kMsgCheckYear.
    if (QString::number(year).size() != 4) {
        ui::fnMsgBox(kMsgCheckYear, kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    closeResult();
    const Grouping grouping = m_grouping->grouping();
    // When the open fails, nothing is filled and the queried year and grouping stay as they were.
    if (!runGuarded(kMsgQueryFailed, [&] {
            m_store.openYearView(m_set, m_totals, g.gsMId, g.gsEcode, year, grouping);
        })) {
        m_set.close();
        return;
    }
    // Kept for exportExcel, which names and heads the workbook by what was queried.
    m_queriedYear = year;
    m_queriedGrouping = grouping;
    fill(m_grid, m_set);
    fill(m_totalGrid, m_totals);
    // Putting the cursor on row 0 selects the whole first group through the currentCellChanged
    // handler.
    if (!m_set.isEmpty()) m_grid->setCurrentCell(0, 0);
}

int TfrmNMIWYearView::currentGroup() const {
    const int row = m_grid->currentRow();
    // Rows 0 to 2 are group 0, rows 3 to 5 group 1; no current row gives -1.
    return row < 0 ? -1 : row / kLines;
}

void TfrmNMIWYearView::moveGroup(int step) {
    const int groups = m_grid->rowCount() / kLines;
    if (groups == 0) return;
    // With no current group, +1 lands on group 0 and -1 is clamped to it; at the last of four
    // groups, +1 gives 4, clamped to 3.
    const int next = std::clamp(currentGroup() + step, 0, groups - 1);
    m_grid->setCurrentCell(next * kLines, 0);
    m_grid->scrollToItem(m_grid->item(next * kLines, 0), QAbstractItemView::EnsureVisible);
}

// The wheel over the groups moves a group at a time.
bool TfrmNMIWYearView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Wheel down (negative delta) goes to the next group, wheel up to the previous one.
        if (delta != 0) moveGroup(delta < 0 ? 1 : -1);
        // Every wheel event over the grid is consumed, even one with no vertical delta, so the
        // grid never scrolls by wheel itself.
        return true;
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

QString TfrmNMIWYearView::exportExcel() {
    // A closed set means no query since the last change; an open but empty one has nothing to
    // save.
    if (!m_set.active()) {
        ui::fnMsgBox(ui::kMsgQueryFirst, kCaption);
        return {};
    }
    if (m_set.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToSave, kCaption);
        return {};
    }
    const QString path =
        ui::fsExcelPath(QStringLiteral("현장별연집계조회_") + QString::number(m_queriedYear));
    if (!ui::fbAskExcelSave(QStringLiteral("현장별연집계조회를 EXCEL 로 저장하시겠습니까?"), path))
        return {};

    ui::XlsxWorkbook book(path);
    ui::XlsxSheet& sheet = book.addSheet();
    ui::XlsxStyle head;
    head.bold = true;
    head.border = ui::XlsxBorder::Thin;
    head.align = Qt::AlignHCenter | Qt::AlignVCenter;
    head.fill = QColor(0xE8, 0xEC, 0xF0);
    ui::XlsxStyle name;
    name.border = ui::XlsxBorder::Thin;
    name.align = Qt::AlignLeft | Qt::AlignVCenter;
    name.wrap = true;
    // Text format keeps names from being read as numbers.
    name.numberFormat = QStringLiteral("@");
    ui::XlsxStyle count;
    count.border = ui::XlsxBorder::Thin;
    count.align = Qt::AlignRight | Qt::AlignVCenter;
    // The empty third section leaves zeros blank, as on screen; counts keep up to two decimals,
    // money none.
    count.numberFormat = QStringLiteral("#,##0.##;-#,##0.##;");
    ui::XlsxStyle money = count;
    money.numberFormat = QStringLiteral("#,##0;-#,##0;");

    const QString nameHead =
        m_queriedGrouping == Grouping::Site
            ? QStringLiteral("현장")
            : QStringLiteral("현장/") + (m_queriedGrouping == Grouping::SiteCustomer
                                             ? QStringLiteral("외주")
                                             : QStringLiteral("외주/직종"));
    sheet.writeText(0, 0, nameHead, head);
    const QStringList titles = valueTitles();
    // Values start at column 1, with no line-label column, and the heads follow valueTitles with
    // 전년이월 first.
    for (int c = 0; c < kValueColumns; ++c) sheet.writeText(0, 1 + c, titles[c], head);
    sheet.setColumnWidth(0, 0, 24);
    sheet.setColumnWidth(1, kValueColumns, 12);
    // Freezes the head row and the name column.
    sheet.freezePanes(1, 1);

    int row = 1;
    // Group n fills rows 1 + 3n to 3 + 3n: group 0 rows 1 to 3, group 1 rows 4 to 6.
    for (m_set.first(); !m_set.eof(); m_set.next(), row += kLines) {
        // One merged name cell per group, its lines joined by newlines and wrapped by the name
        // style.
        sheet.merge(row, 0, row + kLines - 1, 0, groupName(m_set, m_queriedGrouping), name);
        for (int line = 0; line < kLines; ++line) {
            const QStringList fields = lineFields(kLinePrefixes[line]);
            for (int c = 0; c < kValueColumns; ++c) {
                // In lineFields' order; an empty field becomes 0, which the format shows blank.
                sheet.writeNumber(row + line, 1 + c, m_set.asString(fields[c]).toDouble(),
                                  line == 2 ? money : count);
            }
        }
    }
    // Returns the cursor to the first record, as fill does.
    m_set.first();
    QString error;
    if (!book.save(&error)) {
        ui::fnMsgBox(error, QStringLiteral("EXCEL 저장"), QMessageBox::Ok, QMessageBox::Warning);
        return {};
    }
    ui::fnMsgBox(kMsgYearSaved, QStringLiteral("EXCEL 저장"));
    return path;
}

}  // namespace pomini::wages
