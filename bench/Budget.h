#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// What a user may wait for each action on the largest project the device
// holds (1000 devices, 12 uplink and 2 downlink rules each), in milliseconds
// of wall clock, the way the user meets it.
inline constexpr double kWindowBudgetMs = 100;  // a window opened, or its OK with the checks
inline constexpr double kCommandBudgetMs = 200; // a command-line run, the whole process

// Prints the runs as usual, then the wall time per iteration of each budgeted
// benchmark beside its budget. The figures are for reading: a busy machine
// says more about its neighbours than about the program, so nothing fails.
class BudgetReporter : public benchmark::ConsoleReporter {
public:
    // Benchmark name (without "/real_time") to its action and budget.
    struct Budget {
        std::string action;
        double ms = 0;
    };
    explicit BudgetReporter(std::map<std::string, Budget> budgets)
        : m_budgets(std::move(budgets))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string name = r.benchmark_name();
            const std::string realTime = "/real_time";
            if (name.ends_with(realTime))
                name.resize(name.size() - realTime.size());
            m_wallMs[name] = r.GetAdjustedRealTime();
        }
    }

    void printBudgets() const
    {
        std::printf("\n%-40s %10s %10s\n", "action", "wall ms", "budget ms");
        for (const auto& [name, budget] : m_budgets) {
            const auto wall = m_wallMs.find(name);
            if (wall == m_wallMs.end())
                continue; // a filter left it out, or it failed
            std::printf("%-40s %10.1f %10.0f %s\n", budget.action.c_str(), wall->second, budget.ms,
                        wall->second <= budget.ms ? "within" : "OVER");
        }
    }

private:
    std::map<std::string, Budget> m_budgets;
    std::map<std::string, double> m_wallMs;
};
