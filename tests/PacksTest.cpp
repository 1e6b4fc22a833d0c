// Player packs as users have them: archives and folders layered on the
// scene's stack, the players they hold, skins naming images by their path
// from the data root, a player without a default skin, levels of detail.
#include "DataFiles.h"
#include "ImageFiles.h"
#include "ImportMD3.h"
#include "LoadReport.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// A JPEG or TGA picture Width pixels wide, so that the width tells which
// file a mesh got.
TBytes Picture(int Width, bool Tga = false) {
  const sample::TPicture P{Width, 2, TBytes(std::size_t(Width) * 2 * 3, 90)};
  return Tga ? sample::EncodeTGA(P) : sample::EncodeJPEG(P);
}

// The sample player as members under Folder ("models/players/kel/"), its
// skin images replaced by pictures of the widths given.
TMembers SamplePlayerIn(const std::string& Folder, const std::map<std::string, TBytes>& Replaced = {}) {
  TMembers Members;
  for (auto [Name, Data] : SamplePlayerFiles()) {
    if (auto It = Replaced.find(Name); It != Replaced.end()) Data = It->second;
    Members.push_back({Folder + Name, Data});
  }
  return Members;
}

// The width of the picture a mesh of the model wears; -1 for none.
int WidthOf(const TMD3Model& Model, const std::string& Mesh) {
  for (const TMesh& M : Model.Meshes)
    if (CharsToString(M.Header.Name) == Mesh) return M.Picture && !M.Picture->Pixels.empty() ? M.Picture->Width : -1;
  return -2;
}

// Each test runs in a folder of its own as the working directory (the
// data folder).
class Packs : public ::testing::Test {
protected:
  void SetUp() override {
    Saved = fs::current_path();
    fs::current_path(Dir.Path());
  }
  void TearDown() override { fs::current_path(Saved); }
  // BuildStack as start-up calls it, on a new load context of the data
  // folder (Built); the player's data path.
  std::string Build(const std::vector<std::string>& Packs, std::string PlayerFolder = "",
                    const std::string& PlayerName = "") {
    Built = NewContext(Dir.Path());
    const std::string Wrong = BuildStack(*Built, Packs, PlayerFolder, PlayerName);
    EXPECT_EQ(Wrong, "");
    return PlayerFolder;
  }
  TTempDir Dir;
  fs::path Saved;
  std::unique_ptr<TLoadContext> Built = NewContext(Dir.Path());
};

}  // namespace

// ---------------------------------------------------------------- layering

// Two archives of a data root where the later one replaces a player's
// images (in another case), and a loose file over both; the whole program
// started on them wears what the top source holds.
TEST_F(Packs, TheProgramWearsTheTopSourcesImages) {
  sample::WriteRoomTextures(Dir.Path().string());
  WriteZip(Dir.File("game/pak0.pk3"),
           SamplePlayerIn("models/players/kel/",
                          {{"legs.jpg", Picture(10)}, {"torso.jpg", Picture(11)}, {"head.jpg", Picture(12)}}));
  WriteZip(Dir.File("game/pak1-patch.pk3"),
           {{"models/players/kel/legs.jpg", Picture(20)}, {"Models/Players/KEL/TORSO.JPG", Picture(21)}});
  Dir.Write("game/models/players/kel/legs.jpg", Picture(30));
  TViewerOptions Options;
  Options.PlayerFolder = Build({Dir.File("game")}, "", "kel");
  EXPECT_EQ(Options.PlayerFolder, "models/players/kel/");
  EXPECT_EQ(Built->Files.SourceNames(), (std::vector<std::string>{".", "pak0.pk3", "pak1-patch.pk3", Dir.File("game")}));

  TReportCapture Report(*Built);
  StartProgram({}, Options, std::move(Built));
  const Q3Player& Player = Scene().Player;
  EXPECT_EQ(WidthOf(Player.Lower, "l_legs"), 30) << "the loose file over both archives";
  EXPECT_EQ(WidthOf(Player.Upper, "u_torso"), 21) << "the patch's, named in other case";
  EXPECT_EQ(WidthOf(Player.Upper, "u_arms"), 21);
  EXPECT_EQ(WidthOf(Player.Head, "h_head"), 12) << "the first archive's";
  EXPECT_EQ(WidthOf(Player.Head, "h_visor"), 64);
  EXPECT_EQ(Player.Lower.FileName, "pak0.pk3:models/players/kel/lower.md3");
  // The report names each file's source; the room comes from the data folder.
  const std::string Skin = "skin pak0.pk3:models/players/kel/";
  for (const std::string& Line : std::vector<std::string>{
           "image texture02.jpg: 256 x 256, 24 bits",
        Skin + "lower_default.skin, line 2: mesh l_legs gets " + Dir.File("game") + ":models/players/kel/legs.jpg",
        Skin + "upper_default.skin, line 3: mesh u_torso gets pak1-patch.pk3:Models/Players/KEL/TORSO.JPG",
        "image pak1-patch.pk3:Models/Players/KEL/TORSO.JPG for \"torso.jpg\": found in other case, 21 x 2, 24 bits",
        Skin + "head_default.skin, line 1: mesh h_head gets pak0.pk3:models/players/kel/head.jpg",
        "animations pak0.pk3:models/players/kel/animation.cfg: 25 rows read, 11 lines skipped",
           "head: 2 of 2 meshes textured"})
    EXPECT_TRUE(Report.Has(Line)) << Line << "\n" << Report.All();
}

// A skin image that its archive refuses (here an encrypted entry) leaves its
// meshes untextured, as a picture the readers reject does, and is named in
// one line; the rest of the player loads, and no message stops anything.
TEST_F(Packs, AnEntryTheArchiveRefusesLeavesTheRestOfThePlayer) {
  sample::WriteRoomTextures(Dir.Path().string());
  ASSERT_EQ(zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1), 1);
  const TMembers Members =
      SamplePlayerIn("models/players/kel/", {{"torso.jpg", Picture(11)}, {"head.jpg", Picture(12)}});
  std::vector<sample::TZipEntry> Entries;
  for (const auto& [Name, Data] : Members) Entries.push_back({Name, Data, 8, Name.ends_with("/torso.jpg") ? "secret" : ""});
  sample::WriteFile(Dir.File("game/pak0.pk3"), sample::EncodeZip(Entries));
  TViewerOptions Options;
  Options.PlayerFolder = Build({Dir.File("game")}, "", "kel");
  const int Shown = Application.ExceptionsShown;

  TReportCapture Report(*Built);
  StartProgram({}, Options, std::move(Built));
  const Q3Player& Player = Scene().Player;
  EXPECT_EQ(WidthOf(Player.Upper, "u_torso"), -1) << "the refused picture";
  EXPECT_EQ(WidthOf(Player.Head, "h_head"), 12) << "the skin lines after it still load";
  EXPECT_EQ(WidthOf(Player.Head, "h_visor"), 64);
  EXPECT_EQ(Application.ExceptionsShown, Shown) << "a refused picture stops nothing";
  EXPECT_EQ(Player.Lower.Links[0], &Player.Upper);
  for (const std::string& Line : std::vector<std::string>{
           "image pak0.pk3:models/players/kel/torso.jpg: failed (pak0.pk3:models/players/kel/torso.jpg: refused, it is "
           "encrypted)",
           "animations pak0.pk3:models/players/kel/animation.cfg: 25 rows read, 11 lines skipped",
           "head: 2 of 2 meshes textured"})
    EXPECT_TRUE(Report.Has(Line)) << Line << "\n" << Report.All();
}

// Every player of a folder of archives once, under the top source's
// spelling, with where its models come from; then a single archive and a
// folder given after it.
TEST_F(Packs, ListPlayersNamesEachPlayerOnceWithItsSource) {
  TMembers Pak0 = SamplePlayerIn("models/players/kel/");
  for (auto& Member : SamplePlayerIn("models/players/Robot/")) Pak0.push_back(Member);
  Pak0.push_back({"models/players/kel/lower_1.md3", SamplePlayerFiles()["lower.md3"]});
  Pak0.push_back({"models/players/kel/lower_2.md3", SamplePlayerFiles()["lower.md3"]});
  WriteZip(Dir.File("game/pak0.pk3"), Pak0);
  WriteZip(Dir.File("game/pak1-patch.pk3"), {{"models/players/kel/head.md3", SamplePlayerFiles()["head.md3"]},
                                             {"models/players/ROBOT/lower_red.skin", Bytes("")},
                                             {"models/players/robot/upper_red.skin", Bytes("")},
                                             {"models/players/robot/head_red.skin", Bytes("")}});
  WriteZip(Dir.File("extra.zip"), {{"models/players/zed/lower.md3", SamplePlayerFiles()["lower.md3"]},
                                   {"models/players/zed/lower_blue.skin", Bytes("")},
                                   {"models/players/zed/upper_blue.skin", Bytes("")},
                                   {"models/players/zed/head_blue.skin", Bytes("")}});
  Dir.Write("more/models/players/loose/lower.md3", SamplePlayerFiles()["lower.md3"]);
  Dir.Write("more/models/players/kel/upper.md3", SamplePlayerFiles()["upper.md3"]);
  Build({Dir.File("game")});
  EXPECT_EQ(PlayerListLines(Built->Files),
            (std::vector<std::string>{"kel  skins: default  models: pak0.pk3, pak1-patch.pk3  levels: 0, 1, 2",
                                      "robot  skins: default, red  models: pak0.pk3  levels: 0"}));
  Build({Dir.File("game"), Dir.File("extra.zip"), Dir.File("more")});
  EXPECT_EQ(PlayerListLines(Built->Files),
            (std::vector<std::string>{
                "kel  skins: default  models: pak0.pk3, " + Dir.File("more") + ", pak1-patch.pk3  levels: 0, 1, 2",
                "loose  skins: (none)  models: " + Dir.File("more") + "  levels: 0",
                "robot  skins: default, red  models: pak0.pk3  levels: 0",
                "zed  skins: blue  models: extra.zip  levels: 0"}));
  // The data folder alone is a root too.
  Dir.Write("models/players/home/lower.md3", SamplePlayerFiles()["lower.md3"]);
  Build({});
  EXPECT_EQ(PlayerListLines(Built->Files),
            (std::vector<std::string>{"home  skins: (none)  models: .  levels: 0"}));
}

// The stack start-up builds: the data folder, the packs in order, and a
// player folder given by its path: under R/models/players/NAME/ R is added
// as a root, anywhere else the folder appears as models/players/NAME/.
TEST_F(Packs, StartUpStacksTheDataFolderThePacksAndThePlayer) {
  WriteZip(Dir.File("a.pk3"), {{"models/players/x/lower.md3", Bytes("a")}});
  Dir.Write("b/models/players/x/lower.md3", std::string("b"));
  Dir.Write("root/Models/Players/Sarge/lower.md3", std::string("sarge"));
  Dir.Write("root/models/players/other/shared.tga", std::string("other"));
  Dir.Write("elsewhere/robot/lower.md3", std::string("robot"));
  struct Case {
    const char* What;
    std::vector<std::string> Packs;
    std::string PlayerFolder, PlayerName;
    std::string Player;                  // the data path start-up loads
    std::vector<std::string> Sources;    // "@" for the test's folder
    std::string Lower;                   // what Player + "lower.md3" reads
  } Cases[] = {
      {"nothing given", {}, "", "", "", {"."}, "(none)"},
      {"packs in order", {"@/b", "@/a.pk3"}, "", "", "", {".", "@/b", "a.pk3"}, "(none)"},
      {"a player by name", {"@/a.pk3", "@/b"}, "", "X", "models/players/X/", {".", "a.pk3", "@/b"}, "b"},
      {"a player folder under models/players", {"@/a.pk3"}, "@/root/Models/Players/Sarge/", "",
       "Models/Players/Sarge/", {".", "a.pk3", "@/root"}, "sarge"},
      {"a player folder elsewhere", {}, "@/elsewhere/robot/", "", "models/players/robot/", {".", "@/elsewhere/robot"},
       "robot"},
  };
  auto Expand = [&](std::string Text) {
    if (!Text.empty() && Text[0] == '@') Text = Dir.Path().string() + Text.substr(1);
    return Text;
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    std::vector<std::string> Packs, Sources;
    for (const std::string& P : C.Packs) Packs.push_back(Expand(P));
    for (const std::string& S : C.Sources) Sources.push_back(Expand(S));
    const std::string Player = Build(Packs, Expand(C.PlayerFolder), C.PlayerName);
    EXPECT_EQ(Player, C.Player);
    // What it was built from, for building it again with more.
    EXPECT_EQ(Built->Packs, Packs);
    EXPECT_EQ(Built->PlayerOnDisk, Expand(C.PlayerFolder));
    EXPECT_EQ(Built->Files.SourceNames(), Sources);
    const auto Lower = Built->Files.Find(Player + "lower.md3");
    EXPECT_EQ(Lower ? [&] { const TBytes B = Built->Files.Read(*Lower); return std::string(B.begin(), B.end()); }()
                    : std::string("(none)"),
              C.Lower);
  }
  // Under R, the skins' paths into other players' folders reach R.
  Build({}, Dir.File("root/Models/Players/Sarge/"));
  EXPECT_TRUE(Built->Files.Find("models/players/other/shared.tga"));
  // A player name that the stack does not hold.
  std::string Folder;
  EXPECT_EQ(BuildStack(*NewContext(Dir.Path()), {Dir.File("a.pk3")}, Folder, "nobody"),
            "--player: no player \"nobody\" in the data folder and the packs (no models/players/nobody/)");
}

// The first player of packs read alone, as --list-players orders them:
// across the packs by name, never one of the data folder; a damaged
// archive alone cannot be read, one inside a folder is skipped, said both
// times.
TEST_F(Packs, TheFirstPlayerOfPacksReadAlone) {
  TMembers Pak0 = SamplePlayerIn("models/players/kel/");
  for (auto& Member : SamplePlayerIn("models/players/Robot/")) Pak0.push_back(Member);
  WriteZip(Dir.File("game/pak0.pk3"), Pak0);
  WriteZip(Dir.File("game/pak1-patch.pk3"), {{"models/players/kel/head.md3", SamplePlayerFiles()["head.md3"]},
                                             {"models/players/aaa/head.md3", SamplePlayerFiles()["head.md3"]}});
  WriteZip(Dir.File("patch.pk3"), {{"models/players/kel/head.md3", SamplePlayerFiles()["head.md3"]}});
  WriteZip(Dir.File("zed.pk3"), SamplePlayerIn("models/players/zed/"));
  WriteZip(Dir.File("Abe.pk3"), SamplePlayerIn("models/players/Abe/"));
  Dir.Write("models/players/aardvark/lower.md3", SamplePlayerFiles()["lower.md3"]);  // the data folder's
  Dir.Write("broken.pk3", std::string("PK not really"));
  Dir.Write("damaged/broken.pk3", std::string("PK not really"));
  WriteZip(Dir.File("damaged/pak0.pk3"), SamplePlayerIn("models/players/kel/"));
  struct Case {
    std::vector<std::string> Packs;
    std::string First;
    bool Opened;
    std::size_t Messages;
  } Cases[] = {
      {{"game"}, "kel", true, 0},                // a player with a head alone is none
      {{"zed.pk3"}, "zed", true, 0},
      {{"zed.pk3", "game"}, "kel", true, 0},     // by name, not by the packs' order
      {{"game", "Abe.pk3"}, "Abe", true, 0},     // ignoring case, spelled as the pack does
      {{"patch.pk3"}, "", true, 0},              // no player of its own; the data folder's does not count
      {{"broken.pk3"}, "", false, 1},
      {{"damaged"}, "kel", true, 1},
  };
  for (const Case& C : Cases) {
    std::vector<std::string> Packs;
    for (const std::string& Pack : C.Packs) Packs.push_back(Dir.File(Pack));
    SCOPED_TRACE(C.Packs.front());
    std::vector<std::string> Messages;
    bool Opened = !C.Opened;
    testing::internal::CaptureStderr();
    EXPECT_EQ(FirstPlayerOf(Packs, &Messages, &Opened), C.First);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the lines are given, not printed";
    EXPECT_EQ(Opened, C.Opened);
    ASSERT_EQ(Messages.size(), C.Messages);
    if (!Messages.empty()) {
      EXPECT_NE(Messages[0].find("broken.pk3"), std::string::npos) << Messages[0];
    }
  }
}

// ---------------------------------------------------------------- skins

// A skin names its images by their path from the data root: another
// player's folder is reached, a path that is missing (or would climb) falls
// back to the image's name in the player's own folder.
TEST_F(Packs, SkinImagesAreFoundFromTheDataRootFirst) {
  TGLTestContext GL;
  TMembers Members = SamplePlayerIn("models/players/a/");
  Members.push_back({"models/players/a/upper_default.skin",
                     Bytes("u_torso,models/players/b/Shared.tga\r\n"       // b's, in other case
                           "u_arms,models/players/gone/torso.jpg\r\n")});  // a's own torso.jpg
  Members.push_back({"models/players/a/head_default.skin",
                     Bytes("h_head,models/players/../players/b/shared.tga\r\n"  // climbs: a's shared.tga
                           "h_visor,models/players/b/visor.jpg\r\n")});         // b's visor.tga
  Members.push_back({"models/players/a/torso.jpg", Picture(41)});
  Members.push_back({"models/players/a/shared.tga", Picture(42, true)});
  Members.push_back({"models/players/b/shared.tga", Picture(43, true)});
  Members.push_back({"models/players/b/visor.tga", Picture(44, true)});
  // The sample's own entries come first in the list: the later ones of the
  // same name would be shadowed, so drop those.
  TMembers Unique;
  for (auto It = Members.rbegin(); It != Members.rend(); ++It)
    if (std::none_of(Unique.begin(), Unique.end(), [&](const auto& M) { return M.first == It->first; }))
      Unique.push_back(*It);
  WriteZip(Dir.File("p.pk3"), Unique);
  Build({Dir.File("p.pk3")});
  Q3Player P;
  TReportCapture Report(*Built);
  LoadPlayer(*Built, P, "models/players/a/", "default");
  EXPECT_EQ(WidthOf(P.Upper, "u_torso"), 43) << Report.All();
  EXPECT_EQ(WidthOf(P.Upper, "u_arms"), 41);
  EXPECT_EQ(WidthOf(P.Head, "h_head"), 42);
  EXPECT_EQ(WidthOf(P.Head, "h_visor"), 44);
  EXPECT_TRUE(Report.Has("skin p.pk3:models/players/a/upper_default.skin, line 1: mesh u_torso gets "
                         "p.pk3:models/players/b/shared.tga"))
      << Report.All();
  EXPECT_TRUE(Report.Has("image p.pk3:models/players/b/visor.tga for \"visor.jpg\": found with another extension, "
                         "44 x 2, 24 bits"))
      << Report.All();
}

// A player without a "default" skin wears its first skin, alphabetically;
// one that has it (in any case) keeps it.
TEST_F(Packs, APlayerWithoutADefaultSkinWearsItsFirst) {
  const std::string Skin = "l_legs,models/players/z/legs.jpg\r\n";
  WriteZip(Dir.File("z.pk3"), {{"models/players/z/lower.md3", SamplePlayerFiles()["lower.md3"]},
                               {"models/players/z/legs.jpg", Picture(50)},
                               {"models/players/z/lower_red.skin", Bytes(Skin)},
                               {"models/players/z/upper_red.skin", Bytes("")},
                               {"models/players/z/head_red.skin", Bytes("")},
                               {"models/players/z/lower_blue.skin", Bytes(Skin)},
                               {"models/players/z/upper_blue.skin", Bytes("")},
                               {"models/players/z/head_blue.skin", Bytes("")},
                               {"models/players/z/lower_default.skin", Bytes(Skin)},  // no upper, no head
                               {"models/players/d/lower_Default.skin", Bytes("")},
                               {"models/players/d/upper_default.skin", Bytes("")},
                               {"models/players/d/head_default.skin", Bytes("")},
                               {"models/players/d/lower_any.skin", Bytes("")},
                               {"models/players/d/upper_any.skin", Bytes("")},
                               {"models/players/d/head_any.skin", Bytes("")}});
  Build({Dir.File("z.pk3")});
  EXPECT_EQ(SkinsIn(*Built, "models/players/z/"), (std::vector<std::string>{"blue", "red"}));
  EXPECT_EQ(SkinInstead(*Built, "models/players/z/", "default"), "blue");
  EXPECT_EQ(SkinInstead(*Built, "models/players/z/", "red"), "");
  EXPECT_EQ(SkinInstead(*Built, "models/players/d/", "default"), "") << "lower_Default.skin is the default skin";
  EXPECT_EQ(SkinInstead(*Built, "models/players/none/", "default"), "");
  TGLTestContext GL;
  Q3Player P;
  LoadPlayer(*Built, P, "models/players/z/", SkinInstead(*Built, "models/players/z/", "default"));
  EXPECT_EQ(WidthOf(P.Lower, "l_legs"), 50);
}

// ---------------------------------------------------------------- levels of detail

// lower_N.md3, upper_N.md3, head_N.md3 where present; a part that lacks
// its level takes its plain model, and the report says so.
TEST_F(Packs, LevelsOfDetailFallBackPerPart) {
  TGLTestContext GL;
  // Level 1 of the legs and the head: models of one frame and 3 vertices.
  sample::TMD3Layout Small;
  sample::TMD3MeshLayout Mesh;
  Mesh.Name = "l_legs";
  Mesh.NumFrames = 1;
  Mesh.NumVerts = 3;
  Mesh.Triangles = {{0, 1, 2}};
  Mesh.TexCoords.assign(3, {0.5f, 0.5f});
  Mesh.Vertices.assign(3, {0, 0, 0, {0, 0}});
  Small.Meshes = {Mesh};
  sample::TMD3TagPose Tag;
  Tag.Name = "tag_torso";
  Small.Tags = {{Tag}};
  TMembers Members = SamplePlayerIn("models/players/kel/");
  Members.push_back({"models/players/kel/lower_1.md3", sample::EncodeMD3(Small)});
  Small.Meshes[0].Name = "h_head";
  Small.Tags.clear();
  Members.push_back({"models/players/kel/HEAD_1.MD3", sample::EncodeMD3(Small)});
  WriteZip(Dir.File("kel.pk3"), Members);
  Build({Dir.File("kel.pk3")});

  const std::vector<std::string> Plain = {"pak:lower.md3", "pak:upper.md3", "pak:head.md3"};
  struct Case {
    int Level;
    std::vector<std::string> Files;    // the parts' models, "pak:" for the archive's folder
    std::vector<std::string> Missing;  // the report's lines for the levels lacking
  } Cases[] = {
      {0, Plain, {}},
      {1,
       {"pak:lower_1.md3", "pak:upper.md3", "pak:HEAD_1.MD3"},
       {"model models/players/kel/upper_1.md3: missing, level 0 (upper.md3) instead"}},
      {2,
       Plain,
       {"model models/players/kel/lower_2.md3: missing, level 0 (lower.md3) instead",
        "model models/players/kel/upper_2.md3: missing, level 0 (upper.md3) instead",
        "model models/players/kel/head_2.md3: missing, level 0 (head.md3) instead"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE("level " + std::to_string(C.Level));
    Q3Player P;
    TReportCapture Report(*Built);
    LoadPlayer(*Built, P, "models/players/kel/", "default", C.Level);
    const TMD3Model* Parts[] = {&P.Lower, &P.Upper, &P.Head};
    for (std::size_t I = 0; I < 3; ++I)
      EXPECT_EQ(Parts[I]->FileName, "kel.pk3:models/players/kel/" + C.Files[I].substr(4));
    std::size_t Lacking = 0;
    for (const std::string& Line : Report.Lines) Lacking += Line.find("missing, level 0") != std::string::npos;
    EXPECT_EQ(Lacking, C.Missing.size()) << Report.All();
    for (const std::string& Line : C.Missing) EXPECT_TRUE(Report.Has(Line)) << Line << "\n" << Report.All();
    // The legs of level 1 still carry the torso, and every part its skin.
    EXPECT_EQ(P.Lower.Links.size(), 1u);
    EXPECT_EQ(P.Lower.Links[0], &P.Upper);
    EXPECT_GT(WidthOf(P.Head, "h_head"), 0);
  }
}

// ---------------------------------------------------------------- folder scopes

// The folder a loader is given: a relative data path is that folder of the
// context's stack (of its data folder while the stack is empty); it has a
// data root for skin image paths when there are packs or when it lies at
// models/players/NAME/ or models/weapons2/NAME/, so the plain md3/ player
// finds its images as it always did. Any other folder is read on disk as it
// stands, named as before, and has no root.
TEST_F(Packs, AFolderScopeLiesOnTheScenesStackOrOnDisk) {
  Dir.Write("md3/lower.md3", std::string("data"));
  Dir.Write("models/players/x/skin.tga", std::string("root"));
  Dir.Write("other/md3/LOWER.md3", std::string("other"));
  WriteZip(Dir.File("p.pk3"), {{"md3/Lower.md3", Bytes("pack")}});
  const std::string Climbing = "../" + Dir.Path().filename().string() + "/other/md3/";
  struct Case {
    const char* What;
    bool Packs;          // the stack built with p.pk3 (else empty)
    std::string Folder;
    std::string Lower;   // NameOf the lower.md3 found
    std::string Root;    // NameOf models/players/x/skin.jpg from the root, or "(none)"
  } Cases[] = {
      {"the data folder, no stack", false, "md3/", "md3/lower.md3", "(none)"},
      {"a player of the data folder, no stack", false, "models/players/x/", "(none)", "models/players/x/skin.tga"},
      {"a weapon of the data folder, no stack", false, "models/weapons2/x/", "(none)", "models/players/x/skin.tga"},
      {"the data folder on the stack", true, "md3/", "p.pk3:md3/Lower.md3", "models/players/x/skin.tga"},
      {"the working directory", true, "", "(none)", "models/players/x/skin.tga"},
      {"a folder on disk", true, Dir.File("other/md3/"), Dir.File("other/md3/") + "LOWER.md3", "(none)"},
      {"a climbing folder", false, Climbing, Climbing + "LOWER.md3", "(none)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    if (C.Packs)
      Build({Dir.File("p.pk3")});
    else
      Built = NewContext(Dir.Path());
    const TFileScope Scope(*Built, C.Folder);
    const auto Lower = Scope.Find("lower.md3");
    EXPECT_EQ(Lower ? Scope.NameOf(*Lower) : "(none)", C.Lower);
    const auto Root = FindImageFromRoot(Scope, "models/players/x/skin.jpg");
    EXPECT_EQ(Root ? Scope.NameOf(*Root) : "(none)", C.Root);
    EXPECT_EQ(Scope.Asked("upper.md3"), C.Folder + "upper.md3");
  }
}
