#pragma once
// The company record's inputs shared by the sign-up (page 3) and the member
// information: business number in three parts, names, address with the postal
// code search, telephone, fax and contact telephone with their area-code
// lookups, and the tax-invoice contact; with the checks both screens make.
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "common/hlp_one.h"
#include "membership/member_info_store.h"
#include "remote/connection.h"

class QGridLayout;

namespace pomini::membership {

// Messages both screens show for the company inputs.
inline const QString kMsgEnoCheck = QStringLiteral("사업자등록번호를 확인해 주세요.");
inline const QString kMsgEnoWrong = QStringLiteral("사업자등록번호가 틀렸습니다.");
inline const QString kMsgEnoTaken = QStringLiteral("이미 등록된 사업자등록번호 입니다.");
inline const QString kCaptionInput = QStringLiteral("입력오류");
// The telephone check's warning for results 1 to 5 (empty for 0).
QString telCheckMessage(int result);

class CompanyForm : public QWidget {
    Q_OBJECT
public:
    // `lookup` reads the area codes; `areaCodes` names the lookup's query.
    CompanyForm(remote::Connection& lookup, ui::HelpCodeArgs areaCodes, QWidget* parent = nullptr);

    // An input by its column name (eno parts: "eno1", "eno2", "eno3").
    QLineEdit* edit(const QString& column) const { return m_edits.value(column); }
    QPushButton* button(const QString& name) const { return m_buttons.value(name); }

    // The three parts joined by "-" ("220-81-62517"), and the ten digits.
    QString eno() const;
    QString enoDigits() const;
    // "220-81-62517" or the ten digits back into the three parts.
    void setEno(const QString& eno);
    void clearEno();

    // Values by column (trimmed; area codes and postal code as shown).
    CompanyValues values() const;
    void setValues(const CompanyValues& values);

    // The save checks in order after the business number: company name,
    // representative, detail address, telephone area code and number, the
    // telephone check, contact person and the tax-invoice contact.  Shows the
    // first failing message, focuses its input and returns false.
    bool checkFields();

    // Area-code "..." of "tel", "fax" or "ctel": empties the area code, opens
    // the lookup and focuses the number.
    void lookupAreaCode(const QString& which);
    // Postal code "..." and "X".
    void searchAddress();
    void clearAddress();

    // Leaving the third business-number part runs this (when set).
    void setEnoLeaveCheck(std::function<void()> check) { m_enoLeave = std::move(check); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addEdit(const QString& column, int maxLength, bool readOnly = false);
    QPushButton* addButton(const QString& name, const QString& text, const QString& hint);
    QWidget* areaRow(const QString& which, const QString& area, const QString& number);

    remote::Connection& m_lookup;
    ui::HelpCodeArgs m_areaCodes;
    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, QPushButton*> m_buttons;
    std::function<void()> m_enoLeave;
    bool m_inLookup = false;
};

}  // namespace pomini::membership
