// The viewer around the scene: the chosen player, skin and animations, the
// pause, the camera offsets of the mouse and the buffer views. The main
// form calls it at a few marked points and hands it the scene record and,
// where it needs one, the window's GL context; it never calls the form back.
// With no options and no new input it changes nothing of what the program
// shows.
#pragma once

#include "Scene.h"
#include "Forms.h"
#include "OpenGL12.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// The time given to the drawing of the player: exactly CurrentTime until a
// pause is used.
float AnimationTime(const TScene& Scene);

// Start-up: connects the form's mouse events to the viewer of the scene,
// which must live as long as the form.
void AttachViewerMouse(TForm& Form, TScene& Scene);
// A typed character; the program's own letters (and Escape) are not the
// viewer's.
void ViewerKeyPress(TScene& Scene, char Key, const TWindowContext& Context);
// After drawing, before the picture is read or shown: replaces the colour
// buffer by the chosen buffer view. Needs the context current.
void ShowBufferView(TScene& Scene);

// The single steps, as the keys and the mouse use them.
void NextLegsAnimation(TScene& Scene, int Direction);  // +1 next, -1 previous
void NextTorsoAnimation(TScene& Scene, int Direction);
void NextSkin(TScene& Scene, int Direction, const TWindowContext& Context);
void TogglePause(TScene& Scene);
void StepKeyFrame(TScene& Scene);
void NextBufferView(TScene& Scene);
void NextPlace(TScene& Scene);
void DragCamera(TScene& Scene, int DeltaX, int DeltaY);
void MoveCameraNearer(TScene& Scene, float Units);
void ResetCamera(TScene& Scene);
// Where the camera of a turn, whole tilt (degrees) and distance puts the
// eye, in room coordinates.
std::array<double, 3> EyeOf(float Turn, float Tilt, float Distance);
// In the frame, after the camera's turn: when the mouse moved the camera and
// the eye would stand outside the room (or nearer a side than RoomMargin),
// shifts the scene so that the eye stands at the nearest place inside.
// Without mouse input it does nothing.
void HoldEyeInRoom(const TScene& Scene);

// The skins in a folder that have all three skin files, alphabetically:
// ignoring ASCII case, ties in byte order.
std::vector<std::string> SkinsIn(const std::string& Folder);
// The skin a player lacking Skin wears instead: its first skin of SkinsIn;
// empty when it has Skin, or no skin at all.
std::string SkinInstead(const std::string& Folder, const std::string& Skin);
// What is wrong with a chosen player or skin, checked once the stack is
// built: a player folder (Shown as the user gave it) that holds none of
// lower.md3, upper.md3 and head.md3, or a chosen skin that the player
// lacks, as one line naming the option; empty when all is well.
std::string PlayerChoiceError(const std::string& Folder, const std::string& Shown, bool PlayerGiven,
                              const std::string& Skin, bool SkinGiven);
