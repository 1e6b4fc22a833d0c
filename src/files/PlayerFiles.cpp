/*
 * Works out which files make up a player, and which player and skin a run uses. CompleteSkins
 * holds the rule for a whole skin; SkinsIn and ListPlayers feed it a folder's entries, and
 * SkinInstead and PlayerChoiceError answer from SkinsIn. BuildStack comes before these lookups on
 * a load context: it fills the stack and turns the folder or name the user gave into a data path,
 * which PlayerChoiceError can then check. FirstPlayerOf instead builds a short-lived stack of its
 * own. Nothing is kept here between calls; the state lives in the context and its data files.
 */
#include "PlayerFiles.h"

#include "Utf8.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool StartsWith(std::string_view Text, std::string_view Start) { return Text.substr(0, Start.size()) == Start; }
// The length is compared first because the subtraction would wrap for a Text shorter than End, and
// substr throws on a start past the end. StartsWith needs no such test: substr cuts an overlong
// count down.
bool EndsWith(std::string_view Text, std::string_view End) {
  return Text.size() >= End.size() && Text.substr(Text.size() - End.size()) == End;
}

std::string Joined(const std::vector<std::string>& Items) {
  std::string Text;
  for (const std::string& Item : Items) Text += (Text.empty() ? "" : ", ") + Item;
  return Text;
}

bool SameSkin(const std::string& A, const std::string& B) { return LowerCase(A) == LowerCase(B); }

}  // namespace

// ---------------------------------------------------------------- models

std::string PlayerModelName(std::string_view Part, int Level) {
  std::string Name(Part);
  // Appended piece by piece: GCC 12's -Wrestrict misreads `"_" + std::string` at -O3.
  if (Level > 0) {
    Name += '_';
    Name += std::to_string(Level);
  }
  Name += ".md3";
  return Name;
}

std::string PartModelFile(const TFileScope& Scope, std::string_view Part, int Level, bool Report) {
  const std::string Name = PlayerModelName(Part);
  // Level 0 is the plain name itself, so there is nothing to look up or to report.
  if (Level > 0) {
    const std::string Detailed = PlayerModelName(Part, Level);
    if (Scope.Find(Detailed)) return Detailed;
    if (Report) Scope.Loading().Report.Write("model " + Scope.Asked(Detailed) + ": missing, level 0 (" + Name + ") instead");
  }
  // Given without a look whether it exists: a missing PART.md3 is for the caller to find out.
  return Name;
}

// ---------------------------------------------------------------- skins

std::string SkinFileName(std::string_view Part, std::string_view Skin) {
  return std::string(Part) + "_" + std::string(Skin) + ".skin";
}

std::vector<std::string> CompleteSkins(const std::vector<std::string>& Entries,
                                       const std::function<bool(const std::string& FileName)>& Exists) {
  // Candidates are taken from the first part's files alone, so a skin comes up once and not once
  // for each part.
  const std::string Prefix = std::string(PlayerParts[0]) + "_", Suffix = ".skin";
  std::vector<std::string> Names;
  for (const std::string& File : Entries) {
    const std::string Lower = LowerCase(File);
    // The "<=" also drops a skin without a name: "lower_.skin" has 11 characters, just the 6 of
    // the prefix and the 5 of the suffix.
    if (Lower.size() <= Prefix.size() + Suffix.size() || !StartsWith(Lower, Prefix) || !EndsWith(Lower, Suffix))
      continue;
    // Cut from File and not from Lower, so the name keeps its spelling: "lower_Red.skin" has 14
    // characters, 14 - 6 - 5 = 3, giving "Red".
    const std::string Name = File.substr(Prefix.size(), File.size() - Prefix.size() - Suffix.size());
    // Part is compared with PlayerParts[0] as a pointer, which works because both come from the
    // same array. The first part is asked for by its entry as listed, the others by a name built
    // from the skin's.
    if (std::all_of(PlayerParts.begin(), PlayerParts.end(), [&](const char* Part) {
          return Exists(Part == PlayerParts[0] ? File : SkinFileName(Part, Name));
        }))
      Names.push_back(Name);
  }
  // Names that differ only in case fall back to byte order, so the result does not depend on the
  // order of Entries. SkinInstead relies on this order, as it takes the first.
  std::sort(Names.begin(), Names.end(), [](const std::string& A, const std::string& B) {
    const std::string LowerA = LowerCase(A), LowerB = LowerCase(B);
    return LowerA != LowerB ? LowerA < LowerB : A < B;
  });
  return Names;
}

std::vector<std::string> SkinsIn(const TLoadContext& Loading, const std::string& Folder) {
  const TFileScope Scope(Loading, Folder);
  return CompleteSkins(Scope.List(), [&](const std::string& File) { return Scope.Find(File).has_value(); });
}

std::string SkinInstead(const TLoadContext& Loading, const std::string& Folder, const std::string& Skin) {
  // An empty answer covers two cases, a player that has the skin and one without a complete skin;
  // a caller that must tell them apart has to ask SkinsIn.
  const std::vector<std::string> Skins = SkinsIn(Loading, Folder);
  // Skin files are found ignoring case: "Default" is the default skin.
  if (Skins.empty() || std::any_of(Skins.begin(), Skins.end(), [&](const std::string& S) { return SameSkin(S, Skin); }))
    return {};
  return Skins.front();
}

// ---------------------------------------------------------------- the players of a stack

std::vector<TPlayerInfo> ListPlayers(const TDataFiles& Files) {
  std::vector<TPlayerInfo> Players;
  // "lower_N.md3": the legs' model at a level of detail of one or two digits.
  const std::string LevelPrefix = std::string(PlayerParts[0]) + "_";
  for (const std::string& Entry : Files.List(PlayersFolder)) {
    // Folders are the entries that end in a slash; plain files lying beside them are passed over.
    if (Entry.back() != '/') continue;
    TPlayerInfo Player;
    Player.Name = Entry.substr(0, Entry.size() - 1);
    const std::string Base = std::string(PlayersFolder) + Entry;
    // The legs' model decides whether this is a player; a folder with only an upper or a head
    // model is not listed.
    if (!Files.Exists(Base + PlayerModelName(PlayerParts[0]))) continue;
    for (const char* Part : PlayerParts)
      if (auto Model = Files.Find(Base + PlayerModelName(Part)))
        if (std::find(Player.ModelSources.begin(), Player.ModelSources.end(), Model->Source) == Player.ModelSources.end())
          Player.ModelSources.push_back(Model->Source);
    const std::vector<std::string> Entries = Files.List(Base);
    Player.Skins = CompleteSkins(Entries, [&](const std::string& File) { return Files.Exists(Base + File); });
    for (const std::string& File : Entries) {
      const std::string Lower = LowerCase(File);
      // Room for one or two digits and ".md3": 6 + 1 + 4 = 11 characters ("lower_2.md3") up to 6 +
      // 2 + 4 = 12 ("lower_12.md3").
      const std::size_t Least = LevelPrefix.size() + 1 + 4, Most = LevelPrefix.size() + 2 + 4;
      if (StartsWith(Lower, LevelPrefix) && EndsWith(Lower, ".md3") && Lower.size() >= Least && Lower.size() <= Most) {
        const std::string Digits = Lower.substr(LevelPrefix.size(), Lower.size() - LevelPrefix.size() - 4);
        // At most two characters, all digits, reach stoi, so it can neither throw nor overflow.
        // Level 0 is left out, since lower.md3 itself is that level.
        if (Digits.find_first_not_of("0123456789") == std::string::npos && std::stoi(Digits) > 0)
          Player.Levels.push_back(std::stoi(Digits));
      }
    }
    // "lower_2.md3" and "lower_02.md3" both give 2; unique drops only neighbours that are equal,
    // so the sort has to come first.
    std::sort(Player.Levels.begin(), Player.Levels.end());
    Player.Levels.erase(std::unique(Player.Levels.begin(), Player.Levels.end()), Player.Levels.end());
    Players.push_back(std::move(Player));
  }
  return Players;
}

std::vector<std::string> PlayerListLines(const TDataFiles& Files) {
  const auto Listed = [](const std::vector<std::string>& Items) {
    return Items.empty() ? std::string("(none)") : Joined(Items);
  };
  std::vector<std::string> Lines;
  for (const TPlayerInfo& Player : ListPlayers(Files)) {
    // Level 0 is written unasked: a listed player has its lower.md3, and Player.Levels starts at
    // 1.
    std::string Levels = "0";
    for (int Level : Player.Levels) Levels += ", " + std::to_string(Level);
    Lines.push_back(Player.Name + "  skins: " + Listed(Player.Skins) + "  models: " + Listed(Player.ModelSources) +
                    "  levels: " + Levels);
  }
  return Lines;
}

// ---------------------------------------------------------------- the player chosen

std::string BuildStack(TLoadContext& Loading, const std::vector<std::string>& Packs, std::string& PlayerFolder,
                       const std::string& PlayerName) {
  TDataFiles& Files = Loading.Files;
  Loading.Packs = Packs;
  // Kept before PlayerFolder is overwritten below: the parameter comes in as a path on disk and
  // goes out as a data path.
  Loading.PlayerOnDisk = PlayerFolder;
  Files.Clear();
  Files.AddDataFolder(Loading.Folder());
  for (const std::string& Pack : Packs) Files.AddPack(Pack);  // a damaged one is named and skipped
  // A folder on disk goes before a name: when both are given, PlayerName is not looked at.
  if (!PlayerFolder.empty()) {
    fs::path Folder = Utf8Path(PlayerFolder).lexically_normal();
    // A path that ends in a slash has an empty last component, so "/x/hero/" is first brought to
    // "/x/hero"; otherwise Name would be empty and the parents one level off.
    if (!Folder.has_filename()) Folder = Folder.parent_path();
    const std::string Name = Utf8Name(Folder.filename());
    const fs::path Players = Folder.parent_path(), Models = Players.parent_path();
    // A name that IsPartName turns down is kept out of the data path; such a folder is mounted
    // under the fixed name "player".
    const bool PartName = IsPartName(Name);
    if (PartName && LowerCase(Utf8Name(Players.filename())) == "players" &&
        LowerCase(Utf8Name(Models.filename())) == "models") {
      // R/models/players/NAME/: R is the data root its skins name images from.
      Files.AddFolder(Utf8Name(Models.parent_path()), "", true);
      // Keeps the spelling on disk: "/R/Models/players/hero" adds "/R" and gives
      // "Models/players/hero/".
      PlayerFolder = Utf8Name(Models.filename()) + "/" + Utf8Name(Players.filename()) + "/" + Name + "/";
    } else {
      const std::string Mount = std::string(PlayersFolder) + (PartName ? Name : std::string("player"));
      Files.AddFolder(Utf8Name(Folder), Mount, true);
      PlayerFolder = Mount + "/";
    }
  } else if (!PlayerName.empty()) {
    const std::string Name = PlayerName.back() == '/' ? PlayerName.substr(0, PlayerName.size() - 1) : PlayerName;
    const std::string Folder = std::string(PlayersFolder) + Name;
    // A folder is known by its entries, so one that lists nothing counts as no player.
    // PlayerFolder is then left as it was.
    if (Files.List(Folder).empty())
      return "--player: no player \"" + Name + "\" in the data folder and the packs (no " + Folder + "/)";
    PlayerFolder = Folder + "/";
  }
  return {};
}

std::string FirstPlayerOf(const std::vector<std::string>& Packs, std::vector<std::string>* Messages, bool* Opened) {
  TDataFiles Files;
  // Set before the packs are added, so that what AddPack says about them is caught.
  Files.OnMessage = [&](const std::string& Line) {
    if (Messages) Messages->push_back(Line);
  };
  bool All = true;
  // AddPack stands on the left of "&&" so that it runs for each pack, also after one has failed.
  for (const std::string& Pack : Packs) All = Files.AddPack(Pack) && All;
  if (Opened) *Opened = All;
  const std::vector<TPlayerInfo> Players = ListPlayers(Files);
  return Players.empty() ? std::string() : Players.front().Name;
}

std::string PlayerChoiceError(const TLoadContext& Loading, const std::string& Folder, const std::string& Shown,
                              bool PlayerGiven, const std::string& Skin, bool SkinGiven) {
  if (PlayerGiven) {
    const TFileScope Scope(Loading, Folder);
    if (std::none_of(PlayerParts.begin(), PlayerParts.end(),
                     [&](const char* Part) { return Scope.Find(PlayerModelName(Part)).has_value(); })) {
      std::string Models;
      // Joins the names as a sentence would: "lower.md3, upper.md3 or head.md3".
      for (std::size_t I = 0; I < PlayerParts.size(); ++I)
        Models += (I == 0 ? "" : I + 1 == PlayerParts.size() ? " or " : ", ") + PlayerModelName(PlayerParts[I]);
      return "--player: \"" + Shown + "\" holds no " + Models;
    }
  }
  if (SkinGiven) {
    // Only complete skins count, so a skin that lacks one of its three files is reported as one
    // the player does not have.
    const std::vector<std::string> Skins = SkinsIn(Loading, Folder);
    if (std::none_of(Skins.begin(), Skins.end(), [&](const std::string& S) { return SameSkin(S, Skin); }))
      return "--skin: the player has no skin \"" + Skin + "\" (skins: " + (Skins.empty() ? "none" : Joined(Skins)) +
             ")";
  }
  return {};
}
