#pragma once
// The SQL of the attachment slots: one laboruseradd row per worker and slot.
#include <QString>

#include "remote/connection.h"

namespace pomini::workers {

struct SlotRow {
    QString mid, ecode, juno;
    int seq = 1;           // 1 to 3
    QString fileName;      // lufname
    QString storedName;    // lusendfname
    QString lsecno, ldumy; // copies of the worker's
};

class LaborFileStore {
public:
    explicit LaborFileStore(remote::Connection& connection) : m_connection(connection) {}

    // Writes the slot row (updated when it exists, else inserted), stamped
    // with the server time.
    void saveSlot(const SlotRow& row);
    void removeSlot(const QString& mid, const QString& ecode, const QString& juno, int seq);
    // The server date "yyyymmdd" (the year folder of a new slot).
    QString serverDate();

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::workers
