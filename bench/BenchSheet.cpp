// The contact sheet of the real archives (scripts/real-packs, or the
// folder KELVARIN_BENCH_PACKS names): one --sheet run of every player in
// every skin against one --screenshot run per cell, and the sheet's time
// per cell at half the players and at all of them. Skipped, with the
// reason, where the archives cannot be had.
#include "BenchSupport.h"
#include "DataFiles.h"
#include "SampleWriters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace bench;

namespace {

std::string Quoted(const std::string& Text) { return "'" + Text + "'"; }

// What a command prints on stdout, or nothing when it fails.
std::string Output(const std::string& Command) {
  std::string Text;
  std::FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) return {};
  char Buffer[4096];
  for (std::size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Text.append(Buffer, N);
  return pclose(Pipe) == 0 ? Text : std::string();
}

double Seconds(const std::string& Command, bool& Ok) {
  const auto Start = std::chrono::steady_clock::now();
  Ok = std::system(Command.c_str()) == 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

struct TCell {
  std::string Player, Skin;
};

// The archives, their cells as --list-players gives them, and a folder of
// the players' files unpacked with half of the players beside one with
// all of them, made once in a scratch folder.
class TRealSheet : public TScratchFolder {
public:
  static const TRealSheet& Get() {
    static const TRealSheet Made;
    return Made;
  }
  std::string Packs, Failure;
  std::vector<TCell> Cells;
  fs::path Half, All;
  std::size_t HalfCells = 0;
  std::string Program = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + Quoted(KELVARIN_BENCH_PROGRAM) +
                        " --data " + Quoted(DataDir.string());

private:
  TRealSheet() {
    const char* Given = std::getenv("KELVARIN_BENCH_PACKS");
    Packs = Given && *Given ? Given : Output(std::string(KELVARIN_BENCH_SCRIPTS) + "/real-packs 2>/dev/null");
    while (!Packs.empty() && Packs.back() == '\n') Packs.pop_back();
    if (Packs.empty()) {
      Failure = "no real archives: scripts/real-packs could not fetch them (or set KELVARIN_BENCH_PACKS)";
      return;
    }
    std::istringstream Lines(Output(Program + " --pack " + Quoted(Packs) + " --list-players"));
    std::vector<std::string> Players;
    for (std::string Line; std::getline(Lines, Line);) {
      const std::size_t Skins = Line.find("  skins: "), Models = Line.find("  models: ");
      if (Skins == std::string::npos || Models == std::string::npos) continue;
      const std::string Player = Line.substr(0, Skins);
      Players.push_back(Player);
      std::istringstream Names(Line.substr(Skins + 9, Models - Skins - 9));
      for (std::string Skin; std::getline(Names, Skin, ',');) {
        Skin.erase(0, Skin.find_first_not_of(' '));
        Cells.push_back({Player, Skin});
      }
    }
    if (Cells.empty()) {
      Failure = "the archives hold no player";
      return;
    }
    // models/players/ of the archives written out: every player into All,
    // the first half of them into Half.
    Root = fs::temp_directory_path() / ("kelvarin_bench_sheet_" + std::to_string(::getpid()));
    Half = Root / "half", All = Root / "all";
    TDataFiles Files;
    Files.OnMessage = [](const std::string&) {};
    Files.AddPack(Packs);
    const std::size_t Halfway = Players.size() / 2;
    for (std::size_t I = 0; I < Players.size(); ++I) {
      const std::string Folder = "models/players/" + Players[I] + "/";
      for (const std::string& Entry : Files.List(Folder)) {
        const auto Found = Files.Find(Folder + Entry);
        if (!Found || Entry.back() == '/') continue;
        const std::vector<std::uint8_t> Bytes = Files.Read(*Found);
        sample::WriteFile((All / (Folder + Entry)).string(), Bytes);
        if (I < Halfway) sample::WriteFile((Half / (Folder + Entry)).string(), Bytes);
      }
    }
    for (const TCell& Cell : Cells)
      for (std::size_t I = 0; I < Halfway; ++I) HalfCells += Cell.Player == Players[I];
  }
};

std::string SheetRun(const TRealSheet& Real, const std::string& Pack, const std::string& More = "") {
  return Real.Program + " --pack " + Quoted(Pack) + " --sheet " + Quoted((Real.Root / "sheet.png").string()) + More +
         " >/dev/null 2>&1";
}

// The sheet of every cell against one framed screenshot run per cell of
// the same size, look and time; the ratio is the runs' time over the
// sheet's.
void BM_SheetAgainstScreenshotRuns(benchmark::State& State) {
  const TRealSheet& Real = TRealSheet::Get();
  if (!Real.Failure.empty()) {
    State.SkipWithError(Real.Failure.c_str());
    return;
  }
  double Runs = 0, Sheets = 0;
  for (auto _ : State) {
    bool Ok = true;
    const double Sheet = Seconds(SheetRun(Real, Real.Packs), Ok);
    double PerCell = 0;
    for (const TCell& Cell : Real.Cells) {
      bool Shot = true;
      PerCell += Seconds(Real.Program + " --pack " + Quoted(Real.Packs) + " --player " + Cell.Player + " --skin " +
                             Cell.Skin + " --frame-player --backdrop grey --time 0 --size 192x216 --frames 1" +
                             " --screenshot " + Quoted((Real.Root / "shot.png").string()) + " >/dev/null 2>&1",
                         Shot);
      Ok = Ok && Shot;
    }
    if (!Ok) {
      State.SkipWithError("the program failed");
      return;
    }
    State.SetIterationTime(Sheet);
    Sheets += Sheet;
    Runs += PerCell;
  }
  const double Iterations = static_cast<double>(State.iterations());
  State.counters["cells"] = static_cast<double>(Real.Cells.size());
  State.counters["runs_s"] = Runs / Iterations;
  State.counters["ratio"] = Sheets > 0 ? Runs / Sheets : 0;
  State.SetLabel(std::to_string(Real.Cells.size()) + " cells: one --sheet run against one --screenshot run each");
}
BENCHMARK(BM_SheetAgainstScreenshotRuns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The sheet's time per cell in the seed look (whose every file lies in
// models/players/) at half the players (0) and at all of them (1).
void BM_SheetPerCell(benchmark::State& State) {
  const TRealSheet& Real = TRealSheet::Get();
  if (!Real.Failure.empty()) {
    State.SkipWithError(Real.Failure.c_str());
    return;
  }
  const bool All = State.range(0) == 1;
  const std::size_t Cells = All ? Real.Cells.size() : Real.HalfCells;
  double Total = 0;
  for (auto _ : State) {
    bool Ok = true;
    const double Time = Seconds(SheetRun(Real, (All ? Real.All : Real.Half).string(), " --look seed"), Ok);
    if (!Ok) {
      State.SkipWithError("the program failed");
      return;
    }
    State.SetIterationTime(Time);
    Total += Time;
  }
  State.counters["cells"] = static_cast<double>(Cells);
  State.counters["per_cell_ms"] = Total * 1000 / static_cast<double>(State.iterations()) / static_cast<double>(Cells);
  State.SetLabel(std::to_string(Cells) + " cells, --look seed");
}
BENCHMARK(BM_SheetPerCell)->Arg(0)->Arg(1)->ArgName("all")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
