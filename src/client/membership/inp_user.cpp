/*
 * Manages the users under the logged-in member through a grid bound to m_cdsUser and a form beside
 * it that mirrors the current row. Picking a grid row copies it into the form through showRow.
 * "추가" appends a new row and clears the form; while newRow() holds, the ID input is editable and
 * saving inserts. Otherwise saving updates the current row by its stored ID. After each save or
 * delete the list is queried again and the cursor returns near the affected ID. The password input
 * never shows the stored value.
 */
#include "membership/inp_user.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "common/forms.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/msgbox.h"
#include "core/checks.h"
#include "core/text.h"
#include "membership/viw_id.h"
#include "common/lookup_store.h"
#include "remote/servers.h"

namespace pomini::membership {

namespace {

const QString kCaption = QStringLiteral("사용자정보");
const QString kInputError = QStringLiteral("입력오류");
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
// Upper-cases text with core::upperAscii, so IDs are stored and compared in one case. The ID input
// is also set to upper case.
QString upperLatin(const QString& text) {
    return QString::fromStdString(core::upperAscii(text.toStdString()));
}

}  // namespace

// Every widget is created in the initializer list. The constructor ends by querying the list, so
// the screen opens already queried.
TfrmInpUser::TfrmInpUser(remote::Connection& connection, QWidget* parent)
    : ui::TfrmBaseScreen(parent),
      m_store(connection),
      m_model(new remote::DataSetModel(&m_cdsUser, this)),
      m_dbgUser(new QTableView(this)),
      m_edtPuid(new QLineEdit(this)),
      m_edtPupw(new QLineEdit(this)),
      m_edtPuname(new QLineEdit(this)),
      m_edtPtemail(new QLineEdit(this)),
      m_edtPthp(new ui::TelEdit(this)),
      m_edtSname(new QLineEdit(this)),
      m_edtPuscode(new QLineEdit(this)),
      m_btnSite(new QPushButton(QStringLiteral("..."), this)),
      m_btnSiteClear(new QPushButton(QStringLiteral("X"), this)),
      m_cmbLogin(new QComboBox(this)),
      m_btnAdd(new QPushButton(QStringLiteral("추가"), this)),
      m_btnSave(new QPushButton(QStringLiteral("저장"), this)),
      m_btnDelete(new QPushButton(QStringLiteral("삭제"), this)),
      m_btnClose(makeCloseButton()) {
    setObjectName(QStringLiteral("frmInpUser"));
    setWindowTitle(kCaption);
    m_edtPuid->setObjectName(QStringLiteral("edtPuid"));
    m_edtSname->setObjectName(QStringLiteral("edtSname"));
    m_edtPuscode->setObjectName(QStringLiteral("edtPuscode"));
    // The site code stays hidden. It only carries the code chosen by the site lookup, beside the
    // visible site name.
    m_edtPuscode->setVisible(false);

    m_dbgUser->setObjectName(QStringLiteral("dbgUser"));
    ui::pBindGrid(m_dbgUser,
             m_model,
             {{QStringLiteral("puid"), QStringLiteral("사용자ID"), 90, Qt::AlignLeft | Qt::AlignVCenter,
               {}, {}, true, true},
              {QStringLiteral("pupw"), QStringLiteral("비밀번호"), 90},
              {QStringLiteral("puname"), QStringLiteral("사용자명"), 100},
              {QStringLiteral("sname"), QStringLiteral("현장"), 150}},
             [this](int row) {
                 // Moving to another grid row first discards an unsaved new row, so clicking the
                 // grid abandons an addition.
                 if (newRow()) cancelNew();
                 m_cdsUser.setRecNo(row);
                 showRow();
             });
    m_dbgUser->setTabKeyNavigation(false);
    m_dbgUser->setFixedWidth(450);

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
    ui::setUpperCase(m_edtPuid);
    // The filter catches the ID input losing focus, which runs the character check.
    m_edtPuid->installEventFilter(this);
    // The callback enables the phone check only while a new row is being added.
    m_edtPthp->setCheck([this] { return newRow(); }, kInputError, {1, 2, 3, 5}, true);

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

    watchSets({&m_cdsUser});
    setButtons(nullptr, m_btnAdd, m_btnSave, m_btnDelete);
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { saveClicked(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { deleteClicked(); });
    connect(m_btnSite, &QPushButton::clicked, this, [this] { siteClicked(); });
    connect(m_btnSiteClear, &QPushButton::clicked, this, [this] { siteClearClicked(); });
    queryList();
}

// The list is ordered by puid. When nearPuid is given, the cursor moves to the row nearest that ID
// in that order, so after a save or delete the user lands at or next to the affected user.
void TfrmInpUser::queryList(const QString& nearPuid) {
    m_store.openList(m_cdsUser, ui::globals().gsMId);
    m_cdsUser.setIndexFieldNames(QStringLiteral("puid"));
    if (!nearPuid.isEmpty()) m_cdsUser.findNearest({nearPuid});
    syncGrid(m_dbgUser);
    showRow();
}

// Returns false when the list is closed or the ID is not found, and leaves the selection
// unchanged. Otherwise any pending new row is discarded first.
bool TfrmInpUser::selectUser(const QString& puid) {
    if (!m_cdsUser.active() || !m_cdsUser.locate(QStringLiteral("puid"), {puid})) return false;
    if (newRow()) cancelNew();
    syncGrid(m_dbgUser);
    showRow();
    return true;
}

// With no open or non-empty list, every input is blanked. The password is always cleared, and the
// hint only appears for an existing row. Login shows "사용중" when loginkey is non-blank. The ID is
// disabled because an existing user's ID cannot change; addClicked enables it again.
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

// Needs a prior query. It clears every input, including the hidden site code, and defaults the
// login state to "미사용".
void TfrmInpUser::addClicked() {
    if (!fbQueried(ui::kMsgQueryFirst)) return;
    m_cdsUser.append();
    m_dbgUser->clearSelection();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>
         {m_edtPuid, m_edtPupw, m_edtPuname, m_edtPtemail, m_edtPthp, m_edtSname, m_edtPuscode}) {
        e->clear();
    }
    m_edtPupw->setPlaceholderText(QString());
    m_cmbLogin->setCurrentText(kNotInUse);
    m_edtPuid->setEnabled(true);
    m_edtPuid->setFocus();
}

void TfrmInpUser::cancelNew() {
    ui::TfrmBaseScreen::cancelNew();
    syncGrid(m_dbgUser);
    showRow();
}

// Returns true for an empty ID or one that fbHanExists does not flag. Otherwise it warns, clears
// the ID and focuses it.
bool TfrmInpUser::checkPuid() {
    const QString id = m_edtPuid->text();
    if (id.isEmpty() || !core::fbHanExists(id.toStdString())) return true;
    ui::fnMsgBox(kIdChars, kInputError, QMessageBox::Ok, QMessageBox::Warning);
    m_edtPuid->clear();
    m_edtPuid->setFocus();
    return false;
}

void TfrmInpUser::puidLeft() {
    // The input is enabled only while adding, so existing IDs are never checked here.
    if (m_edtPuid->isEnabled()) checkPuid();
}

void TfrmInpUser::pthpLeft() {
    // The phone check runs only for a row being added.
    if (newRow()) m_edtPthp->check();
}

bool TfrmInpUser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == m_edtPuid) puidLeft();
    // The event is always passed on, so the base screen's own filtering still applies.
    return ui::TfrmBaseScreen::eventFilter(watched, event);
}

// Needs a query, and either a new row or a current row. The ID is trimmed and upper-cased, then
// the checks run in order: ID present, valid characters, password for a new user, name.
void TfrmInpUser::saveClicked() {
    if (!fbQueried(ui::kMsgQueryFirst)) return;
    const bool hasRow = m_cdsUser.active() && !m_cdsUser.isEmpty();
    if (!newRow() && !hasRow) {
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
        // checkPuid shows the warning and clears the ID.
        checkPuid();
        return;
    }
    // A new user needs a password; an existing one keeps his when none is typed.
    if (newRow() && pupw.isEmpty()) {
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
    // The login flag is true unless the combo shows "미사용".
    UserValues v{puname, m_edtPuscode->text().trimmed(), m_edtPtemail->text().trimmed(),
                 m_edtPthp->text().trimmed(), pupw, m_cmbLogin->currentText() != kNotInUse};
    if (newRow()) {
        // The administrator logs in under his own ID: a user of that name
        // would hide him.
        if (puid == QLatin1String("ADMIN") || puid == upperLatin(g.gsAid.trimmed())) {
            // Both sides are upper-cased, so an administrator ID "admin1" also blocks a typed
            // "Admin1".
            ui::fnMsgBox(puid + kIsAdmin, kCaption);
            return;
        }
        // An ID already registered under the same member is refused before the insert.
        if (m_store.exists(g.gsMId, puid)) {
            ui::fnMsgBox(kExists, kCaption);
            return;
        }
        if (!runGuarded(kSaveFailed, [&] { m_store.insert(g.gsMId, puid, v); })) return;
    } else {
        // An update is keyed by the row's stored puid, not the input, which is disabled for
        // existing rows.
        const QString rowPuid = m_cdsUser.asString(QStringLiteral("puid"));
        if (!runGuarded(kSaveFailed, [&] { m_store.update(g.gsMId, rowPuid, v); })) return;
    }
    ui::fnMsgBox(kSaved, kCaption);
    // The list is queried again near the saved ID, so the cursor returns to that user.
    queryList(puid);
}

void TfrmInpUser::deleteClicked() {
    if (!fbQueried(kQueryFirstDelete)) return;
    // Deletion ignores a pending new row and an empty list, and it always targets the current grid
    // row.
    if (newRow() || !m_cdsUser.active() || m_cdsUser.isEmpty()) return;
    const QString puid = m_cdsUser.asString(QStringLiteral("puid"));
    if (!ui::fbAsk(QStringLiteral("\r\r") + puid + kAskDelete, QStringLiteral("삭제"))) return;
    // No failure message is given here.
    if (!runGuarded({}, [&] { m_store.remove(ui::globals().gsMId, puid); })) return;
    ui::fnMsgBox(kDeleted, kCaption);
    // After deleting, the cursor lands next to where the removed ID sat in puid order.
    queryList(puid);
}

void TfrmInpUser::siteClicked() {
    // The member's site lookup starts from the current site name. The chosen row's scode and sname
    // fill the hidden code and the visible name.
    ui::HelpCodeArgs args = ui::siteLookup(ui::globals().gsMId);
    args.startValue = m_edtSname->text();
    args.targets = {{m_edtPuscode, QStringLiteral("scode"), {}},
                    {m_edtSname, QStringLiteral("sname"), {}}};
    ui::pHelpCodeC(args);
}

// Clearing both inputs removes the site assignment, so the next save sends an empty site code.
void TfrmInpUser::siteClearClicked() {
    m_edtPuscode->clear();
    m_edtSname->clear();
}

}  // namespace pomini::membership
