/*
 * Runs the whole check in one pass and returns what it gathered. Damaged sources and scripts come
 * first, while the log has no subject yet, so their problems belong to no player or weapon; the
 * players follow, then the weapons. One log, one shader library and one look check serve all
 * subjects, and the log writes straight into the result's problem list.
 */
#include "PackCheck.h"

#include "LoadReport.h"
#include "PackCheckParts.h"
#include "PlayerFiles.h"
#include "Utf8.h"
#include "WeaponFiles.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

// The player's folder under the data folder, as the viewer shows it by default.
constexpr const char* DataFolderPlayer = "md3/";

}  // namespace

TCheckResult CheckPacks(const TLoadContext& Loading, const TCheckRequest& Request) {
  TCheckResult Result;
  TCheckLog Log(Result.Problems);
  // "PATH: not a readable archive (why), skipped", named as the load
  // report names an archive: by its file name.
  for (const std::string& Message : Request.SourceMessages) {
    // The first ": " ends the path; without one, the whole message serves as both path and reason.
    // "x/pak1.pk3: not a readable archive (why), skipped" is said of pak1.pk3 as "not a readable
    // archive (why) (nothing in it is read)".
    const std::size_t Cut = Message.find(": ");
    std::string What = Cut == std::string::npos ? Message : Message.substr(Cut + 2);
    if (const std::string Skipped = ", skipped"; What.size() > Skipped.size() &&
                                                 What.compare(What.size() - Skipped.size(), Skipped.size(), Skipped) == 0)
      What.resize(What.size() - Skipped.size());
    Log.Add("unreadable-pack", {Utf8Name(Utf8Path(Message.substr(0, Cut)).filename()), 0},
            What + " (nothing in it is read)");
  }

  // The scripts, as the game look reads them: every scripts/*.shader of the
  // stack.
  const TFileScope Root(Loading, "");
  TShaderLibrary Library;
  try {
    Library.Load(Root.Files(), [&](const TDataFile& File) { return Root.NameOf(File); });
  } catch (const ELoadError& E) {
    Log.Add("script-skipped", {E.Place.FileName, 0}, "is not read: " + E.Reason + " (its shaders are not used)");
  }
  for (const TShaderScript& Script : Library.Scripts()) {
    if (Script.End == TScriptEnd::Complete) continue;
    const bool Skipped = Script.End == TScriptEnd::TooLarge || Script.End == TScriptEnd::Unreadable;
    Log.Add(Skipped ? "script-skipped" : "script-cut-short", {Script.Name, Skipped ? 0 : Script.Line},
            ScriptEndReason(Script) + (Skipped ? " (its shaders are not used)" : " (the shaders after it are not used)"));
  }

  TLookCheck Looks(Log, Library);
  std::vector<std::pair<std::string, std::string>> Players;  // folder, name
  if (!Request.PlayerFolder.empty()) {
    // The slash goes so that "models/players/sarge/" is named "sarge"; the folder itself is passed
    // on with its slash.
    std::string Name = Request.PlayerFolder;
    while (!Name.empty() && Name.back() == '/') Name.pop_back();
    Players.emplace_back(Request.PlayerFolder, LastPart(Name));
  } else {
    const TFileScope Own(Loading, DataFolderPlayer);
    // One model part is enough to list the data folder's own player; parts it lacks are then left
    // to CheckPlayer.
    if (!Request.Packs && std::any_of(PlayerParts.begin(), PlayerParts.end(), [&](const char* Part) {
          return Own.Find(PlayerModelName(Part)).has_value();
        }))
      Players.emplace_back(DataFolderPlayer, DataFolderPlayer);
    for (const TPlayerInfo& Player : ListPlayers(Root.Files()))
      Players.emplace_back(std::string(PlayersFolder) + Player.Name + "/", Player.Name);
  }
  for (const auto& [Folder, Name] : Players) {
    Log.Subject("player", Name);
    Result.Players.push_back(CheckPlayer(Log, Looks, Loading, Folder, Name));
    // Must run before the next Subject call, or the image problems would be filed under the wrong
    // player.
    Looks.ReadImages(Root.Files());
  }
  for (const TWeaponInfo& Weapon : ListWeapons(Root.Files())) {
    // Names are compared in lower case, so the weapon asked for may be spelled in any case.
    if (!Request.Weapon.empty() && LowerCase(Weapon.Name) != LowerCase(Request.Weapon)) continue;
    Log.Subject("weapon", Weapon.Name);
    Result.Weapons.push_back(CheckWeapon(Log, Looks, Loading, Weapon.Name));
    Looks.ReadImages(Root.Files());
  }
  return Result;
}
