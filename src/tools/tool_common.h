/*
 * Declarations shared by pomini-tool's main and its subcommands: the argument list type, the
 * UsageError that main reports with exit code 2, each command's usage text, and the run functions
 * the command table points at. Every run function takes the arguments after the command name, an
 * input stream and an output stream, and returns the process exit code.
 */
#pragma once
// Shared plumbing of the pomini-tool subcommands.
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace pomini::tool {

using Args = std::vector<std::string>;

// Thrown for bad input; main() prints "error: <what>" and exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What each command takes, after "usage: pomini-tool "; its errors and its
// `--help` say it.
namespace usage {
// Each text follows "usage: pomini-tool "; main prints it for --help, and usageError adds the same
// prefix.
inline constexpr char kLunar[] = "lunar YYYYMMDD";
inline constexpr char kSpecial[] = "special YYYYMMDD";
inline constexpr char kHolidays[] = "holidays YYYY";
inline constexpr char kCheck[] = "check rrn|bizno|tel TEXT";
inline constexpr char kWorktime[] = "worktime < JSON";
inline constexpr char kWage[] = "wage < JSON";
// Lines after a "\n" start with spaces and "pomini-tool", so further forms of the same command
// line up under the first.
inline constexpr char kDb[] =
    "db migrate|reset [--dsn DSN] [--secret-file FILE] [--migrations DIR] "
    "[--link-host HOST] [--link-port PORT]\n"
    "       pomini-tool db status [--dsn DSN] [--migrations DIR]\n"
    "       pomini-tool db juno-key --key-file FILE [--force yes] [--dsn DSN]\n"
    "       pomini-tool db verify-eno --mid MID [--undo yes] [--dsn DSN]\n"
    "  DSN: the cluster's administrator connection (or POMINI_ADMIN_DSN); FILE: the\n"
    "  server secret (or POMINI_SECRET_FILE)";
inline constexpr char kMember[] =
    "member add MID --company NAME --password PW --admin-password PW [--server HOST] "
    "[--eno NNN-NN-NNNNN] [--owner NAME] [--dsn DSN] [--secret-file FILE]\n"
    "       pomini-tool member remove MID [--dsn DSN] [--secret-file FILE]";
inline constexpr char kDemo[] =
    "demo seed [--reset] [--days N] [--dsn DSN] [--secret-file FILE]\n"
    "  creates members DEMO (demo1234, administrator ADMIN/admin1234) and DEMO2\n"
    "  (demo2234 / admin2234) with sites, users, codes, workers, photos, this year's\n"
    "  holidays and N days of terminal reads up to now (default 7); existing demo\n"
    "  members are kept unless --reset is given";
inline constexpr char kTerminal[] =
    "terminal simulate --member M --site S --from YYYYMMDD --to YYYYMMDD [--workers N] "
    "[--seed K] --dsn DSN --secret-file FILE\n"
    "  writes terminal reads with photos as the member's own role; DSN is the\n"
    "  cluster's administrator connection (or POMINI_ADMIN_DSN), FILE the server\n"
    "  secret (or POMINI_SECRET_FILE); on the demo:\n"
    "  --dsn \"host=$PWD/var/pgsock port=5439 user=pomini_admin dbname=postgres\"\n"
    "  --secret-file var/server.secret";
inline constexpr char kPublish[] =
    "publish key PRIVATE.pem PUBLIC.pem | publish sign PRIVATE.pem FILE...";
inline constexpr char kAggregate[] =
    "aggregate --member M --password PW --admin-password PW --site S --month YYYYMM "
    "[--corrected] [--company C] [--user U] [--config FILE]\n"
    "  FILE: the client configuration (or POMINI_CONFIG, else var/pomini.ini)";
inline constexpr char kExplain[] =
    "explain --member M --password PW --admin-password PW --site S --date YYYYMMDD "
    "--worker JUNO [--company C] [--config FILE]\n"
    "  FILE: the client configuration (or POMINI_CONFIG, else var/pomini.ini)";
}  // namespace usage

// "usage: pomini-tool <text>" as a UsageError.
inline UsageError usageError(const char* text) {
    // For example, usageError(usage::kLunar) has what() "usage: pomini-tool lunar YYYYMMDD", which
    // main prints after "error: ".
    return UsageError(std::string("usage: pomini-tool ") + text);
}

// Each returns the process exit code (0 on success).
int runLunar(const Args& args, std::istream& in, std::ostream& out);
int runSpecial(const Args& args, std::istream& in, std::ostream& out);
int runHolidays(const Args& args, std::istream& in, std::ostream& out);
int runCheck(const Args& args, std::istream& in, std::ostream& out);
int runWorktime(const Args& args, std::istream& in, std::ostream& out);
int runWage(const Args& args, std::istream& in, std::ostream& out);
int runDb(const Args& args, std::istream& in, std::ostream& out);
int runMember(const Args& args, std::istream& in, std::ostream& out);
int runDemo(const Args& args, std::istream& in, std::ostream& out);
int runTerminal(const Args& args, std::istream& in, std::ostream& out);
int runPublish(const Args& args, std::istream& in, std::ostream& out);
#ifdef POMINI_TOOL_WAGERUN
// Through the application server (Qt client library): the labour cost run and
// the explanation of a daily wage row.
int runAggregate(const Args& args, std::istream& in, std::ostream& out);
int runExplain(const Args& args, std::istream& in, std::ostream& out);
#endif

}  // namespace pomini::tool
