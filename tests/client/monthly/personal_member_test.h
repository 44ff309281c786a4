#pragma once
// A member of its own for the weekly-hours, personal times and personal
// photos tests: two sites, a head-office user and a user bound to the first
// site (neither may see full resident numbers), two workers registered at
// the first site, and March 2026 (the 1st a Sunday) as the month.
#include <QByteArray>
#include <QImage>

#include "screen_kit.h"

namespace pomini::clienttest {

class PersonalMemberTest : public ScreenTest {
    Q_OBJECT

protected:
    static constexpr const char* kMid = "MONP";
    static constexpr const char* kMemberPw = "Monp-Mem1";
    static constexpr const char* kAdminPw = "Monp-Adm1";
    static constexpr const char* kUserPw = "Monp-Usr1";
    static constexpr const char* kHong = "801231-1234567";  // 홍길동, as stored
    static constexpr const char* kKim = "750505-2345678";   // 김영희

    void startPersonalTests();
    void stopPersonalTests();
    // The member's rows as every test starts from them: sites, users, workers,
    // no arrivals, departures or photos.
    void resetRows();
    // A main window of HEADU (head office) or SITEU (bound to site 000001).
    std::unique_ptr<app::TfrmMain> mainAs(const QString& uid);

    // An arrival of `juno` at `scode` on `nal` at hh:mm, with credited
    // minutes (-1: null), a corrected time and a photo when given.
    void addArrival(const char* juno, const char* nal, const char* scode, int hh, int mm,
                    int workMin, const QByteArray& photo = {}, const char* correctedTime = nullptr);
    void addDeparture(const char* juno, const char* nal, int hh, int mm,
                      const QByteArray& photo = {});
    void addRegisteredPhoto(const char* juno, const QByteArray& photo);

    // Photo bytes of a small picture of one colour.
    static QByteArray picture(const char* format, QColor colour);
};

}  // namespace pomini::clienttest
