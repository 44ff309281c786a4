/*
 * Edits one company's registration record on a grid of line edits. Each edit is created through
 * addEdit, stored under its column name in m_edits, and watched by this form's event filter.
 * values() and setValues() walk companyColumns() and look up each box by name. The business number
 * is kept apart and split into boxes of 3, 2 and 5 digits. Area codes and addresses are filled
 * only through lookup dialogs. The filter switches the input mode on focus, lets Delete empty an
 * area-code box, and on a user's focus-out calls the business-number callback or asks for a
 * missing area code.
 */
#include "membership/company_form.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

#include "common/edits.h"
#include "common/hlp_one.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "core/checks.h"
#include "membership/zip_help.h"

namespace pomini::membership {
namespace {

// Inputs where the user writes Korean, and where Latin letters.
const char* const kKoreanFields[] = {"ename", "eowner", "eaddr2", "estatus",
                                     "eitem", "eman",   "etman"};
const char* const kLatinFields[] = {"eename", "eemail", "eurl", "etemail"};

// Ties together the key passed by an area row's button, the column of its area-code box and the
// column of its number box.
struct AreaPair {
    const char* which;
    const char* area;
    const char* number;
};
const AreaPair kAreas[] = {{"tel", "ddd_ddno", "etel"},
                           {"fax", "ddd_ddno_efax", "efax"},
                           {"ctel", "ddd_ddno_ectel", "ectel"}};

// Leaving an input by the user's own move (not a window or dialog taking focus).
bool userMove(QEvent* event) {
    // The cast is valid because the caller checks for a FocusOut event first.
    const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason;
}

}  // namespace

// Turns a nonzero result of core::fiTelErrorChk into its message; 0 and any unlisted value give an
// empty string.
QString telCheckMessage(int result) {
    switch (result) {
        case 1:
            return QStringLiteral("올바르지 않은 전화번호입니다.\r(연속된 숫자 오류)");
        case 2:
            return QStringLiteral("올바르지 않은 전화번호입니다.\r(숫자이외의 문자 오류)");
        case 3:
            return QStringLiteral("올바르지 않은 전화번호입니다.\r(전화번호 길이 오류)");
        case 4:
            return QStringLiteral("전화번호가 비어 있습니다. 입력하세요.\r(전화번호 공백 오류)");
        case 5:
            return QStringLiteral(
                "올바르지 않은 전화번호입니다.\r(02-1234-x, 010-1234-x, 010-2345-x, 010-3456-x "
                "등등 적용불가)");
        default:
            return {};
    }
}

CompanyForm::CompanyForm(remote::Connection& lookup, ui::HelpCodeArgs areaCodes, QWidget* parent)
    : QWidget(parent), m_lookup(lookup), m_areaCodes(std::move(areaCodes)) {
    setObjectName(QStringLiteral("pnlCompany"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    // r is the grid row. It advances (r++) only after the right-hand pair of a row, or after a
    // widget that spans to the last column.
    int r = 0;
    auto label = [this](const char* text) { return ui::fieldLabel(QString::fromUtf8(text), this); };

    QLineEdit* eno1 = addEdit(QStringLiteral("eno1"), 3);
    QLineEdit* eno2 = addEdit(QStringLiteral("eno2"), 2);
    QLineEdit* eno3 = addEdit(QStringLiteral("eno3"), 5);
    eno1->setFixedWidth(44);
    eno2->setFixedWidth(34);
    eno3->setFixedWidth(60);
    g->addWidget(label("사업자번호"), r, 0);
    g->addWidget(ui::fieldRow(this,
                              {eno1, new QLabel(QStringLiteral("-"), this), eno2,
                               new QLabel(QStringLiteral("-"), this), eno3},
                              true),
                 r, 1);
    g->addWidget(label("법인번호"), r, 2);
    g->addWidget(addEdit(QStringLiteral("erno"), 14), r++, 3);
    g->addWidget(label("사업자명"), r, 0);
    g->addWidget(addEdit(QStringLiteral("ename"), 40), r, 1);
    g->addWidget(label("대표자명"), r, 2);
    g->addWidget(addEdit(QStringLiteral("eowner"), 20), r++, 3);
    g->addWidget(label("영 문 명"), r, 0);
    g->addWidget(addEdit(QStringLiteral("eename"), 40), r++, 1, 1, 3);

    // The zip code, main address and extra address are read-only; only the address search fills
    // them, and the detail line below stays editable.
    QLineEdit* zip = addEdit(QStringLiteral("ezipcode"), 7, true);
    zip->setFixedWidth(70);
    QPushButton* zipPick =
        addButton(QStringLiteral("btnZip"), QStringLiteral("..."), QStringLiteral("우편번호조회"));
    QPushButton* zipDrop =
        addButton(QStringLiteral("btnZipDel"), QStringLiteral("X"), QStringLiteral("우편번호삭제"));
    connect(zipPick, &QPushButton::clicked, this, [this] { searchAddress(); });
    connect(zipDrop, &QPushButton::clicked, this, [this] { clearAddress(); });
    g->addWidget(label("우편번호"), r, 0);
    g->addWidget(ui::fieldRow(this, {zip, zipPick, zipDrop}, true), r++, 1, 1, 3);
    g->addWidget(label("주    소"), r, 0);
    g->addWidget(addEdit(QStringLiteral("eaddr1"), 60, true), r++, 1, 1, 3);
    QLineEdit* detail = addEdit(QStringLiteral("eaddr2"), 40);
    detail->setPlaceholderText(QStringLiteral("하위주소"));
    g->addWidget(label("하위주소"), r, 0);
    g->addWidget(detail, r, 1);
    g->addWidget(addEdit(QStringLiteral("eaddr3"), 30, true), r++, 2, 1, 2);

    g->addWidget(label("전화번호"), r, 0);
    g->addWidget(areaRow(QStringLiteral("tel"), QStringLiteral("ddd_ddno"), QStringLiteral("etel")),
                 r, 1);
    g->addWidget(label("팩스번호"), r, 2);
    g->addWidget(
        areaRow(QStringLiteral("fax"), QStringLiteral("ddd_ddno_efax"), QStringLiteral("efax")),
        r++, 3);
    g->addWidget(label("업    태"), r, 0);
    g->addWidget(addEdit(QStringLiteral("estatus"), 40), r, 1);
    g->addWidget(label("종    목"), r, 2);
    g->addWidget(addEdit(QStringLiteral("eitem"), 20), r++, 3);
    g->addWidget(label("홈페이지"), r, 0);
    g->addWidget(addEdit(QStringLiteral("eurl"), 50), r++, 1, 1, 3);

    auto* general = new QGroupBox(QStringLiteral(" 일반"), this);
    auto* gg = new QGridLayout(general);
    gg->addWidget(ui::fieldLabel(QStringLiteral("담당자"), general), 0, 0);
    gg->addWidget(addEdit(QStringLiteral("eman"), 20), 0, 1);
    gg->addWidget(ui::fieldLabel(QStringLiteral("전화"), general), 1, 0);
    gg->addWidget(
        areaRow(QStringLiteral("ctel"), QStringLiteral("ddd_ddno_ectel"), QStringLiteral("ectel")),
        1, 1);
    gg->addWidget(ui::fieldLabel(QStringLiteral("E-mail"), general), 2, 0);
    gg->addWidget(addEdit(QStringLiteral("eemail"), 40), 2, 1);
    auto* tax = new QGroupBox(QStringLiteral(" 세금계산서"), this);
    auto* tg = new QGridLayout(tax);
    tg->addWidget(ui::fieldLabel(QStringLiteral("담당자"), tax), 0, 0);
    tg->addWidget(addEdit(QStringLiteral("etman"), 20), 0, 1);
    tg->addWidget(ui::fieldLabel(QStringLiteral("휴대폰"), tax), 1, 0);
    tg->addWidget(addEdit(QStringLiteral("ethp"), 13), 1, 1);
    tg->addWidget(ui::fieldLabel(QStringLiteral("E-mail"), tax), 2, 0);
    tg->addWidget(addEdit(QStringLiteral("etemail"), 40), 2, 1);
    g->addWidget(general, r, 0, 1, 2);
    g->addWidget(tax, r++, 2, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

// The object name is "edt" plus the column with a capital first letter, e.g. "ename" gives
// "edtEname". A second edit with the same column replaces the first in m_edits.
QLineEdit* CompanyForm::addEdit(const QString& column, int maxLength, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt") + column.left(1).toUpper() + column.mid(1));
    e->setMaxLength(maxLength);
    if (readOnly) ui::setReadOnlyLook(e);
    e->installEventFilter(this);
    m_edits.insert(column, e);
    return e;
}

QPushButton* CompanyForm::addButton(const QString& name, const QString& text, const QString& hint) {
    QPushButton* b = ui::smallButton(text, hint, this);
    b->setObjectName(name);
    m_buttons.insert(name, b);
    return b;
}

// Builds a read-only 4-character area-code box, a "..." button named "btnDdd_" plus the key (e.g.
// "btnDdd_tel"), and a 10-character number box.
QWidget* CompanyForm::areaRow(const QString& which, const QString& area, const QString& number) {
    QLineEdit* a = addEdit(area, 4, true);
    a->setFixedWidth(44);
    QPushButton* pick = addButton(QStringLiteral("btnDdd_") + which, QStringLiteral("..."),
                                  QStringLiteral("지역번호 조회"));
    connect(pick, &QPushButton::clicked, this, [this, which] { lookupAreaCode(which); });
    return ui::fieldRow(this, {a, pick, addEdit(number, 10)});
}

// Always has two dashes, so all-empty boxes give "--"; enoDigits() is the one to test for
// emptiness.
QString CompanyForm::eno() const {
    return edit(QStringLiteral("eno1"))->text().trimmed() + QLatin1Char('-') +
           edit(QStringLiteral("eno2"))->text().trimmed() + QLatin1Char('-') +
           edit(QStringLiteral("eno3"))->text().trimmed();
}

QString CompanyForm::enoDigits() const {
    return edit(QStringLiteral("eno1"))->text().trimmed() +
           edit(QStringLiteral("eno2"))->text().trimmed() +
           edit(QStringLiteral("eno3"))->text().trimmed();
}

// Drops the dashes and slices by position. Example: "123-45-67890" gives "123", "45", "67890". A
// shorter value leaves the later boxes short or empty, and digits past the tenth are dropped.
void CompanyForm::setEno(const QString& eno) {
    const QString d = QString(eno).remove(QLatin1Char('-'));
    edit(QStringLiteral("eno1"))->setText(d.left(3));
    edit(QStringLiteral("eno2"))->setText(d.mid(3, 2));
    edit(QStringLiteral("eno3"))->setText(d.mid(5, 5));
}

void CompanyForm::clearEno() {
    for (const char* p : {"eno1", "eno2", "eno3"}) edit(QLatin1String(p))->clear();
    edit(QStringLiteral("eno1"))->setFocus();
}

// Read-only boxes are taken as they are and typed boxes are trimmed. The business number is
// skipped in the loop and added once, joined with dashes.
CompanyValues CompanyForm::values() const {
    CompanyValues v;
    for (const QString& c : companyColumns()) {
        if (c == QLatin1String("eno")) continue;
        QLineEdit* e = edit(c);
        v.insert(c, e->isReadOnly() ? e->text() : e->text().trimmed());
    }
    v.insert(QStringLiteral("eno"), eno());
    return v;
}

void CompanyForm::setValues(const CompanyValues& values) {
    for (const QString& c : companyColumns()) {
        if (c == QLatin1String("eno")) continue;
        edit(c)->setText(values.value(c));
    }
    setEno(values.value(QStringLiteral("eno")));
}

// The checks run in a fixed order and stop at the first failure, which shows a message and focuses
// the offending box. The order is: name, owner, address detail, phone area code, phone number, the
// phone number's format, then the contact and tax-invoice fields.
bool CompanyForm::checkFields() {
    auto refuse = [](QLineEdit* e, const QString& message, const QString& caption) {
        ui::fnMsgBox(message, caption);
        e->setFocus();
        return false;
    };
    auto blank = [this](const char* column) {
        return edit(QLatin1String(column))->text().trimmed().isEmpty();
    };
    const struct {
        const char* column;
        const char* message;
    } required[] = {{"ename", "사업자명을 입력해 주세요."},
                    {"eowner", "대표자명을 입력해 주세요."},
                    {"eaddr2", "하위주소를 입력해 주세요."},
                    {"ddd_ddno", "전화 지역번호를 입력해 주세요."},
                    {"etel", "전화번호를 입력해 주세요."}};
    for (const auto& q : required) {
        if (blank(q.column)) {
            return refuse(edit(QLatin1String(q.column)), QString::fromUtf8(q.message),
                          kCaptionInput);
        }
    }
    // Dashes are removed before the format check. A result of 5 is shown with an empty caption,
    // and all other results use kCaptionInput.
    const QString tel = edit(QStringLiteral("etel"))->text().remove(QLatin1Char('-'));
    if (const int result = core::fiTelErrorChk(tel.toStdString()); result != 0) {
        return refuse(edit(QStringLiteral("etel")), telCheckMessage(result),
                      result == 5 ? QString() : kCaptionInput);
    }
    const struct {
        const char* column;
        const char* message;
    } contacts[] = {{"eman", "담당자명을 입력해 주세요."},
                    {"etman", "전자세금계산서를 받을 담당자명을 입력해 주세요."},
                    {"ethp", "전자세금계산서를 받을 계산서 담당 휴대폰번호를 입력해 주십시오"},
                    {"etemail", "전자세금계산서를 받을 계산서 담당 E-mail을 입력해 주십시오."}};
    for (const auto& q : contacts) {
        if (blank(q.column)) {
            return refuse(edit(QLatin1String(q.column)), QString::fromUtf8(q.message),
                          kCaptionInput);
        }
    }
    return true;
}

// The area box is emptied even when no dialog opens. m_inLookup stays true while the modal dialog
// runs, so focus changes during it do not start another lookup. The dialog works on a copy of the
// area-code arguments that targets only this box's "ddno" column. An unknown key does nothing.
void CompanyForm::lookupAreaCode(const QString& which) {
    for (const AreaPair& p : kAreas) {
        if (which != QLatin1String(p.which)) continue;
        QLineEdit* area = edit(QLatin1String(p.area));
        area->clear();
        // Only one lookup dialog may be open at a time; when one is, focus still moves on to the
        // number box.
        if (!ui::TfrmHlpOne::isOpen()) {
            m_inLookup = true;
            ui::HelpCodeArgs args = m_areaCodes;
            args.targets = {{area, QStringLiteral("ddno"), {}}};
            ui::TfrmHlpOne dialog(m_lookup, args, window());
            dialog.exec();
            m_inLookup = false;
        }
        edit(QLatin1String(p.number))->setFocus();
        return;
    }
}

// The zip search writes into the four address boxes, and focus goes to the detail line, the only
// one the user types.
void CompanyForm::searchAddress() {
    ZipTarget target;
    target.gcpZipCode = edit(QStringLiteral("ezipcode"));
    target.gcpAddr1 = edit(QStringLiteral("eaddr1"));
    target.gcpAddr2 = edit(QStringLiteral("eaddr2"));
    target.gcpAddr3 = edit(QStringLiteral("eaddr3"));
    pZipSearch(target, window());
    edit(QStringLiteral("eaddr2"))->setFocus();
}

void CompanyForm::clearAddress() {
    for (const char* c : {"ezipcode", "eaddr1", "eaddr2", "eaddr3"})
        edit(QLatin1String(c))->clear();
}

bool CompanyForm::eventFilter(QObject* watched, QEvent* event) {
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e) return QWidget::eventFilter(watched, event);
    // Reverse lookup from the box to its column name; a box not in m_edits gives an empty name and
    // matches none of the rules below.
    const QString column = m_edits.key(e);
    if (event->type() == QEvent::FocusIn) {
        for (const char* k : kKoreanFields)
            if (column == QLatin1String(k)) ui::pHanEngMode(1, e);
        for (const char* k : kLatinFields)
            if (column == QLatin1String(k)) ui::pHanEngMode(0, e);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete empties an area-code box directly and is consumed, so those boxes can be cleared
        // without their lookup.
        if (key->key() == Qt::Key_Delete && column.startsWith(QLatin1String("ddd_"))) {
            e->clear();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !m_inLookup && userMove(event)) {
        // The business-number callback fires only when the last box is left and some digit was
        // entered in any of the three.
        if (column == QLatin1String("eno3") && m_enoLeave && !enoDigits().isEmpty()) {
            m_enoLeave();
        }
        // A telephone number left without its area code asks for the code.
        for (const AreaPair& p : kAreas) {
            // Only the phone and contact-phone numbers ask for a missing area code; fax is left
            // alone. The isVisible() check keeps a hidden form from opening the dialog.
            if (column != QLatin1String(p.number) || column == QLatin1String("efax")) continue;
            if (edit(QLatin1String(p.area))->text().isEmpty() && isVisible()) {
                lookupAreaCode(QLatin1String(p.which));
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pomini::membership
