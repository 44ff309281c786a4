/*
 * Either borrows a running cluster or owns a private one. When POMINI_PG_ENV is set, its value
 * becomes the env file path and m_state stays empty. Otherwise the constructor makes an mkdtemp
 * folder, starts a cluster there through the script and points envFile() at that folder's pg.env.
 * An empty m_state tells the destructor there is nothing to stop or remove, and copying is deleted
 * so only one object stops the cluster.
 */
#pragma once
// The PostgreSQL cluster a database benchmark runs against: the one named by
// POMINI_PG_ENV, else a private cluster started here and removed on exit.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace pomini::bench {

class BenchCluster {
public:
    BenchCluster() {
        if (const char* e = std::getenv("POMINI_PG_ENV")) {
            m_envFile = e;
            return;
        }
        char dir[] = "/tmp/pomini-bench.XXXXXX";
        if (!mkdtemp(dir)) throw std::runtime_error("no temporary folder");
        m_state = dir;
        m_envFile = m_state + "/pg.env";
        if (shell(std::string(POMINI_PGCLUSTER_SCRIPT) + " start " + m_state + " " + m_envFile +
                  " " + POMINI_TOOL_PATH + " >&2") != 0) {
            // The folder is removed here because a constructor that throws leaves no object, so
            // the destructor will not run for it.
            removeState();
            throw std::runtime_error("could not start a PostgreSQL cluster");
        }
    }
    ~BenchCluster() {
        if (m_state.empty()) return;
        shell(std::string(POMINI_PGCLUSTER_SCRIPT) + " stop " + m_state);
        removeState();
    }
    BenchCluster(const BenchCluster&) = delete;
    BenchCluster& operator=(const BenchCluster&) = delete;

    const std::string& envFile() const { return m_envFile; }

private:
    static int shell(const std::string& command) { return std::system(command.c_str()); }
    void removeState() { shell("rm -rf '" + m_state + "'"); }

    std::string m_state;
    std::string m_envFile;
};

}  // namespace pomini::bench
