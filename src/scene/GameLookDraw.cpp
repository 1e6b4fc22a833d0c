#include "GameLookDraw.h"

#include "Animation.h"
#include "LookMatrix.h"
#include "PlayerDraw.h"
#include "PlayerPose.h"
#include "ShaderEval.h"
#include "Viewer.h"

#include <algorithm>
#include <cmath>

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

// The meshes to draw of one place of the walk along the tags, as the
// prepare step found what each wears: the three parts, and the weapon's
// model, barrel and flash where they hang; nothing below a model that is
// none of the player's.
bool Collect(const Q3Player& Player, const TGameLookState& Look, const TTreePlace& Place,
             std::vector<TEntry>& Entries) {
  if (!Place.Model) return true;
  const TMD3Model& Model = *Place.Model;
  const std::array<const TMD3Model*, 6> Parts = ModelsOf(Player);
  const std::size_t Part = static_cast<std::size_t>(std::find(Parts.begin(), Parts.end(), &Model) - Parts.begin());
  if (Part == Parts.size()) return false;
  const std::vector<TMeshLook>& Wears = Look.Meshes[Part];
  if (Wears.size() != Model.Meshes.size()) return true;  // not prepared: nothing to draw
  for (std::size_t I = 0; I < Model.Meshes.size(); ++I) {
    const TMesh& Mesh = Model.Meshes[I];
    const TMeshLook& Wear = Wears[I];
    if (!Mesh.Valid || !Wear.Resolved || Wear.Hidden) continue;
    TEntry Entry;
    Entry.Place = Place;
    Entry.Mesh = &Mesh;
    Entry.Wear = &Wear;
    Entry.Sort = ShaderSort(ShaderOf(Wear));
    Entries.push_back(Entry);
  }
  return true;
}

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
void DrawMesh(const TGameLookState& Look, const TEntry& Entry, const TMatrix& Part, const TDrawing& Drawing) {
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


}  // namespace

void DrawScenePlayer(const TScene& Scene, bool Reflected) {
  if (Scene.Look == TLook::Game)
    DrawGameLookPlayer(Scene, Reflected);
  else
    DrawModelTree(Scene.Player.Lower);
}

void DrawGameLookPlayer(const TScene& Scene, bool Reflected) {
  const Q3Player& Player = Scene.Player;
  const TGameLookState& Look = Scene.GameLook;
  const float Time = AnimationTime(Scene);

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
  WalkTags(Player.Lower, [&](const TTreePlace& Place) { return Collect(Player, Look, Place, Entries); });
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
