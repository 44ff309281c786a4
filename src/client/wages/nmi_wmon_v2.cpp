/*
 * Shows one site's daily-labour statement ("근로자 일용노무비명세서") for a chosen month, and lets the user
 * edit one worker's row day by day. WmonModel presents the rows of m_wmon. It colours day cells
 * from holiday-based day heads and marks the current row and rows whose junocount exceeds one.
 * Data comes through m_store: query opens the rows, the headcount line and the totals for the
 * picked site and month. openEdit loads one row's days with the wage settings and tax row;
 * recomputeDay reprices a changed day through core::pSumWDay; saveEdit writes the changed days,
 * queries again and returns to the row. The run button rebuilds the month from attendance times
 * through wagerun::runAggregation, and the run stamp read by openEdit travels with the save so
 * that the store can refuse a save over rows a later run rebuilt.
 */
#include "wages/nmi_wmon_v2.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <typeinfo>
#include <QVBoxLayout>

#include "common/excel_export.h"
#include "common/forms.h"
#include "common/globals.h"
#include "common/holiday_store.h"
#include "common/input_mode.h"
#include "common/juno_mask.h"
#include "common/msgbox.h"
#include "common/progress.h"
#include "remote/display_format.h"
#include "remote/remote_error.h"
#include "wagerun/aggregation.h"
#include "workers/hlp_labor_app.h"

namespace pomini::wages {
namespace {

// Used as the title of every message box the screen raises outside the aggregation run.
const QString kCaption = QStringLiteral("근로자 일용노무비명세서");
const QString kMoney = QStringLiteral("###,###,###,##0");
const QString kUnits = QStringLiteral("##0.000");
const QString kFailQuery = QStringLiteral("근로자 일용노무비 자료를 읽지 못했습니다.");
const QString kFailSave = QStringLiteral("저장하지 못했습니다. 변경한 내용은 저장되지 않았습니다.");
const QString kFailCalc = QStringLiteral("금액을 계산하지 못했습니다. 기본설정의 수당/공제 설정을 확인하세요.");
// Status-bar hints shown side by side, each taking half the bar's stretch.
const QString kHintStatus = QStringLiteral(" 출/퇴근 시간으로 집계작업(공수집계) 후 진행하세요.");
const QString kHintForeign = QStringLiteral(
    "외국인 \"체크\"는 주민등록번호 8번째와 근로자등록 외국인 체크가 다를 때 표시됩니다.      ");
// Screen width when the session is bound to one site and the site panel is hidden; otherwise
// sizeHint adds 400 for that panel.
constexpr int kSiteBoundWidth = 1000;
// The edit panel's width while open. Code elsewhere treats any width above kPanelClosedWidth as
// "an edit is open", so the two widths must stay apart.
constexpr int kPanelOpenWidth = 310;
constexpr int kPanelClosedWidth = 10;
// applyColumnChecks derives day d's column as kDayColumn0 + d - 1, so day 1 is column 5 and day 31
// is column 35. The five leading entries of gridColumns must stay in front of the day columns.
constexpr int kDayColumn0 = 5;  // "1" follows 이름, 주민등록번호, 현장, 외주, 직종

// One grid column as declared: field, header title, initial width, initial visibility, alignment
// and display format. The constructor turns each entry into a model column in the same order, so a
// column's index here is its index in the model and the view.
struct GridColumn {
    const char* field;
    const char* title;
    int width;
    bool shown;
    Qt::Alignment align;
    const char* format;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// Built once: 5 leading columns, the 31 day columns "wmwor1" … "wmwor31" (hidden until "일일공수" is
// checked), then 27 tail columns, 63 in all.
const std::vector<GridColumn>& gridColumns() {
    static const std::vector<GridColumn> columns = [] {
        std::vector<GridColumn> c = {
            {"lname", "이름", 60, true, kCentre, ""},
            {"wmjuno", "주민등록번호", 112, true, kCentre, ""},
            {"sname", "현장", 100, false, kLeft, ""},
            {"cname", "외주", 70, true, kLeft, ""},
            {"oname", "직종", 60, true, kLeft, ""},
        };
        // Static, so the const char* pointers stored in the day columns stay valid after the
        // building lambda returns.
        static std::array<QByteArray, 31> fields, titles;
        for (int d = 1; d <= 31; ++d) {
            fields[d - 1] = "wmwor" + QByteArray::number(d);
            titles[d - 1] = QByteArray::number(d);
            c.push_back({fields[d - 1].constData(), titles[d - 1].constData(), 28, false, kRight,
                         "#0.###"});
        }
        const std::vector<GridColumn> tail = {
            {"wmil", "일수", 36, true, kRight, "#,##0"},
            {"wortotal", "총공수", 52, true, kRight, "#,##0.000"},
            {"wmupr", "단가", 70, true, kRight, "###,###,###,##0"},
            {"wmkum", "금액", 80, true, kRight, "###,###,###,##0"},
            {"wmsd1", "수당1", 60, false, kRight, "###,###,###,##0"},
            {"wmsd2", "수당2", 60, false, kRight, "###,###,###,##0"},
            {"wmsd3", "수당3", 60, false, kRight, "###,###,###,##0"},
            {"wmgj1", "공제1", 60, false, kRight, "###,###,###,##0"},
            {"wmgj2", "공제2", 60, false, kRight, "###,###,###,##0"},
            {"wmgj3", "공제3", 60, false, kRight, "###,###,###,##0"},
            {"wmgab", "소득세", 64, true, kRight, "###,###,###,##0"},
            {"wmju", "지방소득세", 64, true, kRight, "###,###,###,##0"},
            {"wmbkum", "건강보험", 64, true, kRight, "###,###,###,##0"},
            {"wmykum", "국민연금", 64, true, kRight, "###,###,###,##0"},
            {"wmgkum", "고용보험", 64, true, kRight, "###,###,###,##0"},
            {"sdtotal", "수당총액", 80, false, kRight, "###,###,###,##0"},
            {"gjtotal", "공제총액", 80, true, kRight, "###,###,###,##0"},
            {"total", "실지급액", 80, true, kRight, "###,###,###,##0"},
            {"linal", "입사일자", 70, false, kCentre, ""},
            {"bname", "은행", 50, false, kLeft, ""},
            {"lbankno", "계좌번호", 100, false, kLeft, ""},
            {"ldepositor", "예금주", 70, false, kLeft, ""},
            {"jgubn", "장애인여부", 36, false, kCentre, ""},
            {"foregubn", "외국인여부", 36, false, kCentre, ""},
            {"lipassport", "여권번호", 60, false, kLeft, ""},
            {"nname", "국적", 70, false, kLeft, ""},
            {"listaygubn", "체류자격", 60, false, kLeft, ""},
        };
        // The tail follows the day columns, so "일수" is column 36.
        c.insert(c.end(), tail.begin(), tail.end());
        return c;
    }();
    return columns;
}

// The columns each check box shows, with their widths.
const std::vector<std::pair<const char*, int>>& checkColumns(int box) {
    // Indexed by check box 0 … 4 without a bound check. Box 0 has no set because applyColumnChecks
    // handles the day columns itself, by month length.
    static const std::vector<std::pair<const char*, int>> sets[5] = {
        {},
        {{"linal", 70}},
        {{"bname", 50}, {"lbankno", 100}, {"ldepositor", 70}},
        {{"jgubn", 36}},
        {{"foregubn", 36}, {"lipassport", 60}, {"nname", 70}, {"listaygubn", 60}},
    };
    return sets[box];
}

// Formatting helpers: money and work units pass through wageText and then the screen's display
// patterns.
QString money(double v) { return remote::formatNumber(wageText(v), kMoney); }
QString units(double v) { return remote::formatNumber(wageText(v), kUnits); }
// Reads a number back from an edit's or label's text through fsTypedNumber, so sums and change
// checks work on what is shown.
double typed(const QString& text) { return fsTypedNumber(text).toDouble(); }

// Cells the model colours keep their colour under the grid's selection, so
// the current row shows whether its worker moved.
class WmonDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Through WmonModel::data, the cells with a background are every cell of the current row
        // (when there is more than one row), the cells of rows marked as moved, and day cells
        // whose head has a valid fill.
        if (index.data(Qt::BackgroundRole).isValid()) option->state &= ~QStyle::State_Selected;
    }
};

}  // namespace

// Field names in grid column order, built once from gridColumns, for code that needs the grid's
// fields without the model.
const QStringList& wmonGridFields() {
    static const QStringList fields = [] {
        QStringList f;
        for (const GridColumn& c : gridColumns()) f << QString::fromLatin1(c.field);
        return f;
    }();
    return fields;
}

// ---------------------------------------------------------------- WmonModel

WmonModel::WmonModel(remote::DataSet* set, QObject* parent) : DataSetModel(set, parent) {}

// Day cells take their background from the heads, so every header and, when there are rows, every
// cell is reported as changed. The row check avoids building indexes for row -1 on an empty set.
void WmonModel::setDayHeads(const WmonDayHeads& heads) {
    m_heads = heads;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Repaints only the previous and the new current row. Values outside the rows, such as -1 before
// any row is current, are skipped.
void WmonModel::setCurrentRow(int row) {
    const int before = m_current;
    m_current = row;
    for (int r : {before, row}) {
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
}

// Maps a column to its day through the field name: "wmwor12" gives 12. Other columns and
// out-of-range columns give 0. This follows the model's column specs, not kDayColumn0.
int WmonModel::dayOf(int column) const {
    if (column < 0 || column >= int(columnSpecs().size())) return 0;
    const QString& f = columnSpecs()[column].field;
    if (!f.startsWith(QLatin1String("wmwor"))) return 0;
    return f.mid(5).toInt();
}

// A row counts as moved when its "junocount" is above 1. A set without that field, or a row
// outside the set, gives false.
bool WmonModel::moved(int row) const {
    const remote::DataSet* set = dataSet();
    const int c = set->fieldIndex(QStringLiteral("junocount"));
    if (c < 0 || row < 0 || row >= set->recordCount()) return false;
    return set->valueAt(row, c).toInt() > 1;
}

// Colour priority: the current row first, then moved rows, then the day's head fill for day
// columns. Any other foreground, and the background of non-day cells in plain rows, fall through
// to the base model.
QVariant WmonModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // With a single row the current-row colours are not used, so a lone moved row still shows
        // yellow.
        const bool many = rowCount() > 1;
        const bool current = many && index.row() == m_current;
        const bool mv = moved(index.row());
        if (current) {
            // Current row: blue with white text when moved, otherwise light blue with the default
            // text colour.
            if (role == Qt::BackgroundRole) return mv ? QColor(Qt::blue) : QColor(166, 202, 240);
            return mv ? QColor(Qt::white) : QVariant();
        }
        if (mv) return role == Qt::BackgroundRole ? QVariant(QColor(Qt::yellow)) : QVariant();
        const int day = dayOf(index.column());
        if (day > 0 && role == Qt::BackgroundRole) return m_heads[day - 1].fill;
    }
    // A day without work units shows empty.
    if (role == Qt::DisplayRole && dayOf(index.column()) > 0 &&
        DataSetModel::data(index, RawValueRole).toDouble() == 0) {
        return QString();
    }
    return DataSetModel::data(index, role);
}

QVariant WmonModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const int day = dayOf(section);
        // Day headers use the same head entry as their cells: its font colour for the text and its
        // fill for the background.
        if (day > 0 && role == Qt::ForegroundRole) return m_heads[day - 1].font;
        if (day > 0 && role == Qt::BackgroundRole) return m_heads[day - 1].fill;
    }
    return DataSetModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------- the screen

TfrmNMIWMonV2::TfrmNMIWMonV2(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_connection(connection),
      m_model(new WmonModel(&m_wmon, this)),
      m_picker(new ui::SitePicker(connection, this, ui::SitePicker::Period::None)) {
    setObjectName(QStringLiteral("frmNMIWMonV2"));
    setWindowTitle(kCaption);
    m_wmon.setObjectName(QStringLiteral("cdsWmon"));
    m_totals.setObjectName(QStringLiteral("cdsWmonT"));

    m_pnlSite = new QWidget(this);
    m_pnlSite->setObjectName(QStringLiteral("pnlSite"));
    m_pnlSite->setFixedWidth(300);
    auto* left = new QVBoxLayout(m_pnlSite);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(ui::headingLabel(QStringLiteral("현장선택"), m_pnlSite));
    m_picker->setParent(m_pnlSite);
    left->addWidget(m_picker, 1);
    // Picking another site, or closing the site list, closes the shown statement so the grid never
    // holds rows of a site other than the picked one.
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] { closeStatement(); });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { closeStatement(); });

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dbgWmon"));
    m_grid->setToolTip(QStringLiteral("더블클릭시 이동사항 조회."));
    // Moving in the grid moves the data set's cursor. The check avoids resetting the cursor when
    // it is already on that row.
    ui::pBindGrid(m_grid, m_model, {}, [this](int row) {
        if (m_wmon.recNo() != row) m_wmon.setRecNo(row);
    });
    // Columns are added in gridColumns order; the width and visibility loop below, dayOf and
    // kDayColumn0 all rely on that order.
    for (const GridColumn& c : gridColumns()) {
        remote::ColumnSpec spec{QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width,
                                c.align, QString::fromLatin1(c.format)};
        // Registration numbers use the session's display mask, and entry dates get a dash mask
        // over their eight digits.
        if (spec.field == QLatin1String("wmjuno")) spec.displayMask = ui::junoDisplayMask();
        if (spec.field == QLatin1String("linal")) spec.displayMask = QStringLiteral("9999-99-99");
        if (spec.field == QLatin1String("lname")) spec.bold = true;
        m_model->addColumn(spec);
    }
    for (int i = 0; i < int(gridColumns().size()); ++i) {
        m_grid->setColumnWidth(i, gridColumns()[i].width);
        m_grid->setColumnHidden(i, !gridColumns()[i].shown);
    }
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->setItemDelegate(new WmonDelegate(m_grid));
    // The highlight follows the data set's cursor, and an open moves panel follows the new row.
    connect(&m_wmon, &remote::DataSet::currentChanged, this, [this](int row) {
        m_model->setCurrentRow(row);
        if (m_pnlLabor && m_pnlLabor->isVisible()) showMoves();
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { showMoves(); });

    m_pnlMain = new QWidget(this);
    auto* right = new QVBoxLayout(m_pnlMain);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(buildTop());
    right->addWidget(m_grid, 1);
    right->addWidget(buildTotals());

    // The edit panel sits in the layout to the right of the main panel. The moves panel is not
    // added to any layout: it floats over the screen, placed by showMoves and dragged through
    // eventFilter.
    m_pnlUpdate = buildEditPanel();
    m_pnlLabor = buildMovesPanel();

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    auto* hint1 = new QLabel(kHintStatus, status);
    auto* hint2 = new QLabel(kHintForeign, status);
    hint2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(hint1, 1);
    status->addWidget(hint2, 1);

    auto* panels = new QHBoxLayout;
    panels->setSpacing(4);
    panels->addWidget(m_pnlSite);
    panels->addWidget(m_pnlMain, 1);
    panels->addWidget(m_pnlUpdate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(panels, 1);
    layout->addWidget(status);

    watchSets({&m_wmon});
    setDefaultButton(m_btnQuery);
    // For a session bound to one site the picker still runs but its panel is hidden, matching the
    // narrower sizeHint.
    if (ui::globals().gHyunchk) m_pnlSite->hide();
    // Sets the day colours and the day-column visibility for the starting month before any rows
    // are loaded.
    rebuildDayHeads();
    // Starts with the edit panel collapsed to kPanelClosedWidth and its contents hidden.
    closeEdit();
    resize(sizeHint());
    m_picker->query();
}

QSize TfrmNMIWMonV2::sizeHint() const {
    return {ui::globals().gHyunchk ? kSiteBoundWidth : kSiteBoundWidth + 400, 700};
}

QWidget* TfrmNMIWMonV2::buildTop() {
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    m_yearMonth = new ui::YearMonthEdit(ui::globals().gsDate, top);
    // A new month drops the shown rows and recomputes the day heads, which depend on the month's
    // holidays and length.
    connect(m_yearMonth, &ui::YearMonthEdit::changed, this, [this] {
        closeStatement();
        rebuildDayHeads();
    });
    m_cbSearch = new QComboBox(top);
    m_cbSearch->setObjectName(QStringLiteral("cbSearch"));
    m_cbSearch->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순"),
                          QStringLiteral("현장/외주/직종/이름"),
                          QStringLiteral("현장/외주/직종/주민번호")});
    m_edtSearch = new QLineEdit(top);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_edtSearch->setFixedWidth(110);
    // Switching the order clears the search text. The search box is shown only for the name and
    // registration-number orders, whose first key is what the user types.
    connect(m_cbSearch, &QComboBox::currentIndexChanged, this, [this] {
        m_edtSearch->clear();
        m_edtSearch->setVisible(m_cbSearch->currentIndex() < 2);
        applyOrder();
        if (m_edtSearch->isVisible()) {
            m_edtSearch->setFocus();
            // Names are typed in Korean, numbers in digits.
            ui::pHanEngMode(m_cbSearch->currentIndex() == 0 ? 1 : 0, m_edtSearch);
        }
    });
    // Searches again on every keystroke.
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& t) { search(t); });

    // Box i controls checkColumns(i). Box 0 controls the day columns.
    const char* const checks[] = {" 일일공수", " 입사일자", " 은행/계좌/예금주", " 장애인여부",
                                  " 외국인여부"};
    for (int i = 0; i < 5; ++i) {
        m_chk[i] = new QCheckBox(QString::fromUtf8(checks[i]), top);
        m_chk[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i));
        // Every toggle reapplies all column choices, since applyColumnChecks always sets the whole
        // grid.
        connect(m_chk[i], &QCheckBox::toggled, this, [this] { applyColumnChecks(); });
    }

    m_btnQuery = new QPushButton(QStringLiteral("조회"), top);
    m_btnQuery->setObjectName(QStringLiteral("Button1"));
    m_btnRun = new QPushButton(QStringLiteral("집계작업"), top);
    m_btnRun->setObjectName(QStringLiteral("Button2"));
    m_btnRun->setToolTip(QStringLiteral("출/퇴근 시간으로 공수를 집계합니다."));
    m_btnEdit = new QPushButton(QStringLiteral("수정"), top);
    m_btnEdit->setObjectName(QStringLiteral("Button3"));
    m_btnAdd = new QPushButton(QStringLiteral("근로자 추가"), top);
    m_btnAdd->setObjectName(QStringLiteral("AdvGlowButton1"));
    m_btnExcel = new QPushButton(QStringLiteral("엑셀저장"), top);
    m_btnExcel->setObjectName(QStringLiteral("btnExcel"));
    QPushButton* close = makeCloseButton(top);
    close->setObjectName(QStringLiteral("bbtnClose"));
    connect(m_btnQuery, &QPushButton::clicked, this, [this] { query(); });
    connect(m_btnRun, &QPushButton::clicked, this, [this] { runAggregation(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { openEdit(); });
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addWorkers(); });
    connect(m_btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });

    m_lblInwon = new QLabel(top);
    m_lblInwon->setObjectName(QStringLiteral("lblIInwon"));
    QFont bold = m_lblInwon->font();
    bold.setBold(true);
    m_lblInwon->setFont(bold);
    // The headcount line wraps rather than widening the bar.
    m_lblInwon->setWordWrap(true);

    // The month and order, the buttons, the column choices: three rows, so
    // that the bar keeps its widths beside the site list and the edit panel
    // in the narrowest work area.
    auto* rows = new QVBoxLayout(top);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(m_yearMonth);
    row1->addSpacing(8);
    row1->addWidget(new QLabel(QStringLiteral("순서/검색"), top));
    row1->addWidget(m_cbSearch);
    row1->addWidget(m_edtSearch);
    row1->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Auto-default is off so a button with focus does not take over the Enter key.
    for (QPushButton* b : {m_btnQuery, m_btnRun, m_btnEdit, m_btnAdd, m_btnExcel, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* row2 = new QHBoxLayout;
    for (QCheckBox* c : m_chk) row2->addWidget(c);
    row2->addSpacing(12);
    row2->addWidget(m_lblInwon, 1);
    rows->addLayout(row1);
    rows->addLayout(buttons);
    rows->addLayout(row2);
    return top;
}

QWidget* TfrmNMIWMonV2::buildTotals() {
    m_pnlTotals = new QFrame(this);
    m_pnlTotals->setObjectName(QStringLiteral("pnlTotal"));
    static_cast<QFrame*>(m_pnlTotals)->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(m_pnlTotals);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    auto* head = new QLabel(QStringLiteral("현장계"), m_pnlTotals);
    head->setAlignment(Qt::AlignCenter);
    head->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // The "현장계" heading spans both the title row and the value row.
    grid->addWidget(head, 0, 0, 2, 1);
    // Each value label is named "lbl_" plus its field in the totals set. fillTotals and totalLabel
    // find labels only by that name, so a field added here needs no other wiring.
    const char* const fields[][2] = {
        {"wmincal", "총인원"},   {"wmilcal", "총일수"},  {"worcal", "총공수"},
        {"wmkumcal", "총금액"},  {"gabcal", "소득세"},   {"jucal", "지방소득세"},
        {"bkumcal", "건강보험"}, {"ykumcal", "국민보험"}, {"gkumcal", "고용보험"},
        {"sdtocal", "노임총액"}, {"gjtocal", "공제총액"}, {"tocal", "실지급액"}};
    int col = 1;
    for (const auto& f : fields) {
        auto* title = new QLabel(QString::fromUtf8(f[1]), m_pnlTotals);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("background: #dde6ee;"));
        auto* value = new QLabel(m_pnlTotals);
        value->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(f[0]));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Twelve of them beside the site list fit the narrowest work area.
        value->setMinimumWidth(60);
        grid->addWidget(title, 0, col);
        grid->addWidget(value, 1, col);
        ++col;
    }
    return m_pnlTotals;
}

// Returns null when no total label has that field.
QLabel* TfrmNMIWMonV2::totalLabel(const QString& field) const {
    return m_pnlTotals->findChild<QLabel*>(QStringLiteral("lbl_") + field);
}

QFrame* TfrmNMIWMonV2::buildEditPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlUpdate"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(4, 4, 4, 4);
    m_lblName = new QLabel(panel);
    m_lblName->setObjectName(QStringLiteral("lblName"));
    m_lblName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_lblJuno = new QLabel(panel);
    m_lblJuno->setObjectName(QStringLiteral("lblJuno"));
    auto* who = new QHBoxLayout;
    who->addWidget(m_lblName);
    who->addWidget(m_lblJuno, 1);
    col->addLayout(who);

    auto* days = new QWidget;
    auto* dayGrid = new QGridLayout(days);
    dayGrid->setContentsMargins(0, 0, 0, 0);
    dayGrid->setHorizontalSpacing(2);
    dayGrid->setVerticalSpacing(1);
    const char* const heads[] = {"날짜", "공수", "단가", "금액", "소득세"};
    for (int c = 0; c < 5; ++c) {
        auto* h = new QLabel(QString::fromUtf8(heads[c]), days);
        h->setAlignment(Qt::AlignCenter);
        h->setStyleSheet(QStringLiteral("background: #dde6ee;"));
        dayGrid->addWidget(h, 0, c);
    }
    auto* unitsOnly =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3})?")), this);
    auto* amountOnly =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]{0,15}")), this);
    // Day d sits in grid row d under the heading row; the sum row follows day 31 in row 32.
    for (int d = 1; d <= 31; ++d) {
        const int i = d - 1;
        m_lbl[i] = new QLabel(days);
        m_lbl[i]->setObjectName(QStringLiteral("lbl%1").arg(d));
        m_dbw[i] = new QLineEdit(days);
        m_dbw[i]->setObjectName(QStringLiteral("dbw%1").arg(d));
        m_dbw[i]->setValidator(unitsOnly);
        m_dbw[i]->setAlignment(Qt::AlignRight);
        m_dbw[i]->setFixedWidth(44);
        m_dbu[i] = new QLineEdit(days);
        m_dbu[i]->setObjectName(QStringLiteral("dbu%1").arg(d));
        m_dbu[i]->setValidator(amountOnly);
        m_dbu[i]->setAlignment(Qt::AlignRight);
        m_dbu[i]->setFixedWidth(64);
        m_dbk[i] = new QLabel(days);
        m_dbk[i]->setObjectName(QStringLiteral("dbk%1").arg(d));
        m_dbb[i] = new QLabel(days);
        m_dbb[i]->setObjectName(QStringLiteral("dbb%1").arg(d));
        for (QLabel* l : {m_dbk[i], m_dbb[i]}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
        }
        // The date label and the two edits are watched, and their "day" property tells eventFilter
        // which day an event concerns. The amount and tax labels are not watched.
        for (QWidget* w : std::initializer_list<QWidget*>{m_lbl[i], m_dbw[i], m_dbu[i]}) {
            w->installEventFilter(this);
            w->setProperty("day", d);
        }
        dayGrid->addWidget(m_lbl[i], d, 0);
        dayGrid->addWidget(m_dbw[i], d, 1);
        dayGrid->addWidget(m_dbu[i], d, 2);
        dayGrid->addWidget(m_dbk[i], d, 3);
        dayGrid->addWidget(m_dbb[i], d, 4);
        m_dayRows[i] = m_lbl[i];
    }
    auto* sumHead = new QLabel(QStringLiteral("합계"), days);
    sumHead->setAlignment(Qt::AlignCenter);
    m_dbwt = new QLabel(days);
    m_dbwt->setObjectName(QStringLiteral("dbwt"));
    m_dbkt = new QLabel(days);
    m_dbkt->setObjectName(QStringLiteral("dbkt"));
    m_dbbt = new QLabel(days);
    m_dbbt->setObjectName(QStringLiteral("dbbt"));
    dayGrid->addWidget(sumHead, 32, 0);
    dayGrid->addWidget(m_dbwt, 32, 1);
    dayGrid->addWidget(m_dbkt, 32, 3);
    dayGrid->addWidget(m_dbbt, 32, 4);
    for (QLabel* l : {m_dbwt, m_dbkt, m_dbbt}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    }
    // The 31 day rows scroll inside the panel so the form and buttons below stay visible.
    auto* scroll = new QScrollArea(panel);
    scroll->setWidget(days);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    col->addWidget(scroll, 1);

    auto* form = new QGridLayout;
    m_edtUpr = new ui::AmountEdit(panel);
    m_edtUpr->setObjectName(QStringLiteral("edtUpr"));
    m_edtB = new ui::AmountEdit(panel);
    m_edtB->setObjectName(QStringLiteral("edtB"));
    m_edtY = new ui::AmountEdit(panel);
    m_edtY->setObjectName(QStringLiteral("edtY"));
    m_edtG = new ui::AmountEdit(panel);
    m_edtG->setObjectName(QStringLiteral("edtG"));
    const std::pair<const char*, ui::AmountEdit*> fields[] = {
        {"기본단가", m_edtUpr}, {"건강보험", m_edtB}, {"국민연금", m_edtY}, {"고용보험", m_edtG}};
    int r = 0;
    for (const auto& [title, edit] : fields) {
        edit->setValidator(amountOnly);
        form->addWidget(ui::fieldLabel(QString::fromUtf8(title), panel), r, 0);
        form->addWidget(edit, r, 1);
        ++r;
    }
    // When checked, saveEdit sends the base rate and sets laborRate even if the rate did not
    // change ("일급으로도 저장").
    m_chkLabor = new QCheckBox(QStringLiteral("근로자 등록"), panel);
    m_chkLabor->setObjectName(QStringLiteral("chkLabor"));
    auto* note = new QLabel(QStringLiteral("일급으로도 저장"), panel);
    auto* openRegister = ui::smallButton(QStringLiteral("…"), QStringLiteral("근로자 등록 화면"), panel);
    openRegister->setObjectName(QStringLiteral("btnLaborRegister"));
    connect(openRegister, &QPushButton::clicked, this, [this] { openWorkerRegister(); });
    form->addWidget(ui::fieldRow(panel, {m_chkLabor, note, openRegister}, true), r, 0, 1, 2);
    col->addLayout(form);

    m_btnSave = new QPushButton(QStringLiteral("저장"), panel);
    m_btnSave->setObjectName(QStringLiteral("Button4"));
    auto* btnClose = new QPushButton(QStringLiteral("닫기"), panel);
    btnClose->setObjectName(QStringLiteral("Button5"));
    for (QPushButton* b : {m_btnSave, btnClose}) b->setAutoDefault(false);
    connect(m_btnSave, &QPushButton::clicked, this, [this] { saveEdit(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { closeEdit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(btnClose);
    col->addLayout(buttons);
    return panel;
}

QFrame* TfrmNMIWMonV2::buildMovesPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlLabor"));
    panel->setFrameShape(QFrame::Box);
    // Filled background so the floating panel paints over the grid beneath it.
    panel->setAutoFillBackground(true);
    panel->resize(420, 220);
    // Lets the user drag the panel, handled in eventFilter.
    panel->installEventFilter(this);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(6, 4, 6, 6);
    auto* head = new QLabel(QStringLiteral(" 이동사항 관리"), panel);
    head->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_lblMoves = new QLabel(panel);
    m_lblMoves->setObjectName(QStringLiteral("lblLabor"));
    m_gridMoves = new QTableView(panel);
    m_gridMoves->setObjectName(QStringLiteral("dbgLabor"));
    m_movesModel = new remote::DataSetModel(&m_moves, this);
    ui::pBindGrid(m_gridMoves, m_movesModel,
                  {{QStringLiteral("sname"), QStringLiteral("현장"), 130},
                   {QStringLiteral("cname"), QStringLiteral("외주"), 80},
                   {QStringLiteral("oname"), QStringLiteral("직종"), 60},
                   {QStringLiteral("wmil"), QStringLiteral("일수"), 40, kRight,
                    QStringLiteral("#,##0")},
                   {QStringLiteral("wortotal"), QStringLiteral("공수"), 56, kRight,
                    QStringLiteral("#,##0.000")}});
    m_lblMovesSum = new QLabel(panel);
    m_lblMovesSum->setObjectName(QStringLiteral("lblLaborSum"));
    m_lblMovesSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* btn = new QPushButton(QStringLiteral("닫기"), panel);
    btn->setObjectName(QStringLiteral("BitBtn1"));
    btn->setAutoDefault(false);
    // Closing only hides the panel; its data set stays open until the next showMoves.
    connect(btn, &QPushButton::clicked, panel, &QWidget::hide);
    col->addWidget(head);
    col->addWidget(m_lblMoves);
    col->addWidget(m_gridMoves, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_lblMovesSum, 1);
    bottom->addWidget(btn);
    col->addLayout(bottom);
    panel->hide();
    return panel;
}

// Reloads only the site list; rows are loaded by query.
void TfrmNMIWMonV2::load() { m_picker->query(); }

// Month length from the yyyymm text, so a February in a leap year gives 29. An invalid month text
// gives 31, showing every day.
int TfrmNMIWMonV2::daysInMonth() const {
    const QString ym = m_yearMonth->yyyymm();
    const QDate first(ym.left(4).toInt(), ym.mid(4, 2).toInt(), 1);
    return first.isValid() ? first.daysInMonth() : 31;
}

// Reads the month's holiday flags through HolidayStore, turns them into per-day font and fill
// colours, pushes those to the model and then reapplies the day-column visibility.
void TfrmNMIWMonV2::rebuildDayHeads() {
    const QString ym = m_yearMonth->yyyymm();
    QString flags;
    ui::HolidayStore(m_connection).loadMonth(ui::globals().gsMId, ym, flags);
    m_heads = fsWmonDayHeads(ym, flags);
    m_model->setDayHeads(m_heads);
    applyColumnChecks();
}

// A day column is shown only when "일일공수" is checked and the day exists in the month: a 30-day
// month keeps day 31's column (35) hidden. Columns of the other boxes are found by field name.
void TfrmNMIWMonV2::applyColumnChecks() {
    const int last = daysInMonth();
    for (int d = 1; d <= 31; ++d) {
        const int c = kDayColumn0 + d - 1;
        const bool show = m_chk[0]->isChecked() && d <= last;
        m_grid->setColumnHidden(c, !show);
        if (show) m_grid->setColumnWidth(c, 28);
    }
    for (int box = 1; box < 5; ++box) {
        for (const auto& [field, width] : checkColumns(box)) {
            const int c = m_model->columnOf(QString::fromLatin1(field));
            m_grid->setColumnHidden(c, !m_chk[box]->isChecked());
            if (m_chk[box]->isChecked()) m_grid->setColumnWidth(c, width);
        }
    }
}

// Sort keys per order choice. The index is bounded to 0 … 3, so no selection (-1) sorts by name. A
// closed set is left alone, and query calls this again after opening.
void TfrmNMIWMonV2::applyOrder() {
    static const char* const orders[] = {
        "lname;wmjuno", "wmjuno", "wmscode;wmsucode;wmccode;wmocode;lname;wmjuno",
        "wmscode;wmsucode;wmccode;wmocode;wmjuno"};
    if (!m_wmon.active()) return;
    m_wmon.setIndexFieldNames(QString::fromLatin1(orders[qBound(0, m_cbSearch->currentIndex(), 3)]));
}

// Moves the cursor to the nearest match on the current sort's first field. An empty text leaves
// the cursor where it is.
void TfrmNMIWMonV2::search(const QString& text) {
    if (!m_wmon.active() || m_wmon.isEmpty() || text.isEmpty()) return;
    m_wmon.findNearest({text});
}

// Empties the grid, totals and headcount line and hides the moves panel. An edit is closed only
// when the panel is open, judged by its width.
void TfrmNMIWMonV2::closeStatement() {
    m_wmon.close();
    m_totals.close();
    m_lblInwon->clear();
    fillTotals();
    if (m_pnlLabor) m_pnlLabor->hide();
    if (m_pnlUpdate && m_pnlUpdate->width() > kPanelClosedWidth) closeEdit();
}

// Formats each total label by field. The money fields use the money pattern, "worcal" shows up to
// two decimals, and the rest (headcount and days) use "#,##0". Labels go blank while the totals
// set is closed or empty.
void TfrmNMIWMonV2::fillTotals() {
    static const char* const money[] = {"wmkumcal", "gabcal",  "jucal",   "bkumcal", "ykumcal",
                                        "gkumcal",  "sdtocal", "gjtocal", "tocal"};
    for (QLabel* l : m_pnlTotals->findChildren<QLabel*>()) {
        if (!l->objectName().startsWith(QLatin1String("lbl_"))) continue;
        const QString f = l->objectName().mid(4);
        if (!m_totals.active() || m_totals.isEmpty()) {
            l->clear();
            continue;
        }
        QString format = QStringLiteral("#,##0");
        for (const char* m : money) {
            if (f == QLatin1String(m)) format = kMoney;
        }
        if (f == QLatin1String("worcal")) format = QStringLiteral("###,###,###,##0.##");
        l->setText(remote::formatNumber(m_totals.asString(f), format));
    }
}

// Needs a six-character month and a picked site. The day heads are rebuilt first, so holiday flags
// read here match the rows.
void TfrmNMIWMonV2::query() {
    const QString ym = m_yearMonth->yyyymm();
    if (ym.size() != 6) return;
    const QString scode = m_picker->scode();
    if (scode.isEmpty()) {
        ui::fnMsgBox(QStringLiteral("현장추가 후 작업할 수 있습니다."), kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    rebuildDayHeads();
    // If opening fails, the screen is cleared, so old rows do not stay beside a failed query.
    if (!m_store.openStatement(m_wmon, g.gsMId, g.gsEcode, scode, ym)) {
        closeStatement();
        ui::fnMsgBox(kFailQuery, kCaption, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The order is applied after opening because applyOrder ignores a closed set. The cursor then
    // moves to the first row, and the highlight is set for it.
    applyOrder();
    m_wmon.first();
    m_model->setCurrentRow(m_wmon.recNo());
    runGuarded(kFailQuery, [&] {
        m_lblInwon->setText(fsHeadcountLine(m_store.headcount(g.gsMId, g.gsEcode, scode, ym)));
    });
    m_store.openTotals(m_totals, g.gsMId, g.gsEcode, scode, ym);
    fillTotals();
    m_grid->setFocus();
}

// The question box decides the source: Yes builds from terminal times, No from corrected times,
// and Cancel or closing the box does nothing.
void TfrmNMIWMonV2::runAggregation() {
    const QString scode = m_picker->scode();
    const QString ym = m_yearMonth->yyyymm();
    if (scode.isEmpty() || ym.size() != 6) {
        ui::fnMsgBox(kMsgNothingToDo, kCaption);
        return;
    }
    const auto answer = ui::fnMsgBox(fsRunQuestion(ym), kCaptionRun,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                     QMessageBox::Question);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
    // An open edit is closed before the run replaces the month's rows.
    if (m_pnlUpdate->width() > kPanelClosedWidth) closeEdit();
    const ui::SessionGlobals& g = ui::globals();
    wagerun::RunRequest request;
    request.member = g.gsMId;
    request.site = scode;
    request.yyyymm = ym;
    request.source =
        answer == QMessageBox::Yes ? wagerun::TimeSource::Terminal : wagerun::TimeSource::Corrected;
    request.user = g.gsUser;
    request.company = g.gsEcode;
    request.showJuno = g.gbJunoView;
    wagerun::RunResult result;
    bool done = false;
    {
        // The progress display and the disabled run button last only for this block. The button is
        // enabled again whether the run succeeds or throws.
        ui::MainRunProgress progress;
        progress.show(0, 1, QStringLiteral("자료 여는 중"));
        m_btnRun->setEnabled(false);
        try {
            result = wagerun::runAggregation(
                m_connection, request,
                [&progress](int d, int total, const QString& text) { progress.show(d, total, text); });
            done = true;
        } catch (const std::exception& e) {
            // The run's own refusals (another run of the month in progress)
            // are plain remote errors with a text for the user.
            if (typeid(e) == typeid(remote::RemoteError)) {
                ui::fnMsgBox(static_cast<const remote::RemoteError&>(e).message(), kCaptionRun,
                             QMessageBox::Ok, QMessageBox::Warning);
            } else {
                ui::pScreenError(e, kMsgRunFailed, kCaptionRun);
            }
        }
        m_btnRun->setEnabled(true);
    }
    // After a failure the message has already been shown and the old rows stay on screen.
    if (!done) return;
    if (result.nothingToDo) {
        ui::fnMsgBox(kMsgNothingToDo, kCaptionRun);
        return;
    }
    ui::fnMsgBox(kMsgRunDone, kCaptionRun);
    // Queries again so the grid shows the rows the run wrote.
    query();
}

// The five fields that identify a statement row: registration number, site, sucode, outsourcer and
// trade. Loading, saving and relocating after a save all use this key.
WmonKey TfrmNMIWMonV2::currentKey() const {
    return {m_wmon.asString(QStringLiteral("wmjuno")), m_wmon.asString(QStringLiteral("wmscode")),
            m_wmon.asString(QStringLiteral("wmsucode")), m_wmon.asString(QStringLiteral("wmccode")),
            m_wmon.asString(QStringLiteral("wmocode"))};
}

void TfrmNMIWMonV2::openEdit() {
    if (m_pnlLabor) m_pnlLabor->hide();
    if (!m_wmon.active() || m_wmon.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToDo, kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString ym = m_yearMonth->yyyymm();
    const WmonKey key = currentKey();
    WageMonth loaded;
    core::TaxRow tax;
    core::ColumnRow settings;
    QString runSeen;
    // All four reads run in one guarded call, and the members are filled only after all four
    // succeed, so a failed read leaves any earlier edit state untouched.
    const bool ok = runGuarded(kFailQuery, [&] {
        settings = m_store.loadSettings(g.gsMId);
        tax = m_store.loadTaxRow(ym);
        loaded = m_store.loadDays(g.gsMId, g.gsEcode, ym, key);
        runSeen = m_store.runStamp(g.gsMId, g.gsEcode, key.scode, ym);
    });
    if (!ok) return;
    // The run stamp seen now travels with the save, so the store can detect a run that rebuilt the
    // rows in between.
    m_editRunSeen = runSeen;
    m_editKey = key;
    m_editMonth = ym;
    m_editName = m_wmon.asString(QStringLiteral("lname"));
    m_settings = settings;
    m_tax = tax;
    m_loaded = loaded;
    // m_loaded keeps the rows as stored, and recomputeDay starts from it. m_days is the working
    // copy that the save writes.
    m_days = loaded;
    m_changed.fill(false);
    m_oldWor = m_oldUpr = 0;
    m_lblName->setText(m_editName);
    m_lblJuno->setText(ui::fsJunoShown(key.juno));
    m_loadedUpr = m_wmon.asString(QStringLiteral("wmupr"));
    m_edtUpr->setValue(m_loadedUpr);
    m_edtB->setValue(m_wmon.asString(QStringLiteral("wmbkum")));
    m_edtY->setValue(m_wmon.asString(QStringLiteral("wmykum")));
    m_edtG->setValue(m_wmon.asString(QStringLiteral("wmgkum")));
    m_chkLabor->setChecked(false);
    const int last = daysInMonth();
    // Days past the month's end are hidden. Each date label reads "YYYY-MM-DD" in its day head's
    // font colour.
    for (int d = 1; d <= 31; ++d) {
        const int i = d - 1;
        const bool inMonth = d <= last;
        for (QWidget* w : std::initializer_list<QWidget*>{m_lbl[i], m_dbw[i], m_dbu[i], m_dbk[i],
                                                          m_dbb[i]}) {
            w->setVisible(inMonth);
        }
        m_lbl[i]->setText(ym.left(4) + QLatin1Char('-') + ym.mid(4, 2) + QLatin1Char('-') +
                          QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
        m_lbl[i]->setStyleSheet(QStringLiteral("color: %1;").arg(m_heads[i].font.name()));
        showDay(d);
    }
    sumDays();
    // The grid and site list are disabled while editing, so the row under edit cannot change
    // underneath it.
    m_pnlMain->setEnabled(false);
    m_pnlSite->setEnabled(false);
    m_pnlUpdate->setFixedWidth(kPanelOpenWidth);
    // Shows only the panel's direct children; closeEdit hides the same set.
    for (QWidget* w : m_pnlUpdate->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->show();
    // Through eventFilter, focus on day 1 records it as the day being edited.
    m_dbw[0]->setFocus();
}

// Fills one day's fields from the working copy: units, rate, amount ("wdkum") and tax ("wdgab").
void TfrmNMIWMonV2::showDay(int day) {
    const int i = day - 1;
    const WageDay& d = m_days[i];
    m_dbw[i]->setText(units(d.wage.at("wdwor1")));
    m_dbu[i]->setText(money(d.wage.at("wdupr")));
    m_dbk[i]->setText(money(d.wage.at("wdkum")));
    m_dbb[i]->setText(money(d.wage.at("wdgab")));
}

// Sums what the day fields show, over the month's days only, so hidden day 31 of a short month
// never counts.
void TfrmNMIWMonV2::sumDays() {
    double w = 0, k = 0, b = 0;
    for (int i = 0; i < daysInMonth(); ++i) {
        w += typed(m_dbw[i]->text());
        k += typed(m_dbk[i]->text());
        b += typed(m_dbb[i]->text());
    }
    m_dbwt->setText(units(w));
    m_dbkt->setText(money(k));
    m_dbbt->setText(money(b));
}

// Remembers which field of which day is being edited, along with both of its values at entry. For
// the rate, the text is changed to fsTypedNumber's form for editing.
void TfrmNMIWMonV2::dayEntered(int day, bool rate) {
    const int i = day - 1;
    m_editDay = day;
    m_editRate = rate;
    if (rate) m_dbu[i]->setText(fsTypedNumber(m_dbu[i]->text()));
    m_oldWor = typed(m_dbw[i]->text());
    m_oldUpr = typed(m_dbu[i]->text());
    QLineEdit* edit = rate ? m_dbu[i] : m_dbw[i];
    // Selecting is deferred to the event loop, after the focus change has finished.
    QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
}

void TfrmNMIWMonV2::dayLeft(int day, bool rate) {
    // A focus-out for a field other than the one recorded at entry is ignored.
    if (day != m_editDay || rate != m_editRate) return;
    m_editDay = 0;
    const int i = day - 1;
    const double now = typed(rate ? m_dbu[i]->text() : m_dbw[i]->text());
    const double before = rate ? m_oldUpr : m_oldWor;
    // A day is recomputed only when the number changed: 1 to 1.5 recomputes, but 1 to "1.000"
    // compares equal and does not.
    if (now != before) recomputeDay(day);
    // The rate goes back to money format whether or not it changed.
    if (rate) m_dbu[i]->setText(money(typed(m_dbu[i]->text())));
    m_oldWor = m_oldUpr = 0;
    sumDays();
}

// Reprices one day from the rate and units shown: typed as 150000 and 1.5 they are passed as
// "150000;1.5" for the fields "wdupr;wdwor1".
void TfrmNMIWMonV2::recomputeDay(int day) {
    const int i = day - 1;
    const QString values = fsTypedNumber(m_dbu[i]->text()) + QLatin1Char(';') +
                           fsTypedNumber(m_dbw[i]->text());
    // From the stored row (or a blank one), as the day stands in the database.
    WageDay result = m_loaded[i];
    try {
        core::pSumWDay(result.wage, "wdupr;wdwor1", values.toStdString(), core::SuppliedAmounts{},
                       m_tax, m_settings);
    } catch (const std::exception&) {
        // On failure the working copy and the changed flag stay as they were, while the edits keep
        // what was typed.
        ui::fnMsgBox(kFailCalc, kCaption, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    m_days[i] = result;
    m_changed[i] = true;
    m_dbk[i]->setText(money(result.wage.at("wdkum")));
    m_dbb[i]->setText(money(result.wage.at("wdgab")));
}

void TfrmNMIWMonV2::saveEdit() {
    // Does nothing unless an edit is open.
    if (m_editKey.juno.isEmpty()) return;
    // A field still being edited is left first, so its recomputation counts.
    if (m_editDay > 0) dayLeft(m_editDay, m_editRate);
    const ui::SessionGlobals& g = ui::globals();
    StatementSave s;
    s.mid = g.gsMId;
    s.ecode = g.gsEcode;
    s.yyyymm = m_editMonth;
    s.user = g.gsUser;
    s.key = m_editKey;
    s.runSeen = m_editRunSeen;
    QStringList newDates;
    for (int d = 1; d <= daysInMonth(); ++d) {
        const int i = d - 1;
        if (!m_changed[i]) continue;
        const double w = typed(m_dbw[i]->text());
        const bool existed = m_loaded[i].exists;
        // A changed day with no units, no rate and no stored units has nothing to write, and is
        // skipped.
        if (w == 0 && typed(m_dbu[i]->text()) == 0 && m_loaded[i].wage.at("wdwor1") == 0) continue;
        DaySave day;
        day.date = m_editMonth + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
        day.existed = existed;
        // A stored day whose units became 0 is deleted. Days without a stored row are gathered in
        // newDates for the check of rows elsewhere.
        day.remove = existed && w == 0;
        day.wage = m_days[i].wage;
        if (!existed) newDates << day.date;
        s.days.push_back(day);
    }
    const QString upr = ui::amountValue(m_edtUpr->value());
    // The base rate is sent only when it differs from the loaded one, unless the worker-register
    // box forces it below. The three insurance amounts are always sent.
    if (upr != ui::amountValue(m_loadedUpr)) s.upr = upr;
    s.bkum = ui::amountValue(m_edtB->value());
    s.ykum = ui::amountValue(m_edtY->value());
    s.gkum = ui::amountValue(m_edtG->value());
    s.laborRate = m_chkLabor->isChecked();
    if (s.laborRate) s.upr = upr;
    QStringList replaced;
    QString refused;
    const bool ok = runGuarded(kFailSave, [&] {
        // The rows elsewhere are read before the save. Their list feeds the message shown after
        // saving.
        replaced = m_store.rowsElsewhere(s.mid, s.ecode, s.key, newDates);
        try {
            m_store.save(s);
        } catch (const StatementRebuilt& e) {
            refused = e.message();
        }
    });
    if (!ok) return;
    // Rebuilt by a run meanwhile: nothing was written; the panel closes on
    // the rows as the run left them.
    if (!refused.isEmpty()) {
        ui::fnMsgBox(refused, kCaption, QMessageBox::Ok, QMessageBox::Warning);
    } else {
        ui::fnMsgBox(fsSavedMessage(replaced), kCaption);
    }
    // Copied because closeEdit clears m_editKey. After the new query, the cursor returns to the
    // edited row if it still exists.
    const WmonKey key = m_editKey;
    closeEdit();
    query();
    if (m_wmon.active()) {
        m_wmon.locate(QStringLiteral("wmjuno;wmscode;wmsucode;wmccode;wmocode"),
                      {key.juno, key.scode, key.sucode, key.ccode, key.ocode});
    }
}

// Clears the edit state and collapses the panel. m_loaded and m_days keep their contents, but
// every edit path first checks m_editKey, which is now empty.
void TfrmNMIWMonV2::closeEdit() {
    m_editDay = 0;
    m_editKey = {};
    m_editMonth.clear();
    m_changed.fill(false);
    m_oldWor = m_oldUpr = 0;
    for (QWidget* w : m_pnlUpdate->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->hide();
    m_pnlUpdate->setFixedWidth(kPanelClosedWidth);
    m_pnlMain->setEnabled(true);
    m_pnlSite->setEnabled(true);
}

// Lists the current worker's rows of the month by registration number, and totals their days and
// work units.
void TfrmNMIWMonV2::showMoves() {
    if (!m_wmon.active() || m_wmon.isEmpty()) return;
    const ui::SessionGlobals& g = ui::globals();
    const QString juno = m_wmon.asString(QStringLiteral("wmjuno"));
    if (!m_store.openMoves(m_moves, g.gsMId, g.gsEcode, m_yearMonth->yyyymm(), juno)) {
        ui::fnMsgBox(kFailQuery, kCaption, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    m_lblMoves->setText(m_wmon.asString(QStringLiteral("lname")) + QStringLiteral(" (") +
                        ui::fsJunoShown(juno) + QLatin1Char(')'));
    double days = 0, work = 0;
    for (int r = 0; r < m_moves.recordCount(); ++r) {
        days += m_moves.valueAt(r, m_moves.fieldIndex(QStringLiteral("wmil"))).toDouble();
        work += m_moves.valueAt(r, m_moves.fieldIndex(QStringLiteral("wortotal"))).toDouble();
    }
    m_lblMovesSum->setText(QStringLiteral("계   일수 ") + wageText(days) + QStringLiteral("   공수 ") +
                           units(work));
    // The panel is placed only when it first appears. A panel the user dragged stays put while it
    // follows the current row.
    if (!m_pnlLabor->isVisible()) {
        m_pnlLabor->move(320, 125);
        m_pnlLabor->show();
        m_pnlLabor->raise();
    }
}

void TfrmNMIWMonV2::addWorkers() {
    const QString scode = m_picker->scode();
    if (scode.isEmpty()) {
        ui::fnMsgBox(QStringLiteral("현장추가 후 작업할 수 있습니다."), kCaption);
        return;
    }
    workers::TfrmHlpLaborApp dialog(m_connection, scode, this);
    // The rows are queried again only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted) query();
}

void TfrmNMIWMonV2::openWorkerRegister() {
    // If no screen is registered under that name, nothing happens.
    const ui::ScreenEntry* entry = ui::findScreen(QStringLiteral("TfrmNmiLabor"));
    if (!entry) return;
    ui::pRunApp(entry->create, entry->formName, QStringLiteral("근로자 등록"));
}

// Returns the path from fsSaveGridExcel, or empty when there are no rows to export.
QString TfrmNMIWMonV2::exportExcel() {
    if (m_pnlLabor) m_pnlLabor->hide();
    if (!m_wmon.active() || m_wmon.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToDo, kCaption);
        return {};
    }
    const QString base = fsWmonFileBase(m_yearMonth->yyyymm(), m_picker->sname());
    return ui::fsSaveGridExcel(m_grid, kAskWmonExcel, base, kMsgSaveDone);
}

void TfrmNMIWMonV2::explainDay(int day) {
    // Works only while an edit is open, for a day of the month that has a stored row.
    if (m_editKey.juno.isEmpty() || day < 1 || day > daysInMonth()) return;
    if (!m_loaded[day - 1].exists) {
        ui::fnMsgBox(kMsgNoDayRow, kCaption);
        return;
    }
    const QString date = m_editMonth + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    QJsonObject explanation;
    try {
        explanation = wagerun::explainDay(m_connection, ui::globals().gsMId,
                                          ui::globals().gsEcode, m_editKey.scode, date,
                                          m_editKey.juno);
    } catch (const std::exception& e) {
        ui::pScreenError(e, kMsgExplainFailed, kCaption);
        return;
    }
    // An empty explanation means the day has no arrival record behind it.
    if (explanation.isEmpty()) {
        // A day entered by hand has no arrival the run worked from.
        ui::fnMsgBox(kMsgNoArrival, kCaption);
        return;
    }
    // The indented JSON is kept in m_lastExplanation and shown in a read-only, non-modal dialog
    // that deletes itself when closed.
    m_lastExplanation =
        QString::fromUtf8(QJsonDocument(explanation).toJson(QJsonDocument::Indented));
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("frmExplainDay"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("계산 내역 - ") + m_lbl[day - 1]->text() + QLatin1Char(' ') +
                           m_editName);
    auto* text = new QPlainTextEdit(m_lastExplanation, dialog);
    text->setReadOnly(true);
    auto* close = new QPushButton(QStringLiteral("닫기"), dialog);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* col = new QVBoxLayout(dialog);
    col->addWidget(text, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    col->addLayout(row);
    dialog->resize(520, 600);
    dialog->show();
}

bool TfrmNMIWMonV2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pnlLabor) {
        // The cast is used only after the event type checks below confirm a mouse event.
        auto* me = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            // A press stores the cursor's offset from the panel's position. Moving with the left
            // button held keeps that offset, so the panel follows the cursor without jumping. Both
            // events are consumed.
            m_dragFrom = me->globalPosition().toPoint() - m_pnlLabor->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton)) {
            m_pnlLabor->move(me->globalPosition().toPoint() - m_dragFrom);
            return true;
        }
        return TfrmBaseScreen::eventFilter(watched, event);
    }
    // Watched objects without a "day" property give 0 and pass straight on to the base filter.
    const int day = watched->property("day").toInt();
    if (day > 0 && day <= 31 && !m_editKey.juno.isEmpty()) {
        const bool rate = watched == m_dbu[day - 1];
        const bool unitsField = watched == m_dbw[day - 1];
        // Focus events are passed on after being handled, so the edits still get them. The context
        // menu on a date label or edit is consumed, with its one action opening the day's
        // calculation details.
        if (event->type() == QEvent::FocusIn && (rate || unitsField)) {
            dayEntered(day, rate);
        } else if (event->type() == QEvent::FocusOut && (rate || unitsField)) {
            dayLeft(day, rate);
        } else if (event->type() == QEvent::ContextMenu) {
            QMenu menu;
            QAction* explain = menu.addAction(QStringLiteral("계산 내역 보기"));
            if (menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos()) == explain) {
                explainDay(day);
            }
            return true;
        }
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

}  // namespace pomini::wages
