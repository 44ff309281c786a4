/*
 * Converts between stored and shown values and provides the edit widgets that use these
 * conversions: yyyymmdd dates and "yyyy-MM-dd", plain amounts and grouped amounts, and mobile
 * numbers and their three parts. AmountEdit swaps between its stored value and the grouped display
 * as focus comes and goes. DateField opens a CalendarPanel, shared or its own, which disables the
 * given widgets until it closes and reports the chosen date through a callback. DateBox overwrites
 * its shown date digit by digit under signal blockers and commits the date only when typing ends.
 * AmountEdit and TelEdit ignore focus losses caused by window activation or popups, so a message
 * box neither commits nor re-checks a field.
 */
#include "common/edits.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "common/globals.h"
#include "common/msgbox.h"
#include "core/checks.h"
#include "core/numbers.h"
#include "core/text.h"
#include "remote/display_format.h"

namespace pomini::ui {
namespace {

// True only for ActiveWindowFocusReason and PopupFocusReason.
bool keepsFocusReason(Qt::FocusReason reason) {
    // A message box or another window taking the focus is not leaving the field.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

// Only std::invalid_argument becomes 0; any other exception type passes to the caller.
double amountNumber(const QString& typed) {
    try {
        return core::fdStrToFloat(typed.toStdString());
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

// A fixed 26 px button that never takes focus, so Tab skips it, and that has auto-default off.
QPushButton* smallButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(hint);
    b->setFixedWidth(26);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// No margins, 2 px spacing; the optional stretch keeps the widgets packed to the left.
QWidget* fieldRow(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    for (QWidget* x : widgets) h->addWidget(x);
    if (stretch) h->addStretch(1);
    return w;
}

QLabel* headingLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    // A QLabel paints its palette's Window colour only when auto-fill is on.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(0x9C, 0xB4, 0xB0));
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void setUpperCase(QLineEdit* edit) {
    // textEdited fires only on user edits, not on setText, so the setText below does not loop.
    // Text that is already upper case returns early, leaving the cursor and the undo history
    // alone. setText moves the cursor to the end, so the cursor is put back afterwards.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString up = QString::fromStdString(core::upperAscii(text.toStdString()));
        if (up == text) return;
        const int pos = edit->cursorPosition();
        edit->setText(up);
        edit->setCursorPosition(pos);
    });
}

// Turning read-only off clears the edit's whole style sheet, not only the background.
void setReadOnlyLook(QLineEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    edit->setStyleSheet(readOnly ? QStringLiteral("background: #eef0f2;") : QString());
}

QString dateDisplay(const QString& yyyymmdd) {
    // Any 8-character string is masked, whether or not its characters are digits.
    if (yyyymmdd.size() != 8) return yyyymmdd;
    return remote::applyDisplayMask(yyyymmdd, QStringLiteral("9999-99-99"));
}

// Example: " 2026.12.14 " and "2026-12-14" both give "20261214".
QString dateValue(const QString& shown) {
    QString v = shown.trimmed();
    v.remove(QLatin1Char('-'));
    v.remove(QLatin1Char('.'));
    return v;
}

// Blank stays blank rather than "0". Anything else goes through amountValue first, so unreadable
// text is formatted as 0.
QString amountDisplay(const QString& value) {
    if (value.trimmed().isEmpty()) return {};
    const QString exact = amountValue(value);
    return remote::formatNumber(exact, QStringLiteral("###,###,###,##0"));
}

// Parses the text and writes it back, so an unreadable amount becomes the string of 0.
QString amountValue(const QString& typed) {
    if (typed.trimmed().isEmpty()) return QStringLiteral("0");
    return QString::fromStdString(core::fsFloattostr(amountNumber(typed)));
}

// Built once; the order gives the combo box indexes that splitMobile returns.
const QStringList& mobilePrefixes() {
    static const QStringList prefixes{QStringLiteral("011"), QStringLiteral("017"),
                                      QStringLiteral("016"), QStringLiteral("018"),
                                      QStringLiteral("019"), QStringLiteral("010")};
    return prefixes;
}

QString composeMobile(const QString& prefix, const QString& middle, const QString& last) {
    const QString joined = prefix + QLatin1Char('-') + middle + QLatin1Char('-') + last;
    // Only all three parts empty collapse to ""; "010" with two empty parts stays "010--".
    return joined == QLatin1String("--") ? QString() : joined;
}

// Checks length only, not digits: "010-123-4567" has 12 characters and "010-1234-5678" has 13.
bool validMobile(const QString& mobile) {
    return mobile.isEmpty() || (mobile.size() >= 12 && mobile.size() <= 13);
}

// Assumes dashes at positions 3 and 7 for 12 characters, else at 3 and 8. Example: "010-1234-5678"
// gives prefix index 5, middle "1234" and last "5678". A prefix not in the list gives -1, and mid
// clips on short strings.
MobileParts splitMobile(const QString& mobile) {
    MobileParts parts;
    if (mobile.isEmpty()) return parts;
    parts.prefixIndex = static_cast<int>(mobilePrefixes().indexOf(mobile.left(3)));
    if (mobile.size() == 12) {
        parts.middle = mobile.mid(4, 3);
        parts.last = mobile.mid(8, 4);
    } else {
        parts.middle = mobile.mid(4, 4);
        parts.last = mobile.mid(9, 4);
    }
    return parts;
}

QString telWarning(int result) {
    // The \r in each text breaks the line in the message box; results outside 1 to 5 give no
    // warning.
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
                "적용불가)");
        default:
            return {};
    }
}

// The validator allows up to 12 integer digits and up to 4 decimals, with no sign or separators:
// "1234.5" can be typed, "1,234" and "-5" cannot.
AmountEdit::AmountEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,12}(\\.[0-9]{0,4})?")), this));
}

// While the box has focus, the live text is the value; otherwise it is the stored m_value.
QString AmountEdit::value() const { return m_editing ? text().trimmed() : m_value; }

void AmountEdit::setValue(const QString& value) {
    m_value = value;
    // While editing, the raw value is shown so the user goes on typing plain digits.
    setText(m_editing ? value : amountDisplay(value));
}

void AmountEdit::focusInEvent(QFocusEvent* event) {
    // Only the first focus-in switches to raw digits; a later one without a real focus-out, such
    // as after a popup, keeps the text being typed.
    if (!m_editing) {
        m_editing = true;
        setText(m_value);
    }
    QLineEdit::focusInEvent(event);
}

void AmountEdit::focusOutEvent(QFocusEvent* event) {
    // A window or popup taking focus leaves the box in editing mode; any other focus loss commits
    // the trimmed text and shows it grouped.
    if (!keepsFocusReason(event->reason())) {
        m_value = text().trimmed();
        m_editing = false;
        setText(amountDisplay(m_value));
    }
    QLineEdit::focusOutEvent(event);
}

// The panel is a hidden child of the host, with a Korean locale and Sunday as the first day. Both
// "select" and the calendar's activated signal choose the date.
CalendarPanel::CalendarPanel(QWidget* host) : QFrame(host), m_calendar(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("pnlCalendar"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    m_calendar->setObjectName(QStringLiteral("calDate"));
    m_calendar->setGridVisible(true);
    m_calendar->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    auto* select = new QPushButton(QStringLiteral("선택"), this);
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    select->setObjectName(QStringLiteral("btnCalSelect"));
    close->setObjectName(QStringLiteral("btnCalClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);
    resize(300, 240);
    hide();
    connect(select, &QPushButton::clicked, this, [this] { choose(); });
    connect(close, &QPushButton::clicked, this, [this] { closePanel(); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { choose(); });
}

// The date falls back from yyyymmdd to today and then to the system date. The panel opens below
// the anchor's bottom-left corner in host coordinates and is clamped inside the host. Example: a
// host 800 wide, the panel 300 wide and an anchor at x 650 give x 500. Without an anchor it opens
// at (100, 100).
void CalendarPanel::open(QWidget* anchor, const QString& yyyymmdd, const QString& today,
                         std::function<void(const QString&)> chosen, QList<QWidget*> disable) {
    QWidget* host = parentWidget();
    QDate date = QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) date = QDate::fromString(today, QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) date = QDate::currentDate();
    m_calendar->setSelectedDate(date);
    m_chosen = std::move(chosen);
    QPoint at = anchor ? anchor->mapTo(host, QPoint(0, anchor->height())) : QPoint(100, 100);
    at.setX(std::clamp(at.x(), 0, std::max(0, host->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, host->height() - height())));
    move(at);
    m_disabled.clear();
    // The disabled widgets are kept in QPointers so closePanel can skip any that are destroyed
    // meanwhile.
    for (QWidget* w : disable) {
        w->setEnabled(false);
        m_disabled << w;
    }
    show();
    raise();
    m_calendar->setFocus();
}

void CalendarPanel::choose() {
    // Reports yyyyMMdd and then closes; closePanel clears the callback, so a later choose without
    // open reports nothing.
    if (m_chosen) m_chosen(m_calendar->selectedDate().toString(QStringLiteral("yyyyMMdd")));
    closePanel();
}

void CalendarPanel::closePanel() {
    m_chosen = nullptr;
    hide();
    for (const QPointer<QWidget>& w : std::as_const(m_disabled)) {
        if (w) w->setEnabled(true);
    }
    m_disabled.clear();
}

DateField::DateField(QWidget* parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_pick(smallButton(QStringLiteral("…"), QStringLiteral("달력"), this)),
      m_clear(smallButton(QStringLiteral("X"), QStringLiteral("지우기"), this)) {
    // Ten characters fit "yyyy-MM-dd".
    m_edit->setMaxLength(10);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(m_edit, 1);
    h->addWidget(m_pick);
    h->addWidget(m_clear);
    setFocusProxy(m_edit);
    // changed is emitted only by clearing and by choosing in the calendar, never by typing in the
    // edit.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        clear();
        emit changed();
    });
    connect(m_pick, &QPushButton::clicked, this, [this] { openCalendar(); });
}

void DateField::setCalendarPanel(CalendarPanel* panel, QList<QWidget*> disable) {
    m_panel = panel;
    m_disable = std::move(disable);
}

void DateField::openCalendar() {
    // Without a given panel, or when that panel was destroyed, one is made on the top-level
    // window.
    if (!m_panel) m_panel = new CalendarPanel(window());
    // The working date in globals().gsDate is used when set, otherwise fsToday().
    const QString today = globals().gsDate.isEmpty() ? fsToday() : globals().gsDate;
    m_panel->open(m_pick, value(), today,
                  [this](const QString& chosen) {
                      setValue(chosen);
                      emit changed();
                  },
                  m_disable);
}

MobileEdit::MobileEdit(QWidget* parent)
    : QWidget(parent),
      m_prefix(new QComboBox(this)),
      m_middle(new QLineEdit(this)),
      m_last(new QLineEdit(this)) {
    m_prefix->addItems(mobilePrefixes());
    // No prefix is selected at first, so an untouched box gives an empty value.
    m_prefix->setCurrentIndex(-1);
    for (QLineEdit* e : {m_middle, m_last}) {
        e->setMaxLength(4);
        e->setFixedWidth(56);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), e));
    }
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(m_prefix);
    h->addWidget(new QLabel(QStringLiteral("-"), this));
    h->addWidget(m_middle);
    h->addWidget(new QLabel(QStringLiteral("-"), this));
    h->addWidget(m_last);
    h->addStretch(1);
    setFocusProxy(m_prefix);
}

QString MobileEdit::value() const {
    // With no prefix chosen, currentText is empty, so an all-empty box gives "".
    return composeMobile(m_prefix->currentText(), m_middle->text(), m_last->text());
}

void MobileEdit::setValue(const QString& mobile) {
    const MobileParts parts = splitMobile(mobile);
    // An empty number sets index -1 and empty parts, which is how clear() works.
    m_prefix->setCurrentIndex(parts.prefixIndex);
    m_middle->setText(parts.middle);
    m_last->setText(parts.last);
}

TelEdit::TelEdit(QWidget* parent) : QLineEdit(parent) {}

void TelEdit::setCheck(std::function<bool()> checking, QString caption, QList<int> warnOn,
                       bool warningIcon) {
    m_checking = std::move(checking);
    m_caption = std::move(caption);
    m_warnOn = std::move(warnOn);
    m_warningIcon = warningIcon;
}

QString TelEdit::check() {
    QString number = text();
    number.remove(QLatin1Char('-'));
    // Dashes are removed before the check, so "02-123-4567" is checked as "021234567".
    const int result = core::fiTelErrorChk(number.toStdString());
    // A result not in m_warnOn, including 0 unless it was listed, returns empty without a message
    // box.
    if (!m_warnOn.contains(result)) return {};
    const QString warning = telWarning(result);
    fnMsgBox(warning, m_caption, QMessageBox::Ok,
             m_warningIcon ? QMessageBox::Warning : QMessageBox::Information);
    return warning;
}

void TelEdit::focusOutEvent(QFocusEvent* event) {
    // The base handler runs first. A window or popup taking focus is no check, and without a
    // checking function, or while it returns false, nothing is checked.
    QLineEdit::focusOutEvent(event);
    if (!keepsFocusReason(event->reason()) && m_checking && m_checking()) check();
}

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {}

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    // A digit is one character from 0 to 9 typed without Ctrl or Alt; a read-only box passes
    // digits to QDateEdit.
    const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9') &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (digit && !isReadOnly()) {
        typeDigit(t[0]);
        event->accept();
        return;
    }
    // Any other key first commits or discards what was typed, then gets its normal handling, so
    // the arrows step the date that was committed.
    endTyping();
    QDateEdit::keyPressEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    // Typing ends before the base handler sees the half-typed text.
    endTyping();
    QDateEdit::focusOutEvent(event);
}

// Example: in "2026-12-07" with the cursor at 6, inside "12", m_pos goes back to 5. Typing "0" and
// "3" gives "2026-03-07" and skips the dash to 8, and "15" then fills the day and commits.
void DateBox::typeDigit(QChar digit) {
    QLineEdit* edit = lineEdit();
    // The first digit takes a snapshot of the text and date; a cursor at the end goes back into
    // the last section.
    if (!m_typing) {
        m_text = edit->text();
        if (edit->selectedText() == m_text) {
            m_pos = 0;
        } else {
            m_pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            m_pos = std::min<int>(m_pos, int(m_text.size()));
            // The start of the section at the cursor (the one before it when
            // the cursor stands on a separator).
            if (m_pos > 0 && (m_pos == m_text.size() || !m_text[m_pos].isDigit())) --m_pos;
            while (m_pos > 0 && m_text[m_pos - 1].isDigit()) --m_pos;
        }
        m_typing = true;
        m_before = date();
    }
    while (m_pos < m_text.size() && !m_text[m_pos].isDigit()) ++m_pos;
    // Past the last digit, typing ends and the digit is dropped.
    if (m_pos >= m_text.size()) {
        endTyping();
        return;
    }
    m_text[m_pos++] = digit;
    int next = m_pos;
    while (next < m_text.size() && !m_text[next].isDigit()) ++next;
    {
        // The box reads its text as it changes; the date counts when typing ends.
        const QSignalBlocker quiet(this);
        edit->setText(m_text);
        edit->setCursorPosition(m_pos);
    }
    // When no digit position is left after the cursor, the date is committed.
    if (next >= m_text.size()) endTyping();
}

void DateBox::endTyping() {
    if (!m_typing) return;
    m_typing = false;
    // Parsed with the box's display format; "2026-02-30", or a date outside the minimum and
    // maximum, is not taken.
    const QDate typed = QDate::fromString(m_text, displayFormat());
    const bool taken = typed.isValid() && typed >= minimumDate() && typed <= maximumDate();
    {
        // Back to the date before typing without a word, then to the one typed
        // (which says so when it differs).
        const QSignalBlocker quiet(this);
        setDate(m_before);
    }
    if (taken) setDate(typed);
    const QSignalBlocker quiet(this);
    // Rewrites the text from the current date so that a rejected entry shows the old date again,
    // and puts the cursor at the end.
    lineEdit()->setText(textFromDateTime(dateTime()));
    lineEdit()->setCursorPosition(int(lineEdit()->text().size()));
}

}  // namespace pomini::ui
