#pragma once

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

// Prints the runs as usual and keeps each benchmark's times per iteration
// (milliseconds, wall and processor) for the ratios printed after them, under
// the benchmark's name without the "/real_time" of UseRealTime(). A benchmark
// whose work runs in a child process reports that process's processor time as
// the counter kChildCpuMs; it stands for the processor time then, since the
// benchmark's own thread only waits. One that runs its yardstick in turn with
// its own work, so that a slower or faster spell of the machine weighs on
// both alike, reports the yardstick's processor time as kYardstickCpuMs.
class TimeRecorder : public benchmark::ConsoleReporter {
public:
    static constexpr const char* kChildCpuMs = "cpu_ms";
    static constexpr const char* kYardstickCpuMs = "yardstick_cpu_ms";
    struct Times {
        double real = 0;
        double cpu = 0;
        double yardstickCpu = 0; // 0: none run in turn
    };
    std::map<std::string, Times> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string name = r.benchmark_name();
            const std::string realTime = "/real_time";
            if (name.size() > realTime.size() && name.ends_with(realTime))
                name.resize(name.size() - realTime.size());
            const auto child = r.counters.find(kChildCpuMs);
            const auto yardstick = r.counters.find(kYardstickCpuMs);
            ms[name] = {r.GetAdjustedRealTime(),
                        child != r.counters.end() ? double(child->second) : r.GetAdjustedCPUTime(),
                        yardstick != r.counters.end() ? double(yardstick->second) : 0.0};
        }
    }
};

// The yardstick save: `in` parsed once, then written to `out` as plain pugixml
// writes it, on every iteration.
inline void runPlainPugiSave(benchmark::State& state, const std::string& in, const std::string& out)
{
    pugi::xml_document doc;
    doc.load_file(in.c_str(), pugi::parse_default | pugi::parse_comments);
    for (auto _ : state)
        if (!doc.save_file(out.c_str(), "", pugi::format_raw | pugi::format_no_declaration))
            state.SkipWithError("save failed");
}
