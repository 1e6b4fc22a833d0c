#include "InfoOverlay.h"

#include "Animation.h"
#include "GameLookPrepare.h"
#include "ModelHelpers.h"
#include "PlayerDraw.h"
#include "Viewer.h"

#include <cstdio>

namespace {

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
  return Format("%s: %s, frame %ld of %ld-%lld, %ld fps", Part, AnimationNames[std::size_t(Row)], long(Frame),
                long(First), static_cast<long long>(std::int64_t(First) + A.NumFrames), long(State.FPS));
}

}  // namespace

std::vector<std::string> InfoLines(const TScene& Scene) {
  const TViewerState& Viewer = Scene.Viewer;
  const Q3Player& Player = Scene.Player;
  std::vector<std::string> Lines;
  Lines.push_back("player: " + ShownPlayerFolder(Scene.ViewerOptions) + ", skin " + WornSkin(Scene) + ", " +
                  LookName(Scene.Look) + " look");
  const TWeapon& Weapon = Player.Weapon;
  Lines.push_back(Weapon.Name.empty() ? std::string("weapon: none")
                                      : "weapon: " + Weapon.Name + (Weapon.FlashOn ? ", flash on" : ""));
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
