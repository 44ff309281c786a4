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
#include "remote/remote_sql.h"
#include "remote/servers.h"

namespace pomini::settings {
namespace {

const QString kCaption = QStringLiteral("기초관리");
const QString kProvider = QStringLiteral("dstpFind1");
const QString kOwnWorkforce = QStringLiteral("####");
const QString kBanner =
    QStringLiteral(" ※ 근로자등록에서 사용하는 외주업체, 직종, 은행을 등록합니다. ");
const QString kStatus = QStringLiteral(
    " 동일한 명칭은 등록 할 수 없습니다.  / 외주업체 \"직영\"은 삭제/수정 할 수 없습니다.");

bool isCustomer(const CodeList& list) { return list.table == QLatin1String("customer"); }

}  // namespace

QString codesExhaustedMessage(int width) {
    return QStringLiteral("더 이상 추가할 수 없습니다.\r(코드는 %1 까지 사용할 수 있습니다.)")
        .arg(QString(width, QLatin1Char('9')));
}

QString nextBaseCode(const QString& maxCode, int width) {
    const qint64 next = maxCode.trimmed().isEmpty() ? 1 : maxCode.trimmed().toLongLong() + 1;
    const QString code = QString::number(next).rightJustified(width, QLatin1Char('0'));
    return code.size() > width ? QString() : code;
}

const CodeList& customerList() {
    static const CodeList l{QStringLiteral("C"),
                            QStringLiteral("외주업체"),
                            QStringLiteral("customer"),
                            QStringLiteral("ccode"),
                            QStringLiteral("cname"),
                            4,
                            QStringLiteral("dstpOpen1"),
                            QStringLiteral("dgrdCust"),
                            QStringLiteral("외주업체명"),
                            QStringLiteral("검색할 외주업체를 입력하세요"),
                            QStringLiteral(" 거래처를 삭제하시겠습니까? ")};
    return l;
}

const CodeList& occupationList() {
    static const CodeList l{QStringLiteral("O"),
                            QStringLiteral("직종"),
                            QStringLiteral("occtype"),
                            QStringLiteral("ocode"),
                            QStringLiteral("oname"),
                            3,
                            QStringLiteral("dstpOpen2"),
                            QStringLiteral("dgrdOcc"),
                            QStringLiteral("직종명"),
                            QStringLiteral("검색할 직종명를 입력하세요."),
                            QStringLiteral(" 직종을 삭제하시겠습니까? ")};
    return l;
}

const CodeList& bankList() {
    static const CodeList l{QStringLiteral("B"),
                            QStringLiteral("은행"),
                            QStringLiteral("bank"),
                            QStringLiteral("bcode"),
                            QStringLiteral("bname"),
                            2,
                            QStringLiteral("dstpOpen3"),
                            QStringLiteral("dgrdBank"),
                            QStringLiteral("은행명"),
                            QStringLiteral("검색할 은행명를 입력하세요."),
                            QStringLiteral(" 은행을 삭제하시겠습니까? ")};
    return l;
}

CodePanel::CodePanel(remote::Connection& connection, CodeList list, QWidget* parent)
    : QWidget(parent),
      m_connection(connection),
      m_list(std::move(list)),
      m_model(new remote::DataSetModel(&m_rows, this)),
      m_edtSearch(new QLineEdit(this)),
      m_grid(new QTableView(this)),
      m_edtName(new QLineEdit(this)),
      m_btnView(new QPushButton(QStringLiteral("조회"), this)),
      m_btnAdd(new QPushButton(QStringLiteral("추가"), this)),
      m_btnSave(new QPushButton(QStringLiteral("저장"), this)),
      m_btnDel(new QPushButton(QStringLiteral("삭제"), this)) {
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

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_model->addColumn({m_list.nameColumn, m_list.header, 200});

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
        if (!checkQueried() || m_rows.isEmpty()) return;
        if (m_rows.state() != remote::DataSet::State::Browse) cancelNewRow();
        m_rows.findNearest({text});
    });
    connect(m_edtName, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_rows.active()) return;
        if (m_rows.state() == remote::DataSet::State::Browse) m_rows.edit();
        m_rows.setValue(m_list.nameColumn, text);
    });
    connect(&m_rows, &remote::DataSet::currentChanged, this, [this] {
        syncGrid();
        showName();
    });
    connect(&m_rows, &remote::DataSet::dataReset, this, [this] { syncGrid(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid() || current.row() == m_rows.recNo()) return;
                // Moving to another row drops the change that was not saved.
                cancelNewRow();
                m_rows.cancel();
                m_rows.setRecNo(current.row());
                showName();
            });
    m_edtSearch->installEventFilter(this);
    m_grid->installEventFilter(this);
}

bool CodePanel::checkQueried() {
    if (m_queried) return true;
    ui::fnMsgBox(kMsgBaseQueryFirst, kCaption);
    return false;
}

void CodePanel::query() {
    const bool hadNew = hasNewRow();
    m_rows.cancel();
    QString sql;
    if (isCustomer(m_list)) {
        sql = QStringLiteral(
            "select member_mid, ccode, cgubn, cno, cname, cdate, cchk from customer "
            "where member_mid = $1 and cchk = '1' order by cname");
    } else {
        sql = QStringLiteral("select * from %1 where member_mid = $1 order by %2")
                  .arg(m_list.table, m_list.nameColumn);
    }
    m_queried =
        remote::fbTableOpen(m_connection, m_rows, m_list.provider, sql, {ui::globals().gsMId});
    if (m_queried) {
        m_rows.setIndexFieldNames(m_list.nameColumn);
        m_rows.first();
    }
    syncGrid();
    showName();
    if (hadNew) emit newRowChanged();
}

void CodePanel::requeryAt(const QString& name) {
    query();
    if (m_queried && !m_rows.isEmpty()) m_rows.findNearest({name});
}

void CodePanel::add() {
    if (!checkQueried()) return;
    QString code;
    try {
        const remote::QueryResult r = m_connection.open(
            kProvider,
            QStringLiteral("select max(%1)::varchar(%2) from %3 where member_mid = $1 "
                           "and length(%1) = %2 and %1 ~ '^[0-9]+$'")
                .arg(m_list.codeColumn)
                .arg(m_list.width)
                .arg(m_list.table),
            {ui::globals().gsMId});
        const QString max = r.rows.empty() ? QString() : r.rows[0][0].toString();
        code = nextBaseCode(max, m_list.width);
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
        return;
    }
    if (code.isEmpty()) {
        ui::fnMsgBox(codesExhaustedMessage(m_list.width), kCaption);
        return;
    }
    m_rows.cancel();
    m_rows.append();
    m_rows.setValue(QStringLiteral("member_mid"), ui::globals().gsMId);
    m_rows.setValue(m_list.codeColumn, code);
    if (isCustomer(m_list)) m_rows.setValue(QStringLiteral("cno"), code);
    m_edtName->clear();
    m_edtName->setFocus();
    ui::pHanEngMode(1, m_edtName);
    emit newRowChanged();
}

bool CodePanel::cancelNewRow() {
    if (!hasNewRow()) return false;
    m_rows.cancel();
    showName();
    emit newRowChanged();
    return true;
}

void CodePanel::save() {
    if (!checkQueried()) return;
    const QString mid = m_rows.asString(QStringLiteral("member_mid"));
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
    if (isCustomer(m_list) && code == kOwnWorkforce) {
        ui::fnMsgBox(kMsgCannotChange, kCaption);
        m_rows.cancel();
        showName();
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    try {
        const remote::QueryResult taken =
            m_connection.open(kProvider,
                              QStringLiteral("select %1 from %2 where member_mid = $1 and %3 = $2")
                                  .arg(m_list.codeColumn, m_list.table, m_list.nameColumn),
                              {g.gsMId, name});
        if (!taken.rows.empty()) {
            ui::fnMsgBox(kMsgNameTaken, kCaption);
            const bool wasNew = cancelNewRow();
            m_rows.cancel();
            query();
            if (!wasNew && !m_rows.isEmpty()) m_rows.locate(m_list.codeColumn, {code});
            return;
        }
        // A new code is inserted, an existing one renamed: one statement either way.
        QString sql;
        remote::Params params{g.gsMId, code, name};
        if (isCustomer(m_list)) {
            sql = QStringLiteral(
                "insert into customer (member_mid, ccode, cgubn, cno, cname, cdate, cchk) "
                "values ($1, $2, '0', $2, $3, $4, '1') "
                "on conflict (member_mid, ccode) do update set cname = excluded.cname");
            params << g.gsDate;
        } else {
            sql = QStringLiteral(
                      "insert into %1 (member_mid, %2, %3) values ($1, $2, $3) "
                      "on conflict (member_mid, %2) do update set %3 = excluded.%3")
                      .arg(m_list.table, m_list.codeColumn, m_list.nameColumn);
        }
        qint64 changed = 0;
        try {
            changed = remote::pExecSql(m_connection, kProvider, sql, params);
        } catch (const remote::DatabaseError&) {
            changed = 0;
        }
        if (changed <= 0) {
            ui::fnMsgBox(kMsgBaseSaveFailed, kCaption);
            return;
        }
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
        return;
    }
    ui::fnMsgBox(kMsgBaseSaved, kCaption);
    const bool wasNew = hasNewRow();
    m_rows.cancel();
    if (wasNew) emit newRowChanged();
    emit saved();
    requeryAt(name);
}

void CodePanel::remove() {
    if (!checkQueried()) return;
    if (cancelNewRow()) return;
    if (m_rows.isEmpty()) return;
    const QString code = m_rows.asString(m_list.codeColumn);
    if (isCustomer(m_list) && code == kOwnWorkforce) {
        ui::fnMsgBox(kMsgCannotDelete, kCaption);
        m_rows.cancel();
        showName();
        return;
    }
    m_rows.cancel();
    showName();
    const QString name = m_rows.asString(m_list.nameColumn);
    if (ui::fnMsgBox(name + m_list.deleteQuestion, QStringLiteral("삭제"),
                     QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question) != QMessageBox::Yes) {
        return;
    }
    try {
        remote::pExecSql(m_connection, kProvider,
                         QStringLiteral("delete from %1 where member_mid = $1 and %2 = $2")
                             .arg(m_list.table, m_list.codeColumn),
                         {ui::globals().gsMId, code});
    } catch (const remote::DatabaseError&) {
        ui::fnMsgBox(kMsgBaseDeleteFailed, kCaption);
        return;
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
        return;
    }
    ui::fnMsgBox(kMsgBaseDeleted, kCaption);
    query();
}

void CodePanel::showName() {
    m_edtName->setText(m_rows.active() ? m_rows.asString(m_list.nameColumn) : QString());
}

void CodePanel::syncGrid() {
    const int r = m_rows.recNo();
    if (r < 0) return;
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && current.row() == r) return;
    m_grid->setCurrentIndex(m_model->index(r, 0));
}

bool CodePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // In the list Enter moves on, as Tab does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    if (watched == m_edtSearch && event->type() == QEvent::FocusIn) {
        ui::pHanEngMode(1, m_edtSearch);
    }
    return QWidget::eventFilter(watched, event);
}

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
    auto* btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (QMdiSubWindow* sub = ui::subWindowOf(this)) {
            sub->close();
        } else {
            close();
        }
    });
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
        connect(p, &CodePanel::newRowChanged, this, [this] { followNewRows(); });
        connect(p, &CodePanel::saved, this, [this] { releaseBase(); });
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(top);
    v->addLayout(panels, 1);
    v->addWidget(status);
    setMode(Mode::Browse);
    resize(sizeHint());
}

QSize TfrmInpBase::sizeHint() const { return {860, 520}; }

void TfrmInpBase::closeEvent(QCloseEvent* event) {
    releaseBase();
    TfrmBaseScreen::closeEvent(event);
}

void TfrmInpBase::followNewRows() {
    const bool anyNew =
        m_customers->hasNewRow() || m_occupations->hasNewRow() || m_banks->hasNewRow();
    setMode(anyNew ? Mode::Insert : Mode::Browse);
}

void TfrmInpBase::cancelNewRow() {
    for (CodePanel* p : {m_customers, m_occupations, m_banks}) p->cancelNewRow();
    followNewRows();
}

void TfrmInpBase::releaseBase() {
    // The base server is reached again on demand by whoever needs it next.
    if (m_base) m_base->disconnect();
}

void registerInpBaseScreens() {
    ui::registerScreen({QStringLiteral("TfrmInpBase"), QStringLiteral("frmInpBase"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmInpBase(servers->sckiTotal(), &servers->sckiBase(),
                                                   parent);
                        }});
}

}  // namespace pomini::settings
