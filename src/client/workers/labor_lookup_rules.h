#pragma once
// Rules of the worker inquiry, the worker choosers and the ID cards that need
// no server: shown texts, the work units typed for a day, and where a card
// sits on its page.
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>

#include "common/labor_chooser.h"

namespace pomini::workers {

// The stay status drop-down of the register: the two-digit item index each
// stored code starts with, and the item's text.
const QList<QPair<QString, QString>>& stayStatusItems();
// The item text of a stored stay code ("05D9" → "C9. 유학(재외국민)"); empty
// when the code names no item.
QString stayStatusText(const QString& stored);

using ui::junoDisplayMask;

inline const QString kMsgChooseSite = QStringLiteral("현장을 선택하세요.");
// What failed when a read did not come back (an outage's cause follows it).
inline const QString kMsgWorkersQueryFailed = QStringLiteral("근로자 조회 실패");
inline const QString kMsgCardsQueryFailed = QStringLiteral("사원증 자료 조회 실패");

// The inquiry's count in the status bar: right-aligned in 7, then "명  ".
QString viewCountText(int count);
// The status bar's note on the "외국인" column.
QString foreignNoteText();

// The birth year the " 나이" filter lists up to: workers `age` years old or
// older in the year of `yyyymmdd` were born in (year − age + 1) or earlier.
int ageLimitBirthYear(const QString& yyyymmdd, int age);
// The birth year of a resident number: the century from its 8th character
// (1, 2, 5, 6 → 1900s; 3, 4, 7, 8 → 2000s; 9, 0 → 1800s) and the year from
// its first two digits; 0 when the number does not tell.
int birthYearOf(const QString& juno);

// The work units typed for an added day: blank is "0"; otherwise a decimal
// number ("1", "1.5", ".5").  False for anything else ("1.2.3", ".", "a").
bool readWorkUnits(const QString& typed, QString* value);

// ID cards: A4 portrait, 10 mm margins, three columns of three cards of
// 63.2 × 90.2 mm, each column filled from the top before the next.
inline constexpr int kCardsPerColumn = 3;
inline constexpr int kCardsPerPage = 9;
inline constexpr double kCardWidthMm = 63.2;
inline constexpr double kCardHeightMm = 90.2;
inline constexpr double kCardMarginMm = 10.0;
struct CardSpot {
    int page;        // 0-based
    QPointF originMm;  // top-left of the card from the page's top-left
};
CardSpot cardSpot(int index);
int cardPageCount(int cards);

}  // namespace pomini::workers
