#pragma once
// The helper's work: move the installed client aside, read the version file,
// download the new program and open it only when its signature verifies.
// Whenever no verified program is opened, the client gets its own name back
// and the user is told why.
#include <QString>

namespace pomini::upgrade {

// How the client starts the helper: pominiup --client <installed program>
// --config <its pomini.ini> [--unattended].  Without --client the installed
// program is <Program Files>\pomini\pelmoramini.exe (/opt/pomini/pelmoramini
// elsewhere); without --config, $POMINI_CONFIG, then pomini.ini beside the
// client, then the user's configuration folder.  --unattended writes the
// messages to the error output instead of showing them.
struct UpgradeOptions {
    QString clientPath;
    QString configPath;
    bool unattended = false;
};
UpgradeOptions parseOptions(const QStringList& arguments);

enum class Outcome {
    Opened,
    NoSettings,
    VersionUnreadable,
    NotNewer,
    DownloadFailed,
    BadSignature,
    OpenFailed
};

// Messages, one per outcome other than Opened.
QString outcomeMessage(Outcome outcome);

// Runs the whole upgrade with its two windows.
Outcome runUpgrade(const UpgradeOptions& options);

}  // namespace pomini::upgrade
