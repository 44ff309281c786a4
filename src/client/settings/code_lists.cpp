/*
 * Holds the fixed descriptions of the three code lists as function-local statics, built on first
 * use and returned by reference. Alongside them is the code arithmetic that CodePanel applies to
 * these lists.
 */
#include "settings/code_lists.h"

namespace pomini::settings {

// The table name alone marks the customer list, which gets its own SQL and the protected
// own-workforce code.
bool isCustomer(const CodeList& list) { return list.table == QLatin1String("customer"); }

QString codesExhaustedMessage(int width) {
    return QStringLiteral("더 이상 추가할 수 없습니다.\r(코드는 %1 까지 사용할 수 있습니다.)")
        .arg(QString(width, QLatin1Char('9')));
}

QString nextBaseCode(const QString& maxCode, int width) {
    // Worked: max 0042 with width 4 gives 43, padded to 0043; empty gives 0001; 9999 gives 10000,
    // five characters, so the result is empty.
    const qint64 next = maxCode.trimmed().isEmpty() ? 1 : maxCode.trimmed().toLongLong() + 1;
    const QString code = QString::number(next).rightJustified(width, QLatin1Char('0'));
    return code.size() > width ? QString() : code;
}

const CodeList& customerList() {
    // Values follow the member order of CodeList, so reordering its fields changes what each
    // string means here.
    static const CodeList l{QStringLiteral("C"),
                            QStringLiteral("외주업체"),
                            QStringLiteral("customer"),
                            QStringLiteral("ccode"),
                            QStringLiteral("cname"),
                            4,
                            QStringLiteral("dstpOpen1"),
                            QStringLiteral("dgrdCust"),
                            QStringLiteral("외주업체명"),
                            QStringLiteral("검색할 외주업체를 입력하세요"),
                            QStringLiteral(" 거래처를 삭제하시겠습니까? ")};
    return l;
}

const CodeList& occupationList() {
    static const CodeList l{QStringLiteral("O"),
                            QStringLiteral("직종"),
                            QStringLiteral("occtype"),
                            QStringLiteral("ocode"),
                            QStringLiteral("oname"),
                            3,
                            QStringLiteral("dstpOpen2"),
                            QStringLiteral("dgrdOcc"),
                            QStringLiteral("직종명"),
                            QStringLiteral("검색할 직종명를 입력하세요."),
                            QStringLiteral(" 직종을 삭제하시겠습니까? ")};
    return l;
}

const CodeList& bankList() {
    static const CodeList l{QStringLiteral("B"),
                            QStringLiteral("은행"),
                            QStringLiteral("bank"),
                            QStringLiteral("bcode"),
                            QStringLiteral("bname"),
                            2,
                            QStringLiteral("dstpOpen3"),
                            QStringLiteral("dgrdBank"),
                            QStringLiteral("은행명"),
                            QStringLiteral("검색할 은행명를 입력하세요."),
                            QStringLiteral(" 은행을 삭제하시겠습니까? ")};
    return l;
}

}  // namespace pomini::settings
