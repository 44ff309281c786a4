#pragma once
// The questions of "근로자 얼굴인식율 낮은 자료": the member's face-recognition
// sites, and the face-tablet reads of one of them that the tablet recognised
// with too little certainty, with both photos of a page of reads fetched
// only when its cards show.  Values are bound parameters; the reads come from
// the member database's views of the terminal database.
#include <QByteArray>
#include <QString>
#include <vector>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::daily {

// The site code the reads carry: the code up to its first "_" (the tablets
// of "000003_A" write "000003"), the whole code when it has none.
QString fsReadSiteCode(const QString& scode);

// A worker number as the tablets write it (without "-") as the register
// writes it: 13 digits get their "-" after the sixth; anything else stays.
QString fsJunoWithDash(const QString& number);

// The two photos of one card.
struct LowRatePhotos {
    QByteArray read;         // plinpic of the read
    QByteArray registered;   // lpphoto of the recognised worker
    QString registeredMark;  // lpmflag
};

// One read as the photo query finds it again: kind "I"/"O", date, time
// "YYYY-MM-DD HH24:MI:SS", remark, and the recognised number.
struct LowRateKey {
    QString kind;
    QString date;
    QString time;
    QString bigo;
    QString seekjuno;
};

class LowRateStore {
public:
    // Terminal reads come from the member database's views of them
    // (term_plrfin, term_plrfout), which keep to the session's member and
    // scope; the link name is not used.
    LowRateStore(remote::Connection& connection, const QString& /*termLink*/)
        : m_connection(connection) {}

    // The face-recognition sites in progress (`onlyScode` not null: that one
    // site), by name and code.  False when the open failed.
    bool openSites(remote::DataSet& set, const QString& mid, const QString& onlyScode);

    // The low-recognition reads of site `scode` from `d1` to `d2` ("yyyyMMdd",
    // inclusive), ordered by date and time, without photos.  Columns: kind,
    // pligubn, plinal, plirfcode, plintime, plbigo, seekjuno, seekname,
    // seekljuno, seekper, inputno, inputjuno, inputname, inputljuno, samelabor.
    // Raises the remote errors.
    void openReads(remote::DataSet& set, const QString& mid, const QString& comcode,
                   const QString& scode, const QString& d1, const QString& d2);

    // The photos of `keys` (one entry each, in order; empty bytes where none).
    std::vector<LowRatePhotos> photos(const QString& mid, const QString& comcode,
                                      const QString& scode, const std::vector<LowRateKey>& keys);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::daily
