#pragma once
// Texts the labour cost screens share.
#include <QString>

namespace pomini::wages {

inline const QString kMsgNothingToDo = QStringLiteral("작업할 내용이 없습니다.");
inline const QString kMsgSaveDone = QStringLiteral(" 저장작업이 완료되었습니다. ");

}  // namespace pomini::wages
