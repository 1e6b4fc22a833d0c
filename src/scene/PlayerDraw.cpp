#include "PlayerDraw.h"

#include "Animation.h"
#include "glBMP.h"

#include <algorithm>
#include <cmath>

void FollowTorso(Q3Player& Player) {
  // The weapon moves with the torso that holds it.
  TWeapon& Weapon = Player.Weapon;
  for (TMD3Model* Carried : {&Weapon.Model, &Weapon.Barrel, &Weapon.Flash})
    FollowFrames(Carried->Anim, Carried->Frames.size(), Player.Upper.Anim);
}

void StepPlayer(Q3Player& Player, float Time) {
  AdvanceFrame(Player.Lower.Anim, Time);
  AdvanceFrame(Player.Upper.Anim, Time);
  AdvanceFrame(Player.Head.Anim, Time);
  FollowTorso(Player);
}

void DrawPlayer(Q3Player& Player, float Time) {
  StepPlayer(Player, Time);
  DrawModelTree(Player.Lower);
}

std::array<GLfloat, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag) { return TagMatrix(Model, Tag, Model.Anim); }

std::array<GLfloat, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag, const TAnimState& State) {
  const std::size_t TagsPerFrame = Model.Links.size();
  const std::size_t TagFrames = Model.Tags.size() / TagsPerFrame;
  const TMD3Tag& From = Model.Tags[FrameIn(TagFrames, State.CurrentFrame) * TagsPerFrame + Tag];
  const TMD3Tag& To = Model.Tags[FrameIn(TagFrames, State.NextFrame) * TagsPerFrame + Tag];
  // The same weight as the meshes, so that the child stays joined to them.
  const double Weight = BlendWeight(State);
  auto Blend = [Weight](float A, float B) {
    return Weight == 0.0 ? double{A} : double{A} + (double{B} - double{A}) * Weight;
  };
  std::array<GLfloat, 16> M{};
  for (int Axis = 0; Axis < 3; ++Axis) {
    double V[3];
    for (int C = 0; C < 3; ++C) V[C] = Blend(From.Axis[Axis][C], To.Axis[Axis][C]);
    // Exporters scale the axes; the models are made to be placed by unit
    // axes. An axis of unit length within single precision is kept exactly,
    // and one of zero length is left as it is.
    const double Length = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
    const bool Unit = std::abs(Length - 1.0) <= 1e-6;
    for (int C = 0; C < 3; ++C)
      M[std::size_t(4 * Axis + C)] = static_cast<GLfloat>(Unit || !(Length > 0.0) ? V[C] : V[C] / Length);
  }
  for (int C = 0; C < 3; ++C) M[std::size_t(12 + C)] = static_cast<GLfloat>(Blend(From.Origin[C], To.Origin[C]));
  M[15] = 1.0f;
  return M;
}

void DrawModelTree(TMD3Model& Model) {
  DrawMeshes(Model);
  if (!HasTagFrames(Model)) return;
  for (std::size_t I = 0; I < Model.Links.size(); ++I) {
    TMD3Model* Child = Model.Links[I];
    if (!Child) continue;
    const std::array<GLfloat, 16> M = TagMatrix(Model, I);
    glPushMatrix();
    glMultMatrixf(M.data());
    DrawModelTree(*Child);
    glPopMatrix();
  }
}

void DrawMeshes(TMD3Model& Model) {
  if (OpenGL12::glActiveTextureARB) OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
  DrawMeshFrames(Model, Model.Anim.CurrentFrame, Model.Anim.NextFrame, BlendWeight(Model.Anim));
}

void DrawMeshFrames(TMD3Model& Model, std::int32_t FromFrame, std::int32_t ToFrame, double Weight) {
  const TNormalTable& Normals = NormalTable();
  for (TMesh& Mesh : Model.Meshes) {
    if (!Mesh.Valid) continue;
    const std::size_t V = static_cast<std::size_t>(Mesh.Header.NumVerts);
    const std::size_t Frames = Mesh.Vertices.size() / V;
    const std::size_t Base0 = FrameIn(Frames, FromFrame) * V, Base1 = FrameIn(Frames, ToFrame) * V;
    if (const TGLBMP* Texture = Mesh.HasPicture ? TextureOf(Mesh) : nullptr) Texture->Bind();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    for (const TMD3Triangle& Triangle : Mesh.Triangles) {
      glBegin(GL_TRIANGLES);
      for (std::int32_t K : Triangle.Vertex) {
        const TMD3Vertex& A = Mesh.Vertices[Base0 + std::size_t(K)];
        const TMD3Vertex& B = Mesh.Vertices[Base1 + std::size_t(K)];
        const float* NA = Normals[A.Normal[0]][A.Normal[1]].data();
        const float* NB = Normals[B.Normal[0]][B.Normal[1]].data();
        const TMD3TexCoord& C = Mesh.TexCoords[std::size_t(K)];
        auto Blend = [Weight](double From, double To) { return static_cast<float>(From + (To - From) * Weight); };
        glTexCoord2f(C.S, 1.0f - C.T);
        glNormal3f(Blend(NA[0], NB[0]), Blend(NA[1], NB[1]), Blend(NA[2], NB[2]));
        glVertex3f(Blend(A.Vertex[0] / 64.0, B.Vertex[0] / 64.0), Blend(A.Vertex[1] / 64.0, B.Vertex[1] / 64.0),
                   Blend(A.Vertex[2] / 64.0, B.Vertex[2] / 64.0));
      }
      glEnd();
    }
    glDisable(GL_ALPHA_TEST);
  }
}
