/*
 * Runs a code-lookup dialog. TfrmHlpOne loads rows from a named query or from SQL into its data
 * set and shows the fields named in its arguments as grid columns. The user can jump to a row by
 * typing, filter by text, reorder by clicking a title, or add a new code through an input form.
 * choose copies fields of the current row into receivers named as "Form.Component" strings or
 * given as targets, then closes the set. pHelpCodeC allows one lookup at a time and runs it
 * modally on the total connection when that is connected, else on the member connection.
 */
#include "common/hlp_one.h"

#include "common/juno_mask.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/grid.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"

namespace pomini::ui {
namespace {

const QString kProvider = QStringLiteral("dstpHOne");
const QString kCustomerCaption = QStringLiteral("거래처정보");

// Live dialogs: raised in the constructor, lowered in the destructor, read by isOpen.
int g_openLookups = 0;

QStringList splitList(const QString& text) {
    // Empty parts are kept so parallel lists stay aligned by index: titles "코드;;명" give three
    // entries, and the third title still belongs to the third field.
    return text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

}  // namespace

TfrmHlpOne::TfrmHlpOne(remote::Connection& connection, HelpCodeArgs args, QWidget* parent)
    : QDialog(parent),
      m_connection(connection),
      m_args(std::move(args)),
      m_model(new remote::DataSetModel(&m_set, this)),
      m_dgrdOne(new QTableView(this)),
      m_edtSearch(new QLineEdit(this)),
      m_chkString(new QCheckBox(QStringLiteral("문자열 검색"), this)),
      m_btnAdd(new QPushButton(QStringLiteral("추 가"), this)),
      m_btnSelect(new QPushButton(QStringLiteral("선 택"), this)),
      m_btnCancel(new QPushButton(QStringLiteral("취 소"), this)) {
    ++g_openLookups;
    setObjectName(QStringLiteral("frmHlpOne"));
    setWindowTitle(QStringLiteral("조회"));
    m_set.setObjectName(QStringLiteral("cdsHOne"));
    m_dgrdOne->setObjectName(QStringLiteral("dgrdOne"));
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_btnAdd->setToolTip(QStringLiteral("선택"));
    m_btnSelect->setToolTip(QStringLiteral("선택"));
    m_btnCancel->setToolTip(QStringLiteral("작업종료"));
    for (QPushButton* b : {m_btnAdd, m_btnSelect, m_btnCancel}) b->setAutoDefault(false);
    m_dgrdOne->setModel(m_model);
    pInitGrid(m_dgrdOne);
    m_dgrdOne->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dgrdOne->verticalHeader()->hide();

    // The string-search box only appears for the caption "거래처정보", whose dialog is also wider, 470
    // instead of 400.
    const bool customer = m_args.inputCaption == kCustomerCaption;
    m_chkString->setVisible(customer);
    // The add button only appears when an input form name is given.
    m_btnAdd->setVisible(!m_args.inputFormName.isEmpty());

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("찾아보기"), this));
    searchRow->addWidget(m_edtSearch, 1);
    searchRow->addWidget(m_chkString);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnSelect);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_dgrdOne, 1);
    layout->addLayout(buttons);
    resize(customer ? 470 : 400, 420);

    // Column lists: "a/b;c" marks the code fields before the "/".
    QString fields = m_args.fields;
    // The "/" is treated like ";": "code/name;addr" gives three shown fields, and removeAll drops
    // blanks such as one left by a trailing ";".
    fields.replace(QLatin1Char('/'), QLatin1Char(';'));
    m_shownFields = splitList(fields);
    m_shownFields.removeAll(QString());

    openRows(QString());
    buildColumns();
    // Ordering by the first shown field is what findNearest searches.
    if (!m_shownFields.isEmpty()) m_set.setIndexFieldNames(m_shownFields.first());

    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Typing jumps to the nearest row only without string search; with it, the search waits
        // for Enter.
        if (m_chkString->isChecked() || !m_set.active()) return;
        m_set.findNearest({text});
    });
    connect(m_edtSearch, &QLineEdit::returnPressed, this, [this] {
        if (m_chkString->isChecked()) {
            openRows(m_edtSearch->text());
        } else {
            choose();
        }
    });
    connect(m_chkString, &QCheckBox::toggled, this, [this](bool on) {
        // Unchecking reloads every row; checking keeps the rows until Enter is pressed.
        if (!on) openRows(QString());
    });
    // The set's cursor moves the grid's current row and the grid's row moves the set; both sides
    // compare rows first, so they do not feed back into each other.
    connect(&m_set, &remote::DataSet::currentChanged, this, [this] { syncGridToSet(); });
    connect(&m_set, &remote::DataSet::dataReset, this, [this] { syncGridToSet(); });
    connect(m_dgrdOne->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_set.recNo()) {
                    m_set.setRecNo(current.row());
                }
            });
    connect(m_dgrdOne, &QTableView::doubleClicked, this, [this] { choose(); });
    connect(m_dgrdOne->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { orderByColumn(logical); });
    connect(m_btnSelect, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addNewCode(); });
    m_edtSearch->installEventFilter(this);
    m_dgrdOne->installEventFilter(this);

    m_edtSearch->setText(m_args.startValue);
    // Puts the set at the row nearest the start value.
    if (m_set.active()) m_set.findNearest({m_args.startValue});
    syncGridToSet();
    pImeNameClear(this);
    pHanEngMode(1, m_edtSearch);
}

TfrmHlpOne::~TfrmHlpOne() { --g_openLookups; }

bool TfrmHlpOne::isOpen() { return g_openLookups > 0; }

void TfrmHlpOne::openRows(const QString& likeText) {
    if (!m_args.namedQuery.isEmpty()) {
        remote::fbNamedOpen(m_connection, m_set, kProvider, m_args.namedQuery, m_args.params);
        // A named query returns its whole result, so the typed text becomes a filter that keeps
        // rows whose first shown field contains it.
        if (m_set.active() && !likeText.isEmpty() && !m_shownFields.isEmpty()) {
            const QString field = m_shownFields.first();
            m_set.setFilter([field, likeText](const remote::RowRef& row) {
                return row.asString(field).contains(likeText);
            });
        }
        return;
    }
    QString sql = m_args.sql;
    remote::Params params = m_args.params;
    if (!likeText.isEmpty() && !m_shownFields.isEmpty()) {
        // The typed text is a bound value, never part of the SQL text.
        params << (QStringLiteral("%") + likeText + QStringLiteral("%"));
        // With two parameters and the text "kim", "%kim%" becomes the third value and the SQL
        // gains " and name like $3 ".
        sql += QStringLiteral(" and %1 like $%2 ").arg(m_shownFields.first()).arg(params.size());
    }
    remote::fbTableOpen(m_connection, m_set, kProvider, sql, params);
}

void TfrmHlpOne::buildColumns() {
    const QStringList titles = splitList(m_args.titles);
    const QStringList widths = splitList(m_args.widths);
    // Resident numbers in an "ljuno" column are masked unless the session may see them; the first
    // column is never masked.
    const bool mask = !globals().gbJunoView;
    m_model->clearColumns();
    for (int i = 0; i < m_shownFields.size(); ++i) {
        remote::ColumnSpec spec;
        spec.field = m_shownFields[i];
        spec.title = i < titles.size() ? titles[i] : m_shownFields[i];
        // A missing, non-numeric or non-positive width becomes 100: "80;abc;-5" gives 80, 100,
        // 100.
        spec.width = i < widths.size() && widths[i].toInt() > 0 ? widths[i].toInt() : 100;
        if (mask && i > 0 && spec.field.compare(QLatin1String("ljuno"), Qt::CaseInsensitive) == 0) {
            spec.displayMask = kJunoMask;
        }
        m_model->addColumn(spec);
    }
    for (int i = 0; i < m_shownFields.size(); ++i) {
        // Widths are set after all columns exist, since each added column resets the model.
        m_dgrdOne->setColumnWidth(i, m_model->columnSpecs()[i].width);
    }
    QHeaderView* header = m_dgrdOne->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
}

void TfrmHlpOne::syncGridToSet() {
    const int row = m_set.recNo();
    if (row < 0) return;
    const QModelIndex current = m_dgrdOne->currentIndex();
    // Already on that row: left alone so currentRowChanged is not raised again.
    if (current.isValid() && current.row() == row) return;
    m_dgrdOne->setCurrentIndex(m_model->index(row, 0));
}

void TfrmHlpOne::orderByColumn(int logicalColumn) {
    if (logicalColumn < 0 || logicalColumn >= static_cast<int>(m_model->columnSpecs().size())) {
        return;
    }
    QHeaderView* header = m_dgrdOne->horizontalHeader();
    // The clicked column moves to the first visual place, the set is ordered by its field, and the
    // cursor goes to the first row.
    header->moveSection(header->visualIndex(logicalColumn), 0);
    m_set.setIndexFieldNames(m_model->columnSpecs()[logicalColumn].field);
    m_set.first();
}

namespace {

// Writes `value` into a receiver: a data set's field (its current row, put in
// edit first), a line edit or a label.
void receive(QObject* component, const QString& field, const QString& value) {
    if (auto* set = qobject_cast<remote::DataSet*>(component)) {
        if (field.isEmpty()) return;
        if (set->state() != remote::DataSet::State::Edit &&
            set->state() != remote::DataSet::State::Insert) {
            // A set that is not already editing or inserting must be open and non-empty; its
            // current row is put into edit, and posting is left to its owner.
            if (!set->active() || set->isEmpty()) return;
            set->edit();
        }
        set->setValue(field, value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(component)) {
        edit->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(component)) {
        label->setText(value);
    }
}

}  // namespace

void TfrmHlpOne::choose() {
    if (m_set.active() && !m_set.isEmpty()) {
        // A missing field yields false instead of an exception, so one bad name skips only its own
        // receiver.
        auto valueOf = [this](const QString& field, QString* value) {
            try {
                *value = m_set.asString(field.trimmed());
                return true;
            } catch (const remote::FieldNotFound&) {
                return false;
            }
        };
        const QStringList objects = splitList(m_args.receiveObjects);
        const QStringList receiveFields = splitList(m_args.receiveFields);
        const QStringList resultFields = splitList(m_args.resultFields);
        // Bounded by the shorter of the object and result lists; a missing receive field leaves
        // data sets untouched, while edits and labels still take the value.
        for (int i = 0; i < objects.size() && i < resultFields.size(); ++i) {
            const QString target = objects[i].trimmed();
            const int dot = target.indexOf(QLatin1Char('.'));
            // "frmX.edtCode" names form frmX and component edtCode; a name with no dot or a
            // leading dot is skipped.
            if (dot <= 0) continue;
            QWidget* form = foFormByName(target.left(dot));
            if (!form) continue;
            QObject* component = foClassByName(form, target.mid(dot + 1));
            QString value;
            if (!component || !valueOf(resultFields[i], &value)) continue;
            receive(component, i < receiveFields.size() ? receiveFields[i].trimmed() : QString(),
                    value);
        }
        for (const HelpTarget& t : std::as_const(m_args.targets)) {
            QString value;
            if (t.object && valueOf(t.resultField, &value)) receive(t.object, t.field, value);
        }
    }
    // The set is closed and the dialog accepted even when there was no row to copy.
    m_set.close();
    accept();
}

void TfrmHlpOne::reject() {
    // Cancel and Escape also close the set.
    m_set.close();
    QDialog::reject();
}

void TfrmHlpOne::addNewCode() {
    if (fnMsgBox(QStringLiteral("새로운 코드를 추가 하시겠습니까?"),
                 QStringLiteral("입력 화면을 실행합니다."),
                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    // An input form already open under that name is closed first, through its MDI window when it
    // has one.
    if (QWidget* open = foFormByName(m_args.inputFormName)) {
        if (QWidget* sub = subWindowOf(open)) {
            sub->close();
        } else {
            open->close();
        }
    }
    if (m_args.inputFactory) {
        QWidget* form = m_args.inputFactory(nullptr);
        if (form) {
            // Shown as a normal window, modal over the lookup.
            form->setParent(this, Qt::Window);
            form->setObjectName(m_args.inputFormName);
            form->setAttribute(Qt::WA_DeleteOnClose);
            form->setWindowModality(Qt::ApplicationModal);
            QEventLoop loop;
            connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
            form->show();
            loop.exec();
        }
    }
    // Reloads every row so a newly added code shows up; any string filter is dropped.
    openRows(QString());
}

bool TfrmHlpOne::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_edtSearch && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            if (key->key() == Qt::Key_Up) {
                m_set.prior();
            } else {
                m_set.next();
            }
            // Up and Down in the search field move the set's cursor and are consumed, so the edit
            // never sees them.
            return true;
        }
        if (watched == m_dgrdOne && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter on the grid chooses the current row instead of moving down.
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int pHelpCodeC(const HelpCodeArgs& args) {
    // A second lookup while one is open returns Rejected without showing anything.
    if (TfrmHlpOne::isOpen()) return QDialog::Rejected;
    remote::Servers* servers = globals().servers;
    if (!servers) return QDialog::Rejected;
    remote::Connection& connection =
        servers->sckiTotal().connected() ? servers->sckiTotal() : servers->sckiMem();
    // Owned by the frame's main window when there is a frame.
    QWidget* owner = formHost() ? formHost()->window() : nullptr;
    TfrmHlpOne dialog(connection, args, owner);
    return dialog.exec();
}

}  // namespace pomini::ui
