#include "FrameUpdate.h"

#include "MirrorScene.h"
#include "OpenGL12.h"
#include "Viewer.h"

void UpdateScene(TScene& Scene) {
  StepScenePlayer(Scene);  // Viewer: CurrentTime until paused
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Viewer: framing on the player (z, --frame-player) fits the pose this
  // frame draws, placed where the direct drawing places it.
  if (Scene.Viewer.FramePending) {
    glPushMatrix();
    PlaceDirectPlayer(Scene);
    GLdouble Placement[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, Placement);
    glPopMatrix();
    FrameOnPlayer(Scene, Placement);
  }
  if (Scene.Viewer.FacePending) FacePlayerToCamera(Scene);  // Viewer: h, after the framing
  // The game look: where the eye is, under the very camera the drawing
  // sets.
  if (Scene.Look == TLook::Game) {
    SetViewerCamera(Scene);
    glGetDoublev(GL_MODELVIEW_MATRIX, Scene.GameLook.View.data());
  }
}
