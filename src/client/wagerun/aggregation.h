#pragma once
// The labour cost aggregation run ("집계작업") of one site-month and the
// explanation of one daily wage row. No widgets: the statement screen and
// pomini-tool call the same code.
#include <QJsonObject>
#include <QString>
#include <functional>

namespace pomini::remote {
class Connection;
}

namespace pomini::wagerun {

// The answer to "공수계산/집계": Yes uses the terminal times, No the corrected ones.
enum class TimeSource { Terminal, Corrected };

struct RunRequest {
    QString member;   // gsMid
    QString site;     // scode
    QString yyyymm;   // work month
    TimeSource source = TimeSource::Terminal;
    QString user;     // who runs it (recorded with the run)
};

// Called on the caller's thread as the run moves on: done of total steps and a
// status text (resident numbers masked as on the screen).
using Progress = std::function<void(int done, int total, const QString& text)>;

struct RunResult {
    int rows = 0;              // daily wage rows written
    bool nothingToDo = false;  // no arrivals: nothing deleted, "작업할 내용이 없습니다."
};

// Runs the aggregation as one transaction. Throws the remote errors; a run of
// the same site-month already in progress raises remote::RemoteError with a
// Korean message.
RunResult runAggregation(remote::Connection& conn, const RunRequest& request,
                         const Progress& progress = {});

// Everything that made the daily wage row of (site, date yyyymmdd, worker ljuno):
// times used, day type and settings, bands, units, rate, tax row, the wage
// steps and whether the row was edited by hand after the run.
QJsonObject explainDay(remote::Connection& conn, const QString& member, const QString& site,
                       const QString& date, const QString& ljuno);

}  // namespace pomini::wagerun
