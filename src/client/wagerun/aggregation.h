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
    QString company = QStringLiteral("00");  // gsEcode
    bool showJuno = false;                   // gbJunoView: full resident numbers in the status text
};

// Called on the caller's thread as the run moves on: done of total steps and a
// status text (resident numbers masked as on the screen).
using Progress = std::function<void(int done, int total, const QString& text)>;

struct RunResult {
    int rows = 0;              // daily wage rows written
    int deleted = 0;           // daily wage rows of the month the run deleted first
    // No arrival of the month at the site at all: nothing deleted, "작업할
    // 내용이 없습니다.". Arrivals of workers no longer registered are arrivals:
    // the month's rows are deleted and none written.
    bool nothingToDo = false;
    int preparedReads = 0;     // terminal reads the run first turned into arrivals
};

// Runs the aggregation as one transaction. Throws the remote errors; a run of
// the same site-month already in progress, or a terminal database that cannot
// be reached (msgTerminalUnreachable(), before anything is written), raises
// remote::RemoteError with a Korean message.
RunResult runAggregation(remote::Connection& conn, const RunRequest& request,
                         const Progress& progress = {});

// Everything that made the daily wage row of (site, date yyyymmdd, worker ljuno):
// times used, day type and settings, bands, units, rate, tax row, the wage
// steps, what the run used for the row ("recorded": its rate, units per kind,
// tax table and the wage from them) and whether the row was edited by hand
// after the run (the stored row against that recorded wage, so that a later
// rate or settings change alone is no hand edit). An empty object
// when the worker has no arrival there that day. The company is the row's own
// (the first when a worker has rows under several).
QJsonObject explainDay(remote::Connection& conn, const QString& member, const QString& site,
                       const QString& date, const QString& ljuno);
// The same for one company code (gsEcode).
QJsonObject explainDay(remote::Connection& conn, const QString& member, const QString& company,
                       const QString& site, const QString& date, const QString& ljuno);

// Texts the caller shows.
QString msgNothingToDo();  // "작업할 내용이 없습니다."
QString msgDone();         // "집계작업이 완료되었습니다."
QString msgBusy();         // another run of the same site-month holds it
QString msgTerminalUnreachable();  // the terminal reads could not be read

}  // namespace pomini::wagerun
