#include "InfoOverlay.h"

#include "Animation.h"
#include "GameLookPrepare.h"
#include "ModelHelpers.h"
#include "PlayerDraw.h"
#include "Viewer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Text beyond 255 characters is cut off; the folder, skin and tag names, whose length has no bound
// here, are joined as strings instead. The values pass through C varargs, so each must have the
// type its pattern names, hence the casts to long at the calls.
std::string Format(const char* Pattern, auto... Values) {
  char Text[256];
  std::snprintf(Text, sizeof Text, Pattern, Values...);
  return Text;
}

// "legs: LEGS_IDLE, frame 160 of 153-168, 10 fps", the frames as the file
// numbers them.
std::string PartLine(const Q3Player& Player, const char* Part, std::int32_t Row, const TAnimState& State,
                     std::int32_t Frame) {
  if (Row < 0 || static_cast<std::size_t>(Row) >= AnimationNames.size()) return std::string(Part) + ": no animation";
  const TAnimation& A = Player.Animations[static_cast<std::size_t>(Row)];
  const std::int32_t First = FileFirstFrame(Player, Row);
  // The range ends at First + NumFrames: 153 with a NumFrames of 15 shows 153-168. The sum is made
  // in 64 bits because a large first frame and count could overflow 32.
  return Format("%s: %s, frame %ld of %ld-%lld, %ld fps", Part, AnimationNames[std::size_t(Row)], long(Frame),
                long(First), static_cast<long long>(std::int64_t(First) + A.NumFrames), long(State.FPS));
}

// A mesh the seed look draws without a picture: none read for it, or the
// one white texel that a weapon's mesh wears when it has none.
bool SeedUntextured(const TMesh& Mesh) {
  const TGLBMP* T = Mesh.HasPicture ? TextureOf(Mesh) : nullptr;
  if (!T || (T->TextureID == 0 && T->Pixels.empty())) return true;
  return T->Width <= 1 && T->Height <= 1;
}

// A mesh the game look draws white: the implicit shader without an image,
// or a shader whose first stage has none of its images.
bool GameUntextured(const TMeshLook& Wear) {
  if (!Wear.Resolved || Wear.Hidden) return false;
  const TShader& Shader = Wear.Shader ? *Wear.Shader : Wear.Implicit;
  if (Shader.Stages.empty() || Wear.Stages.empty()) return !Wear.Shader;
  const TShaderStage& First = Shader.Stages[Wear.Stages.front().Index];
  if (First.Image == TStageImage::White) return !Wear.Shader;
  const std::vector<const TGLBMP*>& Images = Wear.Stages.front().Images;
  return std::none_of(Images.begin(), Images.end(), [](const TGLBMP* T) { return T && T->TextureID != 0; });
}

// "untextured: torso u_arms, weapon w_strap": the meshes drawn without a
// picture in the look shown; empty when there are none.
std::string UntexturedLine(const TScene& Scene) {
  const Q3Player& Player = Scene.Player;
  const TWeapon& Weapon = Player.Weapon;
  const std::pair<const char*, const TMD3Model*> Parts[] = {
      {"legs", &Player.Lower},   {"torso", &Player.Upper},   {"head", &Player.Head},
      {"weapon", &Weapon.Model}, {"weapon", &Weapon.Barrel}, {"weapon", &Weapon.Flash}};
  std::string Line;
  for (std::size_t P = 0; P < std::size(Parts); ++P) {
    const TMD3Model& Model = *Parts[P].second;
    if (P >= 3 && (Weapon.Name.empty() || (&Model == &Weapon.Flash && !Weapon.FlashOn))) continue;
    for (std::size_t I = 0; I < Model.Meshes.size(); ++I) {
      const TMesh& Mesh = Model.Meshes[I];
      if (!Mesh.Valid) continue;
      const bool White = Scene.Look == TLook::Game ? I < Scene.GameLook.Meshes[P].size() &&
                                                         GameUntextured(Scene.GameLook.Meshes[P][I])
                                                   : SeedUntextured(Mesh);
      if (White) Line += (Line.empty() ? "untextured: " : ", ") + std::string(Parts[P].first) + " " +
                         CharsToString(Mesh.Header.Name);
    }
  }
  return Line;
}

}  // namespace

std::vector<std::string> InfoLines(const TScene& Scene) {
  const TViewerState& Viewer = Scene.Viewer;
  const Q3Player& Player = Scene.Player;
  std::vector<std::string> Lines;
  // Until a reading again works, why the last one failed, first.
  if (!Viewer.ReloadFailed.empty()) Lines.push_back("reload failed: " + Viewer.ReloadFailed);
  Lines.push_back("player: " + ShownPlayerFolder(Scene.ViewerOptions) + ", skin " + WornSkin(Scene) + ", " +
                  LookName(Scene.Look) + " look");
  const TWeapon& Weapon = Player.Weapon;
  Lines.push_back(Weapon.Name.empty() ? std::string("weapon: none")
                                      : "weapon: " + Weapon.Name + (Weapon.FlashOn ? ", flash on" : ""));
  // What shows white, by name: a file missing or a skin line misspelt.
  if (std::string Untextured = UntexturedLine(Scene); !Untextured.empty()) Lines.push_back(std::move(Untextured));
  Lines.push_back(PartLine(Player, "legs", Player.LegsAnimation, Player.Lower.Anim,
                           LegsFileFrame(Player, Player.Lower.Anim.CurrentFrame)));
  Lines.push_back(
      PartLine(Player, "torso", Player.TorsoAnimation, Player.Upper.Anim, Player.Upper.Anim.CurrentFrame));
  // The head plays no row of its own: it shows its frame alone.
  Lines.push_back(Format("head: frame %ld", long(Player.Head.Anim.CurrentFrame)));
  // The blend weights towards the next key frames, the one line that
  // changes every frame while the animation runs: one short line for the
  // panel to render again, rather than the parts' long ones.
  Lines.push_back(Format("blend: legs %.2f, torso %.2f", BlendWeight(Player.Lower.Anim), BlendWeight(Player.Upper.Anim)));
  Lines.push_back(Format("speed: \u00d7%g, %s", double(Viewer.Speed), Viewer.Paused ? "paused" : "running"));
  // The switches as their keys' lines say them, named by the key table.
  Lines.push_back(SwitchState(Scene, TSwitch::ClipPlane) + "   " + SwitchState(Scene, TSwitch::StencilTest) + "   " +
                  SwitchState(Scene, TSwitch::Room));
  Lines.push_back(SwitchState(Scene, TSwitch::MirrorSurface) + "   " + SwitchState(Scene, TSwitch::Wireframe));
  Lines.push_back(std::string("helpers: ") + HelpersName(Viewer.Helpers));
  if (Viewer.Helpers == THelpers::Tags || Viewer.Helpers == THelpers::TagsAndBoxes) {
    Lines.push_back("tags (x red, y green, z blue):");
    for (const auto& [Part, Model] : {std::pair{"legs", &Player.Lower}, std::pair{"torso", &Player.Upper},
                                      std::pair{"head", &Player.Head}, std::pair{"weapon", &Weapon.Model}}) {
      const std::vector<std::string> Names = TagNames(*Model);
      if (Names.empty()) continue;
      std::string Line = std::string("  ") + Part + ":";
      for (std::size_t I = 0; I < Names.size(); ++I) Line += (I ? ", " : " ") + Names[I];
      Lines.push_back(Line);
    }
  }
  Lines.push_back(Viewer.FramesPerSecond < 0 ? std::string("frame rate: measuring")
                                             : Format("frame rate: %ld fps", long(Viewer.FramesPerSecond)));
  return Lines;
}

void DrawInfoOverlay(const TScene& Scene, TTextPanel& Panel, int Width, int Height) {
  if (!Scene.Viewer.Info) return;
  Panel.SetLines(InfoLines(Scene));
  Panel.Draw(Width, Height);
}
