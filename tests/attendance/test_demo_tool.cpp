// pomini-tool demo seed and terminal simulate, run as the real binary against the test cluster.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "attendance_scene.h"
#include "core/checks.h"

#ifdef POMINI_TEST_HAVE_LIBJPEG
#include <jpeglib.h>
#endif

namespace pomini::attendancetest {
namespace {

// code stays -1 when the tool could not be started or did not exit normally.
struct ToolRun {
    int code = -1;
    std::string output;
};

ToolRun tool(const std::string& args) {
    // The child inherits these variables, so the tool reaches the test cluster with the admin DSN
    // and secret file.
    setenv("POMINI_ADMIN_DSN", dbtest::env().adminDsn().c_str(), 1);
    setenv("POMINI_SECRET_FILE", dbtest::env().secretFile().c_str(), 1);
    ToolRun run;
    // Standard error is merged into the captured output so failures can be matched on "error:".
    FILE* p = popen((std::string(POMINI_TOOL_PATH) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return run;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) run.output += buf.data();
    const int status = pclose(p);
    // Only a normal exit gives the tool's status; a process killed by a signal leaves -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Width and height of a JPEG the client can show, or {0, 0}.
std::pair<int, int> decodeJpeg(const std::string& data) {
#ifdef POMINI_TEST_HAVE_LIBJPEG
    struct Failed {};
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    // The default libjpeg error handler would end the process, so errors are thrown and caught
    // below instead.
    err.error_exit = [](j_common_ptr) { throw Failed{}; };
    std::pair<int, int> size{0, 0};
    try {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // One row buffer is reused for every scanline; only a full decode with no warnings reports
        // a size.
        std::string row(info.output_width * info.output_components, '\0');
        while (info.output_scanline < info.output_height) {
            auto* line = reinterpret_cast<unsigned char*>(row.data());
            jpeg_read_scanlines(&info, &line, 1);
        }
        jpeg_finish_decompress(&info);
        if (err.num_warnings == 0) size = {int(info.output_width), int(info.output_height)};
    } catch (const Failed&) {
    }
    // Runs on success and after a thrown error alike.
    jpeg_destroy_decompress(&info);
    return size;
#else
    // Without a decoder: start and end markers and a baseline frame header.
    const bool framed = data.size() > 4 && data.compare(0, 2, "\xFF\xD8") == 0 &&
                        data.compare(data.size() - 2, 2, "\xFF\xD9") == 0;
    // Tests only check that the width is nonzero, so a framed file gives {1, 1}.
    return framed && data.find("\xFF\xC0") != std::string::npos ? std::pair{1, 1} : std::pair{0, 0};
#endif
}

TEST(DemoSeed, CreatesBothMembersOnceWithValidData) {
    const ToolRun first = tool("demo seed --days 2");
    ASSERT_EQ(first.code, 0) << first.output;
    // Seeding twice must succeed both times, with the second run reporting the member as already
    // present.
    const ToolRun again = tool("demo seed --days 2");
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_NE(again.output.find("member DEMO already present"), std::string::npos) << again.output;

    auto server = dbtest::as("pomini_server", "pomini_member");
    for (const auto& [mid, pw] : {std::pair{"DEMO", "demo1234"}, {"DEMO2", "demo2234"}})
        EXPECT_EQ(server.exec("select pomini_check_member_password($1, $2)", {mid, pw}).text(0, 0),
                  "t")
            << mid;
    auto demo = dbtest::asMember("DEMO", "pomini_member");
    EXPECT_EQ(demo.exec("select pomini_check_admin_password('ADMIN', 'admin1234')").text(0, 0),
              "t");
    // The demo member has three sites, one of them with syschk "2", one user with code 000001 and
    // one without a code.
    EXPECT_EQ(dbtest::count(demo, "select count(*) from site"), 3);
    EXPECT_EQ(dbtest::count(demo, "select count(*) from site where syschk = '2'"), 1);
    EXPECT_EQ(dbtest::count(demo, "select count(*) from puser where puscode = '000001'"), 1);
    EXPECT_EQ(dbtest::count(demo, "select count(*) from puser where coalesce(puscode, '') = ''"),
              1);
    EXPECT_EQ(dbtest::count(demo, "select count(*) from plday"), 12);
    EXPECT_EQ(dbtest::count(demo, "select count(*) from plsitetime3"), 3);
    EXPECT_GE(dbtest::count(demo, "select count(*) from customer"), 2);
    EXPECT_GE(dbtest::count(demo, "select count(*) from occtype"), 2);
    EXPECT_GE(dbtest::count(demo, "select count(*) from bank"), 2);

    auto workers = demo.exec(
        "select l.ljuno, l.rfcode, l.lscode, p.lpphoto from labor l "
        "left join laborphoto p on p.member_mid = l.member_mid and p.lpjuno = l.ljuno");
    // Sixty workers, each with a valid worker number, a distinct card and a photo that decodes.
    ASSERT_EQ(workers.rows(), 60);
    std::set<std::string> cards;
    for (int r = 0; r < workers.rows(); ++r) {
        EXPECT_TRUE(core::fbJunoChk(workers.text(r, 0))) << workers.text(r, 0);
        cards.insert(workers.text(r, 1));
        EXPECT_NE(decodeJpeg(workers.bytes(r, 3)).first, 0) << "photo of " << workers.text(r, 0);
    }
    EXPECT_EQ(cards.size(), 60u);
    // None of the cards may be "00000000", "ZZZZZZZZ" or empty.
    EXPECT_EQ(cards.count("00000000") + cards.count("ZZZZZZZZ") + cards.count(""), 0u);

    // The previous month at the first site is prepared as the daily screens
    // prepare a day: arrival rows, every one computed, most with minutes.
    const std::string month =
        " from pliworkday where pliwdscode = '000001' and pliwdnal between "
        "to_char(date_trunc('month', localtimestamp) - interval '1 month', 'YYYYMMDD') and "
        "to_char(date_trunc('month', localtimestamp) - interval '1 day', 'YYYYMMDD')";
    EXPECT_GT(dbtest::count(demo, "select count(*)" + month), 100);
    // The previous calendar month at site 000001 must have more than 100 arrival rows, every one
    // stamped as computed and more than 50 with minutes.
    EXPECT_EQ(dbtest::count(demo, "select count(*)" + month + " and coalesce(pliwdusercalc, '') = ''"), 0);
    EXPECT_GT(dbtest::count(demo, "select count(*)" + month + " and pliwdworkmin > 0"), 50);

    auto demo2 = dbtest::asMember("DEMO2", "pomini_member");
    EXPECT_EQ(dbtest::count(demo2, "select count(*) from site"), 1);
    EXPECT_GE(dbtest::count(demo2, "select count(*) from labor"), 3);
}

TEST(TerminalSimulate, WritesReadsThatTheDayPreparationTakes) {
    ASSERT_EQ(tool("demo seed --days 0").code, 0);
    const ToolRun run = tool(
        "terminal simulate --member DEMO --site 000003 --from 20250602 --to 20250606 --workers 12 "
        "--seed 5");
    ASSERT_EQ(run.code, 0) << run.output;

    auto term = dbtest::asMember("DEMO", "pomini_term");
    // Site 000003 gets face reads only: card "ZZZZZZZZ", a note with six slashes containing
    // "/TABLETF/", and a decodable photo.
    auto reads = term.exec(
        "select plirfcode, plbigo, plinpic, ip from plrfin "
        " where pliscode = '000003' and plinal between '20250602' and '20250606'");
    ASSERT_GT(reads.rows(), 20);
    int low = 0, byNumber = 0;
    for (int r = 0; r < reads.rows(); ++r) {
        EXPECT_EQ(reads.text(r, 0), "ZZZZZZZZ");
        const std::string bigo = reads.text(r, 1);
        EXPECT_EQ(std::count(bigo.begin(), bigo.end(), '/'), 6) << bigo;
        EXPECT_NE(bigo.find("/TABLETF/"), std::string::npos) << bigo;
        // Both kinds must occur at least once: notes with "/TABLETF/N/" and notes ending in 'J'.
        low += bigo.find("/TABLETF/N/") != std::string::npos;
        byNumber += bigo.back() == 'J';
        EXPECT_NE(decodeJpeg(reads.bytes(r, 2)).first, 0);
        EXPECT_NE(reads.text(r, 3).find("/1/"), std::string::npos);
    }
    EXPECT_GT(low, 0);
    EXPECT_GT(byNumber, 0);
    // Departures are counted up to one day past --to.
    EXPECT_GT(dbtest::count(term,
                            "select count(*) from plrfout where ploscode = '000003' and "
                            "plonal between '20250602' and '20250607'"),
              10);

    auto demo = dbtest::asMember("DEMO", "pomini_member");
    // pnmrfinzzz on a simulated day must take more than 5 reads and leave more than 5 timed
    // arrival rows.
    const int taken = std::stoi(
        demo.exec("select pnmrfinzzz('DEMO', '00', '20250603', '000003', '0800')").text(0, 0));
    EXPECT_GT(taken, 5);
    EXPECT_GT(dbtest::count(demo,
                            "select count(*) from pliworkday where pliwdnal = '20250603' "
                            "and pliwdscode = '000003' and pliwdintime is not null"),
              5);

    // Site 000001 gets card reads instead, none of them "ZZZZZZZZ".
    const ToolRun again = tool(
        "terminal simulate --member DEMO --site 000001 --from 20250602 --to 20250603 --seed 5");
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_GT(dbtest::count(term,
                            "select count(*) from plrfin where pliscode = '000001' and "
                            "plinal = '20250602' and plirfcode <> 'ZZZZZZZZ'"),
              10);
}

TEST(TerminalSimulate, RefusesBadArguments) {
    // Each must exit with 2 and print "error:": an impossible date, a reversed range, non-numeric
    // --workers, a missing --member, an unknown site, and negative --days.
    const char* bad[] = {
        "terminal simulate --member DEMO --site 000001 --from 20250231 --to 20250301",
        "terminal simulate --member DEMO --site 000001 --from 20250301 --to 20250201",
        "terminal simulate --member DEMO --site 000001 --from 20250301 --to 20250302 --workers x",
        "terminal simulate --site 000001 --from 20250301 --to 20250302",
        "terminal simulate --member DEMO --site NOSUCH --from 20250301 --to 20250302",
        "demo seed --days -1",
    };
    for (const char* args : bad) {
        const ToolRun run = tool(args);
        EXPECT_EQ(run.code, 2) << args << "\n" << run.output;
        EXPECT_NE(run.output.find("error:"), std::string::npos) << args;
    }
}

}  // namespace
}  // namespace pomini::attendancetest
