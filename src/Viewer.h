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

// What the command line chose; the defaults are the program's own.
struct TViewerOptions {
  std::string PlayerFolder;        // empty: "md3/" under the data folder
  std::string Skin = "default";
  std::int32_t LegsRow = 22;       // LEGS_IDLE
  std::int32_t TorsoRow = 11;      // TORSO_STAND
  std::string Keys;                // typed once before the first frame
  int ClientWidth = 808;
  int ClientHeight = 634;
};

extern TViewerOptions ViewerOptions;

// The usual names of the animation rows 0 to 24, in the format's order.
extern const std::array<const char*, 25> AnimationNames;

// The row of a name in any case, or of a row number "0" to "24".
std::optional<std::int32_t> AnimationRowOf(std::string_view Text);
