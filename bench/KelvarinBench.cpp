// The benchmark suite: how fast the program loads, reads pictures, draws
// and makes a screenshot. Everything draws on SDL's offscreen driver
// (Mesa's software renderer here), so the drawing figures are those of the
// CPU that runs it.
#include "BenchData.h"
#include "DataFiles.h"
#include "GameLook.h"
#include "ImportMD3.h"
#include "InfoOverlay.h"
#include "ReadBMP.h"
#include "ReadJPEG.h"
#include "ReadTGA.h"
#include "SampleWriters.h"
#include "Screenshot.h"
#include "TextPanel.h"
#include "WindowScreenshot.h"
#include "glBMP.h"
#include "kelvarin_main.h"
#include "Forms.h"
#include "GLTestContext.h"
#include "OpenGL12.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
extern char** environ;
#endif
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path DataDir = KELVARIN_BENCH_DATA_DIR;
const fs::path PlayerDir = DataDir / "md3";

// The loaders read the files they are given by their paths on disk.
const TLoadContext& OnDisk() {
  static const TLoadContext Plain;
  return Plain;
}

void SetMegapixels(benchmark::State& State, double Pixels) {
  State.counters["MP"] = benchmark::Counter(Pixels * static_cast<double>(State.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------- loading

void BM_LoadModels(benchmark::State& State) {
  std::int64_t Bytes = 0;
  for (const char* Name : {"lower.md3", "upper.md3", "head.md3"})
    Bytes += static_cast<std::int64_t>(fs::file_size(PlayerDir / Name));
  for (auto _ : State) {
    for (const char* Name : {"lower.md3", "upper.md3", "head.md3"}) {
      TMD3Model Model;
      LoadModel(OnDisk(), Model, (PlayerDir / Name).string());
      benchmark::DoNotOptimize(Model.Meshes.data());
    }
  }
  State.SetBytesProcessed(Bytes * State.iterations());
  State.SetLabel("the sample player's three models");
}
BENCHMARK(BM_LoadModels)->Unit(benchmark::kMillisecond);

void BM_LoadPlayer(benchmark::State& State) {
  TGLTestContext GL(64, 64);
  const std::string Folder = PlayerDir.string() + PathSeparator;
  for (auto _ : State) {
    auto Loaded = std::make_unique<Q3Player>();
    LoadPlayer(OnDisk(), *Loaded, Folder, "default");
    glFinish();
    benchmark::DoNotOptimize(Loaded.get());
  }
  State.SetLabel("models, skins, skin textures uploaded, animation.cfg");
}
BENCHMARK(BM_LoadPlayer)->Unit(benchmark::kMillisecond);

// A player with a dozen 512 x 512 skin images (raw and run-length TGA,
// JPEG), written once into a scratch folder both as loose files and as a
// .pk3 holding the same files, deflated.
class TSkinnedPlayer {
public:
  static const TSkinnedPlayer& Get() {
    static const TSkinnedPlayer Made;
    return Made;
  }
  ~TSkinnedPlayer() {
    std::error_code Error;
    fs::remove_all(Root, Error);
  }
  static constexpr const char* Folder = "models/players/painted/";
  fs::path Root, Loose, Archive;
  std::uintmax_t ImageBytes = 0, ArchiveBytes = 0;
  int Images = 0;

private:
  TSkinnedPlayer() {
    Root = fs::temp_directory_path() / ("kelvarin_bench_player_" + std::to_string(::getpid()));
    Loose = Root / "folder";
    Archive = Root / "painted.pk3";
    std::ifstream In(PlayerDir / "animation.cfg", std::ios::binary);
    const std::string Config((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const std::vector<sample::TZipEntry> Files = bench::SkinnedPlayer("painted", 512, Config);
    for (const sample::TZipEntry& File : Files) {
      const fs::path Path = Loose / File.Name;
      fs::create_directories(Path.parent_path());
      sample::WriteFile(Path.string(), File.Bytes);
      if (Path.extension() == ".tga" || Path.extension() == ".jpg") {
        ImageBytes += File.Bytes.size();
        ++Images;
      }
    }
    const sample::TBytes Zip = sample::EncodeZip(Files);
    sample::WriteFile(Archive.string(), Zip);
    ArchiveBytes = Zip.size();
  }
};

// LoadPlayer with skins of that player, read through the scene's stack
// holding only the folder (range 0) or only the archive (range 1), as
// --pack gives them; each iteration loads it whole and uploads its
// textures. main prints the ratio of the two.
void BM_LoadSkinnedPlayer(benchmark::State& State) {
  const TSkinnedPlayer& Player = TSkinnedPlayer::Get();
  const bool FromArchive = State.range(0) == 1;
  TGLTestContext GL(64, 64);
  TLoadContext Loading;
  const bool Added =
      FromArchive ? Loading.Files.AddArchive(Player.Archive.string()) : Loading.Files.AddPack(Player.Loose.string());
  int Textured = 0, Meshes = 0;
  for (auto _ : State) {
    auto Loaded = std::make_unique<Q3Player>();
    LoadPlayer(Loading, *Loaded, TSkinnedPlayer::Folder, "default");
    glFinish();
    benchmark::DoNotOptimize(Loaded.get());
    State.PauseTiming();
    Textured = Meshes = 0;
    for (TMD3Model* Part : {&Loaded->Lower, &Loaded->Upper, &Loaded->Head})
      for (const TMesh& Mesh : Part->Meshes) {
        ++Meshes;
        const TGLBMP* Texture = TextureOf(Mesh);
        Textured += Texture && Texture->Width == 512 && Texture->TextureID != 0;
      }
    Loaded.reset();
    State.ResumeTiming();
  }
  if (!Added || Meshes != Player.Images || Textured != Meshes) {
    State.SkipWithError("the player did not load whole");
    return;
  }
  State.SetLabel(std::to_string(Player.Images) + " images 512 x 512 (" + std::to_string(Player.ImageBytes >> 10) +
                 " KiB), " + (FromArchive ? "archive of " + std::to_string(Player.ArchiveBytes >> 10) + " KiB" : std::string("folder")));
}
BENCHMARK(BM_LoadSkinnedPlayer)->Arg(0)->Arg(1)->ArgName("archive")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- readers

enum TFormat { BMP8, BMP24, TGARaw, TGARunLength, JPEGBaseline, JPEGProgressive };

const sample::TBytes& EncodedPicture(TFormat Format, int Side) {
  static std::map<std::pair<int, int>, sample::TBytes> Made;
  sample::TBytes& File = Made[{Format, Side}];
  if (File.empty()) {
    const sample::TPicture Picture = sample::TiledPicture(Side, Side);
    sample::TJPEGOptions Progressive;
    Progressive.Progressive = true;
    sample::TTGAOptions RunLength;
    RunLength.RunLength = true;
    switch (Format) {
      case BMP8: File = sample::EncodeBMP8(Picture); break;
      case BMP24: File = sample::EncodeBMP(Picture); break;
      case TGARaw: File = sample::EncodeTGA(Picture); break;
      case TGARunLength: File = sample::EncodeTGA(Picture, nullptr, RunLength); break;
      case JPEGBaseline: File = sample::EncodeJPEG(Picture, 90); break;
      case JPEGProgressive: File = sample::EncodeJPEG(Picture, Progressive); break;
    }
  }
  return File;
}

void BM_ReadPicture(benchmark::State& State) {
  const auto Format = static_cast<TFormat>(State.range(0));
  const int Side = static_cast<int>(State.range(1));
  const sample::TBytes& File = EncodedPicture(Format, Side);
  TPicture Picture;
  for (auto _ : State) {
    bool Read = false;
    switch (Format) {
      case BMP8:
      case BMP24: Read = static_cast<bool>(ReadBMP(Picture, File)); break;
      case TGARaw:
      case TGARunLength: Read = static_cast<bool>(ReadTGA(Picture, File)); break;
      case JPEGBaseline:
      case JPEGProgressive: Read = static_cast<bool>(ReadJPEG(Picture, File)); break;
    }
    if (!Read || Picture.Width != Side) {
      static std::string Why;
      Why = "the reader refused the picture" + (Picture.FailReason.empty() ? "" : ": " + Picture.FailReason);
      State.SkipWithError(Why.c_str());
      break;
    }
    benchmark::DoNotOptimize(Picture.Pixels.data());
  }
  SetMegapixels(State, double(Side) * Side);
  static const char* const Names[] = {"BMP 8-bit", "BMP 24-bit", "TGA raw", "TGA run-length", "JPEG baseline",
                                      "JPEG progressive"};
  State.SetLabel(std::string(Names[Format]) + ", " + std::to_string(File.size() / 1024) + " KiB");
}
BENCHMARK(BM_ReadPicture)
    ->ArgsProduct({{BMP8, BMP24, TGARaw, TGARunLength, JPEGBaseline, JPEGProgressive}, {256, 2048}})
    ->ArgNames({"format", "side"})
    ->Unit(benchmark::kMillisecond);

// A small hostile progressive JPEG: a flat grey 4096 x 4096 picture in
// Scans scans (the AC scans cost the file next to nothing), padded with a
// comment segment to Size bytes so that a budget counting the file's size
// would grant it more work. The reader must stay well under a second.
sample::TBytes PaddedProgressiveJPEG(int Scans, std::size_t Size) {
  const sample::TPicture Flat{4096, 4096, sample::TBytes(std::size_t(4096) * 4096 * 3, 120)};
  sample::TJPEGOptions Options;
  Options.Grey = true;
  Options.Scans = Scans;
  sample::TBytes File = sample::EncodeJPEG(Flat, Options);
  if (File.size() + 4 <= Size) {
    const std::size_t Length = std::min<std::size_t>(Size - File.size(), 65535 + 2) - 2;  // with its marker
    sample::TBytes Comment = {0xFF, 0xFE, std::uint8_t(Length >> 8), std::uint8_t(Length)};
    Comment.resize(Length + 2, 'x');
    File.insert(File.begin() + 2, Comment.begin(), Comment.end());
  }
  return File;
}

void BM_ReadPaddedProgressiveJPEG(benchmark::State& State) {
  const int Scans = static_cast<int>(State.range(0));
  const sample::TBytes File = PaddedProgressiveJPEG(Scans, 65000);
  TPicture Picture;
  bool Read = false;
  for (auto _ : State) {
    Read = static_cast<bool>(ReadJPEG(Picture, File));
    benchmark::DoNotOptimize(Picture.Pixels.data());
  }
  State.SetLabel(std::to_string(File.size()) + " bytes, " + std::to_string(Scans) + " scans: " +
                 (Read ? std::string("decoded") : "refused (" + Picture.FailReason + ")"));
}
BENCHMARK(BM_ReadPaddedProgressiveJPEG)->Arg(10)->Arg(16)->Arg(20)->Arg(24)->Arg(122)->ArgName("scans")
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- drawing

// A view of the 100-unit box around the origin, from the front.
void LookAtModel() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-64, 64, -64, 64, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Each iteration draws the model once, blended between two frames, and
// waits until the renderer has finished.
void DrawFrames(benchmark::State& State, TMD3Model& Model) {
  std::int64_t Triangles = 0;
  for (const TMesh& Mesh : Model.Meshes)
    if (Mesh.Valid) Triangles += static_cast<std::int64_t>(Mesh.Triangles.size());
  if (Triangles == 0) {
    State.SkipWithError("the model has nothing to draw");
    return;
  }
  LookAtModel();
  const std::int32_t Frames = std::max<std::int32_t>(Model.Header.NumFrames, 1);
  std::int32_t Frame = 0;
  for (auto _ : State) {
    DrawMeshFrames(Model, Frame, (Frame + 1) % Frames, 0.5);
    glFinish();
    Frame = (Frame + 1) % Frames;
  }
  State.counters["triangles"] = static_cast<double>(Triangles);
  State.counters["Mtri"] =
      benchmark::Counter(double(Triangles) * double(State.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_DrawMeshFramesSamplePlayer(benchmark::State& State) {
  TGLTestContext GL(808, 634);
  auto Loaded = std::make_unique<Q3Player>();
  LoadPlayer(OnDisk(), *Loaded, PlayerDir.string() + PathSeparator, "default");
  // The three parts, each blended between its first two frames, as a frame
  // draws them (without the tag matrices).
  std::int64_t Triangles = 0;
  for (TMD3Model* Part : {&Loaded->Lower, &Loaded->Upper, &Loaded->Head})
    for (const TMesh& Mesh : Part->Meshes) Triangles += static_cast<std::int64_t>(Mesh.Triangles.size());
  LookAtModel();
  for (auto _ : State) {
    for (TMD3Model* Part : {&Loaded->Lower, &Loaded->Upper, &Loaded->Head}) {
      const std::int32_t Frames = std::max<std::int32_t>(Part->Header.NumFrames, 1);
      DrawMeshFrames(*Part, 0, 1 % Frames, 0.5);
    }
    glFinish();
  }
  State.counters["triangles"] = static_cast<double>(Triangles);
  State.SetLabel("legs, torso and head");
}
BENCHMARK(BM_DrawMeshFramesSamplePlayer)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DrawMeshFramesGrid(benchmark::State& State) {
  TGLTestContext GL(808, 634);
  const fs::path File = fs::temp_directory_path() / "kelvarin_bench_grid.md3";
  sample::WriteFile(File.string(), sample::EncodeMD3(sample::GridModel(150, 100, 4)));
  TMD3Model Model;
  LoadModel(OnDisk(), Model, File.string());
  fs::remove(File);
  DrawFrames(State, Model);
  State.SetLabel("generated 150 x 100 grid");
}
BENCHMARK(BM_DrawMeshFramesGrid)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---------------------------------------------------------------- the program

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
    RenderScene(Form1->Scene, *Form1->Loading, ShowLoadFailure);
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
    RenderScene(Form1->Scene, *Form1->Loading, ShowLoadFailure);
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
    RenderScene(Scene, *Form1->Loading, ShowLoadFailure);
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
  RenderScene(Scene, InCopy, ShowLoadFailure);
  glFinish();
  DeactivateContext();
  const TTimesInTurns Took = TimeInTurns(State, [&](bool Game) {
    Scene.Look = Game ? TLook::Game : TLook::Seed;
    RenderScene(Scene, InCopy, ShowLoadFailure);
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
  RenderScene(Form1->Scene, *Form1->Loading, ShowLoadFailure);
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
class TGameFolders {
public:
  static const TGameFolders& Get() {
    static const TGameFolders Made;
    return Made;
  }
  ~TGameFolders() {
    std::error_code Error;
    fs::remove_all(Root, Error);
  }
  fs::path Root, Few, Many, Unpacked;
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
  // no display either and draws offscreen as it does on a server.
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
