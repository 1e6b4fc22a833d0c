#include "MD3File.h"

#include "ByteReader.h"
#include "DataFiles.h"
#include "DataReader.h"
#include "ImageFiles.h"
#include "LoadContext.h"
#include "LoadReport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

const TNormalTable& NormalTable() {
  // On the heap: the table is far larger than a thread's stack may hold.
  static const std::unique_ptr<const TNormalTable> Table = [] {
    auto Built = std::make_unique<TNormalTable>();
    for (int I = 0; I < 256; ++I)
      for (int J = 0; J < 256; ++J) {
        const double A = 2.0 * I * std::numbers::pi / 255.0;
        const double B = 2.0 * J * std::numbers::pi / 255.0;
        std::array<float, 3>& N = (*Built)[std::size_t(I)][std::size_t(J)];
        N[0] = static_cast<float>(std::cos(B) * std::sin(A));
        N[1] = static_cast<float>(std::sin(B) * std::sin(A));
        N[2] = static_cast<float>(std::cos(A));
      }
    return std::unique_ptr<const TNormalTable>(std::move(Built));
  }();
  return *Table;
}

void DecodeVertices(TMesh& Mesh) {
  const TNormalTable& Normals = NormalTable();
  try {
    Mesh.Decoded.resize(Mesh.Vertices.size());
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  for (std::size_t I = 0; I < Mesh.Vertices.size(); ++I) {
    const TMD3Vertex& V = Mesh.Vertices[I];
    TDecodedVertex& D = Mesh.Decoded[I];
    for (std::size_t C = 0; C < 3; ++C) D.Position[C] = static_cast<float>(V.Vertex[C] / 64.0);
    D.Normal = Normals[V.Normal[0]][V.Normal[1]];
  }
}

std::string CharsToString(const char* Field, std::size_t Size) {
  const void* Nul = std::memchr(Field, 0, Size);
  return std::string(Field, Nul ? static_cast<const char*>(Nul) - Field : static_cast<std::ptrdiff_t>(Size));
}

namespace {

// The bytes one file's sections may read together: frames, tags, and every
// mesh's header and arrays, no more than the file holds. Sections that the
// header places over the same bytes (all at one offset, or an OfsEnd of 0
// that makes the next mesh read a block again) would otherwise hold many
// times the file in memory.
class TReadBudget {
public:
  explicit TReadBudget(std::int64_t Bytes) : Left_(Bytes) {}
  void Take(std::int64_t Bytes) {
    if (Bytes > Left_) RaiseInOutError(ioReadBeyondEnd);
    Left_ -= Bytes;
  }

private:
  std::int64_t Left_;
};

// Sizes an array from a count read from the file and fills it with one
// block read. A negative count is a range error; a count whose bytes the
// file (or the meshes' budget) does not hold fails as the read would,
// before anything is allocated.
template <class T, class TReader>
void ReadArray(TReader& File, std::int64_t FileSize, std::vector<T>& Array, std::int64_t Count,
               TReadBudget* Budget = nullptr) {
  if (Count < 0) RaiseRangeError();
  const std::int64_t Left = std::max<std::int64_t>(0, FileSize - File.Position());
  if (Count > Left / static_cast<std::int64_t>(sizeof(T))) RaiseInOutError(ioReadBeyondEnd);
  if (Budget) Budget->Take(Count * static_cast<std::int64_t>(sizeof(T)));
  try {
    Array.resize(static_cast<std::size_t>(Count));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  File.BlockRead(Array.data(), Array.size() * sizeof(T));
}

// A count of records that each take at least RecordSize bytes of the file.
void CheckCount(std::int64_t Count, std::int64_t RecordSize, std::int64_t FileSize) {
  if (Count < 0) RaiseRangeError();
  if (Count > FileSize / RecordSize) RaiseInOutError(ioReadBeyondEnd);
}

// Count records of RecordSize bytes at Offset lie after the header and
// wholly inside the file.
bool SectionInside(std::int64_t Offset, std::int64_t Count, std::int64_t RecordSize, std::int64_t FileSize) {
  return Count >= 0 && Offset >= static_cast<std::int64_t>(sizeof(TMD3Header)) && Offset <= FileSize &&
         Count <= (FileSize - Offset) / RecordSize;
}

// The mesh's shader records lie at OfsShaders, from the start of its block
// at MeshStart: after its header and, all NumShaders of them, before its
// OfsEnd and the file's end.
bool ShadersInsideBlock(const TMeshHeader& M, std::int64_t MeshStart, std::int64_t FileSize) {
  const std::int64_t Count = M.NumShaders;
  const std::int64_t End = M.OfsShaders + Count * static_cast<std::int64_t>(sizeof(TMD3Shader));
  return Count >= 0 && M.OfsShaders >= static_cast<std::int64_t>(sizeof(TMeshHeader)) && End <= M.OfsEnd &&
         MeshStart + End <= FileSize;
}

// Why a mesh cannot be drawn; empty when it can.
std::string MeshFault(const TMesh& Mesh) {
  const std::int32_t V = Mesh.Header.NumVerts;
  if (V <= 0) return "no vertices";
  if (Mesh.TexCoords.size() != static_cast<std::size_t>(V)) return "texture coordinates not read";
  if (Mesh.Vertices.size() < std::size_t(V)) return "no frames";
  for (std::size_t T = 0; T < Mesh.Triangles.size(); ++T)
    for (std::int32_t K : Mesh.Triangles[T].Vertex)
      if (K < 0 || K >= V)
        return "triangle " + std::to_string(T) + " names vertex " + std::to_string(K) + ", the mesh has " +
               Counted(V, "vertex", "vertices");
  return "";
}

// FileName is what the report calls the file. TReader reads the file's
// bytes as TDataReader does, with its EInOutError codes, which, as any
// other failure, pass on.
template <class TReader>
TReadResult ReadModelFrom(TMD3Model& Model, TReader& File, const std::string& FileName, const TLoadReport& Report) {
  Model.FileName = FileName;
  const std::int64_t FileSize = File.Size();
  File.BlockRead(&Model.Header, sizeof(TMD3Header));
  if (UpperCase(std::string_view(Model.Header.Ident, 4)) != "IDP3" || Model.Header.Version != 15) {
    File.Close();
    const std::string Why = "no MD3 file of version 15: ident \"" + std::string(Model.Header.Ident, 4) + "\", version " +
                            std::to_string(Model.Header.Version);
    Report.Write("model " + FileName + ": rejected (" + Why + ")");
    return TReadResult::Rejected(Why);
  }
  TMD3Header& H = Model.Header;
  // The header's offsets are honoured when every section they describe lies
  // inside the file; a forged or zero offset makes the sections read in
  // sequence from the end of the header.
  const std::int64_t TagCount = H.NumFrames >= 0 && H.NumTags >= 0 ? std::int64_t{H.NumFrames} * H.NumTags : -1;
  const bool AtOffsets = SectionInside(H.OfsFrames, H.NumFrames, sizeof(TMD3Frame), FileSize) &&
                         SectionInside(H.OfsTags, TagCount, sizeof(TMD3Tag), FileSize) &&
                         SectionInside(H.OfsMeshes, H.NumMeshes, sizeof(TMeshHeader), FileSize);
  TReadBudget Budget(FileSize);
  if (AtOffsets) File.Seek(H.OfsFrames);
  ReadArray(File, FileSize, Model.Frames, H.NumFrames, &Budget);
  if (AtOffsets) File.Seek(H.OfsTags);
  ReadArray(File, FileSize, Model.Tags, std::int64_t{H.NumFrames} * H.NumTags, &Budget);
  CheckCount(H.NumTags, sizeof(TMD3Tag), FileSize);
  Model.Links.assign(static_cast<std::size_t>(H.NumTags), nullptr);
  CheckCount(H.NumMeshes, sizeof(TMeshHeader), FileSize);
  // A mesh record takes about twice its header's bytes: the records are
  // made as their headers are read, so that a count the file's bytes do
  // not cover never sizes them. Real models have a few meshes, which the
  // first reservation holds.
  Model.Meshes.clear();
  Model.Meshes.reserve(static_cast<std::size_t>(std::min<std::int32_t>(H.NumMeshes, 32)));
  const std::int64_t InSequence = File.Position();

  std::int64_t MeshStart = AtOffsets ? H.OfsMeshes : InSequence;
  std::int64_t Vertices = 0, Triangles = 0;
  std::vector<std::string> Skipped;
  for (std::int32_t Index = 0; Index < H.NumMeshes; ++Index) {
    File.Seek(MeshStart);
    Budget.Take(sizeof(TMeshHeader));
    TMesh& Mesh = Model.Meshes.emplace_back();
    File.BlockRead(&Mesh.Header, sizeof(TMeshHeader));
    const TMeshHeader& M = Mesh.Header;
    // Exporters put the shader records anywhere in the block (often after
    // the triangles); OfsShaders is honoured when they fit inside it, else
    // they are read straight after the mesh header, as always.
    if (ShadersInsideBlock(M, MeshStart, FileSize)) File.Seek(MeshStart + M.OfsShaders);
    ReadArray(File, FileSize, Mesh.Shaders, M.NumShaders, &Budget);
    File.Seek(MeshStart + M.OfsTriangles);
    ReadArray(File, FileSize, Mesh.Triangles, M.NumTriangles, &Budget);
    File.Seek(MeshStart + M.OfsTexCoords);
    ReadArray(File, FileSize, Mesh.TexCoords, M.NumVerts, &Budget);
    File.Seek(MeshStart + M.OfsVertices);
    ReadArray(File, FileSize, Mesh.Vertices, std::int64_t{M.NumVerts} * M.NumFrames, &Budget);
    DecodeVertices(Mesh);
    const std::string Fault = MeshFault(Mesh);
    Mesh.Valid = Fault.empty();
    if (Mesh.Valid) {
      Vertices += M.NumVerts;
      Triangles += M.NumTriangles;
    } else {
      Skipped.push_back("model " + FileName + ", mesh " + CharsToString(M.Name) + ": skipped (" + Fault + ")");
    }
    MeshStart += M.OfsEnd;
  }
  File.Close();
  std::string Line = "model " + FileName + ": " + Counted(H.NumMeshes, "mesh", "meshes") + ", " +
                     Counted(Vertices, "vertex", "vertices") + ", " + Counted(Triangles, "triangle", "triangles") +
                     ", " + Counted(H.NumFrames, "frame", "frames") + ", " + Counted(H.NumTags, "tag", "tags");
  if (AtOffsets && (H.OfsFrames != sizeof(TMD3Header) || H.OfsMeshes != InSequence))
    Line += ", sections at the header's offsets";
  if (!Skipped.empty()) Line += ", " + Counted(std::int64_t(Skipped.size()), "mesh skipped", "meshes skipped");
  Report.Write(Line);
  for (const std::string& S : Skipped) Report.Write(S);
  --H.NumFrames;
  Model.Anim.StartFrame = 0;
  Model.Anim.EndFrame = H.NumFrames;
  return TReadResult::Read();
}

// Reads a model through the reader that Open makes; nothing leaves it: a
// failure is reported ("model NAME: failed (why)") and given as broken.
template <class TOpen>
TReadResult ReadModel(TMD3Model& Model, TOpen&& Open, const std::string& FileName, const TLoadReport& Report) {
  const TReadResult Result = GuardRead([&] {
    auto File = Open();
    return ReadModelFrom(Model, *File, FileName, Report);
  });
  if (Result.IsBroken())
    GuardRead([&] {
      Report.Write("model " + FileName + ": failed (" + Result.Reason + ")");
      return TReadResult::Read();
    });
  return Result;
}

}  // namespace

void LoadModelIn(TMD3Model& Model, const TFileScope& Scope, const std::string& Name, TLoadAhead* Ahead) {
  const TLoadReport& Report = Scope.Loading().Report;
  const auto Found = Scope.Find(Name);
  if (!Found) {
    Report.Write("model " + Scope.Asked(Name) + ": missing");
    return;
  }
  const std::string Path = Scope.NameOf(*Found);
  const TReadResult Result = ReadModel(
      Model,
      [&] {
        return std::make_unique<TDataReader>(Scope.Files(), *Found, Ahead ? Ahead->TakeBytes(*Found) : std::nullopt);
      },
      Path, Report);
  if (Result.IsBroken()) throw ELoadError(TLoadPlace{Path, 0}, Result.Reason);
}

void LoadModel(const TLoadContext& Loading, TMD3Model& Model, const std::string& FileName) {
  const auto [Folder, Name] = SplitFileName(FileName);
  LoadModelIn(Model, TFileScope(Loading, Folder), Name);
}

TReadResult ParseModel(TMD3Model& Model, std::span<const std::uint8_t> Bytes, const std::string& FileName,
                       const TLoadReport* Report) {
  const TLoadReport Silent;
  return ReadModel(Model, [&] { return std::make_unique<TByteReader>(Bytes); }, FileName, Report ? *Report : Silent);
}
