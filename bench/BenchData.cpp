#include "BenchData.h"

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

sample::TMD3Layout GridModel(int Columns, int Rows, int Frames) {
  sample::TMD3Layout Model;
  Model.Name = "grid";
  Model.NumFrames = Frames;
  Model.Tags.resize(static_cast<std::size_t>(Frames));
  sample::TMD3MeshLayout Mesh;
  Mesh.Name = "grid";
  Mesh.Shaders = {"grid.tga"};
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
        const double W = 4 * std::sin(U * 0.2 + F * 0.7);
        sample::TMD3MeshLayout::TVertex Vertex{};
        Vertex.X = static_cast<std::int16_t>(std::lround(U * 64));
        Vertex.Y = static_cast<std::int16_t>(std::lround(V * 64));
        Vertex.Z = static_cast<std::int16_t>(std::lround(W * 64));
        const double Slope = -0.8 * std::cos(U * 0.2 + F * 0.7), Length = std::sqrt(Slope * Slope + 1);
        const auto N = sample::PackNormal(Slope / Length, 0, 1 / Length);
        Vertex.Normal[0] = N[0];
        Vertex.Normal[1] = N[1];
        Mesh.Vertices.push_back(Vertex);
      }
  Model.Meshes.push_back(std::move(Mesh));
  return Model;
}

}  // namespace bench
