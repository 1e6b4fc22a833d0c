// Every committed fuzz input (the regression cases of findings and the
// hand-made seeds) runs through its target's code path, here with a real
// GL context and under the test build's sanitizers: no crash, no broken
// promise of the harness, no single allocation above the fuzzers' limit.
#include "DataFiles.h"
#include "FuzzTargets.h"
#include "SampleWriters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

const fs::path FuzzFolder = KELVARIN_FUZZ_DIR;
// scripts/fuzz runs the targets with -malloc_limit_mb=256.
constexpr std::size_t MallocLimit = std::size_t{256} << 20;

// A seed or finding that is not there fails the test rather than running
// as an empty input.
TBytes ReadBytes(const fs::path& Path) { return sample::ReadFile(Path.string()); }

// The files of tests/fuzz/KIND/TARGET, in name order (none where the
// target has no folder of that kind).
std::vector<fs::path> Inputs(const std::string& Kind, const std::string& Target) {
  std::vector<fs::path> Files;
  const fs::path Folder = FuzzFolder / Kind / Target;
  if (!fs::exists(Folder)) return Files;
  for (const auto& E : fs::directory_iterator(Folder))
    if (E.is_regular_file()) Files.push_back(E.path());
  std::sort(Files.begin(), Files.end());
  return Files;
}

// The committed inputs lie in these folders; a test that found none there
// because a folder moved would pass while checking nothing.
constexpr const char* Kinds[] = {"regressions", "seeds"};

}  // namespace

TEST(FuzzRegression, CommittedInputsLieInFoldersOfKnownTargets) {
  // An input under a misspelt folder would never run.
  const auto& Names = fuzz::TargetNames();
  for (const char* Kind : Kinds) {
    ASSERT_TRUE(fs::is_directory(FuzzFolder / Kind)) << "no folder " << (FuzzFolder / Kind);
    for (const auto& E : fs::directory_iterator(FuzzFolder / Kind)) {
      EXPECT_TRUE(E.is_directory()) << E.path();
      EXPECT_NE(std::find(Names.begin(), Names.end(), E.path().filename().string()), Names.end()) << E.path();
    }
  }
  for (const std::string& Entry : fuzz::KnownOpenEntries()) {
    if (Entry.rfind("check ", 0) == 0) continue;
    EXPECT_TRUE(fs::is_regular_file(FuzzFolder / "regressions" / Entry)) << "known-open entry without its input: " << Entry;
  }
}

TEST(FuzzRegression, SkinTargetReachesTheImagesOfItsFolder) {
  // The skin fuzzer is only as deep as its fixed folder.
  TGLTestContext Context;
  const struct {
    const char* What;
    std::string Skin;
    int Pictures;
  } Cases[] = {
      // Four meshes get a picture by its name in the folder (one of them
      // named in other case); the rest name no mesh, a folder, an empty
      // file, a path outside the folder and a tag.
      {"names in the folder",
       "l_legs,models/players/x/legs.jpg\r\nh_visor,models/players/x/visor.tga\r\n"
       "U_ARMS,models/players/x/plain.tga\nh_head,models/players/x/head.jpg\n"
       "nomesh,models/players/x/legs.jpg\nu_torso,models/players/x/dir.tga\n"
       "Mixed_Case,models/players/x/empty.jpg\nu_torso,models/../torso.jpg/..\ntag_torso,x/legs.jpg\n",
       4},
      // The sample player's paths from the root find the folder's images,
      // and the file inside the folder named like an image.
      {"paths from the root",
       "u_torso,models/players/kelvarin/torso.jpg\nh_head,models/players/kelvarin/dir.tga/inner.tga\n"
       "l_legs,models/players/kelvarin/cut.jpg\n",
       2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const fuzz::TOutcome Outcome = fuzz::RunSkin(TBytes(C.Skin.begin(), C.Skin.end()));
    EXPECT_FALSE(Outcome.Raised) << Outcome.Message;
    EXPECT_TRUE(Outcome.Violations.empty());
    EXPECT_EQ(Outcome.Pictures, C.Pictures);
  }
}

TEST(FuzzRegression, ShaderTargetReadsItsSeeds) {
  // The seeds are only worth their keywords while the reader takes them:
  // every definition of each is read, and the harness finds nothing.
  const struct {
    const char* Name;
    int Shaders;
  } Cases[] = {{"every-keyword.shader", 1}, {"players.shader", 5}, {"line-ends.shader", 1}, {"edges.shader", 6}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const fuzz::TOutcome Outcome = fuzz::RunShader(ReadBytes(FuzzFolder / "seeds" / "shader" / C.Name));
    EXPECT_TRUE(Outcome.Violations.empty());
    EXPECT_EQ(Outcome.Pictures, C.Shaders);
  }
}

TEST(FuzzRegression, EveryCommittedInputRunsCleanOnItsTarget) {
  TGLTestContext Context;  // uploads and drawing as in the program
  const std::vector<std::string> Listed = fuzz::KnownOpenEntries();
  const std::set<std::string> KnownOpen(Listed.begin(), Listed.end());
  std::map<std::string, int> Runs;
  for (const char* Kind : Kinds) ASSERT_TRUE(fs::is_directory(FuzzFolder / Kind)) << "no folder " << (FuzzFolder / Kind);
  for (const std::string& Target : fuzz::TargetNames())
    for (const char* Kind : Kinds)
      for (const fs::path& File : Inputs(Kind, Target)) {
        const std::string Name = Target + "/" + File.filename().string();
        if (std::string(Kind) == "regressions" && KnownOpen.contains(Name)) {
          std::printf("[ known open ] %s\n", Name.c_str());
          continue;
        }
        SCOPED_TRACE(File.string());
        const TBytes Bytes = ReadBytes(File);
        fuzz::TOutcome Outcome;
        TAllocationWatch Watch;
        ASSERT_TRUE(fuzz::RunTarget(Target, Bytes, Outcome));
        for (const std::string& V : Outcome.Violations) ADD_FAILURE() << V;
        EXPECT_LT(Watch.Largest(), MallocLimit);
        ++Runs[Kind];
      }
  for (const char* Kind : Kinds) EXPECT_GT(Runs[Kind], 0) << "no input under " << (FuzzFolder / Kind);
}
