// The main window, its handlers and the frame loop; start-up; the scene
// state; and the composition of each frame with the stencil mirror.
#pragma once

#include "ImportMD3.h"
#include "glBMP.h"
#include "Forms.h"
#include "OpenGL12.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct TVector {
  float x, y, z;
};

TVector MakeVector(float x, float y, float z);

class TForm1 : public TForm {
public:
  TForm1();

  std::unique_ptr<TApplicationEvents> ApplicationEvents1;
  std::unique_ptr<TTimer> FPSTimer;

  void FormCreate(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);
  void FormResize(TObject* Sender);
  void FPSTimerTimer(TObject* Sender);
  void ApplicationEvents1Idle(TObject* Sender, bool& Done);
};

extern TForm1* Form1;

// Scene state.
extern HDC WindowDC;
extern HGLRC RenderContext;
extern std::unique_ptr<TGLBMP> MirrorTexture;
extern std::unique_ptr<TGLBMP> FloorTexture;
extern std::unique_ptr<TGLBMP> WallTexture;
extern Q3Player Player;
extern TVector ModelPos;
extern TVector SceneRotation;
extern float ModelYaw;
extern float CurrentTime;
extern std::int32_t FrameCount;
extern std::string BaseCaption;
extern bool UseClipPlane;
extern bool UseStencil;
extern bool ShowRoom;
extern bool ShowMirrorSurface;
extern bool Wireframe;

// The plane z = 0 as a x + b y + c z + d >= 0, keeping z <= 0.
extern const GLdouble MirrorClipPlane[4];

// The player's folder, relative to the working directory.
extern const std::string PlayerFolder;

// Start-up: context, GL state, textures, player, start values.
void InitScene();
// Called after each frame is drawn, before the buffers are swapped, when
// set (the screenshot mode of the command line uses it).
extern std::function<void()> AfterRenderScene;

// The held keys, polled once per frame.
void ApplyHeldKeys();
// Draws one frame into the back buffer.
void RenderScene();
// The mirror quad in the plane z = 0.
void DrawMirror();
// Floor, ceiling and walls around the mirror.
void DrawRoom();
