// Benchmarks of the program's frame in its own process: plain, with the panel or the overlay, the game look, its PNG.
#include "BenchSupport.h"
#include "Forms.h"
#include "GameLook.h"
#include "InfoOverlay.h"
#include "OpenGL12.h"
#include "Screenshot.h"
#include "TextPanel.h"
#include "FrameUpdate.h"
#include "GameLookPrepare.h"
#include "kelvarin_main.h"

#include "WindowScreenshot.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace bench;

namespace {

// Starts the program once, as its entry does, in the data folder.
bool ProgramStarted() {
  static const bool Started = [] {
    fs::current_path(DataDir);
    Application.Initialize(true);
    Application.OnException = nullptr;
    Application.CreateForm(Form1, TViewerOptions{}, std::make_unique<TLoadContext>(DataDir.string()));
    Form1->FormResize(Form1);
    return Form1->RenderContext != nullptr;
  }();
  return Started;
}

// The program's frame, as the window's: prepare, update, draw.
void DrawFrame(TScene& Scene, TLoadContext& Loading) {
  PrepareGameLook(Scene, Loading, ShowLoadFailure);
  UpdateScene(Scene);
  RenderScene(Scene);
}

// Times two drawings of the program's frame in turns: each iteration draws
// both, which of them first alternating, so that both meet the same load of
// the machine. Draw(true) draws the case measured, Draw(false) the one it is
// measured against, each into the program's context; the iteration's time
// is the measured one's. Gives the total seconds of each.
struct TTimesInTurns {
  double Measured = 0, Against = 0;
};
TTimesInTurns TimeInTurns(benchmark::State& State, const std::function<void(bool Measured)>& Draw) {
  using TClock = std::chrono::steady_clock;
  TTimesInTurns Total;
  auto Frame = [&](bool Measured) {
    const TClock::time_point Start = TClock::now();
    ActivateContext(Form1->WindowDC, Form1->RenderContext);
    Draw(Measured);
    glFinish();
    DeactivateContext();
    const double Took = std::chrono::duration<double>(TClock::now() - Start).count();
    (Measured ? Total.Measured : Total.Against) += Took;
    return Took;
  };
  bool MeasuredFirst = false;
  for (auto _ : State) {
    double Took = 0;
    if (MeasuredFirst) {
      Took = Frame(true);
      Frame(false);
    } else {
      Frame(false);
      Took = Frame(true);
    }
    State.SetIterationTime(Took);
    MeasuredFirst = !MeasuredFirst;
  }
  return Total;
}

void BM_WholeFrame(benchmark::State& State) {
  if (!ProgramStarted()) {
    State.SkipWithError("start-up made no rendering context");
    return;
  }
  for (auto _ : State) {
    ActivateContext(Form1->WindowDC, Form1->RenderContext);
    DrawFrame(Form1->Scene, *Form1->Loading);
    glFinish();
    DeactivateContext();
  }
  State.SetLabel(std::to_string(Form1->ClientWidth()) + " x " + std::to_string(Form1->ClientHeight()) +
                 ", mirror, room and player twice");
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with the text panel over it, a dozen lines that stay the
// same, so that after the first frame the panel draws one textured quad, its
// box with the text. Each iteration draws the frame both without and with
// the panel, in turns first, so that both meet the same load of the
// machine: the time shown is the frame's with the panel, the counters give
// the frame's without it and the ratio of the two sums.
void BM_WholeFrameWithTextPanel(benchmark::State& State) {
  if (!ProgramStarted()) {
    State.SkipWithError("start-up made no rendering context");
    return;
  }
  std::optional<TTextPanel> Panel(std::in_place);  // the data folder is the working directory
  if (!Panel->FontReady()) {
    State.SkipWithError("the text panel found no font");
    return;
  }
  auto Lines = [] {
    std::vector<std::string> Lines = {"player: md3/ (default)", "look: plain", "weapon: none"};
    for (const char* Part : {"legs", "torso", "head"})
      Lines.push_back(std::string(Part) + ": LEGS_IDLE frame 244 (244-253), 15 fps, weight 0.50");
    for (const char* Line : {"speed x1, running", "clip plane: on   stencil: on", "room: on   mirror: on",
                             "wireframe: off", "helpers: off", "75 fps"})
      Lines.push_back(Line);
    return Lines;
  };
  const int Width = Form1->ClientWidth(), Height = Form1->ClientHeight();
  const TTimesInTurns Took = TimeInTurns(State, [&](bool WithPanel) {
    DrawFrame(Form1->Scene, *Form1->Loading);
    if (WithPanel) {
      Panel->SetLines(Lines());  // made anew each frame, as an owner would
      Panel->Draw(Width, Height);
    }
  });
  const double Frames = static_cast<double>(State.iterations());
  State.counters["without_ms"] = Took.Against * 1000 / Frames;
  State.counters["ratio"] = Took.Against > 0 ? Took.Measured / Took.Against : 0;
  State.SetLabel(std::to_string(Width) + " x " + std::to_string(Height) + ", with the text panel, " +
                 std::to_string(Panel->Lines().size()) + " lines, " + std::to_string(Panel->Uploads()) + " upload");
  // Its texture is deleted in the program's context.
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  Panel.reset();
  DeactivateContext();
}
BENCHMARK(BM_WholeFrameWithTextPanel)->Unit(benchmark::kMillisecond)->UseManualTime();

// The frame with the info overlay as the program draws it: its real lines
// (InfoLines) on the form's own panel, with the tags listed, the clock
// going on by a sixtieth of a second each frame so that the frames and
// blend weights on it change every frame, as they do while the animation
// runs. Drawn in turns with the same frame without the overlay, as above.
void BM_WholeFrameWithInfoOverlay(benchmark::State& State) {
  if (!ProgramStarted()) {
    State.SkipWithError("start-up made no rendering context");
    return;
  }
  TScene& Scene = Form1->Scene;
  if (!Form1->InfoPanel.FontReady()) {
    State.SkipWithError("the text panel found no font");
    return;
  }
  Scene.Viewer.Info = true;
  Scene.Viewer.Helpers = THelpers::Tags;
  Scene.Viewer.FramesPerSecond = 75;
  const int Width = Form1->ClientWidth(), Height = Form1->ClientHeight();
  const unsigned UploadsBefore = Form1->InfoPanel.Uploads();
  const TTimesInTurns Took = TimeInTurns(State, [&](bool WithOverlay) {
    Scene.CurrentTime += 1.0f / 60;
    DrawFrame(Scene, *Form1->Loading);
    if (WithOverlay) DrawInfoOverlay(Scene, Form1->InfoPanel, Width, Height);
  });
  const double Frames = static_cast<double>(State.iterations());
  State.counters["without_ms"] = Took.Against * 1000 / Frames;
  State.counters["ratio"] = Took.Against > 0 ? Took.Measured / Took.Against : 0;
  State.SetLabel(std::to_string(Width) + " x " + std::to_string(Height) + ", the info overlay, " +
                 std::to_string(InfoLines(Scene).size()) + " lines, " +
                 std::to_string(Form1->InfoPanel.Uploads() - UploadsBefore) + " renderings");
  Scene.Viewer.Info = false;
  Scene.Viewer.Helpers = THelpers::Off;
}
BENCHMARK(BM_WholeFrameWithInfoOverlay)->Unit(benchmark::kMillisecond)->UseManualTime();

// The game look's frame against the seed look's, for the same player (the
// sample player) with two stages per mesh: its image lit, and the image
// again as an environment map added over it, both stages drawing both
// sides as the seed look does. The shader script lies in a copy of the
// data folder, the working directory for the case's span. Each iteration
// draws the frame in both looks, in turns first, so that both meet the
// same load: the time shown is the game look's, the counters give the
// seed look's and the ratio of the two sums.
void BM_GameLookFrame(benchmark::State& State) {
  if (!ProgramStarted()) {
    State.SkipWithError("start-up made no rendering context");
    return;
  }
  const fs::path Copy = fs::temp_directory_path() / ("kelvarin-bench-look-" + std::to_string(getpid()));
  fs::remove_all(Copy);
  fs::copy(DataDir, Copy, fs::copy_options::recursive);
  std::string Script;
  for (const char* Name : {"legs.jpg", "torso.jpg", "head.jpg", "visor.tga"}) {
    const std::string Path = std::string("models/players/kelvarin/") + Name;
    Script += Path.substr(0, Path.size() - 4) + "\n{\n\tcull disable\n\t{\n\t\tmap " + Path +
              "\n\t\trgbGen lightingDiffuse\n\t}\n\t{\n\t\tmap " + Path +
              "\n\t\ttcGen environment\n\t\tblendFunc add\n\t\trgbGen const ( 0.3 0.3 0.3 )\n\t}\n}\n";
  }
  fs::create_directories(Copy / "scripts");
  std::ofstream(Copy / "scripts" / "bench.shader", std::ios::binary) << Script;
  // The copy is the data folder for the case's span.
  TLoadContext InCopy(Copy.string());
  TScene& Scene = Form1->Scene;
  // The first game-look frame reads the script and uploads the images.
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  Scene.Look = TLook::Game;
  DrawFrame(Scene, InCopy);
  glFinish();
  DeactivateContext();
  const TTimesInTurns Took = TimeInTurns(State, [&](bool Game) {
    Scene.Look = Game ? TLook::Game : TLook::Seed;
    DrawFrame(Scene, InCopy);
  });
  Scene.Look = TLook::Seed;
  fs::remove_all(Copy);
  const double Frames = static_cast<double>(State.iterations());
  State.counters["seed_ms"] = Took.Against * 1000 / Frames;
  State.counters["ratio"] = Took.Against > 0 ? Took.Measured / Took.Against : 0;
  State.SetLabel(std::to_string(Form1->ClientWidth()) + " x " + std::to_string(Form1->ClientHeight()) +
                 ", the sample player, two stages a mesh, in turns with the seed look");
}
BENCHMARK(BM_GameLookFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_WritePNG(benchmark::State& State) {
  if (!ProgramStarted()) {
    State.SkipWithError("start-up made no rendering context");
    return;
  }
  // The picture of a frame: the program's own, read back.
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  DrawFrame(Form1->Scene, *Form1->Loading);
  const std::vector<std::uint8_t> Pixels = ReadPicture(Form1->ClientWidth(), Form1->ClientHeight());
  DeactivateContext();
  const int Width = Form1->ClientWidth(), Height = Form1->ClientHeight();
  const std::string File = (fs::temp_directory_path() / "kelvarin_bench.png").string();
  for (auto _ : State) WritePNG(File, Width, Height, Pixels);
  State.SetBytesProcessed(static_cast<std::int64_t>(Pixels.size()) * State.iterations());
  State.SetLabel(std::to_string(fs::file_size(File) / 1024) + " KiB");
  fs::remove(File);
}
BENCHMARK(BM_WritePNG)->Unit(benchmark::kMillisecond);

}  // namespace
