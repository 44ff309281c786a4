#pragma once
// The console reporter of the benchmarks with a floor: it keeps each run's
// real time so that the program can print "ratio <name> <value>" afterwards.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace pomini::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration) m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
    // Real time of the first benchmark whose full name starts with `prefix`; 0 when none ran.
    double time(const std::string& prefix) const {
        for (const auto& [name, t] : m_times) {
            if (name.rfind(prefix, 0) == 0) return t;
        }
        return 0.0;
    }
    // Prints "ratio <name> <value>" on a line of its own when both ran.
    void printRatio(const std::string& name, const std::string& over,
                    const std::string& floor) const {
        const double a = time(over), b = time(floor);
        if (a > 0 && b > 0) std::cout << "\nratio " << name << ' ' << a / b << std::endl;
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace pomini::bench
