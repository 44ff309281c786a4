/*
 * Keeps the login IDs in the per-user settings and the password in the keyring, each read or
 * written in a single call. Keyring jobs run synchronously with a bounded wait. Setting
 * POMINI_NO_KEYRING turns the keyring off.
 */
#include "session/remembered.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <memory>

#include "common/globals.h"

namespace pomini::session {
namespace {

const QString kService = QStringLiteral("pomini");
const QString kPwdKey = QStringLiteral("PWD");
constexpr int kKeyringWaitMs = 3000;

std::unique_ptr<QSettings> settings() { return ui::foPominiSettings(); }

bool keyringDisabled() { return qEnvironmentVariableIsSet("POMINI_NO_KEYRING"); }

// Runs a keyring job to its end, giving up after a short wait.
bool runJob(QKeychain::Job& job) {
    // A local event loop makes the asynchronous job blocking; user input is excluded while it
    // waits, and after 3000 ms the timer ends the wait and the result is false.
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.start();
    // The job may already have finished inside start(); the loop is then skipped.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done && job.error() == QKeychain::NoError;
}

}  // namespace

Remembered readRemembered() {
    Remembered r;
    auto s = settings();
    r.id = s->value(QStringLiteral("ID")).toString().trimmed().toUpper();
    r.uid = s->value(QStringLiteral("UID")).toString().trimmed().toUpper();
    if (!r.id.isEmpty() && !keyringDisabled()) {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(kPwdKey);
        if (runJob(job)) r.pwd = job.textData();
    }
    return r;
}

bool storeRemembered(const Remembered& values) {
    auto s = settings();
    s->setValue(QStringLiteral("ID"), values.id.trimmed().toUpper());
    s->setValue(QStringLiteral("UID"), values.uid.trimmed().toUpper());
    s->sync();
    // Without a keyring, only an empty password counts as kept.
    if (keyringDisabled()) return values.pwd.isEmpty();
    if (values.pwd.isEmpty()) {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(kPwdKey);
        runJob(job);
        return true;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(kPwdKey);
    job.setTextData(values.pwd);
    return runJob(job);
}

bool takeUnkeptPasswordNotice() {
    auto s = settings();
    if (s->value(kUnkeptPasswordToldKey).toBool()) return false;
    s->setValue(kUnkeptPasswordToldKey, true);
    s->sync();
    return true;
}

}  // namespace pomini::session
