#pragma once
// The two stages of the login without the window: the member (directory on
// the base server, application server, member password) and the person
// (administrator or program user, session keys, pusermulti).  Messages go
// through fnMsgBox; the window only shows fields and moves the focus.
#include <QString>

#include "remote/dataset.h"

namespace pomini::remote {
class Servers;
}

namespace pomini::session {

class AuthFile;

// The messages of the login, kept together.
namespace msg {
inline const QString kSalesMember =
    QStringLiteral("MERKA을 사용하는 회원입니다. \rMERKA 프로그램을 이용하여주십시오");
inline const QString kOluMember = QStringLiteral(
    "Olu 건설통합관리를 사용하는 회원입니다. \r기존 Olu 건설통합관리 프로그램을 이용하여주십시오");
inline const QString kNotMember = QStringLiteral("회원가입을 하신후 사용해주십시오.");
inline const QString kWrongMemberPw =
    QStringLiteral("패스워드가 틀립니다.\r\r대/소문자 구별을 하여주십시요");
inline const QString kAskCompany = QStringLiteral("업체에 문의 바랍니다.");
inline const QString kUserInUse = QStringLiteral(" 사용자는 이미 사용중입니다.");
inline const QString kUserInUse2 =
    QStringLiteral(" 다른 곳에서 접속한 사항이 있을 경우 종료됩니다.");
inline const QString kUserInUse3 = QStringLiteral(" 접속하시겠습니까? ");
inline const QString kUserLoginCaption = QStringLiteral("사용자 Login");
inline const QString kWrongUserPw = QStringLiteral("사용자 비밀번호가 틀립니다.");
inline const QString kLoginErrorCaption = QStringLiteral("로그인 오류");
inline const QString kNoRight = QStringLiteral(" 사용자는 프로그램 사용권한이 없습니다. ");
inline const QString kAdminInUse = QStringLiteral("관리자는 이미 사용중입니다.");
inline const QString kUserInfoCaption = QStringLiteral("사용자 정보");
inline const QString kAdminLoggedIn = QStringLiteral("관리자로 로그인 하였습니다.");
inline const QString kWrongIdOrPw = QStringLiteral("사용자 아이디 또는 비밀번호가 틀립니다.");
// The withdrawal message around the support telephone number.
QString withdrawn(const QString& supportTel);
}  // namespace msg

class MemLogin {
public:
    enum class Outcome { Stay, Accepted, Cancel };
    enum class Field { None, MemberId, MemberPassword, UserId, UserPassword, Connect };

    struct Typed {
        QString mid;
        QString mpw;
        QString uid;
        QString upw;
    };

    struct Result {
        Outcome outcome = Outcome::Stay;
        bool clearMemberPassword = false;
        bool clearUserId = false;
        bool clearUserPassword = false;
        Field focus = Field::None;
    };

    explicit MemLogin(remote::Servers& servers);

    // "접속": both stages.
    Result connect(const Typed& typed);

    // True after an accepted login by the administrator.
    bool adminLogin() const { return m_admin; }
    int memberFailures() const { return m_memberFailures; }

    // A new session key: the decimal text of a random integer in [0, 1410065408).
    static QString newSessionKey();

private:
    Result stage1(const Typed& typed);
    Result stage2(const Typed& typed);
    Result userLogin(const Typed& typed, AuthFile& file);
    // The server's check of the person: Accepted, Refused (wrong ID or
    // password), or Told (a wait, a switched-off user or no server, each
    // said in its own words).
    enum class Check { Accepted, Refused, Told };
    Check checkPerson(const QString& uid, const QString& password, bool admin);
    Result adminLoginStage(const Typed& typed, AuthFile& file);
    void releaseStaleUsers(AuthFile& file, bool setStateOff);

    remote::Servers& m_servers;
    remote::DataSet m_member;  // the application database's member row
    remote::DataSet m_users;   // the member's program users
    int m_memberFailures = 0;
    int m_userFailures = 0;
    bool m_admin = false;
};

}  // namespace pomini::session
