#include "DataFolder.h"

#include "SampleData.h"
#include "TestSupport.h"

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

TEST(DataFolder, UntilOneIsChosenTheWorkingDirectoryIsInUse) {
  TTempDir Dir;
  const fs::path Saved = fs::current_path();
  fs::current_path(Dir.Path());
  const TDataFolder InUse = DataFolderInUse();
  fs::current_path(Saved);
  EXPECT_EQ(InUse.Folder, fs::canonical(Dir.Path()).string());
  EXPECT_EQ(InUse.From, TDataFolder::TFrom::WorkingDirectory);
}
