#include "DataFolder.h"

#include "ImportMD3.h"
#include "SampleData.h"
#include "Scene.h"
#include "TestSupport.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder with the given entries: a name ending in '/' is a folder, any
// other a small file.
void Fill(const TTempDir& Dir, const std::vector<std::string>& Entries) {
  for (const std::string& Entry : Entries) {
    if (Entry.back() == '/')
      fs::create_directories(Dir.Path() / Entry);
    else
      Dir.Write(Entry, std::string("x"));
  }
}

}  // namespace

TEST(DataFolder, AFolderHoldsSampleDataWithOneRoomTextureOrAPlayerFolder) {
  struct Case {
    std::vector<std::string> Entries;
    bool Holds;
  };
  const Case Cases[] = {
      {{}, false},
      {{"wall.jpg"}, true},
      {{"texture02.jpg"}, true},
      {{"Floor.JPG"}, true},        // another case, as the room's lookup finds it
      {{"texture02.tga"}, true},    // another extension of the lookup
      {{"md3/"}, true},
      {{"md3"}, false},             // a file, not a player folder
      {{"wall.gif", "floor/", "fonts/", "other.jpg"}, false},
      {{"sub/wall.jpg"}, false},    // deeper down counts for nothing
  };
  for (const Case& C : Cases) {
    TTempDir Dir;
    Fill(Dir, C.Entries);
    std::string Shown;
    for (const std::string& E : C.Entries) Shown += E + " ";
    EXPECT_EQ(HoldsSampleData(Dir.Path().string()), C.Holds) << Shown;
  }
  TTempDir Dir;
  EXPECT_FALSE(HoldsSampleData((Dir.Path() / "none").string())) << "a folder that does not exist";
  Dir.Write("wall.jpg", std::string("x"));
  EXPECT_FALSE(HoldsSampleData(Dir.File("wall.jpg"))) << "a file is no folder";
}

TEST(DataFolder, TheCandidatesLieBesideTheProgram) {
  const std::vector<std::string> Expected = {"/opt/k/bin", "/opt/k/bin/data", "/opt/k/share/kelvarin"};
  EXPECT_EQ(DataFolderCandidates("/opt/k/bin/"), Expected);
  EXPECT_EQ(DataFolderCandidates("/opt/k/bin"), Expected) << "with or without the closing separator";
  EXPECT_TRUE(DataFolderCandidates("").empty()) << "a program that cannot tell where it lies finds none";
  // The folder of this very program, as the system names it.
  std::error_code Error;
  const fs::path Self = fs::canonical("/proc/self/exe", Error);
  ASSERT_FALSE(Error);
  EXPECT_EQ(ProgramFolder(), Self.parent_path().string() + "/");
}

TEST(DataFolder, TheChoiceAndWhatTheReportAndTheMessagesSay) {
  TTempDir Here, Empty, Built, Installed;
  sample::WriteRoomTextures(Built.Path().string());
  sample::WriteRoomTextures(Installed.Path().string());
  const std::string H = Here.Path().string(), E = Empty.Path().string(), B = Built.Path().string(),
                    I = Installed.Path().string();
  const std::vector<std::string> Candidates = {E, B, I};
  using TFrom = TDataFolder::TFrom;

  // Nothing anywhere: the working directory, each place named.
  const TDataFolder None = ChooseDataFolder("", H, {E});
  EXPECT_EQ(None.Folder, H);
  EXPECT_EQ(None.From, TFrom::Nowhere);
  EXPECT_EQ(None.ReportLine(), "data folder \"" + H + "\", the working directory: none of \"" + H + "\", \"" + E +
                                   "\" holds a room texture or md3/");
  EXPECT_EQ(None.MissingTextureLine("wall.jpg"),
            "wall.jpg: missing (in none of \"" + H + "\", \"" + E + "\"), the walls are drawn white");

  // The first candidate that holds sample data.
  const TDataFolder Found = ChooseDataFolder("", H, Candidates);
  EXPECT_EQ(Found.Folder, B);
  EXPECT_EQ(Found.From, TFrom::Found);
  EXPECT_EQ(Found.ReportLine(),
            "data folder \"" + B + "\": the working directory \"" + H + "\" holds no room texture and no md3/");
  EXPECT_EQ(Found.MissingTextureLine("floor.jpg"),
            "floor.jpg: missing (not in the data folder \"" + B + "\"), the floor and the ceiling are drawn white");

  // The working directory once it holds any of it; --data before all. In
  // both the report says nothing, as it never did.
  Here.Write("md3/lower.md3", std::string("x"));
  const TDataFolder Working = ChooseDataFolder("", H, Candidates);
  EXPECT_EQ(Working.Folder, H);
  EXPECT_EQ(Working.From, TFrom::WorkingDirectory);
  EXPECT_EQ(Working.ReportLine(), "");
  EXPECT_EQ(Working.MissingTextureLine("texture02.jpg"),
            "texture02.jpg: missing (not in the data folder \"" + H + "\"), the mirror glass is drawn white");
  const TDataFolder Given = ChooseDataFolder(E, H, Candidates);
  EXPECT_EQ(Given.Folder, E);
  EXPECT_EQ(Given.From, TFrom::Given);
  EXPECT_EQ(Given.ReportLine(), "");
}

// The data folder is the load context's, not the working directory: a
// loading on a context of the data folder, started elsewhere, reads and
// reports exactly what it reads started in the data folder, on the stack
// start-up builds and without one.
TEST(DataFolder, TheLoadContextsFolderIsReadWhereverTheWorkingDirectoryIs) {
  TGLTestContext GL;
  TTempDir Data, Elsewhere;
  sample::WriteSamplePlayer(Data.Path().string());
  sample::WriteRoomTextures(Data.Path().string());
  const fs::path Saved = fs::current_path();
  const auto Loaded = [&](const fs::path& Start, const std::string& Folder, bool Stack) {
    fs::current_path(Start);
    TLoadContext Loading(Folder);
    std::string Player;
    if (Stack) {
      EXPECT_EQ(BuildStack(Loading, {}, Player, ""), "");
    }
    TReportCapture Report(Loading);
    Q3Player P;
    LoadPlayer(Loading, P, "md3/", "default");
    TPicture Wall;
    EXPECT_TRUE(LoadImageFile(Loading, Wall, "", "wall.jpg"));
    fs::current_path(Saved);
    return Report.Lines;
  };
  for (const bool Stack : {false, true}) {
    SCOPED_TRACE(Stack ? "on the stack" : "without a stack");
    const std::vector<std::string> InData = Loaded(Data.Path(), "", Stack);
    EXPECT_EQ(Loaded(Elsewhere.Path(), Data.Path().string(), Stack), InData);
    ASSERT_FALSE(InData.empty());
    EXPECT_EQ(InData.front(), "model md3/lower.md3: 1 mesh, 120 vertices, 60 triangles, 120 frames, 1 tag");
    EXPECT_EQ(InData.back(), "image wall.jpg: 256 x 256, 24 bits");
  }
}

// The program started on a context of the build's data folder, in a folder
// that holds nothing: the room, the player and the text panel's font are
// read from the data folder.
TEST(DataFolder, TheProgramReadsItsDataFolderStartedElsewhere) {
  TTempDir Elsewhere;
  const fs::path Data = KELVARIN_TEST_DATA_DIR;
  StartProgram(Elsewhere.Path(), {}, NewContext(Data));
  ASSERT_TRUE(Form1->RenderContext);
  EXPECT_NE(Scene().WallTexture->TextureID, 0u);
  EXPECT_NE(Scene().MirrorTexture->TextureID, 0u);
  ASSERT_FALSE(Scene().Player.Upper.Meshes.empty());
  EXPECT_TRUE(Scene().Player.Upper.Meshes[0].HasPicture);
  EXPECT_NE(TextureOf(Scene().Player.Upper.Meshes[0])->TextureID, 0u);
  if (fs::exists(Data / TextPanelFontFile)) {
    EXPECT_TRUE(Form1->InfoPanel.FontReady());
  }
}
