/*
 * Reads the load report's lines back into problems and words them as one line of counts. Take
 * passes a line to Classify, which knows it by its opening word and fixed phrases, and keeps each
 * new problem in Met_, with its kind and lower-cased name in Seen_. Line later counts Met_ by
 * kind, using Seen_ to drop problems that follow from another one. The phrases matched here must
 * stay the same as those the loaders write, or a problem goes uncounted.
 */
#include "LoadSummary.h"

#include "DataPaths.h"
#include "LoadReport.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace {

using TKind = TLoadSummary::TKind;

// substr stops at the end of Text, so a Text shorter than Start compares unequal.
bool StartsWith(std::string_view Text, std::string_view Start) { return Text.substr(0, Start.size()) == Start; }
bool EndsWith(std::string_view Text, std::string_view End) {
  return Text.size() >= End.size() && Text.substr(Text.size() - End.size()) == End;
}

// What lies between Open and the first Close after it; nothing when either
// is not there.
std::optional<std::string> Between(std::string_view Line, std::string_view Open, std::string_view Close) {
  const std::size_t From = Line.find(Open);
  if (From == std::string_view::npos) return std::nullopt;
  const std::size_t Start = From + Open.size(), To = Line.find(Close, Start);
  if (To == std::string_view::npos) return std::nullopt;
  return std::string(Line.substr(Start, To - Start));
}

// The line's kind and what it names, when it tells of a problem.
std::optional<TLoadSummary::TMet> Classify(std::string_view Line) {
  const auto Met = [](TKind Kind, std::string_view Name) { return TLoadSummary::TMet{Kind, std::string(Name)}; };
  if (StartsWith(Line, "image ")) {
    const std::string_view Rest = Line.substr(6);
    std::optional<TLoadSummary::TMet> Found;
    // 9 is the length of ": missing". In a rejected line the path ends at whichever of the two
    // marks comes first; a mark not found gives npos, the largest value, so the other one wins.
    if (EndsWith(Rest, ": missing"))
      Found = Met(TKind::ImageMissing, Rest.substr(0, Rest.size() - 9));
    else if (Rest.find(": rejected (") != std::string_view::npos || Rest.find(", rejected (") != std::string_view::npos)
      // "image PATH: rejected (WHY)", "image PATH for "NAME": found in other case, rejected (WHY)"
      Found = Met(TKind::ImageUnreadable, Rest.substr(0, std::min(Rest.find(": "), Rest.find(" for \""))));
    // The room's textures are named on a line of their own.
    if (Found && Found->Name.find('/') == std::string::npos) return std::nullopt;
    return Found;
  }
  if (StartsWith(Line, "shader ")) {
    // Of the shader lines only those about a stage can name an image that failed.
    if (Line.find(", stage ") == std::string_view::npos) return std::nullopt;
    if (auto Path = Between(Line, ": image ", " is missing")) return Met(TKind::ImageMissing, *Path);
    if (auto Path = Between(Line, ": image ", " is unreadable")) return Met(TKind::ImageUnreadable, *Path);
    return std::nullopt;
  }
  if (StartsWith(Line, "weapon ")) {
    const std::size_t At = Line.find(": untextured (");
    if (At == std::string_view::npos) return std::nullopt;
    // 14 is the length of ": untextured (", so Why starts just inside the bracket. When the reason
    // is an image, the image is counted and not the mesh, so several meshes lacking the same image
    // add up to one problem.
    const std::string_view Why = Line.substr(At + 14);
    if (StartsWith(Why, "no image ")) {
      const std::string_view Path = Why.substr(9);
      // The path ends at " or " or at ", no shader", whichever comes first; with neither, min
      // gives npos and the whole rest is taken.
      return Met(TKind::ImageMissing, Path.substr(0, std::min(Path.find(" or "), Path.find(", no shader"))));
    }
    if (StartsWith(Why, "the first image of shader ") && EndsWith(Why, ", is missing)")) {
      const std::string_view Named = Why.substr(0, Why.size() - 13);
      // Named has lost the 13 characters of ", is missing)", so the image is what follows its last
      // ", ": "the first image of shader s, a/b.tga" gives "a/b.tga".
      return Met(TKind::ImageMissing, Named.substr(Named.rfind(", ") + 2));
    }
    return Met(TKind::MeshUntextured, Line.substr(7, At - 7));
  }
  if (StartsWith(Line, "model ")) {
    const std::string_view Rest = Line.substr(6);
    if (EndsWith(Rest, ": missing")) {
      const std::string_view Name = Rest.substr(0, Rest.size() - 9);
      // Many weapons have no barrel or no flash.
      if (Name.find(std::string_view("models/weapons2/")) != std::string_view::npos &&
          (EndsWith(Name, "_barrel.md3") || EndsWith(Name, "_flash.md3")))
        return std::nullopt;
      return Met(TKind::ModelMissing, Name);
    }
    // Tested before ": rejected (", so that a line about one mesh never counts the whole model as
    // unreadable. The name kept runs up to ": skipped (", mesh included, which keeps two skipped
    // meshes of one model apart.
    if (const std::size_t At = Rest.find(", mesh "); At != std::string_view::npos) {
      if (const std::size_t Skip = Rest.find(": skipped ("); Skip != std::string_view::npos)
        return Met(TKind::MeshSkipped, Rest.substr(0, Skip));
      return std::nullopt;
    }
    if (const std::size_t At = Rest.find(": rejected ("); At != std::string_view::npos)
      return Met(TKind::ModelUnreadable, Rest.substr(0, At));
    return std::nullopt;
  }
  if (StartsWith(Line, "skin ")) {
    const std::string_view Rest = Line.substr(5);
    if (EndsWith(Rest, ": missing")) return Met(TKind::SkinMissing, Rest.substr(0, Rest.size() - 9));
    if (const std::size_t At = Rest.find(": skipped (no mesh named "); At != std::string_view::npos)
      return Met(TKind::SkinLineNamesNoMesh, Rest.substr(0, At));
    return std::nullopt;
  }
  if (StartsWith(Line, "animations ") && EndsWith(Line, ": missing"))
    return Met(TKind::AnimationsMissing, Line.substr(11, Line.size() - 20));
  if (StartsWith(Line, "script ")) {
    const std::string_view Rest = Line.substr(7);
    // Looked for before ": skipped", so a line holding both phrases counts as cut short.
    if (const std::size_t At = Rest.find(": cut short "); At != std::string_view::npos)
      return Met(TKind::ScriptCutShort, Rest.substr(0, At));
    if (const std::size_t At = Rest.find(": skipped"); At != std::string_view::npos)
      return Met(TKind::ScriptSkipped, Rest.substr(0, At));
  }
  return std::nullopt;
}

struct TWords {
  TKind Kind;
  const char* One;
  const char* Many;
};

// The order of the rows is the order of the counts in the summary, and a kind without a row would
// never be shown.
constexpr std::array<TWords, 11> Words = {{
    {TKind::ImageMissing, "image missing", "images missing"},
    {TKind::ImageUnreadable, "image unreadable", "images unreadable"},
    {TKind::MeshUntextured, "weapon mesh untextured", "weapon meshes untextured"},
    {TKind::ModelMissing, "model missing", "models missing"},
    {TKind::ModelUnreadable, "model unreadable", "models unreadable"},
    {TKind::MeshSkipped, "mesh skipped", "meshes skipped"},
    {TKind::SkinMissing, "skin file missing", "skin files missing"},
    {TKind::SkinLineNamesNoMesh, "skin line naming no mesh", "skin lines naming no mesh"},
    {TKind::AnimationsMissing, "animation.cfg missing", "animation.cfg files missing"},
    {TKind::ScriptCutShort, "script cut short", "scripts cut short"},
    {TKind::ScriptSkipped, "script skipped", "scripts skipped"},
}};

}  // namespace

void TLoadSummary::Take(const std::string& Line) {
  // A loading of any size says what it met in one line: beyond so many
  // things the count says "at least".
  if (Met_.size() >= MostMet) return;
  std::optional<TMet> Found = Classify(Line);
  if (!Found) return;
  // Seen_ takes a kind and name once, ignoring case: "a/B.tga" missing after "a/b.tga" adds
  // nothing, while the same file met as unreadable is a second entry. Met_ keeps the first
  // spelling. The lower-cased copy is made before Found is moved from.
  if (Seen_.emplace(int(Found->Kind), LowerCase(Found->Name)).second) Met_.push_back(std::move(*Found));
}

// Both go together: a key left in Seen_ would keep the same problem from being counted in the next
// loading.
void TLoadSummary::Clear() {
  Met_.clear();
  Seen_.clear();
}

std::string TLoadSummary::Line(const std::function<bool(const TMet&)>& Leave) const {
  // A folder without any of the three parts' models holds no player: the
  // room is shown alone, as it always was, and nothing of it is missing.
  const auto FolderOf = [](const std::string& Name) { return LowerCase(Name.substr(0, Name.rfind('/') + 1)); };
  // Lower-cased folders, ending in '/', where lower.md3, upper.md3 and head.md3 are all missing.
  // The lower.md3 entry starts the check and the other two are looked up in Seen_, whose names are
  // lower-cased too.
  std::set<std::string> NoPlayer;
  for (const TMet& M : Met_) {
    if (M.Kind != TKind::ModelMissing || LowerCase(LastPart(M.Name)) != "lower.md3") continue;
    const std::string Folder = FolderOf(M.Name);
    const auto Missing = [&](const char* Part) {
      return Seen_.count({int(TKind::ModelMissing), Folder + Part}) > 0;
    };
    if (Missing("upper.md3") && Missing("head.md3")) NoPlayer.insert(Folder);
  }
  // A part's skin names meshes of its model: without the model, every line
  // names none, which its missing model says already.
  const auto OfMissingModel = [&](const TMet& M) {
    const std::string Skin = LowerCase(LastPart(M.Name.substr(0, M.Name.find(", line "))));
    const std::size_t Cut = Skin.find('_');
    return Cut != std::string::npos &&
           Seen_.count({int(TKind::ModelMissing), FolderOf(M.Name) + Skin.substr(0, Cut) + ".md3"}) > 0;
  };
  const auto Counts = [&](const TMet& M) {
    if ((M.Kind == TKind::ModelMissing || M.Kind == TKind::SkinMissing || M.Kind == TKind::AnimationsMissing) &&
        NoPlayer.count(FolderOf(M.Name)))
      return false;
    if (M.Kind == TKind::SkinLineNamesNoMesh && OfMissingModel(M)) return false;
    // Leave is the caller's own filter, where true drops the problem. It may be empty, and calling
    // an empty std::function throws, hence the test first.
    return !(Leave && Leave(M));
  };
  std::string Text;
  for (const TWords& W : Words) {
    const auto Count =
        std::count_if(Met_.begin(), Met_.end(), [&](const TMet& M) { return M.Kind == W.Kind && Counts(M); });
    // Kinds with no count are passed over, giving for example "2 images missing, 1 model missing";
    // when nothing counts, the text stays empty.
    if (Count > 0) Text += (Text.empty() ? "" : ", ") + Counted(Count, W.One, W.Many);
  }
  return Text;
}
