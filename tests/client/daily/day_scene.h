#pragma once
// A site-day of the daily screens' tests: a member's sites with the default
// bands a new site gets, workers with cards, and terminal reads on
// 2026-03-10, written as the terminals and the database set-up write them.
#include <string>

#include "client_stack.h"

namespace pomini::clienttest {

class DayScene {
public:
    DayScene(ClientStack& stack, const char* mid) : m_stack(stack), m_mid(mid) {}

    db::Result member(const std::string& sql, const db::Params& params = {}) {
        return m_stack.admin("pomini_member", sql, params);
    }
    db::Result term(const std::string& sql, const db::Params& params = {}) {
        return m_stack.admin("pomini_term", sql, params);
    }
    // Removes the member's day rows, workers, sites and reads.
    void clear() {
        for (const char* t : {"pliworkday", "ploworkday", "labor", "site", "plday"}) {
            member(std::string("delete from ") + t + " where member_mid = $1", {m_mid});
        }
        for (const char* t : {"plrfin", "plrfout"}) {
            term(std::string("delete from ") + t + " where member_mid = $1", {m_mid});
        }
    }
    // A site in progress with the default working-time rows (start 08:00).
    void site(const char* scode, const char* sname, const char* syschk = "1") {
        member("insert into site (member_mid, scode, sname, snuse, syschk) values "
               "($1, $2, $3, '0', $4)",
               {m_mid, scode, sname, syschk});
        member("select pomini_site_defaults($1, $2, 'ADMIN')", {m_mid, scode});
    }
    void worker(const char* juno, const char* name, const char* card, const char* scode) {
        member("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
               "locode, rfcode) values ($1, '00', $2, $3, $4, '##########', '0001', '001', $5)",
               {m_mid, juno, name, scode, card});
        member("insert into customer (member_mid, ccode, cname) values ($1, '0001', '한빛외주') "
               "on conflict do nothing",
               {m_mid});
        member("insert into occtype (member_mid, ocode, oname) values ($1, '001', '형틀목공') "
               "on conflict do nothing",
               {m_mid});
    }
    // A card read at "HH:MM" of 2026-03-10 ('I' arrival, 'O' departure).
    void read(char kind, const char* scode, const char* card, const char* hhmm) {
        const std::string at = std::string("2026-03-10 ") + hhmm + ":00";
        term(kind == 'I' ? "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, "
                           "plintime) values ($1, '20260310', $2, $3, '\\xffd8', $4)"
                         : "insert into plrfout (member_mid, plonal, plorfcode, ploscode, "
                           "ploutpic, plouttime) values ($1, '20260310', $2, $3, '\\xffd8', $4)",
             {m_mid, card, scode, at});
    }

private:
    ClientStack& m_stack;
    const char* m_mid;
};

}  // namespace pomini::clienttest
