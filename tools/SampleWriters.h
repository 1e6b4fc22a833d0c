// Writers of the file formats the program reads: the one set of fixture
// writers, shared by the sample-data generator, the tests, the fuzz seeds
// and the benchmarks. Each writes bytes in memory; the layouts
// (TBMPLayout, TTGALayout, TPNGLayout, TMD3Layout) set every field as
// given, so that a test can forge one, and the picture encoders make
// well-formed files of a TPicture.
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
  int RestartRows = 0;      // a restart marker every so many MCU rows
  bool FullChroma = false;  // 4:4:4 instead of 4:2:0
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

// A TGA file as laid out: the 18-byte header, IdLength bytes of image id
// (0xAB each), then Data as given (colour map and pixels).
struct TTGALayout {
  std::uint8_t IdLength = 0;
  std::uint8_t MapType = 0;
  std::uint8_t Type = 2;
  std::uint16_t MapFirst = 0, MapLength = 0;
  std::uint8_t MapDepth = 0;
  std::uint16_t Width = 1, Height = 1;
  std::uint8_t Depth = 24;
  std::uint8_t Descriptor = 0;
  TBytes Data = {};
};
TBytes EncodeTGA(const TTGALayout& Layout);
// A colour-mapped TGA (type 1): an 8-bit index of the red channel's top
// four bits into a 16-entry map of 24 bits, bottom row first.
TBytes EncodeColourMappedTGA(const TPicture& Picture);

// A bitmap file as laid out: the 14-byte file header, an info header of
// HeaderSize bytes (its first 40 standard), masks from file offset 54
// (inside a long header, else after a 40-byte one), the colour table, then
// the pixel bytes as given. The file size and the pixels' offset are set to
// match.
struct TBMPLayout {
  std::uint32_t HeaderSize = 40;
  std::int32_t Width = 1, Height = 1;
  std::uint16_t Bits = 24;
  std::uint32_t Compression = 0;
  std::uint32_t SizeField = 0;
  std::uint32_t ColoursUsed = 0;
  std::vector<std::uint32_t> Masks = {};
  std::vector<std::array<std::uint8_t, 4>> Table = {};  // blue, green, red, reserved
  TBytes Pixels = {};
};
TBytes EncodeBMP(const TBMPLayout& Layout);

// A 24-bit bitmap, bottom-up, or top-down (negative height) with TopDown.
TBytes EncodeBMP(const TPicture& Picture, bool TopDown = false);
// An 8-bit colour-mapped bitmap of the picture, bottom-up, with a
// 256-entry palette of 6 x 7 x 6 levels.
TBytes EncodeBMP8(const TPicture& Picture);

// A bitmap of 1, 4, 8, 16, 24 or 32 bits. Up to 8 bits the pixels index a
// grey ramp (with a blue tint) by their brightness; 16 bits are 5-5-5, or
// with Masks (red, green, blue, alpha: compression 3) 4-4-4-4; 32 bits carry
// an alpha ramp with Masks. A HeaderSize of 108 or 124 (the version 4 and 5
// headers) holds the masks in the header.
struct TBMPOptions {
  int Bits = 24;
  bool TopDown = false;
  std::vector<std::uint32_t> Masks = {};
  std::uint32_t HeaderSize = 40;
};
TBytes EncodeBMP(const TPicture& Picture, const TBMPOptions& Options);

// A PNG file as laid out, written by libpng: the rows as the file stores
// them (top row first, packed at the bit depth), the palette and its tRNS.
struct TPNGLayout {
  std::uint32_t Width = 2, Height = 2;
  int ColourType = 6;  // PNG_COLOR_TYPE_RGB_ALPHA
  int BitDepth = 8;
  bool Interlaced = false;
  std::vector<std::array<std::uint8_t, 3>> Palette = {};  // red, green, blue
  TBytes Transparency = {};                              // tRNS of a palette
  std::vector<TBytes> Rows = {};
};
TBytes EncodePNG(const TPNGLayout& Layout);
// A PNG of the picture in a colour type (PNG_COLOR_TYPE_...) and depth:
// grey takes the red channel, alpha a ramp across, a palette 16 entries
// (the first four translucent) indexed by the red channel's top bits.
TBytes EncodePNG(const TPicture& Picture, int ColourType, int BitDepth, bool Interlaced = false);

// Pictures to encode: smooth ramps in red and green with a pattern in blue
// (GradientPicture); tiles of flat colour beside gradients and fine noise,
// so that runs, smooth areas and detail all occur (TiledPicture).
TPicture GradientPicture(int Width, int Height);
TPicture TiledPicture(int Width, int Height);

// Little-endian fields at a byte offset of a buffer that holds them.
void PutUInt16(TBytes& Bytes, std::size_t At, std::uint16_t Value);
void PutUInt32(TBytes& Bytes, std::size_t At, std::uint32_t Value);
std::uint16_t GetUInt16(const TBytes& Bytes, std::size_t At);
std::uint32_t GetUInt32(const TBytes& Bytes, std::size_t At);

// Creates the file's folder if needed and writes the bytes.
void WriteFile(const std::string& Path, const TBytes& Bytes);
// The whole file; throws std::runtime_error when it cannot be read.
TBytes ReadFile(const std::string& Path);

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
  // Encrypted with the traditional PKWARE method when not empty.
  std::string Password = {};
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
  // Stores the shader records after the triangles, as real exporters do,
  // instead of straight after the mesh header (OfsShaders tells where).
  bool ShadersAfterTriangles = false;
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
// A well-formed MD3 file (as EncodeMD3 lays it out) that keeps only its
// first Keep frames, of the model and of each mesh.
TBytes TrimMD3Frames(const TBytes& File, int Keep);
// A mesh of a Columns x Rows grid of quads (two triangles each), 100 units
// across, over Frames frames of a travelling wave, Phase apart from other
// meshes; its shader is NAME.tga. GridModel is a model of one such mesh.
TMD3MeshLayout GridMesh(const std::string& Name, int Columns, int Rows, int Frames, double Phase = 0);
TMD3Layout GridModel(int Columns, int Rows, int Frames);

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
