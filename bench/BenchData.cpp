#include "BenchData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace bench {

sample::TPicture TestPicture(int Width, int Height) {
  sample::TPicture P;
  P.Width = Width;
  P.Height = Height;
  P.RGB.resize(std::size_t(Width) * Height * 3);
  std::mt19937 Noise(12345);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      std::uint8_t* C = P.At(X, Y);
      const int Tile = (X / 32 + Y / 32) % 4;
      if (Tile == 0) {  // flat
        C[0] = 200, C[1] = 60, C[2] = 40;
      } else if (Tile == 1) {  // flat, another colour
        C[0] = 30, C[1] = 90, C[2] = 180;
      } else if (Tile == 2) {  // smooth
        C[0] = static_cast<std::uint8_t>(X * 255 / Width);
        C[1] = static_cast<std::uint8_t>(Y * 255 / Height);
        C[2] = 128;
      } else {  // detail
        const std::uint32_t R = Noise();
        C[0] = static_cast<std::uint8_t>(96 + (R & 63));
        C[1] = static_cast<std::uint8_t>(96 + ((R >> 8) & 63));
        C[2] = static_cast<std::uint8_t>(96 + ((R >> 16) & 63));
      }
    }
  return P;
}

namespace {

// A Columns x Rows grid of quads over Frames frames of a travelling wave,
// Phase apart from its neighbours.
sample::TMD3MeshLayout GridMesh(const std::string& Name, int Columns, int Rows, int Frames, double Phase) {
  sample::TMD3MeshLayout Mesh;
  Mesh.Name = Name;
  Mesh.Shaders = {Name + ".tga"};
  Mesh.NumVerts = (Columns + 1) * (Rows + 1);
  Mesh.NumFrames = Frames;
  auto Index = [&](int X, int Y) { return static_cast<std::int32_t>(Y * (Columns + 1) + X); };
  for (int Y = 0; Y < Rows; ++Y)
    for (int X = 0; X < Columns; ++X) {
      Mesh.Triangles.push_back({Index(X, Y), Index(X + 1, Y), Index(X + 1, Y + 1)});
      Mesh.Triangles.push_back({Index(X, Y), Index(X + 1, Y + 1), Index(X, Y + 1)});
    }
  for (int Y = 0; Y <= Rows; ++Y)
    for (int X = 0; X <= Columns; ++X)
      Mesh.TexCoords.push_back({static_cast<float>(X) / Columns, static_cast<float>(Y) / Rows});
  for (int F = 0; F < Frames; ++F)
    for (int Y = 0; Y <= Rows; ++Y)
      for (int X = 0; X <= Columns; ++X) {
        // 100 units across, in 1/64 units; a wave along x that moves each frame.
        const double U = X * 100.0 / Columns - 50, V = Y * 100.0 / Rows - 50;
        const double W = 4 * std::sin(U * 0.2 + F * 0.7 + Phase);
        sample::TMD3MeshLayout::TVertex Vertex{};
        Vertex.X = static_cast<std::int16_t>(std::lround(U * 64));
        Vertex.Y = static_cast<std::int16_t>(std::lround(V * 64));
        Vertex.Z = static_cast<std::int16_t>(std::lround(W * 64));
        const double Slope = -0.8 * std::cos(U * 0.2 + F * 0.7 + Phase), Length = std::sqrt(Slope * Slope + 1);
        const auto N = sample::PackNormal(Slope / Length, 0, 1 / Length);
        Vertex.Normal[0] = N[0];
        Vertex.Normal[1] = N[1];
        Mesh.Vertices.push_back(Vertex);
      }
  return Mesh;
}

std::uint8_t Clamp8(double V) { return static_cast<std::uint8_t>(std::clamp(std::lround(V), 0L, 255L)); }

sample::TBytes Text(const std::string& S) { return sample::TBytes(S.begin(), S.end()); }

}  // namespace

sample::TMD3Layout GridModel(int Columns, int Rows, int Frames) {
  sample::TMD3Layout Model;
  Model.Name = "grid";
  Model.NumFrames = Frames;
  Model.Tags.resize(static_cast<std::size_t>(Frames));
  Model.Meshes.push_back(GridMesh("grid", Columns, Rows, Frames, 0));
  return Model;
}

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
      const double Base[3] = {Uniform(40, 210), Uniform(40, 210), Uniform(40, 210)};
      const double Shade = Uniform(0.01, 0.05), Tilt = Uniform(0, 6.28), Grain = Uniform(3, 9);
      for (int Y = CellY * Cell + 2; Y < (CellY + 1) * Cell - 2; ++Y)
        for (int X = CellX * Cell + 2; X < (CellX + 1) * Cell - 2; ++X) {
          // Soft shading across the panel, a few brush strokes, fine grain.
          const double Light = 1 + 0.25 * std::sin(X * Shade + Tilt) * std::cos(Y * Shade * 0.7);
          const double Stroke = ((X * 7 + Y * 3) / 11) % 17 == 0 ? -18 : 0;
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
      const std::string Mesh = std::string(1, Part.Part[0]) + "_mesh" + std::to_string(M);
      // About 150 vertices a mesh, as a player's limbs have.
      Model.Meshes.push_back(GridMesh(Mesh, 14, 9, Part.Frames, M * 0.9));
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
      Skin += Mesh + "," + Folder + FileName + "\r\n";
    }
    Files.push_back({Folder + Part.Part + ".md3", sample::EncodeMD3(Model)});
    Files.push_back({Folder + Part.Part + "_default.skin", Text(Skin)});
  }
  Files.push_back({Folder + "animation.cfg", Text(AnimationConfig)});
  return Files;
}

}  // namespace bench
