#include "MirrorScene.h"

#include "GameLookDraw.h"
#include "ModelHelpers.h"
#include "Viewer.h"

#include <iterator>

const GLdouble MirrorClipPlane[4] = {0.0, 0.0, -1.0, 0.0};

namespace {

// A texture without a picture (missing, rejected, or never created because
// start-up failed before) binds the default texture, which has no image:
// its surfaces are drawn untextured, not with whatever was bound last.
void BindTexture(const std::unique_ptr<TGLBMP>& Texture) {
  if (Texture && Texture->TextureID != 0)
    Texture->Bind();
  else
    glBindTexture(GL_TEXTURE_2D, 0);
}

struct TCorner {
  GLfloat S, T, X, Y, Z;
};

void SendQuads(const TCorner* Corners, std::size_t Count) {
  for (std::size_t I = 0; I < Count; ++I) {
    glTexCoord2f(Corners[I].S, Corners[I].T);
    glVertex3f(Corners[I].X, Corners[I].Y, Corners[I].Z);
  }
}

const TCorner MirrorCorners[] = {{0, 0, -5, 0, 0}, {1, 0, 5, 0, 0}, {1, 1, 5, 10, 0}, {0, 1, -5, 10, 0}};

const TCorner FloorCorners[] = {{0, 0, -30, 0, 0}, {5, 0, 30, 0, 0}, {5, 5, 30, 0, 60}, {0, 5, -30, 0, 60}};
const TCorner CeilingCorners[] = {{0, 0, -30, 10, 0}, {5, 0, 30, 10, 0}, {5, 5, 30, 10, 60}, {0, 5, -30, 10, 60}};

const TCorner WallCorners[] = {
    // back wall
    {0, 0, -30, 10, 60}, {4, 0, 30, 10, 60}, {4, -1, 30, 0, 60}, {0, -1, -30, 0, 60},
    // front wall, left piece
    {0, 0, -30, 10, 0}, {2, 0, -5, 10, 0}, {2, -1, -5, 0, 0}, {0, -1, -30, 0, 0},
    // front wall, right piece
    {0, 0, 5, 10, 0}, {2, 0, 30, 10, 0}, {2, -1, 30, 0, 0}, {0, -1, 5, 0, 0},
    // left wall
    {0, 0, -30, 10, 0}, {4, 0, -30, 10, 60}, {4, -1, -30, 0, 60}, {0, -1, -30, 0, 0},
    // right wall
    {0, 0, 30, 10, 0}, {4, 0, 30, 10, 60}, {4, -1, 30, 0, 60}, {0, -1, 30, 0, 0},
};

// The player's fixed turns take the model's axes to the room's: model +x
// to room -z, +y to -x, +z (up) to +y.
void PlacePlayer(const TScene& Scene) {
  glRotatef(Scene.ModelYaw, 0, 1, 0);
  glRotatef(90, -1, 0, 0);
  glRotatef(90, 0, 0, 1);
}

}  // namespace

void DrawMirror() {
  glBegin(GL_QUADS);
  SendQuads(MirrorCorners, std::size(MirrorCorners));
  glEnd();
}

void DrawRoom(const TScene& Scene) {
  BindTexture(Scene.FloorTexture);
  glBegin(GL_QUADS);
  glNormal3f(0, 1, 0);
  SendQuads(FloorCorners, std::size(FloorCorners));
  glNormal3f(0, -1, 0);
  SendQuads(CeilingCorners, std::size(CeilingCorners));
  glEnd();
  // The walls carry the ceiling's normal: no lighting, so it shows nowhere.
  BindTexture(Scene.WallTexture);
  glBegin(GL_QUADS);
  SendQuads(WallCorners, std::size(WallCorners));
  glEnd();
}

void PlaceDirectPlayer(const TScene& Scene) {
  glTranslatef(Scene.ModelPos.x, 2.35f, Scene.ModelPos.z);
  glScalef(0.1f, 0.1f, 0.1f);
  PlacePlayer(Scene);
}

namespace {

// --backdrop: no room, no mirror and so no reflection; the direct player
// alone before the colour, drawn as the room's frame draws it (in the
// colour the mirror's surface leaves current).
void DrawOnBackdrop(const TScene& Scene) {
  const TColour& C = Scene.ViewerOptions.Backdrop;
  glClearColor(C.R / 255.0f, C.G / 255.0f, C.B / 255.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColor4f(1, 1, 1, 0.45f);
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  PlaceDirectPlayer(Scene);
  DrawScenePlayer(Scene, false);
  DrawHelpers(Scene);
  glPopMatrix();
}

}  // namespace

void RenderScene(const TScene& Scene, TPassWatch* Watch) {
  // Camera and clear.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPolygonMode(GL_FRONT_AND_BACK, Scene.Wireframe ? GL_LINE : GL_FILL);
  // Viewer: the mouse's offsets and the orbit's centre; the very same
  // calls as ever until the camera moves. The mouse's camera stays inside
  // the room.
  SetViewerCamera(Scene);
  if (Scene.ViewerOptions.BackdropChosen) {  // Viewer: --backdrop, the player alone
    DrawOnBackdrop(Scene);
    return;
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Viewer: e, the frame explained: each pass told to the watch before it
  // draws and right after, and the frame ended after the pass it asks for.
  const auto Begins = [Watch](int Pass) {
    if (Watch) Watch->Begins(Pass);
  };
  const auto Ends = [Watch](int Pass) { return Watch && Watch->Drawn(Pass); };

  // The mirror quad into the stencil buffer as a mask of 1s; colour and
  // depth stay untouched.
  Begins(1);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  if (Scene.UseStencil) glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  DrawMirror();
  if (Ends(1)) return;
  Begins(2);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_EQUAL, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

  // The reflected world: scaled by -1 along z, inside the mask, and cut at
  // the mirror plane (given under the camera matrix alone: the world plane).
  if (Scene.UseClipPlane) glEnable(GL_CLIP_PLANE0);
  glClipPlane(GL_CLIP_PLANE0, MirrorClipPlane);
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  glTranslatef(Scene.ModelPos.x, 2.25f, -Scene.ModelPos.z);
  glScalef(0.1f, 0.1f, -0.1f);
  PlacePlayer(Scene);
  DrawScenePlayer(Scene, true);  // Viewer: in the look chosen, as the update step posed it
  if (Ends(2)) return;
  glPopMatrix();
  Begins(3);
  glPushMatrix();
  glScalef(1, 1, -1);
  if (Scene.ShowRoom) DrawRoom(Scene);
  if (Ends(3)) return;
  glPopMatrix();
  glDisable(GL_CLIP_PLANE0);
  glDisable(GL_STENCIL_TEST);

  // The translucent mirror surface: 45 % texture over the reflection. The
  // colour is never set back.
  Begins(4);
  if (Scene.ShowMirrorSurface) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.45f);
    BindTexture(Scene.MirrorTexture);
    DrawMirror();
  }
  if (Ends(4)) return;
  glDisable(GL_BLEND);

  // The direct world.
  Begins(5);
  if (Scene.ShowRoom) DrawRoom(Scene);
  if (Ends(5)) return;
  Begins(6);
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  PlaceDirectPlayer(Scene);
  DrawScenePlayer(Scene, false);  // Viewer: in the look chosen, as the update step posed it
  if (Ends(6)) return;
  DrawHelpers(Scene);  // Viewer: x; in the direct drawing only
  glPopMatrix();
}
