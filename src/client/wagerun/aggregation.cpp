/*
 * Runs the labour cost aggregation of one site-month and explains one daily wage row.
 * runAggregation validates the request, loads the member's holiday month and settings into a
 * DayBands, turns pending terminal reads into arrivals, computes one DayRow per arrival and hands
 * all rows to WageRunStore::write, reporting progress along the way. explainDay repeats that
 * computation for a single arrival and returns JSON. The JSON sets it against the stored row and
 * the values the run recorded for it. readingTerminal turns connection failures of the terminal
 * database into one Korean message.
 */
#include "wagerun/aggregation.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

#include "core/worktime.h"
#include "remote/connection.h"
#include "remote/remote_error.h"
#include "wagerun/wagerun_rules.h"
#include "wagerun/wagerun_store.h"

namespace pomini::wagerun {

QString msgNothingToDo() { return QStringLiteral("작업할 내용이 없습니다."); }
QString msgDone() { return QStringLiteral("집계작업이 완료되었습니다."); }
QString msgBusy() {
    return QStringLiteral("같은 현장과 월의 집계작업이 진행 중입니다. 잠시 후 다시 하세요.");
}

QString msgTerminalUnreachable() {
    return QStringLiteral(
        "단말기 자료 서버에 연결할 수 없습니다. 집계작업을 하지 않았으며 해당 월의 자료는 "
        "바뀌지 않았습니다.\n잠시 후 다시 하세요.");
}

namespace {

const QString kOpening = QStringLiteral("자료 여는 중");
const QString kSaving = QStringLiteral("자료 저장 중");

QString msgWriteFailed(const QString& detail) {
    return QStringLiteral("집계작업을 저장하지 못했습니다. 해당 월의 자료는 바뀌지 않았습니다.\n") +
           detail;
}

// Throws RemoteError with a Korean message. The month must be six digits that form a real date
// with day 01, so a month part of 13 is rejected.
void checkRequest(const QString& site, const QString& month) {
    static const QRegularExpression monthShape(QStringLiteral("^[0-9]{6}$"));
    if (site.trimmed().isEmpty()) throw remote::RemoteError(QStringLiteral("현장을 선택하세요."));
    if (!monthShape.match(month).hasMatch() ||
        !QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd")).isValid()) {
        throw remote::RemoteError(QStringLiteral("작업년월을 확인하세요."));
    }
}

// The terminal reads live in the terminal database, reached through the
// member database's links: a link that cannot connect fails with a
// connection exception (SQLSTATE class 08).
template <typename Fn>
auto readingTerminal(Fn&& fn) {
    // fn's result is passed through unchanged. Only database errors whose SQLSTATE starts with
    // "08" become the unreachable message; other errors are rethrown as they are.
    try {
        return fn();
    } catch (const remote::DatabaseError& e) {
        if (e.sqlstate().startsWith(QLatin1String("08")))
            throw remote::RemoteError(msgTerminalUnreachable());
        throw;
    }
}

// Expects yyyymmdd and inserts dashes; shorter input yields shorter or empty parts.
QString shownDate(const QString& yyyymmdd) {
    return yyyymmdd.left(4) + u'-' + yyyymmdd.mid(4, 2) + u'-' + yyyymmdd.mid(6, 2);
}

}  // namespace

RunResult runAggregation(remote::Connection& conn, const RunRequest& request,
                         const Progress& progress) {
    // Validation comes before any store access, so a bad request reads and writes nothing.
    checkRequest(request.site, request.yyyymm);
    // The progress callback is optional; an empty one is skipped.
    const auto report = [&](int done, int total, const QString& text) {
        if (progress) progress(done, total, text);
    };
    WageRunStore store(conn);
    const QString& mid = request.member;
    const QString& month = request.yyyymm;
    RunResult result;

    // The first report uses a total of 1 because the real step count is known only after the
    // arrivals are read.
    report(0, 1, kOpening);
    const auto plday = store.plday(mid, month);
    const SettingsRows settings = store.settings(mid, request.site);
    // DayBands is built once for the month and caches one band table per date.
    DayBands bands(plday, settings);

    // Days whose terminal reads have not been turned into arrivals yet are
    // prepared first, as the daily screens do, so that no worker-day with
    // reads misses the statement.
    const QStringList pending =
        readingTerminal([&] { return store.pendingReadDates(mid, request.site, month); });
    if (!pending.isEmpty()) {
        QStringList starts;
        // starts stays parallel to pending. Each date gets the start clock from its day type's
        // settings row, or from a null row when that type has none.
        for (const QString& d : pending) {
            const auto& row = bands.settingsOf(d);
            starts << QString::fromStdString(core::fsPlTimeStart(row ? &*row : nullptr));
        }
        result.preparedReads = readingTerminal(
            [&] { return store.prepareDays(mid, request.company, request.site, pending, starts); });
    }

    const std::vector<Arrival> arrivals =
        store.arrivals(mid, request.company, request.site, month);
    // Arrivals of workers who are not in the register give no row, but the
    // month is still rebuilt: its earlier rows go, as the question warned.
    if (arrivals.empty() && !store.anyArrival(mid, request.company, request.site, month)) {
        // Returning here skips the tax and config reads and the write, so nothing is deleted;
        // report(0, 0) tells the caller the run ended.
        result.nothingToDo = true;
        report(0, 0, QString());
        return result;
    }
    const core::ColumnRow nmconf = store.nmconf(mid);
    const TaxChoice tax = store.taxInForce(month);

    // Progress: the dates, then the write.
    int dates = 0;
    // Counts changes of nal between neighbours. With dates A, A, B, C, C this gives 3 and a total
    // of 4; it equals the number of distinct dates when arrivals come grouped by date.
    for (std::size_t i = 0; i < arrivals.size(); ++i)
        if (i == 0 || arrivals[i].nal != arrivals[i - 1].nal) ++dates;
    const int total = dates + 1;
    std::vector<DayRow> rows;
    rows.reserve(arrivals.size());
    int done = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const Arrival& a = arrivals[i];
        // The tax row and config are read once for the month; the band table comes from the
        // per-date cache.
        rows.push_back(computeRow(a, request.source, bands.table(a.nal), tax.row, nmconf));
        // Progress moves after the last arrival of each date, so done runs from 1 to dates and
        // shows that arrival's date and worker.
        if (i + 1 == arrivals.size() || arrivals[i + 1].nal != a.nal) {
            report(++done, total,
                   shownDate(a.nal) + u' ' + maskedJuno(a.juno, request.showJuno));
        }
    }

    // The write is the last step, shown before it starts with done still at dates.
    report(done, total, kSaving);
    try {
        // The source is recorded as "Y" for terminal and "N" for corrected times, which explainDay
        // reads back from the run record. write returns how many earlier rows it deleted.
        result.deleted = store.write(mid, request.company, request.site, month,
                    request.source == TimeSource::Terminal ? QStringLiteral("Y")
                                                           : QStringLiteral("N"),
                    tax, request.user, rows);
    } catch (const remote::DatabaseError& e) {
        // Database errors from the write become a RemoteError whose text says the month is
        // unchanged; other exceptions pass through.
        throw remote::RemoteError(msgWriteFailed(e.message()));
    }
    report(total, total, QString());
    result.rows = static_cast<int>(rows.size());
    return result;
}

// Picks the first company under which the worker has rows that day; with none, the result is an
// empty object.
QJsonObject explainDay(remote::Connection& conn, const QString& member, const QString& site,
                       const QString& date, const QString& ljuno) {
    WageRunStore store(conn);
    const QStringList companies = store.companiesOf(member, site, date, ljuno);
    if (companies.isEmpty()) return {};
    return explainDay(conn, member, companies.front(), site, date, ljuno);
}

QJsonObject explainDay(remote::Connection& conn, const QString& member, const QString& company,
                       const QString& site, const QString& date, const QString& ljuno) {
    // The date must be eight digits and a real date; its first six characters then go through the
    // same site and month check as a run.
    static const QRegularExpression dateShape(QStringLiteral("^[0-9]{8}$"));
    if (!dateShape.match(date).hasMatch() ||
        !QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid()) {
        throw remote::RemoteError(QStringLiteral("날짜를 확인하세요."));
    }
    const QString month = date.left(6);
    checkRequest(site, month);
    WageRunStore store(conn);
    // Only the first matching arrival is explained; none gives an empty object.
    const auto found = store.arrivals(member, company, site, month, date, ljuno);
    if (found.empty()) return {};
    const Arrival& a = found.front();

    const auto record = store.runRecord(member, company, site, month);
    // The recorded answer decides the source, so "N" means corrected times; without a run record,
    // terminal times are assumed and the tax table in force is used.
    const TimeSource source = record && record->answer == QLatin1String("N")
                                  ? TimeSource::Corrected
                                  : TimeSource::Terminal;
    const TaxChoice tax = record ? store.taxRow(record->bydate, record->bycode, month)
                                 : store.taxInForce(month);
    const auto plday = store.plday(member, month);
    const SettingsRows settings = store.settings(member, site);
    DayBands bands(plday, settings);
    const core::ColumnRow nmconf = store.nmconf(member);
    core::WageSteps steps;
    // computeRow fills steps only when both times exist, which is why "steps" is output only for a
    // timed row.
    const DayRow row = computeRow(a, source, bands.table(date), tax.row, nmconf, &steps);
    const UsedTimes times = usedTimes(a, source);
    const core::DayType type = bands.dayType(date);

    // Turns every WageRow column into a JSON member of the same name.
    const auto money = [](const core::WageRow& w) {
        QJsonObject o;
        for (const auto& c : core::WageRow::columns()) o[QString::fromStdString(c)] = w.at(c);
        return o;
    };
    QJsonObject out;
    out[QStringLiteral("member")] = member;
    out[QStringLiteral("company")] = company;
    out[QStringLiteral("site")] = site;
    out[QStringLiteral("date")] = date;
    out[QStringLiteral("worker")] = ljuno;
    out[QStringLiteral("times")] = QJsonObject{
        {QStringLiteral("source"), source == TimeSource::Terminal ? QStringLiteral("terminal")
                                                                  : QStringLiteral("corrected")},
        {QStringLiteral("arrival"), times.arrival},
        {QStringLiteral("departure"), times.departure},
        {QStringLiteral("arrivalCorrected"), times.arrivalCorrected},
        {QStringLiteral("departureCorrected"), times.departureCorrected},
        {QStringLiteral("terminalArrival"), a.inTime},
        {QStringLiteral("terminalDeparture"), a.outTime},
        {QStringLiteral("correctedArrival"), a.inTimeDir},
        {QStringLiteral("correctedDeparture"), a.outTimeDir},
        {QStringLiteral("arrivalCard"), a.card1},
        {QStringLiteral("departureCard"), a.card2},
        {QStringLiteral("arrivalCorrectedBy"), a.inUserDir},
        {QStringLiteral("arrivalCorrectedAt"), a.inRegDir},
        {QStringLiteral("departureCorrectedBy"), a.outUserDir},
        {QStringLiteral("departureCorrectedAt"), a.outRegDir},
    };
    out[QStringLiteral("dayType")] = QString::fromStdString(core::dayTypeName(type));
    out[QStringLiteral("settingsTable")] = QString::fromStdString(core::settingsTable(type));
    out[QStringLiteral("settingsRow")] = bands.settingsOf(date).has_value();
    const core::BandTable& table = bands.table(date);
    // startClock[0] is the start clock of the first work kind.
    out[QStringLiteral("start")] = QString::fromStdString(table.startClock[0]);
    out[QStringLiteral("bands")] = explainBands(table, times);
    out[QStringLiteral("minutes")] = row.minutes;
    out[QStringLiteral("units")] =
        QJsonArray{row.runUnits[0], row.runUnits[1], row.runUnits[2]};
    out[QStringLiteral("rate")] = a.lupr;
    out[QStringLiteral("tax")] = QJsonObject{
        {QStringLiteral("bydate"), tax.bydate},
        {QStringLiteral("bycode"), tax.bycode},
        {QStringLiteral("bygkumk"), tax.row.bygkumk},
        {QStringLiteral("byrate1"), tax.row.byrate1},
        {QStringLiteral("byrate2"), tax.row.byrate2},
        {QStringLiteral("byrate3"), QString::fromStdString(tax.row.byrate3)},
    };
    if (row.timed) {
        out[QStringLiteral("steps")] = QJsonObject{
            {QStringLiteral("U"), steps.units},
            {QStringLiteral("amount"), steps.amount},
            {QStringLiteral("wdkum"), row.wage.at("wdkum")},
            {QStringLiteral("E"), steps.exempt},
            {QStringLiteral("A"), steps.taxableAllowances},
            {QStringLiteral("T"), steps.taxable},
            {QStringLiteral("X"), steps.computed},
            {QStringLiteral("G"), steps.due},
            {QStringLiteral("wdgab"), row.wage.at("wdgab")},
            {QStringLiteral("wdju"), row.wage.at("wdju")},
        };
    } else {
        out[QStringLiteral("steps")] = QJsonValue::Null;  // a time missing: rate only, no money
    }
    out[QStringLiteral("computed")] = money(row.wage);

    // The stored row against what its run wrote, from what the run recorded
    // for the row (its rate, units per kind and tax table; the settings row
    // as today): a different value or a write after the run means the row
    // was changed by hand. A later change of the worker's rate or of the
    // bands changes "computed" only. A row without that record (written
    // before it was kept) is compared with today's computation.
    QJsonObject run;
    if (record) {
        run = QJsonObject{{QStringLiteral("answer"), record->answer},
                          {QStringLiteral("bydate"), record->bydate},
                          {QStringLiteral("bycode"), record->bycode},
                          {QStringLiteral("user"), record->user},
                          {QStringLiteral("at"), record->at},
                          {QStringLiteral("rows"), record->rows}};
    }
    out[QStringLiteral("run")] = record ? QJsonValue(run) : QJsonValue(QJsonValue::Null);
    const auto stored = store.workday(member, company, site, date, ljuno);
    if (stored) {
        core::WageRow ran = row.wage;
        const QString runRate = QString::fromStdString(stored->text("wdrunupr"));
        // An empty wdrunupr means the row was written without the run's record, so ran stays
        // today's computation.
        if (!runRate.isEmpty()) {
            const std::array<double, 3> runUnits{stored->number("wdwor11"),
                                                 stored->number("wdwor12"),
                                                 stored->number("wdwor13")};
            const QString runBydate = QString::fromStdString(stored->text("wdrunbydate"));
            const QString runBycode = QString::fromStdString(stored->text("wdrunbycode"));
            // Without a recorded tax date, a default TaxChoice is used.
            const TaxChoice runTax = runBydate.isEmpty() ? TaxChoice{}
                                                         : store.taxRow(runBydate, runBycode, month);
            // The branch follows today's timing of the row: a timed row is recomputed from the
            // recorded rate and units, and an untimed row keeps only the rate.
            if (row.timed) {
                ran = dayWage(runRate, runUnits, runTax.row, nmconf);
            } else {
                ran = core::WageRow{};  // a time missing: the rate only
                ran.at("wdupr") = runRate.toDouble();
            }
            out[QStringLiteral("recorded")] = QJsonObject{
                {QStringLiteral("rate"), runRate},
                {QStringLiteral("units"), QJsonArray{runUnits[0], runUnits[1], runUnits[2]}},
                {QStringLiteral("tax"),
                 QJsonObject{{QStringLiteral("bydate"), runBydate},
                             {QStringLiteral("bycode"), runBycode}}},
                {QStringLiteral("wage"), money(ran)},
            };
        } else {
            out[QStringLiteral("recorded")] = QJsonValue::Null;
        }
        QJsonObject s;
        QStringList changed;
        for (const auto& c : core::WageRow::columns()) {
            const double v = stored->number(c);
            s[QString::fromStdString(c)] = v;
            // The tolerance absorbs floating-point noise; each column that differs beyond it is
            // listed.
            if (std::abs(v - ran.at(c)) > 1e-9) changed << QString::fromStdString(c);
        }
        // The per-kind unit columns wdwor11..wdwor13 are shown but not compared.
        for (int k = 0; k < 3; ++k) {
            const std::string c = "wdwor1" + std::to_string(k + 1);
            s[QString::fromStdString(c)] = stored->number(c);
        }
        s[QStringLiteral("wdupdateid")] = QString::fromStdString(stored->text("wdupdateid"));
        s[QStringLiteral("wdupdatedate")] = QString::fromStdString(stored->text("wdupdatedate"));
        out[QStringLiteral("stored")] = s;
        // A row whose update date text differs from the run's time was written after the run; with
        // no run record this is false.
        const bool writtenLater =
            record && QString::fromStdString(stored->text("wdupdatedate")) != record->at;
        out[QStringLiteral("changedColumns")] = QJsonArray::fromStringList(changed);
        out[QStringLiteral("changedByHand")] = !changed.isEmpty() || writtenLater;
    } else {
        out[QStringLiteral("stored")] = QJsonValue::Null;
        // With no stored row, nothing can have been edited.
        out[QStringLiteral("changedByHand")] = false;
    }
    return out;
}

}  // namespace pomini::wagerun
