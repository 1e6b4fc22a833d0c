// Writes the fuzz targets' seed corpora into a folder, one sub-folder per
// target: the sample player's files (models cut down to a few frames so
// they fit the fuzzers' input size), and small models, pictures of every
// kind the readers meet and archives, all made by the tools' writers.
#include "SampleData.h"
#include "SampleWriters.h"

#include <png.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using sample::TBytes;
using sample::TPicture;

namespace {

TBytes ReadFile(const fs::path& Path) { return sample::ReadFile(Path.string()); }

// Builds a small valid layout by hand: two frames, two tags per frame and two meshes of four
// vertices. Tags and vertices are stored frame by frame, so a change to NumFrames needs the loops
// below changed with it.
sample::TMD3Layout TwoFrameModel() {
  sample::TMD3Layout Layout;
  Layout.Name = "two frames";
  Layout.NumFrames = 2;
  for (int F = 0; F < 2; ++F) {
    sample::TMD3TagPose Torso, Head;
    Torso.Name = "tag_torso";
    // The torso tag's third coordinate is 12 in frame 0 and 13 in frame 1, and the head tag's
    // second goes from 0 to 1, so a blend between the frames has movement to work on.
    Torso.Origin[2] = 12.0f + F;
    Head.Name = "tag_head";
    Head.Origin[1] = 1.0f * F;
    Layout.Tags.push_back({Torso, Head});
  }
  sample::TMD3MeshLayout M;
  M.Name = "l_legs";
  M.Shaders = {"models/players/kelvarin/legs"};
  M.NumVerts = 4;
  M.NumFrames = 2;
  M.Triangles = {{0, 1, 2}, {0, 2, 3}};
  M.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // All of frame 0's vertices come before frame 1's, eight in all. V = 3 in frame 1 gives (64, 64,
  // 32); MD3 counts in 64ths, so that is (1, 1, 0.5). The first normal byte reaches 3 * 60 = 180
  // and still fits.
  for (int F = 0; F < 2; ++F)
    for (int V = 0; V < 4; ++V)
      M.Vertices.push_back({static_cast<std::int16_t>(64 * (V % 2)), static_cast<std::int16_t>(64 * (V / 2)),
                            static_cast<std::int16_t>(32 * F), {static_cast<std::uint8_t>(V * 60), 7}});
  // push_back copies M, so the edits below shape only the second mesh, which keeps the same
  // geometry under another name and with Reordered set.
  Layout.Meshes.push_back(M);
  M.Name = "u_torso";
  M.Reordered = true;
  Layout.Meshes.push_back(M);
  return Layout;
}

void Write(const fs::path& Folder, const std::string& Name, const TBytes& Bytes) {
  sample::WriteFile((Folder / Name).string(), Bytes);
}

TPicture Picture(int Width, int Height) { return sample::GradientPicture(Width, Height); }

}  // namespace

// Returns 2 for a wrong argument count, 1 when any step throws and 0 once every corpus is written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  try {
    const fs::path Out = argv[1];
    // Scratch folder: the sample player is written here first and read back piecemeal, down to the
    // archives, so it must stay until the last ReadFile.
    const fs::path Sample = Out / "sample";
    sample::WriteSamplePlayer(Sample.string());
    const fs::path Md3 = Sample / "md3";

    const fs::path Model = Out / "model";
    Write(Model, "head.md3", ReadFile(Md3 / "head.md3"));
    for (const char* Part : {"lower", "upper"}) {
      const TBytes File = ReadFile(Md3 / (std::string(Part) + ".md3"));
      Write(Model, std::string(Part) + "-2.md3", sample::TrimMD3Frames(File, 2));
      Write(Model, std::string(Part) + "-5.md3", sample::TrimMD3Frames(File, 5));
    }
    // One layout serves two seeds. The second changes the identifier's case and keeps only the
    // first mesh, which drops the reordered one.
    sample::TMD3Layout Two = TwoFrameModel();
    Write(Model, "two-frames.md3", sample::EncodeMD3(Two));
    Two.Ident = "idp3";
    Two.Meshes.resize(1);
    Write(Model, "lower-case.md3", sample::EncodeMD3(Two));
    sample::TMD3Layout Bare;
    Write(Model, "bare.md3", sample::EncodeMD3(Bare));

    const fs::path Skin = Out / "skin";
    for (const char* Name : {"lower_default.skin", "upper_default.skin", "head_default.skin"})
      Write(Skin, Name, ReadFile(Md3 / Name));
    Write(Out / "animations", "animation.cfg", ReadFile(Md3 / "animation.cfg"));

    const fs::path Bmp = Out / "bmp";
    // The odd width makes BMP's padding to four bytes matter: a 24-bit row is 7 * 3 = 21 bytes,
    // padded to 24, while a 32-bit row of 28 needs none.
    const TPicture Small = Picture(7, 5);
    // Masks go in BMP's order: red, green, blue, alpha.
    const std::vector<std::uint32_t> Masks4444 = {0x0F00, 0x00F0, 0x000F, 0xF000};
    const std::vector<std::uint32_t> Masks8888 = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (int Bits : {1, 4, 8, 16, 24, 32})
      Write(Bmp, std::to_string(Bits) + "-bit.bmp", sample::EncodeBMP(Small, sample::TBMPOptions{.Bits = Bits}));
    Write(Bmp, "top-down.bmp", sample::EncodeBMP(Small, sample::TBMPOptions{.TopDown = true}));
    Write(Bmp, "4444-bit-fields.bmp", sample::EncodeBMP(Small, {.Bits = 16, .Masks = Masks4444}));
    // 108 and 124 are the sizes of BMP's V4 and V5 headers, which hold the masks as fields of
    // their own.
    Write(Bmp, "4444-v4-header.bmp", sample::EncodeBMP(Small, {.Bits = 16, .Masks = Masks4444, .HeaderSize = 108}));
    Write(Bmp, "8888-v5-header.bmp",
          sample::EncodeBMP(Small, {.Bits = 32, .TopDown = true, .Masks = Masks8888, .HeaderSize = 124}));
    // A palette follows the header, so its place depends on the header size the file states.
    Write(Bmp, "8-bit-v5-header.bmp", sample::EncodeBMP(Small, {.Bits = 8, .HeaderSize = 124}));

    const fs::path Tga = Out / "tga";
    // One alpha byte per pixel, 7 * 5 = 35 here, all half transparent.
    const TBytes Alpha(std::size_t(Small.Width) * Small.Height, 128);
    Write(Tga, "24-bit.tga", sample::EncodeTGA(Small));
    Write(Tga, "32-bit.tga", sample::EncodeTGA(Small, &Alpha));
    Write(Tga, "run-length.tga", sample::EncodeTGA(Picture(16, 4), nullptr, sample::TTGAOptions{.RunLength = true}));
    Write(Tga, "colour-mapped.tga", sample::EncodeColourMappedTGA(Small));
    Write(Tga, "visor.tga", ReadFile(Md3 / "visor.tga"));

    const fs::path Jpeg = Out / "jpeg";
    Write(Jpeg, "baseline.jpg", sample::EncodeJPEG(Picture(16, 16)));
    // 9 x 7 is no multiple of JPEG's 8 x 8 blocks, so the decoder has to crop the edge blocks.
    Write(Jpeg, "grey.jpg", sample::EncodeJPEG(Picture(9, 7), 60, true));
    Write(Jpeg, "progressive.jpg", sample::EncodeJPEG(Picture(24, 16), {.Quality = 75, .Progressive = true}));
    Write(Jpeg, "restart.jpg", sample::EncodeJPEG(Picture(16, 32), {.Quality = 75, .RestartRows = 1, .FullChroma = true}));
    Write(Jpeg, "legs.jpg", ReadFile(Md3 / "legs.jpg"));

    const fs::path Png = Out / "png";
    // 6 x 5 is just large enough for all seven Adam7 passes to hold pixels: the second starts at
    // column 4, the third at row 4. At 2 bits a row takes 12 bits, leaving half of its second byte
    // unused.
    const TPicture Tiny = Picture(6, 5);
    Write(Png, "rgb.png", sample::EncodePNG(Tiny, PNG_COLOR_TYPE_RGB, 8, false));
    Write(Png, "rgba.png", sample::EncodePNG(Tiny, PNG_COLOR_TYPE_RGB_ALPHA, 8, false));
    Write(Png, "rgb16-interlaced.png", sample::EncodePNG(Tiny, PNG_COLOR_TYPE_RGB, 16, true));
    Write(Png, "grey.png", sample::EncodePNG(Tiny, PNG_COLOR_TYPE_GRAY, 8, false));
    Write(Png, "grey2.png", sample::EncodePNG(Tiny, PNG_COLOR_TYPE_GRAY, 2, false));
    Write(Png, "grey-alpha.png", sample::EncodePNG(Tiny, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true));
    Write(Png, "palette.png", sample::EncodePNG(Tiny, PNG_COLOR_TYPE_PALETTE, 4, false));

    // Small player archives: a whole player but its two big models, stored
    // and deflated, and a patch holding one image in another case.
    const fs::path Archive = Out / "archive";
    std::vector<sample::TZipEntry> Player;
    for (const char* Name : {"head.md3", "head_default.skin", "lower_default.skin", "upper_default.skin",
                             "animation.cfg", "head.jpg", "visor.tga"})
      Player.push_back({std::string("models/players/robot/") + Name, ReadFile(Md3 / Name), 0});
    Player.push_back({"models/players/robot/lower.md3", sample::EncodeMD3(TwoFrameModel()), 0});
    Write(Archive, "player-stored.pk3", sample::EncodeZip(Player));
    // 8 is ZIP's number for deflate. The change stays in Player, so the directory corpus's
    // player.pk3 is deflated too.
    for (sample::TZipEntry& E : Player) E.Method = 8;
    Write(Archive, "player-deflated.pk3", sample::EncodeZip(Player));
    Write(Archive, "patch.pk3", sample::EncodeZip({{"Models/Players/Robot/HEAD.JPG", ReadFile(Md3 / "head.jpg")}}));
    // The directory target reads the same archives' directories, small
    // ones first, so that its mutations reach the end records soon.
    const fs::path Directory = Out / "directory";
    Write(Directory, "patch.pk3", sample::EncodeZip({{"Models/Players/Robot/HEAD.JPG", sample::TBytes(40, 'h')}}));
    Write(Directory, "three.pk3",
          sample::EncodeZip({{"models/a.tga", sample::TBytes(300, 'a')}, {"Models/B.tga", {'b', 'b'}, 0},
                             {"scripts/x.shader", sample::TBytes(100, 'x')}}));
    Write(Directory, "player.pk3", sample::EncodeZip(Player));

    // Only the target folders are to remain; "sample" is no target's name.
    fs::remove_all(Sample);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", E.what());
    return 1;
  }
  return 0;
}
