// The MD3 writer: models from their layouts, a model cut to its first frames, and the generated grid model.
#include "SampleWriters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace sample {

// Overwrites four bytes that must already exist, lowest byte first, and never grows the vector.
// That lets EncodeMD3 append a section first and fill in its offset afterwards: 108 becomes 6C 00
// 00 00.
void PutInt32(TBytes& Bytes, std::size_t At, std::int32_t Value) {
  const auto U = static_cast<std::uint32_t>(Value);
  for (int I = 0; I < 4; ++I) Bytes[At + I] = static_cast<std::uint8_t>(U >> (8 * I));
}

// Gathers the bytes in an unsigned value, so shifting into the top bit is well defined; the final
// cast brings negative numbers back.
std::int32_t GetInt32(const TBytes& Bytes, std::size_t At) {
  std::uint32_t U = 0;
  for (int I = 0; I < 4; ++I) U |= static_cast<std::uint32_t>(Bytes[At + I]) << (8 * I);
  return static_cast<std::int32_t>(U);
}

namespace {

// Copies the float's bits unchanged into an integer, then appends them lowest byte first whatever
// the host's byte order.
void PutFloat(TBytes& Bytes, float Value) {
  std::uint32_t U;
  std::memcpy(&U, &Value, 4);
  for (int I = 0; I < 4; ++I) Bytes.push_back(static_cast<std::uint8_t>(U >> (8 * I)));
}
void PutInt(TBytes& Bytes, std::int32_t Value) {
  Bytes.resize(Bytes.size() + 4);
  PutInt32(Bytes, Bytes.size() - 4, Value);
}
// Writes a field of exactly Size bytes: a short name is padded with zeros, a long one is cut. A
// name that fills the field has no closing zero, as with the four-letter ident.
void PutName(TBytes& Bytes, const std::string& Name, std::size_t Size) {
  for (std::size_t I = 0; I < Size; ++I) Bytes.push_back(I < Name.size() ? static_cast<std::uint8_t>(Name[I]) : 0);
}

}  // namespace

// Expects a unit vector, since the first angle comes from Z alone. A full turn is 255 steps, and
// the modulo folds step 255 back to 0. For (0, -1, 0) the angle from the z axis is 63.75 steps,
// stored as 64, and the angle around it is 191.25, stored as 191.
std::array<std::uint8_t, 2> PackNormal(double X, double Y, double Z) {
  const double Step = 2 * std::numbers::pi / 255;
  // The clamp keeps a Z pushed just past 1 by rounding from turning acos into NaN.
  const double A = std::acos(std::clamp(Z, -1.0, 1.0));
  double B = std::atan2(Y, X);
  if (B < 0) B += 2 * std::numbers::pi;
  return {static_cast<std::uint8_t>(std::lround(A / Step) % 255), static_cast<std::uint8_t>(std::lround(B / Step) % 255)};
}

// Appends header, frames, tags and meshes in turn, patching each offset from the size reached so
// far. Counts such as NumFrames and NumVerts are written as given, so they must agree with the
// lists they describe.
TBytes EncodeMD3(const TMD3Layout& Model) {
  // The header holds one tag count for the whole model, so every frame must list as many tags as
  // the first.
  const int NumTags = Model.Tags.empty() ? 0 : static_cast<int>(Model.Tags[0].size());
  TBytes Out;
  PutName(Out, Model.Ident, 4);
  PutInt(Out, Model.Version);
  PutName(Out, Model.Name, 64);
  PutInt(Out, 0);  // flags
  PutInt(Out, Model.NumFrames);
  PutInt(Out, NumTags);
  PutInt(Out, static_cast<std::int32_t>(Model.Meshes.size()));
  PutInt(Out, 0);  // skins
  for (int I = 0; I < 4; ++I) PutInt(Out, 0);  // offsets, filled in below

  PutInt32(Out, MD3OfsFrames, static_cast<std::int32_t>(Out.size()));
  for (int F = 0; F < Model.NumFrames; ++F) {
    // Bounds, origin and radius are the same for each frame, whatever the meshes hold. With the
    // 16-byte name a frame takes 56 bytes, the stride TrimMD3Frames counts on.
    for (float V : {-10.f, -10.f, -24.f, 10.f, 10.f, 34.f, 0.f, 0.f, 0.f, 40.f}) PutFloat(Out, V);
    PutName(Out, "frame" + std::to_string(F), 16);
  }
  PutInt32(Out, MD3OfsTags, static_cast<std::int32_t>(Out.size()));
  for (const auto& Frame : Model.Tags)
    for (const TMD3TagPose& Tag : Frame) {
      // Name, origin and three axes make 64 + 12 + 36 = 112 bytes per tag, also assumed by
      // TrimMD3Frames.
      PutName(Out, Tag.Name, 64);
      for (float V : Tag.Origin) PutFloat(Out, V);
      for (const auto& Axis : Tag.Axis)
        for (float V : Axis) PutFloat(Out, V);
    }
  PutInt32(Out, MD3OfsMeshes, static_cast<std::int32_t>(Out.size()));
  for (const TMD3MeshLayout& M : Model.Meshes) {
    // Each mesh grows in its own buffer, so its offsets count from the mesh's start, not the
    // file's.
    TBytes Mesh;
    PutName(Mesh, "IDP3", 4);
    PutName(Mesh, M.Name, 64);
    PutInt(Mesh, 0);
    PutInt(Mesh, M.NumFrames);
    PutInt(Mesh, static_cast<std::int32_t>(M.Shaders.size()));
    PutInt(Mesh, M.NumVerts);
    PutInt(Mesh, static_cast<std::int32_t>(M.Triangles.size()));
    for (int I = 0; I < 5; ++I) PutInt(Mesh, 0);
    auto Shaders = [&] {
      PutInt32(Mesh, MeshOfsShaders, static_cast<std::int32_t>(Mesh.size()));
      for (const std::string& S : M.Shaders) {
        PutName(Mesh, S, 64);
        PutInt(Mesh, 0);
      }
    };
    if (!M.ShadersAfterTriangles) Shaders();
    auto Triangles = [&] {
      PutInt32(Mesh, MeshOfsTriangles, static_cast<std::int32_t>(Mesh.size()));
      for (const auto& T : M.Triangles)
        for (std::int32_t K : T) PutInt(Mesh, K);
      // Shaders runs once per mesh, either here or before the other blocks.
      if (M.ShadersAfterTriangles) Shaders();
    };
    auto TexCoords = [&] {
      PutInt32(Mesh, MeshOfsTexCoords, static_cast<std::int32_t>(Mesh.size()));
      for (const auto& C : M.TexCoords) PutFloat(Mesh, C[0]), PutFloat(Mesh, C[1]);
    };
    auto Vertices = [&] {
      PutInt32(Mesh, MeshOfsVertices, static_cast<std::int32_t>(Mesh.size()));
      for (const auto& V : M.Vertices) {
        for (std::int16_t C : {V.X, V.Y, V.Z}) {
          // Going through uint16_t keeps the sign from spreading in the shift: -64 is FFC0, stored
          // as C0 FF.
          Mesh.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(C) & 0xFF));
          Mesh.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(C) >> 8));
        }
        Mesh.push_back(V.Normal[0]);
        Mesh.push_back(V.Normal[1]);
      }
    };
    if (M.Reordered) {
      // Filler between blocks means they can be found only through the offsets. Both fillers are
      // multiples of four bytes, so the blocks stay aligned.
      Mesh.insert(Mesh.end(), 16, 0xCD);
      Vertices();
      TexCoords();
      Mesh.insert(Mesh.end(), 12, 0xCD);
      Triangles();
    } else {
      Triangles();
      TexCoords();
      Vertices();
    }
    PutInt32(Mesh, MeshOfsEnd, static_cast<std::int32_t>(Mesh.size()));
    Out.insert(Out.end(), Mesh.begin(), Mesh.end());
  }
  PutInt32(Out, MD3OfsEnd, static_cast<std::int32_t>(Out.size()));
  // Reorders the finished file to header, meshes, tags, frames. With 56 bytes of frames, 112 of
  // tags and 500 of meshes, the new offsets are 108 for meshes, 608 for tags and 720 for frames.
  // The end offset stays right because the total size does not change.
  if (Model.MeshesFirst) {
    const auto Ofs = [&](std::size_t Field) { return Out.begin() + GetInt32(Out, Field); };
    TBytes Moved(Out.begin(), Out.begin() + MD3HeaderSize);
    Moved.insert(Moved.end(), Ofs(MD3OfsMeshes), Out.end());
    Moved.insert(Moved.end(), Ofs(MD3OfsTags), Ofs(MD3OfsMeshes));
    Moved.insert(Moved.end(), Ofs(MD3OfsFrames), Ofs(MD3OfsTags));
    const std::int32_t Meshes = static_cast<std::int32_t>(Out.size()) - GetInt32(Out, MD3OfsMeshes);
    const std::int32_t Tags = GetInt32(Out, MD3OfsMeshes) - GetInt32(Out, MD3OfsTags);
    PutInt32(Moved, MD3OfsMeshes, MD3HeaderSize);
    PutInt32(Moved, MD3OfsTags, MD3HeaderSize + Meshes);
    PutInt32(Moved, MD3OfsFrames, MD3HeaderSize + Meshes + Tags);
    return Moved;
  }
  return Out;
}

namespace {

// Testing At first keeps the subtraction from wrapping, and subtracting avoids an overflow in At +
// Count.
TBytes Slice(const TBytes& B, std::size_t At, std::size_t Count) {
  if (At > B.size() || B.size() - At < Count) throw std::runtime_error("model block outside the file");
  return TBytes(B.begin() + static_cast<std::ptrdiff_t>(At), B.begin() + static_cast<std::ptrdiff_t>(At + Count));
}
void Append(TBytes& To, const TBytes& From) { To.insert(To.end(), From.begin(), From.end()); }

}  // namespace

// Finds the sections by computing their places, so the source must hold header, frames, tags and
// meshes back to back in that order, with each mesh's shaders right after its header. The other
// mesh blocks are found by their offsets.
TBytes TrimMD3Frames(const TBytes& File, int Keep) {
  const int Frames = GetInt32(File, MD3NumFrames), Tags = GetInt32(File, MD3NumTags),
            Meshes = GetInt32(File, MD3NumMeshes);
  Keep = std::min(Keep, Frames);
  TBytes Out = Slice(File, 0, MD3HeaderSize);
  PutInt32(Out, MD3NumFrames, Keep);
  PutInt32(Out, MD3OfsFrames, static_cast<std::int32_t>(Out.size()));
  Append(Out, Slice(File, MD3HeaderSize, std::size_t(Keep) * 56));
  PutInt32(Out, MD3OfsTags, static_cast<std::int32_t>(Out.size()));
  // Tags are stored frame by frame, so the kept ones are a prefix. It is read from past all the
  // original frames, not just the kept ones.
  Append(Out, Slice(File, MD3HeaderSize + std::size_t(Frames) * 56, std::size_t(Keep) * Tags * 112));
  PutInt32(Out, MD3OfsMeshes, static_cast<std::int32_t>(Out.size()));
  std::size_t At = MD3HeaderSize + std::size_t(Frames) * 56 + std::size_t(Frames) * Tags * 112;
  for (int M = 0; M < Meshes; ++M) {
    const TBytes Block = Slice(File, At, MeshOfsEnd + 4);
    const int MeshFrames = GetInt32(Block, MeshNumFrames), Verts = GetInt32(Block, MeshNumVerts);
    const int KeepMesh = std::min(Keep, MeshFrames);
    // Takes mesh header and shaders together, which leaves the shader offset valid; the later
    // offsets are rewritten as blocks are appended.
    TBytes Mesh = Slice(File, At, MD3HeaderSize + std::size_t(GetInt32(Block, MeshNumShaders)) * 68);
    PutInt32(Mesh, MeshNumFrames, KeepMesh);
    PutInt32(Mesh, MeshOfsTriangles, static_cast<std::int32_t>(Mesh.size()));
    Append(Mesh, Slice(File, At + GetInt32(Block, MeshOfsTriangles), std::size_t(GetInt32(Block, MeshNumTriangles)) * 12));
    PutInt32(Mesh, MeshOfsTexCoords, static_cast<std::int32_t>(Mesh.size()));
    Append(Mesh, Slice(File, At + GetInt32(Block, MeshOfsTexCoords), std::size_t(Verts) * 8));
    PutInt32(Mesh, MeshOfsVertices, static_cast<std::int32_t>(Mesh.size()));
    Append(Mesh, Slice(File, At + GetInt32(Block, MeshOfsVertices), std::size_t(Verts) * KeepMesh * 8));
    PutInt32(Mesh, MeshOfsEnd, static_cast<std::int32_t>(Mesh.size()));
    Append(Out, Mesh);
    // Steps by the source mesh's length, still held in Block, because the trimmed mesh may be
    // shorter.
    At += static_cast<std::size_t>(GetInt32(Block, MeshOfsEnd));
  }
  PutInt32(Out, MD3OfsEnd, static_cast<std::int32_t>(Out.size()));
  return Out;
}

// Columns and Rows must be at least 1, as both are divisors. A 2 by 1 grid has 6 vertices per
// frame and 4 triangles.
TMD3MeshLayout GridMesh(const std::string& Name, int Columns, int Rows, int Frames, double Phase) {
  TMD3MeshLayout Mesh;
  Mesh.Name = Name;
  Mesh.Shaders = {Name + ".tga"};
  Mesh.NumVerts = (Columns + 1) * (Rows + 1);
  Mesh.NumFrames = Frames;
  // Vertices are numbered row by row, the order in which the loops below push texture coordinates
  // and positions; with 2 columns, Index(1, 1) is 4.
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
        TMD3MeshLayout::TVertex Vertex{};
        Vertex.X = static_cast<std::int16_t>(std::lround(U * 64));
        Vertex.Y = static_cast<std::int16_t>(std::lround(V * 64));
        Vertex.Z = static_cast<std::int16_t>(std::lround(W * 64));
        // The wave's slope along x is 4 * 0.2 = 0.8 times the cosine, so the normal is (-slope, 0,
        // 1) scaled to unit length. The phase must match the height above.
        const double Slope = -0.8 * std::cos(U * 0.2 + F * 0.7 + Phase), Length = std::sqrt(Slope * Slope + 1);
        const auto N = PackNormal(Slope / Length, 0, 1 / Length);
        Vertex.Normal[0] = N[0];
        Vertex.Normal[1] = N[1];
        Mesh.Vertices.push_back(Vertex);
      }
  return Mesh;
}

TMD3Layout GridModel(int Columns, int Rows, int Frames) {
  TMD3Layout Model;
  Model.Name = "grid";
  Model.NumFrames = Frames;
  // One empty tag list per frame, from which EncodeMD3 gets a tag count of 0.
  Model.Tags.resize(static_cast<std::size_t>(Frames));
  Model.Meshes.push_back(GridMesh("grid", Columns, Rows, Frames));
  return Model;
}

}  // namespace sample
