// Writers of the file formats the program reads, shared by the sample-data
// generator and the tests' fixture builders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

using TBytes = std::vector<std::uint8_t>;

// An RGB picture, top row first, 3 bytes per pixel.
struct TPicture {
  int Width = 0, Height = 0;
  TBytes RGB;
  std::uint8_t* At(int X, int Y) { return RGB.data() + (std::size_t(Y) * Width + X) * 3; }
};

// A baseline JPEG of the picture (deterministic for the same input).
// Grey writes a one-component picture of the red channel.
TBytes EncodeJPEG(const TPicture& Picture, int Quality = 90, bool Grey = false);

struct TJPEGOptions {
  int Quality = 90;
  bool Grey = false;
  // Progressive with libjpeg's standard scan script.
  bool Progressive = false;
  // Progressive with exactly this many scans (1 or more): one DC scan of
  // every component, then single-coefficient AC scans of the first
  // component with successive approximation. Overrides Progressive.
  int Scans = 0;
  bool Arithmetic = false;  // arithmetic instead of Huffman coding
};
TBytes EncodeJPEG(const TPicture& Picture, const TJPEGOptions& Options);

// A four-component JPEG of CMYK samples (4 bytes a pixel, top row first,
// stored as given; Adobe files hold them inverted), with libjpeg's Adobe
// marker; YCCK stores them transformed as YCCK.
TBytes EncodeCMYKJPEG(int Width, int Height, const TBytes& CMYK, bool YCCK = false, int Quality = 95);

struct TTGAOptions {
  bool RunLength = false;    // image type 10 (or 11 with Grey)
  bool TopFirst = false;     // descriptor bit 5: top row stored first
  bool RightToLeft = false;  // descriptor bit 4: each row stored right to left
  bool Grey = false;         // 8-bit greyscale of the red channel (type 3 or 11)
};

// A true-colour TGA, bottom row first and uncompressed unless the options
// say otherwise. Alpha (one byte per pixel, top row first) makes it 32-bit;
// without it the file is 24-bit (Grey ignores it).
TBytes EncodeTGA(const TPicture& Picture, const TBytes* Alpha = nullptr);
TBytes EncodeTGA(const TPicture& Picture, const TBytes* Alpha, const TTGAOptions& Options);

// A 24-bit bitmap, bottom-up, or top-down (negative height) with TopDown.
TBytes EncodeBMP(const TPicture& Picture, bool TopDown = false);
// An 8-bit colour-mapped bitmap of the picture, bottom-up, with a
// 256-entry palette of 6 x 7 x 6 levels.
TBytes EncodeBMP8(const TPicture& Picture);

void WriteFile(const std::string& Path, const TBytes& Bytes);

// A zip archive (.pk3) written by libzip in memory, the entries in the
// order given. The local header of the first entry is at offset 0; libzip
// states sizes and checksums in the headers (no data descriptors), so tests
// can forge them there. No entries give no bytes (libzip writes no empty
// archive).
struct TZipEntry {
  std::string Name;
  TBytes Bytes;
  // The zip method number: 0 stored, 8 deflated, 12 bzip2 (which the
  // program's archive reader refuses).
  int Method = 8;
};
TBytes EncodeZip(const std::vector<TZipEntry>& Entries);

}  // namespace sample

namespace sample {

// ---------------------------------------------------------------- MD3

struct TMD3TagPose {
  std::string Name;
  float Origin[3] = {0, 0, 0};
  float Axis[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

struct TMD3MeshLayout {
  std::string Name;
  std::vector<std::string> Shaders;
  std::vector<std::array<std::int32_t, 3>> Triangles;
  std::vector<std::array<float, 2>> TexCoords;  // s, t per vertex
  // Frame after frame, NumVerts each: x, y, z in 1/64 units and the two
  // normal bytes.
  struct TVertex {
    std::int16_t X, Y, Z;
    std::uint8_t Normal[2];
  };
  std::vector<TVertex> Vertices;
  int NumVerts = 0;
  int NumFrames = 0;
  // Stores the blocks as vertices, texture coordinates, triangles after a
  // gap, instead of in the usual order (the offsets tell where).
  bool Reordered = false;
};

struct TMD3Layout {
  std::string Ident = "IDP3";
  std::int32_t Version = 15;
  std::string Name;
  int NumFrames = 1;
  std::vector<std::vector<TMD3TagPose>> Tags;  // [frame][tag]
  std::vector<TMD3MeshLayout> Meshes;
  // Lays the sections out as header, meshes, tags, frames (the header's
  // offsets say so) instead of header, frames, tags, meshes.
  bool MeshesFirst = false;
};

TBytes EncodeMD3(const TMD3Layout& Model);

// Byte offsets of the header fields, for tests that forge them.
enum : std::size_t {
  MD3NumFrames = 76, MD3NumTags = 80, MD3NumMeshes = 84, MD3OfsFrames = 92, MD3OfsTags = 96, MD3OfsMeshes = 100,
  MD3OfsEnd = 104, MD3HeaderSize = 108,
  MeshNumFrames = 72, MeshNumShaders = 76, MeshNumVerts = 80, MeshNumTriangles = 84, MeshOfsTriangles = 88,
  MeshOfsShaders = 92, MeshOfsTexCoords = 96, MeshOfsVertices = 100, MeshOfsEnd = 104,
};
void PutInt32(TBytes& Bytes, std::size_t At, std::int32_t Value);
std::int32_t GetInt32(const TBytes& Bytes, std::size_t At);

// The two normal bytes of a unit vector (row: angle from +z, column: angle
// about z, both in steps of 2 pi / 255).
std::array<std::uint8_t, 2> PackNormal(double X, double Y, double Z);

}  // namespace sample
