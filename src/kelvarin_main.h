// The main window, its handlers and the frame loop; start-up; the scene
// state; and the composition of each frame with the stencil mirror.
#pragma once

#include "platform/Forms.h"
#include "platform/OpenGL12.h"

#include <cstdint>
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

// Start-up: context, GL state, textures, player, start values.
void InitScene();
// The held keys, polled once per frame.
void ApplyHeldKeys();
// Draws one frame into the back buffer.
void RenderScene();
