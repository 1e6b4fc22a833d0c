// The state of the scene in one record: the player and its placement, the
// camera's turn, the clock, the option switches, the room's textures, and
// the viewer's options and state. The main form owns one; every unit that
// draws or changes the scene is given it. A new record is a clean start.
#pragma once

#include "ExplainState.h"
#include "FileWatch.h"
#include "GameLookState.h"
#include "Player.h"
#include "ViewerOptions.h"
#include "glBMP.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TVector {
  float x, y, z;
};

inline TVector MakeVector(float x, float y, float z) { return TVector{x, y, z}; }

// What the window shows after drawing: the picture, or one of the buffers
// that the mirror technique writes.
enum class TBufferView { Picture, Stencil, Depth };

// What the helpers draw on the model, in the order x steps through them.
enum class THelpers { Off, Tags, TagsAndBoxes, Normals };

struct TViewerState {
  std::string Skin;          // the skin chosen last by k/K (also one that failed)
  std::string WornSkin;      // the skin the player wears; empty: the option's
  // The animation clock: from ClockFrom at CurrentTime ClockAt on it runs
  // at Speed (1/8 to 8; both anchors 0 and Speed 1: exactly CurrentTime);
  // held at PausedAt while paused.
  bool Paused = false;
  float PausedAt = 0;
  float ClockFrom = 0;
  float ClockAt = 0;
  float Speed = 1;
  // --time: the legs and the torso stand where the viewer put them (at
  // their rows' poses at that time, then where . and , step them, a row
  // chosen meanwhile at its first frame); the drawing does not step them by
  // the clock until Space resumes it.
  bool PoseHeld = false;
  // The camera's offsets from the start view: degrees added to its tilt,
  // units it stands nearer the mirror. Both 0 until the mouse moves it.
  float Tilt = 0;
  float Nearer = 0;
  // The distance the wheel chose (always StartDistance - Nearer). Where the
  // eye at this distance would stand outside the room, the frame moves it
  // back inside (HoldEyeInRoom), keeping the distance asked.
  float Distance = 25;
  // Set by the first drag or wheel notch, cleared by the start view: only
  // the mouse's camera is held inside the room; the program's own (and its
  // Page Up/Page Down turn) stays as it is.
  bool CameraMoved = false;
  TBufferView View = TBufferView::Picture;
  // The player's place among the viewer's preset places (0: the start).
  int Place = 0;
  bool Dragging = false;
  int DragX = 0, DragY = 0;
  // The camera line at the press that began a drag.
  std::string DragStartLine;
  // The orbit's centre in the room (the mirror's foot at the start) and how
  // far below the view's axis it is seen (4 at the start; 0 once framed on
  // the player, which it then sits in the middle of). A drag with the right
  // or middle button moves the centre in the view plane.
  TVector Centre{};
  float Lift = 4;
  bool Panning = false;
  // Framing on the player (z, --frame-player) waits for the next frame,
  // whose pose it fits.
  bool FramePending = false;
  // h: the player turned to face the camera in the next frame, after its
  // framing.
  bool FacePending = false;
  // The info overlay (i, --info) and the helpers drawn on the model (x).
  bool Info = false;
  THelpers Helpers = THelpers::Off;
  // The frame rate the caption shows last; -1 before its first second.
  std::int32_t FramesPerSecond = -1;
  // F12: the next frame drawn is written as kelvarin-NNNN.png.
  bool ScreenshotWanted = false;
  // The files the player was loaded from, for --watch and F5.
  TFileWatch Watch;
  // The failure of the last reading again ("md3/upper.md3: why"), shown in
  // the caption and the overlay until one works; empty otherwise.
  std::string ReloadFailed;
  // A reading again worked since the last frame: the next frame's prepare
  // step reads the game look's scripts and images again, and what fails
  // there is the reload's too (told without a box).
  bool ReloadFrame = false;
  // The buffer view's pixels, kept between frames: a view allocates only
  // when the size changes.
  std::vector<std::uint8_t> ViewGrey;
  std::vector<float> ViewDepth;
};

struct TScene {
  TScene() = default;
  explicit TScene(const TViewerOptions& Options) : ViewerOptions(Options), Look(Options.Look) {
    // --time: the clock stands at that time from the start, as paused there
    // (the pose of that time is set once the player is loaded:
    // ApplyViewerOptions).
    if (Options.TimeHeld) {
      Viewer.Paused = true;
      Viewer.PausedAt = static_cast<float>(Options.Time);
    }
  }
  // The player's links point inside the record: it stays where it is.
  TScene(const TScene&) = delete;
  TScene& operator=(const TScene&) = delete;

  Q3Player Player;
  TVector ModelPos{};
  float ModelYaw = 0;
  TVector SceneRotation{};
  // The clock in seconds, set after each frame, and the frames drawn since
  // the caption last showed their count.
  float CurrentTime = 0;
  std::int32_t FrameCount = 0;
  bool UseClipPlane = false;
  bool UseStencil = false;
  bool ShowRoom = false;
  bool ShowMirrorSurface = false;
  bool Wireframe = false;
  std::unique_ptr<TGLBMP> MirrorTexture;
  std::unique_ptr<TGLBMP> FloorTexture;
  std::unique_ptr<TGLBMP> WallTexture;
  TViewerOptions ViewerOptions;
  TViewerState Viewer;
  // How the player is drawn (g switches), and what the game look keeps.
  TLook Look = TLook::Seed;
  TGameLookState GameLook;
  // The frame explained (e, E, --explain).
  TExplainState Explain;
};

// The skin the player wears: the one k/K put on, else the option's.
inline const std::string& WornSkin(const TScene& Scene) {
  return Scene.Viewer.WornSkin.empty() ? Scene.ViewerOptions.Skin : Scene.Viewer.WornSkin;
}
