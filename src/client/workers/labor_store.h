#pragma once
// The SQL of the worker register: the list, one worker's row with its lookups
// and attachment summary, the save and the delete each as one transaction, the checks the
// save asks first, the worker's photo and the terminal reads of a day (card
// and photo search) through the member database's views of the terminal
// database.  Every value travels as a bound parameter.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::workers {

// Values by column name, as text (numbers as their digits).
using LaborValues = QMap<QString, QString>;

// Every column of `labor` the save writes, in the order of its insert.
const QStringList& laborSaveColumns();
// Those written as numbers (blank is 0).
const QStringList& laborNumberColumns();
// The columns of `laborisrnc` the save writes, after the key.
const QStringList& isrncColumns();

enum class LaborFilter { All, InProgress, Closed };
enum class LaborOrder { ByName, ByNumber };

// The register's list: member $1, company $2 and, with `oneSite`, site $3.
// Its rows carry the grid's columns (ljuno, lname, sname, rfcode, lscode).
QString laborListSql(LaborFilter filter, LaborOrder order, bool oneSite);
// One worker's whole row: member $1, company $2, number $3.
QString laborWorkerSql();

// A terminal read chosen in the card and photo search; its photo becomes the
// worker's at the save.  The read is named by its own site, date, card and
// time, whatever the search boxes or the row's site say later.
struct CardPick {
    QString card;
    QString time;   // "yyyymmdd hhmmss"
    QString date;   // "yyyymmdd"
    QString scode;  // the site whose reads were searched
};

// One save of a worker: the row's values (labor, laborisrnc, lforchk) and
// the optional photo to copy.
struct LaborSave {
    LaborValues labor;   // laborSaveColumns() except the key, lsucode and lupdate*
    LaborValues isrnc;   // isrncColumns()
    QString lforchk;
    std::optional<CardPick> photo;
};

class LaborStore {
public:
    // Terminal reads come from the member database's views of them
    // (term_plrfin, term_plrfout), which keep to the session's member and
    // scope; the link name is not used.
    LaborStore(remote::Connection& connection, const QString& /*termLink*/)
        : m_connection(connection) {}

    // The register's list (step "조회"); `onlyScode` restricts it to a site.
    bool openList(remote::DataSet& set, const QString& mid, const QString& comcode,
                  LaborFilter filter, LaborOrder order, const QString& onlyScode);
    // One worker's whole row: every labor column, the names of its codes, the
    // foreigner and disability row, the options and the attachment slots
    // (fname1..3, fup1..3, fsname1..3).  No row when there is no such worker;
    // the columns are there all the same (a new worker starts from them).
    bool openWorker(remote::DataSet& set, const QString& mid, const QString& comcode,
                    const QString& ljuno);
    // The site name of a worker already registered under `ljuno`, or nullopt.
    std::optional<QString> registeredSite(const QString& mid, const QString& comcode,
                                          const QString& ljuno);
    // The name of another worker holding `card`, or nullopt.
    std::optional<QString> cardHolder(const QString& mid, const QString& comcode,
                                      const QString& card, const QString& ljuno);
    // Card release, inserts of missing rows, updates and the photo copy, in one
    // transaction.  Raises the remote errors (then nothing was written).
    void save(const QString& mid, const QString& comcode, const QString& ljuno,
              const LaborSave& values, const QString& user);
    // True when attendance, history or wage rows refer to the worker.
    bool inUse(const QString& mid, const QString& comcode, const QString& ljuno);
    // The worker's rows of every worker table, in one transaction.
    void remove(const QString& mid, const QString& comcode, const QString& ljuno);
    // The registered photo (empty when none).
    QByteArray photo(const QString& mid, const QString& comcode, const QString& ljuno);

    // The day's arrival and departure reads of a site without their photos
    // ("gubun" 출근/퇴근, "rfcode", "rtime" shown, "rkey" yyyymmdd hhmmss,
    // "rnal"); `card` restricts them to one card; `withoutCards` leaves out
    // the cards of the site's workers in progress.
    bool openReads(remote::DataSet& set, const QString& mid, const QString& comcode,
                   const QString& scode, const QString& date, const QString& card,
                   bool withoutCards);
    // The photo of one read (at its own site and date).
    QByteArray readPhoto(const QString& mid, const CardPick& read);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::workers
