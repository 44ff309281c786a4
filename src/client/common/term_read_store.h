#pragma once
// One terminal read (plrfin arrival or plrfout departure, in the terminal
// database, seen through the member database's views term_plrfin and
// term_plrfout) as the screens that put reads on a worker's day
// find it again, and the changes they make with it: the read's time and photo
// as a worker's arrival or departure, its check state, and its move between
// arrival and departure.  A read is matched exactly: member, site, date, time,
// card, and for a read without a card ("ZZZZZZZZ") the identifier of its 6th
// remark field.  Values are bound parameters.
#include <QString>
#include <stdexcept>

#include "remote/connection.h"

namespace pomini::ui {

inline const QString kCardless = QStringLiteral("ZZZZZZZZ");
inline const QString kMsgReadGone =
    QStringLiteral("선택한 카드기록을 찾을 수 없습니다. 다시 조회하세요.");

struct TermRead {
    bool arrival = true;  // plrfin, else plrfout
    QString date;         // plinal / plonal "yyyyMMdd"
    QString time;         // "yyyy-MM-dd HH:mm:ss"
    QString card;         // as read; "ZZZZZZZZ" without a card
    QString ident;        // 6th remark field of a read without a card, else empty
};

// The worker a read is put on.
struct DayWorker {
    QString juno;
    QString sucode;
    QString ccode;
    QString ocode;
};

// The read was not there any more: nothing was written.
class ReadGoneError : public std::runtime_error {
public:
    ReadGoneError() : std::runtime_error("terminal read gone") {}
};

class TermReadStore {
public:
    // The reads are reached through the member database's views of the
    // terminal database (term_plrfin, term_plrfout, term_plrfchange), which
    // keep to the session's member and scope; the link name is not used.
    TermReadStore(remote::Connection& connection, const QString& /*termLink*/)
        : m_connection(connection) {}

    // Puts the read's time, photo, card and stored time on the worker's day at
    // site `scode` as his arrival (`asArrival`) or departure, whatever the
    // read's own kind: the arrival row there is written or made, a departure
    // also makes a bare arrival row when there is none; the row is stamped as
    // set by a user (the day preparation keeps it), and the read is marked
    // "3".  Minutes are computed again: of that arrival row, or for a
    // departure of all the worker's arrival rows of the date (every site).
    // One transaction; the mark runs last.  ReadGoneError when the read is
    // not there; raises the remote errors.
    void putOnDay(const QString& mid, const QString& comcode, const QString& scode,
                  const TermRead& read, const DayWorker& worker, bool asArrival);

    // Sets the read's check state ("2" checked, "" not checked, "" also makes
    // the day preparation take it again).  The number of reads changed.
    qint64 setCheck(const QString& mid, const QString& scode, const TermRead& read,
                    const QString& state);

    // Moves the read to the other table with an empty check state, logging it
    // in plrfchange ("I" it was an arrival, "O" a departure) under `user`:
    // one statement in the terminal database.  ReadGoneError when it is gone.
    void move(const QString& mid, const QString& user, const QString& scode, const TermRead& read);

private:
    remote::Connection& m_connection;
};

// True for the database's "read gone" refusal inside a batch.
bool fbReadGone(const std::exception& error);

}  // namespace pomini::ui
