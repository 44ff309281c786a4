#pragma once
// Rules of the worker register that need no server: the resident number as
// typed, the stay-status and disability code tables, the required fields in
// the order they are asked for, and the register's fixed texts.
#include <QString>
#include <QStringList>
#include <QMap>
#include <vector>

namespace pomini::workers {

inline const QString kMsgLaborAddFirst = QStringLiteral("추가를 클릭한 후 작업을 진행하세요.");
inline const QString kMsgNoJuno = QStringLiteral("주민번호을 입력하신후 진행하세요");
inline const QString kMsgJuno13 = QStringLiteral("주민등록번호 13자리를 입력하세요.");
inline const QString kMsgJunoWrong = QStringLiteral("주민등록번호 오류입니다. 수정하시겠습니까?");
inline const QString kMsgLaborSaved = QStringLiteral("근로자정보 저장이 완료 되었습니다");
inline const QString kMsgLaborDeleted = QStringLiteral("근로자가 삭제되었습니다.");
inline const QString kMsgSaveFirst = QStringLiteral("저장 작업 후 진행하시기 바랍니다. ");
inline const QString kMsgNothingToSave = QStringLiteral("저장할 내용이 없습니다.");
inline const QString kMsgNeedSite = QStringLiteral("현장을 선택한 후 진행하세요");
inline const QString kMsgNoReadChosen = QStringLiteral("선택된 자료가 없습니다.");
inline const QString kMsgLaborInUse = QStringLiteral(
    "출/퇴근 사진, 노임사항 등이 작업되어 있습니다. \r\r해당 사항도 같이 삭제되어 인원/금액 "
    "합계에서 제외됩니다. 삭제하시겠습니까? \r\r마감근로자 또는 퇴사일을 입력/저장하여 근로자를 "
    "관리할 수 있습니다.");
inline const QString kMsgLaborDelete = QStringLiteral(
    " 근로자를 삭제하시겠습니까?\r\r 삭제된 근로자 및 연결 자료는 복구되지 않습니다.");
inline const QString kMsgContractHint =
    QStringLiteral("해당 근로자의 근로계약서를 엑셀로 저장합니다.");

// What is wrong with a resident number before its check digit is looked at.
enum class JunoEntry { Empty, Incomplete, Complete };
// `typed` is the number as the edit shows it, unfilled positions as blanks
// (or "_"): nothing typed is Empty, any unfilled position Incomplete.
JunoEntry junoEntry(const QString& typed);
// The number check (check digit, foreigner numbers +2).
bool junoValid(const QString& juno);

// Stay status ("체류자격"): the drop-down's items and the stored codes.  Item
// 5 is stored as "05D9", kept so for the rows already stored.
const QStringList& stayItems();
// The code of drop-down item `index`; -1 (nothing chosen) gives "".
QString stayCode(int index);
// The item of a stored code; -1 for empty or unknown codes.
int stayIndex(const QString& code);

// Disability type ("종별부호"): blank → "0", items 1 to 15 → "1".."15", the
// last item "19. 국가유공자" → "19".
const QStringList& disabilityItems();
QString disabilityCode(int index);
// Stored 0 to 15 → the same item, 19 → the last, anything else -1.
int disabilityIndex(const QString& code);
// The disability indicator: a type other than blank, or either grade filled.
bool disabled(const QString& typeCode, const QString& meritGrade, const QString& employmentGrade);

// A field the save requires, in the order it is asked for.
struct RequiredField {
    QString column;
    QString message;
};
const std::vector<RequiredField>& requiredFields();
// The first required field without a value (values by column, trimmed), or -1.
int firstMissing(const QMap<QString, QString>& values);

// "<site>에서 등록된 근로자입니다." and its second line.
QString registeredElsewhere(const QString& siteName);
// The card search's question when another worker holds the card.
QString cardHeldBy(const QString& workerName);

// laboruse: "1" closed, else empty; an empty or blank state is in progress.
bool closedState(const QString& laboruse);

}  // namespace pomini::workers
