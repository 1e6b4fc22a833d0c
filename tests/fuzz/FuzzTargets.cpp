#include "FuzzTargets.h"

#include "DataFiles.h"
#include "PlayerFiles.h"
#include "GameLook.h"
#include "ImageFiles.h"
#include "ImageKinds.h"
#include "ImportMD3.h"
#include "SampleWriters.h"
#include "Shader.h"
#include "ShaderEval.h"
#include "Forms.h"
#include "ZipDirectory.h"
#include "glBMP.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <optional>
#include <stdexcept>

#include <zip.h>
#include <string_view>
#include <utility>

namespace fuzz {

namespace {

// The bytes of a fixture entry or an input, as the writers take them.
sample::TBytes Copy(TInput Bytes) { return sample::TBytes(Bytes.begin(), Bytes.end()); }
sample::TBytes Copy(std::string_view Text) { return sample::TBytes(Text.begin(), Text.end()); }

// An archive held in memory on top of Files; one that does not open is a
// fault of this harness, not of the code under test.
void AddArchive(TDataFiles& Files, const std::string& Name, sample::TBytes Bytes) {
  if (!Files.AddArchive(Name, std::move(Bytes))) throw std::logic_error("the fuzz harness's archive " + Name + " does not open");
}

// Runs one step; the program's own run-time errors are a correct outcome.
// Anything else (std::bad_alloc, std::length_error, ...) leaves the target
// and is a finding.
void Guard(TOutcome& Outcome, const std::function<void()>& Step) {
  try {
    Step();
  } catch (const Exception& E) {
    if (!Outcome.Raised) Outcome.Message = E.what();
    Outcome.Raised = true;
  }
}

// Entries of the known-open list: a check of this harness named there is
// not made while the fault it shows is still open.
bool CheckIsOn(const std::string& Name) {
  static const std::set<std::string> Off = [] {
    std::set<std::string> Entries;
    for (const std::string& E : KnownOpenEntries())
      if (E.rfind("check ", 0) == 0) Entries.insert(E.substr(6));
    return Entries;
  }();
  return !Off.contains(Name);
}

// Wraps as the 32-bit frame counters do.
std::int32_t Plus(std::int32_t A, std::int32_t B) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}

constexpr std::int32_t MinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MaxInt = std::numeric_limits<std::int32_t>::max();

// A texture whose pixels do not match its size would make the upload read
// past them.
void CheckPicture(const TPicture& Picture, const std::string& What, TOutcome& Outcome) {
  if (Picture.Pixels.empty()) return;
  if (Picture.Width <= 0 || Picture.Height <= 0 ||
      Picture.Pixels.size() != std::size_t(Picture.Width) * std::size_t(Picture.Height) * 4)
    Outcome.Violations.push_back(What + ": " + std::to_string(Picture.Pixels.size()) + " pixel bytes for " +
                                 std::to_string(Picture.Width) + " x " + std::to_string(Picture.Height));
}

// ---------------------------------------------------------------- the fixed player

// Mesh names that the sample player's skins name, one in mixed case, an
// empty one and one that fills its field without a NUL.
const char* const FixtureMeshes[] = {"l_legs", "u_torso", "u_arms", "h_head", "h_visor", "Mixed_Case", "",
                                     "a_name_of_sixty_four_characters_that_leaves_no_room_for_its_NUL"};

sample::TBytes FixtureModel() {
  sample::TMD3Layout Layout;
  Layout.NumFrames = 3;
  for (int F = 0; F < Layout.NumFrames; ++F) {
    sample::TMD3TagPose Torso, Head;
    Torso.Name = "tag_torso";
    Torso.Origin[2] = 10.0f + F;
    Head.Name = "tag_head";
    Head.Origin[2] = 20.0f - F;
    Layout.Tags.push_back({Torso, Head});
  }
  for (const char* Name : FixtureMeshes) {
    sample::TMD3MeshLayout M;
    M.Name = Name;
    M.Shaders = {"shader"};
    M.NumVerts = 3;
    M.NumFrames = Layout.NumFrames;
    M.Triangles = {{0, 1, 2}};
    M.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
    for (int F = 0; F < M.NumFrames; ++F)
      for (int V = 0; V < M.NumVerts; ++V)
        M.Vertices.push_back({static_cast<std::int16_t>(64 * V), static_cast<std::int16_t>(64 * F), 0, {0, 0}});
    Layout.Meshes.push_back(M);
  }
  return sample::EncodeMD3(Layout);
}

sample::TPicture Gradient(int Width, int Height) {
  sample::TPicture P{Width, Height, sample::TBytes(std::size_t(Width) * Height * 3)};
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      std::uint8_t* Px = P.At(X, Y);
      Px[0] = static_cast<std::uint8_t>(X * 30), Px[1] = static_cast<std::uint8_t>(Y * 30), Px[2] = 128;
    }
  return P;
}

sample::TBytes TinyBMP() {
  // 2 x 2, 24 bits, bottom row first, rows padded to 4 bytes.
  sample::TBytes B(54, 0);
  B[0] = 'B', B[1] = 'M';
  sample::PutInt32(B, 2, 54 + 16);
  sample::PutInt32(B, 10, 54);  // pixel offset
  sample::PutInt32(B, 14, 40);  // info header size
  sample::PutInt32(B, 18, 2);   // width
  sample::PutInt32(B, 22, 2);   // height
  B[26] = 1;                    // planes
  B[28] = 24;                   // bits per pixel
  sample::PutInt32(B, 34, 16);  // pixel block size
  for (int I = 0; I < 16; ++I) B.push_back(static_cast<std::uint8_t>(I * 16));
  return B;
}

// The fixed player's folder on the stack: where the sample player's skins
// (the skin seeds) point, so that their paths from the root are found too.
const std::string FixtureFolder = "models/players/kelvarin/";

// The images that the skin lines may name, as one archive in memory: good
// ones (stored and deflated entries), a cut-off one, an empty one, and a
// folder named like an image (a directory entry with a file inside it).
// Made once; each input gets a copy.
const sample::TBytes& FixtureArchive() {
  static const sample::TBytes Bytes = [] {
    const std::string& F = FixtureFolder;
    const sample::TBytes Legs = sample::EncodeJPEG(Gradient(8, 8));
    const sample::TBytes Alpha = {0, 60, 120, 180, 240, 255, 0, 0, 9, 9, 9, 9, 200, 100, 50, 25};
    return sample::EncodeZip({
        {F + "legs.jpg", Legs, 0},
        {F + "torso.jpg", sample::EncodeJPEG(Gradient(5, 3), 50), 0},
        {F + "head.jpg", sample::EncodeJPEG(Gradient(4, 4), 90, true), 8},
        {F + "cut.jpg", sample::TBytes(Legs.begin(), Legs.begin() + Legs.size() / 2), 0},
        {F + "empty.jpg", {}, 0},
        {F + "visor.tga", sample::EncodeTGA(Gradient(4, 4), &Alpha), 8},
        {F + "plain.tga", sample::EncodeTGA(Gradient(3, 2)), 0},
        {F + "tiles.bmp", TinyBMP(), 0},
        {F + "dir.tga/", {}, 0},
        {F + "dir.tga/inner.tga", sample::EncodeTGA(Gradient(2, 2)), 0},
    });
  }();
  return Bytes;
}

const sample::TBytes& FixtureModelBytes() {
  static const sample::TBytes Bytes = FixtureModel();
  return Bytes;
}

// The skin target's files on a load context of the run's own, as a pack
// gives a player: the fixed archive, and the input as the one stored entry
// of an archive on top of it. Nothing is kept from one input to the next.
class TSkinStack {
public:
  explicit TSkinStack(TInput Skin) {
    AddArchive(Loading.Files, "fixture.pk3", FixtureArchive());
    AddArchive(Loading.Files, "input.pk3", sample::EncodeZip({{FixtureFolder + "input.skin", Copy(Skin), 0}}));
  }
  TSkinStack(const TSkinStack&) = delete;
  TSkinStack& operator=(const TSkinStack&) = delete;
  TLoadContext Loading;
};

// Three copies of the fixed model joined as the program joins its player.
struct TFixturePlayer {
  Q3Player Player;
  TFixturePlayer() {
    for (TMD3Model* Part : {&Player.Lower, &Player.Upper, &Player.Head}) ParseModel(*Part, FixtureModelBytes(), "fixture.md3");
    LinkModel(Player.Lower, "tag_torso", Player.Upper);
    LinkModel(Player.Upper, "tag_head", Player.Head);
  }
};

void CheckTextures(const TMD3Model& Model, TOutcome& Outcome) {
  for (const TMesh& Mesh : Model.Meshes)
    if (Mesh.Picture) CheckPicture(*Mesh.Picture, "skin texture of " + CharsToString(Mesh.Header.Name), Outcome);
}

// The bytes that the model's arrays took from the file. A loader that lets
// mesh blocks overlap reads the same bytes again for every mesh.
std::size_t FileBytesHeld(const TMD3Model& Model) {
  std::size_t Bytes = Model.Frames.size() * sizeof(TMD3Frame) + Model.Tags.size() * sizeof(TMD3Tag);
  for (const TMesh& M : Model.Meshes)
    Bytes += sizeof(TMeshHeader) + M.Shaders.size() * sizeof(TMD3Shader) + M.Triangles.size() * sizeof(TMD3Triangle) +
             M.TexCoords.size() * sizeof(TMD3TexCoord) + M.Vertices.size() * sizeof(TMD3Vertex);
  return Bytes;
}

// ---------------------------------------------------------------- shaders

void Violate(TOutcome& Outcome, const std::string& What) {
  // A broken script could repeat the same fault thousands of times.
  if (Outcome.Violations.size() < 20) Outcome.Violations.push_back(What);
}

void CheckLine(const std::string& Line, TOutcome& Outcome) {
  for (char C : Line)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) return Violate(Outcome, "a report line holds a control byte: " + Line);
}

bool InUnit(double V) { return V >= 0 && V <= 1; }

// One shader's record: its bounds, the consistency of its stages, its
// report lines, and every value of its stages at a few times and places.
void CheckShader(const TShader& S, TOutcome& Outcome) {
  const std::string Who = "shader at line " + std::to_string(S.Line);
  if (S.Name.size() > MaxTokenBytes) Violate(Outcome, Who + ": a name longer than a token");
  if (S.Stages.size() > MaxStages) Violate(Outcome, Who + ": " + std::to_string(S.Stages.size()) + " stages");
  if (S.Ignored.size() > MaxIgnored) Violate(Outcome, Who + ": " + std::to_string(S.Ignored.size()) + " notes");
  for (const std::string& Note : S.Ignored)
    if (Note.size() > MaxNoteBytes) Violate(Outcome, Who + ": a note of " + std::to_string(Note.size()) + " bytes");
  if (!std::isfinite(ShaderSort(S))) Violate(Outcome, Who + ": a sort that is not finite");
  CheckLine(ShaderReportLine(S), Outcome);
  if (auto Line = ShaderIgnoredLine(S)) CheckLine(*Line, Outcome);
  const double Times[] = {0, 0.37, 1e6};
  const TVec3 Places[] = {{0, 0, 0}, {-512, 300.5, 511.98}};
  const TVec3 Normal = Unit({0.3, -0.5, 0.8}), Light = LightDirection({0, 40, 120}, {0, 0, 0});
  for (const TShaderStage& Stage : S.Stages) {
    const std::size_t Images = Stage.Images.size();
    const bool Consistent = Stage.Image == TStageImage::Image   ? Images == 1
                            : Stage.Image == TStageImage::Anim  ? Images >= 1 && Images <= MaxAnimImages
                                                                : Images == 0;
    if (!Consistent) Violate(Outcome, Who + ": a stage of kind " + std::to_string(int(Stage.Image)) + " with " +
                                          std::to_string(Images) + " images");
    for (const std::string& Path : Stage.Images)
      if (Path.empty() || Path.size() > MaxTokenBytes || Path.front() == '/')
        Violate(Outcome, Who + ": an image path of " + std::to_string(Path.size()) + " bytes");
    if (Stage.TcMods.size() > MaxTcMods) Violate(Outcome, Who + ": " + std::to_string(Stage.TcMods.size()) + " tcMods");
    for (double Time : Times) {
      for (double Diffuse : {0.4, 1.0}) {
        const auto Colour = RGBGenColour(Stage.RGBGen, Time, Diffuse);
        if (!InUnit(Colour[0]) || !InUnit(Colour[1]) || !InUnit(Colour[2])) Violate(Outcome, Who + ": a colour outside 0..1");
      }
      if (!InUnit(AlphaGenValue(Stage.AlphaGen, Time, LightingSpecular(Normal, Light, Normal))))
        Violate(Outcome, Who + ": an alpha outside 0..1");
      if (Images > 0 && AnimMapImage(Stage.AnimFrequency, Time, Images) >= Images)
        Violate(Outcome, Who + ": an animMap image outside its images");
      for (const TVec3& P : Places) {
        TTexCoord C = Stage.TcGen.Kind == TTcGenKind::Environment ? EnvironmentTexCoord(Normal, Unit({0, 1, 1}))
                      : Stage.TcGen.Kind == TTcGenKind::Vector    ? VectorTexCoord(Stage.TcGen, P)
                                                                  : TTexCoord{0.25, 0.75};
        if (!std::isfinite(C.S) || !std::isfinite(C.T)) C = {};  // a huge tcGen vector; the mods must cope anyway
        C = ApplyTcMods(Stage.TcMods, C, Time, P);
        if (!std::isfinite(C.S) || !std::isfinite(C.T)) Violate(Outcome, Who + ": a texture coordinate that is not finite");
      }
    }
  }
}

// The shader target's fixed scripts, one archive in memory: one read before
// the input and one after it, in the order of their names.
const sample::TBytes& FixedScripts() {
  static const sample::TBytes Bytes = sample::EncodeZip({
      {"scripts/a-first.shader", Copy("fuzz/first { cull back\n{ map first.tga } }\nfuzz/both { }\n"), 0},
      {"scripts/z-last.shader", Copy("fuzz/last { { map last.tga\n blendFunc add } }\nfuzz/both { cull none }\n"), 0},
  });
  return Bytes;
}

}  // namespace

std::vector<std::string> KnownOpenEntries() {
  std::vector<std::string> Entries;
  std::ifstream In(std::string(KELVARIN_FUZZ_DIR) + "/known-open.txt");
  std::string Line;
  while (std::getline(In, Line)) {
    Line = Line.substr(0, Line.find('#'));
    const std::size_t First = Line.find_first_not_of(" \t\r");
    if (First == std::string::npos) continue;
    Entries.push_back(Line.substr(First, Line.find_last_not_of(" \t\r") - First + 1));
  }
  return Entries;
}

// ---------------------------------------------------------------- targets

TOutcome RunModel(TInput Input) {
  TOutcome Outcome;
  TMD3Model Model, Child;
  // After a failure the program goes on drawing whatever was read, so the
  // drawing walk runs in every case.
  Guard(Outcome, [&] { ParseModel(Model, Input, "input.md3"); });
  // Arrays of about twice the file's size at most (plus a fixed amount),
  // and the vertices decoded one for one: a fixed three times their bytes.
  if (CheckIsOn("model-memory-bound") && FileBytesHeld(Model) > 2 * Input.size() + 4096)
    Outcome.Violations.push_back("the model holds " + std::to_string(FileBytesHeld(Model)) + " bytes of a " +
                                 std::to_string(Input.size()) + "-byte file");
  for (const TMesh& Mesh : Model.Meshes)
    if (Mesh.Decoded.size() != Mesh.Vertices.size())
      Outcome.Violations.push_back("mesh " + CharsToString(Mesh.Header.Name) + ": " +
                                   std::to_string(Mesh.Decoded.size()) + " vertices decoded of " +
                                   std::to_string(Mesh.Vertices.size()));
  LinkModel(Model, "tag_torso", Child);
  LinkModel(Model, "tag_head", Child);
  if (!Model.Tags.empty()) {
    LinkModel(Model, CharsToString(Model.Tags.front().Name), Child);
    const std::size_t Last = std::min(Model.Tags.size(), Model.Links.size());
    if (Last > 0) LinkModel(Model, CharsToString(Model.Tags[Last - 1].Name), Child);
  }
  const std::int32_t Final = Model.Header.NumFrames;  // the last frame's index after a load
  const std::int32_t Frames[] = {0, 1, Final, Plus(Final, 1), -1, MinInt, MaxInt};
  const double Weights[] = {0.0, 0.5, 1.0};
  for (std::size_t I = 0; I < std::size(Frames); ++I)
    DrawMeshFrames(Model, Frames[I], Frames[(I + 1) % std::size(Frames)], Weights[I % std::size(Weights)]);
  for (std::int32_t From : Frames) {
    Model.Anim.CurrentFrame = From;
    Model.Anim.NextFrame = Plus(From, 1);
    Model.Anim.FPS = 10;
    Model.Anim.Interpolation = 0.05f;
    DrawModelTree(Model);
  }
  return Outcome;
}

TOutcome RunSkin(TInput Input) {
  TOutcome Outcome;
  const TSkinStack Stack(Input);
  TMD3Model Model;
  ParseModel(Model, FixtureModelBytes(), "fixture.md3");
  Guard(Outcome, [&] { WearSkinFile(Stack.Loading, Model, FixtureFolder, "input.skin"); });
  CheckTextures(Model, Outcome);
  for (const TMesh& Mesh : Model.Meshes) Outcome.Pictures += Mesh.Picture && !Mesh.Picture->Pixels.empty();
  if (Outcome.Violations.empty()) {
    Model.Anim.NextFrame = 1;
    DrawModelTree(Model);
  }
  return Outcome;
}

TOutcome RunAnimations(TInput Input) {
  TOutcome Outcome;
  static TFixturePlayer Fixed;
  Q3Player& P = Fixed.Player;
  P.Animations = {};
  P.LegsAnimation = P.TorsoAnimation = 0;
  for (TMD3Model* M : {&P.Lower, &P.Upper, &P.Head}) M->Anim = TAnimState{};
  // The reader raises nothing: a broken file is the program's own failure
  // outcome. The table is then finished as the player's loading finishes
  // it, whether the file read through or not.
  if (const TReadResult Read = ParseAnimations(P.Animations, Input, "animation.cfg"); Read.IsBroken()) {
    Outcome.Raised = true;
    Outcome.Message = Read.Reason;
  }
  P.LegsFrameShift = FinishAnimationTable(P.Animations);
  // Every row, each followed by a drawn step; then the rows that select
  // nothing, a clock that runs back (the tick count wraps) and a far time.
  float Time = 0.0f;
  for (std::uint32_t Row = 0; Row <= 25; ++Row) {
    SetAnimation(P, Row);
    Time += 0.07f;
    DrawPlayer(P, Time);
  }
  SetAnimation(P, 100);
  SetAnimation(P, std::numeric_limits<std::uint32_t>::max());
  for (float T : {Time, Time + 0.001f, 0.5f, 1.0e6f}) DrawPlayer(P, T);
  return Outcome;
}

TOutcome RunImage(TInput Input, const std::string& Extension) {
  TOutcome Outcome;
  TGLBMP Texture;
  Guard(Outcome, [&] { ReadImage(Texture, Extension, Input); });
  CheckPicture(Texture, "picture", Outcome);
  Outcome.Pictures = !Texture.Pixels.empty();
  // What a skin's picture gets (MakeTexture), whether the reader gave true
  // or not.
  if (Outcome.Violations.empty()) {
    Texture.SetWrap(GL_REPEAT, GL_REPEAT);
    Texture.SetFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    Texture.UploadTexture(true);
  }
  return Outcome;
}

namespace {

// The entries as libzip lists them, as the reader's listing gives them;
// nothing when libzip refuses the archive.
std::optional<std::vector<TZipEntryFacts>> LibzipEntries(TInput Input) {
  zip_error_t Error;
  zip_error_init(&Error);
  zip_source_t* Source = zip_source_buffer_create(Input.data(), Input.size(), 0, &Error);
  zip_t* Archive = Source ? zip_open_from_source(Source, ZIP_RDONLY, &Error) : nullptr;
  zip_error_fini(&Error);
  if (!Archive) {
    if (Source) zip_source_free(Source);
    return std::nullopt;
  }
  std::vector<TZipEntryFacts> Entries;
  const zip_int64_t Count = zip_get_num_entries(Archive, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    TZipEntryFacts Facts;
    if (zip_stat_index(Archive, static_cast<zip_uint64_t>(I), 0, &Stat) == 0) {
      const char* Name = zip_get_name(Archive, static_cast<zip_uint64_t>(I), ZIP_FL_ENC_RAW);
      Facts.Name = Name ? Name : "(no name)";
      Facts.Method = Stat.comp_method;
      Facts.Flags = Stat.encryption_method != ZIP_EM_NONE;
      Facts.Size = Stat.size;
      Facts.CompressedSize = Stat.comp_size;
      Facts.Checksum = Stat.crc;
    }
    Entries.push_back(std::move(Facts));
  }
  zip_discard(Archive);
  return Entries;
}

std::string Described(const TZipEntryFacts& F) {
  return F.Name + " (method " + std::to_string(F.Method) + (F.Encrypted() ? ", encrypted" : "") + ", " +
         std::to_string(F.Size) + " bytes, " + std::to_string(F.CompressedSize) + " compressed, crc " +
         std::to_string(F.Checksum) + ")";
}

// Every file of a stack with what reading it gives: its size told, its
// bytes or the line refusing it.
std::vector<std::string> ReadEverything(const TDataFiles& Files) {
  std::vector<std::string> Lines;
  std::vector<std::string> Folders{""};
  while (!Folders.empty()) {
    const std::string Folder = std::move(Folders.back());
    Folders.pop_back();
    for (const std::string& Entry : Files.List(Folder)) {
      const std::string Path = Folder + Entry;
      if (!Entry.empty() && Entry.back() == '/') {
        Folders.push_back(Path);
        continue;
      }
      const std::optional<TDataFile> Found = Files.Find(Path);
      if (!Found) {
        Lines.push_back(Path + ": listed, not found");
        continue;
      }
      const std::optional<std::uint64_t> Size = Files.Size(*Found);
      std::string Read;
      try {
        const std::vector<std::uint8_t> Bytes = Files.Read(*Found);
        std::uint32_t Sum = 0;
        for (std::uint8_t B : Bytes) Sum = Sum * 31 + B;
        Read = std::to_string(Bytes.size()) + " bytes, sum " + std::to_string(Sum);
      } catch (const Exception& E) {
        Read = E.what();
      }
      Lines.push_back(Found->Path + " (size " + (Size ? std::to_string(*Size) : std::string("unknown")) + "): " + Read);
    }
  }
  return Lines;
}

}  // namespace

TOutcome RunDirectory(TInput Input) {
  TOutcome Outcome;
  TArchiveBytes Bytes(Input);
  const TZipListing Own = ListZipDirectory(Bytes);
  if (Own.Refused.empty()) {
    if (CheckIsOn("directory read by libzip alike")) {
      const auto Libzip = LibzipEntries(Input);
      if (!Libzip) {
        Outcome.Violations.push_back("the reader reads a directory that libzip refuses");
      } else if (Libzip->size() != Own.Entries.size()) {
        Outcome.Violations.push_back("the reader reads " + std::to_string(Own.Entries.size()) + " entries, libzip " +
                                     std::to_string(Libzip->size()));
      } else {
        for (std::size_t I = 0; I < Own.Entries.size(); ++I) {
          TZipEntryFacts Mine = Own.Entries[I];
          Mine.Flags = Mine.Encrypted();
          if (Described(Mine) != Described((*Libzip)[I]))
            Outcome.Violations.push_back("entry " + std::to_string(I + 1) + ": the reader reads " + Described(Mine) +
                                         ", libzip " + Described((*Libzip)[I]));
        }
      }
    }
  } else if (Own.Refused.find('\n') != std::string::npos || !Own.Entries.empty()) {
    Outcome.Violations.push_back("a refusal of more than one line, or with entries: " + Own.Refused);
  }
  std::vector<std::string> Lines[2];
  std::vector<std::string> Messages[2];
  for (int Way = 0; Way < 2; ++Way) {
    TDataFiles Files;
    Files.OnMessage = [&](const std::string& Line) { Messages[Way].push_back(Line); };
    if (Files.AddArchive("fuzz.pk3", std::vector<std::uint8_t>(Input.begin(), Input.end()),
                         Way == 0 ? TDirectoryReader::Own : TDirectoryReader::Libzip))
      Lines[Way] = ReadEverything(Files);
    else
      Lines[Way] = {"(refused)"};
  }
  if (CheckIsOn("directory read by the stack alike")) {
    if (Messages[0] != Messages[1])
      Outcome.Violations.push_back("the two stacks say different things: " + (Messages[0].empty() ? "" : Messages[0][0]) +
                                   " / " + (Messages[1].empty() ? "" : Messages[1][0]));
    for (std::size_t I = 0; I < std::max(Lines[0].size(), Lines[1].size()); ++I) {
      const std::string A = I < Lines[0].size() ? Lines[0][I] : "(none)", B = I < Lines[1].size() ? Lines[1][I] : "(none)";
      if (A != B) {
        Outcome.Violations.push_back("read directly: " + A + "; by libzip: " + B);
        break;
      }
    }
  }
  return Outcome;
}

TOutcome RunArchive(TInput Input) {
  TOutcome Outcome;
  TDataFiles Files;
  Files.OnMessage = [](const std::string&) {};  // a damaged archive is a correct outcome
  if (!Files.AddArchive("fuzz.pk3", std::vector<std::uint8_t>(Input.begin(), Input.end()))) return Outcome;
  std::vector<std::string> Folders{""};
  while (!Folders.empty()) {
    const std::string Folder = std::move(Folders.back());
    Folders.pop_back();
    for (const std::string& Entry : Files.List(Folder)) {
      const std::string Path = Folder + Entry;
      if (!Entry.empty() && Entry.back() == '/') {
        Folders.push_back(Path);
        continue;
      }
      const std::optional<TDataFile> Found = Files.Find(Path);
      if (!Found) {
        Outcome.Violations.push_back("the listed file " + Path + " is not found");
        continue;
      }
      Guard(Outcome, [&] {
        if (Files.Read(*Found).size() > MaxEntrySize)
          Outcome.Violations.push_back("the entry " + Path + " read more than the entry bound");
        ++Outcome.Pictures;
      });
      // As a worker reads it: fetched here, unpacked there; what it gives
      // is what Read gives, or nothing.
      Guard(Outcome, [&] {
        const std::optional<TFetchedEntry> Fetched = Files.Fetch(*Found);
        if (!Fetched) return;
        const std::optional<std::vector<std::uint8_t>> Unpacked = UnpackEntry(*Fetched);
        if (!Unpacked) return;
        std::vector<std::uint8_t> Read;
        try {
          Read = Files.Read(*Found);
        } catch (const ELoadError&) {  // refused
          Outcome.Violations.push_back("the entry " + Path + " unpacked for a worker, refused by Read");
          return;
        }
        if (*Unpacked != Read) Outcome.Violations.push_back("the entry " + Path + " unpacked for a worker differs from Read");
      });
      FindImage(Files, Path);
    }
  }
  ListPlayers(Files);
  return Outcome;
}

TOutcome RunShader(TInput Input) {
  TOutcome Outcome;
  TShaderScript Script;
  const TReadResult Read = ParseShaderScript(Input, "input.shader", Script);
  if (Read.IsBroken()) Violate(Outcome, "the script is broken: " + Read.Reason);
  if (static_cast<bool>(Read) != (Script.End == TScriptEnd::Complete))
    Violate(Outcome, "a script read to its end that is not read, or the other way round");
  if (Script.Shaders.size() > MaxShadersPerScript || Script.Kept != Script.Shaders.size())
    Violate(Outcome, std::to_string(Script.Shaders.size()) + " shaders read, " + std::to_string(Script.Kept) + " kept");
  if ((Script.End == TScriptEnd::Complete) != !ScriptReportLine(Script).has_value())
    Violate(Outcome, "a report line for a script read to its end, or none for one cut short");
  if (auto Line = ScriptReportLine(Script)) CheckLine(*Line, Outcome);
  for (const TShader& S : Script.Shaders) CheckShader(S, Outcome);
  Outcome.Pictures = static_cast<int>(Script.Shaders.size());

  // The same bytes as a script of a stack: every name it defines is found,
  // as its last definition unless the script after it defines it again.
  TDataFiles Files;
  AddArchive(Files, "fixed.pk3", FixedScripts());
  AddArchive(Files, "input.pk3", sample::EncodeZip({{"scripts/input.shader", Copy(Input), 0}}));
  TShaderLibrary Library;
  Library.Load(Files);
  if (Library.Scripts().size() != 3) Violate(Outcome, std::to_string(Library.Scripts().size()) + " scripts read of 3");
  std::map<std::string, const TShader*> Last;
  for (const TShader& S : Script.Shaders) Last[ShaderKey(S.Name)] = &S;
  for (const auto& [Key, S] : Last) {
    const TShader* Found = Library.Find(S->Name);
    if (!Found) {
      Violate(Outcome, "the shader at line " + std::to_string(S->Line) + " is not found");
      continue;
    }
    const bool Again = Key == "fuzz/last" || Key == "fuzz/both";
    if (!Again && (Found->Line != S->Line || Found->From != Files.Find("scripts/input.shader")->Name()))
      Violate(Outcome, "the shader at line " + std::to_string(S->Line) + " is found as the one at line " +
                           std::to_string(Found->Line) + " of " + Found->From);
  }
  if (!Library.Find("fuzz/both") || Library.Find("fuzz/both")->Cull != TCull::None)
    Violate(Outcome, "the last script's definition does not replace the others");
  if (!Last.contains("fuzz/first") && (!Library.Find("fuzz/first") || Library.Find("fuzz/first")->Cull != TCull::Back))
    Violate(Outcome, "the first script's shader is lost");
  for (const std::string& Line : Library.ReportLines()) CheckLine(Line, Outcome);
  return Outcome;
}

TOutcome RunLook(TInput Input) {
  TOutcome Outcome;
  // The scene's load context, for this run only, as a pack gives a
  // player: the fixed images (those the skin target's lines may name) and
  // the input as the one script, a stored entry of an archive on top; the
  // report's lines are checked.
  class TLookStack {
  public:
    TLookStack(TInput Script, TOutcome& Outcome) {
      AddArchive(Loading.Files, "fixture.pk3", FixtureArchive());
      AddArchive(Loading.Files, "input.pk3", sample::EncodeZip({{"scripts/input.shader", Copy(Script), 0}}));
      Loading.Report.Enabled = true;
      Loading.Report.Sink = [&Outcome](const std::string& Line) { CheckLine(Line, Outcome); };
    }
    TLookStack(const TLookStack&) = delete;
    TLookStack& operator=(const TLookStack&) = delete;
    TLoadContext Loading;
  };
  TLookStack Stack(Input, Outcome);
  auto Scene = std::make_unique<TScene>();
  Scene->Look = TLook::Game;
  Scene->ViewerOptions.PlayerFolder = FixtureFolder;
  Q3Player& P = Scene->Player;
  for (TMD3Model* Part : {&P.Lower, &P.Upper, &P.Head}) ParseModel(*Part, FixtureModelBytes(), "fixture.md3");
  LinkModel(P.Lower, "tag_torso", P.Upper);
  LinkModel(P.Upper, "tag_head", P.Head);
  // The meshes wear, in two rounds, the names the input defines, and a
  // path of each other kind.
  TShaderScript Script;
  ParseShaderScript(Input, "input.shader", Script);
  std::vector<std::string> Paths = {"", "null", FixtureFolder + "legs.jpg", "/" + FixtureFolder + "plain",
                                    FixtureFolder + "dir.tga", FixtureFolder + "cut"};
  for (const TShader& S : Script.Shaders) Paths.push_back(S.Name + (S.Name.size() % 2 ? ".tga" : ""));
  std::size_t Meshes = 0, Next = 0;
  Scene->Viewer.Paused = true;
  for (int Round = 0; Round < 2; ++Round) {
    for (TMD3Model* Part : {&P.Lower, &P.Upper, &P.Head})
      for (TMesh& Mesh : Part->Meshes) {
        Mesh.SkinPath = Paths[Next++ % Paths.size()];
        ++Meshes;
      }
    for (const float Time : {0.0f, 0.37f, 1e6f}) {
      Scene->Viewer.PausedAt = Time;
      Guard(Outcome, [&] {
        // A stage image that fails is shown as the program shows it.
        const TShowFailure Show = [](const ELoadError& Failure) { Application.HandleException(Failure); };
        DrawGameLookPlayer(*Scene, Stack.Loading, true, Show);
        DrawGameLookPlayer(*Scene, Stack.Loading, false, Show);
      });
    }
  }
  // Bounds: a texture for each image of each stage worn at most, the
  // buffers of the largest mesh, and stages as the shaders hold them.
  const TGameLookState& Look = Scene->GameLook;
  if (Look.Textures.size() > Meshes * (MaxStages * MaxAnimImages + 1))
    Violate(Outcome, std::to_string(Look.Textures.size()) + " textures for " + std::to_string(Meshes) + " meshes");
  if (Look.Reported.size() > Meshes) Violate(Outcome, std::to_string(Look.Reported.size()) + " shaders reported");
  if (Look.Positions.capacity() > 3 * 3 || Look.Colours.capacity() > 4 * 3 || Look.TexCoords.capacity() > 2 * 3)
    Violate(Outcome, "buffers beyond the largest mesh");
  for (const auto& Part : Look.Meshes)
    for (const TMeshLook& Wear : Part) {
      const TShader& S = Wear.Shader ? *Wear.Shader : Wear.Implicit;
      if (Wear.Stages.size() > S.Stages.size()) Violate(Outcome, "more stages drawn than the shader has");
      for (const TLookStage& Stage : Wear.Stages)
        if (Stage.Index >= S.Stages.size() || Stage.Images.size() > MaxAnimImages)
          Violate(Outcome, "a stage beyond its shader's");
      Outcome.Pictures += Wear.Shader != nullptr;
    }
  return Outcome;
}

const std::vector<std::string>& TargetNames() {
  static const std::vector<std::string> Names = {"model", "skin",    "animations", "bmp",    "tga",  "jpeg",
                                                 "png",   "archive", "directory",  "shader", "look"};
  return Names;
}

bool RunTarget(const std::string& Target, TInput Input, TOutcome& Outcome) {
  if (Target == "model") Outcome = RunModel(Input);
  else if (Target == "skin") Outcome = RunSkin(Input);
  else if (Target == "animations") Outcome = RunAnimations(Input);
  else if (Target == "bmp") Outcome = RunImage(Input, ".bmp");
  else if (Target == "tga") Outcome = RunImage(Input, ".tga");
  else if (Target == "jpeg") Outcome = RunImage(Input, ".jpg");
  else if (Target == "png") Outcome = RunImage(Input, ".png");
  else if (Target == "archive") Outcome = RunArchive(Input);
  else if (Target == "directory") Outcome = RunDirectory(Input);
  else if (Target == "shader") Outcome = RunShader(Input);
  else if (Target == "look") Outcome = RunLook(Input);
  else return false;
  return true;
}

void Check(const TOutcome& Outcome) {
  if (Outcome.Violations.empty()) return;
  for (const std::string& V : Outcome.Violations) std::fprintf(stderr, "kelvarin fuzz: %s\n", V.c_str());
  std::abort();
}

}  // namespace fuzz
