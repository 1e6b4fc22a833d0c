// The weapons of a data-file stack, kept as games of this format keep
// them: a folder models/weapons2/NAME/ holding NAME.md3 (the model the
// player holds), where present NAME_barrel.md3 and NAME_flash.md3 (hung at
// the model's tags), and NAME_hand.md3 (the first-person view's, which this
// program does not use). Names are matched ignoring ASCII case, as every
// path of the stack is.
#pragma once

#include "DataFiles.h"
#include "LoadContext.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TWeaponInfo {
  std::string Name;                       // the folder as the top source holding it spells it
  bool Barrel = false;                    // NAME_barrel.md3 is there
  bool Flash = false;                     // NAME_flash.md3 is there
  std::vector<std::string> ModelSources;  // where NAME.md3, the barrel and the flash come from, each source once
};

// "models/weapons2/NAME/".
std::string WeaponFolder(std::string_view Name);
// The weapon's model files: "NAME.md3", "NAME_barrel.md3", "NAME_flash.md3".
std::string WeaponModelName(std::string_view Name, std::string_view Part = "");

// Every folder of models/weapons2/ that holds its NAME.md3, sorted by
// lower-cased name.
std::vector<TWeaponInfo> ListWeapons(const TDataFiles& Files);
// The weapon Name, ignoring ASCII case.
std::optional<TWeaponInfo> FindWeapon(const TDataFiles& Files, std::string_view Name);

// The lines of --list-weapons: one per weapon of the stack,
// "NAME  parts: barrel, flash  models: SOURCE".
std::vector<std::string> WeaponListLines(const TDataFiles& Files);

// What is wrong with the weapon chosen by --weapon, as one line naming the
// option and the weapons there are; empty when the stack has it.
std::string WeaponChoiceError(const TDataFiles& Files, const std::string& Name);
