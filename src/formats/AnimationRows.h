// The rows of animation.cfg in the format's order and how they divide
// between the parts: rows 0 to 5 play on the legs and the torso together
// (three deaths, each with its dead pose), 6 to 12 on the torso, 13 to 24
// on the legs. Needs neither GL nor SDL: the command line checks its
// options against it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The usual names of the rows. Their count bounds every row that can be
// chosen: by an option, a key or SetAnimation.
inline constexpr std::array<const char*, 25> AnimationNames = {
    "BOTH_DEATH1",   "BOTH_DEAD1",    "BOTH_DEATH2", "BOTH_DEAD2", "BOTH_DEATH3", "BOTH_DEAD3",  "TORSO_GESTURE",
    "TORSO_ATTACK",  "TORSO_ATTACK2", "TORSO_DROP",  "TORSO_RAISE", "TORSO_STAND", "TORSO_STAND2", "LEGS_WALKCR",
    "LEGS_WALK",     "LEGS_RUN",      "LEGS_BACK",   "LEGS_SWIM",  "LEGS_JUMP",   "LEGS_LAND",   "LEGS_JUMPB",
    "LEGS_LANDB",    "LEGS_IDLE",     "LEGS_IDLECR", "LEGS_TURN",
};

inline constexpr std::int32_t FirstTorsoRow = 6;
inline constexpr std::int32_t FirstLegsRow = 13;

// The table that animation.cfg is read into holds one row more than the
// named ones: a 26th data line has its place (it is read, and shifted with
// the legs' rows) but no name, so nothing selects it.
inline constexpr std::size_t AnimationRows = AnimationNames.size() + 1;

enum class TAnimationPart { Both, Torso, Legs };

// The part a named row plays on.
constexpr TAnimationPart PartOfRow(std::int32_t Row) {
  return Row < FirstTorsoRow ? TAnimationPart::Both : Row < FirstLegsRow ? TAnimationPart::Torso : TAnimationPart::Legs;
}

// The row of a name in any case, or of a row number "0" to "24".
std::optional<std::int32_t> AnimationRowOf(std::string_view Text);

// The rows that the legs and the torso step through, in order: the rows
// of both parts, then the part's own.
const std::vector<std::int32_t>& LegsRows();
const std::vector<std::int32_t>& TorsoRows();
