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
// What failed when a read did not come back (the cause follows on its own line).
inline const QString kMsgSheetFailed = QStringLiteral("월별 출/퇴근 조회 실패");
inline const QString kMsgCalendarFailed = QStringLiteral("휴일 달력 조회 실패");
inline const QString kMsgDayCountsFailed = QStringLiteral("일일 출/퇴근인원 조회 실패");

}  // namespace pomini::monthly
