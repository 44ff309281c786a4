/*
 * Runs the writes on the attachment slot table and the server date read, all through the
 * connection's "dstpFind1" provider. Values are bound to $1, $2 … in list order, with the slot
 * number passed as text.
 */
#include "workers/labor_file_store.h"

#include "remote/remote_sql.h"

namespace pomini::workers {
namespace {

const QString kProvider = QStringLiteral("dstpFind1");

}  // namespace

void LaborFileStore::saveSlot(const SlotRow& r) {
    // An upsert keyed on member, company code, resident number and slot. On conflict only the two
    // file names and updatetime change, so lusecno and ludumy keep the values from the first
    // insert.
    m_connection.execute(
        kProvider,
        QStringLiteral("insert into laboruseradd (member_mid, lucomcode, lujuno, luseq, lufname, "
                       "lusendfname, updatetime, lusecno, ludumy) values ($1, $2, $3, $4, $5, $6, "
                       "now(), $7, $8) on conflict (member_mid, lucomcode, lujuno, luseq) do "
                       "update set lufname = excluded.lufname, lusendfname = "
                       "excluded.lusendfname, updatetime = excluded.updatetime"),
        {r.mid, r.ecode, r.juno, QString::number(r.seq), r.fileName, r.storedName, r.lsecno,
         r.ldumy});
}

void LaborFileStore::removeSlot(const QString& mid, const QString& ecode, const QString& juno,
                                int seq) {
    m_connection.execute(kProvider,
                         QStringLiteral("delete from laboruseradd where member_mid = $1 and "
                                        "lucomcode = $2 and lujuno = $3 and luseq = $4"),
                         {mid, ecode, juno, QString::number(seq)});
}

// Passes the read on to remote::fsServerDate on this connection.
QString LaborFileStore::serverDate() { return remote::fsServerDate(m_connection); }

}  // namespace pomini::workers
