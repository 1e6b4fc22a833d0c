// The option table of the viewer: what the command line chose (the player,
// skin and rows, keys, level of detail, window size), and through
// AnimationRows.h the rows it may choose and their names. Needs neither GL
// nor SDL, so that the command line stands without them.
#pragma once

#include "AnimationRows.h"
#include "RunTime.h"

#include <cstdint>
#include <string>

// How the player is drawn: the seed look (its skin images, unlit, from both
// sides, as the program always drew it) or the game look (its shader
// scripts, lit on the CPU, culled as the games cull).
enum class TLook { Seed, Game };

// The program's own player folder, relative to the data folder.
inline constexpr char PlayerFolder[] = {'m', 'd', '3', PathSeparator, '\0'};

// A view as the camera line prints it: the scene's turn, the whole tilt
// and the distance, and, where the line names it, the orbit's centre and
// its lift (0 once framed on the player; 4, the start's, else).
struct TCameraView {
  float Turn = 325;
  float Tilt = 10;
  float Distance = 25;
  bool CentreGiven = false;
  float X = 0, Y = 0, Z = 0;
  float Lift = 4;
  bool operator==(const TCameraView&) const = default;
};

// A colour of 8 bits a channel.
struct TColour {
  std::uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TColour&) const = default;
};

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
  bool Info = false;         // --info: the overlay from the start
  bool FramePlayer = false;  // --frame-player: the camera framed on the player at the first frame
  bool Watch = false;        // --watch: the player read again when its files change
  // Where F12 writes its screenshots: the folder the program was started
  // in (before --data); empty: the working directory.
  std::string ScreenshotFolder;
  // The weapon in the hand (models/weapons2/NAME/, any case); empty: none.
  std::string Weapon;
  bool Flash = false;              // its muzzle flash on
  TLook Look = TLook::Seed;
  // --time: the pose at Time seconds from the start, and the animation and
  // shader clock held there, as the pause holds it.
  bool TimeHeld = false;
  double Time = 0;
  // --turn: the player's heading from the start (the yaw Home and End
  // change), in degrees.
  bool TurnChosen = false;
  float Turn = 0;
  // --camera: the view from the start.
  bool CameraChosen = false;
  TCameraView Camera;
  // --backdrop: no room and no mirror, the player alone before this colour.
  bool BackdropChosen = false;
  TColour Backdrop;
  // --explain: the pass of the frame to explain from the start, 1 to 6 (0:
  // none), as the key e reaches it.
  int Explain = 0;
};

// The player folder to load, ending in a path separator: the option's, or
// the program's own.
inline std::string ViewerPlayerFolder(const TViewerOptions& Options) {
  std::string Folder = Options.PlayerFolder;
  if (Folder.empty()) return ::PlayerFolder;
  if (Folder.back() != '/' && Folder.back() != PathSeparator) Folder += PathSeparator;
  return Folder;
}

// The player folder as the viewer's lines name it: '/' between its parts on
// every platform, as the load report names the files in it ("md3/").
inline std::string ShownPlayerFolder(const TViewerOptions& Options) {
  std::string Folder = ViewerPlayerFolder(Options);
  if constexpr (PathSeparator != '/')
    for (char& C : Folder)
      if (C == PathSeparator) C = '/';
  return Folder;
}
