// The three-part player: legs, torso and head, each an MD3 model, joined
// at their tags, with the table of animation rows and the rows its legs and
// torso play, and the weapon in its hand.
#pragma once

#include "AnimationConfig.h"
#include "MD3File.h"

#include <array>
#include <cstdint>
#include <string>

// The weapon the torso holds (see Weapon.h): its model at the torso's
// tag_weapon, the barrel at the model's tag_barrel and, while the flash is
// on, the flash at its tag_flash. All three take their frames from the
// torso. Empty models while none is held.
struct TWeapon {
  std::string Name;  // as the stack spells its folder; empty: no weapon
  TMD3Model Model;
  TMD3Model Barrel;
  TMD3Model Flash;
  bool FlashOn = false;
};

struct Q3Player {
  Q3Player() = default;
  // The links point inside the record: it stays where it is.
  Q3Player(const Q3Player&) = delete;
  Q3Player& operator=(const Q3Player&) = delete;
  Q3Player(Q3Player&&) = delete;
  Q3Player& operator=(Q3Player&&) = delete;

  TMD3Model Lower;
  TMD3Model Upper;
  TMD3Model Head;
  TAnimationTable Animations{};
  std::int32_t LegsAnimation = 0;
  std::int32_t TorsoAnimation = 0;
  // What the table's legs rows were shifted back by (FinishAnimationTable):
  // a legs frame as animation.cfg numbers it is the table's plus this.
  std::int32_t LegsFrameShift = 0;
  TWeapon Weapon;
};

// animation.cfg into the player's table (see AnimationConfig.h); a missing
// file leaves the table and its shift as they were.
inline void LoadAnimations(const TLoadContext& Loading, Q3Player& Player, const std::string& FileName) {
  if (LoadAnimationRows(Loading, Player.Animations, FileName))
    Player.LegsFrameShift = FinishAnimationTable(Player.Animations);
}

// The player's models in one order for every record: legs, torso, head,
// then the weapon's model, barrel and flash.
inline std::array<TMD3Model*, 6> ModelsOf(Q3Player& Player) {
  return {&Player.Lower, &Player.Upper, &Player.Head, &Player.Weapon.Model, &Player.Weapon.Barrel,
          &Player.Weapon.Flash};
}
inline std::array<const TMD3Model*, 6> ModelsOf(const Q3Player& Player) {
  return {&Player.Lower, &Player.Upper, &Player.Head, &Player.Weapon.Model, &Player.Weapon.Barrel,
          &Player.Weapon.Flash};
}
