#pragma once
// Edits shared by the screens: amounts, dates with a calendar, mobile and
// telephone numbers with one set of warnings, and the one formatter of
// shown dates and amounts.
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPushButton;

namespace pomini::ui {

// "20261214" → "2026-12-14"; anything else unchanged.
QString dateDisplay(const QString& yyyymmdd);
// The shown date without "-" and ".".
QString dateValue(const QString& shown);
// An amount as shown ("###,###,###,##0"); blank stays blank.
QString amountDisplay(const QString& value);
// A typed amount as the number the SQL receives: separators dropped, blank "0".
QString amountValue(const QString& typed);
// The number a typed amount reads as (lenient; blank or unreadable is 0).
double amountNumber(const QString& typed);

// The small "…" / "X" button beside an edit: no focus, no Enter default.
QPushButton* smallButton(const QString& text, const QString& hint, QWidget* parent);

// Form layout pieces: a right-aligned field label, widgets side by side in one
// cell (with a stretch after them when asked), the shaded heading over a block
// of inputs, and the grey of a field the user cannot type in.
QLabel* fieldLabel(const QString& text, QWidget* parent);
QWidget* fieldRow(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch = false);
QLabel* headingLabel(const QString& text, QWidget* parent);
void setReadOnlyLook(QLineEdit* edit, bool readOnly = true);
// Latin letters typed into `edit` become capitals (IDs), the cursor staying put.
void setUpperCase(QLineEdit* edit);

// The mobile prefixes in the order of the drop-down.
const QStringList& mobilePrefixes();
// Prefix, middle and last part joined by "-"; all three empty gives "".
QString composeMobile(const QString& prefix, const QString& middle, const QString& last);
// Empty, or 12 to 13 characters.
bool validMobile(const QString& mobile);
struct MobileParts {
    int prefixIndex = -1;  // index in mobilePrefixes(), -1 for none
    QString middle;
    QString last;
};
// The stored number back into its three boxes: a 12-character number has a
// three-digit middle part ("010-123-4567"), any other a four-digit one.
MobileParts splitMobile(const QString& mobile);

// The telephone check's warning for a result of core::fiTelErrorChk (1 to 5),
// empty for 0.
QString telWarning(int result);

// An amount box: "###,###,###,##0" while shown, plain digits while edited.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr);
    // The amount as typed or set (no separators).
    QString value() const;
    void setValue(const QString& value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_value;
    bool m_editing = false;
};

// A calendar floating over its host with "선택" and "닫기"; the widgets it is
// given are disabled while it is open.
class CalendarPanel : public QFrame {
    Q_OBJECT
public:
    explicit CalendarPanel(QWidget* host);
    // Opens under `anchor` on `yyyymmdd` (today when empty or invalid).
    void open(QWidget* anchor, const QString& yyyymmdd, const QString& today,
              std::function<void(const QString&)> chosen, QList<QWidget*> disable = {});
    void choose();
    void closePanel();
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar;
    std::function<void(const QString&)> m_chosen;
    QList<QPointer<QWidget>> m_disabled;
};

// A date: the edit ("yyyy-MM-dd"), "…" opening a calendar and "X" clearing
// it; the value is yyyymmdd.
class DateField : public QWidget {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QPushButton* pickButton() const { return m_pick; }
    QPushButton* clearButton() const { return m_clear; }
    QString value() const { return dateValue(m_edit->text()); }
    void setValue(const QString& yyyymmdd) { m_edit->setText(dateDisplay(yyyymmdd)); }
    void clear() { m_edit->clear(); }
    // The panel "…" opens (one per form); without one the field makes its own.
    void setCalendarPanel(CalendarPanel* panel, QList<QWidget*> disable = {});
    // Opens on the field's date, or the working date when it has none.
    void openCalendar();

signals:
    void changed();

private:
    QLineEdit* m_edit;
    QPushButton* m_pick;
    QPushButton* m_clear;
    QPointer<CalendarPanel> m_panel;
    QList<QWidget*> m_disable;
};

// The date box of every screen.  The arrows step the section at the cursor;
// digits overwrite the date from the start of the section at the cursor (from
// the start when all of it is selected), and the date is taken when the last
// digit is typed: "20261207" gives 2026-12-07, "15" in the day 15.  Any other
// key, or leaving the box, takes what was typed when it reads as a date and
// puts the date back when it does not.  No date changes while typing.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    explicit DateBox(const QDate& date, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void typeDigit(QChar digit);
    void endTyping();

    bool m_typing = false;
    QDate m_before;  // the date when typing began
    QString m_text;  // shown while typing
    int m_pos = 0;   // where the next digit goes
};

// A mobile number in three boxes: prefix drop-down, middle and last part.
class MobileEdit : public QWidget {
    Q_OBJECT
public:
    explicit MobileEdit(QWidget* parent = nullptr);
    QString value() const;
    void setValue(const QString& mobile);
    void clear() { setValue(QString()); }
    QComboBox* prefix() const { return m_prefix; }
    QLineEdit* middle() const { return m_middle; }
    QLineEdit* last() const { return m_last; }

private:
    QComboBox* m_prefix;
    QLineEdit* m_middle;
    QLineEdit* m_last;
};

// A telephone number: leaving it (while `checking` says so) names a wrong
// number with telWarning under `caption`.  Results in `warnOn` warn.
class TelEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TelEdit(QWidget* parent = nullptr);
    void setCheck(std::function<bool()> checking, QString caption,
                  QList<int> warnOn = {1, 2, 3, 4, 5}, bool warningIcon = false);
    // The check itself: the warning shown, or empty.
    QString check();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<bool()> m_checking;
    QString m_caption;
    QList<int> m_warnOn;
    bool m_warningIcon = false;
};

}  // namespace pomini::ui
