// The fuzz targets of the player's files: the model, the skin, animation.cfg and the pictures.
#include "FuzzHarness.h"

#include "ImageKinds.h"
#include "ImportMD3.h"
#include "glBMP.h"

#include <cstdint>
#include <limits>

namespace fuzz {

namespace {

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

}  // namespace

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

}  // namespace fuzz
