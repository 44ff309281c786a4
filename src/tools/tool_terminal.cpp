// pomini-tool terminal simulate: realistic terminal reads with photos for one
// site over a span of days.
#include <iostream>
#include <limits>

#include "tool_demo_common.h"
#include "tool_demo_jpeg.h"

#ifdef POMINI_TOOL_HAS_DB
#include "db/roles.h"
#endif

namespace pomini::tool {

namespace demo {
namespace {

// Removes every dash, so "12-34" becomes "1234".
std::string withoutDash(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
    return s;
}

// One terminal read; a night departure after midnight carries the next day in date. time and
// regdate are timestamp texts, and photo holds JPEG bytes.
struct SimRead {
    bool arrival = true;
    std::string date;  // the terminal's date of the read
    std::string card;
    std::string time;
    std::string ip;
    std::optional<std::string> bigo;
    std::string photo;
    std::string regdate;
};

// What the terminals of one site record over the plan's days.
std::vector<SimRead> generateReads(const SimPlan& plan, SimStats& stats) {
    std::vector<SimRead> reads;
    for (chr::sys_days day = plan.from; day <= plan.to; day += chr::days(1)) {
        const std::string date = formatDate(day);
        std::mt19937 rng(plan.seed ^ hashText(plan.mid + "/" + plan.scode + "/" + date));
        const unsigned weekday = chr::weekday(day).c_encoding();  // 0 Sunday
        const double presence = weekday == 0 ? 0.15 : weekday == 6 ? 0.6 : 0.92;

        auto add = [&](bool arrival, int minutes, const std::string& card, std::uint32_t person,
                       std::optional<std::string> bigo) {
            // at counts minutes since the epoch; reads later than notAfterMinutes are dropped, and
            // add then returns false so callers can count only reads that were kept.
            const long long at = day.time_since_epoch().count() * 1440LL + minutes;
            if (at > plan.notAfterMinutes) return false;
            SimRead r;
            r.arrival = arrival;
            // Minutes may exceed a day for night departures; out = 1440 + 330 lands on the next
            // day's date.
            r.date = formatDate(day + chr::days(minutes / 1440));
            r.card = card;
            const int second = uniform(rng, 0, 59);
            r.time = timestampText(day, minutes, second);
            // regdate is 20 seconds after the read, carrying into the next minute: second 45 gives
            // minutes + 1 and second 5.
            r.regdate = timestampText(day, minutes + (second + 20) / 60, (second + 20) % 60);
            r.ip = plan.face ? "10.20.1.31/1/" : "192.168.10.21";
            r.bigo = std::move(bigo);
            // The person seed keeps one face per worker across reads, while the shot seed from
            // time and card varies each photo.
            r.photo = portraitJpeg(person, hashText(r.time + card));
            (arrival ? stats.arrivals : stats.departures)++;
            // Low-recognition reads are counted by the marker faceBigo writes for low confidence,
            // which the strangers' bigo text also carries.
            if (r.bigo && r.bigo->find("/TABLETF/N/") != std::string::npos) stats.lowRecognition++;
            reads.push_back(std::move(r));
            return true;
        };
        // A face tablet records the entered card code ("M") or number ("J"),
        // what it recognised, and how sure it was.
        auto faceBigo = [&](std::size_t index) {
            const SimWorker& w = plan.workers[index];
            // 10 % of reads are low-confidence; with more than one worker, a quarter of those
            // recognise the next worker in list order.
            const bool low = chance(rng, 0.1);
            std::string seen = withoutDash(w.juno);
            if (low && plan.workers.size() > 1 && chance(rng, 0.25))
                seen = withoutDash(plan.workers[(index + 1) % plan.workers.size()].juno);
            char rate[16];
            std::snprintf(rate, sizeof rate, "%.1f",
                          low ? uniform(rng, 350, 690) / 10.0 : uniform(rng, 800, 995) / 10.0);
            // Entry by card needs a card on record and then happens 65 % of the time; otherwise
            // the dash-free juno is entered.
            const bool byCard = !w.card.empty() && chance(rng, 0.65);
            return std::string("TAB01/TABLETF/") + (low ? "N" : "Y") + "/" + seen + "/" + rate +
                   "/" + (byCard ? w.card : withoutDash(w.juno)) + "/" + (byCard ? "M" : "J");
        };

        for (std::size_t i = 0; i < plan.workers.size(); ++i) {
            const SimWorker& w = plan.workers[i];
            if (!chance(rng, presence)) continue;
            // Sites without face tablets only record workers who have a card.
            if (!plan.face && w.card.empty()) continue;
            const std::uint32_t person = hashText(w.juno);
            // Workers at index 5, 17, 29 and so on work nights: in at 19:40..20:55, out the next
            // day at 05:00..06:50.
            const bool night = i % 12 == 5;
            int in, out;
            if (night) {
                in = uniform(rng, 19 * 60 + 40, 20 * 60 + 55);
                out = 1440 + uniform(rng, 5 * 60, 6 * 60 + 50);
            } else {
                in = chance(rng, 0.12) ? uniform(rng, 8 * 60 + 5, 9 * 60 + 40)
                                       : uniform(rng, 7 * 60 + 15, 7 * 60 + 59);
                out = chance(rng, 0.1) ? uniform(rng, 19 * 60 + 30, 21 * 60 + 30)
                                       : uniform(rng, 16 * 60 + 55, 18 * 60 + 40);
            }
            // Face sites record a fixed card text for everyone; who was seen is carried in bigo
            // instead.
            const std::string card = plan.face ? "ZZZZZZZZ" : w.card;
            // bigo is evaluated once per read, so each read draws its own recognition result.
            auto bigo = [&]() -> std::optional<std::string> {
                if (plan.face) return faceBigo(i);
                return std::nullopt;
            };
            add(true, in, card, person, bigo());
            // 6 % of workers get a second arrival 1..4 minutes later, and 7 % get no departure
            // read.
            if (chance(rng, 0.06)) add(true, in + uniform(rng, 1, 4), card, person, bigo());
            if (!chance(rng, 0.07)) add(false, out, card, person, bigo());
        }
        // Cards that belong to nobody yet (a new worker, a borrowed card).
        const int strangers = weekday == 0 ? 0 : uniform(rng, 0, 2);
        for (int s = 0; s < strangers; ++s) {
            const std::string card = cardCode(rng);
            const int in = uniform(rng, 7 * 60, 8 * 60 + 30);
            std::optional<std::string> bigo;
            std::string readCard = card;
            if (plan.face) {
                readCard = "ZZZZZZZZ";
                // A face read of an unknown card: low confidence, nothing recognised, rate 0.0,
                // entered by card code.
                bigo = "TAB01/TABLETF/N//0.0/" + card + "/M";
            }
            // Only reads that add kept count as unregistered.
            if (add(true, in, readCard, hashText(card), bigo)) stats.unregistered++;
            if (chance(rng, 0.5) &&
                add(false, uniform(rng, 17 * 60, 18 * 60), readCard, hashText(card), bigo))
                stats.unregistered++;
        }
    }
    return reads;
}

}  // namespace

#ifdef POMINI_TOOL_HAS_DB

// Connects as the member's own role, with the password derived from the admin secret and that
// role.
db::Connection memberConnection(const db::AdminSettings& s, const std::string& mid,
                                const char* dbname) {
    const std::string role = db::memberRole(mid);
    return db::Connection(
        s.dsn,
        {{"dbname", dbname}, {"user", role}, {"password", db::rolePassword(s.secret, role)}});
}

// The member connection lives only in this block, so it is closed before the terminal writes
// begin.
SimStats writeSimulation(const db::AdminSettings& settings, SimPlan plan, int maxWorkers) {
    {
        auto member = memberConnection(settings, plan.mid, db::kMemberDb);
        auto site = member.exec(
            "select coalesce(syschk, '1') from site where member_mid = $1 and scode = $2",
            {plan.mid, plan.scode});
        if (site.rows() == 0)
            throw UsageError("site " + plan.scode + " of member " + plan.mid + " not found");
        // Only syschk "2" marks a face-tablet site; a null syschk reads as "1".
        plan.face = site.text(0, 0) == "2";
        // Active workers of the site, ordered by ljuno so that indices, and with them night shifts
        // and next-worker mix-ups, stay stable between runs.
        auto workers = member.exec(
            "select ljuno, coalesce(btrim(rfcode), '') from labor "
            " where member_mid = $1 and lcomcode = '00' and lscode = $2 "
            "   and coalesce(btrim(laboruse), '') = '' order by ljuno",
            {plan.mid, plan.scode});
        for (int r = 0; r < workers.rows(); ++r)
            plan.workers.push_back({workers.text(r, 0), workers.text(r, 1)});
        // A negative maxWorkers keeps everyone; otherwise only the first maxWorkers in ljuno order
        // are simulated.
        if (maxWorkers >= 0 && std::size_t(maxWorkers) < plan.workers.size())
            plan.workers.resize(std::size_t(maxWorkers));
    }
    SimStats stats;
    const auto reads = generateReads(plan, stats);
    auto term = memberConnection(settings, plan.mid, db::kTermDb);
    // All reads are inserted in one transaction and committed together after the last insert.
    db::Transaction tx(term);
    for (const auto& r : reads) {
        // Arrivals go to plrfin and departures to plrfout, with the same parameter order for both.
        const char* sql =
            r.arrival
                ? "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, "
                  "plintime, ip, plbigo, regdate) values ($1, $2, $3, $4, $5, $6, $7, $8, $9)"
                : "insert into plrfout (member_mid, plonal, plorfcode, ploscode, ploutpic, "
                  "plouttime, ip, plbigo, regdate) values ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
        term.exec(sql, {plan.mid, r.date, r.card, plan.scode, db::Param::bytes(r.photo), r.time,
                        r.ip, r.bigo, r.regdate});
    }
    tx.commit();
    return stats;
}

void printStats(std::ostream& out, const SimPlan& plan, const SimStats& s) {
    out << "site " << plan.scode << " of " << plan.mid << ' ' << formatDate(plan.from) << ".."
        << formatDate(plan.to) << ": " << s.arrivals << " arrival reads, " << s.departures
        << " departure reads (" << s.unregistered << " of unregistered cards, " << s.lowRecognition
        << " low-recognition)\n";
}

#endif

}  // namespace demo

int runTerminal(const Args& args, std::istream&, std::ostream& out) {
    using namespace demo;
    // The first word must be "simulate"; options follow from index 1, and no further words are
    // allowed.
    if (args.empty() || args[0] != "simulate") throw usageError(usage::kTerminal);
    const auto opts = parseOptions(
        args, 1,
        {{"member", "site", "from", "to", "workers", "seed", "dsn", "secret-file"}, {}, {}, 0});
    if (opts.get("member").empty() || opts.get("site").empty()) throw usageError(usage::kTerminal);
    const auto from = parseDate(opts.get("from"));
    const auto to = parseDate(opts.get("to"));
    if (!from || !to) throw UsageError("--from and --to need dates as YYYYMMDD");
    if (*to < *from) throw UsageError("--to is before --from");
    // The span may be at most 366 days apart, so 20240101..20241231 (365) passes.
    if (*to - *from > chr::days(366)) throw UsageError("at most a year of reads at once");
    // Digits only and at most 9 of them, so stoll cannot overflow and the value fits the int and
    // uint32 conversions; an empty option gives the fallback.
    auto number = [&](const char* name, long long fallback) {
        const std::string text = opts.get(name);
        if (text.empty()) return fallback;
        if (!std::all_of(text.begin(), text.end(), ::isdigit) || text.size() > 9)
            throw UsageError(std::string("--") + name + " needs a whole number");
        return std::stoll(text);
    };
    // -1 means every worker; seed defaults to 1.
    const long long workers = number("workers", -1);
    const long long seed = number("seed", 1);
#ifdef POMINI_TOOL_HAS_DB
    const auto settings =
        db::resolveAdminSettings(opts.get("dsn"), opts.get("secret-file"), "", true);
    SimPlan plan;
    plan.mid = opts.get("member");
    // The member ID is upper-cased before it is validated and used in queries.
    for (char& c : plan.mid) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!db::validMemberId(plan.mid)) throw UsageError("invalid member ID " + opts.get("member"));
    plan.scode = opts.get("site");
    plan.from = *from;
    plan.to = *to;
    plan.seed = std::uint32_t(seed);
    // The maximum value means no read is cut off by time.
    plan.notAfterMinutes = std::numeric_limits<long long>::max();
    const auto stats = writeSimulation(settings, plan, int(workers));
    printStats(out, plan, stats);
    return 0;
#else
    (void)out;
    (void)workers;
    (void)seed;
    throw UsageError("built without database support");
#endif
}

}  // namespace pomini::tool
