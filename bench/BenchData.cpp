/*
 * Builds benchmark inputs wholly in memory from fixed seeds, so repeated runs load the same data.
 * A painter fills one RGB atlas per seed, and the player builder calls it once for each mesh,
 * encodes the result as TGA or JPEG and collects models, skin texts and images as named entries.
 * Nothing is written to disk here; the caller gets the list and stores or zips it.
 */
#include "BenchData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace bench {

namespace {

// Saturates instead of wrapping: the brightest case in SkinPicture, 210 * 1.25 + 9 = 271.5,
// becomes 255.
std::uint8_t Clamp8(double V) { return static_cast<std::uint8_t>(std::clamp(std::lround(V), 0L, 255L)); }

sample::TBytes Text(const std::string& S) { return sample::TBytes(S.begin(), S.end()); }

}  // namespace

sample::TPicture SkinPicture(int Side, unsigned Seed) {
  sample::TPicture P;
  P.Width = P.Height = Side;
  P.RGB.assign(std::size_t(Side) * Side * 3, 0);
  std::mt19937 Random(Seed);
  auto Uniform = [&](double Low, double High) { return std::uniform_real_distribution<double>(Low, High)(Random); };
  // Panels on a 4 x 4 grid of cells, some spanning two cells; the last
  // cells stay black, unused, as atlases leave them.
  const int Cell = Side / 4;
  for (int CellY = 0; CellY < 4; ++CellY)
    for (int CellX = 0; CellX < 4; ++CellX) {
      if (CellY == 3 && CellX >= 2) continue;
      // All draws come from one generator, so adding, removing or reordering a Uniform call
      // changes every later panel for the same seed.
      const double Base[3] = {Uniform(40, 210), Uniform(40, 210), Uniform(40, 210)};
      const double Shade = Uniform(0.01, 0.05), Tilt = Uniform(0, 6.28), Grain = Uniform(3, 9);
      // The two-pixel inset leaves room for the seam pass below; with Side 512 a cell is 128 wide
      // and offsets 2 to 125 are painted.
      for (int Y = CellY * Cell + 2; Y < (CellY + 1) * Cell - 2; ++Y)
        for (int X = CellX * Cell + 2; X < (CellX + 1) * Cell - 2; ++X) {
          // Soft shading across the panel, a few brush strokes, fine grain.
          const double Light = 1 + 0.25 * std::sin(X * Shade + Tilt) * std::cos(Y * Shade * 0.7);
          // Integer division turns this into thin slanted bands: in row 0, X = 27 and 28 give 189
          // / 11 and 196 / 11, both 17, so they are darkened, while X = 29 gives 18 and is not.
          const double Stroke = ((X * 7 + Y * 3) / 11) % 17 == 0 ? -18 : 0;
          // One value serves all three channels, so the grain shifts brightness and not hue.
          const double Noise = Uniform(-Grain, Grain);
          std::uint8_t* C = P.At(X, Y);
          for (int K = 0; K < 3; ++K) C[K] = Clamp8(Base[K] * Light + Stroke + Noise);
        }
      // Seams: the two pixels at each panel's edge stay dark but not black.
      for (int Y = CellY * Cell; Y < (CellY + 1) * Cell; ++Y)
        for (int X = CellX * Cell; X < (CellX + 1) * Cell; ++X) {
          const bool Edge = X - CellX * Cell < 2 || Y - CellY * Cell < 2 || (CellX + 1) * Cell - X <= 2 ||
                            (CellY + 1) * Cell - Y <= 2;
          if (!Edge) continue;
          std::uint8_t* C = P.At(X, Y);
          C[0] = C[1] = C[2] = 24;
        }
    }
  return P;
}

std::vector<sample::TZipEntry> SkinnedPlayer(const std::string& Name, int Side, const std::string& AnimationConfig) {
  const std::string Folder = "models/players/" + Name + "/";
  std::vector<sample::TZipEntry> Files;
  struct TPart {
    const char* Part;
    int Meshes, Frames;
    std::vector<std::string> Tags;
  } Parts[] = {{"lower", 4, 190, {"tag_torso"}}, {"upper", 5, 150, {"tag_head", "tag_weapon"}}, {"head", 3, 1, {"tag_head"}}};
  // Runs on across the parts (lower 0-3, upper 4-8, head 9-11), so each mesh gets its own seed,
  // and format and alpha follow from it.
  int Image = 0;
  for (const TPart& Part : Parts) {
    sample::TMD3Layout Model;
    Model.Name = Part.Part;
    Model.NumFrames = Part.Frames;
    Model.Tags.resize(static_cast<std::size_t>(Part.Frames));
    for (auto& Frame : Model.Tags)
      for (const std::string& Tag : Part.Tags) Frame.push_back(sample::TMD3TagPose{Tag});
    std::string Skin;
    for (const std::string& Tag : Part.Tags) Skin += Tag + ",\r\n";
    for (int M = 0; M < Part.Meshes; ++M, ++Image) {
      // The part's first letter keeps names apart in the shared folder, since M restarts at 0:
      // l_mesh0, u_mesh0, h_mesh0.
      const std::string Mesh = std::string(1, Part.Part[0]) + "_mesh" + std::to_string(M);
      // About 150 vertices a mesh, as a player's limbs have.
      Model.Meshes.push_back(sample::GridMesh(Mesh, 14, 9, Part.Frames, M * 0.9));
      const sample::TPicture Picture = SkinPicture(Side, 1000u + static_cast<unsigned>(Image));
      sample::TBytes File;
      std::string FileName = Mesh;
      switch (Image % 3) {
        case 0:
        case 1: {
          sample::TTGAOptions Options;
          Options.RunLength = Image % 3 == 1;
          // Every fourth image carries alpha: glass and cut-outs.
          sample::TBytes Alpha;
          // Picks 3, 7 and 11, but 11 % 3 is 2 and goes to JPEG, so alpha lands on one raw TGA (3)
          // and one run-length TGA (7).
          if (Image % 4 == 3) {
            Alpha.assign(std::size_t(Side) * Side, 255);
            for (int Y = 0; Y < Side / 8; ++Y)
              for (int X = 0; X < Side; ++X) Alpha[std::size_t(Y) * Side + X] = X % 16 < 4 ? 0 : 180;
          }
          File = sample::EncodeTGA(Picture, Alpha.empty() ? nullptr : &Alpha, Options);
          FileName += ".tga";
          break;
        }
        default:
          File = sample::EncodeJPEG(Picture, 90);
          FileName += ".jpg";
      }
      Files.push_back({Folder + FileName, std::move(File)});
      // Ties the mesh to its image, so both the mesh name and the path must match those stored
      // above.
      Skin += Mesh + "," + Folder + FileName + "\r\n";
    }
    Files.push_back({Folder + Part.Part + ".md3", sample::EncodeMD3(Model)});
    Files.push_back({Folder + Part.Part + "_default.skin", Text(Skin)});
  }
  Files.push_back({Folder + "animation.cfg", Text(AnimationConfig)});
  return Files;
}

}  // namespace bench
