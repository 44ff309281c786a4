#pragma once
// The questions of "미등록 카드번호": one site's terminal reads of one day,
// either those no worker took (check state empty, "5".."8") or all of them,
// a page at a time with their photos, and their count.  The changes made with
// a read are the shared ones of common/term_read_store.h.
#include <QString>

#include "common/hlp_one.h"
#include "common/lookup_store.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::workers {

enum class MiCardMode { Unregistered, All };
enum class MiCardKinds { Both, Arrivals, Departures };

// A page of reads holds this many more each time the user pages on.
inline constexpr int kMiCardPage = 30;

class MiCardStore {
public:
    // Terminal reads come from the member database's views of them
    // (term_plrfin, term_plrfout), which keep to the session's member and
    // scope; the link name is not used.
    MiCardStore(remote::Connection& connection, const QString& /*termLink*/)
        : m_connection(connection) {}

    // The first `limit` reads of site `scode` on `date`: fields kind ("I"/"O"),
    // gubun ("출근"/"퇴근"), card (as read), ident (6th remark field of a read
    // without a card), shown (7th + 6th remark field of such a read, else the
    // card), pltime ("yyyy-MM-dd HH:mm:ss"), chk, pic.  Unregistered reads by
    // the card shown, all reads by time.  Raises the remote errors.
    void openList(remote::DataSet& set, const QString& mid, const QString& scode,
                  const QString& date, MiCardMode mode, MiCardKinds kinds, int limit);
    // The number of reads of the same question.
    qint64 count(const QString& mid, const QString& scode, const QString& date, MiCardMode mode,
                 MiCardKinds kinds);
    // The number of distinct cards shown among the unregistered reads.
    qint64 unregisteredCards(const QString& mid, const QString& scode, const QString& date);

    // The statements of openList ($1 member, $2 site, $3 date, $4 limit) and
    // count ($1..$3): the photos come for the rows of the page only.
    static QString listSql(MiCardMode mode, MiCardKinds kinds);
    static QString countSql(MiCardMode mode, MiCardKinds kinds);

    // The chooser of the worker a read is put on: in-progress workers of the
    // site, "이름;주민등록번호", with lsucode, lccode, locode.
    static ui::HelpCodeArgs workerLookup(const QString& mid, const QString& comcode,
                                         const QString& scode);

private:
    remote::Connection& m_connection;
};

// A card shown for a read without a card whose 7th remark field is "J" is a
// worker number: masked as numbers are ("J" + 7 digits + "******") unless
// the user may see numbers.
QString fsShownCard(const QString& shown, bool junoView);

}  // namespace pomini::workers
