// pominiup: the upgrade helper the client downloads and starts.
#include <QApplication>

#include "upgrader/upgrade_run.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pominiup"));
    QApplication::setApplicationDisplayName(QStringLiteral("업그레이드"));
    const auto options = pomini::upgrade::parseOptions(QApplication::arguments());
    const auto outcome = pomini::upgrade::runUpgrade(options);
    // Exits 0 only when runUpgrade returns Outcome::Opened and 2 for any other outcome, so the
    // process that started the helper can tell the two apart.
    return outcome == pomini::upgrade::Outcome::Opened ? 0 : 2;
}
