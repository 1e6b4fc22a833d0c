// The problems a loading met, as the load report's lines tell them, kept
// also while the report is off: a run without --verbose says in one line
// that there were some ("kelvarin: 2 images missing, 1 script cut short
// (-v or --check tells which)"), so that nothing goes wrong silently.
// The lines counted, each thing once (by what it names):
//   image NAME: missing                       an image missing
//   image NAME...: rejected (WHY)             an image unreadable
//   shader S, stage N: image P is missing...  an image missing (P)
//   shader S, stage N: image P is unreadable  an image unreadable (P)
//   weapon M, mesh X: untextured (no image P...) or (the first image of
//     shader S, P, is missing)                an image missing (P)
//   weapon M, mesh X: untextured (...)        otherwise a mesh untextured
//   model NAME: missing                       a model missing (not a
//                                             weapon's barrel or flash,
//                                             which many weapons lack)
//   model NAME: rejected (WHY)                a model unreadable
//   model NAME, mesh X: skipped (WHY)         a mesh skipped
//   skin NAME: missing                        a skin missing
//   skin NAME, line N: skipped (no mesh named X)  a skin line naming no mesh
//   animations NAME: missing                  an animation.cfg missing
//   script NAME: cut short ...                a script cut short
//   script NAME: skipped ...                  a script skipped
// The room's textures, whose missing ones have a line of their own, are
// not counted (their names have no folder), nor a folder that holds none
// of the three parts' models (no player: the room is shown alone, as it
// always was) with its skins and animation.cfg, nor the lines of a
// part's skin whose model is missing (they all name no mesh). What fails a loading (a broken
// file) is shown as it always is, and is not counted either.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TLoadSummary {
public:
  enum class TKind {
    ImageMissing, ImageUnreadable, MeshUntextured, ModelMissing, ModelUnreadable, MeshSkipped, SkinMissing,
    SkinLineNamesNoMesh, AnimationsMissing, ScriptCutShort, ScriptSkipped,
  };
  struct TMet {
    TKind Kind;
    std::string Name;  // what the line names: an image's path, a model's
    bool operator==(const TMet&) const = default;
  };

  // A line of the load report.
  void Take(const std::string& Line);
  const std::vector<TMet>& Met() const { return Met_; }
  // "2 images missing, 1 script cut short", in the order of TKind; empty
  // when nothing was met. Leave: what not to count (an image a shader
  // stands in for).
  std::string Line(const std::function<bool(const TMet&)>& Leave = {}) const;
  void Clear();

  // The things kept, at most; what a loading meets beyond them is not
  // counted.
  static constexpr std::size_t MostMet = 4096;

private:
  std::vector<TMet> Met_;
  std::set<std::pair<int, std::string>> Seen_;  // kind, name in lower case
};
