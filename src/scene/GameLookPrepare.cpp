#include "GameLookPrepare.h"

#include "DataFiles.h"
#include "ImageFiles.h"
#include "ImportMD3.h"
#include "KeyTable.h"
#include "LoadReport.h"
#include "PlayerPose.h"
#include "ShaderEval.h"
#include "Viewer.h"
#include "WeaponFiles.h"

#include <algorithm>
#include <optional>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

bool Usable(const TGLBMP* Texture) { return Texture && Texture->TextureID != 0; }

// The texture state, pushed for the preparing's span and popped however it
// ends.
struct TBindingKept {
  TBindingKept() { glPushAttrib(GL_TEXTURE_BIT); }
  ~TBindingKept() { glPopAttrib(); }
  TBindingKept(const TBindingKept&) = delete;
  TBindingKept& operator=(const TBindingKept&) = delete;
};

// ---------------------------------------------------------------- what a mesh wears

// Finds and uploads what a mesh wears; the folder whose names the lookups
// fall back on (the player's, the weapon's) is opened once per preparing,
// when something is to be found.
class TResolver {
public:
  // The images are decoded in Ahead's workers, made when there are some.
  TResolver(const TLoadContext& Loading, TGameLookState& Look, const std::string& Folder,
            std::optional<TLoadAhead>& Ahead, const TShowFailure& Show)
      : Loading_(Loading), Look_(Look), Folder_(Folder), Ahead_(Ahead), Show_(Show) {}

  // Path is what names the mesh's look (its skin line's path, a weapon
  // mesh's first shader record); SeedPicture says that the mesh's texture
  // is the seed look's picture of that very path.
  void Resolve(const TMesh& Mesh, const std::string& Path, bool SeedPicture, TMeshLook& Wear);
  // Hands the images that Resolve of the same mesh will read to the
  // workers; reads and reports nothing.
  void LookAhead(const TMesh& Mesh, const std::string& Path, bool SeedPicture);

private:
  const TFileScope& Scope() {
    if (!Scope_) Scope_.emplace(Loading_, Folder_);
    return *Scope_;
  }
  // The image of Path, found as Image finds it, for the workers, unless its
  // texture is made already.
  void ImageAhead(const std::string& Path, bool Clamp, bool NoMipmaps);
  // The texture of an image found as skin images are, sampled as asked;
  // each once (null: not found). Writes the image's load-report line.
  const TGLBMP* Image(const std::string& Path, bool Clamp, bool NoMipmaps);
  void WearShader(const TShader& Shader, TMeshLook& Wear);

  // What the texture of an image sampled so is kept as.
  std::string KeyOf(const std::string& Path, bool Clamp, bool NoMipmaps) const {
    return Folder_ + "|" + Path + (Clamp ? "|clamp" : "|repeat") + (NoMipmaps ? "|nomipmaps" : "|mipmaps");
  }

  const TLoadContext& Loading_;
  TGameLookState& Look_;
  std::string Folder_;
  std::optional<TFileScope> Scope_;
  std::optional<TFileScope> Quiet_;  // the look ahead's, which tells the watch nothing
  std::optional<TLoadAhead>& Ahead_;
  const TShowFailure& Show_;
};

void TResolver::ImageAhead(const std::string& Path, bool Clamp, bool NoMipmaps) {
  if (Look_.Textures.count(KeyOf(Path, Clamp, NoMipmaps))) return;
  if (!Quiet_) Quiet_.emplace(Loading_, Folder_, true);
  bool FromRoot = false;
  if (const std::optional<TDataFile> Found = FindNamedImage(*Quiet_, Path, FromRoot)) {
    if (!Ahead_) Ahead_.emplace();
    Ahead_->AddPicture(Quiet_->Files(), *Found);
  }
}

void TResolver::LookAhead(const TMesh& Mesh, const std::string& Named, bool SeedPicture) {
  const std::string Path = WithoutLeadingSlashes(Named);
  if (Path.empty() || LowerCase(Path) == "null") return;
  if (const TShader* Shader = Look_.Library.Find(ShaderNameOfSkinPath(Path))) {
    for (const TShaderStage& Stage : Shader->Stages)
      if (Stage.Image == TStageImage::Image || Stage.Image == TStageImage::Anim)
        for (const std::string& Image : Stage.Images) ImageAhead(Image, Stage.Clamp, Shader->NoMipmaps);
    return;
  }
  if (!(SeedPicture && Path == Named && Mesh.Picture)) ImageAhead(Path, false, false);
}

const TGLBMP* TResolver::Image(const std::string& Path, bool Clamp, bool NoMipmaps) {
  const std::string Key = KeyOf(Path, Clamp, NoMipmaps);
  if (const auto It = Look_.Textures.find(Key); It != Look_.Textures.end()) return It->second.get();
  std::unique_ptr<TGLBMP>& Texture = Look_.Textures[Key];
  const TFileScope& In = Scope();
  const std::string Name = LastPart(Path);
  bool FromRoot = false;
  const std::optional<TDataFile> Found = FindNamedImage(In, Path, FromRoot);
  if (!Found) return nullptr;
  Texture = std::make_unique<TGLBMP>();
  // A broken file is shown as start-up shows one (its report line is out);
  // the stage goes on without it.
  if (const std::optional<ELoadError> Failure = LoadFailure(TLoadPlace{In.Asked(Name), 0}, [&] {
        ReadFoundImage(*Texture, In, In.Asked(Name), FromRoot ? Path : Name, Found, Ahead_ ? &*Ahead_ : nullptr);
      })) {
    Texture->FreeImage();
    Show_(*Failure);
  }
  Texture->WrapS = Texture->WrapT = Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  Texture->SetFilter(NoMipmaps ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
  Texture->UploadTexture(true);
  return Texture.get();
}

void TResolver::WearShader(const TShader& Shader, TMeshLook& Wear) {
  // The shader's lines once, however many meshes wear it.
  const bool Report = Look_.Reported.insert(ShaderKey(Shader.Name)).second;
  const TLoadReport& Lines = Loading_.Report;
  if (Report) {
    Lines.Write(ShaderReportLine(Shader));
    if (const std::optional<std::string> Ignored = ShaderIgnoredLine(Shader)) Lines.Write(*Ignored);
  }
  for (std::size_t I = 0; I < Shader.Stages.size(); ++I) {
    const TShaderStage& Stage = Shader.Stages[I];
    TLookStage Drawn{I, {}};
    const std::string Instead = I == 0 ? "white is drawn in its place" : "the stage is left out";
    if (Stage.Image == TStageImage::None && Report)
      Lines.Write(ShaderStageLine(Shader, I, "no map, clampMap or animMap, " + Instead));
    if (Stage.Image == TStageImage::Image || Stage.Image == TStageImage::Anim) {
      for (const std::string& Path : Stage.Images) {
        const TGLBMP* Texture = Image(Path, Stage.Clamp, Shader.NoMipmaps);
        if (!Usable(Texture) && Report)
          Lines.Write(ShaderStageLine(Shader, I,
                                     "image " + Path + (Texture ? " is unreadable, " : " is missing, ") + Instead +
                                         (Stage.Image == TStageImage::Anim ? " in its turns" : "")));
        Drawn.Images.push_back(Texture);
      }
    }
    Wear.Stages.push_back(std::move(Drawn));
  }
  Wear.Shader = &Shader;
}

void TResolver::Resolve(const TMesh& Mesh, const std::string& Named, bool SeedPicture, TMeshLook& Wear) {
  Wear = TMeshLook{};
  Wear.Resolved = true;
  Wear.SkinPath = Named;
  Wear.SkinPicture = Mesh.Picture.get();
  const std::string Path = WithoutLeadingSlashes(Named);
  if (!Path.empty() && LowerCase(Path) == "null") {
    Wear.Hidden = true;
    return;
  }
  if (!Path.empty()) {
    if (const TShader* Shader = Look_.Library.Find(ShaderNameOfSkinPath(Path))) {
      WearShader(*Shader, Wear);
      Wear.Hidden = Shader->NoDraw;
      return;
    }
  }
  // The implicit shader: the image, lit; white where there is none.
  TShaderStage Stage;
  Stage.RGBGen.Kind = TRGBGenKind::LightingDiffuse;
  const TGLBMP* Texture = nullptr;
  if (!Path.empty()) {
    // The seed look's picture when it was read for this very path.
    const bool SeedRead = SeedPicture && Path == Named && Mesh.Picture;
    Texture = SeedRead ? TextureOf(Mesh) : Image(Path, false, false);
  }
  if (Usable(Texture)) {
    Stage.Image = TStageImage::Image;
    Stage.Images = {Path};
  } else {
    Stage.Image = TStageImage::White;
  }
  Wear.Implicit.Name = ShaderNameOfSkinPath(Path);
  Wear.Implicit.Stages.push_back(Stage);
  Wear.Stages.push_back(TLookStage{0, Usable(Texture) ? std::vector<const TGLBMP*>{Texture} : std::vector<const TGLBMP*>{}});
}


std::string LookPathOf(const TMesh& Mesh, bool OfWeapon) {
  // A weapon has no skin: each mesh's first shader record names its look
  // ('\' read as '/'); the seed look's picture is the record's image
  // where it found one.
  if (!OfWeapon) return Mesh.SkinPath;
  return Mesh.Shaders.empty() ? std::string() : ForwardSlashes(CharsToString(Mesh.Shaders[0].Name));
}

// The resolvers of the player's parts and of the weapon's models.
struct TResolvers {
  TResolver Player, Weapon;
};

// What the meshes of one place of the walk along the tags wear: the three
// parts, and the weapon's model, barrel and flash where they hang; nothing
// below a model that is none of the player's. Only a mesh whose look is
// not found yet, or whose skin changed, is looked at. Looking ahead, it
// only hands the images that those meshes will read to the workers.
bool Resolve(const Q3Player& Player, TGameLookState& Look, TResolvers& Resolvers, const TTreePlace& Place,
             bool LookingAhead) {
  if (!Place.Model) return true;
  const TMD3Model& Model = *Place.Model;
  const std::array<const TMD3Model*, 6> Parts = ModelsOf(Player);
  const std::size_t Part = static_cast<std::size_t>(std::find(Parts.begin(), Parts.end(), &Model) - Parts.begin());
  if (Part == Parts.size()) return false;
  const bool OfWeapon = Part >= 3;
  std::vector<TMeshLook>& Wears = Look.Meshes[Part];
  if (Wears.size() != Model.Meshes.size()) Wears.resize(Model.Meshes.size());
  for (std::size_t I = 0; I < Model.Meshes.size(); ++I) {
    const TMesh& Mesh = Model.Meshes[I];
    if (!Mesh.Valid) continue;
    const std::string Named = LookPathOf(Mesh, OfWeapon);
    const bool SeedPicture = Mesh.TexturePath == Named;
    TMeshLook& Wear = Wears[I];
    TResolver& Resolver = OfWeapon ? Resolvers.Weapon : Resolvers.Player;
    const bool Anew = !Wear.Resolved || Wear.SkinPath != Named || Wear.SkinPicture != Mesh.Picture.get();
    if (!Anew) continue;
    if (LookingAhead)
      Resolver.LookAhead(Mesh, Named, SeedPicture);
    else
      Resolver.Resolve(Mesh, Named, SeedPicture, Wear);
  }
  return true;
}

void LoadScripts(TGameLookState& Look, const TLoadContext& Loading) {
  Look.Loaded = true;
  const TFileScope Root(Loading, "");
  // What was read ahead is the workers' to finish, or dropped, here.
  const std::unique_ptr<TShaderScriptsAhead> Ahead = std::move(Look.ScriptsAhead);
  Look.Library.Load(Root.Files(), [&](const TDataFile& File) { return Root.NameOf(File); }, Ahead.get());
  for (const std::string& Line : Look.Library.ReportLines()) Loading.Report.Write(Line);
}


}  // namespace

std::unique_ptr<TShaderScriptsAhead> ReadScriptsAhead(const TLoadContext& Loading) {
  // Without a stack of its own the context's every scope reads the folder
  // anew: nothing read ahead could be taken.
  if (Loading.Files.Empty()) return nullptr;
  const TFileScope Root(Loading, "", true);
  auto Ahead = std::make_unique<TShaderScriptsAhead>(Root.Files(), [&](const TDataFile& File) { return Root.NameOf(File); });
  if (Ahead->Scripts() == 0) Ahead.reset();
  return Ahead;
}

TLook FirstFrameLook(const TViewerOptions& Options) {
  TLook Look = Options.Look;
  for (const char Key : Options.Keys) {
    int Direction = 1;
    const TKeyRow* Row = FindKey(TKeyKind::Typed, static_cast<unsigned char>(Key), Direction);
    if (Row && Row->Action == &TKeyActions::ChangeLook) Look = Look == TLook::Game ? TLook::Seed : TLook::Game;
  }
  return Look;
}

void ForgetGameLook(TGameLookState& Look) {
  // What the meshes wear points into the library and the textures: it goes
  // first.
  for (std::vector<TMeshLook>& Wears : Look.Meshes) Wears.clear();
  Look.Library = TShaderLibrary{};
  Look.ScriptsAhead.reset();
  Look.Textures.clear();
  Look.Reported.clear();
  Look.Loaded = false;
}

const char* LookName(TLook Look) { return Look == TLook::Game ? "game" : "seed"; }

void NextLook(TScene& Scene) {
  Scene.Look = Scene.Look == TLook::Game ? TLook::Seed : TLook::Game;
  Say(std::string("look: ") + LookName(Scene.Look));
}


void PrepareGameLook(TScene& Scene, TLoadContext& Loading, const TShowFailure& Show) {
  if (Scene.Look != TLook::Game) {
    // Scripts read ahead for a look that is not drawn: their workers are
    // stopped before the frame.
    Scene.GameLook.ScriptsAhead.reset();
    return;
  }
  Q3Player& Player = Scene.Player;
  TGameLookState& Look = Scene.GameLook;
  // What is read here (the scripts at the first preparing, the images of a
  // mesh looked at anew) is watched with the player's files.
  std::vector<std::string> Found;
  std::optional<TLoadContext::TRecording> Record;
  if (Scene.ViewerOptions.Watch) Record.emplace(Loading, Found);
  if (!Look.Loaded) LoadScripts(Look, Loading);
  // The images of every mesh looked at anew are decoded side by side
  // first, then read in the walk's order.
  std::optional<TLoadAhead> Ahead;
  // The uploads bind their textures: the frame finds the binding as the
  // last frame left it.
  const TBindingKept Kept;
  TResolvers Resolvers{{Loading, Look, ViewerPlayerFolder(Scene.ViewerOptions), Ahead, Show},
                       {Loading, Look, WeaponFolder(Player.Weapon.Name), Ahead, Show}};
  const auto ResolveAll = [&](bool LookingAhead) {
    WalkTags(Player.Lower, [&](const TTreePlace& Place) { return Resolve(Player, Look, Resolvers, Place, LookingAhead); });
  };
  try {
    ResolveAll(true);
  } catch (...) {
    // The walk that reads meets it again and reports it.
  }
  ResolveAll(false);
  Record.reset();
  if (!Found.empty()) Scene.Viewer.Watch.Add(Found);
}
