// pomini-tool demo seed: the demo members with sites, users, codes, workers,
// photos, holidays and (through the terminal simulator) recent reads.
#include <iostream>

#include "core/checks.h"
#include "core/contract.h"
#include "core/holidays.h"
#include "core/worktime.h"
#include "tool_demo_common.h"
#include "tool_demo_jpeg.h"

#ifdef POMINI_TOOL_HAS_DB
#include "db/provision.h"
#include "db/roles.h"
#endif

namespace pomini::tool {

namespace demo {
namespace {

// A resident registration number that passes the check: yymmdd-g + six digits + check digit.
std::string residentNumber(std::mt19937& rng, bool foreigner) {
    // Birth years run from 1958 to 2003 and days stop at 28, so every month gives a real date.
    const int year = uniform(rng, 1958, 2003);
    const int month = uniform(rng, 1, 12), day = uniform(rng, 1, 28);
    const bool male = chance(rng, 0.8);
    // Before 2000 a male gets 1 and a female 2; from 2000 on they get 3 and 4. Foreigners add 4,
    // giving 5 to 8. About four in five numbers are male.
    int gender = year < 2000 ? (male ? 1 : 2) : (male ? 3 : 4);
    if (foreigner) gender += 4;
    char head[16];
    std::snprintf(head, sizeof head, "%02d%02d%02d%d", year % 100, month, day, gender);
    std::string digits = head;
    for (int i = 0; i < 5; ++i) digits += char('0' + uniform(rng, 0, 9));
    // The twelve digits so far (six of date, one gender digit, five random) are weighted 2..9 and
    // then 2..5, and the products are summed.
    static const int weights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (digits[i] - '0') * weights[i];
    // The check digit comes from the remainder mod 11: remainder 0 gives (11-0)%10 = 1, remainder
    // 1 gives 0, and remainder 5 gives 6.
    int check = (11 - sum % 11) % 10;
    // Foreign numbers shift the check digit by two, so remainder 0 gives 3 instead of 1.
    if (foreigner) check = (check + 2) % 10;
    digits += char('0' + check);
    std::string number = digits.substr(0, 6) + "-" + digits.substr(6);
    // core::fbJunoChk checks the result again; a mismatch throws logic_error, so generation and
    // validation must stay in step.
    if (!core::fbJunoChk(number))
        throw std::logic_error("generated resident number fails its check");
    return number;
}

#ifdef POMINI_TOOL_HAS_DB

// One demo site. syschk "2" makes prepareDay attach face reads first, and workers is how many
// workers insertWorkers creates there.
struct DemoSite {
    const char* scode;
    const char* name;
    const char* syschk;
    int workers;
    const char* address;
};

// A program user. seedMember passes "0" as the last parameter for a user with a site code and "1"
// for one with an empty scode.
struct DemoUser {
    const char* puid;
    const char* password;
    const char* name;
    const char* scode;  // "" head office
};

// A member with its passwords, company, owner, sites and users. seedMember and seedPreviousMonth
// use the first site, so sites must not be empty.
struct DemoMember {
    const char* mid;
    const char* password;
    const char* adminPassword;
    const char* company;
    const char* owner;
    std::vector<DemoSite> sites;
    std::vector<DemoUser> users;
};

// Built once on the first call; runDemo seeds the members in this order. Only DEMO has program
// users and gets the previous month seeded.
const std::vector<DemoMember>& demoMembers() {
    static const std::vector<DemoMember> members = {
        {"DEMO",
         "demo1234",
         "admin1234",
         "펠모라건설",
         "김건우",
         {{"000001", "서울 마포 주상복합 신축공사", "1", 25, "서울특별시 마포구 월드컵북로 100"},
          {"000002", "경기 화성 물류센터 신축공사", "1", 20, "경기도 화성시 동탄산단로 50"},
          {"000003", "인천 송도 오피스텔 신축공사", "2", 15, "인천광역시 연수구 송도과학로 30"}},
         {{"SITE1", "site1234", "현장관리자", "000001"},
          {"OFFICE", "office1234", "본사관리자", ""}}},
        {"DEMO2",
         "demo2234",
         "admin2234",
         "해오름종합건설",
         "박해솔",
         {{"000001", "부산 해운대 리모델링공사", "1", 5, "부산광역시 해운대구 센텀중앙로 20"}},
         {}},
    };
    return members;
}

// These code and name pairs fill the customer, occtype and bank tables. insertWorkers refers to
// them by code, so the codes must match the seeded rows.
const char* const kCustomers[][2] = {
    {"0001", "대한철근"}, {"0002", "한빛전기"}, {"0003", "우리설비"}};
const char* const kTrades[][2] = {{"001", "보통인부"}, {"002", "철근공"}, {"003", "형틀목공"},
                                  {"004", "전기공"},   {"005", "배관공"}, {"006", "미장공"}};
const char* const kBanks[][2] = {{"01", "국민은행"}, {"02", "신한은행"}, {"03", "우리은행"},
                                 {"04", "하나은행"}, {"05", "농협은행"}, {"06", "기업은행"}};
// insertWorkers draws names by fixed index ranges: surnames 0..11, given names 0..17, and 0..3 for
// foreigners. Resizing these arrays means changing those ranges too.
const char* const kSurnames[] = {"김", "이", "박", "최", "정", "강",
                                 "조", "윤", "장", "임", "한", "오"};
const char* const kGiven[] = {"민수", "영호", "성민", "재훈", "동현", "상철",
                              "광수", "현우", "진호", "병철", "수진", "영희",
                              "정훈", "태식", "용준", "기철", "대성", "만석"};

// A valid business number: 10 digits, the last one the check digit.
std::string businessNumber(const std::string& nine) {
    // Tries each last digit until fbJnoChk accepts all ten digits, then formats them as 3-2-5 with
    // the check digit last; if no digit passes, it throws logic_error.
    for (char c = '0'; c <= '9'; ++c)
        if (core::fbJnoChk(nine + c))
            return nine.substr(0, 3) + "-" + nine.substr(3, 2) + "-" + nine.substr(5) + c;
    throw std::logic_error("no check digit for business number");
}

// srdate is today, sadate and ssdate are the current year followed by 0102, and scdate is the next
// year followed by 1231.
void insertSite(db::Connection& conn, const std::string& mid, const DemoSite& s,
                const std::string& today) {
    conn.exec(
        "insert into site (member_mid, scode, sname, snuse, syschk, smchk, srdate, sadate, ssdate, "
        " scdate, sskumk, svat, sakumk, smanager, saddr1, ddd_ddno, stel) "
        "values ($1, $2, $3, '0', $4, '0', $5, $6, $6, $7, 1000000000, 100000000, 1100000000, "
        " '최현장', $8, '02', '3141-5926')",
        {mid, s.scode, s.name, s.syschk, today, today.substr(0, 4) + "0102",
         std::to_string(std::stoi(today.substr(0, 4)) + 1) + "1231", s.address});
    // The defaults every new site gets, as the site screen makes it.
    conn.exec("select pomini_site_defaults($1, $2, 'ADMIN')", {mid, s.scode});
}

// Writes one plday row for each month that core::generateHolidayYear(year) yields, with one column
// per day.
void insertHolidays(db::Connection& conn, const std::string& mid, int year) {
    std::string cols, vals;
    // Day d goes to parameter d+2, after mid and month: bdd1 is $3 and bdd31 is $33, so each
    // statement has 33 parameters whatever the month's length.
    for (int d = 1; d <= 31; ++d) {
        cols += ", bdd" + std::to_string(d);
        vals += ", $" + std::to_string(d + 2);
    }
    const std::string sql =
        "insert into plday (member_mid, bdyyyymm" + cols + ") values ($1, $2" + vals + ")";
    for (const auto& month : core::generateHolidayYear(year)) {
        db::Params params{mid, month.bdyyyymm};
        // month.bdd(d) is asked for all 31 days, including days past the end of the month.
        for (int d = 1; d <= 31; ++d) params.emplace_back(month.bdd(d));
        conn.exec(sql, params);
    }
}

// Workers of one site; returns how many were written.
int insertWorkers(db::Connection& conn, const std::string& mid, const DemoSite& site,
                  std::mt19937& rng, std::set<std::string>& usedNumbers,
                  std::set<std::string>& usedCards, const std::string& today) {
    // Hire dates fall 30 to 120 days before today: start is 120 days back, and up to 90 days are
    // added below.
    const auto start = *parseDate(today) - chr::days(120);
    for (int i = 0; i < site.workers; ++i) {
        // Every ninth worker from index 4 (4, 13, 22) is foreign, so the 25-worker site gets three
        // of them.
        const bool foreigner = i % 9 == 4;
        std::string juno;
        // Redraws until the number is new across all of the member's sites, since the worker rows
        // are keyed by it; usedCards does the same for card codes.
        do juno = residentNumber(rng, foreigner);
        while (!usedNumbers.insert(juno).second);
        std::string card;
        do card = cardCode(rng);
        while (!usedCards.insert(card).second);
        const std::string name =
            foreigner ? std::string(i % 2 ? "응우옌반" : "보반") + kGiven[uniform(rng, 0, 3)]
                      : std::string(kSurnames[uniform(rng, 0, 11)]) + kGiven[uniform(rng, 0, 17)];
        // Every fourth worker is tied to customer i%3: index 0 gets 0001, 4 gets 0002 and 8 gets
        // 0003. All other workers get "####" below.
        const auto& customer = i % 4 == 0 ? kCustomers[i % 3] : nullptr;
        const auto& trade = kTrades[i % 6];
        const auto& bank = kBanks[uniform(rng, 0, 5)];
        // The daily wage runs from 150000 to 250000 in steps of 10000.
        const int wage = 150000 + 10000 * uniform(rng, 0, 10);
        const std::string hired = formatDate(start + chr::days(uniform(rng, 0, 90)));
        char phone[20], account[24];
        std::snprintf(phone, sizeof phone, "010-%04d-%04d", uniform(rng, 2000, 9999),
                      uniform(rng, 0, 9999));
        std::snprintf(account, sizeof account, "%03d-%06d-%02d", uniform(rng, 100, 999),
                      uniform(rng, 0, 999999), uniform(rng, 10, 99));
        conn.exec(
            "insert into labor (member_mid, lcomcode, ljuno, ljunochk, lname, lscode, lsucode, "
            "lccode, "
            " locode, linal, lupr, ldt, lbygubn, lbank, lbankno, ldepositor, lctel, laddr1, "
            "rfcode, "
            " laboruse, lupdateid, lupdatedate) "
            "values ($1, '00', $2, '1', $3, $4, '##########', $5, $6, $7, $8, 1, '00', $9, $10, "
            "$3, "
            " $11, $12, $13, '', 'ADMIN', current_timestamp)",
            {mid, juno, name, site.scode, customer ? customer[0] : "####", trade[0], hired,
             std::to_string(wage), bank[0], account, phone, site.address, card});
        // Foreign workers get a passport number, a name, stay data and dates from hire to the end
        // of this year; everyone else gets empty text.
        conn.exec(
            "insert into laborisrnc (member_mid, licomcode, lijuno, lipassport, liename, listay, "
            " liforeign, lidate1, lidate2, liyi5) values ($1, '00', $2, $3, $4, $5, $6, $7, $8, "
            "'0')",
            {mid, juno,
             foreigner ? db::Param("M" + std::to_string(uniform(rng, 1000000, 9999999)))
                       : db::Param(""),
             foreigner ? db::Param("NGUYEN VAN A") : db::Param(""), foreigner ? "23E9" : "",
             foreigner ? "VNM" : "", foreigner ? hired : "",
             foreigner ? today.substr(0, 4) + "1231" : ""});
        conn.exec(
            "insert into laboroption (member_mid, lcomcode, ljuno, lforchk, lp1, lp2) "
            "values ($1, '00', $2, $3, '', '1')",
            {mid, juno, foreigner ? "1" : "0"});
        // The portrait comes from the resident number's hash, so the same worker gets the same
        // picture on every seed.
        conn.exec(
            "insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto) "
            "values ($1, '00', $2, $3)",
            {mid, juno, db::Param::bytes(portraitJpeg(hashText(juno), 0))});
    }
    return site.workers;
}

// One day of the site prepared as the daily screens prepare it: the day's
// start time from its day type and settings row ("0900" without one), the
// terminal reads attached to the daily rows (face reads first on a face site),
// then the minutes of every row still waiting to be computed, written in one
// statement.  Returns the arrival rows computed.
int prepareDay(db::Connection& conn, const std::string& mid, const DemoSite& site,
               const std::string& date) {
    // Copies only the first row of a result into a ColumnRow by column name, leaving NULL columns
    // unset.
    auto toRow = [](const db::Result& r) {
        core::ColumnRow row;
        for (int c = 0; c < r.columns(); ++c) {
            if (!r.isNull(0, c)) row.setText(r.columnName(c), r.text(0, c));
        }
        return row;
    };
    const auto plday = conn.exec("select * from plday where member_mid = $1 and bdyyyymm = $2",
                                 {mid, date.substr(0, 6)});
    const core::ColumnRow pldayRow = plday.rows() ? toRow(plday) : core::ColumnRow{};
    // The month's plday row decides the day type; when that row is missing, null is passed
    // instead.
    const core::DayType type = core::fiDayType(date, plday.rows() ? &pldayRow : nullptr);
    // The settings table depends on the day type. A missing settings row passes null bands to both
    // fsPlTimeStart and buildBandTable.
    const auto settings = conn.exec("select * from " + core::settingsTable(type) +
                                        " where member_mid = $1 and scode = $2",
                                    {mid, site.scode});
    const core::ColumnRow settingsRow = settings.rows() ? toRow(settings) : core::ColumnRow{};
    const core::ColumnRow* bands = settings.rows() ? &settingsRow : nullptr;
    const std::string start = core::fsPlTimeStart(bands);
    if (std::string(site.syschk) == "2") {
        conn.exec("select pnmrfinzzz($1, '00', $2, $3, $4)", {mid, date, site.scode, start});
    }
    // Both calls get the same start time; on face sites pnmrfinzzz runs first.
    conn.exec("select pnmrfin($1, '00', $2, $3, $4)", {mid, date, site.scode, start});

    const core::BandTable table = core::buildBandTable(date, bands);
    // Rows still waiting have empty pliwdusercalc. Times come back as text, preferring the
    // corrected column, and are empty when absent or when no departure row joins.
    const auto waiting = conn.exec(
        "select b.pliwdjuno, "
        "coalesce(to_char(coalesce(b.pliwdintimedir, b.pliwdintime), 'YYYY-MM-DD HH24:MI:SS'), ''), "
        "coalesce(to_char(coalesce(o.plowdouttimedir, o.plowdouttime), 'YYYY-MM-DD HH24:MI:SS'), '') "
        "from pliworkday b left join ploworkday o on o.member_mid = b.member_mid "
        "and o.plowdcomcode = b.pliwdcomcode and o.plowdnal = b.pliwdnal "
        "and o.plowdjuno = b.pliwdjuno "
        "where b.member_mid = $1 and b.pliwdcomcode = '00' and b.pliwdnal = $2 "
        "and b.pliwdscode = $3 and coalesce(b.pliwdusercalc, '') = ''",
        {mid, date, site.scode});
    // When no rows are waiting, no update runs and zero is counted.
    if (waiting.rows() == 0) return 0;
    // Builds two parallel array literals for unnest. Rows A with 480 minutes and B with 0 give
    // {"A","B"} and {480,0}, which the update pairs by position.
    std::string junos = "{", minutes = "{";
    for (int r = 0; r < waiting.rows(); ++r) {
        const std::string in = waiting.text(r, 1), out = waiting.text(r, 2);
        // A missing arrival or departure is passed as empty text instead of a time point.
        const int m = core::pWorkMinSave(table, in.empty() ? "" : core::fsTimePoint(in),
                                         out.empty() ? "" : core::fsTimePoint(out));
        if (r) junos += ",", minutes += ",";
        junos += "\"" + waiting.text(r, 0) + "\"";
        minutes += std::to_string(m);
    }
    junos += "}", minutes += "}";
    // Marks each row as computed by ADMIN, so a second call for the same day finds nothing
    // waiting.
    conn.exec("update pliworkday b set pliwdworkmin = u.m, pliwdregcalc = localtimestamp(0), "
              "pliwdusercalc = 'ADMIN' from unnest($4::text[], $5::int[]) u(j, m) "
              "where b.member_mid = $1 and b.pliwdcomcode = '00' and b.pliwdnal = $2 "
              "and b.pliwdscode = $3 and b.pliwdjuno = u.j",
              {mid, date, site.scode, junos, minutes});
    return waiting.rows();
}

// The whole previous month at the member's first site: its reads, and every
// day prepared, so the monthly screens open on a full month.
// Days the recent reads already cover are left to them.
void seedPreviousMonth(const db::AdminSettings& settings, const DemoMember& m, int readDays,
                       std::ostream& out) {
    // front() requires the member to have at least one site.
    const DemoSite& site = m.sites.front();
    const chr::year_month_day today{localToday()};
    const chr::year_month previous =
        chr::year_month{today.year(), today.month()} - chr::months{1};
    SimPlan plan;
    plan.mid = m.mid;
    plan.scode = site.scode;
    plan.from = chr::sys_days{previous / 1};
    // The range ends readDays days before today, the day before the recent reads begin, or at the
    // previous month's end if that comes first, so the two ranges never overlap.
    plan.to = std::min(chr::sys_days{previous / chr::last},
                       localToday() - chr::days(std::max(readDays, 0)));
    // When the recent reads reach back past the previous month's first day, the range is empty and
    // nothing is written.
    if (plan.to < plan.from) return;
    // The +1 keeps this seed different from the hashText(scode) that the recent reads at the same
    // site use.
    plan.seed = hashText(site.scode) + 1;
    plan.notAfterMinutes = localNowMinutes();
    printStats(out, plan, writeSimulation(settings, plan, -1));
    auto conn = memberConnection(settings, m.mid, db::kMemberDb);
    // All days are prepared in one transaction, committed after the loop.
    db::Transaction tx(conn);
    int computed = 0;
    for (auto day = plan.from; day <= plan.to; day += chr::days{1}) {
        computed += prepareDay(conn, m.mid, site, formatDate(day));
    }
    tx.commit();
    out << "member " << m.mid << ": site " << site.scode << " " << formatDate(plan.from, "%Y-%m")
        << " prepared, " << computed << " arrival rows with minutes\n";
}

// Looks up the mid in the member table of kMemberDb over the admin DSN.
bool memberExists(const db::AdminSettings& s, const std::string& mid) {
    db::Connection admin(s.dsn, {{"dbname", db::kMemberDb}});
    return admin.exec("select 1 from member where mid = $1", {mid}).rows() > 0;
}

// False when another run created the member first.
bool seedMember(const db::AdminSettings& settings, const DemoMember& m, int readDays,
                std::ostream& out) {
    // today is yyyymmdd text; it dates the customers and sites and picks the holiday year below.
    const std::string today = formatDate(localToday());
    db::NewMember nm;
    nm.mid = m.mid;
    nm.password = m.password;
    nm.adminPassword = m.adminPassword;
    nm.companyName = m.company;
    nm.today = today;
    // Each demo member gets a fixed business number, completed with its check digit by
    // businessNumber.
    nm.enter["eno"] = businessNumber(std::string(m.mid) == "DEMO" ? "214860123" : "617810456");
    nm.enter["eowner"] = m.owner;
    nm.enter["eaddr1"] = m.sites.front().address;
    try {
        db::provisionMember({settings.dsn, settings.secret}, nm);
    } catch (const db::DbError& e) {
        // 23505 is PostgreSQL's unique-violation state: another run provisioned the same mid
        // first, so false goes back to runDemo. Other database errors propagate.
        if (e.sqlstate() == "23505") return false;
        throw;
    }

    // Seeding from the mid's hash makes each member's generated workers the same on every run.
    std::mt19937 rng(hashText(m.mid));
    int workers = 0;
    {
        auto conn = memberConnection(settings, m.mid, db::kMemberDb);
        // Master data, sites, users, holidays, the contract and workers are written in one
        // transaction. The simulated reads below run after the commit, since writeSimulation reads
        // the site's workers.
        db::Transaction tx(conn);
        for (const auto& c : kCustomers)
            conn.exec(
                "insert into customer (member_mid, ccode, cname, cgubn, cno, cdate, cchk) "
                "values ($1, $2, $3, '0', $2, $4, '1')",
                {m.mid, c[0], c[1], today});
        for (const auto& t : kTrades)
            conn.exec("insert into occtype (member_mid, ocode, oname) values ($1, $2, $3)",
                      {m.mid, t[0], t[1]});
        for (const auto& b : kBanks)
            conn.exec("insert into bank (member_mid, bcode, bname) values ($1, $2, $3)",
                      {m.mid, b[0], b[1]});
        for (const auto& s : m.sites) insertSite(conn, m.mid, s, today);
        for (const auto& u : m.users)
            conn.exec(
                "insert into puser (member_mid, puid, pupw, puname, pustate, puauthkey, puscode, "
                " pcomcode, pnuse, pjuno, program_prgcode, puip, pbuse, pcuse, pause, ppuse, "
                "peuse, "
                " enddate, puppw) values ($1, $2, $3, $4, '1', '', $5, '00', '0', $6, '', '', "
                " '1', '1', '1', '1', '1', '', '')",
                {m.mid, u.puid, u.password, u.name, u.scode, *u.scode ? "0" : "1"});
        const int year = std::stoi(today.substr(0, 4));
        insertHolidays(conn, m.mid, year);
        // The contract text a member starts with, as the settings screen shows it.
        std::string contract;
        // Joins the default lines with CRLF, with no trailing separator.
        for (const auto& line : core::defaultContractLines()) {
            if (!contract.empty()) contract += "\r\n";
            contract += line;
        }
        // on conflict keeps any contract text already stored for this member.
        conn.exec("insert into nmconftext (member_mid, gubn, nctext) values ($1, 'H', $2) "
                  "on conflict (member_mid, gubn) do nothing",
                  {m.mid, contract});
        // One set of resident numbers and card codes serves all sites, so none repeats within the
        // member.
        std::set<std::string> numbers, cards;
        for (const auto& s : m.sites)
            workers += insertWorkers(conn, m.mid, s, rng, numbers, cards, today);
        tx.commit();
    }
    out << "member " << m.mid << ": " << m.sites.size() << " site(s), " << m.users.size()
        << " program user(s), " << workers << " workers\n";
    for (const auto& s : m.sites) {
        // With readDays 0, no reads are written and the previous month is skipped as well.
        if (readDays <= 0) break;
        SimPlan plan;
        plan.mid = m.mid;
        plan.scode = s.scode;
        plan.to = localToday();
        // Covers readDays days ending today: with 7, that is today and the six days before.
        plan.from = plan.to - chr::days(readDays - 1);
        plan.seed = hashText(s.scode);
        plan.notAfterMinutes = localNowMinutes();
        const auto stats = writeSimulation(settings, plan, -1);
        printStats(out, plan, stats);
    }
    if (readDays > 0 && std::string(m.mid) == "DEMO") seedPreviousMonth(settings, m, readDays, out);
    return true;
}

#endif

}  // namespace
}  // namespace demo

// Only "demo seed" is accepted. --days sets how many days of recent reads to write, and --reset
// seeds existing members again.
int runDemo(const Args& args, std::istream&, std::ostream& out) {
    using namespace demo;
    if (args.empty() || args[0] != "seed") throw usageError(usage::kDemo);
    const auto opts = parseOptions(args, 1, {{"days", "dsn", "secret-file"}, {"reset"}, {}, -1});
    if (!opts.positional.empty()) throw usageError(usage::kDemo);
    int days = 7;
    try {
        // Defaults to 7 when --days is absent.
        days = std::stoi(opts.get("days", "7"));
    } catch (const std::exception&) {
        throw UsageError("--days needs a number");
    }
    // The range is checked before the build check, so a bad value is reported even without
    // database support.
    if (days < 0 || days > 366) throw UsageError("--days must be 0..366");
#ifdef POMINI_TOOL_HAS_DB
    const auto settings =
        db::resolveAdminSettings(opts.get("dsn"), opts.get("secret-file"), "", true);
    for (const auto& m : demoMembers()) {
        if (memberExists(settings, m.mid)) {
            if (!opts.flags.count("reset")) {
                out << "member " << m.mid << " already present (use --reset to seed it again)\n";
                continue;
            }
            // An existing member is removed before it is seeded again.
            db::removeMember({settings.dsn, settings.secret}, m.mid);
        }
        // False means another run created the member between the existence check and provisioning.
        if (!seedMember(settings, m, days, out))
            out << "member " << m.mid << " already present (created meanwhile)\n";
    }
    return 0;
#else
    (void)out;
    throw UsageError("built without database support");
#endif
}

}  // namespace pomini::tool
