#pragma once
// The session globals every screen reads, kept in one place.  The login fills
// them; screens read them once where they start their work.
#include <QString>
#include <memory>

class QSettings;

namespace pomini::remote {
class Servers;
class DataSet;
}  // namespace pomini::remote

namespace pomini::ui {

struct SessionGlobals {
    QString gsMId;    // member ID
    QString gsMidPw;  // never the password itself: kept empty (the server checks it)
    QString gsEName;  // member company name
    QString gsEowner;
    QString gsAid;     // administrator ID
    QString gsPwd;     // not held on the client (passwords are checked by the server)
    QString gsUser;    // logged-in user ID
    QString gsUserPw;  // not held on the client
    QString gsUname;
    QString gsEcode = QStringLiteral("00");
    QString gsCname;
    QString gsScode;  // site of a site-bound user, empty otherwise
    QString gsSname;
    QString gsSmchk;
    QString gsCard;
    bool gHyunchk = false;    // bound to one site
    bool gbManLogOn = false;  // administrator logged in
    bool gbJunoView = false;  // may see full resident numbers
    bool gbMenuOk = false;
    QString gsAuthKey;
    QString gsDate;  // server date "yyyyMMdd"
    QString gsPath;  // working folder
    QString gsPrgCode = QStringLiteral("01");
    QString gsGubun;
    QString gsSiteLong;
    QString gsSiteShort;
    QString gsMYAPPSERVER;
    QString gsMYAPPSERVERIP;
    QString gsBASEDBSERVERIP;
    QString gsPELMODBSERVERIP;
    bool observerMode = false;  // program argument "admin"

    // The three connections, owned by the main window.
    remote::Servers* servers = nullptr;
};

SessionGlobals& globals();
// Back to the state before any login (tests log in several times).
void resetGlobals();

// "yyyyMMdd" of the local date.
QString fsToday();
// The user's Documents folder, and the working folder pomini inside it
// (created when missing).  POMINI_HOME replaces the Documents folder.
QString fsMYDOCUMENTS();
QString fsWorkPath();

// The per-user settings of organisation pomini: the registry key
// HKEY_CURRENT_USER\Software\pomini on Windows, pomini/pomini.conf elsewhere
// ("ID", "UID", "Ver", "ServerDir", "InfoFName").
std::unique_ptr<QSettings> foPominiSettings();

}  // namespace pomini::ui
