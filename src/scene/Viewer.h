// The viewer around the scene: the chosen player, skin and animations, the
// pause, the camera offsets of the mouse and the buffer views. The main
// window calls it at a few marked points; with no options and no new input
// it changes nothing of what the program shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the command line chose; the defaults are the program's own.
struct TViewerOptions {
  std::string PlayerFolder;        // empty: "md3/" under the data folder
  std::string Skin = "default";
  std::int32_t LegsRow = 22;       // LEGS_IDLE
  std::int32_t TorsoRow = 11;      // TORSO_STAND
  std::string Keys;                // typed once before the first frame
  int LevelOfDetail = 0;           // 0, 1 or 2: lower_N.md3 ... where present
  // The window's outer frame, 808 x 634 by default; --size gives the client
  // area itself (SizeChosen).
  int ClientWidth = 808;
  int ClientHeight = 634;
  bool SizeChosen = false;
};

extern TViewerOptions ViewerOptions;

// The usual names of the animation rows 0 to 24, in the format's order.
extern const std::array<const char*, 25> AnimationNames;

// The row of a name in any case, or of a row number "0" to "24".
std::optional<std::int32_t> AnimationRowOf(std::string_view Text);

// ---------------------------------------------------------------- the viewer's state

// What the window shows after drawing: the picture, or one of the buffers
// that the mirror technique writes.
enum class TBufferView { Picture, Stencil, Depth };

struct TViewerState {
  std::string PlayerFolder;  // the folder loaded, ending in a path separator
  std::string Skin;          // the skin chosen last by k/K (also one that failed)
  std::string WornSkin;      // the skin the player wears; empty: the option's
  // The animation clock: CurrentTime less the time spent paused; held at
  // PausedAt while paused.
  bool Paused = false;
  float PausedAt = 0;
  float PausedFor = 0;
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
};

extern TViewerState Viewer;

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

class TForm;

// The player folder to load: the option's, or the program's own.
std::string ViewerPlayerFolder();
// The time given to the drawing of the player: exactly CurrentTime until a
// pause is used.
float AnimationTime();

// Start-up: connects the form's mouse events to the viewer.
void AttachViewerMouse(TForm& Form);
// Start-up, at the end of FormCreate: types the option's keys.
void TypeStartKeys();
// A typed character; the program's own letters are not the viewer's.
void ViewerKeyPress(char Key);
// After drawing, before the picture is read or shown: replaces the colour
// buffer by the chosen buffer view. Needs the context current.
void ShowBufferView();

// The single steps, as the keys and the mouse use them.
void NextLegsAnimation(int Direction);   // +1 next, -1 previous
void NextTorsoAnimation(int Direction);
void NextSkin(int Direction);
void TogglePause();
void StepKeyFrame();
void NextBufferView();
void NextPlace();
void DragCamera(int DeltaX, int DeltaY);
void MoveCameraNearer(float Units);
void ResetCamera();
// Where the camera of a turn, whole tilt (degrees) and distance puts the
// eye, in room coordinates.
std::array<double, 3> EyeOf(float Turn, float Tilt, float Distance);
// In the frame, after the camera's turn: when the mouse moved the camera and
// the eye would stand outside the room (or nearer a side than RoomMargin),
// shifts the scene so that the eye stands at the nearest place inside.
// Without mouse input it does nothing. Returns the eye's shift.
std::array<double, 3> HoldEyeInRoom();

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
// The rows that the legs and the torso step through, in order.
const std::vector<std::int32_t>& LegsRows();
const std::vector<std::int32_t>& TorsoRows();
