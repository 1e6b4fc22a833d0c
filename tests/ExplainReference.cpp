/*
 * One table of three boxes feeds two sides: it is encoded into the model, skin and picture files
 * of a player, and drawn straight from memory as the picture to compare with. ReferenceUpTo sets
 * the camera and runs the passes in order, calling back for the player with the placement already
 * on the modelview matrix; SeedPlayer and GamePlayer are the two ways to answer that call. Each
 * pass builds on the GL state and buffers the one before it left, so their order matters. The
 * drawing needs a current GL context and the scene's textures loaded; building the files needs
 * neither.
 */
#include "ExplainReference.h"

#include "SampleWriters.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using lookref::TRefMesh;
using sample::TMD3Layout;
using sample::TMD3MeshLayout;

namespace explainref {

namespace {

// ---------------------------------------------------------------- the fixture player

// A box from Low to High (model units), each face wound clockwise seen
// from outside, as MD3 files wind them.
TMD3MeshLayout Box(const std::string& Name, std::array<double, 3> L, std::array<double, 3> H) {
  TMD3MeshLayout M;
  M.Name = Name;
  M.NumFrames = 1;
  using TP = std::array<double, 3>;
  // The corners of each face run counter-clockwise seen from outside; the triangle indices below
  // take them backwards, which gives the clockwise winding. Rows match Normals by index.
  const TP Faces[6][4] = {
      {{H[0], L[1], L[2]}, {H[0], H[1], L[2]}, {H[0], H[1], H[2]}, {H[0], L[1], H[2]}},
      {{L[0], H[1], L[2]}, {L[0], L[1], L[2]}, {L[0], L[1], H[2]}, {L[0], H[1], H[2]}},
      {{H[0], H[1], L[2]}, {L[0], H[1], L[2]}, {L[0], H[1], H[2]}, {H[0], H[1], H[2]}},
      {{L[0], L[1], L[2]}, {H[0], L[1], L[2]}, {H[0], L[1], H[2]}, {L[0], L[1], H[2]}},
      {{L[0], L[1], H[2]}, {H[0], L[1], H[2]}, {H[0], H[1], H[2]}, {L[0], H[1], H[2]}},
      {{L[0], H[1], L[2]}, {H[0], H[1], L[2]}, {H[0], L[1], L[2]}, {L[0], L[1], L[2]}},
  };
  const TP Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int F = 0; F < 6; ++F) {
    const auto Base = static_cast<std::int32_t>(4 * F);
    const auto Packed = sample::PackNormal(Normals[F][0], Normals[F][1], Normals[F][2]);
    // Positions are stored in 1/64 units, so z = -22 becomes -1408, and SeedPlayer divides by 64
    // again. A coordinate of 512 or more would not fit the 16 bits.
    for (const TP& P : Faces[F])
      M.Vertices.push_back({static_cast<std::int16_t>(std::lround(P[0] * 64)), static_cast<std::int16_t>(std::lround(P[1] * 64)),
                            static_cast<std::int16_t>(std::lround(P[2] * 64)), {Packed[0], Packed[1]}});
    M.TexCoords.insert(M.TexCoords.end(), {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}});
    M.Triangles.push_back({Base, Base + 2, Base + 1});
    M.Triangles.push_back({Base, Base + 3, Base + 2});
  }
  // Four for each of the six faces: corners are not shared, since each face has its own normal and
  // texture coordinates.
  M.NumVerts = 24;
  return M;
}

// The legs below the model's origin, the torso on their tag_torso, the
// head on the torso's tag_head, one box each in a flat colour of its own.
struct TPart {
  const char* File;
  const char* Image;
  TMD3MeshLayout Mesh;
  std::array<std::uint8_t, 3> Colour;
};
const TPart Parts[3] = {
    {"lower", "legs.tga", Box("l_box", {-6, -4, -22}, {6, 4, 0}), {200, 60, 40}},
    {"upper", "torso.tga", Box("u_box", {-8, -5, 0}, {8, 5, 20}), {40, 170, 70}},
    {"head", "head.tga", Box("h_box", {-5, -5, 0}, {5, 5, 10}), {230, 210, 50}},
};
const char* const TagNames[2] = {"tag_torso", "tag_head"};
const float TagOrigins[2][3] = {{0, 0, 2}, {0, 0, 22}};

// The tag's matrix as glMultMatrixf takes it: unit axes, its origin.
std::array<GLfloat, 16> TagMatrix(int Tag) {
  // Column by column, so the origin stands in the last four values.
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, TagOrigins[Tag][0], TagOrigins[Tag][1], TagOrigins[Tag][2], 1};
}

// The room: floor, ceiling, the back wall, the front wall around the
// mirror, the side walls, each corner's texture coordinates and place.
void Room(const TScene& S) {
  using TCorner = std::array<GLfloat, 5>;
  // The texture coordinate goes first, because glVertex3f emits the corner with whatever
  // coordinate is current.
  const auto Send = [](std::initializer_list<TCorner> Corners) {
    for (const TCorner& C : Corners) {
      glTexCoord2f(C[0], C[1]);
      glVertex3f(C[2], C[3], C[4]);
    }
  };
  glBindTexture(GL_TEXTURE_2D, S.FloorTexture->TextureID);
  glBegin(GL_QUADS);
  glNormal3f(0, 1, 0);
  Send({{0, 0, -30, 0, 0}, {5, 0, 30, 0, 0}, {5, 5, 30, 0, 60}, {0, 5, -30, 0, 60}});
  glNormal3f(0, -1, 0);
  Send({{0, 0, -30, 10, 0}, {5, 0, 30, 10, 0}, {5, 5, 30, 10, 60}, {0, 5, -30, 10, 60}});
  glEnd();
  glBindTexture(GL_TEXTURE_2D, S.WallTexture->TextureID);
  glBegin(GL_QUADS);
  Send({{0, 0, -30, 10, 60}, {4, 0, 30, 10, 60}, {4, -1, 30, 0, 60}, {0, -1, -30, 0, 60}});
  // This quad and the next leave x from -5 to 5 open at z = 0, so the room drawn in pass 5 does
  // not cover the mirror.
  Send({{0, 0, -30, 10, 0}, {2, 0, -5, 10, 0}, {2, -1, -5, 0, 0}, {0, -1, -30, 0, 0}});
  Send({{0, 0, 5, 10, 0}, {2, 0, 30, 10, 0}, {2, -1, 30, 0, 0}, {0, -1, 5, 0, 0}});
  Send({{0, 0, -30, 10, 0}, {4, 0, -30, 10, 60}, {4, -1, -30, 0, 60}, {0, -1, -30, 0, 0}});
  Send({{0, 0, 30, 10, 0}, {4, 0, 30, 10, 60}, {4, -1, 30, 0, 60}, {0, -1, 30, 0, 0}});
  glEnd();
}

}  // namespace

std::map<std::string, TBytes> Images() {
  std::map<std::string, TBytes> Files;
  for (const TPart& P : Parts) {
    sample::TPicture Picture{8, 8, TBytes(8 * 8 * 3)};
    for (std::size_t I = 0; I < Picture.RGB.size(); I += 3) std::copy(P.Colour.begin(), P.Colour.end(), &Picture.RGB[I]);
    Files[P.Image] = sample::EncodeTGA(Picture);
  }
  return Files;
}

std::map<std::string, TBytes> PlayerFiles() {
  std::map<std::string, TBytes> Files = Images();
  for (int I = 0; I < 3; ++I) {
    TMD3Layout Model;
    Model.Meshes = {Parts[I].Mesh};
    if (I < 2) {
      sample::TMD3TagPose Tag;
      Tag.Name = TagNames[I];
      std::copy(std::begin(TagOrigins[I]), std::end(TagOrigins[I]), Tag.Origin);
      Model.Tags = {{Tag}};
    }
    Files[std::string(Parts[I].File) + ".md3"] = sample::EncodeMD3(Model);
    // For the legs this gives "l_box,models/players/box/legs.tga". The name before the comma must
    // be the mesh's name in the model.
    const std::string Line = Parts[I].Mesh.Name + ",models/players/box/" + Parts[I].Image + "\r\n";
    Files[std::string(Parts[I].File) + "_default.skin"] = TBytes(Line.begin(), Line.end());
  }
  return Files;
}

// ---------------------------------------------------------------- the reference

void SeedPlayer(lookref::TRefTextures& Textures) {
  glPushMatrix();
  for (int I = 0; I < 3; ++I) {
    // The matrices add up, as nothing is popped between parts: the torso sits at z = 2 and the
    // head at 2 + 22 = 24.
    if (I > 0) glMultMatrixf(TagMatrix(I - 1).data());
    const TMD3MeshLayout& Mesh = Parts[I].Mesh;
    glBindTexture(GL_TEXTURE_2D, Textures.Get(Parts[I].Image, false, true));
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    for (const auto& Triangle : Mesh.Triangles) {
      glBegin(GL_TRIANGLES);
      for (std::int32_t K : Triangle) {
        const TMD3MeshLayout::TVertex& V = Mesh.Vertices[std::size_t(K)];
        glTexCoord2f(Mesh.TexCoords[std::size_t(K)][0], 1.0f - Mesh.TexCoords[std::size_t(K)][1]);
        glVertex3f(float(V.X / 64.0), float(V.Y / 64.0), float(V.Z / 64.0));
      }
      glEnd();
    }
    glDisable(GL_ALPHA_TEST);
  }
  glPopMatrix();
}

void GamePlayer(const TScene& S, lookref::TRefTextures& Textures, bool Reflected) {
  std::vector<TRefMesh> Meshes;
  std::vector<std::array<GLfloat, 16>> Tags;
  for (int I = 0; I < 3; ++I) {
    // The list grows from part to part and each mesh copies it: none for the legs, one for the
    // torso, two for the head.
    if (I > 0) Tags.push_back(TagMatrix(I - 1));
    TRefMesh Mesh;
    Mesh.Mesh = Parts[I].Mesh;
    Mesh.Tags = Tags;
    Mesh.Stages = lookref::ImplicitStages(Parts[I].Image);
    Meshes.push_back(Mesh);
  }
  const lookref::TV Eye = lookref::EyeOfCamera(S.SceneRotation.y);
  // The heights must stay those ReferenceUpTo places the player at. For the reflection the stand
  // keeps its z and the eye moves to the other side of the mirror instead.
  const lookref::TV Stand{S.ModelPos.x, Reflected ? 2.25f : 2.35f, S.ModelPos.z};
  lookref::ReferencePlayer(Meshes, Textures, 0, Reflected, Stand, lookref::PlayerTurn(S.ModelYaw),
                           Reflected ? lookref::TV{Eye.X, Eye.Y, -Eye.Z} : Eye);
}

void ReferenceUpTo(int Last, const TScene& S, const std::function<void(bool Reflected)>& Player) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_MODELVIEW);
  // glPushAttrib does not save matrices, so the modelview is pushed on its own.
  glPushMatrix();
  glLoadIdentity();
  glPolygonMode(GL_FRONT_AND_BACK, S.Wireframe ? GL_LINE : GL_FILL);
  glTranslatef(0, -4, -25);
  glRotatef(10, 1, 0, 0);
  glRotatef(S.SceneRotation.y, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The passes run in a lambda so that an early return ends the drawing but still reaches the
  // restoring calls below.
  [&] {
    if (Last < 1) return;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (S.UseStencil) glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    // With the depth test off no depth is written either; otherwise the quad at the glass would
    // hide the reflection drawn behind it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    lookref::MirrorQuad();
    if (Last < 2) return;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    const GLdouble Behind[4] = {0, 0, -1, 0};
    if (S.UseClipPlane) glEnable(GL_CLIP_PLANE0);
    // GL fixes the plane with the modelview of this moment, so it must be given under the camera
    // alone, before the player's placement. It keeps -z >= 0: a point at z = -2 stays, one at z =
    // 2 is cut.
    glClipPlane(GL_CLIP_PLANE0, Behind);
    glPushMatrix();
    lookref::PlacePlayer(S.ModelPos.x, 2.25f, -S.ModelPos.z, -0.1f, S.ModelYaw);
    Player(true);
    glPopMatrix();
    if (Last < 3) return;
    glPushMatrix();
    // The room's z from 0 to 60 becomes 0 to -60, on the side the clip plane keeps.
    glScalef(1, 1, -1);
    if (S.ShowRoom) Room(S);
    glPopMatrix();
    if (Last < 4) return;
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_STENCIL_TEST);
    if (S.ShowMirrorSurface) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Over a value of 100, an opaque texel of 200 gives 0.45 * 200 + 0.55 * 100 = 145.
      glColor4f(1, 1, 1, 0.45f);
      glBindTexture(GL_TEXTURE_2D, S.MirrorTexture->TextureID);
      lookref::MirrorQuad();
      // The colour with alpha 0.45 stays current, so with blending left on the room would be mixed
      // in as well.
      glDisable(GL_BLEND);
    }
    if (Last < 5) return;
    if (S.ShowRoom) Room(S);
    if (Last < 6) return;
    glPushMatrix();
    lookref::PlacePlayer(S.ModelPos.x, 2.35f, S.ModelPos.z, 0.1f, S.ModelYaw);
    Player(false);
    glPopMatrix();
  }();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

}  // namespace explainref
