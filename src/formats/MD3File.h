// MD3 files: their records, the model in memory with its meshes, and the
// loader, which parses a file's bytes (from the data-file stack, or given
// in memory) with every count checked against the file before anything is
// sized from it. Also the table that unpacks the vertices' normals.
#pragma once

#include "Picture.h"
#include "ReadResult.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TLoadAhead;  // ImageFiles.h
class TLoadContext;
struct TLoadReport;

static_assert(std::endian::native == std::endian::little,
              "MD3 files are little-endian and are read by block reads: a big-endian host is not supported");

class TFileScope;

// ---------------------------------------------------------------- file records

struct TMD3Header {
  char Ident[4];
  std::int32_t Version;
  char Name[64];
  std::int32_t Flags;
  std::int32_t NumFrames;
  std::int32_t NumTags;
  std::int32_t NumMeshes;
  std::int32_t NumSkins;
  std::int32_t OfsFrames;
  std::int32_t OfsTags;
  std::int32_t OfsMeshes;
  std::int32_t OfsEnd;
};

struct TMD3Frame {
  float Min[3];
  float Max[3];
  float Origin[3];
  float Radius;
  char Name[16];
};

struct TMD3Tag {
  char Name[64];
  float Origin[3];
  float Axis[3][3];
};

struct TMeshHeader {
  char Ident[4];
  char Name[64];
  std::int32_t Flags;
  std::int32_t NumFrames;
  std::int32_t NumShaders;
  std::int32_t NumVerts;
  std::int32_t NumTriangles;
  std::int32_t OfsTriangles;
  std::int32_t OfsShaders;
  std::int32_t OfsTexCoords;
  std::int32_t OfsVertices;
  std::int32_t OfsEnd;
};

struct TMD3Shader {
  char Name[64];
  std::int32_t Index;
};

struct TMD3Triangle {
  std::int32_t Vertex[3];
};

struct TMD3TexCoord {
  float S;
  float T;
};

struct TMD3Vertex {
  std::int16_t Vertex[3];  // 1/64 model units
  std::uint8_t Normal[2];  // row, column of NormalTable()
};

static_assert(sizeof(TMD3Header) == 108);
static_assert(sizeof(TMD3Frame) == 56);
static_assert(sizeof(TMD3Tag) == 112);
static_assert(sizeof(TMeshHeader) == 108);
static_assert(sizeof(TMD3Shader) == 68);
static_assert(sizeof(TMD3Triangle) == 12);
static_assert(sizeof(TMD3TexCoord) == 8);
static_assert(sizeof(TMD3Vertex) == 8);

// ---------------------------------------------------------------- in memory

// Where a part's animation stands: the row's frames, the key frames it
// blends between, and the time of its last step.
struct TAnimState {
  std::int32_t CurrentFrame = 0;
  std::int32_t StartFrame = 0;
  std::int32_t EndFrame = 0;
  std::int32_t NextFrame = 0;
  std::int32_t FPS = 0;
  float Interpolation = 0;
  float LastTime = 0;
};

// A vertex of a frame as the drawing takes it: its position in model units
// (the file's 1/64 units divided by 64, exact in float) and its unit normal
// (the entry of NormalTable that the file's two bytes name).
struct TDecodedVertex {
  std::array<float, 3> Position;
  std::array<float, 3> Normal;
};

struct TMesh {
  TMeshHeader Header{};
  std::vector<TMD3Shader> Shaders;
  std::vector<TMD3Triangle> Triangles;
  std::vector<TMD3TexCoord> TexCoords;
  std::vector<TMD3Vertex> Vertices;
  // Vertices decoded, one for one (DecodeVertices): what the drawing reads.
  std::vector<TDecodedVertex> Decoded;
  // The picture of the last skin line that named the mesh with an image, as
  // it was read (without pixels when it could not be read); the scene puts
  // its texture of it in its place (TextureOf, in glBMP). HasPicture: a skin
  // line gave the mesh a picture.
  std::unique_ptr<TPicture> Picture;
  bool HasPicture = false;
  // The path of the last skin line naming the mesh, as written, whatever
  // it names (an image, a shader, "null"); empty when no line named it.
  // TexturePath: the path of the line whose picture Picture holds.
  std::string SkinPath;
  std::string TexturePath;
  // Set once the mesh was read completely, its vertices decoded, and every
  // triangle index lies below NumVerts; drawing skips a mesh without it.
  bool Valid = false;
};

struct TMD3Model {
  TAnimState Anim;
  std::string FileName;
  TMD3Header Header{};
  std::vector<TMD3Frame> Frames;
  std::vector<TMD3Tag> Tags;
  std::vector<TMesh> Meshes;
  std::vector<TMD3Model*> Links;  // not owned
};

// Packed normals: entry [row][column] is the unit vector of the two angles.
using TNormalTable = std::array<std::array<std::array<float, 3>, 256>, 256>;
// The table, built on first use.
const TNormalTable& NormalTable();

// Decodes the mesh's vertices into Decoded, one for one. The reader does it
// for every mesh it reads; a mesh made in memory does it once its vertices
// are set. Raises EOutOfMemory when there is no room for them.
void DecodeVertices(TMesh& Mesh);

// The characters before the first NUL; all of them when there is none.
std::string CharsToString(const char* Field, std::size_t Size);
template <std::size_t N>
std::string CharsToString(const char (&Field)[N]) {
  return CharsToString(Field, N);
}

// ---------------------------------------------------------------- loading

// The model file FileName, found through the data-file stack (see
// TFileScope), with its lines of the load report. A missing file leaves the
// model as it was; a broken one raises ELoadError naming the file, with the
// run time's message, what was read before the failure kept.
void LoadModel(const TLoadContext& Loading, TMD3Model& Model, const std::string& FileName);
// The same for the file Name of a scope's folder. With Ahead, an archive
// entry's bytes inflated ahead are taken.
void LoadModelIn(TMD3Model& Model, const TFileScope& Scope, const std::string& Name, TLoadAhead* Ahead = nullptr);
// The reader over a file's bytes in memory, with the same lines of the load
// report (FileName is what they call it; Report: where they go, none:
// silent); raises nothing. Rejected for a file that is no MD3 of version
// 15, broken for one that fails, with the run time's message.
TReadResult ParseModel(TMD3Model& Model, std::span<const std::uint8_t> Bytes, const std::string& FileName,
                       const TLoadReport* Report = nullptr);
