// `pomini-tool db migrate` treats applied files as history: a changed one stops
// the run before anything is applied.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "db_test_util.h"

namespace pomini::dbtest {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int code = -1;
    std::string output;  // standard output and error
};

ToolRun migrate(const fs::path& migrations) {
    const std::string command = std::string(POMINI_TOOL_PATH) + " db migrate --dsn '" +
                                env().adminDsn() + "' --secret-file '" + env().secretFile() +
                                "' --migrations '" + migrations.string() + "' 2>&1";
    ToolRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) run.output += buf.data();
    const int status = pclose(p);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A private copy of the project's migrations, removed afterwards.
struct MigrationCopy {
    MigrationCopy() {
        dir = fs::temp_directory_path() / ("pomini-migrations-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(POMINI_DEFAULT_DB_DIR, dir, fs::copy_options::recursive);
    }
    ~MigrationCopy() { fs::remove_all(dir); }
    void append(const fs::path& file, const std::string& text) const {
        std::ofstream(dir / file, std::ios::app | std::ios::binary) << text;
    }
    fs::path dir;
};

TEST(MigrateTool, ChangedAppliedFileStopsTheRunAndNothingIsApplied) {
    const MigrationCopy copy;
    const ToolRun same = migrate(copy.dir);
    ASSERT_EQ(same.code, 0) << same.output;

    // A comment counts: the checksum is over the exact bytes. A new file next to
    // it must not be applied either.
    copy.append("member/schema/050_attendance.sql", "-- edited after it was applied\n");
    copy.append("base/schema/999_probe.sql", "create table migrate_probe (x int);\n");
    const ToolRun changed = migrate(copy.dir);
    EXPECT_EQ(changed.code, 2) << changed.output;
    EXPECT_NE(changed.output.find("error: pomini_member: 050_attendance.sql has changed since it "
                                  "was applied; add a new numbered schema file instead"),
              std::string::npos)
        << changed.output;
    EXPECT_EQ(changed.output.find("applied 999_probe"), std::string::npos) << changed.output;
    auto base = admin("pomini_base");
    EXPECT_EQ(count(base, "select count(*) from schema_migrations where name = '999_probe.sql'"),
              0);
    EXPECT_EQ(count(base, "select count(*) from pg_class where relname = 'migrate_probe'"), 0);
}

}  // namespace
}  // namespace pomini::dbtest
