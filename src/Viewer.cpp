/*
 * Holds the viewer's options and animation names, and turns what a user typed into an animation
 * row.
 */
#include "Viewer.h"

#include "platform/RunTime.h"

TViewerOptions ViewerOptions;

const std::array<const char*, 25> AnimationNames = {
    "BOTH_DEATH1",   "BOTH_DEAD1",   "BOTH_DEATH2",   "BOTH_DEAD2",  "BOTH_DEATH3", "BOTH_DEAD3",  "TORSO_GESTURE",
    "TORSO_ATTACK",  "TORSO_ATTACK2", "TORSO_DROP",   "TORSO_RAISE", "TORSO_STAND", "TORSO_STAND2", "LEGS_WALKCR",
    "LEGS_WALK",     "LEGS_RUN",     "LEGS_BACK",     "LEGS_SWIM",   "LEGS_JUMP",   "LEGS_LAND",   "LEGS_JUMPB",
    "LEGS_LANDB",    "LEGS_IDLE",    "LEGS_IDLECR",   "LEGS_TURN",
};

std::optional<std::int32_t> AnimationRowOf(std::string_view Text) {
  if (!Text.empty() && Text.size() <= 2 && Text.find_first_not_of("0123456789") == std::string_view::npos) {
    // Two digits at most, so the conversion cannot overflow. "25" to "99" give nothing, and a
    // longer number such as "007" is compared with the names and fails there.
    const int Row = std::stoi(std::string(Text));
    if (Row <= 24) return Row;
    return std::nullopt;
  }
  const std::string Wanted = UpperCase(Text);
  for (std::size_t Row = 0; Row < AnimationNames.size(); ++Row)
    if (Wanted == AnimationNames[Row]) return static_cast<std::int32_t>(Row);
  return std::nullopt;
}
