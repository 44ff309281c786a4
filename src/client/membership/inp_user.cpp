#include "membership/inp_user.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/forms.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/msgbox.h"
#include "core/checks.h"
#include "core/text.h"
#include "membership/viw_id.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"

namespace pomini::membership {

namespace {

const QString kCaption = QStringLiteral("사용자정보");
const QString kInputError = QStringLiteral("입력오류");
const QString kQueryFirst = QStringLiteral("조회 작업 후 작업할 수 있습니다.");
const QString kQueryFirstDelete = QStringLiteral("조회 작업 후 삭제할 수 있습니다.");
const QString kAddFirst = QStringLiteral("추가를 클릭한 후 작업을 진행하세요.");
const QString kNeedId = QStringLiteral("사용자 ID를 입력하세요.");
const QString kIdChars = QStringLiteral("사용자ID는 숫자나 영문으로 구성해야 합니다.");
const QString kNeedPw = QStringLiteral("비밀번호를 입력하세요.");
const QString kNeedName = QStringLiteral("사용자이름을 입력하세요.");
const QString kIsAdmin = QStringLiteral("은 관리자이므로 사용자로 추가할 수 없습니다.");
const QString kExists = QStringLiteral("이미 등록된 사용자입니다.");
const QString kSaved = QStringLiteral("사용자 저장이 완료 되었습니다.");
const QString kSaveFailed = QStringLiteral("사용자 저장에 실패하였습니다.");
const QString kAskDelete = QStringLiteral(" 사용자를 삭제하시겠습니까? ");
const QString kDeleted = QStringLiteral("삭제가 완료 되었습니다.");
const QString kInUse = QStringLiteral("사용중");
const QString kNotInUse = QStringLiteral("미사용");
const QString kPwUnchanged = QStringLiteral("변경할 때만 입력");
const QString kBadTel = QStringLiteral("올바르지 않은 전화번호입니다.\r");
const char* const kTelFaults[] = {
    "",
    "(연속된 숫자 오류)",
    "(숫자이외의 문자 오류)",
    "(전화번호 길이 오류)",
    "",
    "(02-1234-x, 010-1234-x, 010-2345-x, 010-3456-x 적용불가)",
};
const QString kProvOpen1 = QStringLiteral("dstpOpen1");
const QString kProvFind1 = QStringLiteral("dstpFind1");

// The list: every user with his site name and use text.  The stored password
// (a hash) stays on the server; the list carries a mask in its place, and
// whether a session key is set rather than the key.
const QString kListSql = QStringLiteral(
    "select p.member_mid, p.puid, "
    "case when coalesce(p.pupw, '') = '' then '' else '**********' end as pupw, "
    "p.puname, p.pustate, "
    "case when coalesce(trim(p.puauthkey), '') = '' then '' else '1' end as loginkey, "
    "p.puscode, p.pcomcode, p.pnuse, p.ptemail, p.pthp, p.program_prgcode, "
    "coalesce(s.sname, '')::varchar(40) as sname, "
    "(case when p.pnuse = '0' then '사용' else '미사용' end)::varchar(6) as calnm "
    "from puser p left join site s on s.member_mid = p.member_mid and s.scode = p.puscode "
    "where p.member_mid = $1 order by p.puid");

// The user ID column is shown in bold.
class BoldDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
    }
};

QString upperLatin(const QString& text) {
    return QString::fromStdString(core::upperAscii(text.toStdString()));
}

}  // namespace

TfrmInpUser::TfrmInpUser(remote::Connection& connection, QWidget* parent)
    : ui::TfrmBaseScreen(parent),
      m_connection(connection),
      m_model(new remote::DataSetModel(&m_cdsUser, this)),
      m_dbgUser(new QTableView(this)),
      m_edtPuid(new QLineEdit(this)),
      m_edtPupw(new QLineEdit(this)),
      m_edtPuname(new QLineEdit(this)),
      m_edtPtemail(new QLineEdit(this)),
      m_edtPthp(new QLineEdit(this)),
      m_edtSname(new QLineEdit(this)),
      m_edtPuscode(new QLineEdit(this)),
      m_btnSite(new QPushButton(QStringLiteral("..."), this)),
      m_btnSiteClear(new QPushButton(QStringLiteral("X"), this)),
      m_cmbLogin(new QComboBox(this)),
      m_btnAdd(new QPushButton(QStringLiteral("추가"), this)),
      m_btnSave(new QPushButton(QStringLiteral("저장"), this)),
      m_btnDelete(new QPushButton(QStringLiteral("삭제"), this)),
      m_btnClose(new QPushButton(QStringLiteral("닫기"), this)) {
    setObjectName(QStringLiteral("frmInpUser"));
    setWindowTitle(kCaption);
    m_edtPuid->setObjectName(QStringLiteral("edtPuid"));
    m_edtSname->setObjectName(QStringLiteral("edtSname"));
    m_edtPuscode->setObjectName(QStringLiteral("edtPuscode"));
    m_edtPuscode->setVisible(false);

    m_dbgUser->setObjectName(QStringLiteral("dbgUser"));
    m_dbgUser->setModel(m_model);
    m_dbgUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgUser->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgUser->verticalHeader()->setVisible(false);
    m_dbgUser->horizontalHeader()->setMinimumHeight(24);
    m_dbgUser->setItemDelegateForColumn(0, new BoldDelegate(m_dbgUser));
    m_dbgUser->verticalHeader()->setDefaultSectionSize(22);
    m_dbgUser->setTabKeyNavigation(false);
    m_model->addColumn({QStringLiteral("puid"), QStringLiteral("사용자ID"), 90});
    m_model->addColumn({QStringLiteral("pupw"), QStringLiteral("비밀번호"), 90});
    m_model->addColumn({QStringLiteral("puname"), QStringLiteral("사용자명"), 100});
    m_model->addColumn({QStringLiteral("sname"), QStringLiteral("현장"), 150});
    for (int c = 0; c < 4; ++c) m_dbgUser->setColumnWidth(c, m_model->columnSpecs()[c].width);
    m_dbgUser->setFixedWidth(450);
    connect(m_dbgUser->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_showing || !current.isValid()) return;
                if (m_newRow) cancelNewRow();
                m_cdsUser.setRecNo(current.row());
                showRow();
            });

    m_edtPuid->setMaxLength(10);
    m_edtPupw->setMaxLength(10);
    m_edtPupw->setEchoMode(QLineEdit::Password);
    m_edtPuname->setMaxLength(20);
    m_edtPtemail->setMaxLength(40);
    m_edtPthp->setMaxLength(11);
    m_edtSname->setReadOnly(true);
    m_btnSite->setToolTip(QStringLiteral("현장조회"));
    m_btnSiteClear->setToolTip(QStringLiteral("현장삭제"));
    m_btnSite->setFixedWidth(30);
    m_btnSiteClear->setFixedWidth(30);
    m_cmbLogin->addItems({kInUse, kNotInUse});
    connect(m_edtPuid, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int pos = m_edtPuid->cursorPosition();
        m_edtPuid->setText(upperLatin(text));
        m_edtPuid->setCursorPosition(pos);
    });
    m_edtPuid->installEventFilter(this);
    m_edtPthp->installEventFilter(this);

    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(m_edtSname, 1);
    siteRow->addWidget(m_btnSite);
    siteRow->addWidget(m_btnSiteClear);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("사용자ID"), m_edtPuid);
    form->addRow(QStringLiteral("비밀번호"), m_edtPupw);
    form->addRow(QStringLiteral("사용자명칭"), m_edtPuname);
    form->addRow(QStringLiteral("이메일"), m_edtPtemail);
    form->addRow(QStringLiteral("휴대폰"), m_edtPthp);
    form->addRow(QStringLiteral("현장"), siteRow);
    auto* note = new QLabel(QStringLiteral("* 현장을 지정하면 해당 현장만 작업 할 수 있습니다.\n"
                                           " (현장 사용자 일때 만 지정)"),
                            this);
    QPalette pal = note->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xB0));
    note->setPalette(pal);
    form->addRow(QString(), note);
    form->addRow(QStringLiteral("로그인상태"), m_cmbLogin);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_btnAdd, m_btnSave, m_btnDelete, m_btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(70);
        buttons->addWidget(b);
    }
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_dbgUser);
    layout->addLayout(right, 1);
    resize(820, 420);

    setButtons(nullptr, m_btnAdd, m_btnSave, m_btnDelete);
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { saveClicked(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { deleteClicked(); });
    connect(m_btnSite, &QPushButton::clicked, this, [this] { siteClicked(); });
    connect(m_btnSiteClear, &QPushButton::clicked, this, [this] { siteClearClicked(); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] {
        if (QMdiSubWindow* sub = ui::subWindowOf(this)) {
            sub->close();
        } else {
            close();
        }
    });
    queryList();
}

void TfrmInpUser::queryList(const QString& nearPuid) {
    m_showing = true;
    remote::fbTableOpen(m_connection, m_cdsUser, kProvOpen1, kListSql, {ui::globals().gsMId});
    m_cdsUser.setIndexFieldNames(QStringLiteral("puid"));
    if (!nearPuid.isEmpty()) m_cdsUser.findNearest({nearPuid});
    m_showing = false;
    m_newRow = false;
    setMode(m_cdsUser.active() ? Mode::Browse : Mode::NotQueried);
    if (m_cdsUser.active() && !m_cdsUser.isEmpty()) {
        m_showing = true;
        m_dbgUser->setCurrentIndex(m_model->index(m_cdsUser.recNo(), 0));
        m_showing = false;
    }
    showRow();
}

bool TfrmInpUser::selectUser(const QString& puid) {
    if (!m_cdsUser.active() || !m_cdsUser.locate(QStringLiteral("puid"), {puid})) return false;
    if (m_newRow) cancelNewRow();
    m_showing = true;
    m_dbgUser->setCurrentIndex(m_model->index(m_cdsUser.recNo(), 0));
    m_showing = false;
    showRow();
    return true;
}

void TfrmInpUser::showRow() {
    const bool has = m_cdsUser.active() && !m_cdsUser.isEmpty();
    auto field = [&](const char* name) {
        return has ? m_cdsUser.asString(QString::fromLatin1(name)) : QString();
    };
    m_edtPuid->setText(field("puid"));
    m_edtPupw->clear();
    m_edtPupw->setPlaceholderText(has ? kPwUnchanged : QString());
    m_edtPuname->setText(field("puname"));
    m_edtPtemail->setText(field("ptemail"));
    m_edtPthp->setText(field("pthp"));
    m_edtSname->setText(field("sname"));
    m_edtPuscode->setText(field("puscode"));
    m_cmbLogin->setCurrentText(field("loginkey").trimmed().isEmpty() ? kNotInUse : kInUse);
    m_edtPuid->setEnabled(false);
}

void TfrmInpUser::addClicked() {
    if (!fbQueried(kQueryFirst)) return;
    m_newRow = true;
    setMode(Mode::Insert);
    m_showing = true;
    m_dbgUser->clearSelection();
    m_showing = false;
    for (QLineEdit* e :
         {m_edtPuid, m_edtPupw, m_edtPuname, m_edtPtemail, m_edtPthp, m_edtSname, m_edtPuscode}) {
        e->clear();
    }
    m_edtPupw->setPlaceholderText(QString());
    m_cmbLogin->setCurrentText(kNotInUse);
    m_edtPuid->setEnabled(true);
    m_edtPuid->setFocus();
}

void TfrmInpUser::cancelNewRow() {
    m_newRow = false;
    ui::TfrmBaseScreen::cancelNewRow();
    if (m_cdsUser.active() && !m_cdsUser.isEmpty()) {
        m_showing = true;
        m_dbgUser->setCurrentIndex(m_model->index(m_cdsUser.recNo(), 0));
        m_showing = false;
    }
    showRow();
}

bool TfrmInpUser::checkPuid() {
    const QString id = m_edtPuid->text();
    if (id.isEmpty() || !core::fbHanExists(id.toStdString())) return true;
    ui::fnMsgBox(kIdChars, kInputError, QMessageBox::Ok, QMessageBox::Warning);
    m_edtPuid->clear();
    m_edtPuid->setFocus();
    return false;
}

void TfrmInpUser::puidLeft() {
    if (m_edtPuid->isEnabled()) checkPuid();
}

void TfrmInpUser::pthpLeft() {
    if (!m_newRow) return;
    const int fault = core::fiTelErrorChk(m_edtPthp->text().toStdString());
    if (fault == 1 || fault == 2 || fault == 3 || fault == 5) {
        ui::fnMsgBox(kBadTel + QString::fromUtf8(kTelFaults[fault]), kInputError, QMessageBox::Ok,
                     QMessageBox::Warning);
    }
}

bool TfrmInpUser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_edtPuid) puidLeft();
        if (watched == m_edtPthp) pthpLeft();
    }
    return ui::TfrmBaseScreen::eventFilter(watched, event);
}

void TfrmInpUser::saveClicked() {
    if (!fbQueried(kQueryFirst)) return;
    const bool hasRow = m_cdsUser.active() && !m_cdsUser.isEmpty();
    if (!m_newRow && !hasRow) {
        ui::fnMsgBox(kAddFirst, kCaption);
        return;
    }
    const QString puid = upperLatin(m_edtPuid->text().trimmed());
    const QString pupw = m_edtPupw->text();
    const QString puname = m_edtPuname->text().trimmed();
    if (puid.isEmpty()) {
        ui::fnMsgBox(kNeedId, kCaption);
        m_edtPuid->setFocus();
        return;
    }
    if (core::fbHanExists(puid.toStdString())) {
        checkPuid();
        return;
    }
    // A new user needs a password; an existing one keeps his when none is typed.
    if (m_newRow && pupw.isEmpty()) {
        ui::fnMsgBox(kNeedPw, kCaption);
        m_edtPupw->setFocus();
        return;
    }
    if (puname.isEmpty()) {
        ui::fnMsgBox(kNeedName, kCaption);
        m_edtPuname->setFocus();
        return;
    }
    const auto& g = ui::globals();
    const QString puscode = m_edtPuscode->text().trimmed();
    const QString ptemail = m_edtPtemail->text().trimmed();
    const QString pthp = m_edtPthp->text().trimmed();
    if (m_newRow) {
        // The administrator logs in under his own ID: a user of that name
        // would hide him.
        if (puid == QLatin1String("ADMIN") || puid == upperLatin(g.gsAid.trimmed())) {
            ui::fnMsgBox(puid + kIsAdmin, kCaption);
            return;
        }
        remote::DataSet same;
        if (remote::fbTableOpen(m_connection, same, kProvFind1,
                                QStringLiteral("select puid from puser "
                                               "where member_mid = $1 and puid = $2"),
                                {g.gsMId, puid}) &&
            !same.isEmpty()) {
            ui::fnMsgBox(kExists, kCaption);
            return;
        }
        try {
            remote::pExecSql(
                m_connection, kProvFind1,
                QStringLiteral(
                    "insert into puser (program_prgcode, member_mid, puid, pupw, puname, "
                    "pustate, puauthkey, puscode, puip, pbuse, pcuse, pause, ppuse, pnuse, "
                    "peuse, enddate, pcomcode, puppw, ptemail, pthp) values ('', $1, $2, $3, $4, "
                    "'1', '', $5, '', '1', '1', '1', '1', '0', '1', '', '00', '', $6, $7)"),
                {g.gsMId, puid, pupw, puname, puscode, ptemail, pthp});
        } catch (const std::exception&) {
            ui::fnMsgBox(kSaveFailed, kCaption, QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
    } else {
        const QString rowPuid = m_cdsUser.asString(QStringLiteral("puid"));
        remote::Params params{puname, puscode, ptemail, pthp};
        QString sql = QStringLiteral(
            "update puser set puname = $1, puscode = $2, pnuse = '0', ptemail = $3, pthp = $4");
        if (m_cmbLogin->currentText() == kNotInUse) {
            sql += QStringLiteral(", pustate = '1', puauthkey = ''");
        } else {
            sql += QStringLiteral(", pustate = '0'");
        }
        if (!pupw.isEmpty()) {
            params << pupw;
            sql += QStringLiteral(", pupw = $%1").arg(params.size());
        }
        params << g.gsMId << rowPuid;
        sql += QStringLiteral(" where member_mid = $%1 and puid = $%2")
                   .arg(params.size() - 1)
                   .arg(params.size());
        try {
            remote::pExecSql(m_connection, kProvFind1, sql, params);
        } catch (const std::exception& e) {
            ui::pApplicationError(e);
            return;
        }
    }
    ui::fnMsgBox(kSaved, kCaption);
    queryList(puid);
}

void TfrmInpUser::deleteClicked() {
    if (!fbQueried(kQueryFirstDelete)) return;
    if (m_newRow || !m_cdsUser.active() || m_cdsUser.isEmpty()) return;
    const QString puid = m_cdsUser.asString(QStringLiteral("puid"));
    if (ui::fnMsgBox(QStringLiteral("\r\r") + puid + kAskDelete, QStringLiteral("삭제"),
                     QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question) != QMessageBox::Yes) {
        return;
    }
    try {
        remote::pExecSql(m_connection, kProvFind1,
                         QStringLiteral("delete from puser where member_mid = $1 and puid = $2"),
                         {ui::globals().gsMId, puid});
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
        return;
    }
    ui::fnMsgBox(kDeleted, kCaption);
    queryList(puid);
}

void TfrmInpUser::siteClicked() {
    ui::HelpCodeArgs args;
    args.sql =
        QStringLiteral("select sname, scode from site where snuse = '0' and member_mid = $1");
    args.params = {ui::globals().gsMId};
    args.fields = QStringLiteral("sname");
    args.titles = QStringLiteral("현장명");
    args.widths = QStringLiteral("220");
    args.startValue = m_edtSname->text();
    args.receiveObjects = QStringLiteral("frmInpUser.edtPuscode;frmInpUser.edtSname");
    args.resultFields = QStringLiteral("scode;sname");
    ui::pHelpCodeC(args);
}

void TfrmInpUser::siteClearClicked() {
    m_edtPuscode->clear();
    m_edtSname->clear();
}

void registerUserScreens() {
    ui::registerScreen({QStringLiteral("TfrmInpUser"), QStringLiteral("frmInpUser"),
                        [](QWidget* parent) -> QWidget* {
                            return new TfrmInpUser(ui::globals().servers->sckiTotal(), parent);
                        }});
    ui::registerScreen(
        {QStringLiteral("TfrmViwId"), QStringLiteral("frmViwId"), [](QWidget* parent) -> QWidget* {
             return new TfrmViwId(ui::globals().servers->sckiTotal(), parent);
         }});
}

}  // namespace pomini::membership
