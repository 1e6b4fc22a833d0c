#include "DataFiles.h"
#include "DataReader.h"
#include "PlayerFiles.h"
#include "ImageFiles.h"
#include "SampleWriters.h"
#include "ZipDirectory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct TMember {
  std::string Name;
  std::string Data;
  bool Stored = false;
};

// Writes an archive (members deflated unless stored) and gives its bytes.
TBytes WriteArchive(const std::string& FileName, const std::vector<TMember>& Members) {
  std::vector<sample::TZipEntry> Entries;
  for (const TMember& M : Members) Entries.push_back({M.Name, TBytes(M.Data.begin(), M.Data.end()), M.Stored ? 0 : 8});
  const TBytes Bytes = sample::EncodeZip(Entries);
  sample::WriteFile(FileName, Bytes);
  return Bytes;
}

std::string Text(const std::vector<std::uint8_t>& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

// The text of a path read through the stack, or "(none)".
std::string ReadText(const TDataFiles& Files, const std::string& Path) {
  const auto Found = Files.Find(Path);
  return Found ? Text(Files.Read(*Found)) : "(none)";
}

std::string FoundName(const std::optional<TDataFile>& Found) { return Found ? Found->Name() : "(none)"; }

// Field positions in a one-member archive written by libzip: the local
// header at 0, the central directory entry after the data.
constexpr std::uint32_t CentralSignature = 0x02014b50;
std::size_t CentralEntry(const TBytes& Bytes) {
  for (std::size_t I = 0; I + 4 <= Bytes.size(); ++I)
    if (Bytes[I] == 0x50 && Bytes[I + 1] == 0x4b && Bytes[I + 2] == 0x01 && Bytes[I + 3] == 0x02) return I;
  ADD_FAILURE() << "no central directory";
  return 0;
}
using sample::GetUInt16;
using sample::GetUInt32;
using sample::PutUInt16;
using sample::PutUInt32;

// The same field in the local header and the central entry (offsets of the
// local header; the central entry has it two bytes further on).
void Forge16(TBytes& Bytes, std::size_t LocalOffset, std::uint16_t V) {
  PutUInt16(Bytes, LocalOffset, V);
  PutUInt16(Bytes, CentralEntry(Bytes) + LocalOffset + 2, V);
}
void Forge32(TBytes& Bytes, std::size_t LocalOffset, std::uint32_t V) {
  PutUInt32(Bytes, LocalOffset, V);
  PutUInt32(Bytes, CentralEntry(Bytes) + LocalOffset + 2, V);
}
constexpr std::size_t FlagsField = 6, MethodField = 8, CrcField = 14, CompressedSizeField = 18,
                      UncompressedSizeField = 22;

}  // namespace

// ---------------------------------------------------------------- paths

TEST(DataPath, OnlyRelativePathsThatStayInside) {
  for (const char* Good : {"a", "models/players/x/head.tga", "a b/c.d", ".hidden", "x..y/z"})
    EXPECT_TRUE(IsDataPath(Good)) << Good;
  for (const char* Bad : {"", "/", "/etc/passwd", "../x", "a/../x", "a/..", "..", "./a", "a/./b", "a//b", "a/",
                          "C:/x", "c:x", "a/b:c", "a\\b", "..\\x", "\\x"})
    EXPECT_FALSE(IsDataPath(Bad)) << Bad;
  EXPECT_FALSE(IsDataPath(std::string_view("a\0b", 3)));
}

// Paths that climb, are absolute or name a drive are found in no source,
// whatever the archive's member names or the folder's neighbours.
TEST(DataFiles, NoPathLeavesItsSource) {
  TTempDir Dir;
  Dir.Write("secret.tga", std::string("outside"));
  Dir.Write("root/models/in.tga", std::string("inside"));
  WriteArchive(Dir.File("root/evil.pk3"), {{"../secret.tga", "climbs"},
                                           {"models/../up.tga", "climbs"},
                                           {"/abs.tga", "absolute"},
                                           {"C:/drive.tga", "drive"},
                                           {"C:rel.tga", "drive"},
                                           {"models\\back.tga", "backslash"},
                                           {"models/ok.tga", "fine"}});
  std::error_code Error;
  std::filesystem::create_symlink("../../secret.tga", Dir.File("root/models/out.tga"), Error);
  const bool Links = !Error;
  if (Links) std::filesystem::create_symlink("in.tga", Dir.File("root/models/alias.tga"), Error);
  TDataFiles Files;
  EXPECT_TRUE(Files.AddPack(Dir.File("root")));

  for (const std::string& Path : std::vector<std::string>{"../secret.tga", "models/../../secret.tga", "models/../in.tga", "up.tga",
                                 "../up.tga", "models/../up.tga", "abs.tga", "/abs.tga", "C:/drive.tga",
                                 "drive.tga", "C:rel.tga", "rel.tga", "models\\back.tga", "back.tga",
                                 "models/back.tga", Dir.File("secret.tga"), "./models/in.tga", "models//in.tga"}) {
    EXPECT_FALSE(Files.Find(Path)) << Path;
    EXPECT_FALSE(FindImage(Files, Path)) << Path;
  }
  EXPECT_EQ(ReadText(Files, "models/ok.tga"), "fine");
  EXPECT_EQ(ReadText(Files, "models/in.tga"), "inside");
  // A link is followed only while it stays inside the folder.
  if (Links) {
    EXPECT_FALSE(Files.Find("models/out.tga"));
    EXPECT_EQ(ReadText(Files, "models/alias.tga"), "inside");
  }
  EXPECT_EQ(Files.List("models"), (std::vector<std::string>{"alias.tga", "in.tga", "ok.tga"}));
  EXPECT_EQ(Files.List(""), (std::vector<std::string>{"evil.pk3", "models/"}));
  // A found file whose path is forged afterwards is not read either.
  TDataFile Forged = *Files.Find("models/in.tga");
  Forged.Path = "../secret.tga";
  EXPECT_THROW(Files.Read(Forged), EInOutError);
}

// ---------------------------------------------------------------- lookup

// Folders are walked part by part: the part as written first, else the
// entries equal to it ignoring case in byte order, skipping the wrong kind.
TEST(DataFiles, FolderLookupIgnoresAsciiCaseAfterTheExactName) {
  TTempDir Dir;
  Dir.Write("Models/Players/Sarge/Head.TGA", std::string("head"));
  Dir.Write("Models/Players/Sarge/skin.tga", std::string("lower-case"));
  Dir.Write("Models/Players/Sarge/SKIN.tga", std::string("upper-case"));
  Dir.Write("Models/Players/Sarge/Skin.tga", std::string("mixed-case"));
  Dir.Write("Models/Players/Sarge/FACE.tga/inner", std::string("a folder named like the file"));
  Dir.Write("Models/Players/Sarge/face.TGA", std::string("face"));
  Dir.Write("models/other.tga", std::string("second folder"));  // "models" beside "Models"
  Dir.Write("Über/ä.tga", std::string("utf-8"));
  TDataFiles Files;
  Files.AddFolder(Dir.Path().string());
  struct Case {
    const char* Path;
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
    EXPECT_EQ(Found->Path, C.Found) << C.Path;
    EXPECT_EQ(Found->Source, Dir.Path().string());
    EXPECT_EQ(Text(Files.Read(*Found)), C.Text) << C.Path;
  }
}

// The image lookup of skins, the same over a folder and an archive.
TEST(DataFiles, ImageLookupTriesTheOtherCaseThenTheOtherExtensions) {
  const std::vector<std::pair<std::string, std::string>> Members = {
      {"p/exact.tga", "exact"},      {"p/EXACT.TGA", "exact other case"},
      {"p/Bluesuit.tga", "bluesuit"}, {"p/only.jpg", "jpg"},
      {"p/both.png", "png"},         {"p/both.JPG", "JPG"},
      {"p/shout.BMP", "BMP"},        {"p/plain.png", "plain"},
      {"p/odd.dds", "dds"},
  };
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
  for (const auto& [Name, Data] : Members) {
    Dir.Write("folder/" + Name, Data);
    Archive.push_back({Name, Data});
  }
  WriteArchive(Dir.File("images.pk3"), Archive);
  for (const bool FromArchive : {false, true}) {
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
  WriteArchive(Dir.File("base.zip"), {{"models/players/x/skin.tga", "base"}, {"models/players/x/base.tga", "base"}});
  WriteArchive(Dir.File("root/PAK9.pk3"), {{"models/players/x/skin.tga", "PAK9"}, {"models/players/x/nine.tga", "PAK9"}});
  WriteArchive(Dir.File("root/pak0.pk3"), {{"models/players/x/skin.tga", "pak0"},
                                           {"models/players/x/face.tga", "pak0"},
                                           {"models/players/x/arm.tga", "pak0"},
                                           {"models/players/x/nine.tga", "pak0"}});
  WriteArchive(Dir.File("root/pak1-patch.pk3"),
               {{"models/players/x/skin.tga", "pak1", true}, {"Models/Players/X/FACE.TGA", "pak1"}});
  WriteArchive(Dir.File("root/other.zip"), {{"models/players/x/arm.tga", "zip files of a data root are not read"}});
  Dir.Write("root/models/players/x/skin.tga", std::string("loose"));
  TDataFiles Files;
  std::vector<std::string> Messages;
  Files.OnMessage = [&](const std::string& Line) { Messages.push_back(Line); };
  ASSERT_TRUE(Files.AddPack(Dir.File("base.zip")));
  ASSERT_TRUE(Files.AddPack(Dir.File("root")));
  EXPECT_EQ(Files.SourceNames(),
            (std::vector<std::string>{"base.zip", "PAK9.pk3", "pak0.pk3", "pak1-patch.pk3", Dir.File("root")}));
  struct Case {
    const char* Path;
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
  EXPECT_EQ(Files.List("Models/Players/x/"),
            (std::vector<std::string>{"arm.tga", "base.tga", "FACE.TGA", "nine.tga", "skin.tga"}));
  EXPECT_TRUE(Messages.empty());
  // A loose file gone since it was found fails as the run time's reads do.
  const auto Loose = Files.Find("models/players/x/skin.tga");
  ASSERT_TRUE(Loose);
  std::filesystem::remove(Dir.File("root/models/players/x/skin.tga"));
  EXPECT_EQ(MessageOf([&] { Files.Read(*Loose); }), "Datei nicht gefunden");
  EXPECT_EQ(ReadText(Files, "models/players/x/skin.tga"), "pak1");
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
  Dir.Write("root/models/players/w/lower_3.md3", std::string("IDP3"));
  Dir.Write("root/models/players/v/upper.md3", std::string("IDP3"));  // no lower model
  TDataFiles Files;
  ASSERT_TRUE(Files.AddPack(Dir.File("root")));
  const auto Players = ListPlayers(Files);
  ASSERT_EQ(Players.size(), 3u);
  EXPECT_EQ(Players[0].Name, "w");
  EXPECT_EQ(Players[0].Skins, (std::vector<std::string>{"blue"}));
  EXPECT_EQ(Players[0].ModelSources, (std::vector<std::string>{Dir.File("root")}));
  EXPECT_EQ(Players[0].Levels, (std::vector<int>{3}));
  EXPECT_EQ(Players[1].Name, "X");
  EXPECT_EQ(Players[1].Skins, (std::vector<std::string>{"default"}));
  EXPECT_EQ(Players[1].ModelSources, (std::vector<std::string>{"pak0.pk3", "pak1.pk3"}));
  EXPECT_EQ(Players[1].Levels, (std::vector<int>{1, 2}));
  EXPECT_EQ(Players[2].Name, "z");
  EXPECT_EQ(Players[2].Skins, (std::vector<std::string>{"Blue", "Red"}));
  EXPECT_EQ(Players[2].ModelSources, (std::vector<std::string>{"pak1.pk3"}));
  EXPECT_TRUE(Players[2].Levels.empty());
  EXPECT_EQ(Files.List("models/players"), (std::vector<std::string>{"v/", "w/", "X/", "y/", "z/"}));
}

// ---------------------------------------------------------------- bounds

// Entries that would take much memory, encrypted ones and damaged ones are
// refused quickly, in one line naming archive and entry, without a large
// allocation; the archive's other entries still serve.
TEST(DataFiles, RefusedEntriesNameArchiveAndEntry) {
  const std::string Zeros(256 * 1024, '\0');
  struct Case {
    const char* Label;
    bool Stored;
    void (*Forge)(TBytes&);
    const char* Message;
    std::size_t MostAllocated;  // while refusing
  } Cases[] = {
      {"inflates beyond its size", false, [](TBytes& B) { Forge32(B, UncompressedSizeField, 100); },
       "f.pk3:models/x.tga: refused, it inflates to more than its stated 100 bytes", 4096},
      {"states more than 64 MiB", false, [](TBytes& B) { Forge32(B, UncompressedSizeField, 100u << 20); },
       "f.pk3:models/x.tga: refused, it states 104857600 bytes, more than 64 MiB", 4096},
      {"stored, states more than 64 MiB", true,
       [](TBytes& B) {
         Forge32(B, UncompressedSizeField, 0xFFFFFFF0u);
       },
       "f.pk3:models/x.tga: refused, it states 4294967280 bytes, more than 64 MiB", 4096},
      {"encrypted", false, [](TBytes& B) { Forge16(B, FlagsField, static_cast<std::uint16_t>(GetUInt16(B, FlagsField) | 1)); },
       "f.pk3:models/x.tga: refused, it is encrypted", 4096},
      {"unknown method", false, [](TBytes& B) { Forge16(B, MethodField, 7); },
       "f.pk3:models/x.tga: refused, compression method 7 (only stored and deflated entries are read)", 4096},
      {"stored, cut short", true, [](TBytes& B) { Forge32(B, CompressedSizeField, 100); },
       "f.pk3:models/x.tga: refused, cut off after 100 of 262144 bytes", Zeros.size() + 1},
      {"wrong checksum", false, [](TBytes& B) { Forge32(B, CrcField, 0x12345678); },
       "f.pk3:models/x.tga: refused, damaged entry (CRC error)", Zeros.size() + 1},
      {"wrong checksum, stored", true, [](TBytes& B) { Forge32(B, CrcField, 0x12345678); },
       "f.pk3:models/x.tga: refused, damaged entry (CRC error)", Zeros.size() + 1},
  };
  TTempDir Dir;
  for (const Case& C : Cases) {
    TBytes Bytes = WriteArchive(Dir.File("f.pk3"), {{"models/x.tga", Zeros, C.Stored}, {"models/fine.tga", "fine"}});
    C.Forge(Bytes);
    TDataFiles Files;
    ASSERT_TRUE(Files.AddArchive("f.pk3", Bytes)) << C.Label;
    const auto Found = Files.Find("models/x.tga");
    ASSERT_TRUE(Found) << C.Label;
    TAllocationWatch Watch;
    EXPECT_EQ(MessageOf([&] { Files.Read(*Found); }), C.Message) << C.Label;
    EXPECT_THROW(Files.Read(*Found), ELoadError) << C.Label;
    EXPECT_LE(Watch.Largest(), C.MostAllocated) << C.Label;
    EXPECT_EQ(ReadText(Files, "models/fine.tga"), "fine") << C.Label;
  }
}

// Entries whose headers lie about the data they hold: the stated size
// (more or less than the entry inflates to), the checksum, the compressed
// size (short of the data, past it, past the archive), and damaged
// compressed data. Each is read from memory and from its file; the entries
// beside it still serve. A lie that leaves the data whole (a deflated
// entry whose compressed size runs past its end, or lacks only its last
// byte, which holds no data) reads as the intact entry; every other one is
// refused with its one line. The fields are forged in the local header and
// the central directory alike.
TEST(DataFiles, EntriesWhoseHeadersLieAreRefused) {
  // Text-like data that deflates to about a tenth, with no long runs.
  std::string Data;
  for (int Line = 0; Data.size() < 40000; ++Line)
    Data += "vertex " + std::to_string(Line * 7919 % 1000) + " " + std::to_string(Line % 37) + "\n";
  const auto Size = static_cast<std::uint32_t>(Data.size());
  const std::string S = std::to_string(Size);
  struct TFacts {
    std::uint32_t Size, Compressed, Crc, ArchiveSize, DataOffset;
  };
  using TForge = void (*)(TBytes&, const TFacts&);
  struct Case {
    const char* Label;
    bool Stored;
    TForge Forge;
    std::string Message;  // empty: read intact
  } Cases[] = {
      {"states one byte more", false, [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size + 1); },
       "cut off after " + S + " of " + std::to_string(Size + 1) + " bytes"},
      {"states four times as much", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size * 4); },
       "cut off after " + S + " of " + std::to_string(Size * 4) + " bytes"},
      {"states one byte less", false, [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size - 1); },
       "it inflates to more than its stated " + std::to_string(Size - 1) + " bytes"},
      {"states nothing", false, [](TBytes& B, const TFacts&) { Forge32(B, UncompressedSizeField, 0); },
       "it inflates to more than its stated 0 bytes"},
      {"stored, states one byte more", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size + 1); },
       "cut off after " + S + " of " + std::to_string(Size + 1) + " bytes"},
      {"stored, states one byte less", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size - 1); },
       "it inflates to more than its stated " + std::to_string(Size - 1) + " bytes"},
      {"checksum one bit off", false, [](TBytes& B, const TFacts& F) { Forge32(B, CrcField, F.Crc ^ 0x00010000u); },
       "damaged entry (CRC error)"},
      {"checksum zero", false, [](TBytes& B, const TFacts&) { Forge32(B, CrcField, 0); }, "damaged entry (CRC error)"},
      {"stored, checksum one bit off", true, [](TBytes& B, const TFacts& F) { Forge32(B, CrcField, F.Crc ^ 1u); },
       "damaged entry (CRC error)"},
      {"checksum and size both off", false,
       [](TBytes& B, const TFacts& F) {
         Forge32(B, CrcField, F.Crc ^ 1u);
         Forge32(B, UncompressedSizeField, F.Size + 1);
       },
       "cut off after " + S + " of " + std::to_string(Size + 1) + " bytes"},
      {"compressed size half", false, [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed / 2); },
       "cut off after 19661 of " + S + " bytes"},
      {"compressed size zero", false, [](TBytes& B, const TFacts&) { Forge32(B, CompressedSizeField, 0); },
       "cut off after 0 of " + S + " bytes"},
      {"compressed size one byte short", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed - 1); }, ""},
      {"compressed size past the data", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed + 40); }, ""},
      {"compressed size to the archive's end", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.ArchiveSize - F.DataOffset); }, ""},
      {"compressed size past the archive", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.ArchiveSize); }, ""},
      {"compressed size 4 GiB", false, [](TBytes& B, const TFacts&) { Forge32(B, CompressedSizeField, 0xFFFFFFF0u); }, ""},
      {"stored, compressed size one byte short", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed - 1); },
       "cut off after " + std::to_string(Size - 1) + " of " + S + " bytes"},
      {"stored, compressed size past the data", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed + 40); },
       "it inflates to more than its stated " + S + " bytes"},
      {"stored, compressed size past the archive", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.ArchiveSize); },
       "it inflates to more than its stated " + S + " bytes"},
      {"compressed data overwritten in the middle", false,
       [](TBytes& B, const TFacts& F) {
         for (std::uint32_t I = F.Compressed / 2; I < F.Compressed / 2 + 16; ++I) B[F.DataOffset + I] = 0xFF;
       },
       "damaged entry (Zlib error: data error)"},
      {"first block of an unknown type", false,
       [](TBytes& B, const TFacts& F) { B[F.DataOffset] = static_cast<std::uint8_t>(B[F.DataOffset] | 0x06); },
       "damaged entry (Zlib error: data error)"},
  };
  const TBytes Original(Data.begin(), Data.end());
  TTempDir Dir;
  for (const Case& C : Cases) {
    TBytes Bytes = sample::EncodeZip({{"models/x.md3", Original, C.Stored ? 0 : 8}, {"models/fine.tga", TBytes{'f', 'i', 'n', 'e'}}});
    const std::size_t Central = CentralEntry(Bytes);
    const TFacts Facts{GetUInt32(Bytes, Central + UncompressedSizeField + 2), GetUInt32(Bytes, Central + CompressedSizeField + 2),
                       GetUInt32(Bytes, Central + CrcField + 2), static_cast<std::uint32_t>(Bytes.size()),
                       30u + GetUInt16(Bytes, 26) + GetUInt16(Bytes, 28)};
    ASSERT_EQ(Facts.Size, Size) << C.Label;
    ASSERT_EQ(GetUInt32(Bytes, UncompressedSizeField), Size) << C.Label << ": the local header states the sizes";
    ASSERT_EQ(Facts.Compressed < Size / 4, !C.Stored) << C.Label;
    C.Forge(Bytes, Facts);
    Dir.Write("f.pk3", Bytes);
    for (const bool FromFile : {false, true}) {
      const std::string Where = std::string(C.Label) + (FromFile ? ", from the file" : ", in memory");
      TDataFiles Files;
      ASSERT_TRUE(FromFile ? Files.AddArchive(Dir.File("f.pk3")) : Files.AddArchive("f.pk3", Bytes)) << Where;
      const auto Found = Files.Find("models/x.md3");
      ASSERT_TRUE(Found) << Where;
      if (C.Message.empty()) {
        EXPECT_EQ(MessageOf([&] { EXPECT_EQ(Files.Read(*Found), Original) << Where; }), "(no error)") << Where;
      } else {
        EXPECT_EQ(MessageOf([&] { Files.Read(*Found); }), "f.pk3:models/x.md3: refused, " + C.Message) << Where;
        EXPECT_THROW(Files.Read(*Found), ELoadError) << Where;
      }
      // As fetched for a worker and unpacked there: the intact bytes or
      // nothing (the reading then names the fault), never other bytes.
      if (const std::optional<TFetchedEntry> Fetched = Files.Fetch(*Found)) {
        const std::optional<TBytes> Unpacked = UnpackEntry(*Fetched);
        if (Unpacked) {
          EXPECT_TRUE(C.Message.empty()) << Where << ": a refused entry unpacked";
          EXPECT_TRUE(*Unpacked == Original) << Where;
        }
      }
      EXPECT_EQ(ReadText(Files, "models/fine.tga"), "fine") << Where;
    }
  }
}

// A damaged archive gives one line naming it; the stack goes on with the
// other sources.
TEST(DataFiles, DamagedArchivesAreSkippedWithOneLine) {
  TTempDir Dir;
  const TBytes Good = WriteArchive(Dir.File("good.pk3"), {{"models/a.tga", "from good"}, {"models/b.tga", std::string(300, 'b')}});
  const std::size_t Central = CentralEntry(Good);
  auto Cut = [&](std::size_t Size) { return TBytes(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(Size)); };
  TBytes FarDirectory = Good;  // the end record points past the file
  PutUInt32(FarDirectory, FarDirectory.size() - 6, 0x7FFFFFF0u);
  TBytes Garbage(200, 0x55);
  struct Case {
    const char* Label;
    TBytes Bytes;
  } Cases[] = {
      {"cut off in the central directory", Cut(Central + 10)},
      {"cut off before the central directory", Cut(Central)},
      {"cut off in the end record", Cut(Good.size() - 5)},
      {"central directory past the end", FarDirectory},
      {"no zip at all", Garbage},
      {"empty", {}},
  };
  for (const Case& C : Cases) {
    TTempDir Root;
    Root.Write("pak0.pk3", Good);
    Root.Write("pak1.pk3", C.Bytes);
    Root.Write("models/loose.tga", std::string("loose"));
    TDataFiles Files;
    std::vector<std::string> Messages;
    Files.OnMessage = [&](const std::string& Line) { Messages.push_back(Line); };
    EXPECT_TRUE(Files.AddPack(Root.Path().string())) << C.Label;
    ASSERT_EQ(Messages.size(), 1u) << C.Label;
    EXPECT_EQ(Messages[0].rfind(Root.File("pak1.pk3") + ": not a readable archive (", 0), 0u) << Messages[0];
    EXPECT_EQ(Messages[0].find('\n'), std::string::npos);
    EXPECT_EQ(Files.SourceNames(), (std::vector<std::string>{"pak0.pk3", Root.Path().string()})) << C.Label;
    EXPECT_EQ(ReadText(Files, "models/a.tga"), "from good") << C.Label;
    EXPECT_EQ(ReadText(Files, "models/loose.tga"), "loose") << C.Label;
    // The same bytes from memory.
    EXPECT_FALSE(Files.AddArchive("memory.pk3", C.Bytes)) << C.Label;
    ASSERT_EQ(Messages.size(), 2u) << C.Label;
    EXPECT_EQ(Messages[1].rfind("memory.pk3: not a readable archive (", 0), 0u) << Messages[1];
  }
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
  WriteArchive(Dir.File("base.pk3"), {{"models/players/robot/lower.md3", "from the archive"},
                                      {"models/players/robot/head.md3", "IDP3"},
                                      {"models/other.tga", "other"}});
  ASSERT_TRUE(Files.AddArchive(Dir.File("base.pk3")));
  Files.AddFolder(Dir.File("robot"), "models/players/robot");
  struct Case {
    const char* Path;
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
    if (Want[0] == '@') Want = Dir.File("robot") + Want.substr(1);
    EXPECT_EQ(FoundName(Found), Want) << C.Path;
    EXPECT_EQ(ReadText(Files, C.Path), C.Text) << C.Path;
  }
  EXPECT_EQ(Files.List(""), (std::vector<std::string>{"models/"}));
  EXPECT_EQ(Files.List("models"), (std::vector<std::string>{"other.tga", "players/"}));
  EXPECT_EQ(Files.List("MODELS/players/"), (std::vector<std::string>{"robot/"}));
  EXPECT_EQ(Files.List("models/players/robot"),
            (std::vector<std::string>{"head.md3", "head_blue.skin", "lower.md3", "Lower_Blue.skin", "skins/",
                                      "upper_blue.skin"}));
  const auto Players = ListPlayers(Files);
  ASSERT_EQ(Players.size(), 1u);
  EXPECT_EQ(Players[0].Name, "robot");
  EXPECT_EQ(Players[0].Skins, (std::vector<std::string>{"Blue"}));
  EXPECT_EQ(Players[0].ModelSources, (std::vector<std::string>{Dir.File("robot"), "base.pk3"}));
  // A loose file is read from its place on disk; an entry has none.
  EXPECT_EQ(Files.DiskPath(*Files.Find("models/players/robot/lower.md3")),
            (std::filesystem::path(Dir.File("robot")) / "lower.md3").string());
  EXPECT_FALSE(Files.DiskPath(*Files.Find("models/other.tga")));
}

// ---------------------------------------------------------------- readers

// A file of the stack reads the same whether loose or in an archive, with
// the run time's rules for block reads and for lines, and its error codes.
TEST(DataFiles, ReadersGiveTheSameBytesLinesAndErrorsForLooseFilesAndEntries) {
  const std::string Content = std::string("one\r\ntwo\rthree\n\nlast") + '\x1a' + "after the end mark";
  TTempDir Dir;
  Dir.Write("loose/t.txt", Content);
  WriteArchive(Dir.File("t.pk3"), {{"t.txt", Content}});
  TDataFiles Loose, Archive;
  Loose.AddFolder(Dir.File("loose"));
  ASSERT_TRUE(Archive.AddArchive(Dir.File("t.pk3")));
  for (const TDataFiles* Files : {&Loose, &Archive}) {
    const bool FromArchive = Files == &Archive;
    SCOPED_TRACE(FromArchive ? "archive entry" : "loose file");
    const TDataFile File = *Files->Find("t.txt");
    EXPECT_EQ(Files->DiskPath(File).has_value(), !FromArchive);

    TDataTextFile Text(*Files, File);
    std::vector<std::string> Lines;
    for (std::string Line; Text.ReadLine(Line);) Lines.push_back(Line);
    EXPECT_EQ(Lines, (std::vector<std::string>{"one", "twothree", "", "last"}));
    EXPECT_EQ(Text.LineNumber(), 4);
    Text.Close();
    // The run time's own text file reads the loose one the same way.
    TTextFile Own(Dir.File("loose/t.txt"));
    std::vector<std::string> OwnLines;
    for (std::string Line; Own.ReadLine(Line);) OwnLines.push_back(Line);
    EXPECT_EQ(OwnLines, Lines);

    TDataReader Reader(*Files, File);
    EXPECT_EQ(Reader.Size(), std::int64_t(Content.size()));
    char Four[4] = {};
    Reader.BlockRead(Four, 4);
    EXPECT_EQ(std::string(Four, 4), "one\r");
    EXPECT_EQ(Reader.Position(), 4);
    Reader.Seek(std::int64_t(Content.size()) - 2);
    char Two[3] = {};
    EXPECT_EQ(Reader.ReadSome(Two, 3), 2u);
    EXPECT_EQ(std::string(Two, 2), "rk");
    Reader.Seek(std::int64_t(Content.size()) + 10);  // past the end is allowed; reading there is not
    EXPECT_EQ(Reader.ReadSome(Two, 3), 0u);
    Reader.Seek(std::int64_t(Content.size()) - 1);
    EXPECT_EQ(MessageOf([&] { Reader.BlockRead(Four, 4); }), "Versuch hinter dem Dateiende zu lesen");
    EXPECT_EQ(MessageOf([&] { Reader.Seek(-1); }), "E/A-Fehler 131");
    Reader.Close();
    EXPECT_EQ(MessageOf([&] { Reader.BlockRead(Four, 1); }), "E/A-Fehler 103");
    EXPECT_EQ(MessageOf([&] { Reader.Position(); }), "E/A-Fehler 103");
  }
}

TEST(DataFiles, SizeIsTheStatedSizeWithoutReadingTheFile) {
  // Eight MiB of zeros deflate to a few KiB: asking for the size must not
  // inflate them.
  const std::string Big(8u << 20, '\0');
  TTempDir Dir;
  Dir.Write("loose/scripts/a.shader", std::string("abc"));
  std::filesystem::create_directories(Dir.Path() / "loose/scripts/folder.shader");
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
    TAllocationWatch Watch;
    EXPECT_EQ(Files.Size(*Found), C.Size);
    EXPECT_LT(Watch.Largest(), std::size_t{1} << 20);
  }
  // Nothing for what is no file of the stack.
  EXPECT_EQ(Files.Size(TDataFile{0, "x", "scripts/folder.shader"}), std::nullopt);
  EXPECT_EQ(Files.Size(TDataFile{0, "x", "scripts/missing.shader"}), std::nullopt);
  EXPECT_EQ(Files.Size(TDataFile{0, "x", "../loose/scripts/a.shader"}), std::nullopt);
  EXPECT_EQ(Files.Size(TDataFile{1, "t.pk3", "missing.txt"}), std::nullopt);
  EXPECT_EQ(Files.Size(TDataFile{7, "x", "big.bin"}), std::nullopt);
}

// ---------------------------------------------------------------- the central directory

namespace {

// An archive of the tools' zip writer taken apart into its data, its
// directory's records and its end, so that a test can forge any of them
// and write the archive again (in zip64 form when asked).
struct TZipParts {
  struct TRecord {
    TBytes Fixed;  // the 46 bytes before the name
    std::string Name;
    TBytes Extra;
    std::string Comment;
  };
  TBytes Data;  // everything before the directory
  std::vector<TRecord> Records;
  bool Zip64 = false;
  std::string Comment;

  static TZipParts Of(const TBytes& Zip) {
    TZipParts Parts;
    const std::size_t End = Zip.size() - 22;
    EXPECT_EQ(GetUInt32(Zip, End), 0x06054b50u) << "an end record without a comment";
    const std::size_t Start = GetUInt32(Zip, End + 16);
    Parts.Data.assign(Zip.begin(), Zip.begin() + static_cast<std::ptrdiff_t>(Start));
    for (std::size_t At = Start; At < End;) {
      TRecord R;
      R.Fixed.assign(Zip.begin() + static_cast<std::ptrdiff_t>(At), Zip.begin() + static_cast<std::ptrdiff_t>(At + 46));
      const std::size_t N = GetUInt16(Zip, At + 28), M = GetUInt16(Zip, At + 30), K = GetUInt16(Zip, At + 32);
      auto Part = [&](std::size_t From, std::size_t Size) {
        return TBytes(Zip.begin() + static_cast<std::ptrdiff_t>(From), Zip.begin() + static_cast<std::ptrdiff_t>(From + Size));
      };
      const TBytes Name = Part(At + 46, N), Comment = Part(At + 46 + N + M, K);
      R.Name.assign(Name.begin(), Name.end());
      R.Extra = Part(At + 46 + N, M);
      R.Comment.assign(Comment.begin(), Comment.end());
      Parts.Records.push_back(std::move(R));
      At += 46 + N + M + K;
    }
    return Parts;
  }

  TBytes Write() const {
    TBytes Out = Data;
    const std::uint64_t Start = Out.size();
    for (const TRecord& R : Records) {
      TBytes Fixed = R.Fixed;
      PutUInt16(Fixed, 28, static_cast<std::uint16_t>(R.Name.size()));
      PutUInt16(Fixed, 30, static_cast<std::uint16_t>(R.Extra.size()));
      PutUInt16(Fixed, 32, static_cast<std::uint16_t>(R.Comment.size()));
      Out.insert(Out.end(), Fixed.begin(), Fixed.end());
      Out.insert(Out.end(), R.Name.begin(), R.Name.end());
      Out.insert(Out.end(), R.Extra.begin(), R.Extra.end());
      Out.insert(Out.end(), R.Comment.begin(), R.Comment.end());
    }
    const std::uint64_t Size = Out.size() - Start, Count = Records.size();
    auto Put64 = [&](TBytes& B, std::size_t At, std::uint64_t V) {
      PutUInt32(B, At, static_cast<std::uint32_t>(V));
      PutUInt32(B, At + 4, static_cast<std::uint32_t>(V >> 32));
    };
    if (Zip64) {
      const std::uint64_t At = Out.size();
      TBytes Record(56, 0), Locator(20, 0);
      PutUInt32(Record, 0, 0x06064b50u);
      Put64(Record, 4, 44);
      PutUInt16(Record, 12, 45);
      PutUInt16(Record, 14, 45);
      Put64(Record, 24, Count);
      Put64(Record, 32, Count);
      Put64(Record, 40, Size);
      Put64(Record, 48, Start);
      PutUInt32(Locator, 0, 0x07064b50u);
      Put64(Locator, 8, At);
      PutUInt32(Locator, 16, 1);
      Out.insert(Out.end(), Record.begin(), Record.end());
      Out.insert(Out.end(), Locator.begin(), Locator.end());
    }
    TBytes End(22, 0);
    PutUInt32(End, 0, 0x06054b50u);
    PutUInt16(End, 8, Zip64 ? 0xFFFF : static_cast<std::uint16_t>(Count));
    PutUInt16(End, 10, Zip64 ? 0xFFFF : static_cast<std::uint16_t>(Count));
    PutUInt32(End, 12, Zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(Size));
    PutUInt32(End, 16, Zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(Start));
    PutUInt16(End, 20, static_cast<std::uint16_t>(Comment.size()));
    Out.insert(Out.end(), End.begin(), End.end());
    Out.insert(Out.end(), Comment.begin(), Comment.end());
    return Out;
  }
};

// A record's sizes and offset moved into a zip64 field, as writers do for
// large entries.
void MoveToZip64(TZipParts::TRecord& R) {
  TBytes Field(4 + 24, 0);
  PutUInt16(Field, 0, 0x0001);
  PutUInt16(Field, 2, 24);
  const std::uint32_t Values[] = {GetUInt32(R.Fixed, 24), GetUInt32(R.Fixed, 20), GetUInt32(R.Fixed, 42)};
  for (std::size_t I = 0; I < 3; ++I) PutUInt32(Field, 4 + 8 * I, Values[I]);
  for (std::size_t At : {24u, 20u, 42u}) PutUInt32(R.Fixed, At, 0xFFFFFFFFu);
  R.Extra.insert(R.Extra.end(), Field.begin(), Field.end());
}

const TBytes& TwoEntries() {
  static const TBytes Zip = sample::EncodeZip({{"models/a.tga", TBytes(300, 'a')},
                                                {"Models/B.tga", TBytes{'b', 'b'}, 0},
                                                {"scripts/x.shader", TBytes(100, 'x')}});
  return Zip;
}

// The entries and their facts as the program's reader gives them and as
// libzip gives them, in the directory's order; "refused: ..." when refused.
std::vector<std::string> OwnListing(const TBytes& Zip) {
  TArchiveBytes Bytes(Zip);
  const TZipListing Listing = ListZipDirectory(Bytes);
  if (!Listing.Refused.empty()) return {"refused: " + Listing.Refused};
  std::vector<std::string> Lines;
  for (const TZipEntryFacts& E : Listing.Entries)
    Lines.push_back(E.Name + " " + std::to_string(E.Method) + " " + std::to_string(E.Encrypted()) + " " +
                    std::to_string(E.Size) + " " + std::to_string(E.CompressedSize) + " " + std::to_string(E.Checksum));
  return Lines;
}

std::vector<std::string> LibzipListing(const TBytes& Zip) {
  zip_error_t Error;
  zip_error_init(&Error);
  zip_source_t* Source = zip_source_buffer_create(Zip.data(), Zip.size(), 0, &Error);
  zip_t* Archive = Source ? zip_open_from_source(Source, ZIP_RDONLY, &Error) : nullptr;
  if (!Archive) {
    if (Source) zip_source_free(Source);
    const std::string Reason = zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return {"libzip refused: " + Reason};
  }
  zip_error_fini(&Error);
  std::vector<std::string> Lines;
  for (zip_int64_t I = 0; I < zip_get_num_entries(Archive, 0); ++I) {
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    zip_stat_index(Archive, static_cast<zip_uint64_t>(I), 0, &Stat);
    Lines.push_back(std::string(zip_get_name(Archive, static_cast<zip_uint64_t>(I), ZIP_FL_ENC_RAW)) + " " +
                    std::to_string(Stat.comp_method) + " " + std::to_string(Stat.encryption_method != ZIP_EM_NONE) + " " +
                    std::to_string(Stat.size) + " " + std::to_string(Stat.comp_size) + " " + std::to_string(Stat.crc));
  }
  zip_discard(Archive);
  return Lines;
}

std::vector<std::string> StackListing(const TBytes& Zip, TDirectoryReader Reader, std::vector<std::string>& Messages) {
  TDataFiles Files;
  Files.OnMessage = [&](const std::string& Line) { Messages.push_back(Line); };
  if (!Files.AddArchive("lie.pk3", Zip, Reader)) return {"(not added)"};
  std::vector<std::string> Lines;
  for (const std::string Folder : {"models/", "scripts/"})
    for (const std::string& Entry : Files.List(Folder)) {
      const std::string Path = Folder + Entry;
      const auto Found = Files.Find(Path);
      std::string Read;
      try {
        Read = std::to_string(Files.Read(*Found).size()) + " bytes";
      } catch (const Exception& E) {
        Read = E.what();
      }
      Lines.push_back(Path + ": " + Read);
    }
  return Lines;
}

}  // namespace

// Directories that lie, each refused by the program's reader with its one
// line, before anything is sized from what it states; the stack then
// leaves the archive to libzip, which reads or refuses it exactly as it
// always has: one line when it refuses, the same files when it reads it.
// The same archives told truthfully in zip64 form read as libzip reads
// them.
TEST(ZipDirectory, LyingDirectoriesAreRefusedWithOneLine) {
  using TForge = std::function<void(TZipParts&)>;
  using TForgeBytes = std::function<void(TBytes&)>;
  auto EndAt = [](const TBytes& B) { return B.size() - 22 - GetUInt16(B, B.size() - 2); };
  auto Fake = [] {  // an end record whose comment runs to the file's end
    std::string End(22, '\0');
    End[0] = 'P', End[1] = 'K', End[2] = 5, End[3] = 6;
    return End;
  };
  struct Case {
    const char* Label;
    TForge Forge;
    TForgeBytes ForgeBytes;
    std::string Reason;  // the reader's; empty: read
  } Cases[] = {
      {"truthful", nullptr, nullptr, ""},
      {"truthful, with a comment", [](TZipParts& P) { P.Comment = "made for the tests"; }, nullptr, ""},
      {"truthful in zip64 form", [](TZipParts& P) {
         P.Zip64 = true;
         MoveToZip64(P.Records[0]);
       }, nullptr, ""},
      {"more entries than the directory can hold", nullptr,
       [&](TBytes& B) {
         PutUInt16(B, EndAt(B) + 8, 1000);
         PutUInt16(B, EndAt(B) + 10, 1000);
       },
       "1000 entries do not fit in a central directory of 178 bytes"},
      {"one entry more than there is", nullptr,
       [&](TBytes& B) {
         PutUInt16(B, EndAt(B) + 8, 4);
         PutUInt16(B, EndAt(B) + 10, 4);
       },
       "4 entries do not fit in a central directory of 178 bytes"},
      {"one entry less than there is", nullptr,
       [&](TBytes& B) {
         PutUInt16(B, EndAt(B) + 8, 2);
         PutUInt16(B, EndAt(B) + 10, 2);
       },
       "its central directory holds more than its 2 entries"},
      {"the two counts differ", nullptr, [&](TBytes& B) { PutUInt16(B, EndAt(B) + 8, 1); },
       "its end record's two counts of entries differ"},
      {"on another disk", nullptr, [&](TBytes& B) { PutUInt16(B, EndAt(B) + 4, 1); }, "it spans several disks"},
      {"a directory larger than the file", nullptr, [&](TBytes& B) { PutUInt32(B, EndAt(B) + 12, 0x7FFFFFF0u); },
       "its central directory of 2147483632 bytes is larger than the file before its end"},
      {"a directory offset past the file", nullptr, [&](TBytes& B) { PutUInt32(B, EndAt(B) + 16, 0x7FFFFFF0u); },
       "its central directory at 2147483632 does not end where its end record begins"},
      {"a directory shorter than stated, starting inside a record", nullptr,
       [&](TBytes& B) {
         PutUInt32(B, EndAt(B) + 12, GetUInt32(B, EndAt(B) + 12) - 10);
         PutUInt32(B, EndAt(B) + 16, GetUInt32(B, EndAt(B) + 16) + 10);
       },
       "entry 1: no record signature where its record should begin"},
      {"a name length past the directory", nullptr,
       [&](TBytes& B) {
         const std::size_t Second = GetUInt32(B, EndAt(B) + 16) + 46 + GetUInt16(B, GetUInt32(B, EndAt(B) + 16) + 28);
         PutUInt16(B, Second + 28, 0xFFFF);
       },
       "entry 2: its record runs past the central directory"},
      {"a name flagged as UTF-8 that is not",
       [](TZipParts& P) {
         PutUInt16(P.Records[0].Fixed, 8, static_cast<std::uint16_t>(GetUInt16(P.Records[0].Fixed, 8) | 0x800));
         P.Records[0].Name[1] = '\x8c';
       },
       nullptr, "entry 1: its name or comment is flagged as UTF-8 and is not"},
      {"an extra field that runs past its record", [](TZipParts& P) { P.Records[0].Extra = {0x55, 0x54, 0x40, 0x00, 1, 2}; },
       nullptr, "entry 1: its extra fields run past their space"},
      {"a zip64 field missing", [](TZipParts& P) { PutUInt32(P.Records[0].Fixed, 24, 0xFFFFFFFFu); }, nullptr,
       "entry 1: its zip64 field is missing or not of the size its record calls for"},
      {"a zip64 field too short", [](TZipParts& P) {
         MoveToZip64(P.Records[0]);
         PutUInt16(P.Records[0].Extra, P.Records[0].Extra.size() - 26, 16);
         P.Records[0].Extra.resize(P.Records[0].Extra.size() - 8);
       }, nullptr, "entry 1: its zip64 field is missing or not of the size its record calls for"},
      {"a zip64 count beyond the file", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) {
         const std::size_t Record = EndAt(B) - 20 - 56;
         PutUInt32(B, Record + 28, 0x100), PutUInt32(B, Record + 36, 0x100);  // 2^40 entries more
       },
       "1099511627779 entries do not fit in a central directory of 178 bytes"},
      {"a zip64 directory size beyond the file", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) { PutUInt32(B, EndAt(B) - 20 - 56 + 44, 0x10); },
       "its central directory of 68719476914 bytes is larger than the file before its end"},
      {"a zip64 locator pointing elsewhere", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) { PutUInt32(B, EndAt(B) - 20 + 8, 4); },
       "its zip64 end record is not just before its locator, where the locator says"},
      {"a zip64 end record without its signature", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) { PutUInt32(B, EndAt(B) - 20 - 56, 0x12345678u); }, "no zip64 end record where its locator says"},
      {"a zip64 end record that disagrees with the end record", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) { PutUInt16(B, EndAt(B) + 10, 7), PutUInt16(B, EndAt(B) + 8, 7); },
       "its zip64 end record and its end record disagree"},
      {"an end record that calls for zip64 without it", nullptr,
       [&](TBytes& B) { PutUInt32(B, EndAt(B) + 16, 0xFFFFFFFFu); },
       "its end record calls for a zip64 end record that is not there"},
      {"a comment longer than the file", [](TZipParts& P) { P.Comment = "short"; },
       [](TBytes& B) { PutUInt16(B, B.size() - 5 - 2, 500); },
       "its end record's comment of 500 bytes does not end where the file ends"},
      {"a comment that hides another end record", [&](TZipParts& P) { P.Comment = "x" + Fake(); }, nullptr,
       "more than one end record in its last 64 KiB"},
      {"a comment that hides the end record behind it", nullptr,
       [&](TBytes& B) {
         // The real end record's comment holds a false one that claims
         // the file's end for itself.
         PutUInt16(B, B.size() - 2, 22);
         const std::string F = Fake();
         B.insert(B.end(), F.begin(), F.end());
       },
       "more than one end record in its last 64 KiB"},
      {"no end record", nullptr, [](TBytes& B) { B.resize(B.size() - 22); }, "no end record in its last 64 KiB"},
      {"too short for an end record", nullptr, [](TBytes& B) { B.resize(12); }, "too short for an end record"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Label);
    TZipParts Parts = TZipParts::Of(TwoEntries());
    ASSERT_EQ(Parts.Records.size(), 3u);
    if (C.Forge) C.Forge(Parts);
    TBytes Zip = Parts.Write();
    if (C.ForgeBytes) C.ForgeBytes(Zip);
    const std::vector<std::string> Own = OwnListing(Zip);
    if (C.Reason.empty()) {
      ASSERT_EQ(Own.size(), 3u) << Own[0];
      EXPECT_EQ(Own[1].substr(0, 13), "Models/B.tga ");
    } else {
      EXPECT_EQ(Own, (std::vector<std::string>{"refused: " + C.Reason}));
    }
    std::vector<std::string> OwnMessages, LibzipMessages;
    const std::vector<std::string> Stack = StackListing(Zip, TDirectoryReader::Own, OwnMessages);
    const std::vector<std::string> Libzip = StackListing(Zip, TDirectoryReader::Libzip, LibzipMessages);
    EXPECT_EQ(Stack, Libzip);
    EXPECT_EQ(OwnMessages, LibzipMessages);
    if (Stack == std::vector<std::string>{"(not added)"}) {
      ASSERT_EQ(OwnMessages.size(), 1u);
      EXPECT_EQ(OwnMessages[0].rfind("lie.pk3: not a readable archive (", 0), 0u) << OwnMessages[0];
      EXPECT_EQ(OwnMessages[0].find('\n'), std::string::npos);
    } else {
      EXPECT_TRUE(OwnMessages.empty());
    }
    if (C.Reason.empty()) {
      EXPECT_EQ(Stack, (std::vector<std::string>{"models/a.tga: 300 bytes", "models/B.tga: 2 bytes", "scripts/x.shader: 100 bytes"}));
      // What the reader states of each entry is what libzip states.
      EXPECT_EQ(Own, LibzipListing(Zip));
    }
  }
}

// Entries whose record and local header disagree, or whose data lies
// past the file: the directory reads, each entry is refused at its
// reading in the very line libzip's reading gives, or read as it reads it.
TEST(ZipDirectory, EntriesReadDirectlyAsLibzipReadsThem) {
  struct Case {
    const char* Label;
    std::function<void(TZipParts&)> Forge;
  } Cases[] = {
      {"a local header offset past the file", [](TZipParts& P) { PutUInt32(P.Records[0].Fixed, 42, 0x00FFFFFFu); }},
      {"a local header offset into the data", [](TZipParts& P) { PutUInt32(P.Records[0].Fixed, 42, 10); }},
      {"a stored entry's compressed size past the file",
       [](TZipParts& P) { PutUInt32(P.Records[1].Fixed, 20, 0x00FFFFFFu); }},
      {"a deflated entry stating the stored method", [](TZipParts& P) { PutUInt16(P.Records[0].Fixed, 10, 0); }},
      {"a stored entry stating deflate", [](TZipParts& P) { PutUInt16(P.Records[1].Fixed, 10, 8); }},
      {"sizes in a zip64 field", [](TZipParts& P) { MoveToZip64(P.Records[0]), MoveToZip64(P.Records[1]); }},
      {"a zip64 field with a lie in it",
       [](TZipParts& P) {
         MoveToZip64(P.Records[1]);
         PutUInt32(P.Records[1].Extra, P.Records[1].Extra.size() - 24, 5);  // the size
       }},
      {"a NUL byte in a name", [](TZipParts& P) { P.Records[2].Name[7] = '\0'; }},
      {"an encrypted flag", [](TZipParts& P) { PutUInt16(P.Records[0].Fixed, 8, 1); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Label);
    TZipParts Parts = TZipParts::Of(TwoEntries());
    C.Forge(Parts);
    const TBytes Zip = Parts.Write();
    EXPECT_EQ(OwnListing(Zip), LibzipListing(Zip));
    EXPECT_EQ(OwnListing(Zip).size(), 3u) << OwnListing(Zip)[0];
    std::vector<std::string> OwnMessages, LibzipMessages;
    const std::vector<std::string> Own = StackListing(Zip, TDirectoryReader::Own, OwnMessages);
    EXPECT_EQ(Own, StackListing(Zip, TDirectoryReader::Libzip, LibzipMessages));
    EXPECT_TRUE(OwnMessages.empty());
    EXPECT_FALSE(Own.empty());
  }
}
