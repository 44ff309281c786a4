/*
 * Builds an isolated attendance fixture for one member. Each Scene inserts a fresh site under a
 * random "T"-prefixed code and holds two connections for that member: the pomini_member role,
 * which adds workers, runs the preparation functions and reads the day rows, and the pomini_term
 * role, which writes terminal reads and lists their check states. A test creates workers with
 * worker(), feeds reads with read(), runs prepare(), and then inspects the result through
 * arrival(), departure() and states(). Every read carries a photo built from its kind and time by
 * photoOf, so tests can tell which read a day row took.
 */
#pragma once
// A site-day of one member for the attendance tests: its own site code, workers
// and cards, so that tests sharing the cluster never meet each other's rows.
#include <random>
#include <string>

#include "db/db_test_util.h"

namespace pomini::attendancetest {

using dbtest::Connection;
using dbtest::DbError;

inline std::string randomText(std::size_t n, const char* alphabet) {
    // One generator, seeded once and shared by every call. The alphabet must be non-empty, because
    // the index is taken modulo its length.
    static std::mt19937 rng{std::random_device{}()};
    const std::string chars = alphabet;
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += chars[rng() % chars.size()];
    return s;
}

// "D HH:MM" (D = day of March 2026) -> "2026-03-DD HH:MM:00".
inline std::string at(const std::string& shortTime) {
    // The day must be two digits, since the first two characters are the day and the time starts
    // at index 3: "10 07:50" gives "2026-03-10 07:50:00".
    return "2026-03-" + shortTime.substr(0, 2) + " " + shortTime.substr(3) + ":00";
}

class Scene {
public:
    // The site code is "T" plus 9 characters, 10 in all, and it also serves as the site name.
    // syschk "2" is what the face tests use for a face-recognition site.
    explicit Scene(std::string mid = "MEMA", std::string syschk = "1")
        : m_mid(std::move(mid)),
          m_site("T" + randomText(9, "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789")),
          m_member(dbtest::asMember(m_mid, "pomini_member")),
          m_term(dbtest::asMember(m_mid, "pomini_term")) {
        // The site is inserted through the member connection; every later read and worker refers
        // to this code.
        m_member.exec(
            "insert into site (member_mid, scode, sname, snuse, syschk) values ($1, $2, $2, '0', "
            "$3)",
            {m_mid, m_site, syschk});
    }

    const std::string& mid() const { return m_mid; }
    const std::string& site() const { return m_site; }
    Connection& member() { return m_member; }
    Connection& term() { return m_term; }

    // "K" plus 7 hex digits, 8 characters. The K prefix means a generated card never equals
    // "ZZZZZZZZ" or "00000000".
    static std::string newCard() { return "K" + randomText(7, "0123456789ABCDEF"); }

    // A worker of this site; returns his number. card may be empty (none).
    std::string worker(const std::string& card, const std::string& laboruse = "") {
        // Worker numbers look like "99dddd-ddddddd", with the hyphen at index 6; tests drop that
        // character to get the plain form that face reads carry.
        const std::string juno =
            "99" + randomText(4, "0123456789") + "-" + randomText(7, "0123456789");
        // nullif turns an empty card into NULL, so the worker has no card. The fixed codes
        // '##########', '0001' and '002' are what the preparation tests expect copied into the
        // arrival row.
        m_member.exec(
            "insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
            "locode, "
            " rfcode, laboruse) values ($1, '00', $2, '근로자', $3, '##########', '0001', '002', "
            " nullif($4, ''), $5)",
            {m_mid, juno, m_site, card, laboruse});
        return juno;
    }

    // A terminal read; kind 'I' arrival or 'O' departure, time as "DD HH:MM".
    void read(char kind, const std::string& card, const std::string& time,
              std::optional<std::string> chk = std::nullopt,
              std::optional<std::string> bigo = std::nullopt) {
        // The read date is "202603" plus the two-digit day, so "11 05:40" is dated 20260311 even
        // when it belongs to the day before.
        const std::string date = "202603" + time.substr(0, 2);
        const std::string sql =
            kind == 'I' ? "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, "
                          "plintime, plichk, plbigo) values ($1, $2, $3, $4, $5, $6, $7, $8)"
                        : "insert into plrfout (member_mid, plonal, plorfcode, ploscode, ploutpic, "
                          "plouttime, plochk, plbigo) values ($1, $2, $3, $4, $5, $6, $7, $8)";
        // Reads go in through the term connection. Any kind other than 'I' goes to plrfout.
        m_term.exec(sql, {m_mid, date, card, m_site, db::Param::bytes(photoOf(kind, time)),
                          at(time), chk, bigo});
    }
    static std::string photoOf(char kind, const std::string& time) {
        return std::string("pic ") + kind + " " + time;
    }

    // The function name is placed into the SQL text, while the other arguments are bound. The
    // result is the first cell parsed as an integer; the tests compare it with the number of reads
    // taken.
    int prepare(const std::string& fn = "pnmrfin", const std::string& date = "20260310",
                const std::string& start = "0800") {
        return std::stoi(
            m_member.exec("select " + fn + "($1, '00', $2, $3, $4)", {m_mid, date, m_site, start})
                .text(0, 0));
    }

    // Arrival time of a worker at this site on the date: nullopt = no row, "" = row without time.
    std::optional<std::string> arrival(const std::string& juno,
                                       const std::string& date = "20260310") {
        auto r = m_member.exec(
            "select coalesce(to_char(pliwdintime, 'YYYY-MM-DD HH24:MI:SS'), '') from pliworkday "
            " where member_mid = $1 and pliwdcomcode = '00' and pliwdnal = $2 and pliwdjuno = $3 "
            "   and pliwdscode = $4",
            {m_mid, date, juno, m_site});
        // Tells "no row" (nullopt) apart from "row with a null time": coalesce turns the latter
        // into "".
        if (r.rows() == 0) return std::nullopt;
        return r.text(0, 0);
    }
    std::optional<std::string> departure(const std::string& juno,
                                         const std::string& date = "20260310") {
        // Unlike arrival(), this lookup filters by member, date and worker only, with no site
        // condition.
        auto r = m_member.exec(
            "select coalesce(to_char(plowdouttime, 'YYYY-MM-DD HH24:MI:SS'), '') from ploworkday "
            " where member_mid = $1 and plowdcomcode = '00' and plowdnal = $2 and plowdjuno = $3",
            {m_mid, date, juno});
        if (r.rows() == 0) return std::nullopt;
        return r.text(0, 0);
    }

    // Check states of this site's reads as "I 10 07:50=1" lines in time order.
    std::string states() {
        // Lists this site's arrivals and departures together, ordered by time, then kind, then
        // state. A null state prints as "null" and each line, the last included, ends in a
        // newline.
        auto r = m_term.exec(
            "select k || ' ' || to_char(t, 'DD HH24:MI') || '=' || coalesce(c, 'null') from ("
            " select 'I' k, plintime t, plichk c from plrfin where member_mid = $1 and pliscode = "
            "$2"
            " union all "
            " select 'O', plouttime, plochk from plrfout where member_mid = $1 and ploscode = $2) "
            "s "
            "order by t, k, c",
            {m_mid, m_site});
        std::string out;
        for (int i = 0; i < r.rows(); ++i) out += r.text(i, 0) + "\n";
        return out;
    }

private:
    std::string m_mid;
    std::string m_site;
    Connection m_member;
    Connection m_term;
};

}  // namespace pomini::attendancetest
