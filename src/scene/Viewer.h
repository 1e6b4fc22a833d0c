// The viewer around the scene: the chosen player, skin and animations, the
// pause, the camera offsets of the mouse and the buffer view chosen (shown
// by BufferView). The main
// form calls it at a few marked points and hands it the scene record and,
// where it needs one, the window's GL context; it never calls the form back.
// With no options and no new input it changes nothing of what the program
// shows.
#pragma once

#include "LoadContext.h"
#include "Scene.h"
#include "Forms.h"
#include "KeyTable.h"
#include "OpenGL12.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A line of the viewer's answer to a key, on stdout at once.
inline void Say(const std::string& Line) {
  std::printf("%s\n", Line.c_str());
  std::fflush(stdout);
}

// The window's GL context as the form hands it over, for work outside the
// frame (the skin change uploads its pictures); both null when start-up
// made none.
struct TWindowContext {
  HDC DC = nullptr;
  HGLRC RC = nullptr;
};

// Limits of the camera: its whole tilt (10 degrees at the start) and the
// wheel's distance (25 at the start). The eye orbits the mirror's foot;
// where a tilt or turn would take it through a wall, the floor or the
// ceiling, it is held RoomMargin inside the room, looking the same way.
inline constexpr float MaxTilt = 80;
inline constexpr float StartTilt = 10;
inline constexpr float StartDistance = 25;
inline constexpr float MinDistance = 5;
inline constexpr float MaxDistance = 29;
// The room: x -30 to 30, y 0 to 10, z 0 (the mirror wall) to 60.
inline constexpr double RoomMargin = 0.5;
inline constexpr double RoomLow[3] = {-30, 0, 0}, RoomHigh[3] = {30, 10, 60};
// Degrees per pixel dragged, units per wheel notch.
inline constexpr float DragDegreesPerPixel = 0.5f;
inline constexpr float WheelStep = 1.5f;
// The projection's vertical field of view (FormResize), in degrees.
inline constexpr double FieldOfView = 45.0;
// The animation's speed: halved and doubled between these.
inline constexpr float SlowestSpeed = 0.125f;
inline constexpr float FastestSpeed = 8.0f;

// The time given to the drawing of the player: exactly CurrentTime until a
// pause is used.
float AnimationTime(const TScene& Scene);

// The parts as this frame shows them: stepped by the animation clock, or,
// while the viewer holds the pose (--time, until Space resumes the clock),
// as the viewer set them; the weapon's models follow the torso either way.
void StepScenePlayer(TScene& Scene);
// The legs and the torso at the pose their rows reach Seconds from their
// first frames (PoseAt); the head, which plays no row, stays as it is.
void PosePlayerAt(Q3Player& Player, double Seconds);

// Start-up: connects the form's mouse events to the viewer of the scene,
// which must live as long as the form.
void AttachViewerMouse(TForm& Form, TScene& Scene);
// Start-up, before the keys of the command line: the overlay, the framing
// on the player and the pose held at --time that the options ask for.
void ApplyViewerOptions(TScene& Scene);

// The single steps, as the keys and the mouse use them.
void NextLegsAnimation(TScene& Scene, int Direction);  // +1 next, -1 previous
void NextTorsoAnimation(TScene& Scene, int Direction);
// The next or previous complete skin on all three parts; one line on
// stdout. A skin that fails to load gives way to the one worn before, and
// the load errors met are given.
TLoadFailures NextSkin(TScene& Scene, const TLoadContext& Loading, int Direction, const TWindowContext& Context);
void TogglePause(TScene& Scene);
// The pause without its line: the clock held where it stands (nothing when
// paused already), and let go on from there (nothing when running).
void HoldClock(TScene& Scene);
void ReleaseClock(TScene& Scene);
// One key frame on (+1) or back (-1), only while paused.
void StepKeyFrame(TScene& Scene, int Direction);
// Halves (Direction -1) or doubles (+1) the animation's speed, within its
// limits; the animation clock goes on from where it stands.
void ChangeSpeed(TScene& Scene, int Direction);
void ToggleInfo(TScene& Scene);
void NextHelpers(TScene& Scene);
// An option switch of the key table (c, s, r, m, w): whether it is on,
// its state as its line and the overlay say it ("clip plane: off"), and
// its key's step, which says the new state.
bool SwitchOn(const TScene& Scene, TSwitch Which);
std::string SwitchState(const TScene& Scene, TSwitch Which);
void ToggleSwitch(TScene& Scene, TSwitch Which);
void NextBufferView(TScene& Scene);
void NextPlace(TScene& Scene);
void DragCamera(TScene& Scene, int DeltaX, int DeltaY);
void MoveCameraNearer(TScene& Scene, float Units);
// Moves the orbit's centre in the view plane so that what lies at its
// depth follows the mouse: DeltaX, DeltaY window pixels (down positive) in
// a view ViewHeight pixels high.
void PanCamera(TScene& Scene, int DeltaX, int DeltaY, int ViewHeight);
void ResetCamera(TScene& Scene);
// Where the camera of a turn, whole tilt (degrees), distance, lift and
// orbit centre puts the eye, in room coordinates.
std::array<double, 3> EyeOf(float Turn, float Tilt, float Distance, float Lift = 4, TVector Centre = {});

// In the frame, at its start (the modelview the identity): the camera of
// the turn, tilt, distance and orbit centre, the eye held in the room.
// Without mouse input or framing these are the program's own calls.
void SetViewerCamera(const TScene& Scene);
// Framing on the player (z, --frame-player), in the update step of the
// frame that shows it, after the parts are stepped: the orbit's centre
// moves to the middle of the player's box in the pose this frame draws, and the distance fits the box in the
// viewport at any turn. Placement is the matrix that places the direct
// player in the room (column-major). One camera line on stdout.
void FrameOnPlayer(TScene& Scene, const double Placement[16]);
// The turn as the camera line prints it: wrapped into 0 to 360.
float WrappedTurn(float Turn);
// The turn the camera is drawn with: the scene's own until the camera is
// the viewer's (mouse, z, --camera), then wrapped as the camera line prints
// it, so that a printed view given back draws the very same picture.
float ViewTurn(const TScene& Scene);
// A number as the viewer's lines print it: as %g prints it where that
// reads back as the same float, else with the fewest more digits that do.
std::string ExactNumber(float Value);
// --camera: the view as the camera line printed it, placed as the mouse
// places a view (held in the room).
void ShowView(TScene& Scene, const TCameraView& View);
// h, in the frame after any framing: turns the player about its place so
// that it faces the eye (its heading, the yaw Home and End change). One
// line on stdout.
void FacePlayerToCamera(TScene& Scene);
// In the frame, after the camera's turn: when the mouse moved the camera and
// the eye would stand outside the room (or nearer a side than RoomMargin),
// shifts the scene so that the eye stands at the nearest place inside.
// Without mouse input it does nothing.
void HoldEyeInRoom(const TScene& Scene);
