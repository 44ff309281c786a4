#include "server/named_queries.h"

namespace pomini::server {

namespace {

// Each runs as the anonymous login, which reads only these tables and columns.
constexpr NamedQuery kQueries[] = {
    // The server list: the database address of an application domain.
    {"server_address", "select dbaddress from serverinfo where appdomain = $1", 1},
    // Where a member's logins go (member directory).
    {"member_servers",
     "select s.pldbaddress, s.dbaddress from member m, serverinfo s "
     "where m.mid = $1 and m.mserver = s.appdomain",
     1},
    {"member_entry",
     "select mid, mserver, mchk, modate from member where mid = $1 and mid > '0'", 1},
    // Operator notices current on a date (yyyymmdd) for this program.
    {"operator_notices",
     "select ntdate, ntno, ntdesc, ntdesc1 from notice "
     "where ntedate >= $1 and program_prgcode in ('00', '20') "
     "and coalesce(ntupgrade, '') in ('', '1', '2', '3') order by ntdate, ntno desc",
     1},
    // Whether a business number is already a member's (sign-up).
    {"eno_taken", "select exists (select 1 from enter where eno = $1 and everified is not null) "
     "as taken", 1},
    // Telephone area codes (sign-up).
    {"area_codes", "select ddno, ddname from ddd order by ddno", 0},
};

// The member's row and company (the administrator's ID and sign-in mark), and
// the one program user the window names (its rights, site and sign-in mark).
constexpr NamedQuery kMemberQueries[] = {
    {"login_member",
     "select m.mid, m.mmsid, m.mauthkey, m.mchk, m.mserver, m.modate, e.ecode, e.ename, "
     "e.eowner from member m, enter e "
     "where m.mid = e.member_mid and m.mid > '0' order by e.ecode",
     0},
    {"login_user",
     "select p.member_mid, p.puid, p.puname, p.pustate, p.puauthkey, p.puscode, p.pcomcode, "
     "p.pnuse, p.pjuno, s.sname, s.sccode, s.scscode, s.syschk, s.smchk, c.comname "
     "from puser p "
     "left join site s on s.member_mid = p.member_mid and s.scode = p.puscode "
     "left join company c on c.member_mid = p.member_mid and c.comcode = p.pcomcode "
     "where p.puid = $1",
     1},
};

}  // namespace

const NamedQuery* findMemberQuery(std::string_view name) {
    for (const auto& q : kMemberQueries) {
        if (name == q.name) return &q;
    }
    return nullptr;
}

const NamedQuery* findNamedQuery(std::string_view name) {
    for (const auto& q : kQueries) {
        if (name == q.name) return &q;
    }
    return nullptr;
}

}  // namespace pomini::server
