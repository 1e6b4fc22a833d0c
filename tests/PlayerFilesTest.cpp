// Finding a player's files as player packs name them, and the load report
// that tells what became of each file.
#include "DataFiles.h"
#include "ImageFiles.h"
#include "LoadReport.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "Screenshot.h"
#include "TestSupport.h"
#include "ImportMD3.h"

#include <gtest/gtest.h>

#include <algorithm>

using sample::TMD3MeshLayout;
using sample::TMD3Layout;

namespace {

// A picture Width pixels wide in the format its extension names, so that
// the width tells which file was read.
void WritePicture(const TTempDir& Dir, const std::string& Name, int Width) {
  // The extension keeps its dot and is put in capitals, so "HEAD.JPG" and "head.jpg" take the same
  // branch while the file itself is written under the name as given.
  const std::string Extension = UpperCase(TGLBMP::ExtensionOf(Name));
  sample::TPicture P{Width, 2, TBytes(std::size_t(Width) * 2 * 3, 120)};
  if (Extension == ".TGA") {
    Dir.Write(Name, sample::EncodeTGA(P));
  } else if (Extension == ".JPG") {
    Dir.Write(Name, sample::EncodeJPEG(P));
  } else if (Extension == ".PNG") {
    WritePNG(Dir.File(Name), Width, 2, TBytes(std::size_t(Width) * 2 * 4, 200));
  } else {  // a 24-bit bitmap
    // The header is 54 bytes: 14 for the file and 40 for the picture's description. Only the
    // fields set below differ from zero, and the zero left in the compression field means plain,
    // uncompressed rows.
    TBytes Bmp(54, 0);
    Bmp[0] = 'B', Bmp[1] = 'M';
    sample::PutInt32(Bmp, 10, 54);
    sample::PutInt32(Bmp, 14, 40);
    sample::PutInt32(Bmp, 18, Width);
    sample::PutInt32(Bmp, 22, 2);
    Bmp[26] = 1, Bmp[28] = 24;
    // A bitmap's rows are padded to multiples of 4 bytes. At Width 5 a row takes 15 bytes, (15 +
    // 3) / 4 * 4 gives 16, and the two rows make a file of 54 + 32 = 86 bytes. The resize fills
    // only the new bytes with 60, so the header stays.
    Bmp.resize(54 + 2 * ((3 * std::size_t(Width) + 3) / 4 * 4), 60);
    Dir.Write(Name, Bmp);
  }
}

// A mesh of one triangle and one frame. Triangle isn't checked against Verts, so a caller can name
// a vertex the mesh lacks to get an inconsistent mesh. A caller who raises NumFrames must also
// lengthen Vertices, which holds Verts entries for each frame.
TMD3MeshLayout Mesh(const std::string& Name, int Verts = 3, std::array<std::int32_t, 3> Triangle = {0, 1, 2}) {
  TMD3MeshLayout M;
  M.Name = Name;
  M.NumFrames = 1;
  M.NumVerts = Verts;
  M.Triangles = {Triangle};
  M.TexCoords.assign(std::size_t(Verts), {0.5f, 0.5f});
  M.Vertices.assign(std::size_t(Verts), {0, 0, 0, {0, 0}});
  return M;
}

// Each line gets its own line end, the last one too: no lines give an empty string, and a single
// expected line must be compared with "\n" after it. Comparing joined text checks the number and
// order of the lines along with their words.
std::string Joined(const std::vector<std::string>& Lines) {
  std::string Out;
  for (const std::string& L : Lines) Out += L + "\n";
  return Out;
}

}  // namespace

// Every case of the lookup on the program's own path: a skin's image
// (LoadSkin) and a room texture (LoadImageFile), both through TDataFiles.
TEST(ImageLookup, TheNameThenOtherCaseThenTheOtherExtensions) {
  TGLTestContext GL;
  struct Case {
    const char* What;
    std::string Asked;
    // The index becomes the width: of "head.tga", "Head.tga" and "HEAD.TGA" the second is 2 pixels
    // wide, so a width of 2 proves that the exact name won.
    std::vector<std::string> Files;    // each written Width = 1 + its index pixels wide
    std::vector<std::string> Folders;  // entries that are folders
    std::string Found;                 // empty: none
  } Cases[] = {
      {"the exact name", "head.tga", {"head.tga"}, {}, "head.tga"},
      {"a name in other case", "Head.TGA", {"head.tga"}, {}, "head.tga"},
      {"the other extension", "head.tga", {"head.jpg"}, {}, "head.jpg"},
      {"the other extension in other case", "head.tga", {"HEAD.JPG"}, {}, "HEAD.JPG"},
      {"two that differ only in case: the exact one", "Head.tga", {"head.tga", "Head.tga", "HEAD.TGA"}, {}, "Head.tga"},
      {"two in other case, none exact: the first in byte order", "hEAD.tga", {"head.tga", "HEAD.TGA"}, {}, "HEAD.TGA"},
      {"neither present", "head.tga", {"face.tga", "head.tga.jpg"}, {}, ""},
      {"a folder of that name is skipped", "head.tga", {"head.jpg"}, {"head.tga", "HEAD.TGA"}, "head.jpg"},
      {"only folders", "head.tga", {}, {"head.tga", "Head.jpg"}, ""},
      {"the extensions in the order tga, jpg, png, bmp", "head.png", {"head.bmp", "head.jpg", "head.tga"}, {},
       "head.tga"},
      {"png before bmp", "head.tga", {"head.bmp", "head.png"}, {}, "head.png"},
      {"the name in other case before another extension", "HEAD.jpg", {"head.tga", "head.jpg"}, {}, "head.jpg"},
      {"a bmp name", "Legs.BMP", {"legs.bmp"}, {}, "legs.bmp"},
      {"another extension only for the four", "head.jpg.bak", {"head.jpg.tga", "head.jpg"}, {}, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // A new folder for each case, since a picture left from an earlier one would be found in its
    // place. Cases with names that differ only in case need a file system that keeps them apart.
    TTempDir Dir;
    const std::string Folder = Dir.Path().string() + "/";
    for (std::size_t I = 0; I < C.Files.size(); ++I) WritePicture(Dir, C.Files[I], int(I) + 1);
    for (const std::string& F : C.Folders) std::filesystem::create_directories(Dir.Path() / F);
    // Where nothing is to be found, the search for the empty name runs to the end and Index is the
    // number of files. That value isn't a valid position, and the checks that use Index are
    // reached only when Found has a name.
    const std::size_t Index = std::size_t(std::find(C.Files.begin(), C.Files.end(), C.Found) - C.Files.begin());
    {
      // As a room texture: LoadImageFile through the stack.
      TLoadContext Loading;
      TReportCapture Report(Loading);
      TPicture Picture;
      EXPECT_EQ(LoadImageFile(Loading, Picture, Folder, C.Asked), !C.Found.empty());
      // One request gives one line, found or not. This must be an ASSERT, as the next checks index
      // Lines[0].
      ASSERT_EQ(Report.Lines.size(), 1u) << Joined(Report.Lines);
      if (C.Found.empty()) {
        EXPECT_EQ(Report.Lines[0], "image " + Folder + C.Asked + ": missing");
        EXPECT_TRUE(Picture.Pixels.empty());
      } else {
        // rfind with position 0 matches only at the start. After the name on disk comes ":" if it
        // was the name asked for, otherwise " for" and the asked name: "head.tga:" against
        // "head.jpg for".
        EXPECT_EQ(Report.Lines[0].rfind("image " + Folder + C.Found + (C.Found == C.Asked ? ":" : " for"), 0), 0u)
            << Report.Lines[0];
        EXPECT_EQ(Picture.Width, int(Index) + 1) << "read from " << C.Found;
      }
    }

    // The same files are now reached through a skin. The mesh has to be called h_head, because the
    // skin line written below picks its mesh by that name.
    TMD3Layout S;
    S.Meshes.push_back(Mesh("h_head"));
    TMD3Model Model;
    LoadModel(OnDisk(), Model, Dir.Write("head.md3", sample::EncodeMD3(S)));
    TLoadContext Loading;
    TReportCapture Report(Loading);
    // Write gives back the full path, and substr cuts the folder off again because WearSkinFile
    // takes folder and name apart. Of the texture path in the skin only the part after the last
    // '/' counts: "models/players/x/Head.TGA" is looked for as "Head.TGA" in Folder.
    WearSkinFile(Loading, Model, Folder, Dir.Write("head.skin", "h_head,models/players/x/" + C.Asked + "\r\n").substr(Folder.size()));
    const TMesh& M = Model.Meshes[0];
    ASSERT_NE(M.Picture, nullptr);
    // HasPicture holds even where the image is missing: it tells that the skin named one, not that
    // one was read. Whether there is a texture shows in TextureID, which is 0 for a missing image.
    EXPECT_TRUE(M.HasPicture);
    ASSERT_EQ(Report.Lines.size(), 2u) << Joined(Report.Lines);
    if (C.Found.empty()) {
      EXPECT_EQ(TextureOf(M)->TextureID, 0u) << "untextured";
      EXPECT_TRUE(M.Picture->Pixels.empty());
      EXPECT_EQ(Report.Lines[1], "image " + Folder + C.Asked + ": missing");
      continue;
    }
    EXPECT_EQ(Report.Lines[0], "skin " + Folder + "head.skin, line 1: mesh h_head gets " + Folder + C.Found);
    // The prefix stops right after the file name, so that it fits both the exact form with ":" and
    // the form with " for".
    EXPECT_EQ(Report.Lines[1].rfind("image " + Folder + C.Found, 0), 0u) << Report.Lines[1];
    if (UpperCase(TGLBMP::ExtensionOf(C.Found)) != ".PNG") {  // every reader but PNG's is there
      EXPECT_EQ(M.Picture->Width, int(Index) + 1) << "read from " << C.Found;
      EXPECT_NE(TextureOf(M)->TextureID, 0u);
    }
  }
}

TEST(ImageLookup, SkinsNamePngAndBmpImagesToo) {
  TGLTestContext GL;
  TTempDir Dir;
  const std::string Folder = Dir.Path().string() + "/";
  WritePicture(Dir, "a.bmp", 5);
  WritePicture(Dir, "b.png", 6);
  TMD3Layout S;
  for (const char* Name : {"m_a", "m_b", "m_c"}) S.Meshes.push_back(Mesh(Name));
  TMD3Model Model;
  LoadModel(OnDisk(), Model, Dir.Write("m.md3", sample::EncodeMD3(S)));
  // These lines end in "\n" alone, where the other skins here use "\r\n"; both have to be
  // understood.
  LoadSkin(OnDisk(), Model, Folder, Dir.Write("m.skin", std::string("m_a,x/A.BMP\nm_b,x/b.png\nm_c,x/c.gif\n")).substr(Folder.size()));
  EXPECT_TRUE(Model.Meshes[0].HasPicture);
  EXPECT_EQ(Model.Meshes[0].Picture->Width, 5);
  EXPECT_TRUE(Model.Meshes[1].HasPicture) << "a PNG name passes the skin rule";
  // No c.gif exists, but that isn't what the check rests on: a missing image with an accepted
  // extension would still set HasPicture. False here means the name itself was refused.
  EXPECT_FALSE(Model.Meshes[2].HasPicture);
}

// No GL context is set up, because LoadImageFile only fills a TPicture; textures come in when a
// skin is worn.
TEST(ImageLookup, RoomTexturesInOtherCaseOrWithAnotherExtension) {
  TTempDir Dir;
  const std::string Folder = Dir.Path().string() + "/";
  WritePicture(Dir, "Floor.JPG", 3);
  WritePicture(Dir, "wall.tga", 4);
  WritePicture(Dir, "texture02.jpg", 5);
  for (auto [Name, Width] : {std::pair{"floor.jpg", 3}, std::pair{"wall.jpg", 4}, std::pair{"texture02.jpg", 5}}) {
    TPicture Picture;
    EXPECT_TRUE(LoadImageFile(OnDisk(), Picture, Folder, Name)) << Name;
    EXPECT_EQ(Picture.Width, Width) << Name;
  }
  TPicture Missing;
  // A missing file is an answer of false with an empty picture, not an exception. Exceptions are
  // for files that are there but break off while being read.
  EXPECT_FALSE(LoadImageFile(OnDisk(), Missing, Folder, "none.jpg"));
  EXPECT_TRUE(Missing.Pixels.empty());
}

TEST(LoadReportTest, EveryFileAndWhatBecameOfIt) {
  TGLTestContext GL;
  TTempDir Dir;
  const std::string Folder = Dir.Path().string() + "/md3/";
  std::filesystem::create_directories(Folder);
  TMD3Layout Lower;
  Lower.NumFrames = 2;
  sample::TMD3TagPose Tag;
  Tag.Name = "tag_torso";
  // One list of tags for each of the two frames.
  Lower.Tags = {{Tag}, {Tag}};
  for (const char* Name : {"l_legs", "l_belt", "l_cape"}) {
    Lower.Meshes.push_back(Mesh(Name, 4, {0, 1, 3}));
    Lower.Meshes.back().NumFrames = 2;
    // 4 vertices in 2 frames make 8 entries; Mesh had filled in only the first frame's 4.
    Lower.Meshes.back().Vertices.resize(8, {0, 0, 0, {0, 0}});
  }
  // Vertex 7 of a mesh with 3 makes it a skipped one. The model's line still counts it among its 4
  // meshes, but its 12 vertices and 3 triangles are those of the other three: 3 x 4 and 3 x 1.
  Lower.Meshes.push_back(Mesh("l_bad", 3, {0, 1, 7}));
  sample::WriteFile(Folder + "lower.md3", sample::EncodeMD3(Lower));
  TMD3Layout Head;
  Head.Ident = "IDP2";
  sample::WriteFile(Folder + "head.md3", sample::EncodeMD3(Head));
  WritePicture(Dir, "md3/Legs.TGA", 8);
  WritePicture(Dir, "md3/belt.jpg", 16);
  // The text is longer than a TGA header's 18 bytes, so the reader gets a whole header and rejects
  // it. A shorter file would raise an error at its end and stop the loading.
  Dir.Write("md3/cape.tga", std::string("no picture at all, but long enough for a header"));
  Dir.Write("md3/lower_default.skin", std::string("tag_torso,\r\n"
                                                  "l_legs,models/players/x/gone.jpg\r\n"
                                                  "l_legs,models/players/x/legs.tga\r\n"
                                                  "l_belt,models/players/x/belt.tga\r\n"
                                                  "l_cape,models/players/x/cape.tga\r\n"
                                                  "l_none,models/players/x/legs.tga\r\n"
                                                  "l_legs,legs.tga\r\n"
                                                  "l_legs,x/legs.gif\r\n"
                                                  "l_legs,x\r\n"
                                                  "\r\n"));
  Dir.Write("md3/animation.cfg", std::string("sex m\n// frames\n0\t10\t10\t20\t// one\n10\t5\t0\t15\t// two\n"));
  Q3Player Player;
  TLoadContext Loading;
  TReportCapture Report(Loading);
  LoadPlayer(Loading, Player, Folder, "default");
  const std::string S = "skin " + Folder + "lower_default.skin, line ";
  // Built after LoadPlayer, since the line for cape.tga takes its reason from the loaded picture.
  // The order is part of the check: models, then skins with each image right after the line that
  // names it, then the animations and the totals.
  const std::vector<std::string> Want = {
      "model " + Folder + "lower.md3: 4 meshes, 12 vertices, 3 triangles, 2 frames, 1 tag, 1 mesh skipped",
      "model " + Folder + "lower.md3, mesh l_bad: skipped (triangle 0 names vertex 7, the mesh has 3 vertices)",
      "model " + Folder + "upper.md3: missing",
      "model " + Folder + "head.md3: rejected (no MD3 file of version 15: ident \"IDP2\", version 15)",
      S + "1: skipped (a tag)",
      S + "2: mesh l_legs gets " + Folder + "gone.jpg",
      "image " + Folder + "gone.jpg: missing",
      S + "3: mesh l_legs gets " + Folder + "Legs.TGA",
      "image " + Folder + "Legs.TGA for \"legs.tga\": found in other case, 8 x 2, 24 bits",
      S + "4: mesh l_belt gets " + Folder + "belt.jpg",
      "image " + Folder + "belt.jpg for \"belt.tga\": found with another extension, 16 x 2, 24 bits",
      S + "5: mesh l_cape gets " + Folder + "cape.tga",
      "image " + Folder + "cape.tga: rejected (" +
          (Player.Lower.Meshes[2].Picture->FailReason.empty() ? "not readable"
                                                               : Player.Lower.Meshes[2].Picture->FailReason) +
          ")",
      S + "6: skipped (no mesh named l_none)",
      S + "7: skipped (no '/' in the texture path)",
      S + "8: skipped (no .jpg, .tga, .png or .bmp image)",
      S + "9: skipped (fewer than two characters after the comma)",
      S + "10: skipped (empty)",
      "skin " + Folder + "upper_default.skin: missing",
      "skin " + Folder + "head_default.skin: missing",
      "animations " + Folder + "animation.cfg: 2 rows read, 2 lines skipped",
      "legs: 2 of 3 meshes textured (1 skipped)",
      "torso: 0 of 0 meshes textured",
      "head: 0 of 0 meshes textured",
  };
  EXPECT_EQ(Joined(Report.Lines), Joined(Want));

  // Without the option nothing is written.
  Loading.Report.Enabled = false;
  Q3Player Quiet;
  LoadPlayer(Loading, Quiet, Folder, "default");
  // Report has listened to the same Loading throughout, so an unchanged count means the second
  // loading added no line.
  EXPECT_EQ(Report.Lines.size(), Want.size());
}

TEST(LoadReportTest, AFailureIsReportedWithItsPlace) {
  TGLTestContext GL;
  TTempDir Dir;
  const std::string Folder = Dir.Path().string() + "/md3/";
  sample::WriteSamplePlayer(Dir.Path().string());
  // Replaces the sample's table: the first row is good, the second has a letter where its number
  // of frames belongs.
  Dir.Write("md3/animation.cfg", std::string("0\t1\t0\t10\t// a\n0\tx\t0\t10\t// b\n"));
  Q3Player Player;
  TLoadContext Loading;
  TReportCapture Report(Loading);
  // Stays empty if nothing is thrown, and then the comparison after the try block fails.
  std::string Message;
  try {
    LoadPlayer(Loading, Player, Folder, "default");
  } catch (const ELoadError& E) {
    Message = E.what();
    EXPECT_EQ(E.Place.FileName, Folder + "animation.cfg");
    EXPECT_EQ(E.Place.Line, 2);
    EXPECT_EQ(E.Reason, "'x' ist kein gültiger Integerwert");
  }
  EXPECT_EQ(Message, Folder + "animation.cfg, line 2: 'x' ist kein gültiger Integerwert");
  ASSERT_GE(Report.Lines.size(), 4u);
  // Fourth from the end: three lines still follow the failure, as many as the closing totals for
  // legs, torso and head take.
  EXPECT_EQ(Report.Lines[Report.Lines.size() - 4],
            "animations " + Folder + "animation.cfg, line 2: failed ('x' ist kein gültiger Integerwert)");
  // The row read before the failure gets the table's adjustment.
  EXPECT_EQ(Player.Animations[0].NumFrames, 0);
}

TEST(LoadReportTest, TheSamplePlayerIsFoundAndTexturedThroughout) {
  TGLTestContext GL;
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  const std::string Folder = Dir.Path().string() + "/md3/";
  Q3Player Player;
  TLoadContext Loading;
  TReportCapture Report(Loading);
  LoadPlayer(Loading, Player, Folder, "default");
  const std::string All = Joined(Report.Lines);
  EXPECT_EQ(All.find("missing"), std::string::npos) << All;
  EXPECT_EQ(All.find("rejected"), std::string::npos) << All;
  // The sample's skin asks for "Torso.jpg" while the disk holds torso.jpg, so even the plain
  // sample depends on the lookup in other case.
  EXPECT_NE(All.find("image " + Folder + "torso.jpg for \"Torso.jpg\": found in other case"), std::string::npos)
      << All;
  ASSERT_GE(Report.Lines.size(), 3u);
  EXPECT_EQ(Report.Lines[Report.Lines.size() - 3], "legs: 1 of 1 mesh textured") << All;
  EXPECT_EQ(Report.Lines[Report.Lines.size() - 2], "torso: 2 of 2 meshes textured") << All;
  EXPECT_EQ(Report.Lines[Report.Lines.size() - 1], "head: 2 of 2 meshes textured") << All;
}

TEST(LoadReportTest, EmptySkinsFailingImagesDepthsAndSkippedMeshes) {
  TGLTestContext GL;
  TTempDir Dir;
  const std::string Folder = Dir.Path().string() + "/";
  TMD3Layout S;
  S.Meshes.push_back(Mesh("h_head"));
  TMD3Model Model;
  LoadModel(OnDisk(), Model, Dir.Write("head.md3", sample::EncodeMD3(S)));
  {
    // A skin without a single line still has its line.
    Dir.Write("head_default.skin", std::string());
    TLoadContext Loading;
    TReportCapture Report(Loading);
    LoadSkin(Loading, Model, Folder, "head_default.skin");
    EXPECT_EQ(Joined(Report.Lines), "skin " + Folder + "head_default.skin: empty\n");
    EXPECT_FALSE(Model.Meshes[0].HasPicture);
  }
  // An image whose reading raises keeps what was found for which name.
  Dir.Write("wall.tga", std::string());
  // Neither the empty wall.tga nor these 5 bytes fill a TGA header, so reading them raises instead
  // of rejecting.
  Dir.Write("FLOOR.TGA", std::string("short"));
  struct Failing {
    const char* Asked;
    // The report line up to its bracket; the reason is added from the caught message below, which
    // ties the report and the exception to the same words.
    std::string Line;
  } Failures[] = {
      {"wall.jpg", "image " + Folder + "wall.tga for \"wall.jpg\": found with another extension, failed ("},
      {"floor.tga", "image " + Folder + "FLOOR.TGA for \"floor.tga\": found in other case, failed ("},
      {"wall.tga", "image " + Folder + "wall.tga: failed ("},
  };
  for (const Failing& F : Failures) {
    TLoadContext Loading;
    TReportCapture Report(Loading);
    TPicture Picture;
    const std::string Message = ReasonOf([&] { LoadImageFile(Loading, Picture, Folder, F.Asked); });
    EXPECT_EQ(Message, "Versuch hinter dem Dateiende zu lesen") << F.Asked;
    EXPECT_EQ(Joined(Report.Lines), F.Line + Message + ")\n") << F.Asked;
  }
  // The depth the file stores.
  sample::TPicture P{4, 2, TBytes(4 * 2 * 3, 90)};
  // One byte for each of the 4 x 2 pixels; with it the TGA is stored at 32 bits instead of 24.
  const TBytes Alpha(8, 200);
  Dir.Write("colour.jpg", sample::EncodeJPEG(P));
  Dir.Write("grey.jpg", sample::EncodeJPEG(P, 90, true));
  Dir.Write("plain.bmp", sample::EncodeBMP(P));
  Dir.Write("alpha.tga", sample::EncodeTGA(P, &Alpha));
  WritePNG(Dir.File("rgba.png"), 4, 2, TBytes(4 * 2 * 4, 200));
  for (auto [Name, Bits] : {std::pair{"colour.jpg", 24}, std::pair{"grey.jpg", 8}, std::pair{"plain.bmp", 24},
                            std::pair{"alpha.tga", 32}, std::pair{"rgba.png", 32}}) {
    TLoadContext Loading;
    TReportCapture Report(Loading);
    TPicture Picture;
    EXPECT_TRUE(LoadImageFile(Loading, Picture, Folder, Name)) << Name;
    // The bits are those of the file: the grey JPEG reports 8, though it was encoded from the same
    // three-byte pixels as the 24-bit one.
    EXPECT_EQ(Joined(Report.Lines), "image " + Folder + Name + ": 4 x 2, " + std::to_string(Bits) + " bits\n");
  }
}

TEST(LoadReportTest, MeshesSkippedAsInconsistentAreNotCountedAsTextured) {
  TGLTestContext GL;
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  const std::string Folder = Dir.Path().string() + "/md3/";
  // The sample head with its h_head naming a vertex it does not have; its
  // skin still gives both meshes their images.
  TMD3Layout Head;
  sample::TMD3TagPose Tag;
  Tag.Name = "tag_head";
  Head.Tags = {{Tag}};
  // Only h_head is inconsistent, as it names vertex 5 of 3. h_visor stays good, so the total has
  // one mesh to count and one to leave out.
  Head.Meshes = {Mesh("h_head", 3, {0, 1, 5}), Mesh("h_visor")};
  sample::WriteFile(Folder + "head.md3", sample::EncodeMD3(Head));
  Q3Player Player;
  TLoadContext Loading;
  TReportCapture Report(Loading);
  LoadPlayer(Loading, Player, Folder, "default");
  ASSERT_GE(Report.Lines.size(), 1u);
  // The skipped mesh keeps its place in Meshes and still gets its picture. Counting by HasPicture
  // alone would therefore say 2, where the total must say 1 of 1.
  EXPECT_TRUE(Player.Head.Meshes[0].HasPicture) << "the skin named it";
  EXPECT_EQ(Report.Lines.back(), "head: 1 of 1 mesh textured (1 skipped)") << Joined(Report.Lines);
}
