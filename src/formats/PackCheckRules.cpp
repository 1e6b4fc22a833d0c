// The pack check's rules: their table of codes, and the log the rules
// write their problems to.
#include "LoadReport.h"
#include "PackCheckParts.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

using enum TCheckSeverity;

// Each code passed to TCheckLog::Add must have its row here, and the severity of a problem is
// taken from that row alone. Codes must be unique, since the lookup stops at the first match.
// Changing a row from Warning to Error also changes the result of CheckStatus for packs with that
// problem.
constexpr auto Rules = std::to_array<TCheckRule>({
    {"unreadable-pack", Error, "an archive of the packs that cannot be opened or is damaged"},
    {"missing-model", Error, "a part's model (lower.md3, upper.md3, head.md3) that is missing"},
    {"unreadable-model", Error,
     "a model that cannot be read: cut off, no MD3 file of version 15, refused by its archive"},
    {"skipped-mesh", Error,
     "a mesh that is skipped: a triangle names a vertex it lacks, no vertices, no frames or no texture coordinates"},
    {"missing-tag", Error,
     "a tag the assembly needs: tag_torso in lower, tag_head and tag_weapon in upper, a weapon's tag_barrel and "
     "tag_flash where it has the barrel or the flash"},
    {"beyond-format-limit", Error,
     "a model beyond the format's published limits: more than 1024 frames, 16 tags or 32 meshes, or a mesh of more "
     "than 256 shaders, 4096 vertices or 8192 triangles"},
    {"long-name", Error,
     "a name or a path longer than 63 bytes: a mesh, tag or shader record of a model, a skin line's path, a shader, a "
     "stage's image, a file of the player or the weapon"},
    {"lod-mismatch", Error, "a level-of-detail model whose meshes, tags or frames differ from level 0's"},
    {"unreadable-skin", Error, "a skin file that cannot be read"},
    {"unknown-mesh", Error, "a skin line that names a mesh the model lacks (a misspelt name leaves the intended mesh bare)"},
    {"stray-mesh-line", Warning,
     "a skin line that names a mesh the model lacks while every mesh is dressed by another line (a leftover: it dresses "
     "nothing)"},
    {"missing-image", Error,
     "a skin line's, a weapon mesh's or a shader stage's image that is missing (and no shader of the path's name)"},
    {"unreadable-image", Error, "an image that the readers refuse or that is broken"},
    {"missing-animations", Error, "animation.cfg is missing"},
    {"unreadable-animations", Error, "animation.cfg cannot be read: a field that is no integer"},
    {"frames-beyond-model", Error,
     "an animation row whose frames run past its part's model: legs rows against lower.md3, torso rows against "
     "upper.md3, BOTH_ rows against both"},
    {"unnamed-mesh", Warning, "a mesh that no line of a skin names (it wears its model's own shader record, or nothing)"},
    {"no-shader-record", Warning, "a weapon's mesh without a shader record, or with an empty one (it is drawn untextured)"},
    {"not-power-of-two", Warning, "an image whose sides are not powers of two (the games resample it)"},
    {"other-case", Warning, "a path found only in another case than written (it breaks on a case-sensitive file system)"},
    {"other-extension", Warning,
     "an image found only with another extension than written (a game or tool that takes the path as written does "
     "not find it)"},
    {"found-by-name-only", Warning,
     "an image that is not at the path written, found by its name in the player's or weapon's folder (the games "
     "look only at the path)"},
    {"missing-team-skin", Warning, "a player without the team skins red and blue"},
    {"missing-icon", Warning, "a skin without its icon_SKIN image (the game's player menu shows it)"},
    {"ignored-keyword", Warning, "a keyword of a shader worn that the game look ignores (the games may draw it otherwise)"},
    {"heavy-mesh", Warning,
     "a mesh of more than 1000 vertices or 2000 triangles (the original engine's renderer refuses such a mesh; later "
     "engines take it)"},
    {"script-cut-short", Warning, "a shader script whose reading ends early: a shader never closed, a token too long"},
    {"script-skipped", Warning, "a shader script that is not read: larger than 4 MiB, or unreadable"},
});

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run.
std::span<const TCheckRule> CheckRules() { return Rules; }

// Compares codes exactly, case included, and gives null for an unknown one. The pointer leads into
// the static table and is not to be freed.
const TCheckRule* CheckRuleOf(std::string_view Code) {
  for (const TCheckRule& Rule : Rules)
    if (Rule.Code == Code) return &Rule;
  return nullptr;
}

// Walks the whole list at each call. The cast is there because count_if returns a signed number.
std::size_t TCheckResult::Count(TCheckSeverity Severity) const {
  return static_cast<std::size_t>(std::count_if(Problems.begin(), Problems.end(),
                                                [&](const TCheckProblem& P) { return P.Severity == Severity; }));
}

// Looks up the severity, drops repeats and stores the problem under the owner set in Kind_ and
// Name_ at the time of the call.
void TCheckLog::Add(std::string_view Code, const TCheckAt& At, std::string Message) {
  const TCheckRule* Rule = CheckRuleOf(Code);
  // Every code comes from the table: one that does not is the check's own fault.
  if (!Rule) throw Exception("the pack check has no rule " + std::string(Code));
  std::string Key = std::string(Code) + '\n' + At.File + '\n' + std::to_string(At.Line) + '\n' + Message;
  // insert reports false when the key was already there, which makes it test and record in one
  // step.
  if (!Seen_.insert(std::move(Key)).second) return;
  Problems_.push_back(TCheckProblem{Rule->Severity, std::string(Code), At.File, At.Line, std::move(Message), Kind_, Name_});
}

// Counts bytes, not characters, so a name with multi-byte letters reaches the limit sooner. A name
// of exactly MaxNameBytes passes.
void TCheckLog::CheckLength(std::string_view What, std::string_view Name, const TCheckAt& At) {
  if (Name.size() <= MaxNameBytes) return;
  Add("long-name", At,
      std::string(What) + " " + std::string(Name) + " is " + std::to_string(Name.size()) +
          " bytes long (the format and the games hold 63 at most: it is cut off, and what it names is not found)");
}

// Gives the file's bytes, or logs one problem under Code and gives nothing. An empty file that was
// read is still a value, so callers must test the optional and not the size.
std::optional<std::vector<std::uint8_t>> ReadChecked(TCheckLog& Log, const TFileScope& Scope, const TDataFile& File,
                                                     std::string_view Code, std::string_view Why) {
  std::string Reason;
  try {
    return Scope.Files().Read(File);
  } catch (const ELoadError& E) {
    // Handlers are tried in order, so the particular ones must stand before std::exception, from
    // which bad_alloc derives.
    Reason = E.Reason;
  } catch (const std::bad_alloc&) {
    Reason = EOutOfMemory().Message();
  } catch (const std::exception& E) {
    Reason = E.what();
  }
  // Reached only after a failure, since a successful read has returned from inside the try.
  Log.Add(Code, {Scope.NameOf(File), 0}, "cannot be read: " + Reason + " (" + std::string(Why) + ")");
  return std::nullopt;
}

