// The program's keys and mouse gestures, one row each: the key, its line of
// help and what it does. --help, the man page's KEYS, the form's dispatch
// and the switches' names (in the lines they print and in the overlay) all
// come from this table, so none of them can forget a key or name one the
// program lacks. It needs neither GL nor SDL, so that the command line
// stands without them: an action is a pointer to a member of TKeyActions,
// which the main form implements; a pointer to a pure virtual member links
// without a definition.
#pragma once

#include "WinApi.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>

// What reports a key: a typed character (FormKeyPress; only the characters
// of the table count, in their case), a function key (FormKeyDown), a key
// held down (polled once per drawn frame by ApplyHeldKeys), or the mouse
// (the viewer's mouse handlers).
enum class TKeyKind { Typed, Function, Held, Mouse };

// The switches of the technique's steps, each a key of its own.
enum class TSwitch { None, ClipPlane, StencilTest, Room, MirrorSurface, Wireframe };

struct TKeyRow;

// A key as its action sees it: its row, and its direction, +1, or -1 for
// the key of a pair that steps back (L, "," and "[" beside l, "." and "]").
struct TKeyPress {
  const TKeyRow& Row;
  int Direction;
};

// What the keys do; the main form carries it out on its scene.
class TKeyActions {
public:
  virtual ~TKeyActions() = default;
  virtual void Toggle(const TKeyPress& Press) = 0;  // the row's switch
  virtual void ChangeLook(const TKeyPress& Press) = 0;
  virtual void StepExplanation(const TKeyPress& Press) = 0;
  virtual void StepLegs(const TKeyPress& Press) = 0;
  virtual void StepTorso(const TKeyPress& Press) = 0;
  virtual void StepSkin(const TKeyPress& Press) = 0;
  virtual void PauseOrResume(const TKeyPress& Press) = 0;
  virtual void StepKeyFrames(const TKeyPress& Press) = 0;
  virtual void StepSpeed(const TKeyPress& Press) = 0;
  virtual void ToggleInfo(const TKeyPress& Press) = 0;
  virtual void StepHelpers(const TKeyPress& Press) = 0;
  virtual void FramePlayer(const TKeyPress& Press) = 0;
  virtual void FaceCamera(const TKeyPress& Press) = 0;
  virtual void ReadPlayerAgain(const TKeyPress& Press) = 0;
  virtual void TakeScreenshot(const TKeyPress& Press) = 0;
  virtual void StepBufferView(const TKeyPress& Press) = 0;
  virtual void StepPlace(const TKeyPress& Press) = 0;
  virtual void StartView(const TKeyPress& Press) = 0;
  virtual void StepWeapon(const TKeyPress& Press) = 0;
  virtual void ToggleFlash(const TKeyPress& Press) = 0;
  virtual void CloseWindow(const TKeyPress& Press) = 0;
};

using TKeyAction = void (TKeyActions::*)(const TKeyPress& Press);

struct TKey {
  int Code = 0;                // typed: the character; else the virtual key; 0: no key
  const char* Name = nullptr;  // as the help names it; null: the character itself
  int Direction = 1;           // handed to the action
};

struct TKeyRow {
  TKeyKind Kind;
  TKey First;
  TKey Second;  // no Code and no Name: a row of one key
  // Lines after the first are indented under it. A switch row has none of
  // its own: its help is its name and "on/off".
  const char* Help = nullptr;
  TSwitch Switch = TSwitch::None;
  const char* SwitchName = nullptr;  // "clip plane": the switch's lines say "clip plane: on"
  // Null for the held keys and the mouse, whose steps ApplyHeldKeys and
  // the mouse handlers take.
  TKeyAction Action = nullptr;
};

namespace KeyRows {

constexpr TKeyRow Switch(char Key, TSwitch Which, const char* Name) {
  return {TKeyKind::Typed, {Key}, {}, nullptr, Which, Name, &TKeyActions::Toggle};
}
constexpr TKeyRow Typed(TKey Key, const char* Help, TKeyAction Action) {
  return {TKeyKind::Typed, Key, {}, Help, TSwitch::None, nullptr, Action};
}
// Key steps on (+1), Back the other way (-1).
constexpr TKeyRow Pair(TKey Key, TKey Back, const char* Help, TKeyAction Action) {
  return {TKeyKind::Typed, Key, Back, Help, TSwitch::None, nullptr, Action};
}
constexpr TKeyRow Function(int VirtualKey, const char* Name, const char* Help, TKeyAction Action) {
  return {TKeyKind::Function, {VirtualKey, Name}, {}, Help, TSwitch::None, nullptr, Action};
}
constexpr TKeyRow Held(TKey Key, TKey Other, const char* Help) {
  return {TKeyKind::Held, Key, Other, Help};
}
constexpr TKeyRow Mouse(const char* Name, const char* Help) { return {TKeyKind::Mouse, {0, Name}, {}, Help}; }

}  // namespace KeyRows

inline constexpr TKeyRow KeyTable[] = {
    // The technique's steps, on and off.
    KeyRows::Switch('c', TSwitch::ClipPlane, "clip plane"),
    KeyRows::Switch('s', TSwitch::StencilTest, "stencil test"),
    KeyRows::Switch('r', TSwitch::Room, "room"),
    KeyRows::Switch('m', TSwitch::MirrorSurface, "mirror surface"),
    KeyRows::Switch('w', TSwitch::Wireframe, "wireframe"),
    KeyRows::Typed({'g'}, "the player's look: the game look (its shader\nscripts, lit and culled as the games draw it)\n"
                   "or the seed look", &TKeyActions::ChangeLook),
    KeyRows::Pair({'e'}, {'E', nullptr, -1},
                  "the frame explained: drawn up to the next /\nprevious of its six passes and held there, what\n"
                  "the pass changed outlined, the stencil buffer\nand the GL state it drew with; past the last\n"
                  "or before the first, the whole frame again",
                  &TKeyActions::StepExplanation),
    KeyRows::Held({VK_LEFT, "Left"}, {VK_RIGHT, "Right"}, "move the player along x"),
    KeyRows::Held({VK_UP, "Up"}, {VK_DOWN, "Down"}, "move the player along z, Up toward the mirror"),
    KeyRows::Held({VK_HOME, "Home"}, {VK_END, "End"}, "turn the player"),
    KeyRows::Held({VK_NEXT, "Page Down"}, {VK_PRIOR, "Page Up"}, "turn the whole scene"),
    // The viewer.
    KeyRows::Pair({'l'}, {'L', nullptr, -1}, "next / previous legs animation", &TKeyActions::StepLegs),
    KeyRows::Pair({'t'}, {'T', nullptr, -1}, "next / previous torso animation", &TKeyActions::StepTorso),
    KeyRows::Pair({'k'}, {'K', nullptr, -1}, "next / previous skin", &TKeyActions::StepSkin),
    KeyRows::Typed({' ', "Space"}, "pause / resume the animation", &TKeyActions::PauseOrResume),
    KeyRows::Pair({'.'}, {',', nullptr, -1}, "while paused: one key frame on / back", &TKeyActions::StepKeyFrames),
    KeyRows::Pair({'[', nullptr, -1}, {']'}, "halve / double the animation's speed\n(from 1/8 to 8 times)",
                  &TKeyActions::StepSpeed),
    KeyRows::Typed({'i'}, "the info overlay on/off: the player, each\npart's animation and frames as animation.cfg\n"
                   "numbers them, the speed, the switches, the\nframe rate", &TKeyActions::ToggleInfo),
    KeyRows::Typed({'x'}, "the helpers on the model: tags, tags and\nbounding boxes, normals, off",
                   &TKeyActions::StepHelpers),
    KeyRows::Typed({'z'}, "frame the camera on the player", &TKeyActions::FramePlayer),
    KeyRows::Typed({'h'}, "turn the player to face the camera", &TKeyActions::FaceCamera),
    KeyRows::Function(VK_F5, "F5", "read the player's files again", &TKeyActions::ReadPlayerAgain),
    KeyRows::Function(VK_F12, "F12", "write the window's frame as kelvarin-NNNN.png\nwhere the program was started",
                      &TKeyActions::TakeScreenshot),
    KeyRows::Typed({'b'}, "show the picture, the stencil buffer, the depth\nbuffer in turn", &TKeyActions::StepBufferView),
    KeyRows::Typed({'p'}, "place the player in front of, behind or beside\nthe mirror", &TKeyActions::StepPlace),
    KeyRows::Typed({'0'}, "the camera back to the start view", &TKeyActions::StartView),
    KeyRows::Pair({'n'}, {'N', nullptr, -1}, "next / previous weapon of the data folder and\nthe packs, or none",
                  &TKeyActions::StepWeapon),
    KeyRows::Typed({'f'}, "the weapon's muzzle flash on/off", &TKeyActions::ToggleFlash),
    KeyRows::Typed({'\x1b', "Escape"}, "close the window", &TKeyActions::CloseWindow),
    // The mouse moves the camera about its centre.
    KeyRows::Mouse("left drag", "turn and tilt the camera about its centre"),
    KeyRows::Mouse("right or middle drag", "pan the camera"),
    KeyRows::Mouse("wheel", "the camera nearer / farther"),
    KeyRows::Mouse("double click", "the camera back to the start view"),
};

// Whether a row has a second key.
constexpr bool HasSecond(const TKeyRow& Row) { return Row.Second.Code != 0 || Row.Second.Name; }

// A key as the help names it: "Page Up", "l".
inline std::string KeyName(const TKey& Key) {
  return Key.Name ? std::string(Key.Name) : std::string(1, static_cast<char>(Key.Code));
}

// The row's keys as the help names them: "l / L", "Left / Right (held)".
inline std::string KeyNames(const TKeyRow& Row) {
  std::string Names = KeyName(Row.First);
  if (HasSecond(Row)) Names += " / " + KeyName(Row.Second);
  if (Row.Kind == TKeyKind::Held) Names += " (held)";
  return Names;
}

// The row's help, its lines joined by line ends.
inline std::string KeyHelp(const TKeyRow& Row) {
  return Row.SwitchName ? std::string(Row.SwitchName) + " on/off" : std::string(Row.Help);
}

// The name of a switch, as its row gives it.
constexpr const char* SwitchName(TSwitch Which) {
  for (const TKeyRow& Row : KeyTable)
    if (Row.Switch == Which && Which != TSwitch::None) return Row.SwitchName;
  return "";
}

// The row of a key of Kind, or null; Direction is what the key hands its
// action.
constexpr const TKeyRow* FindKey(TKeyKind Kind, int Code, int& Direction) {
  if (Code == 0) return nullptr;
  for (const TKeyRow& Row : KeyTable) {
    if (Row.Kind != Kind) continue;
    for (const TKey& Key : {Row.First, Row.Second})
      if (Key.Code == Code) {
        Direction = Key.Direction;
        return &Row;
      }
  }
  return nullptr;
}

// Carries out the action of a typed or function key; a key of no row does
// nothing (false).
inline bool PressKey(TKeyActions& Actions, TKeyKind Kind, int Code) {
  int Direction = 1;
  const TKeyRow* Row = FindKey(Kind, Code, Direction);
  if (!Row || !Row->Action) return false;
  (Actions.*(Row->Action))(TKeyPress{*Row, Direction});
  return true;
}

namespace KeyRows {

// Every key in one row only; every typed and function row acts, and a
// switch row names its switch.
constexpr bool Sound() {
  for (std::size_t I = 0; I < std::size(KeyTable); ++I) {
    const TKeyRow& Row = KeyTable[I];
    const bool Acts = Row.Kind == TKeyKind::Typed || Row.Kind == TKeyKind::Function;
    if (Acts != (Row.Action != nullptr)) return false;
    if ((Row.Switch != TSwitch::None) != (Row.SwitchName != nullptr) || (!Row.SwitchName && !Row.Help)) return false;
    if (Row.Kind != TKeyKind::Mouse && Row.First.Code == 0) return false;
    if (Row.Switch != TSwitch::None)
      for (std::size_t J = 0; J < I; ++J)
        if (KeyTable[J].Switch == Row.Switch) return false;
    for (std::size_t J = 0; J < I; ++J)
      for (const TKey& A : {Row.First, Row.Second})
        for (const TKey& B : {KeyTable[J].First, KeyTable[J].Second})
          if (A.Code != 0 && A.Code == B.Code && KeyTable[J].Kind == Row.Kind) return false;
  }
  return true;
}
static_assert(Sound(), "a key or a switch in two rows, or a row without its action or help");

}  // namespace KeyRows
