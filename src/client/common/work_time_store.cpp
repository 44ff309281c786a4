/*
 * Reads the inputs of the minute computation and writes its results into pliworkday. pPlTimeOpen
 * fetches the month's holiday row and the site's three settings rows as JSON in one query, turns
 * them into core::ColumnRow values, classifies the date and builds the band table. The PlTime it
 * returns is then the input of every computation. fiWorkMin hands two QDateTimes to the core as
 * yyyyMMddHHmm strings. pTimeCalc and timeCalcStatement write one worker's minutes, and
 * pTimeAllCalc and saveAllCalc write all waiting rows with one update. Each write stamps the user
 * into pliwdusercalc, which takes the row out of the waiting set.
 */
#include "common/work_time_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pomini::ui {
namespace {

// The waiting rows are read through kBatchProvider; every other query and all the writes use
// kProvider.
const QString kProvider = QStringLiteral("dstpFind1");
const QString kBatchProvider = QStringLiteral("dstpFind2");

// The month's holiday row and the site's three settings rows, whole, as JSON:
// the day type picks one of them here rather than costing a second round trip.
const QString kPlTimeSql = QStringLiteral(
    "select (select row_to_json(d)::text from plday d "
    "         where d.member_mid = $1 and d.bdyyyymm = $2 limit 1), "
    "       (select row_to_json(s)::text from plsitetime s "
    "         where s.member_mid = $1 and s.scode = $3 limit 1), "
    "       (select row_to_json(s)::text from plsitetime2 s "
    "         where s.member_mid = $1 and s.scode = $3 limit 1), "
    "       (select row_to_json(s)::text from plsitetime3 s "
    "         where s.member_mid = $1 and s.scode = $3 limit 1)");

// $1 minutes and $2 user, then the row key $3 to $7, in the order timeCalcStatement builds its
// parameters.
const QString kTimeCalcSql = QStringLiteral(
    "update pliworkday set pliwdworkmin = $1, pliwdregcalc = localtimestamp(0), "
    "pliwdusercalc = $2 where member_mid = $3 and pliwdcomcode = $4 and pliwdnal = $5 "
    "and pliwdjuno = $6 and pliwdscode = $7");

// Rows still waiting, with the corrected time winning over the terminal time;
// the departure row is looked up by its whole key (the day's date is new to
// the planner on its first query).
const QString kWaitingSql = QStringLiteral(
    "select p.pliwdjuno, coalesce(p.pliwdintimedir, p.pliwdintime) as pliwdintimecalc, "
    "       coalesce(o.plowdouttimedir, o.plowdouttime) as plowdouttimecalc "
    "  from pliworkday p "
    "  left join lateral (select o.plowdouttimedir, o.plowdouttime from ploworkday o "
    "                       where o.member_mid = p.member_mid "
    "                         and o.plowdcomcode = p.pliwdcomcode and o.plowdnal = p.pliwdnal "
    "                         and o.plowdjuno = p.pliwdjuno offset 0) o on true "
    " where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdnal = $3 "
    "   and p.pliwdscode = $4 and coalesce(p.pliwdusercalc, '') = ''");

// Every computed row in one statement: the minutes travel as one JSON object
// keyed by worker number, read once, so the update is one pass over the
// site-day's rows whatever plan the database picks.
const QString kSaveAllSql = QStringLiteral(
    "with v as materialized (select $6::text::jsonb as mins) "
    "update pliworkday p set pliwdworkmin = (v.mins ->> p.pliwdjuno)::integer, "
    "       pliwdregcalc = localtimestamp(0), pliwdusercalc = $5 "
    "  from v "
    " where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdnal = $3 "
    "   and p.pliwdscode = $4 and v.mins ? p.pliwdjuno and coalesce(p.pliwdusercalc, '') = ''");

// False, with `row` untouched, for a null cell or for text that is not a non-empty JSON object.
// Numbers become number columns and strings text columns; null, bool, array and object values are
// skipped, so {"a":1,"b":"x","c":null} sets a=1 and b="x" only.
bool columnRowFromJson(const QVariant& cell, core::ColumnRow& row) {
    if (cell.isNull()) return false;
    const QJsonObject object = QJsonDocument::fromJson(cell.toString().toUtf8()).object();
    if (object.isEmpty()) return false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isDouble()) {
            row.setNumber(it.key().toStdString(), v.toDouble());
        } else if (v.isString()) {
            row.setText(it.key().toStdString(), v.toString().toStdString());
        }
    }
    return true;
}

// An invalid QDateTime becomes an empty string, which is how an absent time reaches the core; a
// valid one gives twelve digits, so 08:30 ends in "0830".
std::string timePoint(const QDateTime& at) {
    return at.isValid() ? at.toString(QStringLiteral("yyyyMMddHHmm")).toStdString()
                        : std::string();
}

}  // namespace

WorkTimeStore::WorkTimeStore(remote::Connection& connection, QString mid, QString comcode,
                             QString user)
    : m_connection(connection),
      m_mid(std::move(mid)),
      m_comcode(std::move(comcode)),
      m_user(std::move(user)) {}

// date.left(6) is the yyyyMM of the holiday row. Without a result row, a Row(4) of null cells
// makes every lookup fail, so the defaults apply. Weekday reads column 1 (plsitetime), Saturday
// column 2 (plsitetime2) and any other day type column 3 (plsitetime3). The core functions get a
// null pointer when the row is missing.
PlTime WorkTimeStore::pPlTimeOpen(const QString& scode, const QString& date) {
    const std::string ymd = date.toStdString();
    const remote::QueryResult r =
        m_connection.open(kProvider, kPlTimeSql, {m_mid, date.left(6), scode});
    const remote::Row cells = r.rows.empty() ? remote::Row(4) : r.rows.front();
    core::ColumnRow plday;
    const bool hasPlday = columnRowFromJson(cells.at(0), plday);
    PlTime day;
    day.dayType = core::fiDayType(ymd, hasPlday ? &plday : nullptr);
    const int which = day.dayType == core::DayType::Weekday    ? 1
                      : day.dayType == core::DayType::Saturday ? 2
                                                               : 3;
    day.hasRow = columnRowFromJson(cells.at(which), day.row);
    day.start = QString::fromStdString(core::fsPlTimeStart(day.hasRow ? &day.row : nullptr));
    day.bands = core::buildBandTable(ymd, day.hasRow ? &day.row : nullptr);
    return day;
}

int WorkTimeStore::fiWorkMin(const PlTime& day, const QDateTime& in, const QDateTime& out) {
    return core::pWorkMinSave(day.bands, timePoint(in), timePoint(out));
}

remote::Statement WorkTimeStore::timeCalcStatement(const PlTime& day, const QString& date,
                                                   const QString& juno, const QString& scode,
                                                   const QDateTime& in,
                                                   const QDateTime& out) const {
    return {kTimeCalcSql,
            {fiWorkMin(day, in, out), m_user, m_mid, m_comcode, date, juno, scode}};
}

void WorkTimeStore::pTimeCalc(const PlTime& day, const QString& date, const QString& juno,
                              const QString& scode, const QDateTime& in, const QDateTime& out) {
    const remote::Statement s = timeCalcStatement(day, date, juno, scode, in, out);
    m_connection.execute(kProvider, s.sql, s.params);
}

// Null times in the result come back as invalid QDateTimes, which fiWorkMin treats as absent.
int WorkTimeStore::pTimeAllCalc(const PlTime& day, const QString& date, const QString& scode) {
    const remote::QueryResult waiting =
        m_connection.open(kBatchProvider, kWaitingSql, {m_mid, m_comcode, date, scode});
    std::vector<WaitingRow> rows;
    rows.reserve(waiting.rows.size());
    for (const remote::Row& row : waiting.rows) {
        rows.push_back({row.at(0).toString(), row.at(1).toDateTime(), row.at(2).toDateTime()});
    }
    return saveAllCalc(day, date, scode, rows);
}

// An empty list returns 0 before any query. Minutes are keyed by juno, so a repeated juno keeps
// the value of its last row, e.g. {"0012":480}. The update touches only rows still waiting, so the
// count returned can be lower than rows.size().
int WorkTimeStore::saveAllCalc(const PlTime& day, const QString& date, const QString& scode,
                               const std::vector<WaitingRow>& rows) {
    if (rows.empty()) return 0;
    QJsonObject values;
    for (const WaitingRow& row : rows) values.insert(row.juno, fiWorkMin(day, row.in, row.out));
    const QString json = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    return static_cast<int>(m_connection.execute(
        kProvider, kSaveAllSql, {m_mid, m_comcode, date, scode, m_user, json}));
}

}  // namespace pomini::ui
