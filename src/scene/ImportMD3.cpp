#include "ImportMD3.h"

#include "DataFiles.h"
#include "LoadReport.h"
#include "PlayerFiles.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

std::optional<std::size_t> TagIndex(const TMD3Model& Model, const std::string& TagName) {
  // Tag i of frame 0; a model whose tags were never read has none to match.
  const std::size_t Count = std::min(Model.Links.size(), Model.Tags.size());
  for (std::size_t I = 0; I < Count; ++I)
    if (CharsToString(Model.Tags[I].Name) == TagName) return I;
  return std::nullopt;
}

void LinkModel(TMD3Model& Model, const std::string& TagName, TMD3Model& Child) {
  if (const std::optional<std::size_t> Tag = TagIndex(Model, TagName)) Model.Links[*Tag] = &Child;
}

void LookAheadSkins(const TLoadContext& Loading, const std::string& Folder, const std::string& Skin, TLoadAhead& Ahead) {
  for (const char* Part : PlayerParts) LookAheadSkin(Loading, Folder, SkinFileName(Part, Skin), Ahead);
}

void WearSkinFile(const TLoadContext& Loading, TMD3Model& Model, const std::string& Folder, const std::string& SkinName,
                  TLoadAhead* Ahead) {
  LoadSkin(Loading, Model, Folder, SkinName, Ahead, MakeTexture);
}

void WearSkin(const TLoadContext& Loading, Q3Player& Player, const std::string& Folder, const std::string& Skin,
              TLoadAhead* Ahead) {
  std::optional<TLoadAhead> Own;
  if (!Ahead) {
    Ahead = &Own.emplace();
    LookAheadSkins(Loading, Folder, Skin, *Ahead);
  }
  TMD3Model* const Parts[] = {&Player.Lower, &Player.Upper, &Player.Head};
  for (std::size_t I = 0; I < PlayerParts.size(); ++I)
    WearSkinFile(Loading, *Parts[I], Folder, SkinFileName(PlayerParts[I], Skin), Ahead);
}

namespace {

// How many of a part's drawn meshes wear a picture; the meshes skipped as
// inconsistent are not drawn and counted apart.
void ReportTextured(const TLoadReport& Report, const char* Part, const TMD3Model& Model) {
  std::size_t Textured = 0, Drawn = 0;
  for (const TMesh& Mesh : Model.Meshes) {
    if (!Mesh.Valid) continue;
    ++Drawn;
    const TGLBMP* Texture = TextureOf(Mesh);
    if (Mesh.HasPicture && Mesh.Picture && ((Texture && Texture->TextureID != 0) || !Mesh.Picture->Pixels.empty()))
      ++Textured;
  }
  const std::size_t Skipped = Model.Meshes.size() - Drawn;
  Report.Write(std::string(Part) + ": " + std::to_string(Textured) + " of " +
             Counted(std::int64_t(Drawn), "mesh", "meshes") + " textured" +
             (Skipped > 0 ? " (" + std::to_string(Skipped) + " skipped)" : ""));
}

}  // namespace

void LoadPlayer(const TLoadContext& Loading, Q3Player& Player, const std::string& Folder, const std::string& Skin,
                int Level) {
  TLoadPlace At;
  bool InAnimations = false;
  // The models' entries are inflated and the skins' images decoded on
  // worker threads while the loading goes on, in the order it needs them.
  TLoadAhead Ahead;
  try {
    const TFileScope Quiet(Loading, Folder, true);
    for (const char* Part : PlayerParts)
      if (const auto Found = Quiet.Find(PartModelFile(Quiet, Part, Level, false))) Ahead.Add(Quiet.Files(), *Found);
  } catch (...) {
    // The loading meets it again and reports it.
  }
  LookAheadSkins(Loading, Folder, Skin, Ahead);
  const std::optional<ELoadError> Failure = LoadFailure(At, [&] {
    const TFileScope Scope(Loading, Folder);
    TMD3Model* const Models[] = {&Player.Lower, &Player.Upper, &Player.Head};
    for (std::size_t I = 0; I < PlayerParts.size(); ++I) {
      const std::string Name = PartModelFile(Scope, PlayerParts[I], Level, true);
      At = TLoadPlace{Scope.Asked(Name), 0};
      LoadModelIn(*Models[I], Scope, Name, &Ahead);
    }
    At = TLoadPlace{Scope.Asked(SkinFileName(PlayerParts[0], Skin)), 0};
    WearSkin(Loading, Player, Folder, Skin, &Ahead);
    InAnimations = true;
    At = TLoadPlace{Folder + "animation.cfg", 0};
    LoadAnimations(Loading, Player, Folder + "animation.cfg");
    InAnimations = false;
  });
  // After a failure the player is assembled from what did load: the rows
  // read so far get the table's adjustment, and the parts that loaded are
  // linked, so that the drawing and the animations work on them.
  if (Failure && InAnimations) Player.LegsFrameShift = FinishAnimationTable(Player.Animations);
  for (TMD3Model* M : {&Player.Lower, &Player.Upper, &Player.Head}) {
    M->Anim.StartFrame = 0;
    M->Anim.EndFrame = 0;
  }
  SetAnimation(Player, 11);
  SetAnimation(Player, 14);
  LinkModel(Player.Lower, "tag_torso", Player.Upper);
  LinkModel(Player.Upper, "tag_head", Player.Head);
  ReportTextured(Loading.Report, "legs", Player.Lower);
  ReportTextured(Loading.Report, "torso", Player.Upper);
  ReportTextured(Loading.Report, "head", Player.Head);
  if (Failure) throw *Failure;
}
