#include "Reload.h"

#include "DataFiles.h"
#include "GameLookPrepare.h"
#include "ImportMD3.h"
#include "Weapon.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace {

// Links into Other's models made links into Player's.
void Relink(Q3Player& Player, Q3Player& Other) {
  const std::array<TMD3Model*, 6> Own = ModelsOf(Player), Others = ModelsOf(Other);
  for (TMD3Model* Model : Own)
    for (TMD3Model*& Link : Model->Links)
      for (std::size_t I = 0; I < Others.size(); ++I)
        if (Link == Others[I]) {
          Link = Own[I];
          break;
        }
}

// LoadFresh, giving the load error it met (memory running out, placed
// nowhere) instead of raising it.
std::optional<ELoadError> FreshFailure(TFreshPlayer& Fresh, const TScene& Scene, TLoadContext& Loading,
                                       const std::string& Folder, const std::string& Skin) {
  try {
    LoadFresh(Fresh, Scene, Loading, Folder, Skin);
  } catch (const ELoadError& E) {
    return E;
  } catch (const std::bad_alloc&) {
    return ELoadError(TLoadPlace{}, EOutOfMemory().Message());
  }
  return std::nullopt;
}

}  // namespace

void LoadFresh(TFreshPlayer& Fresh, const TScene& Scene, TLoadContext& Loading) {
  LoadFresh(Fresh, Scene, Loading, ViewerPlayerFolder(Scene.ViewerOptions), WornSkin(Scene));
}

void LoadFresh(TFreshPlayer& Fresh, const TScene& Scene, TLoadContext& Loading, const std::string& Folder,
               const std::string& Skin) {
  const TViewerOptions& Options = Scene.ViewerOptions;
  const TLoadContext::TRecording Record(Loading, Fresh.Files);
  // The scripts are read beside the player's files, where the game look
  // will prepare them.
  if (Scene.Look == TLook::Game) Fresh.Scripts = ReadScriptsAhead(Loading);
  LoadPlayer(Loading, Fresh.Player, Folder, Skin, Options.LevelOfDetail);
  // The weapon held now, with its flash as it is.
  const TWeapon& Held = Scene.Player.Weapon;
  Fresh.Player.Weapon.FlashOn = Held.FlashOn;
  if (!Held.Name.empty()) LoadWeapon(Loading, Fresh.Player, Held.Name);
}

void SwapPlayers(Q3Player& A, Q3Player& B) {
  std::swap(A.Lower, B.Lower);
  std::swap(A.Upper, B.Upper);
  std::swap(A.Head, B.Head);
  std::swap(A.Animations, B.Animations);
  std::swap(A.LegsAnimation, B.LegsAnimation);
  std::swap(A.TorsoAnimation, B.TorsoAnimation);
  std::swap(A.LegsFrameShift, B.LegsFrameShift);
  std::swap(A.Weapon, B.Weapon);
  Relink(A, B);
  Relink(B, A);
}

void SwapInFresh(TScene& Scene, TFreshPlayer& Fresh) {
  Q3Player& Old = Scene.Player;
  Q3Player& New = Fresh.Player;
  // The rows played now, as the fresh table has them (a BOTH_ row on the
  // legs sets the torso too, so the torso's row comes second).
  SetAnimation(New, static_cast<std::uint32_t>(Old.LegsAnimation));
  SetAnimation(New, static_cast<std::uint32_t>(Old.TorsoAnimation));
  // The key frames and the clock where they stand.
  const auto Keep = [](TAnimState& Now, const TAnimState& Was) {
    Now.CurrentFrame = Was.CurrentFrame;
    Now.NextFrame = Was.NextFrame;
    Now.Interpolation = Was.Interpolation;
    Now.LastTime = Was.LastTime;
  };
  Keep(New.Lower.Anim, Old.Lower.Anim);
  Keep(New.Upper.Anim, Old.Upper.Anim);
  New.Head.Anim = Old.Head.Anim;
  // The weapon's models follow the torso's frames again at the next
  // drawing; until then they keep theirs.
  for (auto [Now, Was] : {std::pair{&New.Weapon.Model, &Old.Weapon.Model}, std::pair{&New.Weapon.Barrel, &Old.Weapon.Barrel},
                          std::pair{&New.Weapon.Flash, &Old.Weapon.Flash}})
    Now->Anim = Was->Anim;
  SwapPlayers(Old, New);
  // The game look reads its scripts and stage images again at its next
  // frame (the old textures go now, in the reload's context), the scripts
  // from what was read ahead.
  ForgetGameLook(Scene.GameLook);
  Scene.GameLook.ScriptsAhead = std::move(Fresh.Scripts);
}

TLoadFailures ReloadPlayer(TScene& Scene, TLoadContext& Loading, const TWindowContext& Context) {
  // The skins upload their images: the context must be current.
  if (!Context.RC) return {};
  ActivateContext(Context.DC, Context.RC);
  auto Fresh = std::make_unique<TFreshPlayer>();
  const std::optional<ELoadError> Failure =
      FreshFailure(*Fresh, Scene, Loading, ViewerPlayerFolder(Scene.ViewerOptions), WornSkin(Scene));
  if (!Failure) SwapInFresh(Scene, *Fresh);
  if (Scene.ViewerOptions.Watch) {
    // After a failure the files of both stay watched, so that the next
    // save of the one that failed is seen.
    std::vector<std::string> Files = Fresh->Files;
    if (Failure) Files.insert(Files.end(), Scene.Viewer.Watch.Paths().begin(), Scene.Viewer.Watch.Paths().end());
    Scene.Viewer.Watch.Set(std::move(Files));
  }
  // The textures of what is let go (the old player, or the fresh one that
  // failed) are deleted in their context.
  Fresh.reset();
  DeactivateContext();
  const std::string Player = ShownPlayerFolder(Scene.ViewerOptions) + " (" + WornSkin(Scene) + ")";
  if (Failure) {
    Scene.Viewer.ReloadFailed = Failure->what();
    Say("reload: " + Player + " failed, the player stays as it was");
    return {*Failure};
  }
  Scene.Viewer.ReloadFailed.clear();
  Scene.Viewer.ReloadFrame = true;
  Say("reload: " + Player + " read again");
  return {};
}

bool OpenFresh(TScene& Scene, TLoadContext& Loading, const std::string& Folder, const std::string& Skin,
               const TWindowContext& Context, std::optional<ELoadError>& Failure) {
  Failure.reset();
  if (!Context.RC) return false;
  ActivateContext(Context.DC, Context.RC);
  auto Fresh = std::make_unique<TFreshPlayer>();
  TViewerOptions Opened = Scene.ViewerOptions;
  Opened.PlayerFolder = Folder;
  Failure = FreshFailure(*Fresh, Scene, Loading, ViewerPlayerFolder(Opened), Skin);
  if (!Failure) {
    Q3Player& Old = Scene.Player;
    Q3Player& New = Fresh->Player;
    // The rows played now, from their start in the new player's table,
    // and the clock where it stands: the old key frames are another
    // player's.
    SetAnimation(New, static_cast<std::uint32_t>(Old.LegsAnimation));
    SetAnimation(New, static_cast<std::uint32_t>(Old.TorsoAnimation));
    if (Scene.Viewer.PoseHeld) {
      PosePlayerAt(New, Scene.ViewerOptions.Time);
    } else {
      New.Lower.Anim.LastTime = Old.Lower.Anim.LastTime;
      New.Upper.Anim.LastTime = Old.Upper.Anim.LastTime;
    }
    SwapPlayers(Old, New);
    ForgetGameLook(Scene.GameLook);
    Scene.GameLook.ScriptsAhead = std::move(Fresh->Scripts);
    Scene.ViewerOptions.PlayerFolder = Folder;
    Scene.ViewerOptions.Skin = Skin;
    Scene.Viewer.Skin.clear();
    Scene.Viewer.WornSkin.clear();
    if (Scene.ViewerOptions.Watch) Scene.Viewer.Watch.Set(std::move(Fresh->Files));
    // A reading that works, as F5's: a failure told before is gone, and
    // the next frame's game look reads its files as a reload's does.
    Scene.Viewer.ReloadFailed.clear();
    Scene.Viewer.ReloadFrame = true;
  }
  // The textures of what is let go (the old player, or the fresh one that
  // failed) are deleted in their context.
  Fresh.reset();
  DeactivateContext();
  return !Failure;
}

TLoadFailures ReloadIfChanged(TScene& Scene, TLoadContext& Loading, const TWindowContext& Context, std::uint32_t NowMs) {
  if (!Scene.ViewerOptions.Watch) return {};
  const std::vector<std::string> Changed = Scene.Viewer.Watch.Changed(NowMs);
  if (Changed.empty()) return {};
  Say("watch: " + SplitFileName(Changed.front()).second +
      (Changed.size() > 1 ? " and " + std::to_string(Changed.size() - 1) + " more changed" : " changed"));
  return ReloadPlayer(Scene, Loading, Context);
}

void LoadWatched(TScene& Scene, TLoadContext& Loading, const std::function<void()>& Load) {
  std::vector<std::string> Files;
  const auto Watch = [&] {
    if (!Scene.ViewerOptions.Watch) return;
    Files.insert(Files.end(), Scene.Viewer.Watch.Paths().begin(), Scene.Viewer.Watch.Paths().end());
    Scene.Viewer.Watch.Set(std::move(Files));
  };
  try {
    const TLoadContext::TRecording Record(Loading, Files);
    Load();
  } catch (...) {
    Watch();
    throw;
  }
  Watch();
}
