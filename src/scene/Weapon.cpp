/*
 * Puts a named weapon into the player's hand as three linked models and gives their meshes
 * pictures to wear. LoadWeapon does the work: it unhangs and empties the old models, reads the new
 * ones, has WearShaderImages choose their pictures and then calls HangWeapon. Start-up and the
 * stepping keys both go through it, while the flash key only hangs the loaded models anew. The
 * state they share is Player.Weapon, where an empty Name means no weapon. Loading uploads
 * textures, so it needs a current GL context; hanging only changes links.
 */
#include "Weapon.h"

#include "DataFiles.h"
#include "ImportMD3.h"
#include "LoadReport.h"
#include "Shader.h"
#include "WeaponFiles.h"

#include <algorithm>
#include <new>
#include <memory>
#include <optional>
#include <tuple>

namespace {

bool HasTag(const TMD3Model& Model, const std::string& Name) { return TagIndex(Model, Name).has_value(); }

// Takes every link to Child out of Model.
void Unlink(TMD3Model& Model, TMD3Model& Child) {
  // The slot is set to null, not erased, so the other links keep their positions in Links.
  std::replace(Model.Links.begin(), Model.Links.end(), &Child, static_cast<TMD3Model*>(nullptr));
}

// The untextured look: one white texel, which leaves the current colour
// as it is.
void WearWhite(TMesh& Mesh) {
  auto White = std::make_unique<TGLBMP>();
  White->Width = White->Height = 1;
  White->Pixels.assign(4, 255);
  White->UploadTexture(false);
  Mesh.Picture = std::move(White);
  Mesh.HasPicture = true;
}

// The first image a shader's stages name; null when none names one.
const std::string* FirstImage(const TShader& Shader) {
  for (const TShaderStage& Stage : Shader.Stages)
    if ((Stage.Image == TStageImage::Image || Stage.Image == TStageImage::Anim) && !Stage.Images.empty())
      return &Stage.Images.front();
  return nullptr;
}

// What each mesh of a weapon's model wears: the image its first shader
// record names ('\' read as '/'); where there is none, the first image of
// the shader of that name. Scope is the weapon's folder; Scripts are read
// at the first mesh that needs them.
void WearShaderImages(TMD3Model& Model, const TFileScope& Scope, std::optional<TShaderLibrary>& Scripts) {
  const TLoadReport& Report = Scope.Loading().Report;
  for (TMesh& Mesh : Model.Meshes) {
    const std::string Where = "weapon " + Model.FileName + ", mesh " + CharsToString(Mesh.Header.Name);
    Mesh.Picture.reset();
    Mesh.HasPicture = false;
    Mesh.TexturePath.clear();
    const auto Untextured = [&](const std::string& Why) {
      Report.Write(Where + ": untextured (" + Why + ")");
      WearWhite(Mesh);
    };
    if (Mesh.Shaders.empty()) {
      Untextured("no shader record");
      continue;
    }
    const std::string Path = ForwardSlashes(CharsToString(Mesh.Shaders[0].Name));
    if (Path.empty()) {
      Untextured("empty shader record");
      continue;
    }
    bool FromRoot = false;
    std::optional<TDataFile> Found = FindNamedImage(Scope, Path, FromRoot);
    std::string Image = Path, Note;
    if (!Found) {
      // LoadWeapon passes one Scripts for all three models, so the scripts are read, and their
      // report lines written, at most once per load.
      if (!Scripts) {
        const TFileScope Root(Scope.Loading(), "");
        Scripts.emplace();
        Scripts->Load(Root.Files(), [&](const TDataFile& File) { return Root.NameOf(File); });
        for (const std::string& Line : Scripts->ReportLines()) Report.Write(Line);
      }
      const TShader* Shader = Scripts->Find(ShaderNameOfSkinPath(Path));
      if (!Shader) {
        const std::string InFolder = Scope.Asked(LastPart(Path));
        // Where the folder's own path and the record's differ in nothing but case, both searches
        // meant one file, and the line names it once.
        Untextured("no image " + Path + (LowerCase(InFolder) == LowerCase(Path) ? "" : " or " + InFolder) +
                   ", no shader");
        continue;
      }
      const std::string* First = FirstImage(*Shader);
      if (!First) {
        Untextured("shader " + Shader->Name + " names no image");
        continue;
      }
      Image = *First;
      Found = FindNamedImage(Scope, Image, FromRoot);
      if (!Found) {
        Untextured("the first image of shader " + Shader->Name + ", " + Image + ", is missing");
        continue;
      }
      Note = " (the first image of shader " + Shader->Name + ")";
    }
    Report.Write(Where + " gets " + Scope.NameOf(*Found) + Note);
    auto Picture = std::make_unique<TPicture>();
    // An image found from the root is read by its whole path, one from the weapon's folder by its
    // file name: a/b.tga becomes b.tga.
    if (!ReadFoundImage(*Picture, Scope, Image, FromRoot ? Image : LastPart(Image), Found)) {
      WearWhite(Mesh);
      continue;
    }
    Mesh.Picture = std::move(Picture);
    MakeTexture(Mesh);
    Mesh.HasPicture = true;
    // The game look takes this picture for the record's own path only.
    if (Note.empty()) Mesh.TexturePath = Path;
  }
}

}  // namespace

void HangWeapon(Q3Player& Player) {
  TWeapon& Weapon = Player.Weapon;
  // All three links go first: a flash just switched off is gone then, and with an empty Name
  // nothing is hung in their place.
  Unlink(Player.Upper, Weapon.Model);
  Unlink(Weapon.Model, Weapon.Barrel);
  Unlink(Weapon.Model, Weapon.Flash);
  if (Weapon.Name.empty()) return;
  LinkModel(Player.Upper, "tag_weapon", Weapon.Model);
  LinkModel(Weapon.Model, "tag_barrel", Weapon.Barrel);
  if (Weapon.FlashOn) LinkModel(Weapon.Model, "tag_flash", Weapon.Flash);
}

void LoadWeapon(const TLoadContext& Loading, Q3Player& Player, const std::string& Name) {
  TWeapon& Weapon = Player.Weapon;
  // With the name empty, HangWeapon only takes links away. That comes before the models are
  // emptied, since the links point at these same objects and would otherwise lead to empty models.
  // A name that is empty or not found ends with the hand empty.
  Weapon.Name.clear();
  HangWeapon(Player);
  Weapon.Model = TMD3Model{};
  Weapon.Barrel = TMD3Model{};
  Weapon.Flash = TMD3Model{};
  if (Name.empty()) return;
  const TLoadReport& Report = Loading.Report;
  const TFileScope Root(Loading, "");
  const std::optional<TWeaponInfo> Info = FindWeapon(Root.Files(), Name);
  if (!Info) {
    Report.Write("weapon " + Name + ": none in the data folder and the packs");
    return;
  }
  Weapon.Name = Info->Name;
  TLoadPlace At;
  // At is set before each read, so a failure can name the file. The failure is kept rather than
  // thrown at once: if the barrel is broken, the flash is not tried, but the weapon's model still
  // gets hung and reported on before the throw at the end.
  const std::optional<ELoadError> Failure = LoadFailure(At, [&] {
    const TFileScope Scope(Loading, WeaponFolder(Weapon.Name));
    std::optional<TShaderLibrary> Scripts;
    for (auto [Model, Part] : {std::pair{&Weapon.Model, ""}, std::pair{&Weapon.Barrel, "barrel"},
                               std::pair{&Weapon.Flash, "flash"}}) {
      const std::string File = WeaponModelName(Weapon.Name, Part);
      At = TLoadPlace{Scope.Asked(File), 0};
      LoadModelIn(*Model, Scope, File);
      WearShaderImages(*Model, Scope, Scripts);
    }
  });
  // What loaded is hung and drawn, as the parts of a player are.
  HangWeapon(Player);
  if (!HasTag(Player.Upper, "tag_weapon")) {
    const std::string Line = "weapon: " + Weapon.Name + " is not drawn, the torso has no tag_weapon";
    Report.Write(Line);
    Say(Line);
  }
  for (auto [Model, Tag, Part] : {std::tuple{&Weapon.Barrel, "tag_barrel", "barrel"},
                                  std::tuple{&Weapon.Flash, "tag_flash", "flash"}})
    if (!Model->FileName.empty() && !Weapon.Model.FileName.empty() && !HasTag(Weapon.Model, Tag))
      Report.Write("weapon " + Weapon.Name + ": the " + Part + " is not drawn, " + Weapon.Model.FileName + " has no " +
                 Tag);
  if (Failure) throw *Failure;
}

void LoadChosenWeapon(TScene& Scene, const TLoadContext& Loading) {
  const TViewerOptions& Options = Scene.ViewerOptions;
  if (Options.Weapon.empty()) return;
  // FlashOn is set before the load, because the HangWeapon inside it decides by this whether to
  // link the flash.
  Scene.Player.Weapon.FlashOn = Options.Flash;
  LoadWeapon(Loading, Scene.Player, Options.Weapon);
}

std::vector<std::string> WeaponNames(const TLoadContext& Loading) {
  const TFileScope Root(Loading, "");
  std::vector<std::string> Names;
  for (const TWeaponInfo& Weapon : ListWeapons(Root.Files())) Names.push_back(Weapon.Name);
  return Names;
}

TLoadFailures NextWeapon(TScene& Scene, const TLoadContext& Loading, int Direction, const TWindowContext& Context) {
  const std::vector<std::string> Names = WeaponNames(Loading);
  TWeapon& Weapon = Scene.Player.Weapon;
  // Place 0 is "no weapon", place I + 1 the list's weapon I.
  const auto Places = static_cast<std::ptrdiff_t>(Names.size()) + 1;
  std::ptrdiff_t Place = 0;
  for (std::size_t I = 0; I < Names.size(); ++I)
    if (!Weapon.Name.empty() && LowerCase(Names[I]) == LowerCase(Weapon.Name)) Place = static_cast<std::ptrdiff_t>(I) + 1;
  // C++ gives a negative remainder for a negative sum, so Places is added and the remainder taken
  // again. With three weapons Places is 4: from 0 a step of -1 gives -1, then 3, the last weapon;
  // from 3 a step of +1 gives 0, no weapon.
  Place = ((Place + Direction) % Places + Places) % Places;
  const std::string Name = Place == 0 ? std::string() : Names[static_cast<std::size_t>(Place - 1)];
  Say("weapon: " + (Name.empty() ? std::string("none") : Name));
  // The images are uploaded: the context must be current.
  if (!Context.RC) return {};
  ActivateContext(Context.DC, Context.RC);
  TLoadFailures Failures;
  try {
    LoadWeapon(Loading, Scene.Player, Name);
  } catch (const ELoadError& E) {
    Failures.push_back(E);
  }
  DeactivateContext();
  return Failures;
}

void ToggleFlash(TScene& Scene) {
  TWeapon& Weapon = Scene.Player.Weapon;
  Weapon.FlashOn = !Weapon.FlashOn;
  HangWeapon(Scene.Player);
  std::string Line = std::string("flash: ") + (Weapon.FlashOn ? "on" : "off");
  // The reasons are asked from the outside in: no weapon, no flash model, no tag for it; the first
  // that holds is printed. The switch stays on in each case and counts for the next weapon loaded.
  if (Weapon.FlashOn && Weapon.Name.empty())
    Line += " (no weapon is held)";
  else if (Weapon.FlashOn && Weapon.Flash.FileName.empty())
    Line += " (" + Weapon.Name + " has no flash)";
  else if (Weapon.FlashOn && !HasTag(Weapon.Model, "tag_flash"))
    Line += " (" + Weapon.Name + " has no tag_flash)";
  Say(Line);
}
