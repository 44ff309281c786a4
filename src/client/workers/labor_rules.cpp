/*
 * Keeps the worker register's local rules. It checks the shape of a typed resident number before
 * core::fbJunoChk checks its digits. It converts between drop-down positions and stored codes for
 * stay status and disability type, finds the first empty required field, and composes two fixed
 * messages. The tables are function-local statics built on first use, and each code and index
 * function reads the same list, so moving an item changes the code stored for it.
 */
#include "workers/labor_rules.h"

#include "core/checks.h"

namespace pomini::workers {

JunoEntry junoEntry(const QString& typed) {
    QString digits = typed;
    // Dashes are removed and mask blanks turned into spaces only for the emptiness test, so a mask
    // with nothing typed counts as Empty.
    digits.remove(QLatin1Char('-')).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (digits.trimmed().isEmpty()) return JunoEntry::Empty;
    QString shown = typed;
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    // This form keeps the dash, so 13 digits plus the dash make 14 characters. A form like
    // 123456-123456_ becomes 123456-123456 with a space and is Incomplete.
    if (shown.size() != 14 || shown.contains(QLatin1Char(' '))) return JunoEntry::Incomplete;
    return JunoEntry::Complete;
}

// Hands the digit check to core::fbJunoChk on a std::string copy of the text.
bool junoValid(const QString& juno) { return core::fbJunoChk(juno.toStdString()); }

const QStringList& stayItems() {
    // Position 0 is the blank "nothing chosen" entry. The first two characters of every other item
    // form the letter part of its stored code.
    static const QStringList items{
        QString(),
        QStringLiteral("C1. 일시취재 "),      QStringLiteral("C2. 단기상용 "),
        QStringLiteral("C3. 단기종합 "),      QStringLiteral("C4. 단기취업 "),
        QStringLiteral("C9. 유학(재외국민) "), QStringLiteral("D1. 문화예술 "),
        QStringLiteral("D2. 유학 "),          QStringLiteral("D3. 산업연수 "),
        QStringLiteral("D4. 일반연수 "),      QStringLiteral("D5. 취재 "),
        QStringLiteral("D6. 종교 "),          QStringLiteral("D7. 주재 "),
        QStringLiteral("D8. 기업투자 "),      QStringLiteral("D9. 무역경영 "),
        QStringLiteral("E1. 교수 "),          QStringLiteral("E2. 회화지도 "),
        QStringLiteral("E3. 연구 "),          QStringLiteral("E4. 기술지도 "),
        QStringLiteral("E5. 전문직업 "),      QStringLiteral("E6. 예술흥행 "),
        QStringLiteral("E7. 특정활동 "),      QStringLiteral("E8. 연수취업 "),
        QStringLiteral("E9. 비전문취업 "),    QStringLiteral("F1. 방문동거 "),
        QStringLiteral("F2. 거주 "),          QStringLiteral("F3. 동반 "),
        QStringLiteral("F4. 재외동포 "),      QStringLiteral("F5. 영주 "),
        QStringLiteral("F6. 결혼이민"),       QStringLiteral("G1. 기타 "),
        QStringLiteral("H1. 관광취업 "),      QStringLiteral("H2. 방문취업 ")};
    return items;
}

QString stayCode(int index) {
    if (index < 0 || index >= stayItems().size()) return {};
    if (index == 0) return QStringLiteral("00");
    // Stored rows carry "05D9" for item 5; new saves keep it so.
    if (index == 5) return QStringLiteral("05D9");
    // The code is the zero-padded index followed by the item's first two characters. For example,
    // index 7, "D2. 유학 ", gives 07D2.
    return QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0')) + stayItems()[index].left(2);
}

int stayIndex(const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return -1;
    // A linear search over the generated codes, so only codes that stayCode produces can match.
    // '00' maps back to 0, while '05C9' is not found.
    for (int i = 0; i < stayItems().size(); ++i) {
        if (stayCode(i) == c) return i;
    }
    return -1;
}

const QStringList& disabilityItems() {
    static const QStringList items{
        QString(),
        QStringLiteral("1. 지체장애인"),   QStringLiteral("2. 뇌병변장애인"),
        QStringLiteral("3. 시각장애인"),   QStringLiteral("4. 청각장애인"),
        QStringLiteral("5. 언어장애인"),   QStringLiteral("6. 정신지체인"),
        QStringLiteral("7. 발달장애인"),   QStringLiteral("8. 정신장애인"),
        QStringLiteral("9. 신장장애인"),   QStringLiteral("10. 심장장애인"),
        QStringLiteral("11. 호흡기장애인"), QStringLiteral("12. 간장애인"),
        QStringLiteral("13. 안면장애인"),  QStringLiteral("14. 장루 ● 요루장애인"),
        QStringLiteral("15. 간질장애인"),  QStringLiteral("19. 국가유공자")};
    return items;
}

QString disabilityCode(int index) {
    if (index < 0 || index >= disabilityItems().size()) return {};
    // The last item, at position 16, is stored as 19. Every other index is its own number, with 0
    // for the blank entry.
    if (index == disabilityItems().size() - 1) return QStringLiteral("19");
    return QString::number(index);
}

int disabilityIndex(const QString& code) {
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    if (!ok) return -1;
    // Codes 0 to 15 equal their positions. 19 maps to the last position, while 16 to 18, negative
    // numbers and non-numbers such as an empty code give -1.
    if (n >= 0 && n <= 15) return n;
    if (n == 19) return int(disabilityItems().size()) - 1;
    return -1;
}

bool disabled(const QString& typeCode, const QString& meritGrade, const QString& employmentGrade) {
    const QString t = typeCode.trimmed();
    // A type of '0' or blank counts as no type. Either grade being filled marks the worker as
    // disabled whatever the type is.
    return (!t.isEmpty() && t != QLatin1String("0")) || !meritGrade.trimmed().isEmpty() ||
           !employmentGrade.trimmed().isEmpty();
}

const std::vector<RequiredField>& requiredFields() {
    static const std::vector<RequiredField> fields{
        {QStringLiteral("lname"), QStringLiteral("이름을 입력하세요.")},
        {QStringLiteral("lctel"), QStringLiteral("휴대폰번호를(ex 010-0000-0000) 넣어주세요!")},
        {QStringLiteral("lscode"), QStringLiteral("현장을 선택하여 주세요!")},
        {QStringLiteral("lccode"), QStringLiteral("외주를 선택하여 주세요!")},
        {QStringLiteral("locode"), QStringLiteral("직종을 선택하여 주세요!")},
        {QStringLiteral("linal"), QStringLiteral("입사일을 선택하여 주세요!")}};
    return fields;
}

int firstMissing(const QMap<QString, QString>& values) {
    const auto& fields = requiredFields();
    for (int i = 0; i < int(fields.size()); ++i) {
        // A missing key reads as empty. So a map with lname but without lctel returns 1, and a map
        // with every field filled returns -1.
        if (values.value(fields[i].column).trimmed().isEmpty()) return i;
    }
    return -1;
}

QString registeredElsewhere(const QString& siteName) {
    // \r separates the message's lines.
    return siteName + QStringLiteral("에서 등록된 근로자입니다.\r") +
           QStringLiteral("타현장 버튼을 이용하여 작업을 진행하세요.");
}

QString cardHeldBy(const QString& workerName) {
    return workerName + QStringLiteral("에게 등록된 카드번호입니다.\r") +
           QStringLiteral("기존 근로자의 카드번호는 초기화됩니다. \r") +
           QStringLiteral("진행하시겠습니까?");
}

// Only the exact text '1' is closed. Empty, blank or any other value counts as in progress.
bool closedState(const QString& laboruse) { return laboruse == QLatin1String("1"); }

}  // namespace pomini::workers
