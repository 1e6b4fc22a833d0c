#include "kelvarin_main.h"

#include "DataFolder.h"
#include "GameLook.h"
#include "ImageFiles.h"
#include "ImportMD3.h"
#include "InfoOverlay.h"
#include "Reload.h"
#include "Viewer.h"
#include "Weapon.h"
#include "WindowScreenshot.h"

#include <cstdio>

TForm1* Form1 = nullptr;

void ShowLoadFailure(const ELoadError& Failure) { Application.HandleException(Failure); }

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

TForm1::TForm1(const TViewerOptions& Options, std::unique_ptr<TLoadContext> Context, TDataFolder Folder)
    : Loading(Context ? std::move(Context) : std::make_unique<TLoadContext>()),
      DataFolder(std::move(Folder)),
      Scene(Options),
      InfoPanel(Loading->OnDisk(TextPanelFontFile), 14, TextPanelFontFile) {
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
  InitScene(Scene, *Loading, DataFolder, Handle(), WindowDC, RenderContext);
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
}

void TForm1::FormKeyPress(TObject*, char& Key) {
  switch (Key) {
    // Viewer: each switch says its new state.
    case 'c': Scene.UseClipPlane = !Scene.UseClipPlane; SaySwitch(Scene, Key); break;
    case 'm': Scene.ShowMirrorSurface = !Scene.ShowMirrorSurface; SaySwitch(Scene, Key); break;
    case 'r': Scene.ShowRoom = !Scene.ShowRoom; SaySwitch(Scene, Key); break;
    case 's': Scene.UseStencil = !Scene.UseStencil; SaySwitch(Scene, Key); break;
    case 'w': Scene.Wireframe = !Scene.Wireframe; SaySwitch(Scene, Key); break;
    case 'g': NextLook(Scene); break;  // the game look or the seed look
    case '\x1b': Close(); break;  // Viewer: Escape closes the window.
    default:  // Viewer: its keys, and what their loading met.
      for (const ELoadError& Failure : ViewerKeyPress(Scene, *Loading, Key, TWindowContext{WindowDC, RenderContext}))
        ShowLoadFailure(Failure);
      break;
  }
}

void TForm1::FormKeyDown(TObject*, std::uint16_t& Key, std::uint32_t) {
  if (Key == VK_F5)
    for (const ELoadError& Failure : ReloadPlayer(Scene, *Loading, TWindowContext{WindowDC, RenderContext}))
      ShowLoadFailure(Failure);
  if (Key == VK_F12) Scene.Viewer.ScreenshotWanted = true;  // written after the next frame is drawn
}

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
  RenderScene(Scene, *Loading, ShowLoadFailure);
  ShowBufferView(Scene);  // Viewer: the stencil or depth buffer in place of the picture, when chosen.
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
  // Viewer: --watch
  for (const ELoadError& Failure : ReloadIfChanged(Scene, *Loading, TWindowContext{WindowDC, RenderContext}, GetTickCount()))
    ShowLoadFailure(Failure);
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

void InitScene(TScene& Scene, TLoadContext& Loading, const TDataFolder& DataFolder, HWND Handle, HDC& WindowDC,
               HGLRC& RenderContext) {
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
  auto RoomTexture = [&](const std::string& Name) {
    auto Texture = std::make_unique<TGLBMP>();
    if (const std::optional<ELoadError> Failure = LoadFailure(TLoadPlace{Name, 0}, [&] {
          if (!LoadImageFile(Loading, *Texture, "", Name) && Texture->FailReason == "missing")
            std::fprintf(stderr, "kelvarin: %s\n", DataFolder.MissingTextureLine(Name).c_str());
        }))
      ShowLoadFailure(*Failure);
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
    LoadWatched(Scene, Loading, [&] {
      LoadPlayer(Loading, Scene.Player, ViewerPlayerFolder(Options), Options.Skin, Options.LevelOfDetail);
    });
  } catch (const ELoadError& E) {
    ShowLoadFailure(E);
  }
  SetAnimation(Scene.Player, static_cast<std::uint32_t>(Options.LegsRow));
  SetAnimation(Scene.Player, static_cast<std::uint32_t>(Options.TorsoRow));
  // The weapon in the hand, when one was chosen: a broken file is shown as
  // the player's are, and start-up goes on.
  try {
    LoadWatched(Scene, Loading, [&] { LoadChosenWeapon(Scene, Loading); });
  } catch (const ELoadError& E) {
    ShowLoadFailure(E);
  }

  DeactivateContext();
  Scene.ModelPos = MakeVector(0, 0, 2);
  Scene.SceneRotation = MakeVector(0, 325, 0);
}
