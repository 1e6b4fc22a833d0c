#include "kelvarin_main.h"

TForm1* Form1 = nullptr;

HDC WindowDC = nullptr;
HGLRC RenderContext = nullptr;
TVector ModelPos{};
TVector SceneRotation{};
float ModelYaw = 0;
float CurrentTime = 0;
std::int32_t FrameCount = 0;
std::string BaseCaption;
bool UseClipPlane = false;
bool UseStencil = false;
bool ShowRoom = false;
bool ShowMirrorSurface = false;
bool Wireframe = false;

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

TVector MakeVector(float x, float y, float z) { return TVector{x, y, z}; }

TForm1::TForm1() {
  Left = 192;
  Top = 110;
  Width = 808;
  Height = 634;
  SetCaption("Kelvarin - Beispielprogramm");
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnKeyPress = [this](TObject* Sender, char& Key) { FormKeyPress(Sender, Key); };
  OnResize = [this](TObject* Sender) { FormResize(Sender); };
  ApplicationEvents1 = std::make_unique<TApplicationEvents>();
  ApplicationEvents1->OnIdle = [this](TObject* Sender, bool& Done) { ApplicationEvents1Idle(Sender, Done); };
  FPSTimer = std::make_unique<TTimer>();
  FPSTimer->OnTimer = [this](TObject* Sender) { FPSTimerTimer(Sender); };
}

void TForm1::FormCreate(TObject*) {
  InitScene();
  BaseCaption = Caption();
  UseStencil = true;
  UseClipPlane = true;
  ShowRoom = true;
  ShowMirrorSurface = true;
}

void TForm1::FormKeyPress(TObject*, char& Key) {
  switch (Key) {
    case 'c': UseClipPlane = !UseClipPlane; break;
    case 'm': ShowMirrorSurface = !ShowMirrorSurface; break;
    case 'r': ShowRoom = !ShowRoom; break;
    case 's': UseStencil = !UseStencil; break;
    case 'w': Wireframe = !Wireframe; break;
    default: break;
  }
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
  SetCaption(BaseCaption + " [" + std::to_string(FrameCount) + "fps]");
  FrameCount = 0;
}

void TForm1::ApplicationEvents1Idle(TObject*, bool& Done) {
  // Without a context (start-up failed) there is nothing to draw; the loop
  // then waits for events instead of failing on every pass.
  if (!RenderContext) return;
  ActivateContext(WindowDC, RenderContext);
  RenderScene();
  SwapBuffers(WindowDC);
  DeactivateContext();
  ++FrameCount;
  CurrentTime = static_cast<float>(static_cast<long double>(GetTickCount()) / 1000.0L);
  Done = false;
  ApplyHeldKeys();
}

void ApplyHeldKeys() {
  if (KeyHeld(VK_LEFT)) Step(ModelPos.x, -PositionStep);
  if (KeyHeld(VK_RIGHT)) Step(ModelPos.x, PositionStep);
  if (KeyHeld(VK_UP)) Step(ModelPos.z, -PositionStep);
  if (KeyHeld(VK_DOWN)) Step(ModelPos.z, PositionStep);
  if (KeyHeld(VK_NEXT)) Step(SceneRotation.y, AngleStep);
  if (KeyHeld(VK_PRIOR)) Step(SceneRotation.y, -AngleStep);
  if (KeyHeld(VK_HOME)) Step(ModelYaw, AngleStep);
  if (KeyHeld(VK_END)) Step(ModelYaw, -AngleStep);
}

void InitScene() {
  WindowDC = GetDC(Form1->Handle());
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

  DeactivateContext();
  ModelPos = MakeVector(0, 0, 2);
  SceneRotation = MakeVector(0, 325, 0);
}

void RenderScene() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPolygonMode(GL_FRONT_AND_BACK, Wireframe ? GL_LINE : GL_FILL);
  glTranslatef(0, -4, -25);
  glRotatef(10, 1, 0, 0);
  glRotatef(SceneRotation.y, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}
