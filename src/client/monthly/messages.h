#pragma once
// Messages the monthly screens share.
#include <QString>

namespace pomini::monthly {

inline const QString kMsgNothingToSave = QStringLiteral("저장할 내용이 없습니다.");
inline const QString kMsgNothingToDo = QStringLiteral("작업할 내용이 없습니다.");
inline const QString kMsgAddSiteFirst = QStringLiteral("현장추가 후 작업할 수 있습니다.");
inline const QString kMsgQueryWorkersFirst = QStringLiteral("조회 후 작업하세요");
inline const QString kMsgSaveDone = QStringLiteral(" 저장작업이 완료되었습니다. ");
inline const QString kMsgCheckPeriod = QStringLiteral("조회할 기간을 확인하세요.");

}  // namespace pomini::monthly
