/*
 * Finds the weapons of a data-file stack and words what the command line says about them.
 * ListWeapons does the search, and FindWeapon, WeaponListLines and WeaponChoiceError each go
 * through its result, so they agree on what counts as a weapon. Nothing is cached: each call lists
 * the stack anew.
 */
#include "WeaponFiles.h"

#include <algorithm>

namespace {

std::string Joined(const std::vector<std::string>& Items) {
  std::string Text;
  for (const std::string& Item : Items) Text += (Text.empty() ? "" : ", ") + Item;
  return Text;
}

}  // namespace

std::string WeaponFolder(std::string_view Name) { return std::string(WeaponsFolder) + std::string(Name) + "/"; }

std::string WeaponModelName(std::string_view Name, std::string_view Part) {
  std::string File(Name);
  if (!Part.empty()) File.append("_").append(Part);
  return File.append(".md3");
}

std::vector<TWeaponInfo> ListWeapons(const TDataFiles& Files) {
  std::vector<TWeaponInfo> Weapons;
  for (const std::string& Entry : Files.List(WeaponsFolder)) {
    if (Entry.back() != '/') continue;
    TWeaponInfo Weapon;
    Weapon.Name = Entry.substr(0, Entry.size() - 1);
    const std::string Folder = WeaponFolder(Weapon.Name);
    const auto Model = Files.Find(Folder + WeaponModelName(Weapon.Name));
    // A folder without its main model is no weapon, even if it holds a barrel or a flash.
    if (!Model) continue;
    const auto Barrel = Files.Find(Folder + WeaponModelName(Weapon.Name, "barrel"));
    const auto Flash = Files.Find(Folder + WeaponModelName(Weapon.Name, "flash"));
    Weapon.Barrel = Barrel.has_value();
    Weapon.Flash = Flash.has_value();
    // Barrel and Flash may be empty, hence the test before the source is read. The main model's
    // source comes first, and three models from one pack name it once.
    for (const auto* Found : {&Model, &Barrel, &Flash})
      if (*Found && std::find(Weapon.ModelSources.begin(), Weapon.ModelSources.end(), (*Found)->Source) ==
                        Weapon.ModelSources.end())
        Weapon.ModelSources.push_back((*Found)->Source);
    Weapons.push_back(std::move(Weapon));
  }
  return Weapons;
}

std::optional<TWeaponInfo> FindWeapon(const TDataFiles& Files, std::string_view Name) {
  const std::string Wanted = LowerCase(Name);
  // The list is a temporary that lives until the loop ends, so the match can be moved out of it
  // instead of copied.
  for (TWeaponInfo& Weapon : ListWeapons(Files))
    if (LowerCase(Weapon.Name) == Wanted) return std::move(Weapon);
  return std::nullopt;
}

std::vector<std::string> WeaponListLines(const TDataFiles& Files) {
  std::vector<std::string> Lines;
  for (const TWeaponInfo& Weapon : ListWeapons(Files)) {
    std::vector<std::string> Parts;
    if (Weapon.Barrel) Parts.push_back("barrel");
    if (Weapon.Flash) Parts.push_back("flash");
    Lines.push_back(Weapon.Name + "  parts: " + (Parts.empty() ? std::string("(none)") : Joined(Parts)) +
                    "  models: " + Joined(Weapon.ModelSources));
  }
  return Lines;
}

std::string WeaponChoiceError(const TDataFiles& Files, const std::string& Name) {
  if (FindWeapon(Files, Name)) return {};
  std::vector<std::string> Names;
  // Reached only when the name was not found; the weapons are listed a second time to tell the
  // user the choices.
  for (const TWeaponInfo& Weapon : ListWeapons(Files)) Names.push_back(Weapon.Name);
  return "--weapon: no weapon \"" + Name + "\" in the data folder and the packs (weapons: " +
         (Names.empty() ? std::string("none") : Joined(Names)) + ")";
}
