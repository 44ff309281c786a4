#pragma once
// The version check of the main window's first show: the version installed
// on this computer against the one the update server publishes.  A newer one
// releases the session, fetches the upgrade helper (run only when its
// signature verifies) and ends the client, which starts the helper once the
// main window is gone.
#include <QString>
#include <QStringList>

#include "remote/servers.h"

namespace pomini::session {

inline const QString kMsgNewerVersion = QStringLiteral(
    "현재 사용중인 버전보다 최신 버전이 존재 합니다.\r\n\r\n자동 업그레이드를 시작합니다.\r\r※자동 "
    "업그레이드가 안 될 경우 \r   모니락 홈페이지에서 새로 설치 하시기 바랍니다.");
inline const QString kMsgUpdateUnreachable = QStringLiteral("업데이트 서버에 연결할 수 없습니다!");
inline const QString kCaptionUpdateError = QStringLiteral("업데이트 에러");
inline const QString kMsgVersionNegative =
    QStringLiteral("서버에 연결할 수 없습니다!\r\r다시 한번 연결을 시도해 주십시오");

enum class VersionResult { CarryOn, Upgrade, Quit };

// The check itself.  Upgrade: the session is released and gsUpgradeFileName()
// names the verified helper (empty when none could be fetched); Quit: the
// program must end through its normal close.
VersionResult fiVersionCheck(remote::Servers& servers);

// The local path of the downloaded helper, set when an upgrade starts.
QString& gsUpgradeFileName();

// Starts the helper after the main window is gone, when its signature still
// verifies (otherwise it is deleted): pominiup --client <this program>
// --config <its pomini.ini>.  True when it was started.
bool pStartUpgrade(const remote::ClientConfig& config);

}  // namespace pomini::session
