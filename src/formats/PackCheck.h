// The pack check (--check): every player and weapon of a data-file stack
// read as the drawing in either look reads it, with the same readers and
// bounds, and each thing that would go wrong (in the viewer, or in the
// games that the format is made for) said as a problem of a file, with its
// line where it has one. Nothing here draws, uploads or needs a display;
// nothing raises: what cannot be read is a problem.
#pragma once

#include "LoadContext.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TCheckSeverity { Error, Warning };

// A rule of the check: its code (stable, for a pack's own CI), how grave
// it is, and what it finds. The table is the one list of codes: the
// documents list it, the tests break each rule.
struct TCheckRule {
  std::string_view Code;
  TCheckSeverity Severity;
  std::string_view Finds;
};
std::span<const TCheckRule> CheckRules();
// The rule of a code; nullptr for none.
const TCheckRule* CheckRuleOf(std::string_view Code);

struct TCheckProblem {
  TCheckSeverity Severity = TCheckSeverity::Error;
  std::string Code;
  // The file as the load report names files ("pak0.pk3:models/players/x/
  // upper.md3", or the path asked for a file that is missing).
  std::string File;
  std::int32_t Line = 0;  // 1-based; 0: the file as a whole
  // What is wrong, and why it matters in parentheses.
  std::string Message;
  // Whose problem it is: "player" or "weapon" and its name; empty for the
  // packs' own (an archive, a script).
  std::string Kind, Name;
  bool operator==(const TCheckProblem&) const = default;
};

struct TCheckedPlayer {
  std::string Name;    // as the stack spells its folder ("md3/" for the data folder's own)
  std::string Folder;  // as the loaders are given it ("models/players/sarge/")
  std::vector<std::string> Skins;
  std::vector<int> Levels;  // the levels of detail read: 0 and each N with a PART_N.md3
};

struct TCheckedWeapon {
  std::string Name;
  std::string Folder;
  bool Barrel = false, Flash = false;
};

struct TCheckResult {
  std::vector<TCheckedPlayer> Players;
  std::vector<TCheckedWeapon> Weapons;
  // In the order met: the packs' own, then each player, then each weapon;
  // each problem once.
  std::vector<TCheckProblem> Problems;
  std::size_t Count(TCheckSeverity Severity) const;
};

// What to check.
struct TCheckRequest {
  // A player folder (a data path ending in '/', as BuildStack leaves
  // --player): that player alone; empty: every models/players/NAME/ of the
  // stack with a lower.md3, and the data folder's md3/ when it has a model
  // and no pack is given.
  std::string PlayerFolder;
  bool Packs = false;
  // A weapon's name: that weapon alone; empty: every weapon of the stack.
  std::string Weapon;
  // The one-line messages about the sources that building the stack gave
  // (a damaged archive), each an error of its own.
  std::vector<std::string> SourceMessages;
};

TCheckResult CheckPacks(const TLoadContext& Loading, const TCheckRequest& Request);

// ---------------------------------------------------------------- saying it

// "error  pak0.pk3:models/players/x/head_default.skin:3  ..." (two spaces
// between the fields; the line after the file when there is one).
std::string CheckProblemLine(const TCheckProblem& Problem);
// "checked 14 players, 9 weapons: 2 errors, 11 warnings"
std::string CheckSummaryLine(const TCheckResult& Result);
// One JSON document: the players, the weapons, the problems (severity,
// code, file, line or null, message, and the player or weapon) and the
// counts.
std::string CheckJson(const TCheckResult& Result);
// 0 without errors, 1 with errors.
int CheckStatus(const TCheckResult& Result);
