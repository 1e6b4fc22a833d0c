// The main window, its handlers and the frame loop, and start-up. The form
// owns the scene record, the load context and the window's GL context, and
// it shows every load error (Application.HandleException): those the
// actions of its keys return, those start-up meets, and those the prepare
// step of a frame meets. A frame is prepared (what it draws read where
// something changed), updated (the clock, the camera's keys) and drawn
// (MirrorScene), and the drawing reads no file.
#pragma once

#include "DataFolder.h"
#include "Explain.h"
#include "Forms.h"
#include "FramePasses.h"
#include "KeyTable.h"
#include "LoadContext.h"
#include "MirrorScene.h"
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
  // The viewer's options are those the command line chose; Loading is
  // what every file is read through (none: a context of its own, without
  // a stack, on the working directory), DataFolder where it was found.
  explicit TForm1(const TViewerOptions& Options = {}, std::unique_ptr<TLoadContext> Loading = nullptr,
                  TDataFolder DataFolder = {});

  std::unique_ptr<TApplicationEvents> ApplicationEvents1;
  std::unique_ptr<TTimer> FPSTimer;

  std::unique_ptr<TLoadContext> Loading;
  TDataFolder DataFolder;
  TScene Scene;
  // The window's contexts, made by start-up.
  HDC WindowDC = nullptr;
  HGLRC RenderContext = nullptr;
  // The caption without the frame rate.
  std::string BaseCaption;
  // The reload failure the caption shows (empty: none).
  std::string CaptionFailure;
  // Viewer: the info overlay's panel (its font is opened by the prepare
  // step of the first frame that shows it).
  TTextPanel InfoPanel;
  // Viewer: the frame explained (e, --explain): what it read of the frame,
  // and its drawing over it.
  TExplanation Explanation;
  // Called after each frame is drawn, before the buffers are swapped, when
  // set (the screenshot mode of the command line uses it).
  std::function<void()> AfterRenderScene;
  // Called after the buffers are swapped, when set: where that mode writes
  // its file, as no file is written while a frame is drawn.
  std::function<void()> AfterSwap;

  void FormCreate(TObject* Sender);
  // The typed keys and the function keys of the key table.
  void FormKeyPress(TObject* Sender, char& Key);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, std::uint32_t Shift);
  void FormResize(TObject* Sender);
  // A .pk3, a folder or an .md3 dropped on the window: opened as a bare
  // path of the command line opens (OpenDropped).
  void FormDropFile(TObject* Sender, const std::string& FileName);
  void FPSTimerTimer(TObject* Sender);
  void ApplicationEvents1Idle(TObject* Sender, bool& Done);

private:
  // The prepare step of a frame, before its update and its drawing.
  void PrepareFrame();
  TWindowContext Context() const;
  // The caption: the base, the frame rate once measured, a reload's failure.
  void ShowCaption();
  // What F5 and --watch met, told without a message box.
  void TellReloadFailures(const TLoadFailures& Failures);
  void TellReloadFailure(const ELoadError& Failure);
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

// How the form shows a load error: as the application shows any failure,
// on stderr and, where a box can be shown, in a message box.
void ShowLoadFailure(const ELoadError& Failure);

// The GL state of start-up, the clear colour aside: depth, stencil, shading
// and textures, as InitScene sets them (the contact sheet's cells too).
void SetStartGLState();

// Start-up: the context on the window Handle (WindowDC and RenderContext,
// left released), the GL state, the room's textures (a missing one named
// as DataFolder says), the player and the start values of the scene.
void InitScene(TScene& Scene, TLoadContext& Loading, const TDataFolder& DataFolder, HWND Handle, HDC& WindowDC,
               HGLRC& RenderContext);

// The held keys, polled once per frame.
void ApplyHeldKeys(TScene& Scene);
