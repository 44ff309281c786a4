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
// Empty values clear what was stored.
void storeRemembered(const Remembered& values);

}  // namespace pomini::session
