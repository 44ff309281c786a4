/*
 * Builds the member of the weekly-hours, personal times and personal photos tests.
 * startPersonalTests provisions kMid, and resetRows rebuilds its baseline rows. mainAs logs in as
 * one of its users. addArrival, addDeparture and addRegisteredPhoto write attendance and photo
 * rows, and picture makes the image bytes for them. Timestamps come from stamp and photos from
 * photoParam, so an empty photo is stored as SQL null.
 */
#include "personal_member_test.h"

#include <QBuffer>

#include "common/msgbox.h"

namespace pomini::clienttest {
namespace {

// Copying with an explicit size keeps any zero bytes inside image data, which a plain C-string
// copy would cut off.
std::string bytes(const QByteArray& data) { return std::string(data.constData(), data.size()); }

// An empty array becomes SQL null, so the default photo argument stores no picture.
db::Param photoParam(const QByteArray& data) {
    return data.isEmpty() ? db::Param::null() : db::Param::bytes(bytes(data));
}

// Turns a yyyymmdd day plus hour and minute into a timestamp literal, e.g. ("20260303", 7, 5)
// gives "2026-03-03 07:05:00".
std::string stamp(const char* nal, int hh, int mm) {
    const std::string d(nal);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s-%s-%s %02d:%02d:00", d.substr(0, 4).c_str(),
                  d.substr(4, 2).c_str(), d.substr(6, 2).c_str(), hh, mm);
    return buf;
}

}  // namespace

void PersonalMemberTest::startPersonalTests() {
    startScreenTests();
    m_stack->provisionMember({kMid, kMemberPw, kAdminPw, "월별개인건설"});
}

void PersonalMemberTest::stopPersonalTests() {
    // The message-box handler is cleared before the stack is dropped.
    ui::setMsgBoxHandler({});
    m_stack.reset();
}

void PersonalMemberTest::resetRows() {
    for (const char* table : {"pliworkday", "ploworkday", "laborphoto", "labor", "puser",
                              "pusermulti", "site", "occtype", "plday"}) {
        sql(std::string("delete from ") + table + " where member_mid = $1", {kMid});
    }
    // Every customer row goes except '####', which stays while the other tables are emptied
    // completely.
    sql("delete from customer where member_mid = $1 and ccode <> '####'", {kMid});
    sql("update member set mauthkey = '' where mid = $1", {kMid});
    // The menu opens the monthly screens once this year's holidays exist.
    sql("insert into plday (member_mid, bdyyyymm) values ($1, to_char(now(), 'YYYY') || '01')",
        {kMid});
    sql("insert into site (member_mid, scode, sname, snuse) values "
        "($1, '000001', '강남현장', '0'), ($1, '000002', '부산현장', '0')",
        {kMid});
    sql("insert into customer (member_mid, ccode, cname) values ($1, '0001', '한빛건설')", {kMid});
    sql("insert into occtype (member_mid, ocode, oname) values ($1, '001', '철근공')", {kMid});
    const struct {
        const char* puid;
        const char* name;
        const char* scode;
    } users[] = {{"HEADU", "본사사용자", ""}, {"SITEU", "현장사용자", "000001"}};
    for (const auto& u : users) {
        sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, "
            "pjuno, pustate, puauthkey) values ($1, $2, $3, $4, $5, '00', '0', '0', '1', '')",
            {kMid, u.puid, kUserPw, u.name, u.scode});
    }
    const struct {
        const char* juno;
        const char* name;
    } workers[] = {{kHong, "홍길동"}, {kKim, "김영희"}};
    for (const auto& w : workers) {
        // Both workers are registered at 000001 with the same customer and occupation codes.
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
            "locode) values ($1, '00', $2, $3, '000001', '##########', '0001', '001')",
            {kMid, w.juno, w.name});
    }
}

std::unique_ptr<app::TfrmMain> PersonalMemberTest::mainAs(const QString& uid) {
    // Each login first clears every user's auth key and sets their state to '1', and clears the
    // member's key, so repeated logins in one run start alike.
    sql("update puser set puauthkey = '', pustate = '1' where member_mid = $1", {kMid});
    sql("update member set mauthkey = '' where mid = $1", {kMid});
    LoginSteps steps;
    steps.removeAuthFile = true;
    steps.firstShow = false;
    steps.size = QSize(1400, 900);
    return loginMain(m_stack->config(), m_msg,
                     {QString::fromLatin1(kMid), QString::fromLatin1(kMemberPw), uid,
                      QString::fromLatin1(kUserPw)},
                     steps);
}

void PersonalMemberTest::addArrival(const char* juno, const char* nal, const char* scode, int hh,
                                    int mm, int workMin, const QByteArray& photo,
                                    const char* correctedTime) {
    // Credited minutes below zero are stored as null. The corrected time is passed as given and
    // cast to a timestamp by the database, so it must be a full timestamp string.
    sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
        "pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdinpic, pliwdworkmin, "
        "pliwdintimedir) values ($1, '00', $2, $3, $4, '0000000000', '0001', '001', "
        "$5::timestamp, $6, $7::numeric, $8::timestamp)",
        {kMid, nal, juno, scode, stamp(nal, hh, mm), photoParam(photo),
         workMin < 0 ? db::Param::null() : db::Param(workMin),
         correctedTime ? db::Param(correctedTime) : db::Param::null()});
}

void PersonalMemberTest::addDeparture(const char* juno, const char* nal, int hh, int mm,
                                      const QByteArray& photo) {
    sql("insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime, "
        "plowdoutpic) values ($1, '00', $2, $3, $4::timestamp, $5)",
        {kMid, nal, juno, stamp(nal, hh, mm), photoParam(photo)});
}

void PersonalMemberTest::addRegisteredPhoto(const char* juno, const QByteArray& photo) {
    // The registered photo sits in laborphoto, apart from the photos on arrivals and departures.
    sql("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto) values ($1, '00', $2, $3)",
        {kMid, juno, photoParam(photo)});
}

QByteArray PersonalMemberTest::picture(const char* format, QColor colour) {
    // A 64 × 48 image of one colour, encoded in `format` into an in-memory buffer.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

}  // namespace pomini::clienttest
