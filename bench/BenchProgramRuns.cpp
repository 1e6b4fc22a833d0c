// Benchmarks of the program run as a child process: a screenshot run, and a game folder of many archives.
#include "BenchSupport.h"
#include "DataFiles.h"
#include "SampleWriters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
extern char** environ;
#endif
#include <vector>

using namespace bench;

namespace {

// The whole program as a user starts it: start-up, one frame, the PNG.
void BM_ScreenshotRun(benchmark::State& State) {
  const std::string File = (fs::temp_directory_path() / "kelvarin_bench_run.png").string();
  const std::string Command = std::string("\"") + KELVARIN_BENCH_PROGRAM + "\" --data \"" + DataDir.string() +
                              "\" --screenshot \"" + File + "\" --frames 1";
  for (auto _ : State) {
    if (std::system(Command.c_str()) != 0) {
      State.SkipWithError("the program failed");
      break;
    }
  }
  State.SetLabel("kelvarin --screenshot F.png --frames 1");
  fs::remove(File);
}
BENCHMARK(BM_ScreenshotRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- a game folder of many archives

// A child run of the program: its wall time, its peak resident memory (the
// operating system's accounting of the finished child) and its exit status.
struct TChildRun {
  double Seconds = 0;
  double PeakMiB = 0;
  int Status = -1;
};

TChildRun RunChild(const std::vector<std::string>& Arguments) {
  TChildRun Run;
  const auto Start = std::chrono::steady_clock::now();
#ifndef _WIN32
  std::vector<char*> Argv;
  for (const std::string& A : Arguments) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t Child = 0;
  const int Spawned = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Spawned != 0) return Run;
  int Status = 0;
  rusage Usage{};
  if (wait4(Child, &Status, 0, &Usage) != Child) return Run;
  Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  Run.PeakMiB = static_cast<double>(Usage.ru_maxrss) / 1024;  // KiB
#else
  std::string Command;
  for (const std::string& A : Arguments) Command += "\"" + A + "\" ";
  Run.Status = std::system((Command + ">NUL 2>NUL").c_str());
#endif
  Run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  return Run;
}

double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const std::size_t Half = Values.size() / 2;
  return Values.size() % 2 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

// A game folder as players keep them: the example packs (scripts/make-packs
// from the sample data), or the archives of the folder that
// KELVARIN_BENCH_PACKS names (a game's own, say), linked under different
// names, KELVARIN_BENCH_ARCHIVES of them (1000 by default) in a folder of
// their own ("many"); the packs as they are ("few"); and the files of the
// packs unpacked into a folder, the top archive's copy of each
// ("unpacked"). The player shown is "kelvarin" of the example packs, or
// KELVARIN_BENCH_PLAYER (default "sarge") of the named packs. Made once, in
// a scratch folder.
class TGameFolders : public TScratchFolder {
public:
  static const TGameFolders& Get() {
    static const TGameFolders Made;
    return Made;
  }
  fs::path Few, Many, Unpacked;
  std::string Player, Failure;
  std::size_t Archives = 0, Packs = 0;

private:
  TGameFolders() {
    Root = fs::temp_directory_path() / ("kelvarin_bench_game_" + std::to_string(::getpid()));
    Few = Root / "few", Many = Root / "many", Unpacked = Root / "unpacked";
    fs::create_directories(Few);
    fs::create_directories(Many);
    const char* Given = std::getenv("KELVARIN_BENCH_PACKS");
    if (Given && *Given) {
      const char* Named = std::getenv("KELVARIN_BENCH_PLAYER");
      Player = Named && *Named ? Named : "sarge";
      for (const fs::directory_entry& E : fs::directory_iterator(Given))
        if (E.path().extension() == ".pk3") fs::create_symlink(fs::canonical(E.path()), Few / E.path().filename());
    } else {
      Player = "kelvarin";
      const std::string Command = std::string("\"") + KELVARIN_BENCH_SCRIPTS + "/make-packs\" \"" + DataDir.string() +
                                  "\" \"" + Few.string() + "\" >/dev/null";
      if (std::system(Command.c_str()) != 0) {
        Failure = "scripts/make-packs failed";
        return;
      }
    }
    std::vector<fs::path> Sources;
    for (const fs::directory_entry& E : fs::directory_iterator(Few)) Sources.push_back(E.path());
    std::sort(Sources.begin(), Sources.end());
    Packs = Sources.size();
    if (Sources.empty()) {
      Failure = "no packs";
      return;
    }
    const char* Count = std::getenv("KELVARIN_BENCH_ARCHIVES");
    const std::size_t Wanted = Count && *Count ? std::stoul(Count) : 1000;
    // NNNN-NAME: each round of the packs above the one before, as a game
    // folder filled over the years layers them.
    for (std::size_t Round = 0; Archives < Wanted; ++Round)
      for (const fs::path& Source : Sources) {
        if (Archives == Wanted) break;
        char Prefix[16];
        std::snprintf(Prefix, sizeof Prefix, "%04zu-", Round);
        fs::create_symlink(fs::canonical(Source), Many / (Prefix + Source.filename().string()));
        ++Archives;
      }
    // The files of the packs as the stack finds them, written out.
    TDataFiles Files;
    Files.OnMessage = [](const std::string&) {};
    Files.AddPack(Few.string());
    std::vector<std::string> Folders{""};
    while (!Folders.empty()) {
      const std::string Folder = Folders.back();
      Folders.pop_back();
      for (const std::string& Entry : Files.List(Folder)) {
        const std::string Path = Folder + Entry;
        if (Entry.back() == '/') {
          Folders.push_back(Path);
          continue;
        }
        const auto Found = Files.Find(Path);
        if (!Found || Files.DiskPath(*Found)) continue;  // the archives themselves, loose in the folder
        try {
          sample::WriteFile((Unpacked / Found->Path).string(), Files.Read(*Found));
        } catch (const std::exception&) {
          // an entry the archive refuses is not there either way
        }
      }
    }
  }
};

// The program the child runs start: this build's, or the one that
// KELVARIN_BENCH_PROGRAM names (another build, to compare with).
std::string Program() {
  const char* Other = std::getenv("KELVARIN_BENCH_PROGRAM");
  return Other && *Other ? Other : KELVARIN_BENCH_PROGRAM;
}

std::vector<std::string> ProgramRun(const fs::path& Pack, const std::vector<std::string>& More) {
  std::vector<std::string> Arguments = {Program(), "--data", DataDir.string(), "--pack", Pack.string()};
  Arguments.insert(Arguments.end(), More.begin(), More.end());
  return Arguments;
}

// `kelvarin --pack FOLDER --list-players` (range 0: the packs as they are;
// 1: the folder of many archives) and a one-frame screenshot run of the
// player from it, each as a child process: wall time, and the run's peak
// memory as a counter (the largest of the iterations).
void GameFolderRun(benchmark::State& State, bool Screenshot) {
  const TGameFolders& Game = TGameFolders::Get();
  if (!Game.Failure.empty()) {
    State.SkipWithError(Game.Failure.c_str());
    return;
  }
  const bool Many = State.range(0) == 1;
  const std::string Picture = (Game.Root / "shot.png").string();
  const std::vector<std::string> Arguments =
      ProgramRun(Many ? Game.Many : Game.Few,
                 Screenshot ? std::vector<std::string>{"--player", Game.Player, "--screenshot", Picture, "--frames", "1"}
                            : std::vector<std::string>{"--list-players"});
  double Peak = 0;
  for (auto _ : State) {
    const TChildRun Run = RunChild(Arguments);
    if (Run.Status != 0) {
      State.SkipWithError("the program failed");
      return;
    }
    State.SetIterationTime(Run.Seconds);
    Peak = std::max(Peak, Run.PeakMiB);
  }
  State.counters["peak_MiB"] = Peak;
  State.SetLabel(std::to_string(Many ? Game.Archives : Game.Packs) + " archives, " +
                 (Screenshot ? "--player " + Game.Player + " --screenshot F.png --frames 1" : std::string("--list-players")));
}

void BM_GameFolderListPlayers(benchmark::State& State) { GameFolderRun(State, false); }
BENCHMARK(BM_GameFolderListPlayers)->Arg(0)->Arg(1)->ArgName("many")->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_GameFolderScreenshot(benchmark::State& State) { GameFolderRun(State, true); }
BENCHMARK(BM_GameFolderScreenshot)->Arg(0)->Arg(1)->ArgName("many")->Unit(benchmark::kMillisecond)->UseManualTime();

// A one-frame screenshot run of the player from the packs against the same
// run from the unpacked folder, in the game look (range 0) and the seed
// look (1): each iteration runs both, which first alternating, so that
// both meet the same load. The time shown is the packs' run; the counters
// give the folder's and the median of the iterations' ratios.
void BM_PackedPlayer(benchmark::State& State) {
  const TGameFolders& Game = TGameFolders::Get();
  if (!Game.Failure.empty()) {
    State.SkipWithError(Game.Failure.c_str());
    return;
  }
  const std::string Look = State.range(0) == 0 ? "game" : "seed";
  const std::string Picture = (Game.Root / "shot.png").string();
  const std::vector<std::string> Shot = {"--player", Game.Player, "--look", Look, "--screenshot", Picture, "--frames", "1"};
  const std::vector<std::string> Packed = ProgramRun(Game.Few, Shot), Loose = ProgramRun(Game.Unpacked, Shot);
  std::vector<double> Ratios;
  double Folder = 0;
  bool PackedFirst = false;
  for (auto _ : State) {
    TChildRun A, B;
    if (PackedFirst) {
      A = RunChild(Packed);
      B = RunChild(Loose);
    } else {
      B = RunChild(Loose);
      A = RunChild(Packed);
    }
    PackedFirst = !PackedFirst;
    if (A.Status != 0 || B.Status != 0) {
      State.SkipWithError("the program failed");
      return;
    }
    State.SetIterationTime(A.Seconds);
    Folder += B.Seconds;
    Ratios.push_back(A.Seconds / B.Seconds);
  }
  State.counters["folder_ms"] = Folder * 1000 / static_cast<double>(State.iterations());
  State.counters["ratio"] = Median(Ratios);
  State.SetLabel(std::to_string(Game.Packs) + " archives against them unpacked, --player " + Game.Player + " --look " +
                 Look + ", in turns");
}
BENCHMARK(BM_PackedPlayer)->Arg(0)->Arg(1)->ArgName("seed_look")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
