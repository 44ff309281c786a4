/*
 * Shows the code list screen: three CodePanels side by side, one per list, all on one connection,
 * each owning its data set, grid model and CodeListStore. A panel needs a successful query before
 * any other action. add appends a row with the next free code, and typing in the name box writes
 * into the row's edit buffer. save checks the name through nameHolder before storing, and remove
 * deletes after a confirmation. Each stored save emits saved, on which the screen disconnects the
 * optional base connection, as it also does on close.
 */
#include "settings/inp_base.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "common/forms.h"
#include "common/globals.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "core/text.h"
#include "remote/servers.h"

namespace pomini::settings {
namespace {

const QString kCaption = QStringLiteral("기초관리");
const QString kBanner =
    QStringLiteral(" ※ 근로자등록에서 사용하는 외주업체, 직종, 은행을 등록합니다. ");
const QString kStatus = QStringLiteral(
    " 동일한 명칭은 등록 할 수 없습니다.  / 외주업체 \"직영\"은 삭제/수정 할 수 없습니다.");

}  // namespace

CodePanel::CodePanel(remote::Connection& connection, CodeList list, QWidget* parent)
    : QWidget(parent),
      m_store(connection),
      m_list(std::move(list)),
      m_model(new remote::DataSetModel(&m_rows, this)),
      m_edtSearch(new QLineEdit(this)),
      m_grid(new QTableView(this)),
      m_edtName(new QLineEdit(this)),
      m_btnView(new QPushButton(QStringLiteral("조회"), this)),
      m_btnAdd(new QPushButton(QStringLiteral("추가"), this)),
      m_btnSave(new QPushButton(QStringLiteral("저장"), this)),
      m_btnDel(new QPushButton(QStringLiteral("삭제"), this)) {
    // Object names are the fixed prefixes plus the list suffix, such as btnAddC for the customer
    // panel.
    const QString& s = m_list.suffix;
    setObjectName(QStringLiteral("pnl") + s);
    m_rows.setObjectName(QStringLiteral("cds") + s);
    m_btnView->setObjectName(QStringLiteral("btnView") + s);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd") + s);
    m_btnSave->setObjectName(QStringLiteral("btnSave") + s);
    m_btnDel->setObjectName(QStringLiteral("btnDel") + s);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch") + s);
    m_edtSearch->setPlaceholderText(m_list.searchHint);
    m_edtName->setObjectName(QStringLiteral("edtName") + s);
    m_edtName->setMaxLength(40);
    m_grid->setObjectName(m_list.gridName);
    for (QPushButton* b : {m_btnView, m_btnAdd, m_btnSave, m_btnDel}) b->setAutoDefault(false);

    ui::pBindGrid(m_grid, m_model, {{m_list.nameColumn, m_list.header, 200}}, [this](int row) {
        // Clicking the current row keeps its pending change; any other row drops it, a new row
        // included, before moving.
        if (row == m_rows.recNo()) return;
        // Moving to another row drops the change that was not saved.
        cancelNewRow();
        m_rows.cancel();
        m_rows.setRecNo(row);
        showName();
    });
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* title = new QLabel(m_list.title, this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("background: #4a6f8f; color: white; font-weight: bold; padding: 4px;"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_edtSearch, 1);
    top->addWidget(m_btnView);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(m_list.header, this));
    nameRow->addWidget(m_edtName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnDel);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(title);
    v->addLayout(top);
    v->addWidget(m_grid, 1);
    v->addLayout(nameRow);
    v->addLayout(buttons);

    connect(m_btnView, &QPushButton::clicked, this, [this] { query(); });
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { add(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(m_btnDel, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_edtSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Searching needs loaded, non-empty rows, and a pending new row is dropped before
        // findNearest moves to the closest name.
        if (!checkQueried() || m_rows.isEmpty()) return;
        if (m_rows.state() != remote::DataSet::State::Browse) cancelNewRow();
        m_rows.findNearest({text});
    });
    connect(m_edtName, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_rows.active()) return;
        // The first keystroke puts a browsing row into edit, so the name lives in the edit buffer
        // until save or cancel.
        if (m_rows.state() == remote::DataSet::State::Browse) m_rows.edit();
        m_rows.setValue(m_list.nameColumn, text);
    });
    // Keeps the name box showing the current row whenever the data set moves.
    connect(&m_rows, &remote::DataSet::currentChanged, this, [this] { showName(); });
    m_edtSearch->installEventFilter(this);
}

bool CodePanel::checkQueried() {
    if (m_queried) return true;
    ui::fnMsgBox(kMsgBaseQueryFirst, kCaption);
    return false;
}

void CodePanel::query() {
    m_rows.cancel();
    // A failed open leaves m_queried false, so every other action asks for a query again.
    m_queried = m_store.open(m_rows, m_list, ui::globals().gsMId);
    if (m_queried) {
        m_rows.setIndexFieldNames(m_list.nameColumn);
        m_rows.first();
    }
    showName();
}

void CodePanel::requeryAt(const QString& name) {
    query();
    // After a save, findNearest moves the cursor to the name just stored.
    if (m_queried && !m_rows.isEmpty()) m_rows.findNearest({name});
}

void CodePanel::add() {
    if (!checkQueried()) return;
    QString max;
    if (!ui::pRunGuarded({}, kCaption, [&] { max = m_store.maxCode(m_list, ui::globals().gsMId); })) {
        return;
    }
    // Width 2 with max 99 gives an empty code and the exhausted message naming 99.
    const QString code = nextBaseCode(max, m_list.width);
    if (code.isEmpty()) {
        ui::fnMsgBox(codesExhaustedMessage(m_list.width), kCaption);
        return;
    }
    m_rows.cancel();
    m_rows.append();
    m_rows.setValue(QStringLiteral("member_mid"), ui::globals().gsMId);
    m_rows.setValue(m_list.codeColumn, code);
    // Customers also carry cno, set to the code just as the store's insert does.
    if (isCustomer(m_list)) m_rows.setValue(QStringLiteral("cno"), code);
    m_edtName->clear();
    m_edtName->setFocus();
    ui::pHanEngMode(1, m_edtName);
}

bool CodePanel::cancelNewRow() {
    // True only when a new row was dropped; callers use this to tell a new row from a stored one.
    if (!hasNewRow()) return false;
    m_rows.cancel();
    showName();
    return true;
}

void CodePanel::save() {
    if (!checkQueried()) return;
    const QString mid = m_rows.asString(QStringLiteral("member_mid"));
    // No member_mid on the current row means there is nothing to save, so the pending change is
    // dropped instead.
    if (mid.isEmpty()) {
        ui::fnMsgBox(kMsgBaseAddFirst, kCaption);
        if (!cancelNewRow()) m_rows.cancel();
        showName();
        return;
    }
    const QString name = m_edtName->text().trimmed();
    if (name.isEmpty()) {
        ui::fnMsgBox(kMsgBlankName, kCaption);
        return;
    }
    const QString code = m_rows.asString(m_list.codeColumn);
    // The own-workforce customer cannot be renamed, so its edit is dropped.
    if (isCustomer(m_list) && code == kOwnWorkforce) {
        ui::fnMsgBox(kMsgCannotChange, kCaption);
        m_rows.cancel();
        showName();
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    QString holder;
    if (!ui::pRunGuarded(kMsgBaseSaveFailed, kCaption,
                         [&] { holder = m_store.nameHolder(m_list, g.gsMId, name); })) {
        return;
    }
    // The row's own code holding the typed name, while the row is new or
    // renamed: an earlier save was stored and only its answer was lost.
    const bool changed = hasNewRow() || name != storedName();
    // Worked: new row 0005 is typed as A and stored, but the answer is lost. On retry nameHolder
    // returns 0005 and the row is still new, so the save finishes without a second insert.
    if (!holder.isEmpty() && holder == code && changed) {
        finishSave(name);
        return;
    }
    // Any other holder reports the name as taken, including the row's own code when the name is
    // unchanged. The panel then reloads and returns a stored row to its code.
    if (!holder.isEmpty()) {
        ui::fnMsgBox(kMsgNameTaken, kCaption);
        const bool wasNew = cancelNewRow();
        m_rows.cancel();
        query();
        if (!wasNew && !m_rows.isEmpty()) m_rows.locate(m_list.codeColumn, {code});
        return;
    }
    // A refused statement (a name taken meanwhile) is the save failing; the
    // row keeps its state and the typed name for a retry.
    qint64 rows = 0;
    if (!ui::pRunGuarded(kMsgBaseSaveFailed, kCaption,
                         [&] { rows = m_store.save(m_list, g.gsMId, code, name, g.gsDate); })) {
        return;
    }
    // A save that changed no row counts as a failure too, and the row keeps its state as with a
    // refused statement.
    if (rows <= 0) {
        ui::fnMsgBox(kMsgBaseSaveFailed, kCaption);
        return;
    }
    finishSave(name);
}

QString CodePanel::storedName() const {
    const int column = m_rows.fieldIndex(m_list.nameColumn);
    // Empty for a new row, no current record or an unknown column, so changed then rests on
    // hasNewRow.
    if (hasNewRow() || m_rows.recNo() < 0 || column < 0) return {};
    // The stored row, not the edit buffer the typing changed.
    return m_rows.sourceValue(m_rows.sourceRowAt(m_rows.recNo()), column).toString();
}

void CodePanel::finishSave(const QString& name) {
    // The edit is cancelled before saved is emitted and the rows are reloaded at the stored name.
    ui::fnMsgBox(kMsgBaseSaved, kCaption);
    m_rows.cancel();
    emit saved();
    requeryAt(name);
}

void CodePanel::remove() {
    if (!checkQueried()) return;
    // A pending new row is only dropped; nothing on the server is deleted.
    if (cancelNewRow()) return;
    if (m_rows.isEmpty()) return;
    const QString code = m_rows.asString(m_list.codeColumn);
    if (isCustomer(m_list) && code == kOwnWorkforce) {
        ui::fnMsgBox(kMsgCannotDelete, kCaption);
        m_rows.cancel();
        showName();
        return;
    }
    // Cancelled before asking, so the question shows the stored name rather than one half typed.
    m_rows.cancel();
    showName();
    const QString name = m_rows.asString(m_list.nameColumn);
    if (!ui::fbAsk(name + m_list.deleteQuestion, QStringLiteral("삭제"))) return;
    if (!ui::pRunGuarded(kMsgBaseDeleteFailed, kCaption,
                         [&] { m_store.remove(m_list, ui::globals().gsMId, code); })) {
        return;
    }
    ui::fnMsgBox(kMsgBaseDeleted, kCaption);
    // Reloads so the deleted row leaves the grid.
    query();
}

void CodePanel::showName() {
    // Empty when the data set is not open, as before the first query.
    m_edtName->setText(m_rows.active() ? m_rows.asString(m_list.nameColumn) : QString());
}

bool CodePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edtSearch && event->type() == QEvent::FocusIn) {
        // Each time it gains focus, the search box gets the same input mode that add gives the
        // name box.
        ui::pHanEngMode(1, m_edtSearch);
    }
    return QWidget::eventFilter(watched, event);
}

// base may be null, in which case nothing is released on save or close.
TfrmInpBase::TfrmInpBase(remote::Connection& connection, remote::Connection* base, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_base(base),
      m_customers(new CodePanel(connection, customerList(), this)),
      m_occupations(new CodePanel(connection, occupationList(), this)),
      m_banks(new CodePanel(connection, bankList(), this)) {
    setObjectName(QStringLiteral("frmInpBase"));
    setWindowTitle(kCaption);

    auto* banner = new QLabel(kBanner, this);
    banner->setStyleSheet(QStringLiteral("color: #1d3f66; font-weight: bold; padding: 4px;"));
    QPushButton* btnClose = makeCloseButton();
    auto* status = new QLabel(kStatus, this);
    status->setObjectName(QStringLiteral("stbStatus"));
    status->setFrameShape(QFrame::StyledPanel);
    status->setStyleSheet(QStringLiteral("padding: 3px;"));

    auto* top = new QHBoxLayout;
    top->addWidget(banner, 1);
    top->addWidget(btnClose);
    auto* panels = new QHBoxLayout;
    for (CodePanel* p : {m_customers, m_occupations, m_banks}) {
        panels->addWidget(p, 1);
        // Every stored save in any panel disconnects the base server.
        connect(p, &CodePanel::saved, this, [this] { releaseBase(); });
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(top);
    v->addLayout(panels, 1);
    v->addWidget(status);
    watchSets({&m_customers->rows(), &m_occupations->rows(), &m_banks->rows()});
    resize(sizeHint());
}

QSize TfrmInpBase::sizeHint() const { return {860, 520}; }

void TfrmInpBase::closeEvent(QCloseEvent* event) {
    // Released before the base screen handles the close.
    releaseBase();
    TfrmBaseScreen::closeEvent(event);
}

void TfrmInpBase::cancelNew() {
    // Drops pending new rows in all three panels; edited stored rows are left as they are.
    for (CodePanel* p : {m_customers, m_occupations, m_banks}) p->cancelNewRow();
}

void TfrmInpBase::releaseBase() {
    // The base server is reached again on demand by whoever needs it next.
    if (m_base) m_base->disconnect();
}

}  // namespace pomini::settings
