// The files of a loading read ahead on worker threads: what a worker makes
// of a file is what the reader would have made of it, a failure on a worker
// is left to the reader, and a player loaded with workers gives the same
// load report, messages and textures as one read file by file.
#include "DataFiles.h"
#include "PlayerFiles.h"
#include "ImageFiles.h"
#include "ImageKinds.h"
#include "ImportMD3.h"
#include "LoadReport.h"
#include "SampleWriters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string Folder = "models/players/p/";

// A deflated entry whose checksum, in its local header and in the central
// directory alike, is one bit off: its archive refuses it.
void ForgeChecksum(TBytes& Zip, const std::string& Name) {
  const std::string Entry = Folder + Name;
  int Forged = 0;
  for (std::size_t At = 0; At + Entry.size() <= Zip.size(); ++At) {
    if (std::memcmp(Zip.data() + At, Entry.data(), Entry.size()) != 0) continue;
    // The name follows a local header's 30 bytes or a central entry's 46.
    if (At >= 30 && sample::GetUInt32(Zip, At - 30) == 0x04034b50u) {
      Zip[At - 30 + 14] ^= 0x01;
      ++Forged;
    } else if (At >= 46 && sample::GetUInt32(Zip, At - 46) == 0x02014b50u) {
      Zip[At - 46 + 16] ^= 0x01;
      ++Forged;
    }
  }
  ASSERT_EQ(Forged, 2) << Name;
}

// A player of three parts whose images are good and bad in turn: whole
// TGA files (raw and run-length, with alpha), JPEG files, one entry whose
// checksum lies (refused by its archive; read whole from a folder), a JPEG
// cut in half (rejected), a missing image, an image two meshes share, and,
// last, a TGA cut inside its header, whose reader raises and stops the loading.
std::vector<sample::TZipEntry> Player() {
  const sample::TPicture Picture = sample::TiledPicture(64, 32);
  TBytes Alpha(64 * 32);
  for (std::size_t I = 0; I < Alpha.size(); ++I) Alpha[I] = static_cast<std::uint8_t>(I * 7);
  sample::TTGAOptions RunLength;
  RunLength.RunLength = true;
  const TBytes Jpeg = sample::EncodeJPEG(Picture, 80);
  // Shorter than its header.
  TBytes Cut = sample::EncodeTGA(Picture);
  Cut.resize(10);
  std::vector<sample::TZipEntry> Files = {
      {Folder + "raw.tga", sample::EncodeTGA(Picture)},
      {Folder + "lie.tga", sample::EncodeTGA(sample::GradientPicture(64, 32))},
      {Folder + "photo.jpg", Jpeg},
      {Folder + "half.jpg", TBytes(Jpeg.begin(), Jpeg.begin() + static_cast<std::ptrdiff_t>(Jpeg.size() / 2))},
      {Folder + "glass.tga", sample::EncodeTGA(sample::GradientPicture(32, 64), &Alpha, RunLength)},
      {Folder + "stored.jpg", sample::EncodeJPEG(sample::GradientPicture(48, 16), 70), 0},
      {Folder + "cut.tga", Cut},
  };
  auto Model = [&](const char* Part, std::vector<std::string> Meshes) {
    sample::TMD3Layout Layout;
    Layout.Name = Part;
    for (const std::string& Mesh : Meshes) Layout.Meshes.push_back(sample::GridMesh(Mesh, 3, 2, 1));
    Files.push_back({Folder + Part + ".md3", sample::EncodeMD3(Layout)});
  };
  auto Skin = [&](const char* Part, const std::string& Text) {
    Files.push_back({Folder + Part + "_default.skin", TBytes(Text.begin(), Text.end())});
  };
  Model("lower", {"l_raw", "l_lie", "l_photo", "l_half", "l_glass"});
  Model("upper", {"u_stored", "u_raw", "u_none"});
  Model("head", {"h_cut", "h_photo"});
  Skin("lower", "l_raw," + Folder + "raw.tga\nl_lie," + Folder + "lie.tga\nl_photo," + Folder +
                    "photo.jpg\nl_half," + Folder + "half.jpg\nl_glass," + Folder + "glass.tga\n");
  Skin("upper", "u_stored," + Folder + "stored.jpg\nu_raw," + Folder + "raw.tga\nu_none," + Folder + "none.tga\n");
  Skin("head", "h_cut," + Folder + "cut.tga\nh_photo," + Folder + "photo.jpg\n");
  return Files;
}

// What became of a mesh's texture: its picture and the GL texels of its
// first two levels.
struct TTextureFacts {
  bool HasTexture = false, Made = false, Uploaded = false;
  std::int32_t Width = 0, Height = 0, BitsPerPixel = 0, FileBitsPerPixel = 0, ImageSize = 0;
  std::string FailReason;
  std::vector<std::uint8_t> Pixels, Level0, Level1;
  bool operator==(const TTextureFacts&) const = default;
};

// The bound texture's level as GL keeps it (the mipmaps may be scaled).
std::vector<std::uint8_t> Texels(int Level) {
  GLint W = 0, H = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &W);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &H);
  std::vector<std::uint8_t> Out(std::size_t(W) * std::size_t(H) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, Level, GL_RGBA, GL_UNSIGNED_BYTE, Out.data());
  return Out;
}

std::vector<TTextureFacts> TexturesOf(Q3Player& Player) {
  std::vector<TTextureFacts> All;
  for (TMD3Model* Part : {&Player.Lower, &Player.Upper, &Player.Head})
    for (const TMesh& Mesh : Part->Meshes) {
      TTextureFacts F;
      F.HasTexture = Mesh.HasPicture;
      if (const TPicture* T = Mesh.Picture.get()) {
        const TGLBMP* Texture = TextureOf(Mesh);
        F.Made = true;
        F.Uploaded = Texture && Texture->TextureID != 0;
        F.Width = T->Width, F.Height = T->Height, F.BitsPerPixel = T->BitsPerPixel;
        F.FileBitsPerPixel = T->FileBitsPerPixel, F.ImageSize = T->ImageSize;
        F.FailReason = T->FailReason;
        F.Pixels = T->Pixels;
        if (F.Uploaded) {
          glBindTexture(GL_TEXTURE_2D, Texture->TextureID);
          F.Level0 = Texels(0);
          F.Level1 = Texels(1);
        }
      }
      All.push_back(std::move(F));
    }
  return All;
}

// One loading's report lines, its messages on stderr, how it ended and the
// textures it made.
struct TLoading {
  std::vector<std::string> Lines;
  std::string Said, Failure;
  std::vector<TTextureFacts> Textures;
};

template <class TLoad>
TLoading Loaded(TLoadContext& Loading, TLoad&& Load) {
  TLoading Result;
  Q3Player Player;
  {
    TReportCapture Report(Loading);
    testing::internal::CaptureStderr();
    Result.Failure = MessageOf([&] { Load(Player); });
    Result.Said = testing::internal::GetCapturedStderr();
    Result.Lines = Report.Lines;
  }
  Result.Textures = TexturesOf(Player);
  return Result;
}

// The player as it was read before any worker: its models, then each skin
// file on its own, line by line, image by image.
TLoading SerialLoading(TLoadContext& Loading) {
  return Loaded(Loading, [&](Q3Player& Player) {
    const TFileScope Scope(Loading, Folder);
    LoadModelIn(Player.Lower, Scope, "lower.md3");
    LoadModelIn(Player.Upper, Scope, "upper.md3");
    LoadModelIn(Player.Head, Scope, "head.md3");
    for (const char* Part : PlayerParts)
      WearSkinFile(Loading,
                   *(Part == PlayerParts[0]   ? &Player.Lower
                     : Part == PlayerParts[1] ? &Player.Upper
                                            : &Player.Head),
                   Folder, SkinFileName(Part, "default"));
  });
}

}  // namespace

// Every image handed to the workers: what Take gives is what the reader
// makes of the file alone, a file that did not read through on a worker
// (refused by its archive, a reader that raised) is left to the reader, and
// each is given once. The same for an entry's bytes.
TEST(LoadAhead, WorkersDecodeWhatTheReaderWouldAndLeaveTheirFailuresToIt) {
  TBytes Zip = sample::EncodeZip(Player());
  ForgeChecksum(Zip, "lie.tga");
  TTempDir Dir;
  for (const sample::TZipEntry& File : Player()) Dir.Write(File.Name.substr(Folder.size()), File.Bytes);
  for (const bool FromArchive : {true, false}) {
    const std::string Where = FromArchive ? "archive" : "folder";
    TDataFiles Files;
    if (FromArchive)
      ASSERT_TRUE(Files.AddArchive("p.pk3", Zip));
    else
      Files.AddFolder(Dir.Path().string(), "models/players/p");
    struct Case {
      const char* Name;
      bool Taken;  // from the archive; from the folder every one but cut.tga is
    } Cases[] = {{"raw.tga", true}, {"lie.tga", false},   {"photo.jpg", true}, {"half.jpg", true},
                 {"glass.tga", true}, {"stored.jpg", true}, {"cut.tga", false}};
    TLoadAhead Ahead;
    for (const Case& C : Cases) Ahead.AddPicture(Files, *Files.Find(Folder + C.Name));
    const auto Model = Files.Find(Folder + "lower.md3");
    Ahead.Add(Files, *Model);
    // Taken in another order than added: the last first.
    for (auto It = std::rbegin(Cases); It != std::rend(Cases); ++It) {
      const Case& C = *It;
      const TDataFile File = *Files.Find(Folder + C.Name);
      const bool Expected = FromArchive ? C.Taken : std::string(C.Name) != "cut.tga";
      TPicture Early, Again, Alone;
      TReadResult Taken;
      ASSERT_EQ(Ahead.Take(File, Early, Taken), Expected) << Where << ": " << C.Name;
      EXPECT_FALSE(Ahead.Take(File, Again, Taken)) << Where << ": " << C.Name << " is given once";
      if (!Expected) continue;
      const bool Loaded = static_cast<bool>(Taken);
      const std::string Message = MessageOf([&] {
        const TReadResult Read = FromArchive ? ReadImage(Alone, File.Path, Files.Read(File))
                                             : LoadImage(Alone, *Files.DiskPath(File));
        EXPECT_EQ(Loaded, static_cast<bool>(Read)) << Where << ": " << C.Name;
        EXPECT_FALSE(Read.IsBroken()) << Where << ": " << C.Name;
      });
      EXPECT_EQ(Message, "(no error)") << Where << ": " << C.Name;
      EXPECT_EQ(Early.Width, Alone.Width) << Where << ": " << C.Name;
      EXPECT_EQ(Early.Height, Alone.Height) << Where << ": " << C.Name;
      EXPECT_EQ(Early.BitsPerPixel, Alone.BitsPerPixel) << Where << ": " << C.Name;
      EXPECT_EQ(Early.FileBitsPerPixel, Alone.FileBitsPerPixel) << Where << ": " << C.Name;
      EXPECT_EQ(Early.ImageSize, Alone.ImageSize) << Where << ": " << C.Name;
      EXPECT_EQ(Early.FailReason, Alone.FailReason) << Where << ": " << C.Name;
      EXPECT_TRUE(Early.Pixels == Alone.Pixels) << Where << ": " << C.Name;
      EXPECT_EQ(Loaded, std::string(C.Name) != "half.jpg") << Where << ": " << C.Name;
    }
    // An entry's bytes as Read gives them; a loose file is read where it is
    // needed, never ahead.
    const std::optional<TBytes> Bytes = Ahead.TakeBytes(*Model);
    ASSERT_EQ(Bytes.has_value(), FromArchive) << Where;
    if (Bytes) {
      EXPECT_TRUE(*Bytes == Files.Read(*Model)) << Where;
    }
    EXPECT_FALSE(Ahead.TakeBytes(*Model)) << Where << ": given once";
    // Never added, and a picture that is not fresh, are not given.
    TPicture Picture;
    TReadResult Taken;
    EXPECT_FALSE(Ahead.Take(*Files.Find(Folder + "head.md3"), Picture, Taken)) << Where;
    TLoadAhead Again;
    Again.AddPicture(Files, *Files.Find(Folder + "raw.tga"));
    Picture.Width = 1;
    EXPECT_FALSE(Again.Take(*Files.Find(Folder + "raw.tga"), Picture, Taken)) << Where;
  }
}

// A player with failing images among good ones, loaded with workers, gives
// the report lines, the messages, the failure and the textures of the same
// player read file by file: from an archive (a refused entry among them)
// and from a folder. The whole loading (LoadPlayer) gives the same lines
// too, followed by its count of textured meshes.
TEST(LoadAhead, AFailureOnAWorkerIsReportedAsTheSerialReadingReportsIt) {
  TGLTestContext GL;
  TBytes Zip = sample::EncodeZip(Player());
  ForgeChecksum(Zip, "lie.tga");
  TTempDir Dir;
  for (const sample::TZipEntry& File : Player()) Dir.Write(File.Name, File.Bytes);
  for (const bool FromArchive : {true, false}) {
    const std::string Where = FromArchive ? "archive" : "folder";
    TLoadContext Loading;
    if (FromArchive)
      ASSERT_TRUE(Loading.Files.AddArchive("p.pk3", Zip));
    else
      Loading.Files.AddFolder(Dir.Path().string());
    const TLoading Serial = SerialLoading(Loading);
    const TLoading Skins = Loaded(Loading, [&](Q3Player& Player) {
      const TFileScope Scope(Loading, Folder);
      LoadModelIn(Player.Lower, Scope, "lower.md3");
      LoadModelIn(Player.Upper, Scope, "upper.md3");
      LoadModelIn(Player.Head, Scope, "head.md3");
      WearSkin(Loading, Player, Folder, "default");
    });
    const TLoading Whole = Loaded(Loading, [&](Q3Player& Player) { LoadPlayer(Loading, Player, Folder, "default"); });

    // What the serial reading says, so that the comparison means something.
    const std::string Source = FromArchive ? "p.pk3:" : Dir.Path().string() + ":";
    const std::string Lie = "image " + Source + Folder + "lie.tga: ";
    EXPECT_EQ(Serial.Failure, Source + Folder + "cut.tga: Versuch hinter dem Dateiende zu lesen") << Where;
    EXPECT_EQ(Serial.Said, FromArchive ? "kelvarin: p.pk3:" + Folder + "lie.tga: refused, damaged entry (CRC error)\n"
                                       : std::string())
        << Where;
    ASSERT_GE(Serial.Lines.size(), 16u) << Where;
    EXPECT_NE(std::find(Serial.Lines.begin(), Serial.Lines.end(),
                        "image " + Source + Folder + "half.jpg: rejected (cut off)"),
              Serial.Lines.end())
        << Where;
    EXPECT_EQ(Serial.Lines.back(), "image " + Source + Folder + "cut.tga: failed (Versuch hinter dem Dateiende zu lesen)")
        << Where;
    ASSERT_EQ(Serial.Textures.size(), 10u) << Where;
    EXPECT_TRUE(Serial.Textures[0].Uploaded && Serial.Textures[2].Uploaded && Serial.Textures[4].Uploaded) << Where;
    EXPECT_EQ(Serial.Textures[1].Uploaded, !FromArchive) << Where << ": the entry that lies";
    EXPECT_FALSE(Serial.Textures[3].Uploaded) << Where << ": the JPEG cut in half";
    EXPECT_FALSE(Serial.Textures[9].Made) << Where << ": after the failure";

    for (const auto& [Name, Got] : {std::pair{"WearSkin", &Skins}, std::pair{"LoadPlayer", &Whole}}) {
      const std::string What = Where + ", " + Name;
      EXPECT_EQ(Got->Failure, Serial.Failure) << What;
      EXPECT_EQ(Got->Said, Serial.Said) << What;
      std::vector<std::string> Lines = Got->Lines;
      if (Got == &Whole) {
        // After the lines of the reading, the count of what it textured.
        const std::vector<std::string> Counts = {std::string("legs: ") + (FromArchive ? "3" : "4") + " of 5 meshes textured",
                                                 "torso: 2 of 3 meshes textured", "head: 0 of 2 meshes textured"};
        const std::size_t Kept = Lines.size() - std::min(Lines.size(), Counts.size());
        EXPECT_EQ(std::vector<std::string>(Lines.begin() + static_cast<std::ptrdiff_t>(Kept), Lines.end()), Counts)
            << What;
        Lines.resize(Kept);
      }
      EXPECT_EQ(Lines, Serial.Lines) << What;
      ASSERT_EQ(Got->Textures.size(), Serial.Textures.size()) << What;
      for (std::size_t I = 0; I < Serial.Textures.size(); ++I)
        EXPECT_TRUE(Got->Textures[I] == Serial.Textures[I]) << What << ": mesh " << I;
    }
  }
}
