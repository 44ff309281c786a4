/*
 * Builds a read-only worker lookup screen. The check boxes, spin boxes and date ranges at the top
 * gather the conditions. load() checks them, turns them into a LaborViewFilter through filter()
 * and opens m_set through the store. A table bound through a DataSetModel shows the rows. After
 * each query, buildColumns rebuilds the grid's columns, adding the foreign-worker and disability
 * columns only when the conditions call for them, and setOrder then sorts m_set and moves the
 * matching columns to the left. Check boxes are kept in m_checks and found again by object name,
 * so the names given to addCheck are the keys that filter() and load() read.
 */
#include "workers/nm_labor_view.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "common/excel_export.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "workers/labor_lookup_rules.h"

namespace pomini::workers {
namespace {

const QString kCaption = QStringLiteral("근로자조회");
// Display mask for every date column in the grid; the stored values are plain digits and the mask
// adds the dashes.
const QString kDateMask = QStringLiteral("9999-99-99");
// kOrders and kOrderFields are parallel. Entry i of the order combo sorts m_set by
// kOrderFields[i], so a new order must be added to both lists at the same index. setOrder bounds
// its index by kOrderFields.
const QStringList kOrders{QStringLiteral("근로자 이름"), QStringLiteral("주민등록번호"),
                          QStringLiteral("현장명칭"), QStringLiteral("현장명칭+직종명칭")};
const QStringList kOrderFields{QStringLiteral("lname;ljuno;junochk;sname"),
                               QStringLiteral("ljuno;lname;junochk;sname"),
                               QStringLiteral("sname;lname;ljuno;junochk"),
                               QStringLiteral("sname;oname;lname;ljuno;junochk")};

// The session date wins over the clock, and the clock is used only when the session date is empty.
// The default date ranges, the age limit and the filter's today all come from here, so they agree
// with each other.
QString today() {
    const QString d = ui::globals().gsDate;
    return d.isEmpty() ? ui::fsToday() : d;
}

}  // namespace

TfrmNMLaborView::TfrmNMLaborView(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent), m_store(connection) {
    setObjectName(QStringLiteral("frmNMLaborView"));
    setWindowTitle(kCaption);

    // Top grid: column 0 holds the three pair boxes in rows 0 to 2, and column 1 holds the
    // conditions box spanning those rows.
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    // Number check, state and nationality pairs.
    auto pair = [&](int row, const char* a, const QString& ta, const char* b, const QString& tb,
                    const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* h = new QHBoxLayout(box);
        h->addWidget(addCheck(QLatin1String(a), ta, true));
        h->addWidget(addCheck(QLatin1String(b), tb, true));
        g->addWidget(box, row, 0);
    };
    // All three pairs start with both boxes checked, so a query right after opening passes
    // load()'s at-least-one checks and matches every number check, state and nationality.
    pair(0, "chkJunoOk", QStringLiteral("정상"), "chkJunoErr", QStringLiteral("오류"),
         QStringLiteral("주민등록번호"));
    pair(1, "chkUse", QStringLiteral(" 진행근로자"), "chkEnd", QStringLiteral(" 마감근로자"),
         QStringLiteral("근로자상태"));
    pair(2, "chkNative", QStringLiteral(" 내국인"), "chkForeign", QStringLiteral(" 외국인"),
         QStringLiteral("내/외국인"));

    m_edtName = new QLineEdit(this);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMaxLength(20);
    m_edtName->setMinimumWidth(100);
    m_spnAge = new QSpinBox(this);
    m_spnAge->setObjectName(QStringLiteral("spnAge"));
    // The age limit only counts when chkAge is checked. filter() turns the value into a birth-year
    // bound through ageLimitBirthYear.
    m_spnAge->setRange(0, 99);
    m_spnAge->setValue(60);
    m_spnMonths = new QSpinBox(this);
    m_spnMonths->setObjectName(QStringLiteral("spnMonths"));
    // At least one month; the value counts only when chkMonths is checked.
    m_spnMonths->setRange(1, 99);
    m_spnMonths->setValue(10);
    // m_dates[0] and m_dates[1] are the hire range, and m_dates[2] and m_dates[3] are the leave
    // range. today() is yyyyMMdd, so left(6) keeps year and month, and appending 01 gives the
    // first day of that month for the even ("from") indexes.
    for (int i = 0; i < 4; ++i) {
        m_dates[i] = new ui::DateField(this);
        m_dates[i]->edit()->setObjectName(QStringLiteral("edtDate%1").arg(i));
        m_dates[i]->edit()->setMinimumWidth(86);
        // From the first of the month to today.
        m_dates[i]->setValue(i % 2 == 0 ? today().left(6) + QStringLiteral("01") : today());
    }
    auto* conditions = new QGroupBox(QStringLiteral("조건"), this);
    auto* c = new QGridLayout(conditions);
    // Every box in the conditions group starts unchecked, so none of these conditions narrows the
    // first query.
    c->addWidget(addCheck(QStringLiteral("chkName"), QStringLiteral(" 이름"), false), 0, 0);
    c->addWidget(ui::fieldRow(this, {m_edtName, addCheck(QStringLiteral("chkStart"),
                                                         QStringLiteral("시작"), false)}, true),
                 0, 1);
    c->addWidget(addCheck(QStringLiteral("chkAge"), QStringLiteral(" 나이"), false), 1, 0);
    c->addWidget(ui::fieldRow(this, {m_spnAge, new QLabel(QStringLiteral("세 이상"), this)}, true),
                 1, 1);
    c->addWidget(addCheck(QStringLiteral("chkEmployed"), QStringLiteral(" 현재 재직중"), false), 2, 0);
    c->addWidget(addCheck(QStringLiteral("chkMonths"), QStringLiteral(" 입사일 기준"), false), 0, 2);
    c->addWidget(ui::fieldRow(this, {m_spnMonths,
                                     new QLabel(QStringLiteral("개월 이상(퇴사자 제외)"), this)},
                              true),
                 0, 3);
    c->addWidget(addCheck(QStringLiteral("chkHire"), QStringLiteral(" 입사일"), false), 1, 2);
    c->addWidget(ui::fieldRow(this, {m_dates[0], new QLabel(QStringLiteral("~"), this), m_dates[1]}, true),
                 1, 3);
    c->addWidget(addCheck(QStringLiteral("chkLeave"), QStringLiteral(" 퇴사일"), false), 2, 2);
    c->addWidget(ui::fieldRow(this, {m_dates[2], new QLabel(QStringLiteral("~"), this), m_dates[3]}, true),
                 2, 3);

    // "관리대상" and "장애인" on the last line of the conditions.
    c->addWidget(new QLabel(QStringLiteral("관리대상"), this), 3, 0);
    c->addWidget(addCheck(QStringLiteral("chkManaged"), QStringLiteral(" 관리근로자"), false), 3, 1);
    auto* disabled = new QWidget(this);
    auto* dv = new QHBoxLayout(disabled);
    dv->setContentsMargins(0, 0, 0, 0);
    // The button group makes the three radios exclusive. Index 0 matches all rows, 1 only disabled
    // workers and 2 excludes them, as mapped in filter().
    auto* group = new QButtonGroup(this);
    const QString disTexts[] = {QStringLiteral(" 전체"), QStringLiteral(" 장애인"),
                                QStringLiteral(" 제외")};
    for (int i = 0; i < 3; ++i) {
        m_disability[i] = new QRadioButton(disTexts[i], disabled);
        m_disability[i]->setObjectName(QStringLiteral("rdoDisability%1").arg(i));
        group->addButton(m_disability[i]);
        dv->addWidget(m_disability[i]);
    }
    dv->addStretch(1);
    // One radio must start checked, otherwise filter() falls through to All anyway but the screen
    // would show no choice.
    m_disability[0]->setChecked(true);
    c->addWidget(new QLabel(QStringLiteral("장애인"), this), 3, 2);
    c->addWidget(disabled, 3, 3);
    // The conditions box spans rows 0 to 2 of column 1, beside the three pair boxes, and takes the
    // extra width.
    g->addWidget(conditions, 0, 1, 3, 1);
    g->setColumnStretch(1, 1);

    auto* btnQuery = new QPushButton(QStringLiteral("조회"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto* btnExcel = new QPushButton(QStringLiteral("엑셀저장"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    m_cmbOrder = new QComboBox(this);
    m_cmbOrder->setObjectName(QStringLiteral("cmbOrder"));
    m_cmbOrder->addItems(kOrders);
    // activated fires only on a user's choice, so setOrder setting the combo index from code does
    // not call back into itself.
    connect(m_cmbOrder, &QComboBox::activated, this, [this](int i) { setOrder(i); });
    m_edtSearch = new QLineEdit(this);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    // textEdited fires only on typing, not on programmatic text changes.
    connect(m_edtSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { searchNearest(t); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("정렬"), this));
    buttons->addWidget(m_cmbOrder);
    buttons->addWidget(m_edtSearch);
    buttons->addStretch(1);
    // autoDefault is turned off so that focusing one of these buttons does not take over the
    // Return key; btnQuery is made the default further down.
    for (QPushButton* b : {btnQuery, btnExcel, makeCloseButton(this)}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dbgList"));
    // The model reads m_set directly. Clicking a grid row moves m_set's current record to that
    // row.
    m_model = new remote::DataSetModel(&m_set, this);
    ui::pBindGrid(m_grid, m_model, {}, [this](int row) { m_set.setRecNo(row); });
    // Builds every column, including the foreign and disability ones, so the grid has its full
    // header before the first query.
    buildColumns(true, true);

    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(QStringLiteral("stbCount"));
    m_lblNote = new QLabel(foreignNoteText(), this);
    m_lblNote->setObjectName(QStringLiteral("stbNote"));
    auto* status = new QHBoxLayout;
    for (QLabel* l : {m_lblCount, m_lblNote}) {
        l->setFrameShape(QFrame::StyledPanel);
        status->addWidget(l);
    }
    // Index 1 is the note label, so it takes all spare width and the count label stays at its
    // natural size.
    status->setStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(g);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    layout->addLayout(status);
    watchSets({&m_set});
    setButtons(btnQuery, nullptr, nullptr, nullptr);
    setDefaultButton(btnQuery);
    resize(sizeHint());
}

// Creates a check box owned by the screen and records it in m_checks, where check() looks it up by
// object name.
QCheckBox* TfrmNMLaborView::addCheck(const QString& name, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setChecked(checked);
    m_checks << box;
    return box;
}

// Linear search over the registered check boxes; returns nullptr for an unknown name. filter() and
// load() dereference the result without a test, so every name they pass must be one created in the
// constructor.
QCheckBox* TfrmNMLaborView::check(const QString& objectName) const {
    for (QCheckBox* b : m_checks) {
        if (b->objectName() == objectName) return b;
    }
    return nullptr;
}

// The fixed columns always come first; foreign adds four columns and disability adds one, at the
// end. Model column i is spec i.
void TfrmNMLaborView::buildColumns(bool foreign, bool disability) {
    const QString mask = ui::junoDisplayMask();
    const auto center = Qt::AlignCenter;
    std::vector<remote::ColumnSpec> columns{
        {QStringLiteral("lname"), QStringLiteral("이름"), 70, Qt::AlignLeft | Qt::AlignVCenter, {}, {}, true, true},
        {QStringLiteral("ljuno"), QStringLiteral("주민등록번호"), 110, center, {}, mask},
        {QStringLiteral("junochk"), QStringLiteral("오류"), 40, center},
        {QStringLiteral("sname"), QStringLiteral("현장"), 150},
        {QStringLiteral("cname"), QStringLiteral("외주"), 100},
        {QStringLiteral("oname"), QStringLiteral("직종"), 80},
        {QStringLiteral("linal"), QStringLiteral("입사일"), 80, center, {}, kDateMask},
        {QStringLiteral("lonal"), QStringLiteral("퇴사일"), 80, center, {}, kDateMask},
        {QStringLiteral("dnal"), QStringLiteral("대상일자"), 80, center, {}, kDateMask},
        {QStringLiteral("linal1"), QStringLiteral("계약시작"), 80, center, {}, kDateMask},
        {QStringLiteral("lonal1"), QStringLiteral("계약종료"), 80, center, {}, kDateMask},
        {QStringLiteral("dtname"), QStringLiteral("급여형태"), 60, center},
        {QStringLiteral("lupr"), QStringLiteral("일당"), 80, Qt::AlignRight | Qt::AlignVCenter,
         QStringLiteral("###,###,##0")},
        {QStringLiteral("usename"), QStringLiteral("상태"), 40, center},
        {QStringLiteral("health"), QStringLiteral("건강"), 40, center},
        {QStringLiteral("pension"), QStringLiteral("국민"), 40, center},
        {QStringLiteral("employ"), QStringLiteral("고용"), 40, center},
        {QStringLiteral("addr"), QStringLiteral("주소"), 220},
        {QStringLiteral("lctel"), QStringLiteral("휴대폰"), 100, center},
        {QStringLiteral("lm"), QStringLiteral("관리내용"), 150}};
    if (foreign) {
        columns.push_back({QStringLiteral("foregubn"), QStringLiteral("외국인"), 50, center});
        columns.push_back({QStringLiteral("lipassport"), QStringLiteral("여권번호"), 90});
        columns.push_back({QStringLiteral("nname"), QStringLiteral("국적"), 90});
        columns.push_back({QStringLiteral("stayname"), QStringLiteral("체류자격"), 130});
    }
    if (disability) columns.push_back({QStringLiteral("jgubn"), QStringLiteral("장애인"), 50, center});
    // The model's columns are replaced, not merged, so the widths and header positions below must
    // be applied again after every rebuild.
    m_model->clearColumns();
    for (const auto& s : columns) m_model->addColumn(s);
    QHeaderView* header = m_grid->horizontalHeader();
    // Puts each logical column back at its own visual position, undoing any move made by setOrder,
    // and reapplies the spec width. load() calls setOrder again afterwards when there are rows.
    for (int i = 0; i < int(columns.size()); ++i) {
        header->moveSection(header->visualIndex(i), i);
        m_grid->setColumnWidth(i, columns[i].width);
    }
}

// Reads every control into a LaborViewFilter. Each on/off flag comes from a check box found by
// name, and each value comes from its edit whether or not its flag is set.
LaborViewFilter TfrmNMLaborView::filter() const {
    LaborViewFilter f;
    auto on = [this](const char* name) { return check(QLatin1String(name))->isChecked(); };
    f.junoOk = on("chkJunoOk");
    f.junoError = on("chkJunoErr");
    f.inProgress = on("chkUse");
    f.closed = on("chkEnd");
    f.native = on("chkNative");
    f.foreign = on("chkForeign");
    f.byName = on("chkName");
    f.nameStarts = on("chkStart");
    f.name = m_edtName->text().trimmed();
    f.byAge = on("chkAge");
    // Computed even when chkAge is off; the byAge flag decides whether the store uses it.
    f.ageBirthYear = ageLimitBirthYear(today(), m_spnAge->value());
    f.employed = on("chkEmployed");
    f.byMonths = on("chkMonths");
    f.months = m_spnMonths->value();
    f.byHire = on("chkHire");
    f.hireFrom = m_dates[0]->value();
    f.hireTo = m_dates[1]->value();
    f.byLeave = on("chkLeave");
    f.leaveFrom = m_dates[2]->value();
    f.leaveTo = m_dates[3]->value();
    f.managed = on("chkManaged");
    // A ternary chain over the radios: index 1 gives Disabled, index 2 gives Excluded, and
    // anything else, including index 0, gives All.
    f.disability = m_disability[1]->isChecked()   ? LaborViewFilter::Disability::Disabled
                   : m_disability[2]->isChecked() ? LaborViewFilter::Disability::Excluded
                                                  : LaborViewFilter::Disability::All;
    f.today = today();
    // The session's site code goes into every query.
    f.onlyScode = ui::globals().gsScode;
    return f;
}

// Runs the query. The validations run in order and each one stops at its first failure with its
// own message. The opposite order would only change which message a user sees first.
void TfrmNMLaborView::load() {
    auto on = [this](const char* name) { return check(QLatin1String(name))->isChecked(); };
    if (!on("chkJunoOk") && !on("chkJunoErr")) {
        ui::fnMsgBox(kMsgNeedJunoCheck, kCaption);
        return;
    }
    if (!on("chkUse") && !on("chkEnd")) {
        ui::fnMsgBox(kMsgNeedStateCheck, kCaption);
        return;
    }
    if (!on("chkNative") && !on("chkForeign")) {
        ui::fnMsgBox(kMsgNeedNationCheck, kCaption);
        return;
    }
    // Checking both "currently employed" and a leave-date range is refused outright.
    if (on("chkEmployed") && on("chkLeave")) {
        ui::fnMsgBox(kMsgLeaveAndEmployed, kCaption);
        return;
    }
    // Leave dates together with the months-since-hire condition only warn; the query still runs.
    if (on("chkLeave") && on("chkMonths")) ui::fnMsgBox(kMsgLeaveAndMonths, kCaption);

    const LaborViewFilter f = filter();
    // A failed read says what failed, not that nothing was found, and leaves
    // the list as it was.
    if (!runGuarded(kMsgWorkersQueryFailed, [&] {
            m_store.openView(m_set, ui::globals().gsMId, ui::globals().gsEcode, f);
        }, kCaption)) {
        return;
    }
    // Rebuilt after a successful read and before the empty test, so even an empty result shows the
    // foreign columns only when chkForeign is on, and the disability column unless exclusion
    // (index 2) is chosen.
    buildColumns(on("chkForeign"), !m_disability[2]->isChecked());
    m_lblCount->setText(viewCountText(m_set.recordCount()));
    // On an empty result the count label already reads zero and the order is not reapplied.
    if (m_set.isEmpty()) {
        ui::fnMsgBox(kMsgNothingFound, kCaption);
        return;
    }
    // Reapplies the chosen order, because buildColumns reset the column positions and m_set was
    // reopened unsorted.
    setOrder(m_cmbOrder->currentIndex());
    m_set.first();
    ui::fnMsgBox(kMsgQueried, kCaption);
}

// Index range 0 to 3. Example for index 3: after the reset the columns run lname, ljuno, junochk,
// sname, cname, oname…. Moving sname to 0 gives sname, lname, ljuno, junochk, cname, oname, and
// then moving oname to 1 gives sname, oname, lname, ljuno, junochk, cname, which matches
// kOrderFields[3].
void TfrmNMLaborView::setOrder(int index) {
    if (index < 0 || index >= kOrderFields.size()) return;
    // Keeps the combo in step when setOrder is called from code rather than from the combo.
    m_cmbOrder->setCurrentIndex(index);
    // The leading columns follow the order: number first, or site (and trade) first.
    QHeaderView* header = m_grid->horizontalHeader();
    for (int i = 0; i < m_model->columnCount(); ++i) header->moveSection(header->visualIndex(i), i);
    auto front = [&](const QString& field, int to) {
        // columnOf returns a negative value for a field the current columns lack, and that move is
        // then skipped.
        const int c = m_model->columnOf(field);
        if (c >= 0) header->moveSection(header->visualIndex(c), to);
    };
    if (index == 1) front(QStringLiteral("ljuno"), 0);
    if (index >= 2) front(QStringLiteral("sname"), 0);
    if (index == 3) front(QStringLiteral("oname"), 1);
    // Only an open set can take an index; before the first query only the columns move.
    if (m_set.active()) m_set.setIndexFieldNames(kOrderFields[index]);
}

// Jumps to the record nearest the typed text, with the text as the single key value. Empty text or
// a closed set leaves the position alone.
void TfrmNMLaborView::searchNearest(const QString& text) {
    if (!m_set.active() || text.isEmpty()) return;
    m_set.findNearest({text});
}

// Walks visual positions left to right, maps each to its logical column and skips hidden columns,
// so the titles follow what the user sees after setOrder or any manual drag.
QStringList TfrmNMLaborView::shownTitles() const {
    QStringList titles;
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!m_grid->isColumnHidden(logical)) {
            titles << m_model->headerData(logical, Qt::Horizontal).toString();
        }
    }
    return titles;
}

// Returns the saved file path from fsSaveGridExcel; the result is empty when there is nothing to
// export or no file was written.
QString TfrmNMLaborView::exportExcel() {
    if (!m_set.active() || m_set.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToDo, kCaption);
        return {};
    }
    return ui::fsSaveGridExcel(m_grid, QStringLiteral("근로자조회를 EXCEL 로 저장하시겠습니까?"),
                               kCaption, kMsgExcelDone);
}

}  // namespace pomini::workers
