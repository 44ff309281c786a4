#pragma once
// What the demo seed (tool_demo.cpp) and the terminal simulator
// (tool_terminal.cpp) share: dates, repeatable random choices,
// and the simulator's entry point that the seed also runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iosfwd>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tool_common.h"
#include "tool_options.h"

#if __has_include("db/provision.h")
#include "db/connection.h"
#include "db/settings.h"
#define POMINI_TOOL_HAS_DB 1
#endif

namespace pomini::tool::demo {

namespace chr = std::chrono;

// "yyyymmdd" text <-> calendar day.
inline std::optional<chr::sys_days> parseDate(const std::string& text) {
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
    const chr::year_month_day ymd{chr::year(std::stoi(text.substr(0, 4))),
                                  chr::month(unsigned(std::stoi(text.substr(4, 2)))),
                                  chr::day(unsigned(std::stoi(text.substr(6, 2))))};
    if (!ymd.ok()) return std::nullopt;
    return chr::sys_days(ymd);
}

inline std::string formatDate(chr::sys_days day, const char* pattern = "%Y%m%d") {
    const std::time_t t = chr::system_clock::to_time_t(day);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, pattern, &tm);
    return buf;
}

// Local wall-clock time as minutes since 1970-01-01 local midnight, so that it
// compares with the reads' local timestamps.
inline long long localNowMinutes() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const chr::sys_days day =
        chr::year_month_day{chr::year(tm.tm_year + 1900), chr::month(unsigned(tm.tm_mon + 1)),
                            chr::day(unsigned(tm.tm_mday))};
    return day.time_since_epoch().count() * 1440LL + tm.tm_hour * 60 + tm.tm_min;
}

inline chr::sys_days localToday() { return chr::sys_days(chr::days(localNowMinutes() / 1440)); }

// A day plus minutes (may pass midnight) as "YYYY-MM-DD HH:MM:SS".
inline std::string timestampText(chr::sys_days day, int minutes, int seconds = 0) {
    const chr::sys_days d = day + chr::days(minutes / 1440);
    const int m = minutes % 1440;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", formatDate(d, "%Y-%m-%d").c_str(), m / 60,
                  m % 60, seconds);
    return buf;
}

inline std::uint32_t hashText(const std::string& text) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

inline int uniform(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
inline bool chance(std::mt19937& rng, double p) {
    return std::uniform_real_distribution<>(0, 1)(rng) < p;
}

inline std::string cardCode(std::mt19937& rng) {
    static const char* hex = "0123456789ABCDEF";
    std::string card;
    do {
        card.clear();
        for (int i = 0; i < 8; ++i) card += hex[uniform(rng, 0, 15)];
    } while (card == "00000000");
    return card;
}

struct SimWorker {
    std::string juno;
    std::string card;
};

struct SimPlan {
    std::string mid;
    std::string scode;
    bool face = false;
    std::vector<SimWorker> workers;
    chr::sys_days from, to;
    std::uint32_t seed = 1;
    long long notAfterMinutes = 0;  // reads later than this (local time) are not written
};

struct SimStats {
    int arrivals = 0;
    int departures = 0;
    int unregistered = 0;
    int lowRecognition = 0;
};

#ifdef POMINI_TOOL_HAS_DB
// A login as the member's own role on one of the databases.
db::Connection memberConnection(const db::AdminSettings& s, const std::string& mid,
                                const char* dbname);
// Reads the site's kind and workers, then writes the reads of the plan's days
// in one transaction.
SimStats writeSimulation(const db::AdminSettings& settings, SimPlan plan, int maxWorkers);
// One line: the plan's site, member, days and what was written.
void printStats(std::ostream& out, const SimPlan& plan, const SimStats& s);
#endif

}  // namespace pomini::tool::demo
