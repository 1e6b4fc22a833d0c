#include "GameLook.h"

#include "LookMatrix.h"
#include "DataFiles.h"
#include "ImportMD3.h"
#include "LoadReport.h"
#include "PlayerDraw.h"
#include "PlayerPose.h"
#include "ShaderEval.h"
#include "Viewer.h"
#include "WeaponFiles.h"

#include <algorithm>
#include <cmath>
#include <optional>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

// ---------------------------------------------------------------- GL state

// Everything the drawing changes, pushed for the drawing's span and popped
// however it ends: the enables (texture, blend, alpha test, culling), blend
// and alpha functions, depth function and mask, the culled side and front
// face, the bound texture and its environment, the current colour,
// normal and texture coordinate, and the client's vertex arrays.
class TStateSaved {
public:
  TStateSaved() {
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT |
                 GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  }
  ~TStateSaved() {
    glPopClientAttrib();
    glPopAttrib();
  }
  TStateSaved(const TStateSaved&) = delete;
  TStateSaved& operator=(const TStateSaved&) = delete;
};

GLenum BlendFactorGL(TBlendFactor Factor) {
  switch (Factor) {
    case TBlendFactor::Zero: return GL_ZERO;
    case TBlendFactor::One: return GL_ONE;
    case TBlendFactor::DstColor: return GL_DST_COLOR;
    case TBlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case TBlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case TBlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case TBlendFactor::DstAlpha: return GL_DST_ALPHA;
    case TBlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case TBlendFactor::SrcColor: return GL_SRC_COLOR;
    case TBlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case TBlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
  }
  return GL_ONE;
}

bool Usable(const TGLBMP* Texture) { return Texture && Texture->TextureID != 0; }

// ---------------------------------------------------------------- what a mesh wears

std::string WithoutLeadingSlashes(const std::string& Path) {
  const std::size_t First = Path.find_first_not_of('/');
  return First == std::string::npos ? std::string() : Path.substr(First);
}

// Finds and uploads what a mesh wears; the folder whose names the lookups
// fall back on (the player's, the weapon's) is opened once per frame, when
// something is to be found.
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

// ---------------------------------------------------------------- the drawing

// A mesh to draw: where it hangs (its model's place, with the tags from
// the legs to it) and what it wears.
struct TEntry {
  TTreePlace Place;
  const TMesh* Mesh = nullptr;
  const TMeshLook* Wear = nullptr;
  double Sort = 3;
};

const TShader& ShaderOf(const TMeshLook& Wear) { return Wear.Shader ? *Wear.Shader : Wear.Implicit; }

// The resolvers of the player's parts and of the weapon's models.
struct TResolvers {
  TResolver Player, Weapon;
};

// The meshes to draw of one place of the walk along the tags: the three
// parts, and the weapon's model, barrel and flash where they hang; nothing
// below a model that is none of the player's. Looking ahead, it only hands
// the images that the meshes to be looked at anew will read to the workers,
// and collects nothing.
bool Collect(const Q3Player& Player, TGameLookState& Look, TResolvers& Resolvers, const TTreePlace& Place,
             std::vector<TEntry>& Entries, bool LookingAhead) {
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
    // A weapon has no skin: each mesh's first shader record names its look
    // ('\' read as '/'); the seed look's picture is the record's image
    // where it found one.
    const std::string Named =
        OfWeapon ? (Mesh.Shaders.empty() ? std::string() : ForwardSlashes(CharsToString(Mesh.Shaders[0].Name)))
                 : Mesh.SkinPath;
    const bool SeedPicture = Mesh.TexturePath == Named;
    TMeshLook& Wear = Wears[I];
    TResolver& Resolver = OfWeapon ? Resolvers.Weapon : Resolvers.Player;
    const bool Anew = !Wear.Resolved || Wear.SkinPath != Named || Wear.SkinPicture != Mesh.Picture.get();
    if (LookingAhead) {
      if (Anew) Resolver.LookAhead(Mesh, Named, SeedPicture);
      continue;
    }
    if (Anew) Resolver.Resolve(Mesh, Named, SeedPicture, Wear);
    if (Wear.Hidden) continue;
    TEntry Entry;
    Entry.Place = Place;
    Entry.Mesh = &Mesh;
    Entry.Wear = &Wear;
    Entry.Sort = ShaderSort(ShaderOf(Wear));
    Entries.push_back(Entry);
  }
  return true;
}

// What one drawing shares: the clock, the light, the eye, the room's
// placement of the legs, and which side the mirror turned over.
struct TDrawing {
  double Time = 0;
  TVec3 Eye, Light;
  TMatrix Room = Identity;
  bool Reflected = false;
};

void SetCulling(TCull Cull, bool Reflected) {
  if (Cull == TCull::None) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  // The front faces are those that run counter-clockwise on the screen
  // (glFrontFace GL_CCW), the insides of a file's triangles; the mirror
  // turns them over.
  const bool CullFront = (Cull == TCull::Front) != Reflected;
  glCullFace(CullFront ? GL_FRONT : GL_BACK);
}

void SetStageState(const TShaderStage& Stage, const TGLBMP* Texture) {
  if (Texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texture->TextureID);
  } else {
    glDisable(GL_TEXTURE_2D);  // white: the colours alone
  }
  if (StageBlends(Stage)) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactorGL(Stage.BlendSource), BlendFactorGL(Stage.BlendDest));
  } else {
    glDisable(GL_BLEND);
  }
  switch (Stage.AlphaFunc) {
    case TAlphaFunc::None: glDisable(GL_ALPHA_TEST); break;
    case TAlphaFunc::GT0: glEnable(GL_ALPHA_TEST); glAlphaFunc(GL_GREATER, 0.0f); break;
    case TAlphaFunc::LT128: glEnable(GL_ALPHA_TEST); glAlphaFunc(GL_LESS, 0.5f); break;
    case TAlphaFunc::GE128: glEnable(GL_ALPHA_TEST); glAlphaFunc(GL_GEQUAL, 0.5f); break;
  }
  glDepthFunc(Stage.DepthFunc == TDepthFunc::Equal ? GL_EQUAL : GL_LEQUAL);
  glDepthMask(StageWritesDepth(Stage) ? GL_TRUE : GL_FALSE);
}

// One mesh, once per stage, at its part's placement Part (in the room).
void DrawMesh(TGameLookState& Look, const TEntry& Entry, const TMatrix& Part, const TDrawing& Drawing) {
  const TMesh& Mesh = *Entry.Mesh;
  const TAnimState& Anim = Entry.Place.Model->Anim;
  const TShader& Shader = ShaderOf(*Entry.Wear);
  const TKeyFrameBlend Blend(Mesh, Anim.CurrentFrame, Anim.NextFrame, BlendWeight(Anim));
  const std::size_t V = Blend.Vertices();
  Look.Positions.resize(3 * V);
  Look.Colours.resize(4 * V);
  Look.TexCoords.resize(2 * V);
  for (std::size_t K = 0; K < V; ++K) {
    const std::array<float, 3> P = Blend.Position(K);
    for (std::size_t C = 0; C < 3; ++C) Look.Positions[3 * K + C] = P[C];
  }
  auto Position = [&](std::size_t K) {
    return TVec3{Look.Positions[3 * K], Look.Positions[3 * K + 1], Look.Positions[3 * K + 2]};
  };
  // What the stages need of the room: normals for the lighting, vertices
  // for the view directions.
  bool NeedRoom = false;
  for (const TLookStage& Drawn : Entry.Wear->Stages) {
    const TShaderStage& S = Shader.Stages[Drawn.Index];
    NeedRoom = NeedRoom || S.RGBGen.Kind == TRGBGenKind::LightingDiffuse ||
               S.AlphaGen.Kind == TAlphaGenKind::LightingSpecular || S.TcGen.Kind == TTcGenKind::Environment;
  }
  if (NeedRoom) {
    Look.RoomPositions.resize(3 * V);
    Look.RoomNormals.resize(3 * V);
    Look.PartNormals.resize(3 * V);
    for (std::size_t K = 0; K < V; ++K) {
      // The current key frame's normal.
      const std::array<float, 3>& N = Blend.KeyNormal(K);
      const TVec3 Own{N[0], N[1], N[2]};
      const TVec3 InRoom = Unit(Turned(Part, Own));
      const TVec3 At = Point(Part, Position(K));
      for (auto [Buffer, Value] : {std::pair{&Look.PartNormals, Own}, std::pair{&Look.RoomNormals, InRoom},
                                   std::pair{&Look.RoomPositions, At}}) {
        (*Buffer)[3 * K] = Value.X, (*Buffer)[3 * K + 1] = Value.Y, (*Buffer)[3 * K + 2] = Value.Z;
      }
    }
  }
  auto Vec = [](const std::vector<double>& Buffer, std::size_t K) {
    return TVec3{Buffer[3 * K], Buffer[3 * K + 1], Buffer[3 * K + 2]};
  };
  glVertexPointer(3, GL_FLOAT, 0, Look.Positions.data());
  glColorPointer(4, GL_FLOAT, 0, Look.Colours.data());
  glTexCoordPointer(2, GL_FLOAT, 0, Look.TexCoords.data());
  SetCulling(Shader.Cull, Drawing.Reflected);
  const double Time = Drawing.Time;
  for (const TLookStage& Drawn : Entry.Wear->Stages) {
    const TShaderStage& Stage = Shader.Stages[Drawn.Index];
    // This frame's image; a missing one is white in the first stage and
    // leaves a later one out.
    const TGLBMP* Texture = nullptr;
    if (Stage.Image != TStageImage::White) {
      const std::size_t Which =
          Stage.Image == TStageImage::Anim ? AnimMapImage(Stage.AnimFrequency, Time, Drawn.Images.size()) : 0;
      if (Which < Drawn.Images.size() && Usable(Drawn.Images[Which])) Texture = Drawn.Images[Which];
      if (!Texture && Drawn.Index > 0) continue;
    }
    const bool Diffuse = Stage.RGBGen.Kind == TRGBGenKind::LightingDiffuse;
    const bool Specular = Stage.AlphaGen.Kind == TAlphaGenKind::LightingSpecular;
    for (std::size_t K = 0; K < V; ++K) {
      const double D = Diffuse ? LightingDiffuse(Vec(Look.RoomNormals, K), Drawing.Light) : 0;
      const double S = Specular ? LightingSpecular(Vec(Look.RoomNormals, K), Drawing.Light,
                                                   ViewDirection(Vec(Look.RoomPositions, K), Drawing.Eye))
                                : 0;
      const std::array<double, 3> RGB = RGBGenColour(Stage.RGBGen, Time, D);
      float* Colour = &Look.Colours[4 * K];
      Colour[0] = static_cast<float>(RGB[0]);
      Colour[1] = static_cast<float>(RGB[1]);
      Colour[2] = static_cast<float>(RGB[2]);
      Colour[3] = static_cast<float>(AlphaGenValue(Stage.AlphaGen, Time, S));
      const TMD3TexCoord& File = Mesh.TexCoords[K];
      TTexCoord Coord{File.S, File.T};
      if (Stage.TcGen.Kind == TTcGenKind::Environment) {
        // In the part's own axes: the view direction turned back.
        const TVec3 View = ViewDirection(Vec(Look.RoomPositions, K), Drawing.Eye);
        Coord = EnvironmentTexCoord(Vec(Look.PartNormals, K), Unit(TurnedBack(Part, View)));
      } else if (Stage.TcGen.Kind == TTcGenKind::Vector) {
        Coord = VectorTexCoord(Stage.TcGen, Position(K));
      }
      Coord = ApplyTcMods(Stage.TcMods, Coord, Time, Position(K));
      // t is 0 at the image's top in the file, sent flipped as always.
      Look.TexCoords[2 * K] = static_cast<float>(Coord.S);
      Look.TexCoords[2 * K + 1] = static_cast<float>(1.0 - Coord.T);
    }
    SetStageState(Stage, Texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * Mesh.Triangles.size()), GL_UNSIGNED_INT,
                   Mesh.Triangles.data());
  }
}

void LoadScripts(TGameLookState& Look, const TLoadContext& Loading) {
  Look.Loaded = true;
  const TFileScope Root(Loading, "");
  Look.Library.Load(Root.Files(), [&](const TDataFile& File) { return Root.NameOf(File); });
  for (const std::string& Line : Look.Library.ReportLines()) Loading.Report.Write(Line);
}

}  // namespace

void ForgetGameLook(TGameLookState& Look) {
  // What the meshes wear points into the library and the textures: it goes
  // first.
  for (std::vector<TMeshLook>& Wears : Look.Meshes) Wears.clear();
  Look.Library = TShaderLibrary{};
  Look.Textures.clear();
  Look.Reported.clear();
  Look.Loaded = false;
}

const char* LookName(TLook Look) { return Look == TLook::Game ? "game" : "seed"; }

void NextLook(TScene& Scene) {
  Scene.Look = Scene.Look == TLook::Game ? TLook::Seed : TLook::Game;
  Say(std::string("look: ") + LookName(Scene.Look));
}

void NoteCamera(TScene& Scene) {
  if (Scene.Look == TLook::Game) glGetDoublev(GL_MODELVIEW_MATRIX, Scene.GameLook.View.data());
}

void DrawScenePlayer(TScene& Scene, TLoadContext& Loading, bool Reflected, const TShowFailure& Show) {
  if (Scene.Look == TLook::Game)
    DrawGameLookPlayer(Scene, Loading, Reflected, Show);
  else {
    StepScenePlayer(Scene);
    DrawModelTree(Scene.Player.Lower);
  }
}

void DrawGameLookPlayer(TScene& Scene, TLoadContext& Loading, bool Reflected, const TShowFailure& Show) {
  Q3Player& Player = Scene.Player;
  TGameLookState& Look = Scene.GameLook;
  const float Time = AnimationTime(Scene);
  StepScenePlayer(Scene);

  // The room's placement of the legs: the modelview less the view, the
  // mirror's flip undone in the reflected drawing; the eye where the view
  // puts the origin, mirrored there.
  TDrawing Drawing;
  Drawing.Time = Time;
  Drawing.Reflected = Reflected;
  TMatrix Modelview{};
  glGetDoublev(GL_MODELVIEW_MATRIX, Modelview.data());
  const TMatrix ToRoom = AffineInverse(Look.View);
  Drawing.Room = Multiply(ToRoom, Modelview);
  Drawing.Eye = {ToRoom[12], ToRoom[13], ToRoom[14]};
  if (Reflected) {
    Drawing.Room = Unflipped(Drawing.Room);
    Drawing.Eye.Z = -Drawing.Eye.Z;
  }
  Drawing.Light = LightDirection(Drawing.Eye, {Drawing.Room[12], Drawing.Room[13], Drawing.Room[14]});

  const TStateSaved Saved;
  std::vector<TEntry> Entries;
  Entries.reserve(16);
  {
    // What is read here (the scripts at the first frame, the images of a
    // mesh looked at anew) is watched with the player's files.
    std::vector<std::string> Found;
    std::optional<TLoadContext::TRecording> Record;
    if (Scene.ViewerOptions.Watch) Record.emplace(Loading, Found);
    if (!Look.Loaded) LoadScripts(Look, Loading);
    // The images of every mesh looked at anew are decoded side by side
    // first, then read in the walk's order.
    std::optional<TLoadAhead> Ahead;
    TResolvers Resolvers{{Loading, Look, ViewerPlayerFolder(Scene.ViewerOptions), Ahead, Show},
                         {Loading, Look, WeaponFolder(Player.Weapon.Name), Ahead, Show}};
    const auto CollectAll = [&](bool LookingAhead) {
      WalkTags(Player.Lower, [&](const TTreePlace& Place) {
        return Collect(Player, Look, Resolvers, Place, Entries, LookingAhead);
      });
    };
    try {
      CollectAll(true);
    } catch (...) {
      // The walk that reads meets it again and reports it.
    }
    CollectAll(false);
    Record.reset();
    if (!Found.empty()) Scene.Viewer.Watch.Add(Found);
  }
  std::stable_sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) { return A.Sort < B.Sort; });

  if (OpenGL12::glActiveTextureARB) OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glFrontFace(GL_CCW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  for (const TEntry& Entry : Entries) {
    glPushMatrix();
    MultiplyTags(Entry.Place);
    DrawMesh(Look, Entry, Placed(Drawing.Room, Entry.Place), Drawing);
    glPopMatrix();
  }
}
