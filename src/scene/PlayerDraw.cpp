/*
 * Advances the player's key frames and draws its models in immediate mode. The step comes before
 * the draw: it settles each part's Anim, which the tag walk reads to place the children and the
 * mesh drawing reads to blend the vertices, so both show the same pose. From the tree walk down,
 * the models are only read.
 */
#include "PlayerDraw.h"

#include "Animation.h"
#include "glBMP.h"

#include <array>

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
  // Comes after the torso's own step, so that the weapon gets this step's frames and not the
  // previous ones.
  FollowTorso(Player);
}

void DrawPlayer(Q3Player& Player, float Time) {
  StepPlayer(Player, Time);
  DrawModelTree(Player.Lower);
}

void DrawModelTree(const TMD3Model& Model) {
  WalkTags(Model, [](const TTreePlace& Place) {
    if (!Place.Model) return true;
    // The place carries its whole chain of tags, so each model starts from the caller's matrix and
    // one pushed level is enough at any depth.
    glPushMatrix();
    MultiplyTags(Place);
    DrawMeshes(*Place.Model);
    glPopMatrix();
    return true;
  });
}

void DrawMeshes(const TMD3Model& Model) {
  if (OpenGL12::glActiveTextureARB) OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
  DrawMeshFrames(Model, Model.Anim.CurrentFrame, Model.Anim.NextFrame, BlendWeight(Model.Anim));
}

void DrawMeshFrames(const TMD3Model& Model, std::int32_t FromFrame, std::int32_t ToFrame, double Weight) {
  for (const TMesh& Mesh : Model.Meshes) {
    if (!Mesh.Valid) continue;
    const TKeyFrameBlend Blend(Mesh, FromFrame, ToFrame, Weight);
    if (const TGLBMP* Texture = Mesh.HasPicture ? TextureOf(Mesh) : nullptr) Texture->Bind();
    glEnable(GL_ALPHA_TEST);
    // Fragments with an alpha of 0.1 or less are dropped and leave no depth either.
    glAlphaFunc(GL_GREATER, 0.1f);
    for (const TMD3Triangle& Triangle : Mesh.Triangles) {
      glBegin(GL_TRIANGLES);
      for (std::int32_t K : Triangle.Vertex) {
        const TMD3TexCoord& C = Mesh.TexCoords[std::size_t(K)];
        const std::array<float, 3> N = Blend.Normal(std::size_t(K)), P = Blend.Position(std::size_t(K));
        glTexCoord2f(C.S, 1.0f - C.T);
        glNormal3f(N[0], N[1], N[2]);
        glVertex3f(P[0], P[1], P[2]);
      }
      glEnd();
    }
    glDisable(GL_ALPHA_TEST);
  }
}
