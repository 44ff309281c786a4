#pragma once
// The member's three code lists that the worker register offers, and the rules
// of their codes (no server needed).
#include <QString>

namespace pomini::settings {

// The subcontractor code of the member's own workforce "직영".
inline const QString kOwnWorkforce = QStringLiteral("####");

// What distinguishes the three lists.
struct CodeList {
    QString suffix;      // "C", "O", "B": the controls' name endings
    QString title;       // panel caption
    QString table;       // customer, occtype, bank
    QString codeColumn;  // ccode, ocode, bcode
    QString nameColumn;  // cname, oname, bname
    int width;           // 4, 3, 2
    QString provider;    // dstpOpen1..3 for the list
    QString gridName;    // dgrdCust, dgrdOcc, dgrdBank
    QString header;      // grid header and name box label
    QString searchHint;
    QString deleteQuestion;  // after the row's name
};
const CodeList& customerList();
const CodeList& occupationList();
const CodeList& bankList();
bool isCustomer(const CodeList& list);

// No code of the list's width is left ("9999", "999", "99" reached).
QString codesExhaustedMessage(int width);

// The code after `maxCode` (the highest all-digit code of the list's width, or
// empty): 1 when there is none, else the number plus one, padded with "0" to
// `width`.  Empty when the next code would not fit the width.
QString nextBaseCode(const QString& maxCode, int width);

}  // namespace pomini::settings
