#include "kelvarin_main.h"

#include "BufferView.h"
#include "DataFolder.h"
#include "FrameTrace.h"
#include "FrameUpdate.h"
#include "GameLook.h"
#include "ImageFiles.h"
#include "ImportMD3.h"
#include "InfoOverlay.h"
#include "OpenDropped.h"
#include "Reload.h"
#include "Viewer.h"
#include "Weapon.h"
#include "WindowScreenshot.h"

#include <cstdio>

TForm1* Form1 = nullptr;

void ShowLoadFailure(const ELoadError& Failure) { Application.HandleException(Failure); }

namespace {

void ShowLoadFailures(const TLoadFailures& Failures) {
  for (const ELoadError& Failure : Failures) ShowLoadFailure(Failure);
}

// What the loadings met since the frame before (start-up's, the game look's
// first frame, a reload, a skin or weapon key), in one line on stderr:
// nothing goes wrong silently. With --verbose the report tells it all.
void SayLoadProblems(const TScene& Scene, TLoadContext& Loading) {
  // In the game look a skin image that the mesh's shader stands in for is
  // no problem: the seed look alone would wear it.
  const auto Leave = [&](const TLoadSummary::TMet& Met) {
    if (Scene.Look != TLook::Game || !Scene.GameLook.Loaded) return false;
    if (Met.Kind != TLoadSummary::TKind::ImageMissing && Met.Kind != TLoadSummary::TKind::ImageUnreadable) return false;
    const std::string Image = LowerCase(LastPart(Met.Name));
    for (const TMD3Model* Model : {&Scene.Player.Lower, &Scene.Player.Upper, &Scene.Player.Head})
      for (const TMesh& Mesh : Model->Meshes) {
        const std::size_t Start = Mesh.SkinPath.find_first_not_of('/');
        if (Start == std::string::npos || LowerCase(LastPart(Mesh.SkinPath)) != Image) continue;
        if (Scene.GameLook.Library.Find(ShaderNameOfSkinPath(Mesh.SkinPath.substr(Start)))) return true;
      }
    return false;
  };
  const std::string Line = Loading.Report.Enabled ? std::string() : Loading.Summary.Line(Leave);
  Loading.Summary.Clear();
  if (Line.empty()) return;
  std::fprintf(stderr, "kelvarin: %s (-v or --check tells which)\n", Line.c_str());
  std::fflush(stderr);
}

}  // namespace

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
  OnDropFile = [this](TObject* Sender, const std::string& FileName) { FormDropFile(Sender, FileName); };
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
  StartExplanation(Scene);  // Viewer: --explain, after the keys have set the scene up
}

void TForm1::FormKeyPress(TObject*, char& Key) {
  PressKey(*this, TKeyKind::Typed, static_cast<unsigned char>(Key));
}

void TForm1::FormKeyDown(TObject*, std::uint16_t& Key, std::uint32_t) { PressKey(*this, TKeyKind::Function, Key); }

// The keys' actions: the viewer's steps on the scene, and the form's own;
// the load errors a step met are shown after the lines it printed.
TWindowContext TForm1::Context() const { return TWindowContext{WindowDC, RenderContext}; }
void TForm1::Toggle(const TKeyPress& Press) { ToggleSwitch(Scene, Press.Row.Switch); }
void TForm1::ChangeLook(const TKeyPress&) { NextLook(Scene); }
void TForm1::StepExplanation(const TKeyPress& Press) { ::StepExplanation(Scene, Press.Direction); }
void TForm1::StepLegs(const TKeyPress& Press) { NextLegsAnimation(Scene, Press.Direction); }
void TForm1::StepTorso(const TKeyPress& Press) { NextTorsoAnimation(Scene, Press.Direction); }
void TForm1::StepSkin(const TKeyPress& Press) { ShowLoadFailures(NextSkin(Scene, *Loading, Press.Direction, Context())); }
void TForm1::PauseOrResume(const TKeyPress&) { TogglePause(Scene); }
void TForm1::StepKeyFrames(const TKeyPress& Press) { StepKeyFrame(Scene, Press.Direction); }
void TForm1::StepSpeed(const TKeyPress& Press) { ChangeSpeed(Scene, Press.Direction); }
void TForm1::ToggleInfo(const TKeyPress&) { ::ToggleInfo(Scene); }
void TForm1::StepHelpers(const TKeyPress&) { NextHelpers(Scene); }
void TForm1::FramePlayer(const TKeyPress&) { Scene.Viewer.FramePending = true; }  // framed in the next frame
void TForm1::FaceCamera(const TKeyPress&) { Scene.Viewer.FacePending = true; }  // turned in the next frame
void TForm1::ReadPlayerAgain(const TKeyPress&) { TellReloadFailures(ReloadPlayer(Scene, *Loading, Context())); }
void TForm1::TakeScreenshot(const TKeyPress&) { Scene.Viewer.ScreenshotWanted = true; }  // written after the next frame is drawn
void TForm1::StepBufferView(const TKeyPress&) { NextBufferView(Scene); }
void TForm1::StepPlace(const TKeyPress&) { NextPlace(Scene); }
void TForm1::StartView(const TKeyPress&) { ResetCamera(Scene); }
void TForm1::StepWeapon(const TKeyPress& Press) {
  ShowLoadFailures(NextWeapon(Scene, *Loading, Press.Direction, Context()));
}
void TForm1::ToggleFlash(const TKeyPress&) { ::ToggleFlash(Scene); }
void TForm1::CloseWindow(const TKeyPress&) { Close(); }  // as the window manager's close does

// Told as F5's failure is, without a box: the player stays as it was, and
// the caption and the overlay say why until a reading works.
void TForm1::FormDropFile(TObject*, const std::string& FileName) {
  TellReloadFailures(OpenDroppedFile(FileName, Scene, Loading, Context()));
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
  Scene.Viewer.FramesPerSecond = Scene.FrameCount;  // Viewer: for the overlay.
  Scene.FrameCount = 0;
  ShowCaption();
}

void TForm1::ShowCaption() {
  std::string Text = BaseCaption;
  if (Scene.Viewer.FramesPerSecond >= 0) Text += " [" + std::to_string(Scene.Viewer.FramesPerSecond) + "fps]";
  // Viewer: a failed reading again, until one works.
  if (!Scene.Viewer.ReloadFailed.empty()) Text += " - reload failed: " + Scene.Viewer.ReloadFailed;
  SetCaption(Text);
}

// A reading again that fails (F5, --watch) stops nobody: its line goes to
// stderr as a shown failure's does, the caption and the overlay tell why
// until a reading again works, and no box waits for a click while the
// artist goes on saving.
void TForm1::TellReloadFailures(const TLoadFailures& Failures) {
  for (const ELoadError& Failure : Failures) TellReloadFailure(Failure);
  if (Failures.empty() && CaptionFailure != Scene.Viewer.ReloadFailed) ShowCaption();
  CaptionFailure = Scene.Viewer.ReloadFailed;
}

void TForm1::TellReloadFailure(const ELoadError& Failure) {
  std::fprintf(stderr, "%s: %s\n", Application.Title.c_str(), Failure.what());
  std::fflush(stderr);
  Scene.Viewer.ReloadFailed = Failure.what();
  CaptionFailure = Scene.Viewer.ReloadFailed;
  ShowCaption();
}

void TForm1::PrepareFrame() {
  // The game look's scripts and what each mesh wears, when the look, the
  // player, a skin or the weapon changed or the player was read again; a
  // file that fails is shown at once, and the frame goes on without it.
  // After a reading again (F5, --watch, a drop) it is told as the reload's
  // failures are, without a box.
  PrepareGameLook(Scene, *Loading, [this](const ELoadError& Failure) {
    if (Scene.Viewer.ReloadFrame)
      TellReloadFailure(Failure);
    else
      ShowLoadFailure(Failure);
  });
  Scene.Viewer.ReloadFrame = false;
  if (Scene.Viewer.Info) InfoPanel.FontReady();  // Viewer: the overlay's font, read once
  Explanation.Prepare(Scene);  // Viewer: the caption's font, read once
}

void TForm1::ApplicationEvents1Idle(TObject*, bool& Done) {
  // Without a context (start-up failed) there is nothing to draw; the loop
  // then waits for events instead of failing on every pass.
  if (!RenderContext) return;
  ActivateContext(WindowDC, RenderContext);
  // Load, prepare, update, draw: what the frame draws is read before it
  // (and only where something changed), the clock steps, then the frame is
  // drawn of the scene as it stands, reading nothing.
  PrepareFrame();
  UpdateScene(Scene);
  MarkFrameDrawing();
  RenderScene(Scene, Explanation.Watch(Scene));  // Viewer: up to the pass explained, when one is
  ShowBufferView(Scene);  // Viewer: the stencil or depth buffer in place of the picture, when chosen.
  Explanation.Draw(Scene, ClientWidth(), ClientHeight());  // Viewer: what the pass explained changed, and why
  // Viewer: the overlay over the finished frame, then F12's screenshot of
  // it (written after the swap).
  DrawInfoOverlay(Scene, InfoPanel, ClientWidth(), ClientHeight());
  const TAskedScreenshot Shot = TakeAskedScreenshot(Scene, ClientWidth(), ClientHeight());
  if (AfterRenderScene) AfterRenderScene();
  SwapBuffers(WindowDC);
  MarkFrameSwapped();
  DeactivateContext();
  SayLoadProblems(Scene, *Loading);  // Viewer: what the loading met, without -v
  WriteAskedScreenshot(Scene, Shot);
  if (AfterSwap) AfterSwap();
  ++Scene.FrameCount;
  Scene.CurrentTime = static_cast<float>(static_cast<long double>(GetTickCount()) / 1000.0L);
  Done = false;
  ApplyHeldKeys(Scene);
  TellReloadFailures(ReloadIfChanged(Scene, *Loading, Context(), GetTickCount()));  // Viewer: --watch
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

void SetStartGLState() {
  glClearDepth(1.0);
  glClearStencil(0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_TEXTURE_2D);
}

void InitScene(TScene& Scene, TLoadContext& Loading, const TDataFolder& DataFolder, HWND Handle, HDC& WindowDC,
               HGLRC& RenderContext) {
  WindowDC = GetDC(Handle);
  HPALETTE Palette = nullptr;
  RenderContext = CreateContext(WindowDC, opDoubleBuffered, 32, 24, 8, 0, 0, 0, Palette);
  ActivateContext(WindowDC, RenderContext);

  glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
  SetStartGLState();

  // In the game look, the stack's scripts are read and parsed on worker
  // threads while the room and the player load; the first frame's
  // preparing builds the library of them.
  if (FirstFrameLook(Scene.ViewerOptions) == TLook::Game) Scene.GameLook.ScriptsAhead = ReadScriptsAhead(Loading);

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
