// The benchmark suite's entry: every case headless, and the console's report with the skinned player's ratio.
#include "Forms.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The console's report, and the real times of the skinned player's two
// cases kept for the ratio that main prints after them (the median when
// repeated, else the last run).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& R : Runs) {
      if (R.run_name.function_name != "BM_LoadSkinnedPlayer" || R.error_occurred) continue;
      if (R.run_type == Run::RT_Aggregate && R.aggregate_name != "median") continue;
      auto& Slot = R.run_name.args == "archive:1" ? Archive : Folder;
      if (R.run_type == Run::RT_Aggregate || !Slot.second) Slot = {R.GetAdjustedRealTime(), R.run_type == Run::RT_Aggregate};
      else Slot.first = R.GetAdjustedRealTime();
    }
  }
  // Time and whether it is a median; 0 when the case did not run.
  std::pair<double, bool> Folder{0, false}, Archive{0, false};
};

}  // namespace

int main(int argc, char** argv) {
  // Headless everywhere; the program started by the screenshot run finds
  // no display either and draws offscreen as it does on a server. SDL's
  // offscreen driver draws with Mesa's software renderer here, so the
  // drawing figures are those of the CPU that runs it.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#ifndef _WIN32
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The console's report as the library gives it (colour on a terminal,
  // counters in columns when asked), unless another format was asked for.
  bool Console = true, Tabular = false;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    if (Arg.rfind("--benchmark_format=", 0) == 0) Console = Arg == "--benchmark_format=console";
    if (Arg.rfind("--benchmark_counters_tabular", 0) == 0)
      Tabular = Arg == "--benchmark_counters_tabular" || Arg == "--benchmark_counters_tabular=true";
  }
  if (!Console) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    const bool Colour = isatty(fileno(stdout)) != 0;
    TRatioReporter Reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(
        (Colour ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None) |
        (Tabular ? benchmark::ConsoleReporter::OO_Tabular : benchmark::ConsoleReporter::OO_None)));
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    if (Reporter.Folder.first > 0 && Reporter.Archive.first > 0)
      std::printf("LoadSkinnedPlayer: the archive takes %.2f times as long as the folder (%.3f / %.3f ms%s)\n",
                  Reporter.Archive.first / Reporter.Folder.first, Reporter.Archive.first,
                  Reporter.Folder.first, Reporter.Archive.second ? ", medians" : "");
  }
  benchmark::Shutdown();
  return 0;
}
