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

namespace {
void Put16(sample::TBytes& B, std::size_t At, std::uint32_t V) {
  B[At] = static_cast<std::uint8_t>(V);
  B[At + 1] = static_cast<std::uint8_t>(V >> 8);
}
void Put32(sample::TBytes& B, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) B[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
}
}  // namespace

sample::TBytes EncodeBMP8(const sample::TPicture& Picture) {
  const std::size_t Stride = (std::size_t(Picture.Width) + 3) / 4 * 4;
  const std::size_t Header = 14 + 40 + 256 * 4;
  sample::TBytes B(Header + Stride * std::size_t(Picture.Height), 0);
  B[0] = 'B';
  B[1] = 'M';
  Put32(B, 2, static_cast<std::uint32_t>(B.size()));
  Put32(B, 10, static_cast<std::uint32_t>(Header));
  Put32(B, 14, 40);
  Put32(B, 18, static_cast<std::uint32_t>(Picture.Width));
  Put32(B, 22, static_cast<std::uint32_t>(Picture.Height));
  Put16(B, 26, 1);
  Put16(B, 28, 8);
  Put32(B, 34, static_cast<std::uint32_t>(Stride * std::size_t(Picture.Height)));
  Put32(B, 46, 256);
  // Palette entries are blue, green, red, reserved.
  for (int I = 0; I < 252; ++I) {
    std::uint8_t* E = &B[54 + std::size_t(I) * 4];
    E[2] = static_cast<std::uint8_t>(I / 42 * 51);
    E[1] = static_cast<std::uint8_t>(I / 6 % 7 * 42);
    E[0] = static_cast<std::uint8_t>(I % 6 * 51);
  }
  for (int Y = 0; Y < Picture.Height; ++Y) {
    std::uint8_t* Row = &B[Header + std::size_t(Picture.Height - 1 - Y) * Stride];
    for (int X = 0; X < Picture.Width; ++X) {
      const std::uint8_t* C = &Picture.RGB[(std::size_t(Y) * Picture.Width + X) * 3];
      Row[X] = static_cast<std::uint8_t>((C[0] * 5 + 127) / 255 * 42 + (C[1] * 6 + 127) / 255 * 6 + (C[2] * 5 + 127) / 255);
    }
  }
  return B;
}

sample::TMD3Spec GridModel(int Columns, int Rows, int Frames) {
  sample::TMD3Spec Model;
  Model.Name = "grid";
  Model.NumFrames = Frames;
  Model.Tags.resize(static_cast<std::size_t>(Frames));
  sample::TMD3MeshSpec Mesh;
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
        sample::TMD3MeshSpec::TVertex Vertex{};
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
