#pragma once
// "회원정보 수정": the administrator corrects the member's company record and
// changes the member or the administrator password.  Stays on top.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/base_screen.h"
#include "membership/company_form.h"
#include "membership/member_info_store.h"
#include "remote/dataset.h"

namespace pomini::membership {

inline const QString kMsgSaved = QStringLiteral("저장이 완료 되었습니다.");
inline const QString kMsgSaveFailed =
    QStringLiteral("저장 실패.\r\r입력하신 내용을 확인하신 후 재시도 하세요.");
inline const QString kMsgInfoFailed = QStringLiteral("회원정보 조회 실패");
inline const QString kMsgPasswordChanged = QStringLiteral("암호가 변경되었습니다.");

class TfrmInpReMem : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmInpReMem(remote::Connection& app, remote::Connection& base, QWidget* parent = nullptr);

    CompanyForm* company() const { return m_company; }
    QLabel* lblMid() const { return m_lblMid; }
    QLabel* lblAid() const { return m_lblAid; }
    QLabel* lblEno() const { return m_lblEno; }
    QFrame* pnlPassword() const { return m_pnlPassword; }
    QLabel* lblPasswordTitle() const { return m_lblPwTitle; }
    QLineEdit* edtOldPw() const { return m_edtOld; }
    QLineEdit* edtNewPw() const { return m_edtNew; }
    QLineEdit* edtNewPw2() const { return m_edtNew2; }

    void load() override;
    // "저장": true when saved (the screen then closes).
    bool saveClicked();
    void save() override { saveClicked(); }
    // "닫기" (asks first).
    void closeClicked();
    // The two "비밀번호변경" buttons, the panel's "변경" and "닫기".
    void openPasswordPanel(PasswordKind kind);
    bool changePasswordClicked();
    void closePasswordPanel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFrame* buildPasswordPanel();

    MemberInfoStore m_store;
    remote::DataSet m_row;
    QString m_storedEno;
    PasswordKind m_kind = PasswordKind::Member;
    CompanyForm* m_company;
    QWidget* m_body;
    QLabel* m_lblMid;
    QLabel* m_lblAid;
    QLabel* m_lblEno;
    QFrame* m_pnlPassword;
    QLabel* m_lblPwTitle;
    QLineEdit* m_edtOld;
    QLineEdit* m_edtNew;
    QLineEdit* m_edtNew2;
};

}  // namespace pomini::membership
