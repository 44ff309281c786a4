/*
 * Builds the SQL for the weekly working-hours screen: one summary row per worker with up to six
 * weekly sums, and one worker's days at a site. Both read arrivals; the weekly query uses the
 * dstpOpen1 provider and the day query uses dstpOpen3. Week boundaries come from a
 * core::MonthWeeks value, and each boundary is bound as its own parameter.
 */
#include "monthly/week_time_store.h"

#include <QStringList>

#include "monthly/personal_store.h"
#include "remote/remote_sql.h"

namespace pomini::monthly {
namespace {

const QString kWeekProvider = QStringLiteral("dstpOpen1");
const QString kDayProvider = QStringLiteral("dstpOpen3");

}  // namespace

void WeekTimeStore::openWeekly(remote::DataSet& set, const QString& mid, const QString& ecode,
                               const QString& scode, const core::MonthWeeks& weeks, bool byJuno) {
    // $1 to $5 are fixed: mid, ecode, scode, and the outer range vsDate1 to vsDate2. Week bounds
    // follow from $6 onward.
    remote::Params params{mid, ecode, scode, QString::fromStdString(weeks.vsDate1),
                          QString::fromStdString(weeks.vsDate2)};
    QStringList sums, shown;
    // Exactly six columns are always produced, and any weeks beyond the sixth are ignored.
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("m%1").arg(i + 1);
        if (i < static_cast<int>(weeks.weeks.size())) {
            params << QString::fromStdString(weeks.weeks[i].start)
                   << QString::fromStdString(weeks.weeks[i].end);
            // The bounds are numbered from the list's size after the append. For the first week
            // the list holds 7 values, giving "between $6 and $7"; the sixth week uses $16 and
            // $17.
            sums << QStringLiteral("sum(case when pliwdnal between $%1 and $%2 then "
                                   "coalesce(pliwdworkmin, 0) else 0 end) as %3")
                        .arg(params.size() - 1)
                        .arg(params.size())
                        .arg(name);
        } else {
            // A month with fewer weeks still yields every m column as 0, which the hour:minute
            // expression shows as "0:00".
            sums << QStringLiteral("0 as %1").arg(name);
        }
        shown << hourMinuteSql(QStringLiteral("w.") + name) +
                     QStringLiteral(" as bminsum%1").arg(i + 1);
    }
    // The two-argument arg fills %1 and %2 in one pass, so placeholders are never resolved inside
    // already inserted text. The order clause is appended after arg, outside the substitution.
    const QString sql =
        QStringLiteral(
            "select w.pliwdjuno, l.lname, s.sname, c.cname, o.oname, %1 "
            "from (select pliwdjuno, %2 from pliworkday where member_mid = $1 "
            "and pliwdcomcode = $2 and pliwdnal between $4 and $5 and pliwdscode = $3 "
            "group by pliwdjuno) w "
            "join labor l on l.member_mid = $1 and l.lcomcode = $2 and l.ljuno = w.pliwdjuno "
            "and l.lsucode = '##########' "
            "left join site s on s.member_mid = $1 and s.scode = l.lscode "
            "left join customer c on c.member_mid = $1 and c.ccode = l.lccode "
            "left join occtype o on o.member_mid = $1 and o.ocode = l.locode ")
            .arg(shown.join(QStringLiteral(", ")), sums.join(QStringLiteral(", "))) +
        (byJuno ? QStringLiteral("order by w.pliwdjuno, l.lname")
                : QStringLiteral("order by l.lname, w.pliwdjuno"));
    remote::pTableOpen(m_connection, set, kWeekProvider, sql, params);
}

void WeekTimeStore::openDays(remote::DataSet& set, const QString& mid, const QString& ecode,
                             const QString& scode, const QString& juno, const QString& from,
                             const QString& to) {
    // Postgres dow counts Sunday as 0 while the array starts at 1, hence the +1: a Sunday takes
    // element 1, '일'.
    const QString sql =
        QStringLiteral(
            "select i.pliwdnal, "
            "to_char(to_date(i.pliwdnal, 'YYYYMMDD'), 'YYYY-MM-DD') || '(' || "
            "(array['일','월','화','수','목','금','토'])"
            "[extract(dow from to_date(i.pliwdnal, 'YYYYMMDD'))::int + 1] || ')' as pliwdnaly, "
            "to_char(coalesce(i.pliwdintimedir, i.pliwdintime), 'MM-DD HH24:MI') as pliwdintime, "
            "to_char(coalesce(o.plowdouttimedir, o.plowdouttime), 'MM-DD HH24:MI') "
            "as plowdouttime, "
            "case when i.pliwdintimedir is not null and o.plowdouttimedir is not null "
            "then '출/퇴근' when i.pliwdintimedir is not null then '출근' "
            "when o.plowdouttimedir is not null then '퇴근' else '' end as gubun, "
            "%1 as pliwdworkmin "
            "from pliworkday i left join ploworkday o on o.member_mid = i.member_mid "
            "and o.plowdcomcode = i.pliwdcomcode and o.plowdnal = i.pliwdnal "
            "and o.plowdjuno = i.pliwdjuno "
            "where i.member_mid = $1 and i.pliwdcomcode = $2 and i.pliwdnal between $4 and $5 "
            "and i.pliwdscode = $3 and i.pliwdjuno = $6 order by i.pliwdnal")
            .arg(hourMinuteSql(QStringLiteral("i.pliwdworkmin")));
    remote::pTableOpen(m_connection, set, kDayProvider, sql, {mid, ecode, scode, from, to, juno});
}

}  // namespace pomini::monthly
