#pragma once
// The questions of "일일 출/퇴근 사진" beyond the day's list: the photos of
// the cards that show, the reads of a worker's card on the day (the read
// history), and the deletion of an arrival or departure.  Values are bound
// parameters; the terminal reads come from the member database's views.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "remote/connection.h"

namespace pomini::daily {

struct DayPhotos {
    QByteArray in;   // pliwdinpic
    QByteArray out;  // plowdoutpic
    QByteArray reg;  // lpphoto
};

// One read of the history, as TermRead finds it again.
struct HistoryRead {
    QString time;  // "yyyy-MM-dd HH:mm:ss"
    QString card;
    QString ident;
    QByteArray pic;
};

// The worker of a card and the read that made his row.
struct DayRowKey {
    QString mid;
    QString comcode;
    QString date;
    QString scode;
    QString juno;
};

// The read whose check state a deletion clears ("예(Y)"): the card of the
// row (or the worker's), the row's time, and for a read without a card the
// identifiers that name the worker (his card, his number without "-").
struct ClearedRead {
    QString card;
    QString time;  // "yyyy-MM-dd HH:mm:ss"
    QStringList idents;
};

class BWDayStore {
public:
    // Terminal reads come from the member database's views of them
    // (term_plrfin, term_plrfout), which keep to the session's member and
    // scope; the link name is not used.
    BWDayStore(remote::Connection& connection, const QString& /*termLink*/)
        : m_connection(connection) {}

    // The three photos of the given workers' rows of the site-day, by number.
    QHash<QString, DayPhotos> photos(const QString& mid, const QString& comcode,
                                     const QString& date, const QString& scode,
                                     const QStringList& junos);

    // The reads of card `card` at the site on the date (arrivals or
    // departures), duplicates removed, by time.  For a read without a card
    // ("ZZZZZZZZ") only those whose remark names this worker: field 7 "M" with
    // his card `rfcode` in field 6, or "J" with his number without "-".
    std::vector<HistoryRead> history(const QString& mid, const QString& scode,
                                     const QString& date, bool arrival, const QString& card,
                                     const QString& rfcode, const QString& junoBare);

    // "사진삭제" of the arrival: with a departure the arrival at the site is
    // emptied (time, photo, card, the hand-set stamp) and waits for its
    // minutes, else the arrival row is removed.  With `cleared` the read is
    // set unchecked, so that the next preparation takes it again.  One
    // transaction, the read last.
    void removeArrival(const DayRowKey& row, bool hasDeparture, const ClearedRead* cleared);
    // "사진삭제" of the departure: the day's departure row goes; with an
    // arrival time the minutes of all the worker's rows of the date wait,
    // else the arrival row at the site goes too (the rows at other sites
    // wait for their minutes).  `cleared` as above.
    void removeDeparture(const DayRowKey& row, bool hasArrival, const ClearedRead* cleared);

private:
    remote::Statement clearRead(const DayRowKey& row, bool arrival, const ClearedRead& read) const;

    remote::Connection& m_connection;
};

}  // namespace pomini::daily
