/*
 * Reads and writes the worker register: the narrow list, one worker's full row, card ownership,
 * the save and delete batches, and the terminal reads that can supply a worker's photo. save and
 * remove build lists of statements sent in one executeBatch call, keyed by member, company and
 * number as $1 to $3. save first takes the card from any other holder, then inserts rows that may
 * be missing with do nothing on conflict, then updates them, so one batch serves both new and
 * existing workers. readPhotoSelect is shared by the photo update in save and by readPhoto.
 */
#include "workers/labor_store.h"

#include "remote/remote_sql.h"

namespace pomini::workers {
namespace {

// kProvider carries the register's reads and writes; kReadProvider carries the terminal reads and
// their photos.
const QString kProvider = QStringLiteral("dstpFind1");
const QString kReadProvider = QStringLiteral("dstpOpen3");

// The list carries what its grid shows and sorts by; the form reads the
// chosen worker's whole row on its own (kWorkerSql), so the list stays a
// narrow read however many workers the member has.
// The site is looked up by its code alone ($1 is every listed worker's
// member): one key to hash per worker instead of two.
const QString kListSql = QStringLiteral(
    "select l.ljuno, l.lname, s.sname, l.rfcode, l.lscode "
    "from labor l "
    "left join site s on s.member_mid = $1 and s.scode = l.lscode "
    "where l.member_mid = $1 and l.lcomcode = $2");

// One worker ($3): every labor column, the names of its codes, the foreigner
// and disability row, the options and the three attachment slots.
const QString kWorkerSql = QStringLiteral(
    "select l.*, s.sname, c.cname, o.oname, i.licomcode, i.lijuno, i.lipassport, i.liename, "
    "i.listay, i.liforeign, i.lidate1, i.lidate2, i.liyi5, i.liyi6, i.liyi7, i.ligi9, b.bname, "
    "n.ncodename, op.lforchk, op.lp1, f.fname1, f.fup1, f.fsname1, f.fname2, f.fup2, f.fsname2, "
    "f.fname3, f.fup3, f.fsname3 "
    "from labor l "
    "left join laborisrnc i on i.member_mid = l.member_mid and i.licomcode = l.lcomcode "
    "and i.lijuno = l.ljuno "
    "left join site s on s.member_mid = l.member_mid and s.scode = l.lscode "
    "left join customer c on c.member_mid = l.member_mid and c.ccode = l.lccode "
    "left join occtype o on o.member_mid = l.member_mid and o.ocode = l.locode "
    "left join bank b on b.member_mid = l.member_mid and b.bcode = l.lbank "
    "left join laboroption op on op.member_mid = l.member_mid and op.lcomcode = l.lcomcode "
    "and op.ljuno = l.ljuno "
    "left join nationalcode n on n.ncode = i.liforeign "
    "left join (select lujuno, "
    "max(lufname) filter (where luseq = '1') as fname1, "
    "max(to_char(updatetime, 'YYYY-MM-DD HH24:MI:SS')) filter (where luseq = '1') as fup1, "
    "max(lusendfname) filter (where luseq = '1') as fsname1, "
    "max(lufname) filter (where luseq = '2') as fname2, "
    "max(to_char(updatetime, 'YYYY-MM-DD HH24:MI:SS')) filter (where luseq = '2') as fup2, "
    "max(lusendfname) filter (where luseq = '2') as fsname2, "
    "max(lufname) filter (where luseq = '3') as fname3, "
    "max(to_char(updatetime, 'YYYY-MM-DD HH24:MI:SS')) filter (where luseq = '3') as fup3, "
    "max(lusendfname) filter (where luseq = '3') as fsname3 "
    "from laboruseradd where member_mid = $1 and lucomcode = $2 and lujuno = $3 "
    "and coalesce(lufname, '') <> '' group by lujuno) f on f.lujuno = l.ljuno "
    "where l.member_mid = $1 and l.lcomcode = $2 and l.ljuno = $3");

// The tables that hold a worker, with their company and number columns, in
// the order they are emptied (the worker row last).
struct WorkerTable {
    // Column names kept per table, because each table has its own prefix for the company and
    // number columns.
    const char* table;
    const char* member;
    const char* comcode;
    const char* juno;
};
// remove issues one delete per entry with the same three values, so a table added here is emptied
// along with the others.
const WorkerTable kWorkerTables[] = {
    {"tm_labor", "tm_mid", "tm_lcomcode", "tm_ljuno"},
    {"history", "member_mid", "hcomcode", "hjuno"},
    {"workday", "member_mid", "wdcomcode", "wdjuno"},
    {"pliworkday", "member_mid", "pliwdcomcode", "pliwdjuno"},
    {"ploworkday", "member_mid", "plowdcomcode", "plowdjuno"},
    {"workmon", "member_mid", "wmcomcode", "wmjuno"},
    {"laborphoto", "member_mid", "lpcomcode", "lpjuno"},
    {"labormove", "member_mid", "lmcomcode", "lmljuno"},
    {"laboruseradd", "member_mid", "lucomcode", "lujuno"},
    {"laborisrnc", "member_mid", "licomcode", "lijuno"},
    {"laboroption", "member_mid", "lcomcode", "ljuno"},
    {"labor", "member_mid", "lcomcode", "ljuno"},
};

// The reads of one site and day in the terminal database's views, both kinds,
// the excluded card numbers left out. $1 member, $2 site, $3 date, $4 card
// ('' for all).
const QString kReadsInner = QStringLiteral(
    "select distinct '1' as kind, plirfcode as rfcode, "
    "to_char(plintime, 'YYYYMMDD HH24MISS') as rkey, plinal as rnal "
    "from term_plrfin where member_mid = $1 and pliscode = $2 and plinal = $3 "
    "and plirfcode not in ('00000000', 'ZZZZZZZZ') and ($4::text = '' or plirfcode = $4) "
    "union "
    "select distinct '2', plorfcode, to_char(plouttime, 'YYYYMMDD HH24MISS'), plonal "
    "from term_plrfout where member_mid = $1 and ploscode = $2 and plonal = $3 "
    "and plorfcode not in ('00000000', 'ZZZZZZZZ') and ($4::text = '' or plorfcode = $4)");

// The photo of one read, from parameter `first` on: member, site, date, card,
// time "yyyyMMdd HHmmss".
QString readPhotoSelect(int first) {
    // Both branches use the same five values, so the text marks them {1} to {5}, and the loop
    // renumbers them starting at `first`. With first 4, as in save, they become $4 to $8 after the
    // worker's key. Of the non-null pictures with that exact second, the earliest is taken,
    // whether from an in or an out read.
    QString sql = QStringLiteral(
        "select pic from (select plinpic as pic, plintime as at from term_plrfin "
        "where member_mid = {1} and pliscode = {2} and plinal = {3} and plirfcode = {4} "
        "and to_char(plintime, 'YYYYMMDD HH24MISS') = {5} "
        "union all select ploutpic, plouttime from term_plrfout "
        "where member_mid = {1} and ploscode = {2} and plonal = {3} and plorfcode = {4} "
        "and to_char(plouttime, 'YYYYMMDD HH24MISS') = {5}) r "
        "where pic is not null order by at limit 1");
    for (int i = 1; i <= 5; ++i)
        sql.replace(QStringLiteral("{%1}").arg(i), QStringLiteral("$%1::text").arg(first + i - 1));
    return sql;
}

QString numberOrZero(const QString& value) {
    // An empty numeric input becomes 0, because casting an empty text to numeric fails in
    // PostgreSQL.
    const QString v = value.trimmed();
    return v.isEmpty() ? QStringLiteral("0") : v;
}

}  // namespace

const QStringList& laborSaveColumns() {
    // Built once: the insert's column list and save's parameter loop, whose first three columns
    // are the key and are skipped there.
    static const QStringList columns = [] {
        QStringList c;
        for (const char* n :
             {"member_mid", "lcomcode", "ljuno", "lname", "lscode", "lsucode", "lccode", "locode",
              "ldt", "lmupr", "lupr", "linal", "lonal", "lbcode", "lycode", "lsd1", "lsd2", "lsd3",
              "lgj1", "lgj2", "lgj3", "lbank", "lbranch", "lbankno", "linal1", "lonal1",
              "lzipcode", "laddr1", "laddr2", "ddd_ddno_ptel", "ltel", "lctel", "ljunochk",
              "ltall", "lweight", "lhealth", "lbirth", "lschool", "lblood", "lhealth1", "lbigo",
              "rfcode", "laboruse", "lbygubn", "lymoney", "ldepositor", "ladmin", "lmag", "lm",
              "lsilmend", "lsilmdate", "lsilms", "laddr3", "laddrold1", "laddrold2",
              "lzipcodeold", "lsecno", "ldumy", "lupdateid", "lupdatedate"}) {
            c << QLatin1String(n);
        }
        return c;
    }();
    return columns;
}

const QStringList& laborNumberColumns() {
    // These values go through numberOrZero and get a ::numeric cast in both the insert and the
    // update.
    static const QStringList columns{
        QStringLiteral("ldt"),  QStringLiteral("lmupr"), QStringLiteral("lupr"),
        QStringLiteral("lsd1"), QStringLiteral("lsd2"),  QStringLiteral("lsd3"),
        QStringLiteral("lgj1"), QStringLiteral("lgj2"),  QStringLiteral("lgj3"),
        QStringLiteral("ltall"), QStringLiteral("lweight"), QStringLiteral("lymoney")};
    return columns;
}

const QStringList& isrncColumns() {
    static const QStringList columns{
        QStringLiteral("lipassport"), QStringLiteral("liename"), QStringLiteral("listay"),
        QStringLiteral("liforeign"),  QStringLiteral("lidate1"), QStringLiteral("lidate2"),
        QStringLiteral("liyi5"),      QStringLiteral("liyi6"),   QStringLiteral("liyi7"),
        QStringLiteral("ligi9")};
    return columns;
}

QString laborListSql(LaborFilter filter, LaborOrder order, bool oneSite) {
    QString sql = kListSql;
    if (filter == LaborFilter::InProgress) {
        // Written so the planner can estimate it from the column's statistics
        // (a coalesce() here made it expect 1 % of the rows and build its hash
        // tables from the wide worker rows).
        sql += QStringLiteral(" and (l.laboruse is null or l.laboruse in ('', ' '))");
    } else if (filter == LaborFilter::Closed) {
        sql += QStringLiteral(" and l.laboruse = '1'");
    }
    // $3 exists only in this case, which matches openList appending onlyScode as the third value
    // only when it is non-empty.
    if (oneSite) sql += QStringLiteral(" and l.lscode = $3");
    sql += order == LaborOrder::ByName ? QStringLiteral(" order by l.lname, l.ljuno")
                                       : QStringLiteral(" order by l.ljuno");
    return sql;
}

bool LaborStore::openList(remote::DataSet& set, const QString& mid, const QString& comcode,
                          LaborFilter filter, LaborOrder order, const QString& onlyScode) {
    remote::Params params{mid, comcode};
    // The site is bound only when it is non-empty, so the parameter count matches the SQL from
    // laborListSql.
    if (!onlyScode.isEmpty()) params << onlyScode;
    return remote::fbTableOpen(m_connection, set, kProvider,
                               laborListSql(filter, order, !onlyScode.isEmpty()), params);
}

QString laborWorkerSql() { return kWorkerSql; }

bool LaborStore::openWorker(remote::DataSet& set, const QString& mid, const QString& comcode,
                            const QString& ljuno) {
    return remote::fbTableOpen(m_connection, set, kProvider, laborWorkerSql(),
                               {mid, comcode, ljuno});
}

std::optional<QString> LaborStore::registeredSite(const QString& mid, const QString& comcode,
                                                  const QString& ljuno) {
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral("select l.ljuno, s.sname from labor l left join site s "
                       "on s.member_mid = l.member_mid and s.scode = l.lscode "
                       "where l.member_mid = $1 and l.lcomcode = $2 and l.ljuno = $3"),
        {mid, comcode, ljuno});
    // No row means the number is not registered for this member and company. Otherwise the site
    // name from the left join is returned.
    if (r.rows.empty()) return std::nullopt;
    return r.rows[0][1].toString();
}

std::optional<QString> LaborStore::cardHolder(const QString& mid, const QString& comcode,
                                              const QString& card, const QString& ljuno) {
    // The worker being edited is excluded so his own card is not reported. When several others
    // hold it, the first by name is returned.
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral("select lname from labor where member_mid = $1 and lcomcode = $2 "
                       "and rfcode = $3 and ljuno <> $4 order by lname limit 1"),
        {mid, comcode, card, ljuno});
    if (r.rows.empty()) return std::nullopt;
    return r.rows[0][0].toString();
}

void LaborStore::save(const QString& mid, const QString& comcode, const QString& ljuno,
                      const LaborSave& v, const QString& user) {
    std::vector<remote::Statement> batch;
    // The card is trimmed first, and a blank card takes nothing from anyone.
    const QString card = v.labor.value(QStringLiteral("rfcode")).trimmed();
    // A card belongs to one worker of the member and company: whoever held it loses it.
    if (!card.isEmpty()) {
        batch.push_back({QStringLiteral("update labor set rfcode = '' where member_mid = $1 "
                                        "and lcomcode = $2 and rfcode = $3 and ljuno <> $4"),
                         {mid, comcode, card, ljuno}});
    }

    // The labor values after the key, as placeholders starting at $4.
    remote::Params laborParams{mid, comcode, ljuno};
    QStringList insertPlaces{QStringLiteral("$1"), QStringLiteral("$2"), QStringLiteral("$3")};
    QStringList sets;
    // Starts at the fourth column. lsucode never gets a parameter: the insert writes a fixed text
    // for it, and the update leaves it out.
    for (const QString& c : laborSaveColumns().mid(3)) {
        if (c == QLatin1String("lsucode")) {
            insertPlaces << QStringLiteral("'##########'");
            continue;
        }
        // lupdateid takes the user rather than a form value. lupdatedate uses the server's time in
        // both statements without a parameter.
        if (c == QLatin1String("lupdateid")) {
            laborParams << user;
        } else if (c == QLatin1String("lupdatedate")) {
            insertPlaces << QStringLiteral("localtimestamp(0)");
            sets << QStringLiteral("lupdatedate = localtimestamp(0)");
            continue;
        } else if (laborNumberColumns().contains(c)) {
            laborParams << numberOrZero(v.labor.value(c));
        } else {
            laborParams << v.labor.value(c);
        }
        // The number is the parameter count after the append, so lname, the first bound column, is
        // $4. Numeric columns get the same cast in the insert and the update.
        const QString place = QStringLiteral("$%1%2").arg(laborParams.size()).arg(
            laborNumberColumns().contains(c) ? QStringLiteral("::numeric") : QString());
        insertPlaces << place;
        sets << c + QStringLiteral(" = ") + place;
    }
    // Does nothing for an existing worker. The update further down writes the same values from the
    // same laborParams, so one list serves both cases.
    batch.push_back({QStringLiteral("insert into labor (%1) values (%2) "
                                    "on conflict (member_mid, lcomcode, ljuno) do nothing")
                         .arg(laborSaveColumns().join(QStringLiteral(", ")),
                              insertPlaces.join(QStringLiteral(", "))),
                     laborParams});

    remote::Params isrncParams{mid, comcode, ljuno};
    QStringList isrncPlaces{QStringLiteral("$1"), QStringLiteral("$2"), QStringLiteral("$3")};
    QStringList isrncSets;
    // laborisrnc follows the same scheme, with no columns skipped and no casts.
    for (const QString& c : isrncColumns()) {
        isrncParams << v.isrnc.value(c);
        isrncPlaces << QStringLiteral("$%1").arg(isrncParams.size());
        isrncSets << QStringLiteral("%1 = $%2").arg(c).arg(isrncParams.size());
    }
    batch.push_back({QStringLiteral("insert into laborisrnc (member_mid, licomcode, lijuno, %1) "
                                    "values (%2) on conflict (member_mid, licomcode, lijuno) "
                                    "do nothing")
                         .arg(isrncColumns().join(QStringLiteral(", ")),
                              isrncPlaces.join(QStringLiteral(", "))),
                     isrncParams});
    // Makes sure the photo row exists, so the photo update below has a row to set.
    batch.push_back({QStringLiteral("insert into laborphoto (member_mid, lpcomcode, lpjuno) "
                                    "values ($1, $2, $3) on conflict do nothing"),
                     {mid, comcode, ljuno}});
    // The passport number is also written to laboroption's lp1, in both its insert and its update.
    const QString passport = v.isrnc.value(QStringLiteral("lipassport"));
    batch.push_back({QStringLiteral("insert into laboroption (member_mid, lcomcode, ljuno, "
                                    "lforchk, lp1) values ($1, $2, $3, $4, $5) "
                                    "on conflict do nothing"),
                     {mid, comcode, ljuno, v.lforchk, passport}});

    batch.push_back({QStringLiteral("update labor set %1 where member_mid = $1 and lcomcode = $2 "
                                    "and ljuno = $3")
                         .arg(sets.join(QStringLiteral(", "))),
                     laborParams});
    batch.push_back({QStringLiteral("update laborisrnc set %1 where member_mid = $1 "
                                    "and licomcode = $2 and lijuno = $3")
                         .arg(isrncSets.join(QStringLiteral(", "))),
                     isrncParams});
    batch.push_back({QStringLiteral("update laboroption set lforchk = $4, lp1 = $5 "
                                    "where member_mid = $1 and lcomcode = $2 and ljuno = $3"),
                     {mid, comcode, ljuno, v.lforchk, passport}});

    if (v.photo) {
        // The chosen read's own site and date: the row's site may have
        // changed since the choice.
        const QString& scode = v.photo->scode;
        // readPhotoSelect(4) reads member, site, date, card and time as $4 to $8, so the member is
        // repeated as $4. When no read matches, the subquery is empty and the stored photo stays
        // as it was.
        batch.push_back(
            {QStringLiteral("update laborphoto set lpphoto = p.pic from (%1) p "
                            "where member_mid = $1 and lpcomcode = $2 and lpjuno = $3")
                 .arg(readPhotoSelect(4)),
             {mid, comcode, ljuno, mid, scode, v.photo->date, v.photo->card, v.photo->time}});
    }
    m_connection.executeBatch(kProvider, batch);
}

bool LaborStore::inUse(const QString& mid, const QString& comcode, const QString& ljuno) {
    // True when any workday, history or terminal workday row exists for the worker. The limit
    // stops the union at the first match.
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral(
            "select wdjuno from workday where member_mid = $1 and wdcomcode = $2 and wdjuno = $3 "
            "union all select hjuno from history where member_mid = $1 and hcomcode = $2 "
            "and hjuno = $3 "
            "union all select pliwdjuno from pliworkday where member_mid = $1 "
            "and pliwdcomcode = $2 and pliwdjuno = $3 "
            "union all select plowdjuno from ploworkday where member_mid = $1 "
            "and plowdcomcode = $2 and plowdjuno = $3 limit 1"),
        {mid, comcode, ljuno});
    return !r.rows.empty();
}

void LaborStore::remove(const QString& mid, const QString& comcode, const QString& ljuno) {
    std::vector<remote::Statement> batch;
    // One delete per table in kWorkerTables order, all sent together in one batch.
    for (const WorkerTable& t : kWorkerTables) {
        batch.push_back({QStringLiteral("delete from %1 where %2 = $1 and %3 = $2 and %4 = $3")
                             .arg(QLatin1String(t.table), QLatin1String(t.member),
                                  QLatin1String(t.comcode), QLatin1String(t.juno)),
                         {mid, comcode, ljuno}});
    }
    m_connection.executeBatch(kProvider, batch);
}

QByteArray LaborStore::photo(const QString& mid, const QString& comcode, const QString& ljuno) {
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral("select member_mid, lpcomcode, lpjuno, lpphoto, lpmflag, lpsecno, lpdumy "
                       "from laborphoto where member_mid = $1 and lpcomcode = $2 "
                       "and lpjuno = $3"),
        {mid, comcode, ljuno});
    if (r.rows.empty()) return {};
    // Column 3 is lpphoto. No photo row gives an empty array.
    return r.rows[0][3].toByteArray();
}

bool LaborStore::openReads(remote::DataSet& set, const QString& mid, const QString& comcode,
                           const QString& scode, const QString& date, const QString& card,
                           bool withoutCards) {
    // $5 is the withoutCards switch as boolean text, and $6 is the company; both are bound after
    // the four values kReadsInner uses. With the switch on, a read is dropped when its card
    // belongs to a worker of this company and site who has no leave date and is not closed,
    // leaving the cards no such worker holds.
    const QString sql =
        QStringLiteral(
            "select case r.kind when '1' then '출근' else '퇴근' end as gubun, r.rfcode, "
            "to_char(to_timestamp(r.rkey, 'YYYYMMDD HH24MISS'), 'YYYY-MM-DD HH24:MI:SS') "
            "as rtime, r.rkey, r.rnal "
            "from (%1) r "
            "where not ($5::boolean and exists (select 1 from labor l where l.member_mid = $1 "
            "and l.lcomcode = $6 and l.lscode = $2 and coalesce(l.lonal, '') = '' "
            "and coalesce(l.laboruse, '') in ('', ' ') and coalesce(l.rfcode, '') <> '' "
            "and l.rfcode = r.rfcode)) "
            "order by r.rfcode, r.rnal, r.rkey")
            .arg(kReadsInner);
    return remote::fbTableOpen(
        m_connection, set, kReadProvider, sql,
        {mid, scode, date, card.trimmed(),
         withoutCards ? QStringLiteral("true") : QStringLiteral("false"), comcode});
}

QByteArray LaborStore::readPhoto(const QString& mid, const CardPick& read) {
    const remote::QueryResult r = m_connection.open(
        kReadProvider, readPhotoSelect(1), {mid, read.scode, read.date, read.card, read.time});
    if (r.rows.empty()) return {};
    return r.rows[0][0].toByteArray();
}

}  // namespace pomini::workers
