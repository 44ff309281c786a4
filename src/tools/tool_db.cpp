/*
 * Runs the tool's database subcommands: runDb migrates, reports status, resets, sets the
 * resident-number key and verifies business numbers, and runMember adds or removes a member. Each
 * entry point checks the subcommand word, parses the options after it, resolves the admin settings
 * and then calls the db library, printing results through the local helpers. When the db headers
 * are absent at build time, POMINI_TOOL_HAS_DB stays undefined and both entry points throw a usage
 * error instead. Exit codes are 0 on success, 1 when verification is refused and 2 when applied
 * schema files have changed.
 */
#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "tool_common.h"
#include "tool_options.h"

#if __has_include("db/provision.h")
#include "db/connection.h"
#include "db/migrate.h"
#include "db/provision.h"
#include "db/settings.h"
// Guards every database-dependent part below; tool_demo_common.h defines the same macro under the
// same include test.
#define POMINI_TOOL_HAS_DB 1
#endif

namespace pomini::tool {

namespace {

#ifdef POMINI_TOOL_HAS_DB
// Writes the count, the label and each name separated by spaces, with no newline; two files a and
// b print as "2 applied a b".
void printNames(const char* what, const std::vector<std::string>& names, std::ostream& out) {
    out << names.size() << ' ' << what;
    for (const auto& f : names) out << ' ' << f;
}

// Prints one line per database; a baselined database first gets an extra line saying its applied
// files were adopted as the schema files.
void printReport(const db::ClusterReport& report, std::ostream& out) {
    for (const auto& [name, result] : report.databases) {
        if (result.baselined)
            out << name
                << ": set up by an earlier version; its applied files are taken as the "
                   "schema files of the same names\n";
        out << name << ": ";
        printNames("applied", result.applied, out);
        out << "; ";
        printNames("definitions applied", result.definitions, out);
        out << '\n';
    }
}

// One block per database, one line per file: state, then the file under the
// migrations folder.
void printStatus(const std::vector<db::DatabaseStatus>& list, std::ostream& out) {
    for (const auto& s : list) {
        out << s.name;
        if (!s.exists)
            out << " (not created yet)";
        else if (s.earlier)
            out << " (set up by an earlier version: the next migrate takes its applied files "
                   "as the schema files of the same names)";
        out << '\n';
        // Pads the state to at least 13 characters so the paths line up; a 7-character state gets
        // six spaces, and a longer one is left unchanged.
        auto line = [&out](const char* state, const std::string& path) {
            std::string padded = state;
            padded.resize(std::max<std::size_t>(padded.size(), 13), ' ');
            out << "  " << padded << "  " << path << '\n';
        };
        // Schema files are listed before definitions files, each in the map's key order.
        for (const auto& [path, state] : s.schema) line(db::stateName(state), path);
        for (const auto& [path, state] : s.definitions) line(db::stateName(state), path);
    }
}

// An applied schema file is history: one line per changed file, nothing applied.
int refuseChanged(const db::ChangedMigrations& e) {
    for (const auto& f : e.files)
        std::cerr << "error: " << f
                  << " has changed since it was applied; add a new numbered schema file "
                     "instead (a rule changes in its definitions file; db reset starts a "
                     "development database over)\n";
    // Exit code 2 sets this refusal apart from the other failures here, which return 1 or throw.
    return 2;
}

// The operator's word on a member's business number: verified, it keeps
// other companies from signing up with it; the other members that claim the
// same number are named, for the operator to settle with them.
int verifyBusinessNumber(const std::string& dsn, const std::string& mid, bool undo,
                         std::ostream& out) {
    // Works on the pomini_base database of the admin DSN, and only on enter rows with ecode '00'.
    db::Connection base(db::withDatabase(dsn, "pomini_base"));
    const db::Result row = base.exec(
        "select eno, everified is not null from enter where member_mid = $1 and ecode = '00'",
        {mid});
    // A member with no row or an empty eno gets exit code 1, and nothing is changed.
    if (row.rows() == 0 || row.text(0, 0).empty()) {
        std::cerr << "error: member " << mid << " has no business number\n";
        return 1;
    }
    const std::string eno = row.text(0, 0);
    // Undo clears the mark without looking at other members, so it can always release a number.
    if (undo) {
        base.exec("update enter set everified = null where member_mid = $1 and ecode = '00'",
                  {mid});
        out << mid << ' ' << eno << ": not verified\n";
        return 0;
    }
    // Refuses when another member already holds a verified mark on this number, so this path
    // verifies at most one member per number.
    const db::Result holder = base.exec(
        "select member_mid from enter where eno = $1 and ecode = '00' "
        "and everified is not null and member_mid <> $2",
        {eno, mid});
    if (holder.rows() > 0) {
        std::cerr << "error: " << eno << " is verified for member " << holder.text(0, 0)
                  << "; undo that first\n";
        return 1;
    }
    // coalesce keeps the first verification time, so running the command again changes nothing.
    base.exec(
        "update enter set everified = coalesce(everified, current_timestamp) "
        "where member_mid = $1 and ecode = '00'",
        {mid});
    out << mid << ' ' << eno << ": verified\n";
    // After the success line, lists every other member claiming the same number, verified or not,
    // in mid order.
    const db::Result others = base.exec(
        "select member_mid from enter where eno = $1 and ecode = '00' and member_mid <> $2 "
        "order by member_mid",
        {eno, mid});
    for (int r = 0; r < others.rows(); ++r)
        out << "  also claimed by " << others.text(r, 0) << '\n';
    return 0;
}
#endif

}  // namespace

// args[0] picks the subcommand, options are parsed from index 1, and any extra positional word is
// a usage error.
int runDb(const Args& args, std::istream&, std::ostream& out) {
    const char* usage = usage::kDb;
    if (args.empty()) throw usageError(usage);
#ifdef POMINI_TOOL_HAS_DB
    const auto opts = parseOptions(args, 1,
                                   {{"dsn", "secret-file", "migrations", "link-host", "link-port",
                                     "key-file", "force", "mid", "undo"},
                                    {},
                                    {},
                                    -1});
    if (!opts.positional.empty()) throw usageError(usage);
    const auto settings = db::resolveAdminSettings(opts.get("dsn"), opts.get("secret-file"),
                                                   opts.get("migrations"), false);
    // Migrate, status and reset share these options; link-host and link-port are passed through
    // unchanged.
    db::ClusterOptions cluster{settings.dsn, settings.secret, settings.dbDir, opts.get("link-host"),
                               opts.get("link-port")};
    if (args[0] == "juno-key") {
        // The force flag is true only when --force is exactly "yes".
        if (opts.get("key-file").empty()) throw UsageError("--key-file is required");
        db::setResidentNumberKey(settings.dsn, db::readPrivateFile(opts.get("key-file")),
                                 opts.get("force") == "yes");
        out << "resident-number key set\n";
    } else if (args[0] == "verify-eno") {
        if (opts.get("mid").empty()) throw UsageError("--mid is required");
        return verifyBusinessNumber(settings.dsn, opts.get("mid"), opts.get("undo") == "yes",
                                    out);
    } else if (args[0] == "migrate") {
        // Only ChangedMigrations becomes an exit code here; any other exception leaves runDb.
        try {
            printReport(db::migrateCluster(cluster), out);
        } catch (const db::ChangedMigrations& e) {
            return refuseChanged(e);
        }
    } else if (args[0] == "status") {
        printStatus(db::clusterStatus(cluster), out);
    } else if (args[0] == "reset") {
        printReport(db::resetCluster(cluster), out);
    } else {
        throw usageError(usage);
    }
    return 0;
#else
    (void)out;
    throw UsageError("built without database support");
#endif
}

// args[1] is the member id, so at least two words are needed, and options start at index 2.
int runMember(const Args& args, std::istream&, std::ostream& out) {
    const char* usage = usage::kMember;
    if (args.size() < 2) throw usageError(usage);
#ifdef POMINI_TOOL_HAS_DB
    const auto opts = parseOptions(
        args, 2,
        {{"company", "password", "admin-password", "server", "eno", "owner", "dsn", "secret-file"},
         {},
         {},
         -1});
    if (!opts.positional.empty()) throw usageError(usage);
    const auto settings =
        db::resolveAdminSettings(opts.get("dsn"), opts.get("secret-file"), "", true);
    const db::ProvisionAccess access{settings.dsn, settings.secret};
    if (args[0] == "add") {
        db::NewMember m;
        m.mid = args[1];
        m.companyName = opts.get("company");
        m.password = opts.get("password");
        m.adminPassword = opts.get("admin-password");
        // server, eno and owner are optional; empty values are left out of the new member rather
        // than stored as empty text.
        if (m.companyName.empty() || m.password.empty() || m.adminPassword.empty())
            throw UsageError("--company, --password and --admin-password are required");
        if (!opts.get("server").empty()) m.mserver = opts.get("server");
        if (!opts.get("eno").empty()) m.enter["eno"] = opts.get("eno");
        if (!opts.get("owner").empty()) m.enter["eowner"] = opts.get("owner");
        db::provisionMember(access, m);
        out << "member " << m.mid << " created\n";
    } else if (args[0] == "remove") {
        db::removeMember(access, args[1]);
        out << "member " << args[1] << " removed\n";
    } else {
        throw usageError(usage);
    }
    return 0;
#else
    (void)out;
    throw UsageError("built without database support");
#endif
}

}  // namespace pomini::tool
