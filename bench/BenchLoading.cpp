// Benchmarks of loading: the sample player's models, the whole player, and a skinned one from a folder and an archive.
#include "BenchData.h"
#include "BenchSupport.h"
#include "GLTestContext.h"
#include "ImportMD3.h"
#include "SampleWriters.h"

#include "glBMP.h"
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace bench;

namespace {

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
class TSkinnedPlayer : public TScratchFolder {
public:
  static const TSkinnedPlayer& Get() {
    static const TSkinnedPlayer Made;
    return Made;
  }
  static constexpr const char* Folder = "models/players/painted/";
  fs::path Loose, Archive;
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

}  // namespace
