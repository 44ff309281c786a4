/*
 * Edits the site master. The left SitePicker lists the sites and the right panel shows the current
 * row. Every field edit is kept in m_edits under its column name, so clearFields, loadRow,
 * fieldValue and eventFilter all work from the same map. A new site is appended to the set with a
 * code taken from nextSiteCode(maxCode). It stays only until it is saved or the grid's current row
 * moves, which cancels it. save() checks the mobile number, the name and whether the name is
 * taken, then creates or updates the row and queries again, positioning at the saved name. Leaving
 * the supply or VAT field recomputes the derived amounts, and all date fields share one floating
 * calendar panel.
 */
#include "workers/inp_site.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/input_mode.h"
#include "common/lookup_store.h"
#include "common/msgbox.h"
#include "core/text.h"
#include "membership/zip_help.h"
#include "workers/site_rules.h"

namespace pomini::workers {
namespace {

const QString kCaption = QStringLiteral("현장정보");

// Pairs a date column with its label; each kDates entry's index is also the number that
// openCalendar and clearDate take.
struct DateSpec {
    const char* column;
    const char* label;
};
// The index sets the grid position: row r + i/2, column (i%2)*2. For example, index 2 (scdate)
// goes to row r+1, column 0 for the label and column 1 for the field.
const DateSpec kDates[] = {{"sadate", "계약일자"},
                           {"ssdate", "착공일자"},
                           {"scdate", "완공일자"},
                           {"sdcdate", "확정완공"}};

// Fields where the user writes Korean: the input method switches to it on entry.
const char* const kKoreanFields[] = {"sname", "saddr2", "smanager", "sframe", "sremark"};

// Upper-cases only the first letter, so "szipcode" becomes "edtSzipcode" and "ddd_ddno" becomes
// "edtDdd_ddno".
QString objectNameOf(const QString& column) {
    return QStringLiteral("edt") + column.left(1).toUpper() + column.mid(1);
}

// The cast is not checked. Callers pass only columns listed in siteAmountColumns, which addEdit
// creates as AmountEdit.
ui::AmountEdit* amountEdit(const QMap<QString, QLineEdit*>& edits, const char* column) {
    return static_cast<ui::AmountEdit*>(edits.value(QLatin1String(column)));
}

}  // namespace

TfrmInpSite::TfrmInpSite(remote::Connection& connection, QString supportTel, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_supportTel(std::move(supportTel)),
      m_picker(new ui::SitePicker(connection, this, ui::SitePicker::Period::None, false)) {
    setObjectName(QStringLiteral("frmInpSite"));
    setWindowTitle(kCaption);
    m_picker->setObjectName(QStringLiteral("pnlLeft"));
    // The picker gets its list from the store, limited to the session's gsMId.
    m_picker->setOpener([this](remote::DataSet& set, SiteFilter filter, const QString& only) {
        return m_store.openList(set, ui::globals().gsMId, filter, only);
    });
    // Searching is refused while a new row is open, so a query cannot discard the typed row.
    m_picker->setSearchAllowed([this] { return !newRow(); });
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] {
        // While a new row is open, choosing a site does not overwrite the typed fields.
        if (!newRow()) loadRow();
    });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { clearFields(); });
    // Leaving a new row discards it.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && newRow()) cancelNew();
            });

    m_lblStatus = new QLabel(siteStatusText(m_supportTel), this);
    m_lblStatus->setObjectName(QStringLiteral("stbStatus"));
    m_lblStatus->setFrameShape(QFrame::StyledPanel);
    m_lblStatus->setStyleSheet(QStringLiteral("color: #a03020; padding: 3px;"));

    auto* panels = new QHBoxLayout;
    panels->addWidget(m_picker);
    panels->addWidget(buildRight(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(panels, 1);
    layout->addWidget(m_lblStatus);

    // The calendar floats over both side panels, which it disables.
    m_pnlCalendar = new ui::CalendarPanel(this);
    for (ui::DateField* d : std::as_const(m_dates)) {
        d->setCalendarPanel(m_pnlCalendar, {m_picker, m_pnlRight});
    }

    watchSets({&sites()});
    setButtons(m_picker->btnView(), m_btnAdd, findChild<QPushButton*>("btnSave"),
               findChild<QPushButton*>("btnDel"));
    // m_addHidden also stops addSite(), so hiding the button is not the only guard. load() repeats
    // this check.
    if (ui::globals().gHyunchk) {
        m_btnAdd->hide();
        m_addHidden = true;
    }
    // Empty fields are shown before the first query.
    clearFields();
    resize(sizeHint());
}

QSize TfrmInpSite::sizeHint() const { return {980, 580}; }

// Amount columns get an AmountEdit with no length limit, "stel" gets a TelEdit whose check applies
// only to a new row, and every other column gets a plain edit. Each edit is given the screen's
// event filter and registered in m_edits under its column; eventFilter finds the column again by
// reverse lookup.
QLineEdit* TfrmInpSite::addEdit(const QString& column, int maxLength, bool readOnly) {
    QLineEdit* e = nullptr;
    if (siteAmountColumns().contains(column)) {
        e = new ui::AmountEdit(m_pnlRight);
    } else if (column == QLatin1String("stel")) {
        m_tel = new ui::TelEdit(m_pnlRight);
        m_tel->setCheck([this] { return newRow(); }, kCaption);
        e = m_tel;
    } else {
        e = new QLineEdit(m_pnlRight);
    }
    if (!qobject_cast<ui::AmountEdit*>(e)) e->setMaxLength(maxLength);
    e->setObjectName(objectNameOf(column));
    if (readOnly) ui::setReadOnlyLook(e);
    e->installEventFilter(this);
    m_edits.insert(column, e);
    return e;
}

QWidget* TfrmInpSite::buildRight() {
    m_pnlRight = new QWidget(this);
    m_pnlRight->setObjectName(QStringLiteral("pnlRight"));
    QWidget* p = m_pnlRight;
    m_btnAdd = new QPushButton(QStringLiteral("추가"), p);
    auto* btnSave = new QPushButton(QStringLiteral("저장"), p);
    auto* btnDel = new QPushButton(QStringLiteral("삭제"), p);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_btnAdd, btnSave, btnDel, makeCloseButton(p)}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addSite(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { remove(); });

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    int r = 0;
    auto* codeNote = new QLabel(QStringLiteral("(자동생성)"), p);
    g->addWidget(ui::fieldLabel(QStringLiteral("현장코드"), p), r, 0);
    g->addWidget(ui::fieldRow(p, {addEdit(QStringLiteral("scode"), 10, true), codeNote}), r, 1);
    m_cmbSnuse = new QComboBox(p);
    m_cmbSnuse->setObjectName(QStringLiteral("cmbSnuse"));
    // Index 0 is stored as snuse "0" and index 1 as "1" (see loadRow and values).
    m_cmbSnuse->addItems({QStringLiteral("진행"), QStringLiteral("마감")});
    g->addWidget(ui::fieldLabel(QStringLiteral("상태"), p), r, 2);
    g->addWidget(ui::fieldRow(p, {m_cmbSnuse}, true), r++, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("현장명칭"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("sname"), 40), r++, 1, 1, 3);

    // Date edits go into m_edits like the others. Their columns end in "date", which loadRow and
    // fieldValue use to convert between display and stored formats. They are read-only and get
    // their value through the calendar.
    for (int i = 0; i < 4; ++i) {
        auto* field = new ui::DateField(p);
        const QString column = QLatin1String(kDates[i].column);
        QLineEdit* e = field->edit();
        e->setObjectName(objectNameOf(column));
        ui::setReadOnlyLook(e);
        e->installEventFilter(this);
        m_edits.insert(column, e);
        field->pickButton()->setObjectName(QStringLiteral("btnDate%1").arg(i));
        field->clearButton()->setObjectName(QStringLiteral("btnDateDel%1").arg(i));
        m_dates << field;
        g->addWidget(ui::fieldLabel(QString::fromUtf8(kDates[i].label), p), r + i / 2, (i % 2) * 2);
        g->addWidget(field, r + i / 2, (i % 2) * 2 + 1);
    }
    // The four dates take two grid rows, two per row.
    r += 2;
    // These columns must be in siteAmountColumns, or addEdit would make plain edits and the
    // amountEdit() casts in supplyLeft and vatLeft would be wrong.
    const char* amounts[][2] = {{"sskumk", "공급가액"},
                                {"svat", "부가세액"},
                                {"sakumk", "계약금액"},
                                {"spkumk", "선 수 금"}};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(ui::fieldLabel(QString::fromUtf8(amounts[i][1]), p), r + i / 2, (i % 2) * 2);
        g->addWidget(addEdit(QLatin1String(amounts[i][0]), 20), r + i / 2, (i % 2) * 2 + 1);
    }
    r += 2;
    g->addWidget(ui::fieldLabel(QStringLiteral("현장소장"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("smanager"), 20), r, 1);
    m_cmbSyschk = new QComboBox(p);
    m_cmbSyschk->setObjectName(QStringLiteral("cmbSyschk"));
    // Index 1 is stored as syschk "2"; any other choice is stored as "1". When loading, "2"
    // selects index 1 and anything else index 0.
    m_cmbSyschk->addItems({QStringLiteral("rfcard"), QStringLiteral("얼굴인식")});
    g->addWidget(ui::fieldLabel(QStringLiteral("카드종류"), p), r, 2);
    g->addWidget(ui::fieldRow(p, {m_cmbSyschk}, true), r++, 3);

    auto* zipPick = ui::smallButton(QStringLiteral("..."), QStringLiteral("우편번호조회"), p);
    auto* zipDrop = ui::smallButton(QStringLiteral("X"), QStringLiteral("우편번호삭제"), p);
    zipPick->setObjectName(QStringLiteral("btnZip"));
    zipDrop->setObjectName(QStringLiteral("btnZipDel"));
    connect(zipPick, &QPushButton::clicked, this, [this] { searchAddress(); });
    connect(zipDrop, &QPushButton::clicked, this, [this] { clearAddress(); });
    g->addWidget(ui::fieldLabel(QStringLiteral("우편번호"), p), r, 0);
    // The zip code, the first address line and the third address line are read-only and filled by
    // pZipSearch; only saddr2 is typed.
    g->addWidget(ui::fieldRow(p, {addEdit(QStringLiteral("szipcode"), 7, true), zipPick, zipDrop}, true),
                 r++, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral(" 소 재 지"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("saddr1"), 60, true), r++, 1, 1, 3);
    g->addWidget(addEdit(QStringLiteral("saddr2"), 40), r, 1);
    g->addWidget(addEdit(QStringLiteral("saddr3"), 30, true), r++, 2, 1, 2);

    auto* dddPick = ui::smallButton(QStringLiteral("..."), QStringLiteral("지역번호 조회"), p);
    auto* faxPick = ui::smallButton(QStringLiteral("..."), QStringLiteral("지역번호 조회"), p);
    dddPick->setObjectName(QStringLiteral("btnDdd"));
    faxPick->setObjectName(QStringLiteral("btnDddFax"));
    connect(dddPick, &QPushButton::clicked, this, [this] { lookupAreaCode(false); });
    connect(faxPick, &QPushButton::clicked, this, [this] { lookupAreaCode(true); });
    // Area codes are read-only and filled by lookupAreaCode; the Delete key clears them (see
    // eventFilter).
    QLineEdit* ddd = addEdit(QStringLiteral("ddd_ddno"), 4, true);
    QLineEdit* dddFax = addEdit(QStringLiteral("ddd_ddno_fax"), 4, true);
    ddd->setFixedWidth(48);
    dddFax->setFixedWidth(48);
    g->addWidget(ui::fieldLabel(QStringLiteral("전화번호"), p), r, 0);
    g->addWidget(ui::fieldRow(p, {ddd, dddPick, addEdit(QStringLiteral("stel"), 10)}), r, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("팩스번호"), p), r, 2);
    g->addWidget(ui::fieldRow(p, {dddFax, faxPick, addEdit(QStringLiteral("sfax"), 10)}), r++, 3);

    m_mobile = new ui::MobileEdit(p);
    m_mobile->prefix()->setObjectName(QStringLiteral("cmbHp"));
    m_mobile->middle()->setObjectName(QStringLiteral("edtHp2"));
    m_mobile->last()->setObjectName(QStringLiteral("edtHp3"));
    g->addWidget(ui::fieldLabel(QStringLiteral("휴 대 폰"), p), r, 0);
    g->addWidget(m_mobile, r++, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("공사구조"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("sframe"), 40), r++, 1, 1, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("비고"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("sremark"), 40), r++, 1, 1, 3);
    // The site's address on the terminal network is kept but not shown.
    addEdit(QStringLiteral("siteip"), 19)->hide();
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(r, 1);

    auto* v = new QVBoxLayout(m_pnlRight);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(buttons);
    v->addLayout(g, 1);
    return m_pnlRight;
}

QString TfrmInpSite::today() const {
    return ui::globals().gsDate.isEmpty() ? ui::fsToday() : ui::globals().gsDate;
}

void TfrmInpSite::setFilter(SiteFilter filter) { m_picker->setFilter(filter); }

void TfrmInpSite::load() {
    if (ui::globals().gHyunchk) {
        m_btnAdd->hide();
        m_addHidden = true;
    }
    // A failed query closes the set, so rows from an earlier query are not left on screen.
    if (!m_picker->query()) {
        sites().close();
        return;
    }
    loadRow();
}

void TfrmInpSite::requeryAt(const QString& name) {
    load();
    // After the reload, the set is positioned nearest to the given name, which puts the screen
    // back on the site just saved.
    if (sites().active() && !sites().isEmpty()) sites().findNearest({name});
}

void TfrmInpSite::clearFields() {
    for (QLineEdit* e : std::as_const(m_edits)) {
        // AmountEdits are emptied through setValue, the same call loadRow uses to fill them.
        if (auto* a = qobject_cast<ui::AmountEdit*>(e)) {
            a->setValue(QString());
        } else {
            e->clear();
        }
    }
    m_mobile->clear();
    m_cmbSnuse->setCurrentIndex(0);
    m_cmbSyschk->setCurrentIndex(0);
    // m_rowName is empty for a new row, so a name clash on save blanks the name field.
    m_rowName.clear();
}

void TfrmInpSite::loadRow() {
    remote::DataSet& set = sites();
    if (!set.active() || set.isEmpty()) {
        clearFields();
        return;
    }
    // Each edit reads the column of the same name. Amounts go through setValue and date columns
    // through dateDisplay; every other column is shown as stored.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const QString v = set.asString(it.key());
        if (auto* a = qobject_cast<ui::AmountEdit*>(it.value())) {
            a->setValue(v);
        } else if (it.key().endsWith(QLatin1String("date"))) {
            it.value()->setText(dateDisplay(v));
        } else {
            it.value()->setText(v);
        }
    }
    // This is the name restored by save() when the typed name is already taken.
    m_rowName = set.asString(QStringLiteral("sname"));
    m_mobile->setValue(set.asString(QStringLiteral("sm_hp1")));
    m_cmbSnuse->setCurrentIndex(set.asString(QStringLiteral("snuse")) == QLatin1String("1") ? 1 : 0);
    m_cmbSyschk->setCurrentIndex(
        set.asString(QStringLiteral("syschk")) == QLatin1String("2") ? 1 : 0);
}

// This reverses loadRow's conversions. A column with no edit yields an empty string.
QString TfrmInpSite::fieldValue(const QString& column) const {
    QLineEdit* e = m_edits.value(column);
    if (!e) return {};
    if (auto* a = qobject_cast<ui::AmountEdit*>(e)) return amountValue(a->value());
    if (column.endsWith(QLatin1String("date"))) return dateValue(e->text());
    return e->text();
}

SiteValues TfrmInpSite::values() const {
    SiteValues v;
    for (const QString& c : siteTextColumns()) v.insert(c, fieldValue(c));
    for (const QString& c : siteAmountColumns()) v.insert(c, fieldValue(c));
    // sname is inserted after the column loops, with surrounding spaces trimmed, so "  A현장 " is
    // saved as "A현장".
    v.insert(QStringLiteral("sname"), m_edits.value(QStringLiteral("sname"))->text().trimmed());
    v.insert(QStringLiteral("snuse"),
             m_cmbSnuse->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    v.insert(QStringLiteral("syschk"), m_cmbSyschk->currentText() == QStringLiteral("얼굴인식")
                                           ? QStringLiteral("2")
                                           : QStringLiteral("1"));
    v.insert(QStringLiteral("sm_hp1"), m_mobile->value());
    return v;
}

void TfrmInpSite::addSite() {
    if (!fbQueried(kMsgQueryFirst)) return;
    if (m_addHidden) return;
    QString code;
    // The code is computed before append(), so a failed server call leaves the set untouched.
    if (!runGuarded({}, [&] { code = nextSiteCode(m_store.maxCode(ui::globals().gsMId)); })) {
        return;
    }
    // The row is appended before clearFields, so the empty fields belong to the new row. Its code
    // is kept in m_newCode and shown in the read-only code field.
    sites().append();
    clearFields();
    m_newCode = code;
    m_edits.value(QStringLiteral("scode"))->setText(code);
    m_edits.value(QStringLiteral("sname"))->setFocus();
}

void TfrmInpSite::cancelNew() {
    // This discards the appended row, then shows the fields of whichever row is current after
    // that.
    sites().cancel();
    m_newCode.clear();
    loadRow();
}

void TfrmInpSite::save() {
    if (!fbQueried(kMsgQueryFirst)) return;
    const bool isNew = newRow();
    // An existing row must be selected unless a new one is open. The checks then run in order:
    // mobile number, non-empty name, name not taken. Each failure stops before anything is
    // written.
    if (!isNew && (!sites().active() || sites().isEmpty())) {
        ui::fnMsgBox(kMsgAddFirst, kCaption);
        return;
    }
    const SiteValues v = values();
    if (!validMobile(v.value(QStringLiteral("sm_hp1")))) {
        ui::fnMsgBox(kMsgBadMobile, kCaption);
        return;
    }
    QLineEdit* name = m_edits.value(QStringLiteral("sname"));
    const QString sname = v.value(QStringLiteral("sname"));
    if (core::fbEmpty(sname.toStdString())) {
        ui::fnMsgBox(kMsgNoSiteName, kCaption);
        name->setFocus();
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString scode = isNew ? m_newCode : sites().asString(QStringLiteral("scode"));
    bool taken = false;
    // nameTaken is given the row's own code as well as the name. A server failure here aborts the
    // save.
    if (!runGuarded(kMsgSiteSaveFailed, [&] { taken = m_store.nameTaken(g.gsMId, sname, scode); })) {
        return;
    }
    if (taken) {
        ui::fnMsgBox(kMsgSiteNameTaken, kCaption);
        // The name field goes back to the last loaded name and keeps the focus.
        name->setText(m_rowName);
        name->setFocus();
        return;
    }
    if (isNew) {
        if (!runGuarded(kMsgSiteSaveFailed,
                        [&] { m_store.create(g.gsMId, scode, v, g.gsUser, today()); })) {
            // The typed row stays.  After an outage the row may have been
            // stored with only the answer lost: the retry keeps the code, so
            // the store recognises its own row instead of adding a second.
            if (lastOutage() != remote::Outage::None) return;
            // Otherwise nothing was created (one transaction): a fresh code in
            // case another user took this one meanwhile.
            runGuarded({}, [&] { m_newCode = nextSiteCode(m_store.maxCode(g.gsMId)); });
            m_edits.value(QStringLiteral("scode"))->setText(m_newCode);
            return;
        }
        // Clearing the code here ends the new-row state before the requery.
        m_newCode.clear();
    } else {
        qint64 changed = 0;
        if (!runGuarded(kMsgSiteSaveFailed, [&] { changed = m_store.update(g.gsMId, scode, v); })) {
            return;
        }
        // An update that changes zero rows reports failure even though no error was raised, and
        // the screen still queries again below.
        ui::fnMsgBox(changed > 0 ? kMsgSiteSaved : kMsgSiteSaveFailed, kCaption);
    }
    requeryAt(sname);
}

void TfrmInpSite::remove() { ui::fnMsgBox(siteDeleteMessage(m_supportTel), kCaption); }

void TfrmInpSite::supplyLeft() {
    auto* supply = amountEdit(m_edits, "sskumk");
    // VAT and contract amount are both derived from the supply amount alone, replacing whatever
    // was in them.
    amountEdit(m_edits, "svat")
        ->setValue(vatOfSupply(supply->value()));
    amountEdit(m_edits, "sakumk")
        ->setValue(contractOfSupply(supply->value()));
}

void TfrmInpSite::vatLeft() {
    auto* supply = amountEdit(m_edits, "sskumk");
    auto* vat = amountEdit(m_edits, "svat");
    // Only the contract amount is recomputed, from the supply plus the VAT as it now stands, so a
    // hand-edited VAT is kept.
    amountEdit(m_edits, "sakumk")
        ->setValue(contractOf(supply->value(), vat->value()));
}

void TfrmInpSite::telLeft() {
    if (newRow()) m_tel->check();
}

void TfrmInpSite::lookupAreaCode(bool fax) {
    QLineEdit* target = m_edits.value(fax ? QStringLiteral("ddd_ddno_fax") : QStringLiteral("ddd_ddno"));
    ui::HelpCodeArgs args = ui::areaCodeLookup();
    // The lookup starts at the field's current code and writes the chosen "ddno" into that same
    // field.
    args.startValue = target->text();
    args.targets = {{target, QStringLiteral("ddno"), {}}};
    const int result = ui::pHelpCodeC(args);
    // After the phone lookup the focus always moves to the phone number; after the fax lookup it
    // moves to the fax number only when a code was chosen.
    if (!fax) {
        m_edits.value(QStringLiteral("stel"))->setFocus();
    } else if (result == QDialog::Accepted) {
        m_edits.value(QStringLiteral("sfax"))->setFocus();
    }
}

void TfrmInpSite::searchAddress() {
    // An address can be searched only for a row that exists or is being added and has both a code
    // and a name.
    const bool hasRow = newRow() || (sites().active() && !sites().isEmpty());
    if (!hasRow || m_edits.value(QStringLiteral("scode"))->text().trimmed().isEmpty()) {
        ui::fnMsgBox(kMsgNeedCode, kCaption);
        return;
    }
    if (m_edits.value(QStringLiteral("sname"))->text().trimmed().isEmpty()) {
        ui::fnMsgBox(kMsgNeedName, kCaption);
        return;
    }
    // pZipSearch fills the zip code and all three address lines through these pointers; afterwards
    // the cursor goes to saddr2, the part the user types.
    membership::ZipTarget target;
    target.gcpZipCode = m_edits.value(QStringLiteral("szipcode"));
    target.gcpAddr1 = m_edits.value(QStringLiteral("saddr1"));
    target.gcpAddr2 = m_edits.value(QStringLiteral("saddr2"));
    target.gcpAddr3 = m_edits.value(QStringLiteral("saddr3"));
    membership::pZipSearch(target, this);
    m_edits.value(QStringLiteral("saddr2"))->setFocus();
}

void TfrmInpSite::clearAddress() {
    for (const char* c : {"szipcode", "saddr1", "saddr2", "saddr3"}) {
        m_edits.value(QLatin1String(c))->clear();
    }
}

void TfrmInpSite::openCalendar(int which) {
    // Indices outside 0..3 (the four date fields) are ignored.
    if (which >= 0 && which < m_dates.size()) m_dates[which]->openCalendar();
}

void TfrmInpSite::calendarChoose() { m_pnlCalendar->choose(); }

void TfrmInpSite::calendarClose() { m_pnlCalendar->closePanel(); }

void TfrmInpSite::clearDate(int which) {
    if (which >= 0 && which < m_dates.size()) m_dates[which]->clear();
}

bool TfrmInpSite::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Widgets not registered in m_edits get an empty column and go straight to the base class.
    const QString column = edit ? m_edits.key(edit) : QString();
    if (!column.isEmpty()) {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A message box or another window taking the focus is not leaving the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // Recalculation runs only when the user actually leaves supply or VAT, not when a
                // dialog or popup takes the focus for a moment.
                if (column == QLatin1String("sskumk")) supplyLeft();
                if (column == QLatin1String("svat")) vatLeft();
            }
        } else if (event->type() == QEvent::FocusIn) {
            for (const char* k : kKoreanFields) {
                if (column == QLatin1String(k)) {
                    ui::pHanEngMode(1, edit);
                    // Moving the cursor to the end is deferred until the focus-in has been
                    // handled, so it comes after any text selection Qt makes on entry, and the
                    // user appends to the existing text.
                    QTimer::singleShot(0, edit, [edit] { edit->end(false); });
                }
            }
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
                   column.startsWith(QLatin1String("ddd_ddno"))) {
            edit->clear();
            return true;
        }
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

}  // namespace pomini::workers
