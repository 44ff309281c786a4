// pnmrfin / pnmrfinzzz / pnmrfauthj through real member logins and the term link.
#include <gtest/gtest.h>

#include <vector>

#include "attendance_scene.h"

namespace pomini::attendancetest {
namespace {

// One terminal read in a parameterised case. A null chk writes the read without a state.
struct ReadSpec {
    char kind;
    const char* time;  // "DD HH:MM" in March 2026
    const char* chk = nullptr;
};

struct SelectCase {
    const char* name;
    std::vector<ReadSpec> reads;
    const char* start;
    const char* arrival;    // "-" no arrival row, "" row without time, else "DD HH:MM"
    const char* departure;  // "-" no departure row, else "DD HH:MM"
};

// Lets gtest print a failing parameter by its case name instead of by its bytes.
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

// Each case runs pnmrfin for 20260310 with the given start. For example, with start 0800 a
// departure at 11 05:40 falls before the 11th's 08:00 start and so counts for the 10th, while 11
// 09:00 falls after it and gives no departure row for the 10th.
const SelectCase kSelectCases[] = {
    {"earliest arrival and latest departure",
     {{'I', "10 07:50"},
      {'I', "10 07:41"},
      {'I', "10 12:00"},
      {'O', "10 17:00"},
      {'O', "10 18:05"}},
     "0800",
     "10 07:41",
     "10 18:05"},
    {"night shift departure after midnight belongs to the day it started",
     {{'I', "10 20:10"}, {'O', "11 05:40"}},
     "0800",
     "10 20:10",
     "11 05:40"},
    {"departure after the next day's start belongs to the next day",
     {{'I', "10 07:50"}, {'O', "11 09:00"}},
     "0800",
     "10 07:50",
     "-"},
    {"departure before the arrival is not the departure",
     {{'I', "10 09:00"}, {'O', "10 08:30"}},
     "0800",
     "10 09:00",
     "-"},
    {"departure without arrival gives a bare arrival row",
     {{'O', "10 17:30"}},
     "0800",
     "",
     "10 17:30"},
    {"departure before the day's start without arrival is the previous day's",
     {{'O', "10 06:00"}},
     "0800",
     "-",
     "-"},
    {"reads a user checked are not taken",
     {{'I', "10 07:30", "2"}, {'I', "10 07:50"}},
     "0800",
     "10 07:50",
     "-"},
    {"terminal states 5 to 8 are pending",
     {{'I', "10 07:30", "7"}, {'O', "10 17:00", "5"}},
     "0800",
     "10 07:30",
     "10 17:00"},
    {"a start time that is not hhmm counts as midnight",
     {{'I', "10 20:00"}, {'O', "11 02:00"}},
     "8:00",
     "10 20:00",
     "-"},
};

// Runs once for each entry of kSelectCases, each time in a fresh Scene, so every case gets its own
// random site.
class ReadSelection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(ReadSelection, ArrivalAndDepartureOfTheDay) {
    const auto& c = GetParam();
    Scene scene;
    const std::string card = Scene::newCard();
    const std::string juno = scene.worker(card);
    for (const auto& r : c.reads)
        scene.read(r.kind, card, r.time, r.chk ? std::optional<std::string>(r.chk) : std::nullopt);
    scene.prepare("pnmrfin", "20260310", c.start);

    const auto arrival = scene.arrival(juno);
    if (std::string(c.arrival) == "-") {
        EXPECT_FALSE(arrival.has_value());
    } else {
        ASSERT_TRUE(arrival.has_value());
        // An empty expected arrival means a row whose time is null, read back as "".
        EXPECT_EQ(*arrival, *c.arrival ? at(c.arrival) : "");
    }
    const auto departure = scene.departure(juno);
    if (std::string(c.departure) == "-") {
        EXPECT_FALSE(departure.has_value());
    } else {
        ASSERT_TRUE(departure.has_value());
        EXPECT_EQ(*departure, at(c.departure));
    }
    // Only a timed arrival is checked for its copied photo, card (pliwdtime1) and the worker's
    // codes from Scene::worker.
    if (*c.arrival && std::string(c.arrival) != "-") {
        auto row = scene.member().exec(
            "select pliwdinpic, pliwdtime1, pliwdsucode, pliwdccode, pliwdocode, pliwdusercalc "
            "from pliworkday where member_mid = $1 and pliwdjuno = $2",
            {scene.mid(), juno});
        EXPECT_EQ(row.bytes(0, 0), Scene::photoOf('I', c.arrival));
        EXPECT_EQ(row.text(0, 1), card);
        EXPECT_EQ(row.text(0, 2), "##########");
        EXPECT_EQ(row.text(0, 3), "0001");
        EXPECT_EQ(row.text(0, 4), "002");
        EXPECT_TRUE(row.isNull(0, 5)) << "a new arrival waits to be computed";
    }
    // The departure row must carry the chosen read's photo and the card in plowdtime2.
    if (std::string(c.departure) != "-") {
        auto row = scene.member().exec(
            "select plowdoutpic, plowdtime2 from ploworkday where member_mid = $1 and plowdjuno = "
            "$2",
            {scene.mid(), juno});
        EXPECT_EQ(row.bytes(0, 0), Scene::photoOf('O', c.departure));
        EXPECT_EQ(row.text(0, 1), card);
    }
}

INSTANTIATE_TEST_SUITE_P(Pnmrfin, ReadSelection, ::testing::ValuesIn(kSelectCases));

// Takes one snapshot of the site's day: the arrival rows and the departure rows of the same
// workers, as JSON text sorted and joined by newlines, so two snapshots can be compared exactly.
std::string dayRows(Scene& scene) {
    auto r = scene.member().exec(
        "select string_agg(t, E'\\n' order by t) from ("
        " select row_to_json(p)::text t from pliworkday p where member_mid = $1 and pliwdscode = $2"
        " union all"
        " select row_to_json(o)::text from ploworkday o where member_mid = $1 and plowdjuno in"
        "  (select pliwdjuno from pliworkday where member_mid = $1 and pliwdscode = $2)) s",
        {scene.mid(), scene.site()});
    return r.text(0, 0);
}

TEST(Pnmrfin, SecondCallChangesNothing) {
    Scene scene;
    const std::string a = Scene::newCard(), b = Scene::newCard(), stranger = Scene::newCard();
    const std::string juno_a = scene.worker(a);
    const std::string juno_b = scene.worker(b);
    scene.read('I', a, "10 07:40");
    scene.read('I', a, "10 07:42");
    scene.read('O', a, "10 18:00");
    scene.read('I', b, "10 08:20");
    scene.read('I', stranger, "10 07:55");

    // 4 counts the reads of registered cards, which all get state 1: a's two arrivals, a's
    // departure and b's arrival. The stranger's card has no worker, so its read stays null.
    EXPECT_EQ(scene.prepare(), 4);
    // Each worker's row has the photo of his own chosen read, with reads not
    // taken (a's second, the stranger's) among those fetched.
    const auto photo = [&](const char* sql, const std::string& juno) {
        return scene.member().exec(sql, {scene.mid(), juno}).bytes(0, 0);
    };
    const char* inPic = "select pliwdinpic from pliworkday where member_mid = $1 and pliwdjuno = $2";
    EXPECT_EQ(photo(inPic, juno_a), Scene::photoOf('I', "10 07:40"));
    EXPECT_EQ(photo(inPic, juno_b), Scene::photoOf('I', "10 08:20"));
    EXPECT_EQ(photo("select plowdoutpic from ploworkday where member_mid = $1 and plowdjuno = $2",
                    juno_a),
              Scene::photoOf('O', "10 18:00"));
    const std::string rows = dayRows(scene);
    const std::string states = scene.states();
    EXPECT_EQ(states, "I 10 07:40=1\nI 10 07:42=1\nI 10 07:55=null\nI 10 08:20=1\nO 10 18:00=1\n");

    // A second run takes nothing and leaves both rows and states byte-for-byte unchanged.
    EXPECT_EQ(scene.prepare(), 0);
    EXPECT_EQ(dayRows(scene), rows);
    EXPECT_EQ(scene.states(), states);
}

TEST(Pnmrfin, LaterReadsUpdateTheDayAndResetItsMinutes) {
    Scene scene;
    const std::string card = Scene::newCard();
    const std::string juno = scene.worker(card);
    scene.read('I', card, "10 07:50");
    scene.read('O', card, "10 17:00");
    // The update below marks the day as already computed, with 480 minutes and a user stamp.
    scene.prepare();
    scene.member().exec(
        "update pliworkday set pliwdworkmin = 480, pliwdregcalc = now(), "
        "pliwdusercalc = 'U1' where member_mid = $1 and pliwdjuno = $2",
        {scene.mid(), juno});

    scene.read('I', card, "10 07:30");  // uploaded late by the terminal
    scene.read('O', card, "10 19:10");
    // Both new reads are taken: the earlier arrival replaces 07:50 and the later departure
    // replaces 17:00, and the computed minutes go back to 0 with the user stamp cleared.
    EXPECT_EQ(scene.prepare(), 2);
    EXPECT_EQ(scene.arrival(juno), at("10 07:30"));
    EXPECT_EQ(scene.departure(juno), at("10 19:10"));
    auto r = scene.member().exec(
        "select pliwdworkmin::text, pliwdusercalc is null from pliworkday where member_mid = $1 "
        "and pliwdjuno = $2",
        {scene.mid(), juno});
    EXPECT_EQ(r.text(0, 0), "0");
    EXPECT_EQ(r.text(0, 1), "t");
}

TEST(Pnmrfin, UnregisteredCardIsAttachedOnceRegistered) {
    Scene scene;
    const std::string card = Scene::newCard();
    scene.read('I', card, "10 07:55");
    scene.read('O', card, "10 17:10", "6");

    // No worker holds the card yet, so nothing is taken; the arrival stays null and the departure
    // keeps its pending state 6.
    EXPECT_EQ(scene.prepare(), 0);
    EXPECT_EQ(scene.states(), "I 10 07:55=null\nO 10 17:10=6\n");

    const std::string juno = scene.worker(card);
    // Once the card is registered, both waiting reads are taken and set to 1.
    EXPECT_EQ(scene.prepare(), 2);
    EXPECT_EQ(scene.arrival(juno), at("10 07:55"));
    EXPECT_EQ(scene.departure(juno), at("10 17:10"));
    EXPECT_EQ(scene.states(), "I 10 07:55=1\nO 10 17:10=1\n");
}

TEST(Pnmrfin, ChosenAndClearedReadsAreRespected) {
    Scene scene;
    const std::string card = Scene::newCard();
    const std::string juno = scene.worker(card);
    scene.read('I', card, "10 07:50");
    scene.read('I', card, "10 08:10");
    scene.prepare();
    ASSERT_EQ(scene.arrival(juno), at("10 07:50"));

    // The user picks the 08:10 read as the arrival (daily photo screen).
    auto& m = scene.member();
    // The arrival row and the read's state 3 are changed by hand, as that screen would.
    m.exec(
        "update pliworkday set pliwdintime = $3, pliwdinpic = $4 where member_mid = $1 "
        "and pliwdjuno = $2",
        {scene.mid(), juno, at("10 08:10"), db::Param::bytes(Scene::photoOf('I', "10 08:10"))});
    scene.term().exec(
        "update plrfin set plichk = '3' where member_mid = $1 and pliscode = $2 "
        "and plintime = $3",
        {scene.mid(), scene.site(), at("10 08:10")});
    scene.read('I', card, "10 07:30");  // an earlier read arriving afterwards
    // The late 07:30 read is taken (counted 1) but does not replace the chosen 08:10 arrival.
    EXPECT_EQ(scene.prepare(), 1);
    EXPECT_EQ(scene.arrival(juno), at("10 08:10")) << "the chosen arrival stays";

    // Deleted with "yes": the read is cleared and comes back with the next query.
    scene.term().exec(
        "update plrfin set plichk = '' where member_mid = $1 and pliscode = $2 "
        "and plintime = $3",
        {scene.mid(), scene.site(), at("10 08:10")});
    m.exec("delete from pliworkday where member_mid = $1 and pliwdjuno = $2", {scene.mid(), juno});
    // Only the cleared read is fetched again: 07:50 and 07:30 already have state 1. It is also the
    // only candidate, so it becomes the arrival.
    EXPECT_EQ(scene.prepare(), 1);
    EXPECT_EQ(scene.arrival(juno), at("10 08:10"));

    // Deleted with "no": the read keeps its state and does not come back.
    m.exec("delete from pliworkday where member_mid = $1 and pliwdjuno = $2", {scene.mid(), juno});
    // Now every read has state 1, so nothing is taken and no arrival row comes back.
    EXPECT_EQ(scene.prepare(), 0);
    EXPECT_FALSE(scene.arrival(juno).has_value());
}

TEST(Pnmrfin, ChosenDepartureStays) {
    Scene scene;
    const std::string card = Scene::newCard();
    const std::string juno = scene.worker(card);
    scene.read('I', card, "10 07:50");
    scene.read('O', card, "10 17:00", "3");  // chosen by the user
    scene.read('O', card, "10 16:00");
    // A departure row already holds the chosen 17:00 read before preparation runs.
    scene.member().exec(
        "insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime) "
        "values ($1, '00', '20260310', $2, $3)",
        {scene.mid(), juno, at("10 17:00")});
    scene.read('O', card, "10 18:30");
    scene.prepare();
    EXPECT_EQ(scene.departure(juno), at("10 17:00"));
    // The 16:00 and 18:30 reads are taken and set to 1, while the chosen read keeps 3 and the
    // departure stays 17:00.
    EXPECT_EQ(scene.states(), "I 10 07:50=1\nO 10 16:00=1\nO 10 17:00=3\nO 10 18:30=1\n");
}

TEST(Pnmrfinzzz, FaceReadsAttachByCardAndByWorkerNumber) {
    Scene scene("MEMA", "2");
    const std::string card1 = Scene::newCard(), card2 = Scene::newCard();
    const std::string w1 = scene.worker(card1);
    const std::string w2 = scene.worker(card2);
    // Face reads name a worker by number without its hyphen, the character at index 6.
    std::string w2plain = w2;
    w2plain.erase(6, 1);
    scene.read('I', card1, "10 07:10");
    // Face reads use the card "ZZZZZZZZ" and a slash-separated note. Its sixth field holds a card
    // when the note ends in /M and a plain worker number when it ends in /J.
    scene.read('I', "ZZZZZZZZ", "10 07:40", std::nullopt,
               "TAB01/TABLETF/Y/0000000000000/95.0/" + card1 + "/M");
    scene.read('I', "ZZZZZZZZ", "10 07:45", std::nullopt,
               "TAB01/TABLETF/N/1234567890123/52.5/" + w2plain + "/J");
    scene.read('O', "ZZZZZZZZ", "10 17:00", std::nullopt,
               "TAB01/TABLETF/Y/" + w2plain + "/91.0/" + w2plain + "/J");
    // A worker number no worker has: the read is never taken and keeps a null state.
    scene.read('I', "ZZZZZZZZ", "10 07:46", std::nullopt, "TAB01/TABLETF/Y/x/90.0/NOBODY99/M");

    // pnmrfin takes only the card read at 07:10. pnmrfinzzz then takes the three face reads of
    // registered workers, the /N/ read included, and a second call takes none.
    EXPECT_EQ(scene.prepare("pnmrfin"), 1) << "card reads only";
    EXPECT_EQ(scene.prepare("pnmrfinzzz"), 3) << "face reads of registered workers only";
    EXPECT_EQ(scene.prepare("pnmrfinzzz"), 0);

    EXPECT_EQ(scene.arrival(w1), at("10 07:10")) << "the earlier card read stays the arrival";
    EXPECT_EQ(scene.arrival(w2), at("10 07:45"));
    EXPECT_EQ(scene.departure(w2), at("10 17:00"));
    auto r = scene.member().exec(
        "select pliwdtime1 from pliworkday where member_mid = $1 and pliwdjuno = $2",
        {scene.mid(), w2});
    // The arrival row built from a face read records "ZZZZZZZZ" as its card.
    EXPECT_EQ(r.text(0, 0), "ZZZZZZZZ");
    EXPECT_EQ(scene.states(),
              "I 10 07:10=1\nI 10 07:40=1\nI 10 07:45=1\nI 10 07:46=null\nO 10 17:00=1\n");
}

TEST(Pnmrfauthj, PublishesTheWorkersOfAFaceSite) {
    Scene face("MEMA", "2");
    const std::string card = Scene::newCard();
    const std::string w1 = face.worker(card);
    // A worker with no card, then a closed worker (laboruse "1"). The results show two workers
    // published, the carded one among them.
    face.worker("");
    face.worker(Scene::newCard(), "1");  // closed
    auto call = [](Scene& s, const std::string& address) {
        return s.member()
            .exec("select pnmrfauthj($1, '00', $2, $3)", {s.mid(), s.site(), address})
            .text(0, 0);
    };
    EXPECT_EQ(call(face, "10.0.0.8"), "2");
    // A second call returns the same count and leaves the stored address as the new one, so the
    // set is replaced rather than added to.
    EXPECT_EQ(call(face, "10.0.0.9"), "2") << "replaced, not added";
    auto r = face.term().exec(
        "select (select dbaddress from plfacesite where member_mid = $1 and pliscode = $2), "
        "       (select count(*) from plfaceauth where member_mid = $1 and pliscode = $2), "
        "       (select rfcode from plfaceauth where member_mid = $1 and pliscode = $2 and juno = "
        "$3)",
        {face.mid(), face.site(), w1.substr(0, 6) + w1.substr(7)});
    EXPECT_EQ(r.text(0, 0), "10.0.0.9");
    EXPECT_EQ(r.text(0, 1), "2");
    EXPECT_EQ(r.text(0, 2), card);

    // A default Scene has syschk "1", so pnmrfauthj publishes nothing there.
    Scene cards;
    EXPECT_EQ(call(cards, "10.0.0.8"), "0") << "not a face-recognition site";
}

TEST(DayPreparation, BadInput) {
    Scene scene;
    EXPECT_EQ(scene.prepare("pnmrfin", "20260310", "0800"), 0);
    auto& m = scene.member();
    // An empty site code is accepted and takes nothing.
    EXPECT_EQ(m.exec("select pnmrfin($1, '00', '20260310', '', '0800')", {scene.mid()}).text(0, 0),
              "0")
        << "a screen without a site";
    // The tests compare the SQLSTATE here: 20260230 is no real date (22008), while "2026-03-10"
    // has the wrong format (22007).
    EXPECT_EQ(
        dbtest::failure(m, "select pnmrfin($1, '00', '20260230', 'X', '0800')", {scene.mid()}),
        "22008");
    EXPECT_EQ(
        dbtest::failure(m, "select pnmrfin($1, '00', '2026-03-10', 'X', '0800')", {scene.mid()}),
        "22007");
    // An empty result means the call succeeded: the quoted text is taken as a site code with no
    // reads.
    EXPECT_EQ(dbtest::failure(
                  m, "select pnmrfin($1, '00', '20260310', 'X''; drop table plrfin; --', '0800')",
                  {scene.mid()}),
              "")
        << "a site code is only ever a value";
}

TEST(DayPreparation, AnotherMembersReadsAreOutOfReach) {
    Scene a("MEMA");
    const std::string card = Scene::newCard();
    a.worker(card);
    a.read('I', card, "10 07:50");
    a.read('O', card, "10 17:50");

    auto b = dbtest::asMember("MEMB", "pomini_member");
    // Member B naming member A's id in any of the three functions fails with 42501 (insufficient
    // privilege).
    for (const char* sql : {"select pnmrfin('MEMA', '00', '20260310', $1, '0800')",
                            "select pnmrfinzzz('MEMA', '00', '20260310', $1, '0800')",
                            "select pnmrfauthj('MEMA', '00', $1, 'x')"})
        EXPECT_EQ(dbtest::failure(b, sql, {a.site()}), "42501") << sql;

    // B holding the same card and naming A's site code sees none of A's reads.
    b.exec(
        "insert into labor (member_mid, lcomcode, ljuno, lname, lscode, rfcode) "
        "values ('MEMB', '00', $1, 'b', $2, $3)",
        {"98" + randomText(4, "0123456789") + "-1234567", a.site(), card});
    // Even with the same card at A's site code, B's own run takes nothing, and A's reads keep
    // their null states.
    EXPECT_EQ(b.exec("select pnmrfin('MEMB', '00', '20260310', $1, '0800')", {a.site()}).text(0, 0),
              "0");
    EXPECT_EQ(dbtest::count(b, "select count(*) from pliworkday where pliwdscode = $1", {a.site()}),
              0);
    EXPECT_EQ(a.states(), "I 10 07:50=null\nO 10 17:50=null\n");
}

}  // namespace
}  // namespace pomini::attendancetest
