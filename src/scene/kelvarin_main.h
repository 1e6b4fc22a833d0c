// The main window, its handlers and the frame loop; start-up; and the
// composition of each frame with the stencil mirror. The form owns the
// scene record and the window's GL context.
#pragma once

#include "Explain.h"
#include "Forms.h"
#include "FramePasses.h"
#include "KeyTable.h"
#include "OpenGL12.h"
#include "Scene.h"
#include "TextPanel.h"
#include "ViewerOptions.h"

#include <functional>
#include <memory>
#include <string>

struct TWindowContext;

// The form carries out the keys of the key table on its scene.
class TForm1 : public TForm, private TKeyActions {
public:
  // The viewer's options are those the command line chose.
  explicit TForm1(const TViewerOptions& Options = {});

  std::unique_ptr<TApplicationEvents> ApplicationEvents1;
  std::unique_ptr<TTimer> FPSTimer;

  TScene Scene;
  // The window's contexts, made by start-up.
  HDC WindowDC = nullptr;
  HGLRC RenderContext = nullptr;
  // The caption without the frame rate.
  std::string BaseCaption;
  // Viewer: the info overlay's panel (its font is opened when first shown).
  TTextPanel InfoPanel;
  // Viewer: the frame explained (e, --explain): what it read of the frame,
  // and its drawing over it.
  TExplanation Explanation;
  // Called after each frame is drawn, before the buffers are swapped, when
  // set (the screenshot mode of the command line uses it).
  std::function<void()> AfterRenderScene;

  void FormCreate(TObject* Sender);
  // The typed keys and the function keys of the key table.
  void FormKeyPress(TObject* Sender, char& Key);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, std::uint32_t Shift);
  void FormResize(TObject* Sender);
  void FPSTimerTimer(TObject* Sender);
  void ApplicationEvents1Idle(TObject* Sender, bool& Done);

private:
  TWindowContext Context() const;
  void Toggle(const TKeyPress& Press) override;
  void ChangeLook(const TKeyPress& Press) override;
  void StepExplanation(const TKeyPress& Press) override;
  void StepLegs(const TKeyPress& Press) override;
  void StepTorso(const TKeyPress& Press) override;
  void StepSkin(const TKeyPress& Press) override;
  void PauseOrResume(const TKeyPress& Press) override;
  void StepKeyFrames(const TKeyPress& Press) override;
  void StepSpeed(const TKeyPress& Press) override;
  void ToggleInfo(const TKeyPress& Press) override;
  void StepHelpers(const TKeyPress& Press) override;
  void FramePlayer(const TKeyPress& Press) override;
  void FaceCamera(const TKeyPress& Press) override;
  void ReadPlayerAgain(const TKeyPress& Press) override;
  void TakeScreenshot(const TKeyPress& Press) override;
  void StepBufferView(const TKeyPress& Press) override;
  void StepPlace(const TKeyPress& Press) override;
  void StartView(const TKeyPress& Press) override;
  void StepWeapon(const TKeyPress& Press) override;
  void ToggleFlash(const TKeyPress& Press) override;
  void CloseWindow(const TKeyPress& Press) override;
};

// The form of the framework's pattern: Application.CreateForm sets it.
extern TForm1* Form1;

// The plane z = 0 as a x + b y + c z + d >= 0, keeping z <= 0.
extern const GLdouble MirrorClipPlane[4];

// Start-up: the context on the window Handle (WindowDC and RenderContext,
// left released), the GL state, the room's textures, the player and the
// start values of the scene.
void InitScene(TScene& Scene, HWND Handle, HDC& WindowDC, HGLRC& RenderContext);

// The held keys, polled once per frame.
void ApplyHeldKeys(TScene& Scene);
// Draws one frame into the back buffer. A watch (the frame explained) is
// told of each pass (FramePasses.h) and may end the frame after one of
// them; without one the frame is drawn whole, as ever.
void RenderScene(TScene& Scene, TPassWatch* Watch = nullptr);
// The direct player's place in the room, multiplied onto the current
// matrix: its translation and scale, then its fixed turns.
void PlaceDirectPlayer(const TScene& Scene);
// The mirror quad in the plane z = 0.
void DrawMirror();
// Floor, ceiling and walls around the mirror.
void DrawRoom(const TScene& Scene);
