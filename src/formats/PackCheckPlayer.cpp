// The player's and the weapon's files, as the pack check reads them.
#include "AnimationConfig.h"
#include "ByteReader.h"
#include "LoadReport.h"
#include "PackCheckParts.h"
#include "PlayerFiles.h"
#include "SkinFile.h"
#include "WeaponFiles.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

// The highest level of detail the viewer takes (--lod).
constexpr int MostLevels = 2;
// Goes in brackets behind a report as the consequence, so that a missing and an unreadable
// animation.cfg are described in the same words.
constexpr const char* CannotLoadPlayer = "the games cannot load the player";

// Joins the names with commas: "a" and "b" give "a, b", and an empty list gives "none", so a
// message never ends in a bare colon.
std::string Listed(const std::vector<std::string>& Names) {
  std::string Text;
  for (const std::string& Name : Names) Text += (Text.empty() ? "" : ", ") + Name;
  return Text.empty() ? "none" : Text;
}

// The lines of a skin file onto the meshes of its part's model (none when
// the model could not be read): each line's mesh and what it wears.
void CheckSkin(TCheckLog& Log, TLookCheck& Looks, const TFileScope& Scope, const std::string& FileName,
               const TMD3Model* Model) {
  Log.CheckLength("path", Scope.Asked(FileName), {Scope.Asked(FileName), 0});
  const std::optional<TDataFile> Found = Scope.Find(FileName);
  if (!Found) return;  // a skin is the skins whose three files are there
  const std::string Path = Scope.NameOf(*Found);
  // ReadChecked has already logged the reason when it returns nothing, so the caller only has to
  // leave.
  const std::optional<std::vector<std::uint8_t>> Bytes =
      ReadChecked(Log, Scope, *Found, "unreadable-skin", "the meshes it dresses stay bare");
  if (!Bytes) return;
  // One flag per mesh, set once a line names it. Without a model the list is empty, so the loops
  // over Named never reach the null Model.
  std::vector<bool> Named(Model ? Model->Meshes.size() : 0, false);
  // The lines naming a mesh the model lacks, told once the whole skin is
  // read: only then is it known whether a mesh stays bare.
  struct TUnknown {
    TCheckAt At;
    std::string Mesh;
  };
  std::vector<TUnknown> Unknown;
  // Called at the end and from both handlers, so that unknown names met before a failure are still
  // told. Unknown is filled only when there is a model, which is why Model may be dereferenced
  // here.
  const auto TellUnknown = [&] {
    // Only valid meshes count. With meshes head and helmet, a line "helmt" beside "head" leaves
    // helmet bare and is an error; if both are named by other lines, it is only a stray line and a
    // warning.
    bool AllDressed = true;
    for (std::size_t I = 0; I < Named.size(); ++I)
      if (!Named[I] && Model->Meshes[I].Valid) AllDressed = false;
    for (const TUnknown& U : Unknown) {
      const std::string Lacks = "names mesh " + U.Mesh + ", which " + LastPart(Model->FileName) + " lacks (meshes: " +
                                Listed(ModelMeshNames(*Model));
      if (AllDressed)
        Log.Add("stray-mesh-line", U.At, Lacks + "; every mesh is dressed by another line: the line dresses nothing)");
      else
        Log.Add("unknown-mesh", U.At, Lacks + "; a misspelt name leaves the intended mesh bare)");
    }
  };
  // Declared outside the try so that the handlers can say how far the reading came; it is still 0
  // when not even the first line could be read.
  std::int32_t Number = 0;
  try {
    TLineReader<TByteReader> Lines(*Bytes);
    std::string Line;
    while (Lines.ReadLine(Line)) {
      Number = Lines.LineNumber();
      TSkinLine Parsed;
      const TReadResult Read = ParseSkinLine(Line, Parsed);
      // A broken line ends the reading of the whole skin: the lines after it are not looked at.
      if (Read.IsBroken()) throw Exception(Read.Reason);
      const TCheckAt At{Path, Number};
      // "mesh," names a mesh and gives it no path: it stays bare.
      const std::size_t Comma = Line.find(',');
      // There must be at least one character before the comma and only blanks after it. "h_head, "
      // has its comma at 6, so the name becomes "h_head"; ",path" and lines that begin with "tag_"
      // do not count.
      const bool NoPath = !Parsed.KeepsPath && Comma != std::string::npos && Comma > 0 && Line.compare(0, 4, "tag_") != 0 &&
                          Line.find_first_not_of(" \t", Comma + 1) == std::string::npos;
      if (NoPath) Parsed.MeshName = Line.substr(0, Comma);
      else if (!Parsed.KeepsPath) continue;  // a tag, an empty line: nothing is named
      bool Any = false;
      const std::string Wanted = UpperCase(Parsed.MeshName);
      // Case is ignored, and the loop does not stop at the first match: meshes that share a name
      // are all dressed by one line.
      for (std::size_t I = 0; I < Named.size(); ++I)
        if (UpperCase(CharsToString(Model->Meshes[I].Header.Name)) == Wanted) Named[I] = Any = true;
      // Without a model no name can be called unknown, but the texture path is still checked
      // below.
      if (Model && !Any) Unknown.push_back({At, Parsed.MeshName});
      if (NoPath) {
        Log.Add("unnamed-mesh", At, "gives mesh " + Parsed.MeshName + " no path (it wears nothing from the skin)");
        continue;
      }
      Looks.CheckWorn(Scope, Parsed.TexturePath, At, Parsed.MeshName, static_cast<bool>(Read));
    }
  } catch (const std::bad_alloc&) {
    TellUnknown();
    Log.Add("unreadable-skin", {Path, Number}, "cannot be read: " + EOutOfMemory().Message() + " (the meshes it dresses stay bare)");
    return;
  } catch (const std::exception& E) {
    TellUnknown();
    Log.Add("unreadable-skin", {Path, Number}, std::string("cannot be read: ") + E.what() + " (the meshes it dresses stay bare)");
    // Leaves before the search for unnamed meshes: a line that was not read might have named them.
    return;
  }
  TellUnknown();
  for (std::size_t I = 0; I < Named.size(); ++I)
    if (!Named[I] && Model->Meshes[I].Valid)
      Log.Add("unnamed-mesh", {Path, 0},
              "names no mesh " + CharsToString(Model->Meshes[I].Header.Name) + " of " + LastPart(Model->FileName) +
                  " (it wears its model's own shader record, or nothing)");
}

// The models a row plays on: the legs' or the torso's, each level.
struct TPlayedModel {
  // Not owned: Models and Levels in CheckPlayer keep the model alive until CheckAnimations has
  // run.
  const TMD3Model* Model;
  bool Legs;
};

// animation.cfg, and its rows against the models of their parts.
void CheckAnimations(TCheckLog& Log, const TFileScope& Scope, const std::vector<TPlayedModel>& Played) {
  const std::string Name = "animation.cfg";
  const std::optional<TDataFile> Found = Scope.Find(Name);
  if (!Found) {
    Log.Add("missing-animations", {Scope.Asked(Name), 0},
            "is missing (" + std::string(CannotLoadPlayer) + "; the viewer shows it in its first frames)");
    return;
  }
  const std::string Path = Scope.NameOf(*Found);
  const std::optional<std::vector<std::uint8_t>> Bytes =
      ReadChecked(Log, Scope, *Found, "unreadable-animations", CannotLoadPlayer);
  if (!Bytes) return;
  TAnimationTable Rows{};
  TAnimationLines Lines{};
  // Lines receives the line each row stands on, so that a row's problem can point at it.
  const TReadResult Read = ParseAnimations(Rows, *Bytes, Path, nullptr, &Lines);
  if (Read.IsBroken()) {
    Log.Add("unreadable-animations", {Path, Read.Line},
            "cannot be read: " + Read.Reason + " (" + CannotLoadPlayer + ")");
    return;
  }
  // The rows as the player plays them: the legs' rows in the legs' own
  // numbering.
  TAnimationTable Finished = Rows;
  // Done on a copy: Rows keeps the numbers as the file writes them, and the message quotes those
  // where the two differ.
  FinishAnimationTable(Finished);
  for (std::size_t Row = 0; Row < AnimationNames.size(); ++Row) {
    // 64 bits wide, so that the sum for the last frame cannot overflow on huge numbers from the
    // file. A row without frames plays nothing and is passed over.
    const std::int64_t Count = Rows[Row].NumFrames;
    if (Count <= 0) continue;
    const TAnimationPart Part = PartOfRow(static_cast<std::int32_t>(Row));
    for (const auto& [Model, Legs] : Played) {
      // Leaves out torso rows for a legs model and legs rows for a torso model; a row for both
      // parts is held against both.
      if (Part == (Legs ? TAnimationPart::Torso : TAnimationPart::Legs)) continue;
      // Last is inclusive: a row that starts at 90 with 30 frames ends at 119, so the model needs
      // at least 120 frames.
      const std::int64_t First = Finished[Row].FirstFrame, Last = First + Count - 1;
      const auto Frames = static_cast<std::int64_t>(Model->Frames.size());
      if (First >= 0 && Last < Frames) continue;
      std::string Said = std::string(AnimationNames[Row]) + " plays frames " + std::to_string(First) + "-" +
                         std::to_string(Last) + " of " + LastPart(Model->FileName);
      if (Finished[Row].FirstFrame != Rows[Row].FirstFrame)
        Said += " (" + std::to_string(Rows[Row].FirstFrame) + "-" +
                std::to_string(std::int64_t(Rows[Row].FirstFrame) + Count - 1) + " as animation.cfg numbers them)";
      Log.Add("frames-beyond-model", {Path, Lines[Row]},
              Said + ", which has " + Counted(Frames, "frame", "frames") +
                  " (the animation shows frames that are not there)");
    }
  }
}

}  // namespace

// Level 0 is read first because the higher levels are compared with it. A part that cannot be read
// stays null, and only the checks that need it are left out.
TCheckedPlayer CheckPlayer(TCheckLog& Log, TLookCheck& Looks, const TLoadContext& Loading, const std::string& Folder,
                           const std::string& Name) {
  // Level 0 is listed from the start, even if its models turn out to be unreadable; higher levels
  // are added as their files are found.
  TCheckedPlayer Player{Name, Folder, {}, {0}};
  const TFileScope Scope(Loading, Folder);
  static constexpr std::array<const char*, 3> What = {"the player's legs", "the player's torso", "the player's head"};
  std::array<std::unique_ptr<TMD3Model>, 3> Models;
  // Keeps the detail models alive for Played, which holds plain pointers to them. Growing this
  // vector moves the owners, not the models, so those pointers stay valid.
  std::vector<std::unique_ptr<TMD3Model>> Levels;
  std::vector<TPlayedModel> Played;
  for (std::size_t I = 0; I < PlayerParts.size(); ++I) {
    Models[I] = ReadCheckedModel(Log, Scope, PlayerModelName(PlayerParts[I]), CannotLoadPlayer, What[I]);
    // Only the first two parts, legs and torso, are held against the animation rows; the head is
    // not.
    if (Models[I] && I < 2) Played.push_back({Models[I].get(), I == 0});
  }
  for (int Level = 1; Level <= MostLevels; ++Level) {
    bool Has = false;
    for (std::size_t I = 0; I < PlayerParts.size(); ++I) {
      const std::string File = PlayerModelName(PlayerParts[I], Level);
      // Detail models are optional, so a missing one is no problem. A level counts as present once
      // one part's file is found, readable or not.
      if (!Scope.Find(File)) continue;
      Has = true;
      std::unique_ptr<TMD3Model> Detail = ReadCheckedModel(Log, Scope, File, "", What[I]);
      if (!Detail) continue;
      if (Models[I]) CheckLevel(Log, *Models[I], *Detail);
      // The pointer must be taken before Detail is moved into Levels, which leaves Detail null.
      if (I < 2) Played.push_back({Detail.get(), I == 0});
      Levels.push_back(std::move(Detail));
    }
    if (Has) Player.Levels.push_back(Level);
  }
  if (Models[0]) CheckTag(Log, *Models[0], "tag_torso", "the torso cannot be joined to the legs");
  if (Models[1]) {
    CheckTag(Log, *Models[1], "tag_head", "the head cannot be joined to the torso");
    CheckTag(Log, *Models[1], "tag_weapon", "the player holds no weapon");
  }

  Player.Skins = SkinsIn(Loading, Folder);
  for (const char* Team : {"red", "blue"})
    if (std::none_of(Player.Skins.begin(), Player.Skins.end(),
                     [&](const std::string& Skin) { return LowerCase(Skin) == Team; }))
      Log.Add("missing-team-skin", {Scope.Asked(SkinFileName(PlayerParts[0], Team)), 0},
              std::string("the player has no skin ") + Team + " (the games' team modes dress each player in red or blue)");
  for (const std::string& Skin : Player.Skins) {
    for (std::size_t I = 0; I < PlayerParts.size(); ++I)
      CheckSkin(Log, Looks, Scope, SkinFileName(PlayerParts[I], Skin), Models[I].get());
    const std::string Icon = "icon_" + Skin + ".tga";
    if (!FindImage(Scope, Icon))
      Log.Add("missing-icon", {Scope.Asked(Icon), 0}, "is missing (the game's player menu shows it for the skin " + Skin + ")");
  }
  // Comes after the loops over the levels, so that Played holds each legs and torso model that
  // could be read.
  CheckAnimations(Log, Scope, Played);
  return Player;
}

TCheckedWeapon CheckWeapon(TCheckLog& Log, TLookCheck& Looks, const TLoadContext& Loading, const std::string& Name) {
  TCheckedWeapon Weapon{Name, WeaponFolder(Name)};
  const TFileScope Scope(Loading, Weapon.Folder);
  const std::unique_ptr<TMD3Model> Model =
      ReadCheckedModel(Log, Scope, WeaponModelName(Name), "the games cannot load the weapon", "the weapon");
  std::unique_ptr<TMD3Model> Barrel, Flash;
  // Barrel and flash are optional: nothing is logged when their files are absent. The flags record
  // that the file is there, not that it could be read, and the tag is asked of the weapon's main
  // model.
  if (Scope.Find(WeaponModelName(Name, "barrel"))) {
    Weapon.Barrel = true;
    Barrel = ReadCheckedModel(Log, Scope, WeaponModelName(Name, "barrel"), "", "the weapon's barrel");
    if (Model) CheckTag(Log, *Model, "tag_barrel", "the barrel is not drawn");
  }
  if (Scope.Find(WeaponModelName(Name, "flash"))) {
    Weapon.Flash = true;
    Flash = ReadCheckedModel(Log, Scope, WeaponModelName(Name, "flash"), "", "the weapon's flash");
    if (Model) CheckTag(Log, *Model, "tag_flash", "the flash is not drawn");
  }
  // A weapon has no skin: each mesh wears what its first shader record
  // names.
  for (const TMD3Model* Part : {Model.get(), Barrel.get(), Flash.get()}) {
    if (!Part) continue;
    for (const TMesh& Mesh : Part->Meshes) {
      if (!Mesh.Valid) continue;
      const std::string MeshName = CharsToString(Mesh.Header.Name);
      // Only the first shader record counts. An empty path stands both for no record and for an
      // empty name; the message below tells the two apart.
      const std::string Path = Mesh.Shaders.empty() ? std::string() : ForwardSlashes(CharsToString(Mesh.Shaders[0].Name));
      if (Path.empty())
        Log.Add("no-shader-record", AtModel(*Part),
                "mesh " + MeshName + (Mesh.Shaders.empty() ? " has no shader record" : " has an empty shader record") +
                    " (it is drawn untextured)");
      else
        Looks.CheckWorn(Scope, Path, AtModel(*Part), MeshName, true);
    }
  }
  return Weapon;
}
