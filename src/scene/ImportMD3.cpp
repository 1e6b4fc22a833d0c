#include "ImportMD3.h"

#include "DataFiles.h"
#include "ImageFiles.h"
#include "ImageKinds.h"
#include "LoadReport.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <optional>
#include <utility>

float NormalTable[256][256][3] = {};

void BuildNormalTable() {
  for (int I = 0; I < 256; ++I)
    for (int J = 0; J < 256; ++J) {
      const double A = 2.0 * I * std::numbers::pi / 255.0;
      const double B = 2.0 * J * std::numbers::pi / 255.0;
      NormalTable[I][J][0] = static_cast<float>(std::cos(B) * std::sin(A));
      NormalTable[I][J][1] = static_cast<float>(std::sin(B) * std::sin(A));
      NormalTable[I][J][2] = static_cast<float>(std::cos(A));
    }
}

std::string CharsToString(const char* Field, std::size_t Size) {
  const void* Nul = std::memchr(Field, 0, Size);
  return std::string(Field, Nul ? static_cast<const char*>(Nul) - Field : static_cast<std::ptrdiff_t>(Size));
}

// ---------------------------------------------------------------- LoadModel

namespace {

// "1 tag", "3 meshes".
std::string Counted(std::int64_t N, const char* One, const char* Many) {
  return std::to_string(N) + " " + (N == 1 ? One : Many);
}

template <class TAction>
void Reported(const std::string& Kind, const TLoadPlace& At, TAction&& Action) {
  ReportedAs(Kind + " " + At.Describe() + ": ", std::forward<TAction>(Action));
}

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
template <class T>
void ReadArray(TDataReader& File, std::int64_t FileSize, std::vector<T>& Array, std::int64_t Count,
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

// FileName is what the report calls the file.
void ReadModel(TMD3Model& Model, const TDataFiles& Files, const TDataFile& Found, const std::string& FileName) {
  TDataReader File(Files, Found);
  Model.FileName = FileName;
  const std::int64_t FileSize = File.Size();
  File.BlockRead(&Model.Header, sizeof(TMD3Header));
  if (UpperCase(std::string_view(Model.Header.Ident, 4)) != "IDP3" || Model.Header.Version != 15) {
    File.Close();
    LoadReport("model " + FileName + ": rejected (no MD3 file of version 15: ident \"" +
               std::string(Model.Header.Ident, 4) + "\", version " + std::to_string(Model.Header.Version) + ")");
    return;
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
    ReadArray(File, FileSize, Mesh.Shaders, M.NumShaders, &Budget);
    File.Seek(MeshStart + M.OfsTriangles);
    ReadArray(File, FileSize, Mesh.Triangles, M.NumTriangles, &Budget);
    File.Seek(MeshStart + M.OfsTexCoords);
    ReadArray(File, FileSize, Mesh.TexCoords, M.NumVerts, &Budget);
    File.Seek(MeshStart + M.OfsVertices);
    ReadArray(File, FileSize, Mesh.Vertices, std::int64_t{M.NumVerts} * M.NumFrames, &Budget);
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
  LoadReport(Line);
  for (const std::string& S : Skipped) LoadReport(S);
  --H.NumFrames;
  Model.Anim.StartFrame = 0;
  Model.Anim.EndFrame = H.NumFrames;
}

// The model Name of the scope's folder; At names the file found.
void LoadModelIn(TMD3Model& Model, const TFileScope& Scope, const std::string& Name, TLoadPlace& At) {
  const auto Found = Scope.Find(Name);
  if (!Found) {
    LoadReport("model " + Scope.Asked(Name) + ": missing");
    return;
  }
  At = TLoadPlace{Scope.NameOf(*Found), 0};
  Reported("model", At, [&] { ReadModel(Model, Scope.Files(), *Found, At.FileName); });
}

}  // namespace

void LoadModel(TMD3Model& Model, const std::string& FileName) {
  const auto [Folder, Name] = SplitFileName(FileName);
  TLoadPlace At;
  LoadModelIn(Model, TFileScope(Folder), Name, At);
}

// ---------------------------------------------------------------- LoadSkin

namespace {

// The image must come from the model's folder: a name that could reach
// elsewhere on some system is no usable name.
bool SafeFileName(const std::string& Name) {
  return Name != "." && Name != ".." && Name.find_first_of("\\:") == std::string::npos;
}

void ReadSkin(TMD3Model& Model, const TFileScope& Scope, const TDataFile& Skin, const std::string& Path,
              TLoadPlace& At) {
  TDataTextFile File(Scope.Files(), Skin);
  std::string Line;
  bool Empty = true;
  while (File.ReadLine(Line)) {
    Empty = false;
    At = TLoadPlace{Path, File.LineNumber()};
    const std::string Where = "skin " + At.Describe() + ": ";
    auto Skip = [&](const std::string& Why) { LoadReport(Where + "skipped (" + Why + ")"); };
    if (Line.size() < 2) {
      Skip(Line.empty() ? "empty" : "too short");
      continue;
    }
    const int Comma = Pos(",", Line);
    if (static_cast<std::size_t>(Comma + 1) >= Line.size()) {
      Skip(Line.compare(0, 4, "tag_") == 0 ? "a tag" : "fewer than two characters after the comma");
      continue;
    }
    const std::string MeshName = Comma > 0 ? Line.substr(0, static_cast<std::size_t>(Comma - 1)) : std::string();
    if (MeshName.compare(0, 4, "tag_") == 0) {
      Skip("a tag");
      continue;
    }
    const std::string TexturePath = Comma > 0 ? Line.substr(static_cast<std::size_t>(Comma)) : Line;
    const std::size_t Slash = TexturePath.rfind('/');
    const std::string ImageName = Slash == std::string::npos ? std::string() : TexturePath.substr(Slash + 1);
    if (Slash == std::string::npos) {
      Skip("no '/' in the texture path");
      continue;
    }
    if (!NamesImageExtension(ImageName)) {
      Skip("no " + ImageExtensionList() + " image");
      continue;
    }
    if (!SafeFileName(ImageName)) {
      Skip("the image name leaves the folder");
      continue;
    }
    // The path from the data root first, then the name in the model's
    // folder.
    std::optional<TDataFile> Found = FindImageFromRoot(Scope, TexturePath);
    const bool FromRoot = Found.has_value();
    if (!FromRoot) Found = FindImage(Scope, ImageName);
    const std::string Wanted = UpperCase(MeshName);
    bool Matched = false;
    for (TMesh& Mesh : Model.Meshes) {
      if (UpperCase(CharsToString(Mesh.Header.Name)) != Wanted) continue;
      Matched = true;
      LoadReport(Where + "mesh " + CharsToString(Mesh.Header.Name) + " gets " +
                 (Found ? Scope.NameOf(*Found) : Scope.Asked(ImageName)));
      Mesh.Texture.reset();
      Mesh.Texture = std::make_unique<TGLBMP>();
      ReadFoundImage(*Mesh.Texture, Scope, Scope.Asked(ImageName), FromRoot ? TexturePath : ImageName, Found, &At);
      At = TLoadPlace{Path, File.LineNumber()};
      Mesh.Texture->SetWrap(GL_REPEAT, GL_REPEAT);
      Mesh.Texture->SetFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
      Mesh.Texture->UploadTexture(true);
      Mesh.HasTexture = true;
    }
    if (!Matched) Skip("no mesh named " + MeshName);
  }
  File.Close();
  // A skin without lines gives no line of its own otherwise.
  if (Empty) LoadReport("skin " + Path + ": empty");
}

}  // namespace

void LoadSkin(TMD3Model& Model, const std::string& Folder, const std::string& SkinName, TLoadPlace* Place) {
  TLoadPlace Own;
  TLoadPlace& At = Place ? *Place : Own;
  const TFileScope Scope(Folder);
  At = TLoadPlace{Scope.Asked(SkinName), 0};
  const auto Found = Scope.Find(SkinName);
  if (!Found) {
    LoadReport("skin " + At.FileName + ": missing");
    return;
  }
  const std::string Path = Scope.NameOf(*Found);
  At = TLoadPlace{Path, 0};
  try {
    ReadSkin(Model, Scope, *Found, Path, At);
  } catch (const std::bad_alloc&) {
    LoadReport("skin " + At.Describe() + ": failed (" + EOutOfMemory().Message() + ")");
    throw EOutOfMemory();
  } catch (const std::exception& E) {
    // A failing image has had its own line.
    if (At.FileName == Path) LoadReport("skin " + At.Describe() + ": failed (" + E.what() + ")");
    throw;
  }
}

// ---------------------------------------------------------------- the player

void LinkModel(TMD3Model& Model, const std::string& TagName, TMD3Model& Child) {
  // Tag i of frame 0; a model whose tags were never read has none to match.
  const std::size_t Count = std::min(Model.Links.size(), Model.Tags.size());
  for (std::size_t I = 0; I < Count; ++I)
    if (CharsToString(Model.Tags[I].Name) == TagName) {
      Model.Links[I] = &Child;
      return;
    }
}

namespace {

// The text between two TABs; empty when the closing TAB is missing.
std::string Field(const std::string& Line, std::size_t Open, std::size_t Close) {
  if (Open == std::string::npos || Close == std::string::npos) return "";
  return Line.substr(Open + 1, Close - Open - 1);
}

std::int32_t Minus(std::int32_t A, std::int32_t B) {  // wraps, as 32-bit registers do
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

void ReadAnimationRows(Q3Player& Player, const TDataFiles& Files, const TDataFile& Found, const std::string& FileName,
                       TLoadPlace& At) {
  TDataTextFile File(Files, Found);
  std::size_t Row = 0;
  std::int32_t Skipped = 0, Beyond = 0;
  std::string Line;
  while (File.ReadLine(Line)) {
    At = TLoadPlace{FileName, File.LineNumber()};
    if (Pos("sex", Line) || Pos("headoffset", Line) || Pos("footsteps", Line) || Line.empty() || Pos("//", Line) < 6) {
      ++Skipped;
      continue;
    }
    // The table has 26 rows; further data lines have no place and are ignored.
    if (Row >= AnimationRows) {
      ++Beyond;
      continue;
    }
    const std::size_t T1 = Line.find('\t');
    const std::size_t T2 = T1 == std::string::npos ? T1 : Line.find('\t', T1 + 1);
    const std::size_t T3 = T2 == std::string::npos ? T2 : Line.find('\t', T2 + 1);
    const std::size_t T4 = T3 == std::string::npos ? T3 : Line.find('\t', T3 + 1);
    TAnimation& A = Player.Animations[Row];
    A.FirstFrame = StrToInt(T1 == std::string::npos ? "" : Line.substr(0, T1));
    A.NumFrames = StrToInt(Field(Line, T1, T2));
    A.LoopingFrames = StrToInt(Field(Line, T2, T3));
    A.FPS = StrToInt(T3 == std::string::npos ? "" : Line.substr(T3 + 1, T4 == std::string::npos ? std::string::npos : T4 - T3 - 1));
    ++Row;
  }
  At = TLoadPlace{FileName, 0};
  File.Close();
  std::string Report = "animations " + FileName + ": " + Counted(std::int64_t(Row), "row", "rows") + " read, " +
                       Counted(Skipped, "line", "lines") + " skipped";
  if (Beyond > 0) Report += ", " + Counted(Beyond, "data line", "data lines") + " beyond the table ignored";
  LoadReport(Report);
}

}  // namespace

void LoadAnimations(Q3Player& Player, const std::string& FileName, TLoadPlace* Place) {
  TLoadPlace Own;
  TLoadPlace& At = Place ? *Place : Own;
  At = TLoadPlace{FileName, 0};
  const auto [Folder, Name] = SplitFileName(FileName);
  const TFileScope Scope(Folder);
  const auto Found = Scope.Find(Name);
  if (!Found) {
    LoadReport("animations " + FileName + ": missing");
    return;
  }
  At = TLoadPlace{Scope.NameOf(*Found), 0};
  try {
    ReadAnimationRows(Player, Scope.Files(), *Found, At.FileName, At);
  } catch (const std::bad_alloc&) {
    LoadReport("animations " + At.Describe() + ": failed (" + EOutOfMemory().Message() + ")");
    throw EOutOfMemory();
  } catch (const std::exception& E) {
    LoadReport("animations " + At.Describe() + ": failed (" + E.what() + ")");
    throw;
  }
  FinishAnimationTable(Player);
}

void FinishAnimationTable(Q3Player& Player) {
  const std::int32_t Shift = Minus(Player.Animations[13].FirstFrame, Player.Animations[6].FirstFrame);
  for (std::size_t R = 13; R < AnimationRows; ++R)
    Player.Animations[R].FirstFrame = Minus(Player.Animations[R].FirstFrame, Shift);
  for (TAnimation& A : Player.Animations)
    if (A.NumFrames > 0) --A.NumFrames;
}

void SetAnimation(Q3Player& Player, std::uint32_t Row) {
  if (Row > 24) return;
  const TAnimation& A = Player.Animations[Row];
  const std::int32_t End = static_cast<std::int32_t>(static_cast<std::uint32_t>(A.FirstFrame) +
                                                     static_cast<std::uint32_t>(A.NumFrames));
  auto Select = [&](TAnimState& S, bool SetNext) {
    S.FPS = A.FPS;
    if (SetNext) S.NextFrame = A.FirstFrame;
    S.StartFrame = A.FirstFrame;
    S.EndFrame = End;
  };
  if (Row <= 5) {
    Select(Player.Lower.Anim, false);
    Select(Player.Upper.Anim, false);
    Player.LegsAnimation = Player.TorsoAnimation = static_cast<std::int32_t>(Row);
  } else if (Row <= 12) {
    Select(Player.Upper.Anim, true);
    Player.TorsoAnimation = static_cast<std::int32_t>(Row);
  } else {
    Select(Player.Lower.Anim, true);
    Player.LegsAnimation = static_cast<std::int32_t>(Row);
  }
}

void AdvanceFrame(TAnimState& State, float Time) {
  State.Interpolation = Time - State.LastTime;
  // The interval is formed in extended precision (a rate of 0 gives an
  // infinite one, which never passes; a negative rate steps every time).
  if (1.0L / static_cast<long double>(State.FPS) >= static_cast<long double>(State.Interpolation)) return;
  State.CurrentFrame = State.NextFrame;
  const std::int64_t Next = std::int64_t{State.NextFrame} + 1;
  State.NextFrame = Next > State.EndFrame ? State.StartFrame : static_cast<std::int32_t>(Next);
  State.LastTime = Time;
  // The time since the step just made: the drawing blends from the new
  // current frame, starting at weight 0.
  State.Interpolation = 0;
}

namespace {

// How many of a part's drawn meshes wear a picture; the meshes skipped as
// inconsistent are not drawn and counted apart.
void ReportTextured(const char* Part, const TMD3Model& Model) {
  std::size_t Textured = 0, Drawn = 0;
  for (const TMesh& Mesh : Model.Meshes) {
    if (!Mesh.Valid) continue;
    ++Drawn;
    if (Mesh.HasTexture && Mesh.Texture && (Mesh.Texture->TextureID != 0 || !Mesh.Texture->Pixels.empty()))
      ++Textured;
  }
  const std::size_t Skipped = Model.Meshes.size() - Drawn;
  LoadReport(std::string(Part) + ": " + std::to_string(Textured) + " of " +
             Counted(std::int64_t(Drawn), "mesh", "meshes") + " textured" +
             (Skipped > 0 ? " (" + std::to_string(Skipped) + " skipped)" : ""));
}

}  // namespace

void LoadPlayer(Q3Player& Player, const std::string& Folder, const std::string& Skin, int Level) {
  if (NormalTable[0][0][2] != 1.0f) BuildNormalTable();
  TLoadPlace At;
  bool InAnimations = false;
  std::optional<ELoadError> Failure;
  try {
    const TFileScope Scope(Folder);
    for (auto [Model, Part] : {std::pair{&Player.Lower, "lower"}, std::pair{&Player.Upper, "upper"},
                               std::pair{&Player.Head, "head"}}) {
      std::string Name = std::string(Part) + ".md3";
      if (Level > 0) {
        // A level the part lacks: its plain model.
        const std::string Detailed = std::string(Part) + "_" + std::to_string(Level) + ".md3";
        if (Scope.Find(Detailed))
          Name = Detailed;
        else
          LoadReport("model " + Scope.Asked(Detailed) + ": missing, level 0 (" + Name + ") instead");
      }
      At = TLoadPlace{Scope.Asked(Name), 0};
      LoadModelIn(*Model, Scope, Name, At);
    }
    LoadSkin(Player.Lower, Folder, "lower_" + Skin + ".skin", &At);
    LoadSkin(Player.Upper, Folder, "upper_" + Skin + ".skin", &At);
    LoadSkin(Player.Head, Folder, "head_" + Skin + ".skin", &At);
    InAnimations = true;
    LoadAnimations(Player, Folder + "animation.cfg", &At);
    InAnimations = false;
  } catch (const std::bad_alloc&) {
    Failure.emplace(At, EOutOfMemory().Message());
  } catch (const std::exception& E) {
    Failure.emplace(At, E.what());
  }
  // After a failure the player is assembled from what did load: the rows
  // read so far get the table's adjustment, and the parts that loaded are
  // linked, so that the drawing and the animations work on them.
  if (Failure && InAnimations) FinishAnimationTable(Player);
  for (TMD3Model* M : {&Player.Lower, &Player.Upper, &Player.Head}) {
    M->Anim.StartFrame = 0;
    M->Anim.EndFrame = 0;
  }
  SetAnimation(Player, 11);
  SetAnimation(Player, 14);
  LinkModel(Player.Lower, "tag_torso", Player.Upper);
  LinkModel(Player.Upper, "tag_head", Player.Head);
  ReportTextured("legs", Player.Lower);
  ReportTextured("torso", Player.Upper);
  ReportTextured("head", Player.Head);
  if (Failure) throw *Failure;
}

// ---------------------------------------------------------------- drawing

double BlendWeight(const TAnimState& State) {
  if (State.FPS <= 0) return 0.0;
  const double Weight = static_cast<double>(State.Interpolation) * State.FPS;
  return Weight > 0.0 ? std::min(Weight, 1.0) : 0.0;  // NaN gives 0 too
}

void DrawPlayer(Q3Player& Player, float Time) {
  AdvanceFrame(Player.Lower.Anim, Time);
  AdvanceFrame(Player.Upper.Anim, Time);
  AdvanceFrame(Player.Head.Anim, Time);
  DrawModelTree(Player.Lower);
}

std::array<GLfloat, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag) {
  const std::size_t TagsPerFrame = Model.Links.size();
  // A frame outside the model's tag frames takes frame 0, as the game
  // engines do for frames a model does not have.
  const std::size_t TagFrames = Model.Tags.size() / TagsPerFrame;
  auto FrameOf = [TagFrames](std::int32_t F) {
    return (F >= 0 && static_cast<std::size_t>(F) < TagFrames) ? static_cast<std::size_t>(F) : 0;
  };
  const TMD3Tag& From = Model.Tags[FrameOf(Model.Anim.CurrentFrame) * TagsPerFrame + Tag];
  const TMD3Tag& To = Model.Tags[FrameOf(Model.Anim.NextFrame) * TagsPerFrame + Tag];
  // The same weight as the meshes, so that the child stays joined to them.
  const double Weight = BlendWeight(Model.Anim);
  auto Blend = [Weight](float A, float B) {
    return Weight == 0.0 ? double{A} : double{A} + (double{B} - double{A}) * Weight;
  };
  std::array<GLfloat, 16> M{};
  for (int Axis = 0; Axis < 3; ++Axis) {
    double V[3];
    for (int C = 0; C < 3; ++C) V[C] = Blend(From.Axis[Axis][C], To.Axis[Axis][C]);
    // Exporters scale the axes; the models are made to be placed by unit
    // axes. An axis of unit length within single precision is kept exactly,
    // and one of zero length is left as it is.
    const double Length = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
    const bool Unit = std::abs(Length - 1.0) <= 1e-6;
    for (int C = 0; C < 3; ++C)
      M[std::size_t(4 * Axis + C)] = static_cast<GLfloat>(Unit || !(Length > 0.0) ? V[C] : V[C] / Length);
  }
  for (int C = 0; C < 3; ++C) M[std::size_t(12 + C)] = static_cast<GLfloat>(Blend(From.Origin[C], To.Origin[C]));
  M[15] = 1.0f;
  return M;
}

void DrawModelTree(TMD3Model& Model) {
  DrawMeshes(Model);
  const std::size_t TagsPerFrame = Model.Links.size();
  if (TagsPerFrame == 0 || Model.Tags.size() / TagsPerFrame == 0) return;
  for (std::size_t I = 0; I < TagsPerFrame; ++I) {
    TMD3Model* Child = Model.Links[I];
    if (!Child) continue;
    const std::array<GLfloat, 16> M = TagMatrix(Model, I);
    glPushMatrix();
    glMultMatrixf(M.data());
    DrawModelTree(*Child);
    glPopMatrix();
  }
}

void DrawMeshes(TMD3Model& Model) {
  if (OpenGL12::glActiveTextureARB) OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
  DrawMeshFrames(Model, Model.Anim.CurrentFrame, Model.Anim.NextFrame, BlendWeight(Model.Anim));
}

void DrawMeshFrames(TMD3Model& Model, std::int32_t FromFrame, std::int32_t ToFrame, double Weight) {
  for (TMesh& Mesh : Model.Meshes) {
    if (!Mesh.Valid) continue;
    const std::size_t V = static_cast<std::size_t>(Mesh.Header.NumVerts);
    const std::size_t Frames = Mesh.Vertices.size() / V;
    // A frame the mesh does not have is drawn as its frame 0.
    auto Base = [&](std::int32_t F) { return (F >= 0 && static_cast<std::size_t>(F) < Frames ? std::size_t(F) : 0) * V; };
    const std::size_t Base0 = Base(FromFrame), Base1 = Base(ToFrame);
    if (Mesh.HasTexture && Mesh.Texture) Mesh.Texture->Bind();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    for (const TMD3Triangle& Triangle : Mesh.Triangles) {
      glBegin(GL_TRIANGLES);
      for (std::int32_t K : Triangle.Vertex) {
        const TMD3Vertex& A = Mesh.Vertices[Base0 + std::size_t(K)];
        const TMD3Vertex& B = Mesh.Vertices[Base1 + std::size_t(K)];
        const float* NA = NormalTable[A.Normal[0]][A.Normal[1]];
        const float* NB = NormalTable[B.Normal[0]][B.Normal[1]];
        const TMD3TexCoord& C = Mesh.TexCoords[std::size_t(K)];
        auto Blend = [Weight](double From, double To) { return static_cast<float>(From + (To - From) * Weight); };
        glTexCoord2f(C.S, 1.0f - C.T);
        glNormal3f(Blend(NA[0], NB[0]), Blend(NA[1], NB[1]), Blend(NA[2], NB[2]));
        glVertex3f(Blend(A.Vertex[0] / 64.0, B.Vertex[0] / 64.0), Blend(A.Vertex[1] / 64.0, B.Vertex[1] / 64.0),
                   Blend(A.Vertex[2] / 64.0, B.Vertex[2] / 64.0));
      }
      glEnd();
    }
    glDisable(GL_ALPHA_TEST);
  }
}
