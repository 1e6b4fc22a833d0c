// The models' rules of the pack check.
#include "LoadReport.h"
#include "PackCheckParts.h"

#include <algorithm>

namespace {

// The limits of the format's published description, and the original
// engine's limits of a mesh it draws.
constexpr std::size_t MostFrames = 1024, MostTags = 16, MostMeshes = 32, MostShaders = 256, MostVertices = 4096,
                      MostTriangles = 8192;
// Signed, unlike the limits above, because they are compared with the header's own 32-bit counts.
constexpr std::int32_t HeavyVertices = 1000, HeavyTriangles = 2000;

// Joins names for a message; an empty list reads "none", so that the sentence around it still
// makes sense.
std::string Listed(const std::vector<std::string>& Names) {
  if (Names.empty()) return "none";
  std::string Text;
  for (const std::string& Name : Names) Text += (Text.empty() ? "" : ", ") + Name;
  return Text;
}

// The model rules once the model is read.
void CheckModelRules(TCheckLog& Log, const TMD3Model& Model, const std::vector<std::string>& Skipped) {
  const TCheckAt At = AtModel(Model);
  const auto Beyond = [&](std::size_t Count, std::size_t Most, const std::string& What) {
    if (Count > Most)
      Log.Add("beyond-format-limit", At,
              Counted(std::int64_t(Count), What.c_str(), (What + "s").c_str()) + ", more than the format's " +
                  std::to_string(Most) + " (the games refuse the model)");
  };
  Beyond(Model.Frames.size(), MostFrames, "frame");
  // The header's tag count is per frame. A negative one is raised to 0 before the cast, which
  // would otherwise turn it into a huge unsigned number.
  Beyond(static_cast<std::size_t>(std::max(Model.Header.NumTags, 0)), MostTags, "tag");
  Beyond(Model.Meshes.size(), MostMeshes, "mesh");
  for (const std::string& Name : FrameTagNames(Model)) Log.CheckLength("tag name", Name, At);
  for (const TMesh& Mesh : Model.Meshes) {
    const std::string Name = CharsToString(Mesh.Header.Name);
    Log.CheckLength("mesh name", Name, At);
    for (const TMD3Shader& Shader : Mesh.Shaders) Log.CheckLength("mesh " + Name + ": shader record", CharsToString(Shader.Name), At);
    // Takes a signed count and casts the limit instead, so a negative header count stays below the
    // limit rather than wrapping round to a huge one. The plural is passed in because "vertex"
    // does not form it with an s.
    const auto MeshBeyond = [&](std::int64_t Count, std::size_t Most, const char* One, const char* Many) {
      if (Count > static_cast<std::int64_t>(Most))
        Log.Add("beyond-format-limit", At,
                "mesh " + Name + " has " + Counted(Count, One, Many) + ", more than the format's " +
                    std::to_string(Most) + " (the games refuse the model)");
    };
    MeshBeyond(static_cast<std::int64_t>(Mesh.Shaders.size()), MostShaders, "shader", "shaders");
    MeshBeyond(Mesh.Header.NumVerts, MostVertices, "vertex", "vertices");
    MeshBeyond(Mesh.Header.NumTriangles, MostTriangles, "triangle", "triangles");
    // The format's limits above are checked for invalid meshes too; only the advice on heavy
    // meshes is kept for valid ones.
    if (!Mesh.Valid) continue;
    const std::int32_t V = Mesh.Header.NumVerts, T = Mesh.Header.NumTriangles;
    // The upper bounds keep one count from being reported twice: 1000 vertices pass, 1001 to 4096
    // are heavy, and 4097 are only beyond the format's limit. Vertices and triangles are judged
    // apart, so a mesh with 5000 vertices and 2500 triangles gets both problems.
    if ((V > HeavyVertices && V <= std::int32_t(MostVertices)) || (T > HeavyTriangles && T <= std::int32_t(MostTriangles)))
      Log.Add("heavy-mesh", At,
              "mesh " + Name + " has " + Counted(V, "vertex", "vertices") + " and " +
                  Counted(T, "triangle", "triangles") +
                  " (the original engine's renderer refuses a mesh of more than 1000 vertices or 2000 triangles, a "
                  "common reason why a model does not load in the game; later engines take it)");
  }
  for (const std::string& Why : Skipped) Log.Add("skipped-mesh", At, Why + " (it is not drawn)");
}

}  // namespace

// Keeps the file's order, spelling and duplicates; CheckLevel relies on the duplicates when it
// compares two levels.
std::vector<std::string> ModelMeshNames(const TMD3Model& Model) {
  std::vector<std::string> Names;
  for (const TMesh& Mesh : Model.Meshes) Names.push_back(CharsToString(Mesh.Header.Name));
  return Names;
}

std::vector<std::string> FrameTagNames(const TMD3Model& Model) {
  std::vector<std::string> Names;
  // Only the first NumTags entries belong to frame 0: with 3 tags a frame, entries 0 to 2. The
  // smaller of the two counts keeps the loop inside the array when the header promises more tags
  // than were read.
  const std::size_t Count = std::min(static_cast<std::size_t>(std::max(Model.Header.NumTags, 0)), Model.Tags.size());
  for (std::size_t I = 0; I < Count; ++I) Names.push_back(CharsToString(Model.Tags[I].Name));
  return Names;
}

std::unique_ptr<TMD3Model> ReadCheckedModel(TCheckLog& Log, const TFileScope& Scope, const std::string& Name,
                                            std::string_view MissingWhy, std::string_view What) {
  // Comes before the lookup, so the path is measured even when the file is missing.
  Log.CheckLength("path", Scope.Asked(Name), {Scope.Asked(Name), 0});
  const std::optional<TDataFile> Found = Scope.Find(Name);
  if (!Found) {
    // An empty MissingWhy marks a model that may be absent: the caller gets null and nothing is
    // logged.
    if (!MissingWhy.empty()) Log.Add("missing-model", {Scope.Asked(Name), 0}, "is missing (" + std::string(MissingWhy) + ")");
    return nullptr;
  }
  const std::string Path = Scope.NameOf(*Found);
  const std::string Unread = "the games cannot load " + std::string(What);
  const std::optional<std::vector<std::uint8_t>> Bytes = ReadChecked(Log, Scope, *Found, "unreadable-model", Unread);
  // ReadChecked has already said why the bytes could not be had, so no second problem is added.
  if (!Bytes) return nullptr;
  // The reader's own words for the meshes it skips, as its report gives them.
  std::vector<std::string> Skipped;
  // The report exists only to catch the reader's lines about skipped meshes. Its sink has to be
  // set before ParseModel runs, and it fills Skipped by reference.
  TLoadReport Report;
  Report.Enabled = true;
  const std::string Mesh = "model " + Path + ", mesh ";
  Report.Sink = [&](const std::string& Line) {
    // "model PATH, mesh NAME: skipped (WHY)"
    const std::string Said = ": skipped (";
    // The search starts behind the prefix, so a path that happens to contain the same words cannot
    // be taken for the cut. Testing the prefix first also means that Line is not empty when back()
    // is called.
    const std::size_t Cut = Line.find(Said, Mesh.size());
    if (Line.compare(0, Mesh.size(), Mesh) != 0 || Cut == std::string::npos || Line.back() != ')') return;
    // "model P, mesh h_head: skipped (too short)" becomes "mesh h_head is skipped: too short"; the
    // last 1 taken off drops the closing parenthesis.
    Skipped.push_back("mesh " + Line.substr(Mesh.size(), Cut - Mesh.size()) + " is skipped: " +
                      Line.substr(Cut + Said.size(), Line.size() - Cut - Said.size() - 1));
  };
  auto Model = std::make_unique<TMD3Model>();
  const TReadResult Read = ParseModel(*Model, *Bytes, Path, &Report);
  if (!Read) {
    // A rejection's reason is worded to follow "is"; any other failure gets "cannot be read: " in
    // front.
    Log.Add("unreadable-model", {Path, 0},
            (Read.IsRejected() ? "is " + Read.Reason : "cannot be read: " + Read.Reason) + " (" + Unread + ")");
    return nullptr;
  }
  CheckModelRules(Log, *Model, Skipped);
  return Model;
}

// Tag names must match exactly, case included, unlike the mesh names in CheckLevel. The message
// lists the tags that are there, which shows up a misspelt one.
void CheckTag(TCheckLog& Log, const TMD3Model& Model, const std::string& Tag, std::string_view Why) {
  const std::vector<std::string> Tags = FrameTagNames(Model);
  if (std::find(Tags.begin(), Tags.end(), Tag) != Tags.end()) return;
  Log.Add("missing-tag", AtModel(Model), "has no " + Tag + " (tags: " + Listed(Tags) + "; " + std::string(Why) + ")");
}

void CheckLevel(TCheckLog& Log, const TMD3Model& Level0, const TMD3Model& Level) {
  const std::string Base = LastPart(Level0.FileName);
  // The skins name meshes in any case and the assembly finds tags by their
  // names: their order does not count, nor a tag that only the level has.
  // Its frames are checked against the animation's rows.
  const auto Sorted = [](std::vector<std::string> Names) {
    // Works on a copy, so the message below can still list the names as the files spell them.
    // Sorting a list rather than a set keeps duplicates: two meshes of one name do not match a
    // single one.
    for (std::string& Name : Names) Name = LowerCase(Name);
    std::sort(Names.begin(), Names.end());
    return Names;
  };
  if (Sorted(ModelMeshNames(Level)) != Sorted(ModelMeshNames(Level0)))
    Log.Add("lod-mismatch", AtModel(Level),
            "has the meshes " + Listed(ModelMeshNames(Level)) + ", " + Base + " " + Listed(ModelMeshNames(Level0)) +
                " (the skins dress the meshes of level 0: the player changes as it is seen from farther away)");
  const std::vector<std::string> Tags = FrameTagNames(Level);
  std::vector<std::string> Lacking;
  // Looks one way only, from level 0 to this level, and gathers all missing tags into one problem.
  // A level can get this problem as well as the one about its meshes.
  for (const std::string& Tag : FrameTagNames(Level0))
    if (std::find(Tags.begin(), Tags.end(), Tag) == Tags.end()) Lacking.push_back(Tag);
  if (!Lacking.empty())
    Log.Add("lod-mismatch", AtModel(Level),
            "lacks " + Listed(Lacking) + " of " + Base + " (what hangs there comes apart as the player is seen from "
            "farther away)");
}
