#include "ImportMD3.h"

#include "DataFiles.h"
#include "LoadReport.h"

#include <algorithm>
#include <optional>
#include <utility>

void LinkModel(TMD3Model& Model, const std::string& TagName, TMD3Model& Child) {
  // Tag i of frame 0; a model whose tags were never read has none to match.
  const std::size_t Count = std::min(Model.Links.size(), Model.Tags.size());
  for (std::size_t I = 0; I < Count; ++I)
    if (CharsToString(Model.Tags[I].Name) == TagName) {
      Model.Links[I] = &Child;
      return;
    }
}

void WearSkin(Q3Player& Player, const std::string& Folder, const std::string& Skin, TLoadPlace& At) {
  TMD3Model* const Parts[] = {&Player.Lower, &Player.Upper, &Player.Head};
  for (std::size_t I = 0; I < SkinParts.size(); ++I) LoadSkin(*Parts[I], Folder, SkinFileName(SkinParts[I], Skin), &At);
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
    WearSkin(Player, Folder, Skin, At);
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
  if (Failure && InAnimations) Player.LegsFrameShift = FinishAnimationTable(Player.Animations);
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
