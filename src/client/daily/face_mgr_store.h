#pragma once
// The SQL of the face-recognition enrolment: the workers, their registered
// photo, their terminal reads of a period (pomini_term_worker_reads), their
// reference photos (the view face_minigface), enrolling, removing, the
// registered photo taken from a reference photo, and the rows a reset marks.
// Values are bound parameters.
#include <QByteArray>
#include <QString>

#include "remote/client_config.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::daily {

// Which workers the list holds.
struct FaceWorkerFilter {
    QString comcode;        // gsEcode
    QString onlyScode;      // a site-bound user's site, else empty
    bool closed = false;    // "마감 근로자": closed workers (laboruse "1") only
    bool faceOnly = false;  // workers of face-recognition sites (syschk "2") only
};

// One read or reference photo as a thumbnail knows it.
struct FaceRead {
    QString site;  // the read's site (reads) or the reference's site
    QString card;
    QString time;  // "yyyy-MM-dd hh:mm:ss"
    QString date;  // "yyyyMMdd"
    QString kind;  // "I" arrival, "O" departure
    QString key;   // field 6 of a face-tablet read's remark, else empty
};

class FaceMgrStore {
public:
    FaceMgrStore(remote::Connection& connection, remote::Connection& base,
                 remote::ClientConfig config)
        : m_connection(connection), m_base(base), m_config(std::move(config)) {}

    // The face database's address from its host name (empty when unknown).
    QString faceDbAddress(remote::DataSet& set);

    // lname, ljuno, lscode, sname, rfcode, syschk of the company's workers.
    bool openWorkers(remote::DataSet& set, const QString& mid, const FaceWorkerFilter& filter);
    // lpphoto of the worker's registered photo (no row when none).
    bool openRegisteredPhoto(remote::DataSet& set, const QString& mid, const QString& comcode,
                             const QString& juno);
    // kind, card, site, nal, at (text), key, pic of the worker's reads from
    // `from` to `to` ("yyyyMMdd", inclusive): his card's reads at his site
    // (matched up to the first "_") and, at a face site, his face-tablet reads.
    bool openReads(remote::DataSet& set, const QString& mid, const QString& scode,
                   const QString& card, const QString& juno, bool faceSite, const QString& from,
                   const QString& to);
    // lfscode, lffcode, lfnal, lfgubun, at (text), lfpic of his reference photos.
    bool openReferences(remote::DataSet& set, const QString& mid, const QString& scode,
                        const QString& juno);
    // 1 written, 0 enrolled already, -1 no such read of the worker.
    int enrol(const QString& mid, const QString& comcode, const QString& juno, const QString& scode,
              const FaceRead& read);
    // Rows removed.
    qint64 removeReference(const QString& mid, const QString& scode, const QString& juno,
                           const FaceRead& ref);
    // The reference photo becomes the registered photo (a row is made when the
    // worker has none).  Rows written.
    qint64 saveRegisteredPhoto(const QString& mid, const QString& comcode, const QString& juno,
                               const QString& scode, const FaceRead& ref);
    // After an accepted reset: the worker's rows get an empty flag, stamped now.
    void markReset(const QString& mid, const QString& scode, const QString& juno);

private:
    remote::Connection& m_connection;
    remote::Connection& m_base;  // the directory's reads
    remote::ClientConfig m_config;
};

}  // namespace pomini::daily
