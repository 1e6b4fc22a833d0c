// The fuzz targets of shader scripts: a script read and its values computed, and a script drawn in the game look.
#include "FuzzHarness.h"

#include "Forms.h"
#include "GameLook.h"
#include "ImportMD3.h"
#include "Shader.h"
#include "ShaderEval.h"
#include "Viewer.h"

#include <cmath>
#include <map>
#include <memory>

namespace fuzz {

namespace {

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
        PrepareGameLook(*Scene, Stack.Loading, Show);
        StepScenePlayer(*Scene);
        DrawGameLookPlayer(*Scene, true);
        DrawGameLookPlayer(*Scene, false);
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

}  // namespace fuzz
