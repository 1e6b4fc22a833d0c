// Forged and damaged files: every load either succeeds or raises one of
// the program's own exceptions, never allocates beyond the file, and what
// loads draws without reading outside its arrays (the sanitizers watch).
#include "ReadBMP.h"
#include "ReadJPEG.h"
#include "ReadTGA.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ImportMD3.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <random>
#include <typeinfo>

namespace {

// Overwrites a few 32-bit words of the first Span bytes with values that
// forge counts and offsets, or cuts the file short.
TBytes Mutate(TBytes File, std::mt19937& Random, std::size_t Span) {
  // Kind is drawn twice for a change: a 0, one time in ten, cuts the file; otherwise a second draw
  // below 5, one time in two, takes a value from the list and the rest write a raw random word.
  std::uniform_int_distribution<int> Kind(0, 9);
  const std::int32_t Values[] = {0, 1, -1, 2, 3, 255, 256, 65535, 0x7FFFFFFF, INT32_MIN, 16385, 100000, -108};
  const int Changes = 1 + Random() % 3;
  // A cut may leave fewer than four bytes. Checking the size on each turn ends the loop then, and
  // keeps the modulo by File.size() from dividing by zero.
  for (int C = 0; C < Changes && File.size() >= 4; ++C) {
    if (Kind(Random) == 0) {
      // The new size runs from 0 to one less than the old, so a cut takes away at least one byte.
      File.resize(Random() % File.size());
      continue;
    }
    // Counted anew on each change, since an earlier cut may have made the file shorter than Span.
    // A Span of 54 gives 13 words, so bytes 0 to 51 can change.
    const std::size_t Words = std::min(Span, File.size()) / 4;
    // The loop condition guarantees four bytes, so this ends it only for a Span below 4, where the
    // modulo on the next line would have no words to choose from.
    if (Words == 0) break;
    const std::size_t At = (Random() % Words) * 4;
    const std::int32_t V = Kind(Random) < 5 ? Values[Random() % std::size(Values)] : std::int32_t(Random());
    sample::PutInt32(File, At, V);
  }
  return File;
}

}  // namespace

// Each of the 400 rounds damages a small well-formed model, loads it into a new player and then
// draws whatever the load left there, with frame numbers inside and outside the model's range.
TEST(Robustness, ForgedModelsLoadOrRaiseAndDrawInsideTheirArrays) {
  TGLTestContext GL;
  sample::TMD3Layout Model;
  Model.NumFrames = 3;
  // One entry for each of the three frames, with two tags of the same name in it.
  for (int F = 0; F < 3; ++F) {
    sample::TMD3TagPose T;
    T.Name = "tag_torso";
    Model.Tags.push_back({T, T});
  }
  for (int M = 0; M < 2; ++M) {
    sample::TMD3MeshLayout Mesh;
    Mesh.Name = "m";
    Mesh.NumFrames = 3;
    Mesh.NumVerts = 4;
    Mesh.Triangles = {{0, 1, 2}, {1, 2, 3}};
    Mesh.TexCoords.assign(4, {0.5f, 0.5f});
    // Three frames of four vertices, hence 12.
    Mesh.Vertices.assign(12, {64, 128, 192, {3, 4}});
    Model.Meshes.push_back(Mesh);
  }
  const TBytes Good = sample::EncodeMD3(Model);
  // A fixed seed repeats the same mutations with the same standard library, so the number in a
  // failure message leads back to the file that caused it.
  std::mt19937 Random(20261220);
  TTempDir Dir;
  const std::string Name = Dir.File("m.md3");
  int Loaded = 0, Raised = 0;
  for (int I = 0; I < 400; ++I) {
    sample::WriteFile(Name, Mutate(Good, Random, Good.size()));
    Q3Player P;
    // Made after the damaged file is written and the player exists, so that between the watch and
    // the check on it there is only the load.
    TAllocationWatch Watch;
    try {
      LoadModel(OnDisk(), P.Lower, Name);
      ++Loaded;
    } catch (const Exception&) {
      // Only the program's own exceptions are caught. Another type, such as std::bad_alloc, gets
      // past this handler and fails the test.
      ++Raised;
    }
    // The sample file is far smaller than 1 MiB, so a single block of this size could only come
    // from a forged count that was believed before it was compared with the file.
    ASSERT_LT(Watch.Largest(), 1u << 20) << "mutation " << I;
    // Linked and drawn after a failed load as well: what an exception left behind in P.Lower has
    // to be drawable too.
    LinkModel(P.Lower, "tag_torso", P.Upper);
    // The sound model has frames 0 to 2, so 3, -1 and 1000000 lie outside it. NextFrame goes out
    // of range on the other side: for 3 it is -1, and for 1000000 it is -999998.
    for (std::int32_t Frame : {0, 1, 2, 3, -1, 1000000}) {
      P.Lower.Anim.CurrentFrame = Frame;
      P.Lower.Anim.NextFrame = 2 - Frame;
      DrawModelTree(P.Lower);
      DrawMeshFrames(P.Lower, Frame, -Frame, 0.5);
    }
  }
  // Keeps the test from passing on one outcome alone: if nearly every file loaded, or nearly every
  // one raised, the other path would go untested.
  EXPECT_GT(Loaded, 50);
  EXPECT_GT(Raised, 50);
}

// The three readers take turns, 200 rounds each, on damaged copies of one small picture. A round
// may end in a picture or in one of the program's exceptions; the checks after it hold for both.
TEST(Robustness, ForgedPicturesReadOrFailWithoutLargeAllocations) {
  // Seven by five pixels of three bytes each, 105 in all. The odd width matters to the bitmap
  // below, whose rows need padding.
  sample::TPicture Picture{7, 5, TBytes(7 * 5 * 3, 77)};
  TBytes Alpha(35, 200);
  const TBytes Tga = sample::EncodeTGA(Picture, &Alpha);
  const TBytes Jpeg = sample::EncodeJPEG(Picture);
  // A 24-bit bitmap of the same picture.
  TBytes Bmp(54, 0);
  Bmp[0] = 'B', Bmp[1] = 'M';
  // The pixels start at byte 54, right behind the 14 bytes of file header and the 40 of info
  // header. Then follow the info header's size, the width and the height.
  sample::PutInt32(Bmp, 10, 54);
  sample::PutInt32(Bmp, 14, 40);
  sample::PutInt32(Bmp, 18, 7);
  sample::PutInt32(Bmp, 22, 5);
  Bmp[28] = 24;
  // A row of 7 * 3 = 21 bytes is padded to 24, the next multiple of four. Five rows make 120 bytes
  // and the whole file 174.
  Bmp.resize(54 + 5 * 24, 9);

  std::mt19937 Random(7);
  for (int I = 0; I < 600; ++I) {
    TPicture P;
    TAllocationWatch Watch;
    try {
      switch (I % 3) {
        // The spans 54, 18 and 200 keep the overwritten words near the start of each file, where
        // its sizes and offsets stand. A cut can still fall anywhere.
        case 0: ReadBMP(P, Mutate(Bmp, Random, 54)); break;
        case 1: ReadTGA(P, Mutate(Tga, Random, 18)); break;
        case 2: ReadJPEG(P, Mutate(Jpeg, Random, 200)); break;
      }
    } catch (const Exception&) {
    }
    ASSERT_LT(Watch.Largest(), 1u << 20) << "mutation " << I;
    // Holds after a failure too: either no pixels at all or four bytes for each one, 140 for the
    // undamaged picture. Both sides are widened before multiplying, so forged sizes do not
    // overflow an int here.
    ASSERT_TRUE(P.Pixels.empty() || P.Pixels.size() == std::size_t(P.Width) * std::size_t(P.Height) * 4) << I;
  }
}

// ---------------------------------------------------------------- memory

namespace {

// MD3 headers whose sections lie over the same bytes, all at byte 108: a
// mesh block there whose one frame of vertices, and its texture
// coordinates, take nearly the whole file (OfsEnd 0: every further mesh
// starts there again).
struct TOverlap {
  const char* What;
  // The counts are functions of the file's size, so that the claimed data grow with the file and
  // each section taken alone still fits into it.
  std::int32_t (*Frames)(std::size_t Size);
  std::int32_t Tags;
  std::int32_t (*Meshes)(std::size_t Size);
};

// Builds a file of Size zero bytes and fills in just the fields that matter. The counts of
// triangles and shaders are never written and stay 0.
TBytes OverlappingSections(std::size_t Size, const TOverlap& O) {
  TBytes File(Size, 0);
  // The mark is needed twice, at the start of the file and at the start of the mesh block at byte
  // 108.
  for (std::size_t At : {std::size_t{0}, std::size_t{108}}) File[At] = 'I', File[At + 1] = 'D', File[At + 2] = 'P', File[At + 3] = '3';
  sample::PutInt32(File, 4, 15);
  sample::PutInt32(File, sample::MD3NumFrames, O.Frames(Size));
  sample::PutInt32(File, sample::MD3NumTags, O.Tags);
  sample::PutInt32(File, sample::MD3NumMeshes, O.Meshes(Size));
  for (std::size_t Field : {sample::MD3OfsFrames, sample::MD3OfsTags, sample::MD3OfsMeshes})
    sample::PutInt32(File, Field, 108);
  const std::size_t Mesh = 108;
  sample::PutInt32(File, Mesh + sample::MeshNumFrames, 1);
  // The mesh's arrays begin at 108 + 108 = 216 and take 8 bytes a vertex. For 65536 bytes that is
  // 65320 / 8 = 8165 vertices, which end exactly at the end of the file.
  sample::PutInt32(File, Mesh + sample::MeshNumVerts, static_cast<std::int32_t>((Size - 216) / 8));
  for (std::size_t Field : {sample::MeshOfsTriangles, sample::MeshOfsShaders, sample::MeshOfsTexCoords, sample::MeshOfsVertices})
    sample::PutInt32(File, Mesh + Field, 108);
  sample::PutInt32(File, Mesh + sample::MeshOfsEnd, 0);
  return File;
}

}  // namespace

TEST(Robustness, SectionsThatReadTheSameBytesAgainRaiseBeforeTheyHoldTheFileManyTimes) {
  // In the first case a 64 KiB file claims 65536 / 108 = 606 meshes. Each would hold 65320 bytes
  // of texture coordinates and as many of vertices, about 79 MB together, though no single one
  // reaches past the end.
  const TOverlap Cases[] = {
      {"meshes over one block", [](std::size_t) { return 0; }, 0,
       [](std::size_t S) { return std::int32_t(S / 108); }},
      {"frames, tags and meshes over the same bytes", [](std::size_t S) { return std::int32_t((S - 108) / 112); }, 1,
       [](std::size_t S) { return std::int32_t((S - 108) / 108); }},
      {"frames and mesh headers over the same bytes", [](std::size_t S) { return std::int32_t((S - 108) / 56); }, 0,
       [](std::size_t S) { return std::int32_t((S - 108) / 108); }},
      {"tags and meshes over the same bytes", [](std::size_t) { return 1; }, 1,
       [](std::size_t S) { return std::int32_t((S - 108) / 108); }},
  };
  TTempDir Dir;
  for (const TOverlap& C : Cases)
    for (std::size_t Size : {std::size_t{64} << 10, std::size_t{256} << 10, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(C.What) + ", " + std::to_string(Size) + " bytes");
      const std::string Name = Dir.Write("overlap.md3", OverlappingSections(Size, C));
      TMD3Model M;
      std::string Message;
      std::size_t Total = 0;
      {
        // The block ends the watch before the expectations run, so their own allocations are not
        // counted.
        TAllocationWatch Watch;
        Message = ReasonOf([&] { LoadModel(OnDisk(), M, Name); });
        Total = Watch.Total();
      }
      // The loader reports sections that add up to too much with the same message as a read past
      // the end, although each of them lies within the file.
      EXPECT_EQ(Message, "Versuch hinter dem Dateiende zu lesen");
      // Every byte allocated, freed or not: about twice the file at most,
      // plus a fixed amount.
      EXPECT_LT(Total, 2 * Size + (64u << 10));
    }
  // Meshes that follow each other may together read the whole file.
  sample::TMD3Layout Layout;
  Layout.NumFrames = 2;
  for (int I = 0; I < 3; ++I) {
    sample::TMD3MeshLayout Mesh;
    Mesh.Name = "m" + std::to_string(I);
    Mesh.NumFrames = 2;
    Mesh.NumVerts = 50;
    Mesh.Triangles.assign(40, {0, 1, 2});
    Mesh.TexCoords.assign(50, {0.5f, 0.5f});
    Mesh.Vertices.assign(100, {1, 2, 3, {4, 5}});
    Layout.Meshes.push_back(Mesh);
  }
  // The counterpart to the cases above: a limit on the sum of all sections must not turn away an
  // honest file whose meshes fill it once.
  TMD3Model M;
  LoadModel(OnDisk(), M, Dir.Write("three.md3", sample::EncodeMD3(Layout)));
  ASSERT_EQ(M.Meshes.size(), 3u);
  for (const TMesh& Mesh : M.Meshes) EXPECT_TRUE(Mesh.Valid);
}

// Each load needs one block larger than the limit of 4000 bytes, and the failure has to arrive as
// an ELoadError with the run-time's message, not as a bare std::bad_alloc.
TEST(Robustness, OutOfMemoryInTheLoadersIsTheRunTimesError) {
  TGLTestContext GL;
  TTempDir Dir;
  const std::string Folder = Dir.Path().string() + "/";
  sample::TMD3Layout Layout;
  Layout.NumFrames = 1;
  sample::TMD3MeshLayout Mesh;
  Mesh.Name = "m";
  Mesh.NumFrames = 1;
  Mesh.NumVerts = 1000;  // 8000 bytes of texture coordinates, as many of vertices
  Mesh.Triangles = {{0, 1, 2}};
  Mesh.TexCoords.assign(1000, {0, 0});
  Mesh.Vertices.assign(1000, {0, 0, 0, {0, 0}});
  Layout.Meshes.push_back(Mesh);
  Dir.Write("m.md3", sample::EncodeMD3(Layout));
  // One line of more than 6000 characters, here and in the table below, cannot be held in memory
  // under the limit.
  Dir.Write("long.skin", "m,models/x/" + std::string(6000, 'a') + ".tga\n");
  Dir.Write("long.cfg", "1\t2\t3\t4\t// " + std::string(6000, 'x') + "\n");
  // Loaded without a limit, because the skin case needs a finished model to put its skin on.
  TMD3Model Model;
  LoadModel(OnDisk(), Model, Dir.File("m.md3"));
  Q3Player Player;
  struct Case {
    const char* What;
    std::function<void()> Load;
  } Cases[] = {
      {"model", [&] { TMD3Model M; LoadModel(OnDisk(), M, Dir.File("m.md3")); }},
      {"skin", [&] { LoadSkin(OnDisk(), Model, Folder, "long.skin"); }},
      {"animations", [&] { LoadAnimations(OnDisk(), Player, Dir.File("long.cfg")); }},
  };
  for (const Case& C : Cases) {
    std::string Type, Message;
    try {
      // Unwinding destroys the limit before a handler runs, so the strings filled in there can be
      // allocated again.
      TAllocationLimit Limit(4000);
      C.Load();
    } catch (const ELoadError& E) {
      Type = typeid(E).name();
      // Reason is the message alone; what(), checked at the end of this test, has the file's name
      // in front of it.
      Message = E.Reason;
    } catch (const std::exception& E) {
      Type = typeid(E).name();
    }
    // A load that succeeds leaves Type empty and fails here too, so the limit must really have
    // been hit.
    EXPECT_EQ(Type, typeid(ELoadError).name()) << C.What << ": the load error, naming the file";
    EXPECT_EQ(Message, "Zu wenig Arbeitsspeicher") << C.What;
  }
  // Through the player's loading: named with the file.
  std::filesystem::create_directories(Dir.Path() / "md3");
  // The folder holds this one file, and the expected message names it, so the player's loading has
  // to come to upper.md3 before anything else it lacks can stop it.
  std::filesystem::copy_file(Dir.File("m.md3"), Dir.File("md3/upper.md3"));
  Q3Player P;
  std::string Message;
  try {
    TAllocationLimit Limit(4000);
    LoadPlayer(OnDisk(), P, Folder + "md3/", "default");
  } catch (const ELoadError& E) {
    Message = E.what();
  }
  EXPECT_EQ(Message, Folder + "md3/upper.md3: Zu wenig Arbeitsspeicher");
}

// ---------------------------------------------------------------- start-up

namespace {

// Binary mode keeps the bytes as they are, so offsets found in the string are offsets in the file.
// A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// The 1-based number of the line holding Text.
int LineOf(const std::string& File, const std::string& Text) {
  // The first occurrence counts, and Text must occur in File. With two line ends before it the
  // result is 3.
  const std::size_t At = File.find(Text);
  return 1 + static_cast<int>(std::count(File.begin(), File.begin() + static_cast<std::ptrdiff_t>(At), '\n'));
}

}  // namespace

// Each case damages one file of a complete sample player, runs start-up on it and checks three
// things: the one message shown, the room and form set up as usual, and the parts of the player
// read before the failure.
TEST(Robustness, StartUpWithABrokenPlayerFileKeepsTheRoomTheOptionsAndTheCaption) {
  struct Case {
    const char* What;
    // Breaks the player in md3/ and gives the message start-up must show.
    std::function<std::string(const std::filesystem::path& Md3)> Break;
    bool LegsTextured;  // the legs' skin is read before the failure
  } Cases[] = {
      {"a word in animation.cfg",
       [](const std::filesystem::path& Md3) {
         // The twentieth data line (row 19) starts with a word.
         std::string Cfg = ReadText((Md3 / "animation.cfg").string());
         std::size_t Start = 0;
         // Start moves from line to line and Data counts those that begin with a digit. The break
         // at the twentieth skips the step to the next line, so Start stays at the beginning of
         // that one.
         for (int Data = 0; Data < 20; Start = Cfg.find('\n', Start) + 1)
           if (std::isdigit(static_cast<unsigned char>(Cfg[Start])) && ++Data == 20) break;
         // Only the first column, up to its tab, is replaced. LineOf then looks for the first
         // "abc", so the word must not stand earlier in the file.
         Cfg.replace(Start, Cfg.find('\t', Start) - Start, "abc");
         sample::WriteFile((Md3 / "animation.cfg").string(), TBytes(Cfg.begin(), Cfg.end()));
         return "md3/animation.cfg, line " + std::to_string(LineOf(Cfg, "abc")) +
                ": 'abc' ist kein gültiger Integerwert";
       },
       true},
      {"a cut-off upper.md3",
       [](const std::filesystem::path& Md3) {
         std::filesystem::resize_file(Md3 / "upper.md3", std::filesystem::file_size(Md3 / "upper.md3") / 2);
         return std::string("md3/upper.md3: Versuch hinter dem Dateiende zu lesen");
       },
       false},
      {"an empty skin image",
       [](const std::filesystem::path& Md3) {
         std::filesystem::resize_file(Md3 / "visor.tga", 0);
         return std::string("md3/visor.tga: Versuch hinter dem Dateiende zu lesen");
       },
       true},
      {"an unreadable skin",
       [](const std::filesystem::path& Md3) {
         // A regular file whose first read fails: the process's own memory at
         // address 0.
         std::filesystem::remove(Md3 / "head_default.skin");
         // The old file is removed first because create_symlink fails on a path that exists.
         std::filesystem::create_symlink("/proc/self/mem", Md3 / "head_default.skin");
         return "md3/head_default.skin: " + InOutErrorMessage(InOutCodeFromErrno(EIO));
       },
       true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TTempDir Dir;
    sample::WriteRoomTextures(Dir.Path().string());
    sample::WriteSamplePlayer(Dir.Path().string());
    const std::string Message = C.Break(Dir.Path() / "md3");
    // A fresh start: nothing is left from an earlier one.
    testing::internal::CaptureStderr();
    StartProgram(Dir.Path());
    const std::string Shown = testing::internal::GetCapturedStderr();
    // Compared as a whole, so any second message or further output on stderr fails the case.
    EXPECT_EQ(Shown, "kelvarin: " + Message + "\n");
    // The room and the rest of start-up.
    TScene& S = Scene();
    for (const auto* Texture : {&S.MirrorTexture, &S.FloorTexture, &S.WallTexture}) {
      ASSERT_NE(*Texture, nullptr);
      EXPECT_NE((*Texture)->TextureID, 0u);
    }
    EXPECT_TRUE(S.UseStencil && S.UseClipPlane && S.ShowRoom && S.ShowMirrorSurface);
    EXPECT_EQ(Form1->BaseCaption, "Kelvarin - Beispielprogramm");
    // With no frames counted, the timer's caption is certain to read 0fps.
    S.FrameCount = 0;
    Form1->FPSTimerTimer(Form1);
    EXPECT_EQ(Form1->Caption(), "Kelvarin - Beispielprogramm [0fps]");
    EXPECT_FALSE(ContextIsCurrent());
    EXPECT_EQ(S.ModelPos.z, 2.0f);
    EXPECT_EQ(S.SceneRotation.y, 325.0f);
    // What loaded before the failure stays, and is assembled.
    const Q3Player& Player = S.Player;
    ASSERT_FALSE(Player.Lower.Meshes.empty());
    EXPECT_TRUE(Player.Lower.Meshes[0].Valid);
    EXPECT_EQ(Player.Lower.Meshes[0].HasPicture, C.LegsTextured);
    // The link to the upper body is expected even where upper.md3 itself was cut off.
    EXPECT_EQ(Player.Lower.Links[0], &Player.Upper);
    EXPECT_EQ(Player.LegsAnimation, 22);
    EXPECT_EQ(Player.TorsoAnimation, 11);
    S.CurrentTime = 0.5f;
    const TFrame Frame = DrawFrame();  // draws what there is, inside its arrays
    // Counts the pixels that are not pure blue, which stands for the background here; each
    // comparison adds 0 or 1.
    std::size_t Room = 0;
    for (const TRGBA& P : Frame.Colour) Room += !(P.r == 0 && P.g == 0 && P.b == 255);
    EXPECT_GT(Room, Frame.Colour.size() / 2) << "the room is drawn";
  }
}
