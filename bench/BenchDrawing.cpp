// Benchmarks of drawing a model's meshes blended between two frames: the sample player and a generated grid.
#include "BenchSupport.h"
#include "GLTestContext.h"
#include "ImportMD3.h"
#include "OpenGL12.h"
#include "SampleWriters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace bench;

namespace {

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

}  // namespace
