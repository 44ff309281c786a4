#pragma once
// "회원가입": a new company subscribes from the login window in three pages
// (terms, confirmation, the form).  One SignUp call creates the member's rows
// all at once or nothing; the new member then logs in as "ADMIN".
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "membership/company_form.h"
#include "membership/signup_store.h"
#include "remote/servers.h"

namespace pomini::membership {

inline const QString kMsgIdFree = QStringLiteral("사용가능한 아이디입니다.");
inline const QString kMsgIdTaken = QStringLiteral("이미 사용중인 아이디 입니다.");
inline const QString kMsgIdShort = QStringLiteral("회원ID는 4자리이상 입력해야 합니다.");
inline const QString kMsgIdLatin = QStringLiteral("ID는 영문과 숫자만 가능합니다.");
inline const QString kMsgSignedUp = QStringLiteral(
    "회원가입이 완료되었습니다..\r\r프로그램을 재시작하여 관리자(ADMIN)로 로그인 하세요.");
inline const QString kMsgSignUpFailed =
    QStringLiteral("회원가입에 실패했습니다.\r\r입력하신 내용을 확인하신 후 재시도 하세요.");

class TfrmNMIMjoin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNMIMjoin(remote::Servers& servers, QWidget* parent = nullptr);
    ~TfrmNMIMjoin() override;

    QStackedWidget* pages() const { return m_pages; }
    QCheckBox* agreeBox(int i) const { return m_agree[i]; }
    QCheckBox* agreeAll() const { return m_agreeAll; }
    QCheckBox* confirmBox() const { return m_confirm; }
    QLineEdit* edtMid() const { return m_edtMid; }
    QLineEdit* edtMpw() const { return m_edtMpw; }
    QLineEdit* edtMpw2() const { return m_edtMpw2; }
    QLineEdit* edtApw() const { return m_edtApw; }
    QLineEdit* edtApw2() const { return m_edtApw2; }
    CompanyForm* company() const { return m_company; }
    bool idChecked() const { return m_idChecked; }

    // Page 1 "예. 동의합니다.", page 2 "회원가입", page 3 "<< 이 전".
    void agreeClicked();
    void confirmClicked();
    void backClicked();
    // "사용여부확인": checks the ID; pressed after a successful check it only
    // gives the ID back to be changed (and checked again).
    void checkId();
    // Leaving the password inputs and the third business-number part.
    void checkPasswordLeft(bool admin);
    void checkConfirmLeft(bool admin);
    void checkEnoLeft();
    // "회원가입" of page 3; true when the member was created.
    bool signUpClicked();
    // "가입취소" (asks first).
    void cancelClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTerms();
    QWidget* buildConfirm();
    QWidget* buildForm();
    bool guarded(const std::function<void()>& fn);

    remote::Servers& m_servers;
    SignUpStore m_store;
    QStackedWidget* m_pages;
    QCheckBox* m_agree[3];
    QCheckBox* m_agreeAll;
    QCheckBox* m_confirm;
    QLineEdit* m_edtMid;
    QPushButton* m_btnIdCheck;
    QLineEdit* m_edtMpw;
    QLineEdit* m_edtMpw2;
    QLineEdit* m_edtAid;
    QLineEdit* m_edtApw;
    QLineEdit* m_edtApw2;
    CompanyForm* m_company;
    bool m_idChecked = false;
};

// The three terms the first page shows (service, collection and use of
// personal data, handling policy).
QString termsOfService();
QString termsOfCollection();
QString termsOfHandling();

}  // namespace pomini::membership
