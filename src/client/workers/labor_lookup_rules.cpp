/*
 * Helpers of the worker screens that need no server. They cover the stay status table and its
 * lookup, status bar texts, birth year arithmetic, parsing of typed work units, and card placement
 * on printed pages. Each function works only on its arguments and the constants in the header.
 */
#include "workers/labor_lookup_rules.h"

#include <QRegularExpression>

namespace pomini::workers {

const QList<QPair<QString, QString>>& stayStatusItems() {
    // A function-local static, so the list is built once, on first use, and its reference stays
    // valid.
    static const QList<QPair<QString, QString>> items{
        {QStringLiteral("01"), QStringLiteral("C1. 일시취재")},
        {QStringLiteral("02"), QStringLiteral("C2. 단기상용")},
        {QStringLiteral("03"), QStringLiteral("C3. 단기종합")},
        {QStringLiteral("04"), QStringLiteral("C4. 단기취업")},
        {QStringLiteral("05"), QStringLiteral("C9. 유학(재외국민)")},
        {QStringLiteral("06"), QStringLiteral("D1. 문화예술")},
        {QStringLiteral("07"), QStringLiteral("D2. 유학")},
        {QStringLiteral("08"), QStringLiteral("D3. 산업연수")},
        {QStringLiteral("09"), QStringLiteral("D4. 일반연수")},
        {QStringLiteral("10"), QStringLiteral("D5. 취재")},
        {QStringLiteral("11"), QStringLiteral("D6. 종교")},
        {QStringLiteral("12"), QStringLiteral("D7. 주재")},
        {QStringLiteral("13"), QStringLiteral("D8. 기업투자")},
        {QStringLiteral("14"), QStringLiteral("D9. 무역경영")},
        {QStringLiteral("15"), QStringLiteral("E1. 교수")},
        {QStringLiteral("16"), QStringLiteral("E2. 회화지도")},
        {QStringLiteral("17"), QStringLiteral("E3. 연구")},
        {QStringLiteral("18"), QStringLiteral("E4. 기술지도")},
        {QStringLiteral("19"), QStringLiteral("E5. 전문직업")},
        {QStringLiteral("20"), QStringLiteral("E6. 예술흥행")},
        {QStringLiteral("21"), QStringLiteral("E7. 특정활동")},
        {QStringLiteral("22"), QStringLiteral("E8. 연수취업")},
        {QStringLiteral("23"), QStringLiteral("E9. 비전문취업")},
        {QStringLiteral("24"), QStringLiteral("F1. 방문동거")},
        {QStringLiteral("25"), QStringLiteral("F2. 거주")},
        {QStringLiteral("26"), QStringLiteral("F3. 동반")},
        {QStringLiteral("27"), QStringLiteral("F4. 재외동포")},
        {QStringLiteral("28"), QStringLiteral("F5. 영주")},
        {QStringLiteral("29"), QStringLiteral("F6. 결혼이민")},
        {QStringLiteral("30"), QStringLiteral("G1. 기타")},
        {QStringLiteral("31"), QStringLiteral("H1. 관광취업")},
        {QStringLiteral("32"), QStringLiteral("H2. 방문취업")}};
    return items;
}

QString stayStatusText(const QString& stored) {
    // Only the first two characters are compared, so any suffix after the index is ignored.
    const QString index = stored.left(2);
    for (const auto& item : stayStatusItems()) {
        if (item.first == index) return item.second;
    }
    return {};
}

QString viewCountText(int count) {
    // 42 gives "     42명  ": five spaces pad the number to 7.
    return QString::number(count).rightJustified(7, QLatin1Char(' ')) + QStringLiteral("명  ");
}

QString foreignNoteText() {
    return QStringLiteral("외국인 \"체크\"는 주민등록번호 8번째와 근로자등록 외국인 체크가 다를 때 "
                          "표시.      ");
}

int ageLimitBirthYear(const QString& yyyymmdd, int age) {
    // Only the first four characters count as the year. For year Y and age 60 the limit is Y − 59.
    // A non-numeric year reads as 0.
    return yyyymmdd.left(4).toInt() - age + 1;
}

int birthYearOf(const QString& juno) {
    // Index 7 must exist, so at least 8 characters are needed.
    if (juno.size() < 8) return 0;
    bool ok = false;
    const int yy = juno.left(2).toInt(&ok);
    // toInt alone would accept a sign or a space ("+5"), so both characters are checked as digits.
    // Two digits 85 with '3' at index 7 give 2085.
    if (!ok || !juno.at(0).isDigit() || !juno.at(1).isDigit()) return 0;
    switch (juno.at(7).toLatin1()) {
    case '1': case '2': case '5': case '6': return 1900 + yy;
    case '3': case '4': case '7': case '8': return 2000 + yy;
    case '9': case '0': return 1800 + yy;
    default: return 0;
    }
}

bool readWorkUnits(const QString& typed, QString* value) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        *value = QStringLiteral("0");
        return true;
    }
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    // The pattern takes "1", "1.", "1.5" and ".5". It rejects "." because each alternative needs a
    // digit. On false, *value is left untouched.
    if (!decimal.match(t).hasMatch()) return false;
    *value = t;
    return true;
}

CardSpot cardSpot(int index) {
    // Cards fill a column top to bottom, then the next column. Index 13 is page 1, fifth on the
    // page, so column 1 and row 1, placed at (73.2, 100.2) mm.
    const int onPage = index % kCardsPerPage;
    const int column = onPage / kCardsPerColumn;
    const int row = onPage % kCardsPerColumn;
    return {index / kCardsPerPage, QPointF(kCardMarginMm + column * kCardWidthMm,
                                           kCardMarginMm + row * kCardHeightMm)};
}

// Rounds up: 0 cards give 0 pages, 9 give 1, and 10 give 2.
int cardPageCount(int cards) { return (cards + kCardsPerPage - 1) / kCardsPerPage; }

}  // namespace pomini::workers
