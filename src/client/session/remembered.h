#pragma once
// Remembered login values: "ID" and "UID" in the per-user settings of
// organisation pomini (the registry key on Windows), the member password in
// the operating system's keyring.  Without a keyring the password is simply
// not remembered.
#include <QString>

namespace pomini::session {

struct Remembered {
    QString id;
    QString pwd;
    QString uid;
};

Remembered readRemembered();
// Empty values clear what was stored.  False when a password was given and
// could not be kept (no keyring on this computer, or it refused); the IDs
// are kept all the same.
bool storeRemembered(const Remembered& values);

// The per-user setting that records that the user was told a password
// cannot be kept on this computer (said once, not at every login).
inline const QString kUnkeptPasswordToldKey = QStringLiteral("PwdNotKeptTold");
// True the first time it is asked on this computer, and records the telling.
bool takeUnkeptPasswordNotice();

}  // namespace pomini::session
