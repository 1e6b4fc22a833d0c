/*
 * Reads an animated MD3 player from disk and draws it with fixed-function OpenGL. LoadPlayer
 * drives the loading: three models, then their skins, then the animation table, and last the links
 * that hang the upper model on the lower and the head on the upper. Playback state lives in each
 * model's Anim: SetAnimation picks its frame range, AdvanceFrame moves it along with the clock,
 * and BlendWeight turns it into the mix of two key frames. DrawPlayer advances all three and draws
 * the lower model, from which DrawModelTree reaches the others. The skin loading and drawing need
 * a current GL context.
 */
#include "ImportMD3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// Starts as zeros and is filled by BuildNormalTable; entry [0][0][2] becomes cos(0) = 1 then,
// which LoadPlayer uses as the sign that the table is built.
float NormalTable[256][256][3] = {};

// The first index is the angle from the z axis, the second the angle around it, each a full turn
// in 255 steps, so 0 and 255 mean the same direction. For example [51][0] has A = 72 degrees and
// gives about (0.951, 0, 0.309).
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

// The search for the NUL stops at Size, so a name that fills its field without a terminator is
// returned whole instead of being read past its end.
std::string CharsToString(const char* Field, std::size_t Size) {
  const void* Nul = std::memchr(Field, 0, Size);
  return std::string(Field, Nul ? static_cast<const char*>(Nul) - Field : static_cast<std::ptrdiff_t>(Size));
}

// ---------------------------------------------------------------- LoadModel

namespace {

// Sizes an array from a count read from the file and fills it with one
// block read. A negative count is a range error; a count whose bytes the
// file does not hold fails as the read would, before anything is allocated.
template <class T>
void ReadArray(TBinaryFile& File, std::int64_t FileSize, std::vector<T>& Array, std::int64_t Count) {
  if (Count < 0) RaiseRangeError();
  // A Seek may have gone past the end of the file; the difference would then be negative, and
  // counts as nothing left.
  const std::int64_t Left = std::max<std::int64_t>(0, FileSize - File.Position());
  // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 100 bytes
  // left and 12-byte elements, 8 pass and 9 fail.
  if (Count > Left / static_cast<std::int64_t>(sizeof(T))) RaiseInOutError(ioReadBeyondEnd);
  Array.resize(static_cast<std::size_t>(Count));
  File.BlockRead(Array.data(), Array.size() * sizeof(T));
}

// A count of records that each take at least RecordSize bytes of the file.
void CheckCount(std::int64_t Count, std::int64_t RecordSize, std::int64_t FileSize) {
  if (Count < 0) RaiseRangeError();
  // A coarse bound against the whole file, not against what is left of it: it keeps a false count
  // from sizing a large array, while the reads that follow find the exact end.
  if (Count > FileSize / RecordSize) RaiseInOutError(ioReadBeyondEnd);
}

// What DrawMeshFrames relies on without testing again: at least one vertex, since it divides by
// the count, one whole frame of vertices, a texture coordinate for each vertex, and triangle
// corners within 0 to V - 1.
bool MeshIsConsistent(const TMesh& Mesh) {
  const std::int32_t V = Mesh.Header.NumVerts;
  if (V <= 0 || Mesh.TexCoords.size() != static_cast<std::size_t>(V) || Mesh.Vertices.size() < std::size_t(V))
    return false;
  for (const TMD3Triangle& T : Mesh.Triangles)
    for (std::int32_t K : T.Vertex)
      if (K < 0 || K >= V) return false;
  return true;
}

}  // namespace

// A missing file leaves the model as it was. A file with another ident or version changes just
// FileName and Header; the ident is compared in upper case, so "idp3" passes too. A count the file
// cannot hold raises an error in the middle of loading.
void LoadModel(TMD3Model& Model, const std::string& FileName) {
  if (!FileExists(FileName)) return;
  TBinaryFile File(FileName);
  Model.FileName = FileName;
  const std::int64_t FileSize = File.Size();
  File.BlockRead(&Model.Header, sizeof(TMD3Header));
  if (UpperCase(std::string_view(Model.Header.Ident, 4)) != "IDP3" || Model.Header.Version != 15) {
    File.Close();
    return;
  }
  TMD3Header& H = Model.Header;
  ReadArray(File, FileSize, Model.Frames, H.NumFrames);
  // Tags lie frame by frame, NumTags for each frame, and the product is formed in 64 bits so that
  // two large counts cannot wrap.
  ReadArray(File, FileSize, Model.Tags, std::int64_t{H.NumFrames} * H.NumTags);
  // With zero frames the product above is 0 whatever NumTags says, so NumTags needs its own check
  // before it sizes Links.
  CheckCount(H.NumTags, sizeof(TMD3Tag), FileSize);
  Model.Links.assign(static_cast<std::size_t>(H.NumTags), nullptr);
  CheckCount(H.NumMeshes, sizeof(TMeshHeader), FileSize);
  Model.Meshes.clear();
  Model.Meshes.resize(static_cast<std::size_t>(H.NumMeshes));

  // The offsets in a mesh header count from the start of that mesh, so the start is kept here and
  // moved on by OfsEnd after each mesh. The shaders are read straight after the header, without a
  // seek.
  std::int64_t MeshStart = File.Position();
  for (TMesh& Mesh : Model.Meshes) {
    File.Seek(MeshStart);
    File.BlockRead(&Mesh.Header, sizeof(TMeshHeader));
    const TMeshHeader& M = Mesh.Header;
    ReadArray(File, FileSize, Mesh.Shaders, M.NumShaders);
    File.Seek(MeshStart + M.OfsTriangles);
    ReadArray(File, FileSize, Mesh.Triangles, M.NumTriangles);
    File.Seek(MeshStart + M.OfsTexCoords);
    ReadArray(File, FileSize, Mesh.TexCoords, M.NumVerts);
    File.Seek(MeshStart + M.OfsVertices);
    ReadArray(File, FileSize, Mesh.Vertices, std::int64_t{M.NumVerts} * M.NumFrames);
    Mesh.Valid = MeshIsConsistent(Mesh);
    MeshStart += M.OfsEnd;
  }
  File.Close();
  // From here on Header.NumFrames is the index of the last frame, not a count: a file with 10
  // frames leaves 9, which serves as the inclusive EndFrame. Frames.size() still gives the count.
  --H.NumFrames;
  Model.Anim.StartFrame = 0;
  Model.Anim.EndFrame = H.NumFrames;
}

// ---------------------------------------------------------------- LoadSkin

namespace {

// The image must come from the model's folder: a name that could reach
// elsewhere on some system is no usable name.
bool SafeFileName(const std::string& Name) {
  // A '/' needs no test here, because LoadSkin passes only what follows the last one.
  return Name != "." && Name != ".." && Name.find_first_of("\\:") == std::string::npos;
}

}  // namespace

// Each usable line pairs a mesh name with an image path. Of the path only the last part counts,
// and it is looked up in Folder. The model must be loaded first, since meshes are found by their
// names, ignoring case.
void LoadSkin(TMD3Model& Model, const std::string& Folder, const std::string& SkinName) {
  if (!FileExists(Folder + SkinName)) return;
  TTextFile File(Folder + SkinName);
  std::string Line;
  while (File.ReadLine(Line)) {
    if (Line.size() < 2) continue;
    const int Comma = Pos(",", Line);
    // Pos counts from 1 and gives 0 for no comma, so Comma is also the index of the first
    // character after it. Lines with fewer than two characters there, such as "tag_head,", are
    // dropped.
    if (static_cast<std::size_t>(Comma + 1) >= Line.size()) continue;
    // For "h_head,models/x/h.tga" Comma is 7: the mesh name is the first 6 characters, and the
    // path starts at index 7.
    const std::string MeshName = Comma > 0 ? Line.substr(0, static_cast<std::size_t>(Comma - 1)) : std::string();
    if (MeshName.compare(0, 4, "tag_") == 0) continue;
    const std::string TexturePath = Comma > 0 ? Line.substr(static_cast<std::size_t>(Comma)) : Line;
    const std::size_t Slash = TexturePath.rfind('/');
    const std::string ImageName = Slash == std::string::npos ? std::string() : TexturePath.substr(Slash + 1);
    const std::string Upper = UpperCase(ImageName);
    if (Pos(".JPG", Upper) == 0 && Pos(".TGA", Upper) == 0) continue;
    if (!SafeFileName(ImageName)) continue;
    const std::string Wanted = UpperCase(MeshName);
    // The loop goes on after a match, so several meshes of one name each get a texture of their
    // own.
    for (TMesh& Mesh : Model.Meshes) {
      if (UpperCase(CharsToString(Mesh.Header.Name)) != Wanted) continue;
      Mesh.Texture.reset();
      Mesh.Texture = std::make_unique<TGLBMP>();
      Mesh.Texture->LoadFromFile(Folder + ImageName);
      Mesh.Texture->SetWrap(GL_REPEAT, GL_REPEAT);
      Mesh.Texture->SetFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
      Mesh.Texture->UploadTexture(false, true);
      Mesh.HasTexture = true;
    }
  }
  File.Close();
}

// ---------------------------------------------------------------- the player

void LinkModel(TMD3Model& Model, const std::string& TagName, TMD3Model& Child) {
  // Tag i of frame 0; a model whose tags were never read has none to match.
  const std::size_t Count = std::min(Model.Links.size(), Model.Tags.size());
  // Tags starts with frame 0, so its first Links.size() entries are that frame's tags. The first
  // tag of the name is taken, and a name that is not there changes nothing.
  for (std::size_t I = 0; I < Count; ++I)
    if (CharsToString(Model.Tags[I].Name) == TagName) {
      // The link is a plain address and owns nothing: Child has to stay where it is for as long as
      // Model is drawn. LoadModel clears the links, so linking comes after loading.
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
  // Signed overflow is undefined in C++, so the subtraction is done unsigned.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

}  // namespace

// Fills the rows of the table in the order of the data lines, whatever name stands in a line's
// comment. The columns are first frame, frames, looping frames and rate, parted by single TABs.
void LoadAnimations(Q3Player& Player, const std::string& FileName) {
  if (!FileExists(FileName)) return;
  TTextFile File(FileName);
  std::size_t Row = 0;
  std::string Line;
  while (File.ReadLine(Line)) {
    if (Pos("sex", Line) || Pos("headoffset", Line) || Pos("footsteps", Line)) continue;
    if (Line.empty()) continue;
    // Pos gives 0 when there is no "//", so a data line counts only if it carries a comment,
    // starting at column 6 or later. This also drops lines that are nothing but a comment.
    if (Pos("//", Line) < 6) continue;
    // The table has 26 rows; further data lines have no place and are ignored.
    if (Row >= AnimationRows) continue;
    const std::size_t T1 = Line.find('\t');
    const std::size_t T2 = T1 == std::string::npos ? T1 : Line.find('\t', T1 + 1);
    const std::size_t T3 = T2 == std::string::npos ? T2 : Line.find('\t', T2 + 1);
    const std::size_t T4 = T3 == std::string::npos ? T3 : Line.find('\t', T3 + 1);
    TAnimation& A = Player.Animations[Row];
    A.FirstFrame = StrToInt(T1 == std::string::npos ? "" : Line.substr(0, T1));
    A.NumFrames = StrToInt(Field(Line, T1, T2));
    A.LoopingFrames = StrToInt(Field(Line, T2, T3));
    // The rate ends at the fourth TAB, or at the end of the line when there is none.
    A.FPS = StrToInt(T3 == std::string::npos ? "" : Line.substr(T3 + 1, T4 == std::string::npos ? std::string::npos : T4 - T3 - 1));
    ++Row;
  }
  File.Close();
  // Legs rows are moved down so that the first of them, row 13, starts where the first torso row,
  // 6, does. With row 6 at 90 and row 13 at 153 the shift is 63, and a row 14 at 165 becomes 102.
  // The shift is taken before the loop because the loop changes row 13 itself.
  const std::int32_t Shift = Minus(Player.Animations[13].FirstFrame, Player.Animations[6].FirstFrame);
  for (std::size_t R = 13; R < AnimationRows; ++R)
    Player.Animations[R].FirstFrame = Minus(Player.Animations[R].FirstFrame, Shift);
  // Makes the count the distance to the last frame: 30 frames from frame 0 become 29, and
  // SetAnimation adds the two for an inclusive end.
  for (TAnimation& A : Player.Animations)
    if (A.NumFrames > 0) --A.NumFrames;
}

void SetAnimation(Q3Player& Player, std::uint32_t Row) {
  // Row is unsigned, so a negative number converted to it is refused as well. Row 25 of the table
  // can be loaded but not selected.
  if (Row > 24) return;
  const TAnimation& A = Player.Animations[Row];
  const std::int32_t End = static_cast<std::int32_t>(static_cast<std::uint32_t>(A.FirstFrame) +
                                                     static_cast<std::uint32_t>(A.NumFrames));
  // CurrentFrame is left alone, so the drawing blends from the pose on show into the new
  // animation.
  auto Select = [&](TAnimState& S, bool SetNext) {
    S.FPS = A.FPS;
    if (SetNext) S.NextFrame = A.FirstFrame;
    S.StartFrame = A.FirstFrame;
    S.EndFrame = End;
  };
  if (Row <= 5) {
    // For rows 0 to 5 NextFrame stays too, and is shown before the new range takes hold: with 95
    // pending and a range of 0 to 29, the step after it finds 96 beyond 29 and goes to 0.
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

// Makes at most one step a call. At 20 frames a second and LastTime 1.00, a Time of 1.03 only sets
// Interpolation to 0.03, while 1.06 is past the 0.05 interval and steps.
void AdvanceFrame(TAnimState& State, float Time) {
  State.Interpolation = Time - State.LastTime;
  // The interval is formed in extended precision (a rate of 0 gives an
  // infinite one, which never passes; a negative rate steps every time).
  if (1.0L / static_cast<long double>(State.FPS) >= static_cast<long double>(State.Interpolation)) return;
  State.CurrentFrame = State.NextFrame;
  // Formed in 64 bits, so the largest 32-bit frame number does not overflow before the comparison.
  const std::int64_t Next = std::int64_t{State.NextFrame} + 1;
  State.NextFrame = Next > State.EndFrame ? State.StartFrame : static_cast<std::int32_t>(Next);
  // Takes the time of the call, not the time the step was due, so a long pause is not caught up
  // with a burst of steps.
  State.LastTime = Time;
  // The time since the step just made: the drawing blends from the new
  // current frame, starting at weight 0.
  State.Interpolation = 0;
}

// The order matters: skins look for mesh names, SetAnimation reads the table that LoadAnimations
// fills, and the links would be cleared by a later LoadModel.
void LoadPlayer(Q3Player& Player, const std::string& Folder, const std::string& Skin) {
  if (NormalTable[0][0][2] != 1.0f) BuildNormalTable();
  LoadModel(Player.Lower, Folder + "lower.md3");
  LoadModel(Player.Upper, Folder + "upper.md3");
  LoadModel(Player.Head, Folder + "head.md3");
  LoadSkin(Player.Lower, Folder, "lower_" + Skin + ".skin");
  LoadSkin(Player.Upper, Folder, "upper_" + Skin + ".skin");
  LoadSkin(Player.Head, Folder, "head_" + Skin + ".skin");
  LoadAnimations(Player, Folder + "animation.cfg");
  for (TMD3Model* M : {&Player.Lower, &Player.Upper, &Player.Head}) {
    // Replaces the range over the whole model that LoadModel set. The two SetAnimation calls below
    // give the upper and lower models theirs; the head keeps 0 to 0, so its steps lead back to
    // frame 0.
    M->Anim.StartFrame = 0;
    M->Anim.EndFrame = 0;
  }
  SetAnimation(Player, 11);
  SetAnimation(Player, 14);
  // Both links point into Player itself, so a player that is moved or copied afterwards has to be
  // linked again.
  LinkModel(Player.Lower, "tag_torso", Player.Upper);
  LinkModel(Player.Upper, "tag_head", Player.Head);
}

// ---------------------------------------------------------------- drawing

double BlendWeight(const TAnimState& State) {
  // The share of a frame interval that has passed, from 0 to 1: 0.03 seconds at 20 frames a second
  // give 0.6. Without a positive rate the current frame is shown unblended.
  if (State.FPS <= 0) return 0.0;
  const double Weight = static_cast<double>(State.Interpolation) * State.FPS;
  return Weight > 0.0 ? std::min(Weight, 1.0) : 0.0;  // NaN gives 0 too
}

// All three states are advanced with the same Time before anything is drawn. The upper model and
// the head are reached through the links of the lower.
void DrawPlayer(Q3Player& Player, float Time) {
  AdvanceFrame(Player.Lower.Anim, Time);
  AdvanceFrame(Player.Upper.Anim, Time);
  AdvanceFrame(Player.Head.Anim, Time);
  DrawModelTree(Player.Lower);
}

// Draws the model, then each linked child in the coordinate system of its tag, so a child inherits
// the transforms of all its parents. The links must not form a ring, or the recursion would not
// end.
void DrawModelTree(TMD3Model& Model) {
  DrawMeshes(Model);
  const std::size_t TagsPerFrame = Model.Links.size();
  if (TagsPerFrame == 0) return;
  // A current frame outside the model's tag frames takes frame 0, as the
  // game engines do for frames a model does not have.
  const std::size_t TagFrames = Model.Tags.size() / TagsPerFrame;
  if (TagFrames == 0) return;
  const std::int32_t F = Model.Anim.CurrentFrame;
  const std::size_t Frame = (F >= 0 && static_cast<std::size_t>(F) < TagFrames) ? static_cast<std::size_t>(F) : 0;
  for (std::size_t I = 0; I < TagsPerFrame; ++I) {
    TMD3Model* Child = Model.Links[I];
    if (!Child) continue;
    // With 3 tags a frame, tag 1 of frame 5 is entry 16. The tag is taken from the current frame
    // as it stands, without blending.
    const TMD3Tag& T = Model.Tags[Frame * TagsPerFrame + I];
    // OpenGL reads the matrix column by column: the three axes are the first columns, and the
    // origin is the last.
    const GLfloat M[16] = {T.Axis[0][0], T.Axis[0][1], T.Axis[0][2], 0, T.Axis[1][0], T.Axis[1][1], T.Axis[1][2], 0,
                           T.Axis[2][0], T.Axis[2][1], T.Axis[2][2], 0, T.Origin[0], T.Origin[1], T.Origin[2], 1.0f};
    // The saved matrix is restored after each child, so the next tag starts from this model's
    // system again.
    glPushMatrix();
    glMultMatrixf(M);
    DrawModelTree(*Child);
    glPopMatrix();
  }
}

void DrawMeshes(TMD3Model& Model) {
  // The pointer is null where multitexturing is missing; otherwise unit 0 is selected, so that
  // Bind acts on it.
  if (OpenGL12::glActiveTextureARB) OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
  DrawMeshFrames(Model, Model.Anim.CurrentFrame, Model.Anim.NextFrame, BlendWeight(Model.Anim));
}

// Mixes two key frames corner by corner: Weight 0 gives FromFrame, 1 gives ToFrame. Skipping
// meshes that are not Valid is what makes the division and the indexing below hold.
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
    // Drops pixels with an alpha of 0.1 or less, so transparent parts of a texture leave holes and
    // do not write depth.
    glAlphaFunc(GL_GREATER, 0.1f);
    for (const TMD3Triangle& Triangle : Mesh.Triangles) {
      glBegin(GL_TRIANGLES);
      for (std::int32_t K : Triangle.Vertex) {
        const TMD3Vertex& A = Mesh.Vertices[Base0 + std::size_t(K)];
        const TMD3Vertex& B = Mesh.Vertices[Base1 + std::size_t(K)];
        // The two bytes of a stored normal are the indices into the table, so LoadPlayer must have
        // built it before.
        const float* NA = NormalTable[A.Normal[0]][A.Normal[1]];
        const float* NB = NormalTable[B.Normal[0]][B.Normal[1]];
        const TMD3TexCoord& C = Mesh.TexCoords[std::size_t(K)];
        auto Blend = [Weight](double From, double To) { return static_cast<float>(From + (To - From) * Weight); };
        // T is turned upside down: 0.25 becomes 0.75.
        glTexCoord2f(C.S, 1.0f - C.T);
        glNormal3f(Blend(NA[0], NB[0]), Blend(NA[1], NB[1]), Blend(NA[2], NB[2]));
        // Coordinates are stored as whole 64ths of a unit, so 640 means 10.0.
        glVertex3f(Blend(A.Vertex[0] / 64.0, B.Vertex[0] / 64.0), Blend(A.Vertex[1] / 64.0, B.Vertex[1] / 64.0),
                   Blend(A.Vertex[2] / 64.0, B.Vertex[2] / 64.0));
      }
      glEnd();
    }
    glDisable(GL_ALPHA_TEST);
  }
}
