// The pack check's results as text lines and as one JSON document.
#include "LoadReport.h"
#include "PackCheck.h"

#include <nlohmann/json.hpp>

namespace {

const char* SeverityName(TCheckSeverity Severity) { return Severity == TCheckSeverity::Error ? "error" : "warning"; }

std::size_t CountOf(const TCheckResult& Result, TCheckSeverity Severity, const std::string& Kind,
                    const std::string& Name) {
  std::size_t Count = 0;
  for (const TCheckProblem& P : Result.Problems) Count += P.Severity == Severity && P.Kind == Kind && P.Name == Name;
  return Count;
}

}  // namespace

// Appended piece by piece: the Windows build's GCC 12 reports a false
// -Wrestrict at -O3 for a string begun as ":" + a number.
std::string CheckProblemLine(const TCheckProblem& Problem) {
  std::string Line = SeverityName(Problem.Severity);
  Line += "  ";
  Line += Problem.File;
  if (Problem.Line > 0) {
    Line += ':';
    Line += std::to_string(Problem.Line);
  }
  Line += "  ";
  Line += Problem.Message;
  return Line;
}

std::string CheckSummaryLine(const TCheckResult& Result) {
  return "checked " + Counted(std::int64_t(Result.Players.size()), "player", "players") + ", " +
         Counted(std::int64_t(Result.Weapons.size()), "weapon", "weapons") + ": " +
         Counted(std::int64_t(Result.Count(TCheckSeverity::Error)), "error", "errors") + ", " +
         Counted(std::int64_t(Result.Count(TCheckSeverity::Warning)), "warning", "warnings");
}

std::string CheckJson(const TCheckResult& Result) {
  using nlohmann::json;
  json Players = json::array(), Weapons = json::array(), Problems = json::array();
  // An entry's facts with the counts of its problems.
  const auto WithCounts = [&](json Entry, const std::string& Kind, const std::string& Name) {
    Entry["errors"] = CountOf(Result, TCheckSeverity::Error, Kind, Name);
    Entry["warnings"] = CountOf(Result, TCheckSeverity::Warning, Kind, Name);
    return Entry;
  };
  for (const TCheckedPlayer& Player : Result.Players)
    Players.push_back(WithCounts(
        {{"name", Player.Name}, {"folder", Player.Folder}, {"skins", Player.Skins}, {"levels", Player.Levels}},
        "player", Player.Name));
  for (const TCheckedWeapon& Weapon : Result.Weapons)
    Weapons.push_back(WithCounts(
        {{"name", Weapon.Name}, {"folder", Weapon.Folder}, {"barrel", Weapon.Barrel}, {"flash", Weapon.Flash}},
        "weapon", Weapon.Name));
  for (const TCheckProblem& P : Result.Problems) {
    json Problem = {{"severity", SeverityName(P.Severity)},
                    {"code", P.Code},
                    {"file", P.File},
                    {"line", P.Line > 0 ? json(P.Line) : json(nullptr)},
                    {"message", P.Message}};
    if (!P.Kind.empty()) Problem[P.Kind] = P.Name;
    Problems.push_back(std::move(Problem));
  }
  const json Document = {{"players", std::move(Players)},
                         {"weapons", std::move(Weapons)},
                         {"problems", std::move(Problems)},
                         {"errors", Result.Count(TCheckSeverity::Error)},
                         {"warnings", Result.Count(TCheckSeverity::Warning)}};
  // Names from archives need not be UTF-8: a byte that is not is replaced,
  // so that the document stays one a reader takes.
  return Document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

int CheckStatus(const TCheckResult& Result) { return Result.Count(TCheckSeverity::Error) > 0 ? 1 : 0; }
