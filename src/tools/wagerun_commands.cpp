// pomini-tool aggregate | explain: the labour cost aggregation run of a
// site-month and the explanation of one daily wage row, for support staff and
// scripts, through the same code as the statement screen. aggregate prints
// "deleted N, wrote M" (exit 0), or "nothing to do: …" (exit 3) for a month
// without arrivals, where nothing was deleted. They sign in like
// the client: the base server of the client configuration names the member's
// application server (or its backup), which checks the member password.
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "remote/client_config.h"
#include "remote/connection.h"
#include "remote/servers.h"
#include "tool_common.h"
#include "tool_options.h"
#include "wagerun/aggregation.h"

namespace pomini::tool {
namespace {

// The options as these commands read them: by their full name ("--member").
struct RunOptions {
    std::map<std::string, std::string> values;
    bool corrected = false;
};

RunOptions parse(const Args& args, const std::vector<std::string>& required,
                 const std::vector<std::string>& optional, bool allowCorrected) {
    OptionSpec spec;
    spec.maxPositional = 0;
    const auto bare = [](const std::string& name) { return name.substr(2); };
    for (const auto& n : required) {
        spec.withValue.insert(bare(n));
        spec.required.push_back(bare(n));
    }
    for (const auto& n : optional) spec.withValue.insert(bare(n));
    if (allowCorrected) spec.flags.insert("corrected");
    const Options parsed = parseOptions(args, 0, spec);
    RunOptions o;
    for (const auto& [name, value] : parsed.values) o.values["--" + name] = value;
    o.corrected = parsed.has("corrected");
    return o;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// pomini-tool aggregate: the site-month has no arrival, nothing was done.
constexpr int kExitNothingToDo = 3;

// The event loop the connections wait in.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "pomini-tool";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Signs in as the member and then as its administrator (the application
// server runs SQL for a person only); throws UsageError for a refused login.
class Session {
public:
    Session(const RunOptions& o) {
        QString path = o.values.count("--config") ? q(o.values.at("--config")) : QString();
        if (path.isEmpty()) path = qEnvironmentVariable("POMINI_CONFIG");
        if (path.isEmpty()) path = QStringLiteral("var/pomini.ini");
        if (!QFileInfo(path).isFile())
            throw UsageError("client configuration not found: " + path.toStdString());
        m_servers = std::make_unique<remote::Servers>(remote::ClientConfig::fromFile(path));
        const QString mid = q(o.values.at("--member"));
        if (!m_servers->connectBase()) throw UsageError(remote::msgBaseUnreachable().toStdString());
        // Before login the base server answers only its named queries.
        const auto entry = m_servers->sckiBase().openNamed(
            QStringLiteral("dstpFind1"), QStringLiteral("member_entry"), {mid});
        const QString mserver =
            entry.rows.empty() ? QString() : entry.rows.front()[1].toString().trimmed();
        if (mserver.isEmpty()) throw UsageError("등록된 회원이 아닙니다: " + mid.toStdString());
        m_servers->setAppServer(mserver);
        if (!m_servers->connectApp())
            throw UsageError(remote::msgAppUnreachableCheck().toStdString());
        remote::Connection& app = m_servers->sckiTotal();
        if (!app.authenticate(mid, q(o.values.at("--password"))))
            throw UsageError("로그인이 거부되었습니다 (회원 비밀번호).");
        // The administrator's ID, from the login window's own read.
        bool admitted = false;
        try {
            const auto member =
                app.openNamed(QStringLiteral("dstpOpen1"), QStringLiteral("login_member"), {});
            const QString mmsid =
                member.rows.empty() ? QString() : member.rows.front()[1].toString().trimmed();
            admitted =
                !mmsid.isEmpty() && app.userLogin(mmsid, q(o.values.at("--admin-password")), true);
        } catch (const remote::RemoteError& e) {
            throw UsageError(e.message().toStdString());
        }
        if (!admitted) throw UsageError("로그인이 거부되었습니다 (관리자 비밀번호).");
    }
    remote::Connection& app() { return m_servers->sckiTotal(); }

private:
    std::unique_ptr<remote::Servers> m_servers;
};

bool matches(const std::string& text, const char* pattern) {
    return QRegularExpression(QLatin1String(pattern)).match(q(text)).hasMatch();
}

}  // namespace

int runAggregate(const Args& args, std::istream&, std::ostream& out) {
    const RunOptions o =
        parse(args, {"--member", "--password", "--admin-password", "--site", "--month"},
              {"--config", "--company", "--user"}, true);
    const std::string& month = o.values.at("--month");
    if (!matches(month, "^[0-9]{4}(0[1-9]|1[0-2])$"))
        throw UsageError("--month must be YYYYMM, not '" + month + "'");
    ensureApplication();
    Session session(o);
    wagerun::RunRequest request;
    request.member = q(o.values.at("--member"));
    request.site = q(o.values.at("--site"));
    request.yyyymm = q(month);
    request.source = o.corrected ? wagerun::TimeSource::Corrected : wagerun::TimeSource::Terminal;
    request.user = o.values.count("--user") ? q(o.values.at("--user")) : request.member;
    if (o.values.count("--company")) request.company = q(o.values.at("--company"));
    try {
        const wagerun::RunResult r = wagerun::runAggregation(session.app(), request);
        // No arrival in the month: nothing deleted, its own line and exit
        // code, so that a script tells it from a month rebuilt with no rows.
        if (r.nothingToDo) {
            out << "nothing to do: " << wagerun::msgNothingToDo().toStdString() << '\n';
            return kExitNothingToDo;
        }
        out << "deleted " << r.deleted << ", wrote " << r.rows << '\n';
    } catch (const remote::RemoteError& e) {
        throw UsageError(e.message().toStdString());
    }
    return 0;
}

int runExplain(const Args& args, std::istream&, std::ostream& out) {
    const RunOptions o =
        parse(args, {"--member", "--password", "--admin-password", "--site", "--date", "--worker"},
              {"--config", "--company"}, false);
    const std::string& date = o.values.at("--date");
    if (!matches(date, "^[0-9]{8}$")) throw UsageError("--date must be YYYYMMDD, not '" + date + "'");
    ensureApplication();
    Session session(o);
    QJsonObject explained;
    try {
        explained =
            o.values.count("--company")
                ? wagerun::explainDay(session.app(), q(o.values.at("--member")),
                                      q(o.values.at("--company")), q(o.values.at("--site")),
                                      q(date), q(o.values.at("--worker")))
                : wagerun::explainDay(session.app(), q(o.values.at("--member")),
                                      q(o.values.at("--site")), q(date), q(o.values.at("--worker")));
    } catch (const remote::RemoteError& e) {
        throw UsageError(e.message().toStdString());
    }
    if (explained.isEmpty()) throw UsageError("해당 날짜의 출근 자료가 없습니다.");
    out << QJsonDocument(explained).toJson(QJsonDocument::Compact).toStdString() << '\n';
    return 0;
}

}  // namespace pomini::tool
