#include "settings/inp_config_store.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "core/holidays.h"
#include "remote/dataset.h"
#include "remote/remote_sql.h"

namespace pomini::settings {

namespace {

const QString kProvFind1 = QStringLiteral("dstpFind1");
const QString kProvOpen2 = QStringLiteral("dstpOpen2");

// Work-unit column of band N (1-based): wrgong11..20, then wrgong101..105.
QString unitsColumn(int band) {
    return band <= 10 ? QStringLiteral("wrgong%1").arg(10 + band)
                      : QStringLiteral("wrgong%1").arg(90 + band);
}

QString decimalOrZero(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

}  // namespace

QString settingsTable(int dayType) {
    static const char* const tables[kDayTypes] = {"plsitetime", "plsitetime2", "plsitetime3"};
    return QString::fromLatin1(tables[dayType]);
}

QString titleGubun(int dayType) {
    static const char* const gubun[kDayTypes] = {"0", "2", "3"};
    return QString::fromLatin1(gubun[dayType]);
}

DayTypeSetting loadDayType(remote::Connection& connection, const QString& mid, const QString& scode,
                           int dayType, const QString& userId) {
    DayTypeSetting s;
    remote::DataSet row;
    // The table name comes from the fixed list above, never from input.
    s.hasRow = remote::fbTableOpen(connection, row, kProvOpen2,
                                   QStringLiteral("select * from %1 where member_mid = $1 "
                                                  "and scode = $2")
                                       .arg(settingsTable(dayType)),
                                   {mid, scode}) &&
               !row.isEmpty();
    if (s.hasRow) {
        auto number = [&](const QString& column) { return row.asString(column); };
        s.inHour = number(QStringLiteral("inhour1")).toDouble();
        s.inMin = number(QStringLiteral("inmin1")).toDouble();
        const QString nextDay = row.asString(QStringLiteral("nextday"));
        for (int b = 0; b < kBands; ++b) {
            const int n = b + 1;
            BandSetting& band = s.bands[b];
            band.outHour = number(QStringLiteral("outhour%1").arg(n)).toDouble();
            band.outMin = number(QStringLiteral("outmin%1").arg(n)).toDouble();
            band.units = decimalOrZero(number(unitsColumn(n)));
            band.minutes = decimalOrZero(number(QStringLiteral("intertime%1").arg(n)));
            band.nextDay = b < nextDay.size() && nextDay[b] == QLatin1Char('1');
        }
    }

    const QString gubun = titleGubun(dayType);
    const QString titleSql = QStringLiteral(
        "select * from pltimetitle where member_mid = $1 and scode = $2 and gubun = $3");
    remote::DataSet titles;
    bool hasTitles =
        remote::fbTableOpen(connection, titles, kProvOpen2, titleSql, {mid, scode, gubun}) &&
        !titles.isEmpty();
    if (!hasTitles && s.hasRow) {
        try {
            remote::pExecSql(connection, kProvFind1,
                             QStringLiteral("insert into pltimetitle (member_mid, gubun, scode, "
                                            "userid, regdate) values ($1, $2, $3, $4, "
                                            "localtimestamp(0))"),
                             {mid, gubun, scode, userId});
        } catch (const std::exception&) {
            // Shown with empty titles; the next display tries again.
        }
        hasTitles =
            remote::fbTableOpen(connection, titles, kProvOpen2, titleSql, {mid, scode, gubun}) &&
            !titles.isEmpty();
    }
    if (hasTitles) {
        for (int b = 0; b < kBands; ++b) {
            s.bands[b].title = titles.asString(QStringLiteral("title%1").arg(b + 1));
        }
    }
    return s;
}

void saveDayType(remote::Connection& connection, const QString& mid, const QString& scode,
                 int dayType, const QString& userId, const DayTypeSetting& setting) {
    QStringList titleSets;
    remote::Params titleParams;
    for (int b = 0; b < kBands; ++b) {
        titleSets << QStringLiteral("title%1 = $%1").arg(b + 1);
        titleParams << setting.bands[b].title.trimmed();
    }
    titleParams << userId << mid << titleGubun(dayType) << scode;
    const QString titleSql = QStringLiteral("update pltimetitle set ") +
                             titleSets.join(QStringLiteral(", ")) +
                             QStringLiteral(
                                 ", userid = $16, regdate = localtimestamp(0) "
                                 "where member_mid = $17 and gubun = $18 and scode = $19");

    QStringList sets;
    remote::Params params;
    auto add = [&](const QString& column, const QVariant& value) {
        params << value;
        sets << QStringLiteral("%1 = $%2").arg(column).arg(params.size());
    };
    add(QStringLiteral("inhour1"), setting.inHour);
    add(QStringLiteral("inmin1"), setting.inMin);
    QString nextDay;
    for (int b = 0; b < kBands; ++b) {
        const int n = b + 1;
        const BandSetting& band = setting.bands[b];
        add(QStringLiteral("outhour%1").arg(n), band.outHour);
        add(QStringLiteral("outmin%1").arg(n), band.outMin);
        add(unitsColumn(n), decimalOrZero(band.units));
        add(QStringLiteral("intertime%1").arg(n), decimalOrZero(band.minutes));
        nextDay += band.nextDay ? QLatin1Char('1') : QLatin1Char('0');
    }
    add(QStringLiteral("nextday"), nextDay);
    params << mid << scode;
    const QString sql = QStringLiteral("update %1 set ").arg(settingsTable(dayType)) +
                        sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" where member_mid = $%1 and scode = $%2")
                            .arg(params.size() - 1)
                            .arg(params.size());
    // Titles and times are stored together or not at all.
    connection.executeBatch(kProvFind1, {{titleSql, titleParams}, {sql, params}});
}

const std::array<QString, kContractLineCount>& defaultContractLines() {
    static const std::array<QString, kContractLineCount> lines = {
        QStringLiteral("ⓒ "),
        QStringLiteral("ⓕ "),
        QStringLiteral("ⓖ   ~   ⓗ  (     개월) 로 한다."),
        QStringLiteral(
            "1. 근로계약기간은 위 기간으로 하되, 해당 공종의 작업이 끝나면 계약은 종료된다."),
        QStringLiteral(
            "2. 공사의 중지, 설계변경 등 현장 사정으로 작업이 없는 날은 근로일로 보지 않는다."),
        QStringLiteral(
            "3. 계약기간이 끝난 후에도 계속 근로하는 경우 같은 조건으로 갱신된 것으로 본다."),
        QStringLiteral("4. 근로자는 일용근로자로서 근로한 날에 대하여 임금을 지급받는다."),
        QStringLiteral("1. 임금은 일당으로 정하며, 일당은 기본급(1일 8시간 ⓜ원)과 "),
        QStringLiteral("   주휴수당, 연장·야간·휴일근로수당을 포함한 금액으로 한다."),
        QStringLiteral(
            "2. 임금은 매월 1일부터 말일까지 근로한 날을 계산하여 다음 달 10일에 지급한다."),
        QStringLiteral("   근로자 본인 명의의 예금계좌(은행명: ⓠ, 계좌번호: ⓡ, 예금주: ⓢ  )로 "
                       "직접 지급한다. "),
        QStringLiteral("3. 현장여건에 따라 급여외에 성과급이 지급될 수 있으며, 이 경우 팀장( ⓔ )이 "
                       "지급율 및 지급액을 결정하는 것에 동의한다. "),
        QStringLiteral("4. 소득세, 지방소득세와 4대 보험료 중 근로자 부담분은 임금에서 공제한다."),
        QStringLiteral("   위 임금 조건을 확인하고 동의합니다.          근로자 : ⓐ   (인)"),
        QStringLiteral("1. 소정 근로시간은 07:00~17:20 (월~금, 휴게 2시간 20분)으로 1일 8시간(1주 "
                       "40시간)으로 한다."),
        QStringLiteral(
            "2. 휴게시간은 09:30~10:00, 11:30~13:00, 15:00~15:20으로 하되 현장 사정에 따라 "
            "조정할 수 있다."),
        QStringLiteral(
            "3. 업무상 필요한 경우 근로자와 합의하여 1주 12시간 한도에서 연장근로를 할 수 "
            "있다."),
        QStringLiteral(
            "4. 우천, 혹한, 혹서 등으로 작업이 중지된 시간은 근로하지 않은 것으로 한다."),
        QStringLiteral(
            "5. 근로시간은 현장 출입 단말기에 기록된 출근 및 퇴근 시각을 기준으로 한다."),
        QStringLiteral("   위 근로시간 조건을 확인하고 동의합니다.      근로자 : ⓐ   (인)"),
        QStringLiteral("1. 주휴일은 1주 소정근로일을 개근한 경우 일요일로 한다."),
        QStringLiteral(
            "2. 근로자의 날과 관공서의 공휴일은 유급휴일로 하며, 근로한 경우 휴일근로수당을 "
            "지급한다."),
        QStringLiteral("1. 연차유급휴가는 근로기준법에서 정하는 바에 따라 부여한다."),
        QStringLiteral(
            "2. 계속근로기간이 1년 미만인 경우 1개월 개근 시 1일의 유급휴가를 부여한다."),
        QStringLiteral("다음 각 호에 해당하는 경우 회사는 근로계약을 해지할 수 있다."),
        QStringLiteral("1. 정당한 사유 없이 3일 이상 계속하여 무단결근한 경우"),
        QStringLiteral("2. 음주 상태로 출근하거나 작업 중 음주한 경우"),
        QStringLiteral("3. 안전수칙이나 안전관리자의 지시를 위반하여 사고 위험을 일으킨 경우"),
        QStringLiteral("4. 현장 안에서 폭행, 도박, 절도 등으로 질서를 어지럽힌 경우"),
        QStringLiteral("5. 회사의 자재나 장비를 고의 또는 중대한 과실로 훼손하거나 분실한 경우"),
        QStringLiteral("6. 이력서, 자격증 등 제출한 서류를 거짓으로 작성한 경우"),
        QStringLiteral("7. 정당한 작업 지시를 이유 없이 거부하거나 게을리한 경우"),
        QStringLiteral("8. 공사가 중지 또는 완료되거나 해당 공종의 작업이 끝난 경우"),
        QStringLiteral("9. 그 밖에 사회통념상 근로관계를 계속할 수 없는 사유가 있는 경우"),
        QStringLiteral("1. 이 계약에서 정하지 않은 사항은 근로기준법과 회사의 취업규칙에 따른다."),
        QStringLiteral("2. 근로자는 현장의 안전보건교육을 받고 안전수칙을 지켜야 한다."),
        QStringLiteral(
            "3. 출근과 퇴근 시에는 현장 출입 단말기(카드 또는 얼굴인식)에 반드시 기록한다."),
        QStringLiteral("4. 업무상 재해는 산업재해보상보험법에 따라 보상한다."),
        QStringLiteral("5. 근로자는 업무상 알게 된 회사의 비밀을 다른 사람에게 알려서는 안 된다."),
        QStringLiteral(
            "근로자는 노무관리, 임금 지급, 4대 보험 및 세무 신고를 위하여 회사가 개인정보를 "
            "수집·이용하고 관계 기관에 제공하는 것에 동의한다."),
        QStringLiteral("   위 개인정보의 수집·이용 및 제공에 동의합니다.  근로자 : ⓐ   (인)"),
        QStringLiteral(
            "안전모, 안전화, 안전대 등 작업에 필요한 보호구를 지급받았으며 작업 중 반드시 "
            "착용한다."),
        QStringLiteral("   위 안전장구를 지급받았음을 확인합니다.      근로자 : ⓐ   (인)"),
        QStringLiteral("   이 근로계약서 사본 1부를 교부받았음을 확인합니다.  근로자 : ⓐ   (인)"),
    };
    return lines;
}

std::array<QString, kContractLineCount> loadContractLines(remote::Connection& connection,
                                                          const QString& mid) {
    remote::DataSet text;
    QString stored;
    if (remote::fbTableOpen(connection, text, QStringLiteral("dstpOpen3"),
                            QStringLiteral("select member_mid, gubn, nctext from nmconftext "
                                           "where member_mid = $1 and gubn = 'H'"),
                            {mid}) &&
        !text.isEmpty()) {
        stored = text.asString(QStringLiteral("nctext"));
    }
    if (stored.isEmpty()) return defaultContractLines();
    std::array<QString, kContractLineCount> lines;
    const QStringList split = stored.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < kContractLineCount && i < split.size(); ++i) lines[i] = split[i];
    return lines;
}

void saveContractLines(remote::Connection& connection, const QString& mid,
                       const std::array<QString, kContractLineCount>& lines) {
    QStringList text(lines.begin(), lines.end());
    // One row per member: stored whether or not one was read before.
    remote::pExecSql(connection, kProvFind1,
                     QStringLiteral("insert into nmconftext (member_mid, gubn, nctext) "
                                    "values ($1, 'H', $2) on conflict (member_mid, gubn) "
                                    "do update set nctext = excluded.nctext"),
                     {mid, text.join(QStringLiteral("\r\n"))});
}

void makeHolidayYear(remote::Connection& connection, const QString& mid, int year) {
    const auto months = core::generateHolidayYear(year);
    QStringList columns;
    QStringList values{QStringLiteral("$1"), QStringLiteral("$2")};
    for (int d = 1; d <= 31; ++d) {
        columns << QStringLiteral("bdd%1").arg(d);
        values << QStringLiteral("$%1").arg(d + 2);
    }
    const QString sql = QStringLiteral("insert into plday (member_mid, bdyyyymm, ") +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                        values.join(QStringLiteral(", ")) +
                        QStringLiteral(") on conflict (member_mid, bdyyyymm) do nothing");
    std::vector<remote::Statement> statements;
    for (const auto& m : months) {
        remote::Params params{mid, QString::fromStdString(m.bdyyyymm)};
        for (char f : m.flags) params << QString(QLatin1Char(f));
        statements.push_back({sql, params});
    }
    // The twelve months go in together: a year is never left half made.
    connection.executeBatch(kProvFind1, statements);
}

}  // namespace pomini::settings
