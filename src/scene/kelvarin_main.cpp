#include "kelvarin_main.h"

#include "DataFolder.h"
#include "GameLook.h"
#include "ImageFiles.h"
#include "ImportMD3.h"
#include "InfoOverlay.h"
#include "ModelHelpers.h"
#include "Reload.h"
#include "Viewer.h"
#include "Weapon.h"
#include "WindowScreenshot.h"

#include <cstdio>

TForm1* Form1 = nullptr;

const GLdouble MirrorClipPlane[4] = {0.0, 0.0, -1.0, 0.0};

namespace {

// The steps are held in extended precision: each change is formed from the
// stored single and the step in long double, then rounded back to single.
constexpr long double PositionStep = 0.025L;
constexpr long double AngleStep = 1.0L;

void Step(float& Value, long double Delta) { Value = static_cast<float>(static_cast<long double>(Value) + Delta); }

// Held means the down bit set and the rest of the high byte clear.
bool KeyHeld(int VirtualKey) {
  return (static_cast<std::uint16_t>(GetAsyncKeyState(VirtualKey)) >> 8) == 0x80;
}

}  // namespace

TForm1::TForm1(const TViewerOptions& Options) : Scene(Options) {
  Left = 192;
  Top = 110;
  // Viewer: the outer frame 808 x 634, or the client size chosen.
  Width = Options.ClientWidth;
  Height = Options.ClientHeight;
  KeepClientSize = Options.SizeChosen;
  SetCaption("Kelvarin - Beispielprogramm");
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnKeyPress = [this](TObject* Sender, char& Key) { FormKeyPress(Sender, Key); };
  OnKeyDown = [this](TObject* Sender, std::uint16_t& Key, std::uint32_t Shift) { FormKeyDown(Sender, Key, Shift); };
  OnResize = [this](TObject* Sender) { FormResize(Sender); };
  ApplicationEvents1 = std::make_unique<TApplicationEvents>();
  ApplicationEvents1->OnIdle = [this](TObject* Sender, bool& Done) { ApplicationEvents1Idle(Sender, Done); };
  FPSTimer = std::make_unique<TTimer>();
  FPSTimer->OnTimer = [this](TObject* Sender) { FPSTimerTimer(Sender); };
  AttachViewerMouse(*this, Scene);  // Viewer: the mouse turns, tilts and moves the camera.
}

void TForm1::FormCreate(TObject*) {
  InitScene(Scene, Handle(), WindowDC, RenderContext);
  BaseCaption = Caption();
  Scene.UseStencil = true;
  Scene.UseClipPlane = true;
  Scene.ShowRoom = true;
  Scene.ShowMirrorSurface = true;
  ApplyViewerOptions(Scene);  // Viewer: --info, --frame-player.
  // Viewer: the keys of the command line, before the first frame, as if
  // typed.
  for (char C : Scene.ViewerOptions.Keys) {
    char Key = C;
    FormKeyPress(this, Key);
  }
  StartExplanation(Scene);  // Viewer: --explain, after the keys have set the scene up
}

void TForm1::FormKeyPress(TObject*, char& Key) {
  PressKey(*this, TKeyKind::Typed, static_cast<unsigned char>(Key));
}

void TForm1::FormKeyDown(TObject*, std::uint16_t& Key, std::uint32_t) { PressKey(*this, TKeyKind::Function, Key); }

// The keys' actions: the viewer's steps on the scene, and the form's own.
TWindowContext TForm1::Context() const { return TWindowContext{WindowDC, RenderContext}; }
void TForm1::Toggle(const TKeyPress& Press) { ToggleSwitch(Scene, Press.Row.Switch); }
void TForm1::ChangeLook(const TKeyPress&) { NextLook(Scene); }
void TForm1::StepExplanation(const TKeyPress& Press) { ::StepExplanation(Scene, Press.Direction); }
void TForm1::StepLegs(const TKeyPress& Press) { NextLegsAnimation(Scene, Press.Direction); }
void TForm1::StepTorso(const TKeyPress& Press) { NextTorsoAnimation(Scene, Press.Direction); }
void TForm1::StepSkin(const TKeyPress& Press) { NextSkin(Scene, Press.Direction, Context()); }
void TForm1::PauseOrResume(const TKeyPress&) { TogglePause(Scene); }
void TForm1::StepKeyFrames(const TKeyPress& Press) { StepKeyFrame(Scene, Press.Direction); }
void TForm1::StepSpeed(const TKeyPress& Press) { ChangeSpeed(Scene, Press.Direction); }
void TForm1::ToggleInfo(const TKeyPress&) { ::ToggleInfo(Scene); }
void TForm1::StepHelpers(const TKeyPress&) { NextHelpers(Scene); }
void TForm1::FramePlayer(const TKeyPress&) { Scene.Viewer.FramePending = true; }  // framed in the next frame
void TForm1::FaceCamera(const TKeyPress&) { Scene.Viewer.FacePending = true; }  // turned in the next frame
void TForm1::ReadPlayerAgain(const TKeyPress&) { ReloadPlayer(Scene, Context()); }
void TForm1::TakeScreenshot(const TKeyPress&) { Scene.Viewer.ScreenshotWanted = true; }  // written after the next frame is drawn
void TForm1::StepBufferView(const TKeyPress&) { NextBufferView(Scene); }
void TForm1::StepPlace(const TKeyPress&) { NextPlace(Scene); }
void TForm1::StartView(const TKeyPress&) { ResetCamera(Scene); }
void TForm1::StepWeapon(const TKeyPress& Press) { NextWeapon(Scene, Press.Direction, Context()); }
void TForm1::ToggleFlash(const TKeyPress&) { ::ToggleFlash(Scene); }
void TForm1::CloseWindow(const TKeyPress&) { Close(); }  // as the window manager's close does

void TForm1::FormResize(TObject*) {
  if (!HandleAllocated() || !WindowDC || !RenderContext) return;
  ActivateContext(WindowDC, RenderContext);
  const int W = ClientWidth();
  const int H = ClientHeight();
  glViewport(0, 0, W, H);
  // A zero-height client covers no pixels; its ratio would be unusable, so
  // the projection stays as it was until the next resize.
  if (H != 0) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(static_cast<long double>(W) / static_cast<long double>(H)), 0.1, 1024.0);
  }
  DeactivateContext();
}

void TForm1::FPSTimerTimer(TObject*) {
  SetCaption(BaseCaption + " [" + std::to_string(Scene.FrameCount) + "fps]");
  Scene.Viewer.FramesPerSecond = Scene.FrameCount;  // Viewer: for the overlay.
  Scene.FrameCount = 0;
}

void TForm1::ApplicationEvents1Idle(TObject*, bool& Done) {
  // Without a context (start-up failed) there is nothing to draw; the loop
  // then waits for events instead of failing on every pass.
  if (!RenderContext) return;
  ActivateContext(WindowDC, RenderContext);
  RenderScene(Scene, Explanation.Watch(Scene));  // Viewer: up to the pass explained, when one is
  ShowBufferView(Scene);  // Viewer: the stencil or depth buffer in place of the picture, when chosen.
  Explanation.Draw(Scene, ClientWidth(), ClientHeight());  // Viewer: what the pass explained changed, and why
  // Viewer: the overlay over the finished frame, then F12's screenshot of it.
  DrawInfoOverlay(Scene, InfoPanel, ClientWidth(), ClientHeight());
  WriteAskedScreenshot(Scene, ClientWidth(), ClientHeight());
  if (AfterRenderScene) AfterRenderScene();
  SwapBuffers(WindowDC);
  DeactivateContext();
  ++Scene.FrameCount;
  Scene.CurrentTime = static_cast<float>(static_cast<long double>(GetTickCount()) / 1000.0L);
  Done = false;
  ApplyHeldKeys(Scene);
  ReloadIfChanged(Scene, TWindowContext{WindowDC, RenderContext}, GetTickCount());  // Viewer: --watch
}

void ApplyHeldKeys(TScene& Scene) {
  if (KeyHeld(VK_LEFT)) Step(Scene.ModelPos.x, -PositionStep);
  if (KeyHeld(VK_RIGHT)) Step(Scene.ModelPos.x, PositionStep);
  if (KeyHeld(VK_UP)) Step(Scene.ModelPos.z, -PositionStep);
  if (KeyHeld(VK_DOWN)) Step(Scene.ModelPos.z, PositionStep);
  if (KeyHeld(VK_NEXT)) Step(Scene.SceneRotation.y, AngleStep);
  if (KeyHeld(VK_PRIOR)) Step(Scene.SceneRotation.y, -AngleStep);
  if (KeyHeld(VK_HOME)) Step(Scene.ModelYaw, AngleStep);
  if (KeyHeld(VK_END)) Step(Scene.ModelYaw, -AngleStep);
}

void InitScene(TScene& Scene, HWND Handle, HDC& WindowDC, HGLRC& RenderContext) {
  WindowDC = GetDC(Handle);
  HPALETTE Palette = nullptr;
  RenderContext = CreateContext(WindowDC, opDoubleBuffered, 32, 24, 8, 0, 0, 0, Palette);
  ActivateContext(WindowDC, RenderContext);

  glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_TEXTURE_2D);

  // A bad file is shown with its name, and start-up goes on without it.
  auto RoomTexture = [](const std::string& Name) {
    auto Texture = std::make_unique<TGLBMP>();
    TLoadPlace At{Name, 0};
    try {
      if (!LoadImageFile(*Texture, "", Name, &At) && Texture->FailReason == "missing")
        std::fprintf(stderr, "kelvarin: %s\n", DataFolderInUse().MissingTextureLine(Name).c_str());
    } catch (const std::exception& E) {
      Application.HandleException(ELoadError(At, E.what()));
    }
    Texture->UploadTexture(false);
    return Texture;
  };
  Scene.MirrorTexture = RoomTexture(RoomTextureFiles[0]);
  Scene.FloorTexture = RoomTexture(RoomTextureFiles[1]);
  Scene.WallTexture = RoomTexture(RoomTextureFiles[2]);

  // Viewer: the chosen player, skin and rows (by default "md3/", "default",
  // 22 and 11).
  const TViewerOptions& Options = Scene.ViewerOptions;
  // Viewer: the files read are kept for --watch.
  try {
    LoadWatched(Scene, [&] { LoadPlayer(Scene.Player, ViewerPlayerFolder(Options), Options.Skin, Options.LevelOfDetail); });
  } catch (const ELoadError& E) {
    Application.HandleException(E);
  }
  SetAnimation(Scene.Player, static_cast<std::uint32_t>(Options.LegsRow));
  SetAnimation(Scene.Player, static_cast<std::uint32_t>(Options.TorsoRow));
  LoadWatched(Scene, [&] { LoadChosenWeapon(Scene); });  // The weapon in the hand, when one was chosen.

  DeactivateContext();
  Scene.ModelPos = MakeVector(0, 0, 2);
  Scene.SceneRotation = MakeVector(0, 325, 0);
}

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
void DrawOnBackdrop(TScene& Scene) {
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

void RenderScene(TScene& Scene, TPassWatch* Watch) {
  // Camera and clear.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPolygonMode(GL_FRONT_AND_BACK, Scene.Wireframe ? GL_LINE : GL_FILL);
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
  // Viewer: the mouse's offsets and the orbit's centre; the very same
  // calls as ever until the camera moves. The mouse's camera stays inside
  // the room.
  SetViewerCamera(Scene);
  NoteCamera(Scene);  // The game look: where the eye is.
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
  DrawScenePlayer(Scene, true);  // Viewer: CurrentTime until paused; in the look chosen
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
  DrawScenePlayer(Scene, false);  // Viewer: CurrentTime until paused; in the look chosen
  if (Ends(6)) return;
  DrawHelpers(Scene);  // Viewer: x; in the direct drawing only
  glPopMatrix();
}
