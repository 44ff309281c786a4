/*
 * Builds the two-list chooser and moves rows between two client-side data sets: the left set holds
 * the queried workers, the right set holds copies of the chosen ones. Each grid's current row is
 * pushed into its set through the pBindGrid callback, and the buttons, double-clicks, title
 * clicks, sort choice and search box all act on those sets. The left order comes from the sort
 * choice or a left title click. The right order comes from a right title click when one was made,
 * else from the sort choice. The owning dialog fills both sets and then calls queried.
 */
#include "common/labor_chooser.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "common/base_screen.h"
#include "common/globals.h"
#include "common/input_mode.h"

namespace pomini::ui {
namespace {

// Parallel to kSortFields: combo item i orders the left list by field i, so the two lists must
// keep the same length and order.
const QStringList kSortTexts{QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순"),
                             QStringLiteral("계약만료일자순"), QStringLiteral("현장 코드순")};
const QStringList kSortFields{QStringLiteral("lname"), QStringLiteral("ljuno"),
                              QStringLiteral("lonal1"), QStringLiteral("lscode")};
const QColor kGreen(0x00, 0x80, 0x00);

// Closed and managed workers in green.
class SourceDelegate : public QStyledItemDelegate {
public:
    SourceDelegate(remote::DataSet* set, QObject* parent)
        : QStyledItemDelegate(parent), m_set(set) {}

protected:
    // The field indexes are looked up on every paint, so a set without laboruse or lmag, or a row
    // past its end, is simply drawn without colour.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int use = m_set->fieldIndex(QStringLiteral("laboruse"));
        const int mag = m_set->fieldIndex(QStringLiteral("lmag"));
        if (use < 0 || mag < 0 || index.row() >= m_set->recordCount()) return;
        if (LaborChooser::greenRow(m_set->valueAt(index.row(), use).toString(),
                                   m_set->valueAt(index.row(), mag).toString())) {
            // Model row numbers are read as set row numbers, so the colour follows the set's
            // current order.
            option->palette.setColor(QPalette::Text, kGreen);
        }
    }

private:
    remote::DataSet* m_set;
};

QTableView* makeGrid(QWidget* parent, const QString& name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    // Selected rows white on navy, whether or not the list has the focus.
    grid->setStyleSheet(QStringLiteral(
        "QTableView { selection-background-color: navy; selection-color: white; }"
        "QTableView:!active { selection-background-color: navy; selection-color: white; }"));
    return grid;
}

QPushButton* moveButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Keeps the arrow buttons from becoming the dialog's default button when they take focus.
    b->setAutoDefault(false);
    b->setFixedWidth(40);
    return b;
}

// Rows of `grid` that are selected, or else its current row.
QList<int> chosenRows(QTableView* grid) {
    QList<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty() && grid->currentIndex().isValid()) rows << grid->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

bool LaborChooser::greenRow(const QString& laboruse, const QString& lmag) {
    // Either flag at "1" is enough; values such as "0", empty or "2" leave the row in the normal
    // colour.
    return laboruse == QLatin1String("1") || lmag == QLatin1String("1");
}

LaborChooser::LaborChooser(bool rightDoubleClickRemoves, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlChooser"));
    m_sourceGrid = makeGrid(this, QStringLiteral("dbgLeft"));
    m_targetGrid = makeGrid(this, QStringLiteral("dbgRight"));
    m_sourceModel = new remote::DataSetModel(&m_source, this);
    m_targetModel = new remote::DataSetModel(&m_target, this);
    // Computed once, so a change of the viewing right shows only in choosers built after it.
    const QString mask = junoDisplayMask();
    pBindGrid(m_sourceGrid, m_sourceModel,
                  {{QStringLiteral("ljuno"), QStringLiteral("주민등록번호"), 110,
                    Qt::AlignLeft | Qt::AlignVCenter, {}, mask},
                   {QStringLiteral("lname"), QStringLiteral("이 름"), 80},
                   {QStringLiteral("gubn"), QStringLiteral("구분"), 44, Qt::AlignCenter},
                   {QStringLiteral("lscode"), QStringLiteral("현장코드"), 70},
                   {QStringLiteral("lonal1"), QStringLiteral("계약만료일"), 80,
                    Qt::AlignCenter, {}, QStringLiteral("9999-99-99")}},
                  [this](int row) { m_source.setRecNo(row); });
    // Site code and contract end stay hidden but can still order the list through the sort choice.
    m_sourceGrid->setColumnHidden(3, true);
    m_sourceGrid->setColumnHidden(4, true);
    // Parented to the grid, so the delegate lives as long as the grid that uses it.
    m_sourceGrid->setItemDelegate(new SourceDelegate(&m_source, m_sourceGrid));
    m_sourceGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_sourceGrid->horizontalHeader()->setSectionsMovable(true);
    pBindGrid(m_targetGrid, m_targetModel,
                  {{QStringLiteral("tm_ljuno"), QStringLiteral("주민등록번호"), 110,
                    Qt::AlignLeft | Qt::AlignVCenter, {}, mask},
                   {QStringLiteral("tm_lname"), QStringLiteral("이 름"), 80}},
                  [this](int row) { m_target.setRecNo(row); });
    m_targetGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_btnAdd = moveButton(QStringLiteral(">"), QStringLiteral("btnAdd"), this);
    m_btnAddAll = moveButton(QStringLiteral(">>"), QStringLiteral("btnAddAll"), this);
    m_btnRemove = moveButton(QStringLiteral("<"), QStringLiteral("btnRemove"), this);
    m_btnRemoveAll = moveButton(QStringLiteral("<<"), QStringLiteral("btnRemoveAll"), this);
    m_btnAddAll->setEnabled(false);
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addSelected(); });
    connect(m_btnRemove, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(m_btnRemoveAll, &QPushButton::clicked, this, [this] { removeAll(); });

    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("cmbSort"));
    m_sort->addItems(kSortTexts);
    // activated fires only on a user choice, so setting the index from code does not call back
    // into setSortChoice.
    connect(m_sort, &QComboBox::activated, this, [this](int i) { setSortChoice(i); });
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& t) { searchNearest(t); });
    m_btnQuery = new QPushButton(QStringLiteral("조회"), this);
    m_btnQuery->setObjectName(QStringLiteral("btnQuery"));
    m_btnQuery->setAutoDefault(false);
    connect(m_btnQuery, &QPushButton::clicked, this, &LaborChooser::queryRequested);

    connect(m_sourceGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { sortSourceByColumn(c); });
    connect(m_targetGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { sortTargetByColumn(c); });
    // A double-click with nothing selected adds nothing, so empty space in the grid cannot move a
    // row.
    connect(m_sourceGrid, &QTableView::doubleClicked, this, [this] {
        if (m_sourceGrid->selectionModel()->hasSelection()) addSelected();
    });
    if (rightDoubleClickRemoves) {
        connect(m_targetGrid, &QTableView::doubleClicked, this, [this] {
            if (m_targetGrid->selectionModel()->hasSelection()) removeSelected();
        });
    }

    auto* top = new QHBoxLayout;
    top->addWidget(m_sort);
    top->addWidget(m_search, 1);
    top->addWidget(m_btnQuery);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_btnAdd, m_btnAddAll, m_btnRemove, m_btnRemoveAll}) buttons->addWidget(b);
    buttons->addStretch(1);
    m_lists = new QHBoxLayout;
    m_lists->addWidget(m_sourceGrid, 1);
    m_lists->addLayout(buttons);
    m_lists->addWidget(m_targetGrid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(m_lists, 1);
}

void LaborChooser::setTargetColumns(std::initializer_list<remote::ColumnSpec> extra,
                                    std::initializer_list<Copy> copies) {
    // Each extra column is appended after number and name, so its width goes to the last column at
    // the time it is added.
    for (const remote::ColumnSpec& c : extra) {
        m_targetModel->addColumn(c);
        m_targetGrid->setColumnWidth(m_targetModel->columnCount() - 1, c.width);
    }
    m_copies = copies;
    // The right list carries more columns: it gets the room.
    m_lists->setStretch(2, 2);
}

void LaborChooser::addSelected() {
    if (!m_source.active() || !m_target.active() || m_source.isEmpty()) return;
    // The four copies every chosen row takes; the dialog's own copies are added after them and may
    // overwrite the same target fields.
    QList<Copy> copies{{QStringLiteral("tm_ljuno"), QStringLiteral("ljuno")},
                       {QStringLiteral("tm_lname"), QStringLiteral("lname")},
                       {QStringLiteral("tm_lsecno"), QStringLiteral("lsecno")},
                       {QStringLiteral("tm_ldumy"), QStringLiteral("ldumy")}};
    copies += m_copies;
    const int ljuno = m_source.fieldIndex(QStringLiteral("ljuno"));
    for (int row : chosenRows(m_sourceGrid)) {
        if (row >= m_source.recordCount()) continue;
        const QString juno = m_source.valueAt(row, ljuno).toString();
        // The resident number is the duplicate key: a worker already on the right is skipped, so
        // pressing ">" twice adds nothing the second time.
        if (m_target.locate(QStringLiteral("tm_ljuno"), {juno})) continue;
        m_target.append();
        for (const Copy& c : copies) {
            m_target.setValue(c.target, m_source.valueAt(row, m_source.fieldIndex(c.source)));
        }
        // Each row is posted before the next is appended, and the right list is reordered once
        // after the loop.
        m_target.post();
    }
    orderTarget();
}

void LaborChooser::removeSelected() {
    if (!m_target.active() || m_target.isEmpty()) return;
    const int ljuno = m_target.fieldIndex(QStringLiteral("tm_ljuno"));
    // Numbers are gathered before any deletion, because deleting shifts the rows: with rows 1 and
    // 3 selected, removing row 1 first would turn the old row 3 into row 2.
    QStringList numbers;
    for (int row : chosenRows(m_targetGrid)) {
        if (row < m_target.recordCount()) numbers << m_target.valueAt(row, ljuno).toString();
    }
    for (const QString& n : numbers) {
        if (m_target.locate(QStringLiteral("tm_ljuno"), {n})) m_target.deleteRecord();
    }
    m_targetGrid->clearSelection();
}

void LaborChooser::removeAll() {
    if (!m_target.active()) return;
    while (!m_target.isEmpty()) {
        // Always deletes the first row until none are left, so no row index is held across a
        // deletion.
        m_target.first();
        m_target.deleteRecord();
    }
}

void LaborChooser::orderTarget() {
    if (!m_target.active()) return;
    QString order = m_targetOrder;
    // With no right title click, choice 1 orders by number and every other choice orders by name,
    // then number.
    if (order.isEmpty()) {
        order = m_sort->currentIndex() == 1 ? QStringLiteral("tm_ljuno")
                                            : QStringLiteral("tm_lname;tm_ljuno");
    }
    m_target.setIndexFieldNames(order);
}

void LaborChooser::setSortChoice(int index) {
    if (index < 0 || index >= kSortFields.size()) return;
    // Sets the combo as well, so a left title click that calls here also updates the visible
    // choice.
    m_sort->setCurrentIndex(index);
    // A new choice ends any order that a right title click set.
    m_targetOrder.clear();
    if (m_source.active()) m_source.setIndexFieldNames(kSortFields[index]);
    orderTarget();
}

void LaborChooser::sortSourceByColumn(int column) {
    // The column is a logical index from the model's specs; the header's visual index may differ
    // because the left sections are movable.
    if (column < 0 || column >= int(m_sourceModel->columnSpecs().size())) return;
    const QString field = m_sourceModel->columnSpecs()[column].field;
    QHeaderView* header = m_sourceGrid->horizontalHeader();
    header->moveSection(header->visualIndex(column), 0);
    const int choice = kSortFields.indexOf(field);
    // A field in the choice list, such as lname, goes through setSortChoice so the combo and the
    // right list follow; any other field, such as gubn, orders only the left list.
    if (choice >= 0) {
        setSortChoice(choice);
    } else if (m_source.active()) {
        m_source.setIndexFieldNames(field);
    }
}

void LaborChooser::sortTargetByColumn(int column) {
    if (column < 0 || column >= int(m_targetModel->columnSpecs().size())) return;
    // Kept until the next sort choice or query, so rows added later still land in this order.
    m_targetOrder = m_targetModel->columnSpecs()[column].field;
    orderTarget();
}

void LaborChooser::searchNearest(const QString& text) {
    // Names and numbers are typed in Korean mode, site codes in Latin.
    pHanEngMode(m_sort->currentIndex() == 3 ? 0 : 1, m_search);
    if (!m_source.active() || text.isEmpty()) return;
    // Searches the current left order, so the text must match the field chosen for sorting.
    m_source.findNearest({text});
}

void LaborChooser::queried() {
    m_targetOrder.clear();
    // Choice 0 also clears any right title order and orders the left list by name.
    setSortChoice(0);
    m_search->clear();
}

}  // namespace pomini::ui
