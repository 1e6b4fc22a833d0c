// The data-file stack: paths that stay inside, the lookup by path, layered sources, mounted folders, the readers.
#include "DataFiles.h"
#include "DataFilesSupport.h"
#include "DataReader.h"
#include "PlayerFiles.h"
#include "ImageFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

using namespace datafilestest;

namespace {

// Drives a TDataFiles stack through real files: apart from the path check, which works on bare
// strings, each test fills a TTempDir with folders and archives, adds them as sources, then looks
// paths up and reads what was found. The order of adding matters, as a later source hides files of
// an earlier one. A TDataFile is only a handle naming a source and a path, so several tests change
// the disk or the handle after the lookup to see that reading checks again. FoundName turns a
// lookup's result into "source:path" text for comparisons and failure output.
std::string FoundName(const std::optional<TDataFile>& Found) { return Found ? Found->Name() : "(none)"; }

}  // namespace

// ---------------------------------------------------------------- paths

TEST(DataPath, OnlyRelativePathsThatStayInside) {
  // Dots count only when they make up a whole part: ".hidden" and "x..y/z" pass because no part
  // equals "." or "..".
  for (const char* Good : {"a", "models/players/x/head.tga", "a b/c.d", ".hidden", "x..y/z"})
    EXPECT_TRUE(IsDataPath(Good)) << Good;
  // An empty path, a leading, doubled or trailing slash each leave an empty part. A colon or
  // backslash is refused anywhere, also in the middle as in "a/b:c", whatever the platform makes
  // of it.
  for (const char* Bad : {"", "/", "/etc/passwd", "../x", "a/../x", "a/..", "..", "./a", "a/./b", "a//b", "a/",
                          "C:/x", "c:x", "a/b:c", "a\\b", "..\\x", "\\x"})
    EXPECT_FALSE(IsDataPath(Bad)) << Bad;
  // The length is given because a view made from the literal alone would end at the NUL and see
  // just "a", which is a good path.
  EXPECT_FALSE(IsDataPath(std::string_view("a\0b", 3)));
}

// Paths that climb, are absolute or name a drive are found in no source,
// whatever the archive's member names or the folder's neighbours.
TEST(DataFiles, NoPathLeavesItsSource) {
  TTempDir Dir;
  Dir.Write("secret.tga", std::string("outside"));
  Dir.Write("root/models/in.tga", std::string("inside"));
  // Only models/ok.tga has a name that IsDataPath would accept. The others must be neither found
  // nor listed, under their own name or under a tidied one such as "up.tga".
  WriteArchive(Dir.File("root/evil.pk3"), {{"../secret.tga", "climbs"},
                                           {"models/../up.tga", "climbs"},
                                           {"/abs.tga", "absolute"},
                                           {"C:/drive.tga", "drive"},
                                           {"C:rel.tga", "drive"},
                                           {"models\\back.tga", "backslash"},
                                           {"models/ok.tga", "fine"}});
  std::error_code Error;
  // The target counts from the link's own folder, so "../../secret.tga" leads from root/models to
  // the file beside root. The error_code form reports a refused link instead of throwing, and
  // Links then turns off the two lookups through links below.
  std::filesystem::create_symlink("../../secret.tga", Dir.File("root/models/out.tga"), Error);
  const bool Links = !Error;
  if (Links) std::filesystem::create_symlink("in.tga", Dir.File("root/models/alias.tga"), Error);
  TDataFiles Files;
  EXPECT_TRUE(Files.AddPack(Dir.File("root")));

  // These are the members' names as written, the same names with the bad part stripped or
  // resolved, and ways to the outside file on disk. "./models/in.tga" and "models//in.tga" would
  // reach a real file if they were normalised; they must miss, because paths are refused and not
  // repaired.
  for (const std::string& Path : std::vector<std::string>{"../secret.tga", "models/../../secret.tga", "models/../in.tga", "up.tga",
                                 "../up.tga", "models/../up.tga", "abs.tga", "/abs.tga", "C:/drive.tga",
                                 "drive.tga", "C:rel.tga", "rel.tga", "models\\back.tga", "back.tga",
                                 "models/back.tga", Dir.File("secret.tga"), "./models/in.tga", "models//in.tga"}) {
    EXPECT_FALSE(Files.Find(Path)) << Path;
    // FindImage tries further names of its own, so it needs its own check that none of them slips
    // through.
    EXPECT_FALSE(FindImage(Files, Path)) << Path;
  }
  EXPECT_EQ(ReadText(Files, "models/ok.tga"), "fine");
  EXPECT_EQ(ReadText(Files, "models/in.tga"), "inside");
  // A link is followed only while it stays inside the folder.
  if (Links) {
    EXPECT_FALSE(Files.Find("models/out.tga"));
    EXPECT_EQ(ReadText(Files, "models/alias.tga"), "inside");
  }
  // The folder's files and the archive's are merged into one list. The link that leads outside is
  // left out here as well, and so is "back.tga".
  EXPECT_EQ(Files.List("models"), (std::vector<std::string>{"alias.tga", "in.tga", "ok.tga"}));
  // Just one level is listed, with a slash after folders. The archive shows up as a loose file
  // too, since it lies in the data root.
  EXPECT_EQ(Files.List(""), (std::vector<std::string>{"evil.pk3", "models/"}));
  // A found file whose path is forged afterwards is not read either.
  TDataFile Forged = *Files.Find("models/in.tga");
  // The secret file does exist at that place relative to root, so the expected exception has to
  // come from Read checking the path again, not from a missing file.
  Forged.Path = "../secret.tga";
  EXPECT_THROW(Files.Read(Forged), EInOutError);
}

// ---------------------------------------------------------------- lookup

// Folders are walked part by part: the part as written first, else the
// entries equal to it ignoring case in byte order, skipping the wrong kind.
TEST(DataFiles, FolderLookupIgnoresAsciiCaseAfterTheExactName) {
  TTempDir Dir;
  Dir.Write("Models/Players/Sarge/Head.TGA", std::string("head"));
  // Three names that differ only in case need a case-sensitive file system; elsewhere the writes
  // would land in one file. Upper-case letters sort before lower-case ones in byte order, giving
  // SKIN, Skin, skin, so "sKIN.TGA", which matches none exactly, gets SKIN.tga.
  Dir.Write("Models/Players/Sarge/skin.tga", std::string("lower-case"));
  Dir.Write("Models/Players/Sarge/SKIN.tga", std::string("upper-case"));
  Dir.Write("Models/Players/Sarge/Skin.tga", std::string("mixed-case"));
  // FACE.tga sorts before face.TGA, so a lookup of "face.tga" meets the folder first and has to go
  // on to the file.
  Dir.Write("Models/Players/Sarge/FACE.tga/inner", std::string("a folder named like the file"));
  Dir.Write("Models/Players/Sarge/face.TGA", std::string("face"));
  // With both folders present the walk must be able to back out. "models/players/..." enters
  // "models" as the exact name, finds no "players" there and has to try "Models";
  // "MODELS/other.tga" matches neither exactly, tries "Models" first and then finds the file in
  // "models".
  Dir.Write("models/other.tga", std::string("second folder"));  // "models" beside "Models"
  Dir.Write("Über/ä.tga", std::string("utf-8"));
  TDataFiles Files;
  Files.AddFolder(Dir.Path().string());
  struct Case {
    const char* Path;
    // Null means the path must not be found, and Text is then unused. "FACE.tga/inner/x" is such a
    // case because inner is a file and cannot be walked into.
    const char* Found;
    const char* Text;
  } Cases[] = {
      {"Models/Players/Sarge/Head.TGA", "Models/Players/Sarge/Head.TGA", "head"},
      {"models/players/sarge/head.tga", "Models/Players/Sarge/Head.TGA", "head"},
      {"MODELS/PLAYERS/SARGE/HEAD.TGA", "Models/Players/Sarge/Head.TGA", "head"},
      {"Models/Players/Sarge/skin.tga", "Models/Players/Sarge/skin.tga", "lower-case"},
      {"Models/Players/Sarge/Skin.tga", "Models/Players/Sarge/Skin.tga", "mixed-case"},
      {"Models/Players/Sarge/sKIN.TGA", "Models/Players/Sarge/SKIN.tga", "upper-case"},  // first in byte order
      {"Models/Players/Sarge/face.tga", "Models/Players/Sarge/face.TGA", "face"},        // the folder is skipped
      {"models/players/sarge/face.tga", "Models/Players/Sarge/face.TGA", "face"},  // found past "models"
      {"MODELS/other.tga", "models/other.tga", "second folder"},
      {"Über/ä.tga", "Über/ä.tga", "utf-8"},
      {"Models/Players/Sarge", nullptr, nullptr},  // a folder is no file
      {"Models/Players/Sarge/FACE.tga/inner/x", nullptr, nullptr},
      {"Models/Players/Sarge/missing.tga", nullptr, nullptr},
  };
  for (const Case& C : Cases) {
    const auto Found = Files.Find(C.Path);
    if (!C.Found) {
      EXPECT_FALSE(Found) << C.Path << " gave " << FoundName(Found);
      continue;
    }
    ASSERT_TRUE(Found) << C.Path;
    // Path holds the spelling on disk, not the one asked for.
    EXPECT_EQ(Found->Path, C.Found) << C.Path;
    // A folder added without a mount path is named by the path it was given.
    EXPECT_EQ(Found->Source, Dir.Path().string());
    EXPECT_EQ(Text(Files.Read(*Found)), C.Text) << C.Path;
  }
}

// The image lookup of skins, the same over a folder and an archive.
TEST(DataFiles, ImageLookupTriesTheOtherCaseThenTheOtherExtensions) {
  // "p/exact.tga" comes before "p/EXACT.TGA" here, the reverse of byte order. The answer for
  // "p/Exact.tga" therefore shows that the names are compared, not taken in the order they were
  // written to the archive.
  const std::vector<std::pair<std::string, std::string>> Members = {
      {"p/exact.tga", "exact"},      {"p/EXACT.TGA", "exact other case"},
      {"p/Bluesuit.tga", "bluesuit"}, {"p/only.jpg", "jpg"},
      {"p/both.png", "png"},         {"p/both.JPG", "JPG"},
      {"p/shout.BMP", "BMP"},        {"p/plain.png", "plain"},
      {"p/odd.dds", "dds"},
  };
  // Each extension is tried in any case before the next one. For "p/both.tga" no .tga exists, then
  // .jpg matches both.JPG, and both.png is never reached although its case fits exactly. A path
  // with an extension outside the four, such as "p/only.jpg.bak", gets no substitutes.
  struct Case {
    const char* Path;
    const char* Found;
  } Cases[] = {
      {"p/exact.tga", "p/exact.tga"},       // exact wins over the other case
      {"p/EXACT.TGA", "p/EXACT.TGA"},
      {"p/Exact.tga", "p/EXACT.TGA"},       // first in byte order
      {"p/bluesuit.tga", "p/Bluesuit.tga"}, // other case
      {"p/only.tga", "p/only.jpg"},         // other extension
      {"p/ONLY.PNG", "p/only.jpg"},
      {"p/both.tga", "p/both.JPG"},         // ".jpg" before ".png", in other case
      {"p/both.bmp", "p/both.JPG"},
      {"p/both.png", "p/both.png"},
      {"p/shout.tga", "p/shout.BMP"},       // other extension in other case
      {"p/plain", "p/plain.png"},           // no extension: each appended
      {"p/odd.tga", nullptr},               // only the four
      {"p/odd", nullptr},
      {"p/plain.gif", nullptr},             // another extension: no others tried
      {"p/only.jpg.bak", nullptr},
      {"p/missing.tga", nullptr},
      {"p/only.jpg/x.tga", nullptr},
  };
  TTempDir Dir;
  std::vector<TMember> Archive;
  // Both sources get the same members under the same "p/..." paths, as the "folder/" prefix drops
  // out when that folder becomes the source. One table can then serve both.
  for (const auto& [Name, Data] : Members) {
    Dir.Write("folder/" + Name, Data);
    Archive.push_back({Name, Data});
  }
  WriteArchive(Dir.File("images.pk3"), Archive);
  for (const bool FromArchive : {false, true}) {
    // A fresh stack for each round holds a single source, so the archive cannot answer for the
    // folder or the other way round.
    TDataFiles Files;
    if (FromArchive)
      ASSERT_TRUE(Files.AddArchive(Dir.File("images.pk3")));
    else
      Files.AddFolder(Dir.File("folder"));
    for (const Case& C : Cases) {
      const auto Found = FindImage(Files, C.Path);
      if (!C.Found) {
        EXPECT_FALSE(Found) << C.Path << " gave " << FoundName(Found);
        continue;
      }
      ASSERT_TRUE(Found) << C.Path << (FromArchive ? " in the archive" : " in the folder");
      EXPECT_EQ(Found->Path, C.Found) << C.Path << (FromArchive ? " in the archive" : " in the folder");
      // The bytes are compared with those of the expected member, which catches a right Path with
      // another file's content. Each non-null Found in the table has to be spelled as in Members,
      // because the search result is used directly.
      const auto Wanted = std::find_if(Members.begin(), Members.end(), [&](const auto& M) { return M.first == C.Found; });
      EXPECT_EQ(Text(Files.Read(*Found)), Wanted->second) << C.Path;
    }
  }
}

// ---------------------------------------------------------------- layering

// A data root: its .pk3 files in ASCII order of their names, a later one
// replacing files of an earlier one in any case, its loose files on top,
// all above what was added before.
TEST(DataFiles, LaterArchivesAndLooseFilesReplaceEarlierOnes) {
  TTempDir Dir;
  // base.zip lies outside root and is added first, which makes it the lowest layer; base.tga
  // exists only there and must still show through.
  WriteArchive(Dir.File("base.zip"), {{"models/players/x/skin.tga", "base"}, {"models/players/x/base.tga", "base"}});
  // "P" sorts before "p" in ASCII, so PAK9.pk3 ranks below pak0.pk3 despite its higher number. The
  // nine.tga held by both shows it: pak0's text wins.
  WriteArchive(Dir.File("root/PAK9.pk3"), {{"models/players/x/skin.tga", "PAK9"}, {"models/players/x/nine.tga", "PAK9"}});
  WriteArchive(Dir.File("root/pak0.pk3"), {{"models/players/x/skin.tga", "pak0"},
                                           {"models/players/x/face.tga", "pak0"},
                                           {"models/players/x/arm.tga", "pak0"},
                                           {"models/players/x/nine.tga", "pak0"}});
  // The skin is stored and the face deflated, so both kinds are read from one archive. FACE.TGA
  // must replace pak0's face.tga although the case differs.
  WriteArchive(Dir.File("root/pak1-patch.pk3"),
               {{"models/players/x/skin.tga", "pak1", true}, {"Models/Players/X/FACE.TGA", "pak1"}});
  // If this file were read, its arm.tga would hide pak0's, since "other.zip" sorts before
  // "pak0.pk3" only within the root and stands above base.zip; the expected source names leave it
  // out altogether. A .zip passed to AddPack itself is accepted, as base.zip shows.
  WriteArchive(Dir.File("root/other.zip"), {{"models/players/x/arm.tga", "zip files of a data root are not read"}});
  Dir.Write("root/models/players/x/skin.tga", std::string("loose"));
  TDataFiles Files;
  std::vector<std::string> Messages;
  // Set before the first AddPack so that messages from adding are caught too. The list must stay
  // empty until the two failing calls at the end.
  Files.OnMessage = [&](const std::string& Line) { Messages.push_back(Line); };
  ASSERT_TRUE(Files.AddPack(Dir.File("base.zip")));
  ASSERT_TRUE(Files.AddPack(Dir.File("root")));
  // Names run from the lowest layer to the highest. Archives go by their bare file name, the
  // folder by its full path.
  EXPECT_EQ(Files.SourceNames(),
            (std::vector<std::string>{"base.zip", "PAK9.pk3", "pak0.pk3", "pak1-patch.pk3", Dir.File("root")}));
  struct Case {
    const char* Path;
    // A std::string, as some expected names contain the temporary folder's path, known only at run
    // time.
    std::string Found;
    const char* Text;
  } Cases[] = {
      {"models/players/x/skin.tga", Dir.File("root") + ":models/players/x/skin.tga", "loose"},
      {"models/players/x/face.tga", "pak1-patch.pk3:Models/Players/X/FACE.TGA", "pak1"},
      {"MODELS/players/x/Arm.tga", "pak0.pk3:models/players/x/arm.tga", "pak0"},
      {"models/players/x/nine.tga", "pak0.pk3:models/players/x/nine.tga", "pak0"},
      {"models/players/x/base.tga", "base.zip:models/players/x/base.tga", "base"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(FoundName(Files.Find(C.Path)), C.Found) << C.Path;
    EXPECT_EQ(ReadText(Files, C.Path), C.Text) << C.Path;
  }
  // The same name in several layers is listed once, in the top layer's spelling, hence FACE.TGA.
  // Sorting ignores case, or FACE.TGA would come first. The path may end in a slash.
  EXPECT_EQ(Files.List("Models/Players/x/"),
            (std::vector<std::string>{"arm.tga", "base.tga", "FACE.TGA", "nine.tga", "skin.tga"}));
  EXPECT_TRUE(Messages.empty());
  // A loose file gone since it was found fails as the run time's reads do.
  const auto Loose = Files.Find("models/players/x/skin.tga");
  ASSERT_TRUE(Loose);
  std::filesystem::remove(Dir.File("root/models/players/x/skin.tga"));
  // The handle is tied to the source it was found in, so Read fails and does not fall back to a
  // lower layer.
  EXPECT_EQ(MessageOf([&] { Files.Read(*Loose); }), "Datei nicht gefunden");
  // A new lookup sees that the loose file is gone and gives the next layer's skin, that of
  // pak1-patch.pk3.
  EXPECT_EQ(ReadText(Files, "models/players/x/skin.tga"), "pak1");
  // Both paths are absent by now, the second since the removal above. AddPack returns false and
  // sends one message naming the file for each, instead of throwing.
  EXPECT_FALSE(Files.AddPack(Dir.File("root/missing.pk3")));
  EXPECT_FALSE(Files.AddPack(Dir.File("root/models/players/x/skin.tga")));
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_NE(Messages[0].find("missing.pk3"), std::string::npos) << Messages[0];
  EXPECT_NE(Messages[1].find("skin.tga"), std::string::npos) << Messages[1];
}

// Every player once, under the top source's spelling, with the sources of
// its models, its complete skins and its levels of detail.
TEST(DataFiles, ListPlayersOfAFolderOfArchives) {
  TTempDir Dir;
  // Levels 1 and 2 come from the lower models and 1 again from the upper, so the result must hold
  // each number once. The red skin lacks its head part and must not be listed. The "w" under
  // models/weapons is no player and must not add pak0.pk3 to the sources of the player w.
  WriteArchive(Dir.File("root/pak0.pk3"), {{"models/players/x/lower.md3", "IDP3"},
                                           {"models/players/x/upper.md3", "IDP3"},
                                           {"models/players/x/head.md3", "IDP3"},
                                           {"models/players/x/lower_1.md3", "IDP3"},
                                           {"models/players/x/lower_2.md3", "IDP3"},
                                           {"models/players/x/upper_1.md3", "IDP3"},
                                           {"models/players/x/lower_default.skin", ""},
                                           {"models/players/x/upper_default.skin", ""},
                                           {"models/players/x/head_default.skin", ""},
                                           {"models/players/x/lower_red.skin", ""},  // no head_red
                                           {"models/players/x/upper_red.skin", ""},
                                           {"models/players/y/head.md3", "IDP3"},  // no lower model
                                           {"models/players/y/lower_default.skin", ""},
                                           {"models/weapons/w/lower.md3", "IDP3"}});
  // X gets a patched head only, so its models come from two archives and its name takes this
  // archive's spelling. The parts of z's blue skin differ in case yet make one skin. Its "_0",
  // "_x" and "_" models are no levels of detail, which leaves Levels empty.
  WriteArchive(Dir.File("root/pak1.pk3"), {{"Models/Players/X/head.md3", "patched"},
                                           {"models/players/z/LOWER.MD3", "IDP3"},
                                           {"models/players/z/lower_Blue.skin", ""},
                                           {"models/players/z/UPPER_blue.skin", ""},
                                           {"models/players/z/head_BLUE.skin", ""},
                                           {"models/players/z/lower_Red.skin", ""},
                                           {"models/players/z/upper_red.skin", ""},
                                           {"models/players/z/head_red.skin", ""},
                                           {"models/players/z/lower_0.md3", "IDP3"},
                                           {"models/players/z/lower_x.md3", "IDP3"},
                                           {"models/players/z/lower_.md3", "IDP3"}});
  Dir.Write("root/models/players/w/lower.md3", std::string("IDP3"));
  Dir.Write("root/models/players/w/lower_blue.skin", std::string());
  Dir.Write("root/models/players/w/upper_blue.skin", std::string());
  Dir.Write("root/models/players/w/head_blue.skin", std::string());
  // Level 3 stands alone: a level counts without the ones before it.
  Dir.Write("root/models/players/w/lower_3.md3", std::string("IDP3"));
  Dir.Write("root/models/players/v/upper.md3", std::string("IDP3"));  // no lower model
  TDataFiles Files;
  ASSERT_TRUE(Files.AddPack(Dir.File("root")));
  const auto Players = ListPlayers(Files);
  // w, X and z remain, sorted without regard to case. v and y drop out because neither has a lower
  // model, even though each has another one.
  ASSERT_EQ(Players.size(), 3u);
  EXPECT_EQ(Players[0].Name, "w");
  EXPECT_EQ(Players[0].Skins, (std::vector<std::string>{"blue"}));
  EXPECT_EQ(Players[0].ModelSources, (std::vector<std::string>{Dir.File("root")}));
  EXPECT_EQ(Players[0].Levels, (std::vector<int>{3}));
  EXPECT_EQ(Players[1].Name, "X");
  EXPECT_EQ(Players[1].Skins, (std::vector<std::string>{"default"}));
  // pak0.pk3 gives two of the three models but is named once.
  EXPECT_EQ(Players[1].ModelSources, (std::vector<std::string>{"pak0.pk3", "pak1.pk3"}));
  EXPECT_EQ(Players[1].Levels, (std::vector<int>{1, 2}));
  EXPECT_EQ(Players[2].Name, "z");
  // The skins take the spelling of their lower part: lower_Blue and lower_Red, not head_BLUE or
  // upper_red.
  EXPECT_EQ(Players[2].Skins, (std::vector<std::string>{"Blue", "Red"}));
  EXPECT_EQ(Players[2].ModelSources, (std::vector<std::string>{"pak1.pk3"}));
  EXPECT_TRUE(Players[2].Levels.empty());
  // List knows nothing of what makes a player, so v and y still appear as folders.
  EXPECT_EQ(Files.List("models/players"), (std::vector<std::string>{"v/", "w/", "X/", "y/", "z/"}));
}

// ---------------------------------------------------------------- mounted folders

// A folder mounted under a path shows its files there, ignoring case as
// every lookup does, and nowhere else; the stack lists the mount's parts as
// folders.
TEST(DataFiles, AMountedFolderAppearsUnderItsPath) {
  TTempDir Dir;
  Dir.Write("robot/lower.md3", std::string("IDP3"));
  Dir.Write("robot/Lower_Blue.skin", std::string());
  Dir.Write("robot/upper_blue.skin", std::string());
  Dir.Write("robot/head_blue.skin", std::string());
  Dir.Write("robot/skins/Arm.tga", std::string("arm"));
  TDataFiles Files;
  // The archive also has this player's folder. Its lower.md3 must be hidden by the mounted one,
  // while head.md3, absent from the mounted folder, must show through.
  WriteArchive(Dir.File("base.pk3"), {{"models/players/robot/lower.md3", "from the archive"},
                                      {"models/players/robot/head.md3", "IDP3"},
                                      {"models/other.tga", "other"}});
  ASSERT_TRUE(Files.AddArchive(Dir.File("base.pk3")));
  // Added after the archive, so the mount lies above it.
  Files.AddFolder(Dir.File("robot"), "models/players/robot");
  struct Case {
    const char* Path;
    // The source's name for a file leaves out the mount path: "models/players/robot/lower.md3" is
    // found as "lower.md3". The mount path must match by whole parts, so "robotx" misses, and the
    // mount point itself is a folder and no file.
    const char* Found;  // the source's name for it, "@" for the folder
    const char* Text;
  } Cases[] = {
      {"models/players/robot/lower.md3", "@:lower.md3", "IDP3"},
      {"Models/PLAYERS/Robot/LOWER.md3", "@:lower.md3", "IDP3"},
      {"models/players/robot/skins/arm.TGA", "@:skins/Arm.tga", "arm"},
      {"models/players/robot/head.md3", "base.pk3:models/players/robot/head.md3", "IDP3"},
      {"models/other.tga", "base.pk3:models/other.tga", "other"},
      {"lower.md3", nullptr, nullptr},
      {"models/players/lower.md3", nullptr, nullptr},
      {"models/players/robot", nullptr, nullptr},
      {"models/players/robot/../robot/lower.md3", nullptr, nullptr},
      {"models/players/robotx/lower.md3", nullptr, nullptr},
  };
  for (const Case& C : Cases) {
    const auto Found = Files.Find(C.Path);
    if (!C.Found) {
      EXPECT_FALSE(Found) << C.Path << " gave " << FoundName(Found);
      continue;
    }
    std::string Want = C.Found;
    // "@:lower.md3" becomes the robot folder's full path followed by ":lower.md3".
    if (Want[0] == '@') Want = Dir.File("robot") + Want.substr(1);
    EXPECT_EQ(FoundName(Found), Want) << C.Path;
    EXPECT_EQ(ReadText(Files, C.Path), C.Text) << C.Path;
  }
  // The archive and the mount both supply "models", which is listed once.
  EXPECT_EQ(Files.List(""), (std::vector<std::string>{"models/"}));
  EXPECT_EQ(Files.List("models"), (std::vector<std::string>{"other.tga", "players/"}));
  EXPECT_EQ(Files.List("MODELS/players/"), (std::vector<std::string>{"robot/"}));
  // Only head.md3 comes from the archive here; the rest are the mounted folder's files, with its
  // subfolder marked by a slash.
  EXPECT_EQ(Files.List("models/players/robot"),
            (std::vector<std::string>{"head.md3", "head_blue.skin", "lower.md3", "Lower_Blue.skin", "skins/",
                                      "upper_blue.skin"}));
  const auto Players = ListPlayers(Files);
  ASSERT_EQ(Players.size(), 1u);
  // One player is put together from both sources. There is no upper model in either, and the lower
  // one is enough.
  EXPECT_EQ(Players[0].Name, "robot");
  EXPECT_EQ(Players[0].Skins, (std::vector<std::string>{"Blue"}));
  // The mounted folder comes first although base.pk3 was added first, so this is not the order of
  // adding.
  EXPECT_EQ(Players[0].ModelSources, (std::vector<std::string>{Dir.File("robot"), "base.pk3"}));
  // A loose file is read from its place on disk; an entry has none.
  EXPECT_EQ(Files.DiskPath(*Files.Find("models/players/robot/lower.md3")),
            (std::filesystem::path(Dir.File("robot")) / "lower.md3").string());
  // An archive entry gives an empty optional, not the path of its archive.
  EXPECT_FALSE(Files.DiskPath(*Files.Find("models/other.tga")));
}

// ---------------------------------------------------------------- readers

// A file of the stack reads the same whether loose or in an archive, with
// the run time's rules for block reads and for lines, and its error codes.
TEST(DataFiles, ReadersGiveTheSameBytesLinesAndErrorsForLooseFilesAndEntries) {
  // The text covers each line rule: "\r\n" and "\n" end a line, a lone "\r" is dropped so that
  // "two\rthree" reads as one line, "\n\n" gives an empty line, and reading stops at the end mark.
  // The mark is joined on separately because inside one literal the hex escape would also take the
  // "a" and "f" of "after".
  const std::string Content = std::string("one\r\ntwo\rthree\n\nlast") + '\x1a' + "after the end mark";
  TTempDir Dir;
  Dir.Write("loose/t.txt", Content);
  WriteArchive(Dir.File("t.pk3"), {{"t.txt", Content}});
  TDataFiles Loose, Archive;
  Loose.AddFolder(Dir.File("loose"));
  ASSERT_TRUE(Archive.AddArchive(Dir.File("t.pk3")));
  // The two stacks hold the same bytes, so each expectation in the loop applies to both; only
  // DiskPath differs.
  for (const TDataFiles* Files : {&Loose, &Archive}) {
    const bool FromArchive = Files == &Archive;
    SCOPED_TRACE(FromArchive ? "archive entry" : "loose file");
    const TDataFile File = *Files->Find("t.txt");
    EXPECT_EQ(Files->DiskPath(File).has_value(), !FromArchive);

    TDataTextFile Text(*Files, File);
    std::vector<std::string> Lines;
    for (std::string Line; Text.ReadLine(Line);) Lines.push_back(Line);
    EXPECT_EQ(Lines, (std::vector<std::string>{"one", "twothree", "", "last"}));
    // The call that found the end mark is not counted, so the number stays at the four lines read.
    EXPECT_EQ(Text.LineNumber(), 4);
    Text.Close();
    // The run time's own text file reads the loose one the same way.
    TTextFile Own(Dir.File("loose/t.txt"));
    std::vector<std::string> OwnLines;
    for (std::string Line; Own.ReadLine(Line);) OwnLines.push_back(Line);
    EXPECT_EQ(OwnLines, Lines);

    TDataReader Reader(*Files, File);
    // The size counts the bytes after the end mark too, since the text rules do not apply to block
    // reads.
    EXPECT_EQ(Reader.Size(), std::int64_t(Content.size()));
    char Four[4] = {};
    // A block read keeps the "\r" that ReadLine removes.
    Reader.BlockRead(Four, 4);
    EXPECT_EQ(std::string(Four, 4), "one\r");
    EXPECT_EQ(Reader.Position(), 4);
    Reader.Seek(std::int64_t(Content.size()) - 2);
    char Two[3] = {};
    // Two bytes are left and three are asked for: ReadSome gives what there is and reports 2,
    // where BlockRead would fail.
    EXPECT_EQ(Reader.ReadSome(Two, 3), 2u);
    EXPECT_EQ(std::string(Two, 2), "rk");
    Reader.Seek(std::int64_t(Content.size()) + 10);  // past the end is allowed; reading there is not
    EXPECT_EQ(Reader.ReadSome(Two, 3), 0u);
    Reader.Seek(std::int64_t(Content.size()) - 1);
    // One byte is left of the four asked for, so the short block read is an error even though it
    // could be served in part.
    EXPECT_EQ(MessageOf([&] { Reader.BlockRead(Four, 4); }), "Versuch hinter dem Dateiende zu lesen");
    // Seeking beyond the end was accepted above; a position before the start is not.
    EXPECT_EQ(MessageOf([&] { Reader.Seek(-1); }), "E/A-Fehler 131");
    Reader.Close();
    // Once closed, the reader fails on reads and on asking for the position with the same code, so
    // these checks have to come last.
    EXPECT_EQ(MessageOf([&] { Reader.BlockRead(Four, 1); }), "E/A-Fehler 103");
    EXPECT_EQ(MessageOf([&] { Reader.Position(); }), "E/A-Fehler 103");
  }
}

// Sizes are optional so that an empty file, whose size is 0, stays distinct from something that is
// no file.
TEST(DataFiles, SizeIsTheStatedSizeWithoutReadingTheFile) {
  // Eight MiB of zeros deflate to a few KiB: asking for the size must not
  // inflate them.
  const std::string Big(8u << 20, '\0');
  TTempDir Dir;
  Dir.Write("loose/scripts/a.shader", std::string("abc"));
  // A folder with a file's name, to be asked for its size below.
  std::filesystem::create_directories(Dir.Path() / "loose/scripts/folder.shader");
  // One large deflated member, one stored and one empty, so that each way of holding data has its
  // size checked.
  WriteArchive(Dir.File("t.pk3"), {{"big.bin", Big}, {"stored.txt", "12345", true}, {"empty.txt", ""}});
  TDataFiles Files;
  Files.AddFolder(Dir.File("loose"));
  ASSERT_TRUE(Files.AddArchive(Dir.File("t.pk3")));
  const struct {
    const char* Path;
    std::optional<std::uint64_t> Size;
  } Cases[] = {
      {"scripts/a.shader", 3}, {"SCRIPTS/A.Shader", 3}, {"big.bin", Big.size()}, {"stored.txt", 5}, {"empty.txt", 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path);
    const auto Found = Files.Find(C.Path);
    ASSERT_TRUE(Found.has_value());
    // Made after the lookup, so that memory used by Find does not count against Size.
    TAllocationWatch Watch;
    EXPECT_EQ(Files.Size(*Found), C.Size);
    // The limit is 1 MiB, while big.bin is 8 MiB: inflating it into one buffer would go over, and
    // so would copying it whole.
    EXPECT_LT(Watch.Largest(), std::size_t{1} << 20);
  }
  // Nothing for what is no file of the stack.
  EXPECT_EQ(Files.Size(TDataFile{0, "x", "scripts/folder.shader"}), std::nullopt);
  EXPECT_EQ(Files.Size(TDataFile{0, "x", "scripts/missing.shader"}), std::nullopt);
  // This path would lead back to a real file of three bytes, so only the refusal of ".." can make
  // the result empty.
  EXPECT_EQ(Files.Size(TDataFile{0, "x", "../loose/scripts/a.shader"}), std::nullopt);
  EXPECT_EQ(Files.Size(TDataFile{1, "t.pk3", "missing.txt"}), std::nullopt);
  // The stack has two sources, so 7 is out of range and must give nothing, although big.bin exists
  // in the archive.
  EXPECT_EQ(Files.Size(TDataFile{7, "x", "big.bin"}), std::nullopt);
}

