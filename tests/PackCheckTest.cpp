// The pack check: a small pack that breaks no rule, and one case per rule
// (a few more where a rule has several ways to break, or where something
// that looks wrong is none), each the pack with one thing broken and the
// problems it must give, exactly; then the lines, the summary, the JSON and
// the status the check gives.
#include "PackCheck.h"
#include "PlayerFiles.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "Shader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

TBytes Tga(int Width, int Height) { return sample::EncodeTGA(sample::GradientPicture(Width, Height)); }

// A mesh of Verts vertices (three at least) and Triangles triangles over
// Frames frames, wearing the shader records given.
sample::TMD3MeshLayout Mesh(const std::string& Name, int Frames, std::vector<std::string> Shaders = {}, int Verts = 3,
                            int Triangles = 1) {
  sample::TMD3MeshLayout M;
  M.Name = Name;
  M.Shaders = std::move(Shaders);
  M.NumVerts = Verts;
  M.NumFrames = Frames;
  // The triangles all name the same three vertices, so a mesh can go past the triangle limit
  // without growing in vertices, and the two limits can be broken one at a time.
  for (int T = 0; T < Triangles; ++T) M.Triangles.push_back({0, 1, 2});
  M.TexCoords.assign(static_cast<std::size_t>(Verts), {0, 0});
  // The positions are stored for every frame, the texture coordinates once: 3 vertices over 1025
  // frames need 3075 positions but 3 coordinates.
  M.Vertices.assign(static_cast<std::size_t>(Verts) * static_cast<std::size_t>(Frames),
                    sample::TMD3MeshLayout::TVertex{0, 0, 0, {0, 0}});
  return M;
}

// Frames has to be the number given to Mesh for the meshes inside. Tag poses are stored per frame,
// so the same list is repeated for each of them.
sample::TMD3Layout Model(std::vector<sample::TMD3MeshLayout> Meshes, int Frames, const std::vector<std::string>& Tags) {
  sample::TMD3Layout L;
  L.NumFrames = Frames;
  L.Meshes = std::move(Meshes);
  std::vector<sample::TMD3TagPose> Poses;
  for (const std::string& Tag : Tags) Poses.push_back({Tag});
  L.Tags.assign(static_cast<std::size_t>(Frames), Poses);
  return L;
}

// The pack: pak0.pk3 of these members (those named in Encrypted written
// encrypted), and other files beside it in the pack's folder.
struct TFixture {
  // Keyed by full path and so sorted by name, which also fixes the order in which the members
  // enter the archive.
  std::map<std::string, TBytes> Members;
  std::set<std::string> Encrypted;
  std::map<std::string, TBytes> Beside;
  // A name not yet in the pack is added as an empty member, so a case adds a file the same way as
  // it replaces one. Cases that patch or shorten bytes in place rely on Clean having filled the
  // member first.
  TBytes& operator[](const std::string& Name) { return Members[Name]; }
  // A misspelt name erases nothing and gives no sign of it; the case then fails for want of its
  // expected problem.
  void Erase(const std::string& Name) { Members.erase(Name); }
};

const std::string P = "models/players/p/", W = "models/weapons2/w/";
// The legs and the torso have frames 0 to 3; the rows that must overrun them are chosen against
// this number.
constexpr int Frames = 4;

std::string AnimationRowsText(const std::map<int, std::string>& Rows = {}) {
  std::string Text;
  for (int Row = 0; Row < 25; ++Row) {
    const auto It = Rows.find(Row);
    Text += (It != Rows.end() ? It->second : "0\t1\t0\t10") + "\t\t// row " + std::to_string(Row) + "\n";
  }
  return Text;
}

std::string FlashShader(const std::string& Global = "", const std::string& Map = "models/weapons2/w/flash.tga") {
  return "models/weapons2/w/flash\n{\n" + Global + "\t{\n\t\tmap " + Map + "\n\t\tblendFunc add\n\t}\n}\n";
}

// A player p and a weapon w that break no rule: three parts joined at their
// tags, the skins default, red and blue with their icons, an animation.cfg
// whose rows all lie inside the models; the weapon with its barrel and its
// flash, the flash wearing a shader of the scripts.
TFixture Clean() {
  TFixture F;
  // Legs and torso share the frame count because a BOTH_ row plays on the two together. The tags
  // form the chain the check follows: tag_torso on the legs carries the torso, tag_head and
  // tag_weapon on the torso carry the head and the weapon.
  F[P + "lower.md3"] = sample::EncodeMD3(Model({Mesh("l_legs", Frames)}, Frames, {"tag_torso"}));
  F[P + "upper.md3"] = sample::EncodeMD3(Model({Mesh("u_torso", Frames)}, Frames, {"tag_head", "tag_weapon"}));
  F[P + "head.md3"] = sample::EncodeMD3(Model({Mesh("h_head", 1)}, 1, {}));
  for (const char* Skin : {"default", "red", "blue"}) {
    const std::string S = Skin;
    // A tag has a line in the skin file too, with nothing after the comma, and must not be taken
    // for a mesh left without an image.
    F[P + "lower_" + S + ".skin"] = Bytes("l_legs,models/players/p/skin.tga\ntag_torso,\n");
    F[P + "upper_" + S + ".skin"] = Bytes("u_torso,models/players/p/skin.tga\ntag_head,\ntag_weapon,\n");
    F[P + "head_" + S + ".skin"] = Bytes("h_head,models/players/p/skin.tga\n");
    F[P + "icon_" + S + ".tga"] = Tga(4, 4);
  }
  F[P + "skin.tga"] = Tga(4, 4);
  F[P + "animation.cfg"] = Bytes(AnimationRowsText());
  F[W + "w.md3"] = sample::EncodeMD3(Model({Mesh("w_gun", 1, {"models/weapons2/w/gun.tga"})}, 1, {"tag_barrel", "tag_flash"}));
  F[W + "w_barrel.md3"] = sample::EncodeMD3(Model({Mesh("w_barrel", 1, {"models/weapons2/w/gun.tga"})}, 1, {}));
  // The record has backslashes and no extension, while the script spells the shader with forward
  // slashes. The clean pack passes only if the two are matched all the same.
  F[W + "w_flash.md3"] = sample::EncodeMD3(Model({Mesh("w_flash", 1, {"models\\weapons2\\w\\flash"})}, 1, {}));
  // 8 x 4 is not square, yet both sides are powers of two, so it must give no warning.
  F[W + "gun.tga"] = Tga(8, 4);
  F[W + "flash.tga"] = Tga(4, 4);
  F["scripts/w.shader"] = Bytes(FlashShader());
  return F;
}

// The check of the pack, its stack built as start-up builds it from
// --pack (a damaged archive's message kept for the check).
TCheckResult Check(const TFixture& F, TCheckRequest Request = {}) {
  TTempDir Dir;
  // Method 8 is deflate. A password goes only to the members listed in Encrypted, so a single file
  // can be made unreadable while the rest of the archive stays in order.
  std::vector<sample::TZipEntry> Entries;
  for (const auto& [Name, Data] : F.Members)
    Entries.push_back({Name, Data, 8, F.Encrypted.count(Name) ? std::string("secret") : std::string()});
  sample::WriteFile(Dir.File("game/pak0.pk3"), sample::EncodeZip(Entries));
  for (const auto& [Name, Data] : F.Beside) sample::WriteFile(Dir.File("game/" + Name), Data);
  // The data folder is empty and lies beside the pack's folder, not around it, so what the check
  // finds comes from the fixture.
  fs::create_directories(Dir.Path() / "data");
  const std::unique_ptr<TLoadContext> Loading = NewContext(Dir.Path() / "data");
  // Set before BuildStack, because a damaged archive is reported while the stack is being built.
  // The lines land in this function's own copy of Request, so one request can serve for several
  // checks.
  Loading->Files.OnMessage = [&](const std::string& Line) { Request.SourceMessages.push_back(Line); };
  std::string Player;
  // An empty answer means success. EXPECT is needed here: gtest's ASSERT returns without a value,
  // which a function with a result does not allow.
  EXPECT_EQ(BuildStack(*Loading, {Dir.File("game")}, Player, ""), "");
  Request.Packs = true;
  return CheckPacks(*Loading, Request);
}

// What a case expects: a problem's code, file and line.
using TFound = std::tuple<std::string, std::string, int>;

std::vector<TFound> Found(const TCheckResult& Result) {
  std::vector<TFound> All;
  for (const TCheckProblem& Problem : Result.Problems) All.emplace_back(Problem.Code, Problem.File, Problem.Line);
  std::sort(All.begin(), All.end());
  return All;
}

// Left in the order of the check, unlike Found, so a comparison with this text also tests the
// order.
std::string Lines(const TCheckResult& Result) {
  std::string Text;
  for (const TCheckProblem& Problem : Result.Problems) Text += CheckProblemLine(Problem) + "\n";
  return Text;
}

// Stands before a file that was found inside the archive. A missing file has no archive to name,
// so its expected path begins with the folder instead.
const std::string Pak = "pak0.pk3:";

struct TCase {
  const char* What;
  // Receives a fresh clean pack and should break one thing in it. Whatever else follows from the
  // change must be repaired here or listed in Expected.
  std::function<void(TFixture&)> Break;
  std::vector<TFound> Expected;
};

std::string Long(char C, std::size_t N) { return std::string(N, C); }

// Two tests read this table: one runs the cases, the other demands that each rule's code turns up
// in some case. A new rule therefore needs a row here. An empty Expected marks something that
// looks wrong but must pass.
const std::vector<TCase>& Cases() {
  static const std::vector<TCase> Table = {
      {"a damaged archive beside pak0.pk3", [](TFixture& F) { F.Beside["pak1.pk3"] = Bytes("no zip at all"); },
       {{"unreadable-pack", "pak1.pk3", 0}}},
      {"the torso's model missing", [](TFixture& F) { F.Erase(P + "upper.md3"); },
       {{"missing-model", P + "upper.md3", 0}}},
      {"a model cut off",
       [](TFixture& F) {
         TBytes& Head = F[P + "head.md3"];
         // An MD3 header takes 108 bytes, so it survives whole and announces frames and meshes
         // that the remaining 12 bytes cannot hold.
         Head.resize(120);
       },
       {{"unreadable-model", Pak + P + "head.md3", 0}}},
      {"a model of another format", [](TFixture& F) { F[P + "lower.md3"][3] = '2'; },
       {{"unreadable-model", Pak + P + "lower.md3", 0}}},
      {"a mesh whose triangle names a vertex it lacks",
       [](TFixture& F) {
         auto M = Mesh("h_head", 1);
         // The mesh has the vertices 0 to 2. The file is otherwise well formed, so the mesh is
         // skipped rather than the whole model refused.
         M.Triangles[0] = {0, 1, 7};
         F[P + "head.md3"] = sample::EncodeMD3(Model({M}, 1, {}));
       },
       {{"skipped-mesh", Pak + P + "head.md3", 0}}},
      {"legs without tag_torso",
       [](TFixture& F) { F[P + "lower.md3"] = sample::EncodeMD3(Model({Mesh("l_legs", Frames)}, Frames, {})); },
       {{"missing-tag", Pak + P + "lower.md3", 0}}},
      {"a torso without tag_head and tag_weapon",
       [](TFixture& F) { F[P + "upper.md3"] = sample::EncodeMD3(Model({Mesh("u_torso", Frames)}, Frames, {"tag_hed"})); },
       {{"missing-tag", Pak + P + "upper.md3", 0}, {"missing-tag", Pak + P + "upper.md3", 0}}},
      {"a weapon without tag_barrel and tag_flash",
       [](TFixture& F) {
         // The barrel and flash models stay in the pack, so each of them now lacks its tag to hang
         // on, which makes two problems.
         F[W + "w.md3"] = sample::EncodeMD3(Model({Mesh("w_gun", 1, {"models/weapons2/w/gun.tga"})}, 1, {}));
       },
       {{"missing-tag", Pak + W + "w.md3", 0}, {"missing-tag", Pak + W + "w.md3", 0}}},
      {"more than 1024 frames",
       [](TFixture& F) { F[P + "head.md3"] = sample::EncodeMD3(Model({Mesh("h_head", 1025)}, 1025, {})); },
       {{"beyond-format-limit", Pak + P + "head.md3", 0}}},
      {"more than 16 tags",
       [](TFixture& F) {
         std::vector<std::string> Tags;
         for (int I = 0; I < 17; ++I) Tags.push_back("tag_" + std::to_string(I));
         F[P + "head.md3"] = sample::EncodeMD3(Model({Mesh("h_head", 1)}, 1, Tags));
       },
       {{"beyond-format-limit", Pak + P + "head.md3", 0}}},
      {"more than 32 meshes",
       [](TFixture& F) {
         // The copies share one name, so the head's skin lines still dress all 33 and the mesh
         // count is the only thing wrong.
         F[P + "head.md3"] = sample::EncodeMD3(Model(std::vector<sample::TMD3MeshLayout>(33, Mesh("h_head", 1)), 1, {}));
       },
       {{"beyond-format-limit", Pak + P + "head.md3", 0}}},
      {"a mesh of more than 256 shaders",
       [](TFixture& F) {
         // The pack holds nothing called models/x, yet no missing image is expected: the player's
         // meshes are dressed by the skins and not by these records.
         F[P + "head.md3"] =
             sample::EncodeMD3(Model({Mesh("h_head", 1, std::vector<std::string>(257, "models/x"))}, 1, {}));
       },
       {{"beyond-format-limit", Pak + P + "head.md3", 0}}},
      {"a mesh of more than 4096 vertices",
       [](TFixture& F) { F[P + "head.md3"] = sample::EncodeMD3(Model({Mesh("h_head", 1, {}, 4097)}, 1, {})); },
       {{"beyond-format-limit", Pak + P + "head.md3", 0}}},
      {"a mesh of more than 8192 triangles",
       [](TFixture& F) { F[P + "head.md3"] = sample::EncodeMD3(Model({Mesh("h_head", 1, {}, 3, 8193)}, 1, {})); },
       {{"beyond-format-limit", Pak + P + "head.md3", 0}}},
      {"a mesh name of 64 bytes, without its NUL",
       [](TFixture& F) {
         // 2 + 62 letters fill the 64-byte name field and leave no room for the closing NUL, so 63
         // is the longest proper name.
         const std::string Name = "h_" + Long('h', 62);
         F[P + "head.md3"] = sample::EncodeMD3(Model({Mesh(Name, 1)}, 1, {}));
         // The skins have to follow the new name, or the case would also give unknown-mesh and
         // unnamed-mesh.
         for (const char* Skin : {"default", "red", "blue"})
           F[P + "head_" + std::string(Skin) + ".skin"] = Bytes(Name + ",models/players/p/skin.tga\n");
       },
       {{"long-name", Pak + P + "head.md3", 0}}},
      {"a skin line's path of 70 bytes",
       [](TFixture& F) {
         const std::string Path = P + Long('s', 48) + ".tga";
         // The image exists under the long path, so its length is the only problem and no missing
         // image joins it.
         F[Path] = Tga(4, 4);
         F[P + "head_default.skin"] = Bytes("h_head," + Path + "\n");
       },
       {{"long-name", Pak + P + "head_default.skin", 1}}},
      {"a stage's image path of 70 bytes",
       [](TFixture& F) {
         // 18 characters of folder, 48 letters and 4 of extension make 70, past the 63 that a
         // 64-byte name can hold.
         const std::string Path = W + Long('f', 48) + ".tga";
         F[Path] = Tga(4, 4);
         F["scripts/w.shader"] = Bytes(FlashShader("", Path));
       },
       {{"long-name", Pak + "scripts/w.shader", 1}}},
      {"a level of detail with a mesh of its own",
       [](TFixture& F) {
         // Level 1 both lacks l_legs and has a mesh unknown to level 0, yet one problem covers the
         // two. The tag is kept so that it adds none.
         F[P + "lower_1.md3"] = sample::EncodeMD3(Model({Mesh("l_other", Frames)}, Frames, {"tag_torso"}));
       },
       {{"lod-mismatch", Pak + P + "lower_1.md3", 0}}},
      {"a level of detail without a tag of level 0",
       [](TFixture& F) {
         F[P + "upper_2.md3"] = sample::EncodeMD3(Model({Mesh("u_torso", Frames)}, Frames, {"tag_head"}));
       },
       {{"lod-mismatch", Pak + P + "upper_2.md3", 0}}},
      {"a level of detail with its meshes and tags in another order, and a tag of its own: no fault",
       [](TFixture& F) {
         // Level 0 gets a second mesh so that there is an order to change. U_ARMS must match
         // u_arms whatever the case, and tag_extra is allowed because only a tag that level 0 has
         // and the level lacks counts as a fault.
         F[P + "upper.md3"] =
             sample::EncodeMD3(Model({Mesh("u_torso", Frames), Mesh("u_arms", Frames)}, Frames, {"tag_head", "tag_weapon"}));
         F[P + "upper_1.md3"] = sample::EncodeMD3(
             Model({Mesh("U_ARMS", Frames), Mesh("u_torso", Frames)}, Frames, {"tag_weapon", "tag_extra", "tag_head"}));
         // Without a line for u_arms each of the skins would leave the new mesh unnamed. The tag
         // lines are left out here, and that gives no problem.
         for (const char* Skin : {"default", "red", "blue"})
           F[P + "upper_" + std::string(Skin) + ".skin"] =
               Bytes("u_torso,models/players/p/skin.tga\nu_arms,models/players/p/skin.tga\n");
       },
       {}},
      {"a skin its archive refuses (encrypted)", [](TFixture& F) { F.Encrypted.insert(P + "head_default.skin"); },
       {{"unreadable-skin", Pak + P + "head_default.skin", 0}}},
      {"a skin line naming a mesh the model lacks, which leaves the mesh bare",
       [](TFixture& F) { F[P + "head_default.skin"] = Bytes("h_haed,models/players/p/skin.tga\n"); },
       {{"unknown-mesh", Pak + P + "head_default.skin", 1}, {"unnamed-mesh", Pak + P + "head_default.skin", 0}}},
      {"a skin line naming a mesh the model lacks beside one dressing every mesh: a leftover",
       [](TFixture& F) {
         // h_head still has its line, so the misspelt one is a mere leftover. In the case before,
         // the misspelt line was the only one, which left the mesh bare and gave other codes.
         F[P + "head_default.skin"] = Bytes("h_hed,models/players/p/skin.tga\nh_head,models/players/p/skin.tga\n");
       },
       {{"stray-mesh-line", Pak + P + "head_default.skin", 1}}},
      {"a skin image missing",
       [](TFixture& F) { F[P + "upper_red.skin"] = Bytes("tag_head,\nu_torso,models/players/p/gone.tga\n"); },
       {{"missing-image", Pak + P + "upper_red.skin", 2}}},
      {"a skin line naming a shader, whose image is not there: no fault",
       [](TFixture& F) {
         // No shiny.tga is in the pack. The name without its extension is that of the shader added
         // next, whose own stage names an image that exists.
         F[P + "head_default.skin"] = Bytes("h_head,models/players/p/shiny.tga\n");
         F["scripts/p.shader"] = Bytes("models/players/p/shiny\n{\n\t{\n\t\tmap models/players/p/skin.tga\n\t}\n}\n");
       },
       {}},
      {"a shader stage's image missing",
       [](TFixture& F) { F["scripts/w.shader"] = Bytes(FlashShader("", "models/weapons2/w/gone.tga")); },
       {{"missing-image", Pak + "scripts/w.shader", 1}}},
      {"a weapon mesh's image missing",
       [](TFixture& F) {
         F[W + "w_barrel.md3"] =
             sample::EncodeMD3(Model({Mesh("w_barrel", 1, {"models/weapons2/w/nothing.tga"})}, 1, {}));
       },
       {{"missing-image", Pak + W + "w_barrel.md3", 0}}},
      {"an image the readers refuse (a colour-mapped TGA)",
       [](TFixture& F) { F[P + "skin.tga"] = sample::EncodeColourMappedTGA(sample::GradientPicture(4, 4)); },
       {{"unreadable-image", Pak + P + "skin.tga", 0}}},
      {"an image cut off inside its header", [](TFixture& F) { F[W + "gun.tga"].resize(10); },
       {{"unreadable-image", Pak + W + "gun.tga", 0}}},
      {"animation.cfg missing", [](TFixture& F) { F.Erase(P + "animation.cfg"); },
       {{"missing-animations", P + "animation.cfg", 0}}},
      {"a field of animation.cfg that is no integer",
       [](TFixture& F) { F[P + "animation.cfg"] = Bytes(AnimationRowsText({{2, "abc\t1\t0\t10"}})); },
       {{"unreadable-animations", Pak + P + "animation.cfg", 3}}},
      {"a legs row past the legs' frames",
       [](TFixture& F) { F[P + "animation.cfg"] = Bytes(AnimationRowsText({{15, "0\t9\t9\t18"}})); },
       {{"frames-beyond-model", Pak + P + "animation.cfg", 16}}},
      {"a torso row past the torso's frames",
       [](TFixture& F) { F[P + "animation.cfg"] = Bytes(AnimationRowsText({{7, "2\t3\t0\t15"}})); },
       {{"frames-beyond-model", Pak + P + "animation.cfg", 8}}},
      {"a BOTH_ row past both parts' frames",
       [](TFixture& F) { F[P + "animation.cfg"] = Bytes(AnimationRowsText({{0, "0\t5\t0\t20"}})); },
       {{"frames-beyond-model", Pak + P + "animation.cfg", 1}, {"frames-beyond-model", Pak + P + "animation.cfg", 1}}},
      {"a legs row past the frames of the legs' level of detail",
       [](TFixture& F) {
         // Level 1 has two frames where level 0 has four. Row 22 plays frames 0 to 2, which fits
         // level 0 but not level 1, so rows must be held against every level. The lower frame
         // count by itself gives no problem.
         F[P + "lower_1.md3"] = sample::EncodeMD3(Model({Mesh("l_legs", 2)}, 2, {"tag_torso"}));
         F[P + "animation.cfg"] = Bytes(AnimationRowsText({{22, "0\t3\t3\t10"}}));
       },
       {{"frames-beyond-model", Pak + P + "animation.cfg", 23}}},
      {"a mesh that no line of a skin names",
       [](TFixture& F) { F[P + "upper_blue.skin"] = Bytes("tag_head,\ntag_weapon,\n"); },
       {{"unnamed-mesh", Pak + P + "upper_blue.skin", 0}}},
      {"a skin line giving a mesh no path", [](TFixture& F) { F[P + "head_red.skin"] = Bytes("h_head,\n"); },
       {{"unnamed-mesh", Pak + P + "head_red.skin", 1}}},
      {"a weapon mesh without a shader record",
       [](TFixture& F) { F[W + "w_barrel.md3"] = sample::EncodeMD3(Model({Mesh("w_barrel", 1)}, 1, {})); },
       {{"no-shader-record", Pak + W + "w_barrel.md3", 0}}},
      {"an image 6 pixels wide", [](TFixture& F) { F[P + "skin.tga"] = Tga(6, 4); },
       {{"not-power-of-two", Pak + P + "skin.tga", 0}}},
      {"a skin image written in another case",
       [](TFixture& F) { F[P + "head_blue.skin"] = Bytes("h_head,models/players/P/Skin.tga\n"); },
       {{"other-case", Pak + P + "head_blue.skin", 1}}},
      {"a skin image written with another extension",
       [](TFixture& F) { F[P + "head_blue.skin"] = Bytes("h_head,models/players/p/skin.jpg\n"); },
       {{"other-extension", Pak + P + "head_blue.skin", 1}}},
      {"a skin image found by its name in the player's folder alone",
       [](TFixture& F) { F[P + "head_blue.skin"] = Bytes("h_head,models/players/old/skin.tga\n"); },
       {{"found-by-name-only", Pak + P + "head_blue.skin", 1}}},
      {"a player without the team skin red",
       [](TFixture& F) {
         // The whole skin goes, its icon included, and the result must be one problem under the
         // name of lower_red.skin, not one for each file.
         for (const char* Part : {"lower", "upper", "head"}) F.Erase(P + Part + "_red.skin");
         F.Erase(P + "icon_red.tga");
       },
       {{"missing-team-skin", P + "lower_red.skin", 0}}},
      {"a skin without its icon", [](TFixture& F) { F.Erase(P + "icon_blue.tga"); },
       {{"missing-icon", P + "icon_blue.tga", 0}}},
      {"a shader keyword the game look ignores",
       [](TFixture& F) { F["scripts/w.shader"] = Bytes(FlashShader("\tdeformVertexes autosprite\n")); },
       {{"ignored-keyword", Pak + "scripts/w.shader", 1}}},
      {"the tools' keywords, which the games ignore too: no fault",
       [](TFixture& F) {
         // These words go where the previous case puts deformVertexes, so the two cases show that
         // the check tells the tools' keywords from ones that would change the look.
         F["scripts/w.shader"] =
             Bytes(FlashShader("\tqer_editorimage models/weapons2/w/flash.tga\n\tq3map_surfacelight 100\n"
                               "\tsurfaceparm trans\n"));
       },
       {}},
      {"a mesh of 1001 vertices",
       [](TFixture& F) { F[P + "head.md3"] = sample::EncodeMD3(Model({Mesh("h_head", 1, {}, 1001)}, 1, {})); },
       {{"heavy-mesh", Pak + P + "head.md3", 0}}},
      {"a mesh of 2001 triangles",
       [](TFixture& F) { F[P + "head.md3"] = sample::EncodeMD3(Model({Mesh("h_head", 1, {}, 3, 2001)}, 1, {})); },
       {{"heavy-mesh", Pak + P + "head.md3", 0}}},
      {"a script with a shader never closed",
       [](TFixture& F) { F["scripts/other.shader"] = Bytes("one\n{\n}\n\ntwo\n{\n\t{\n\t\tmap x.tga\n"); },
       {{"script-cut-short", Pak + "scripts/other.shader", 5}}},
      {"a script of more than 4 MiB",
       [](TFixture& F) { F["scripts/big.shader"] = TBytes(MaxScriptBytes + 1, ' '); },
       {{"script-skipped", Pak + "scripts/big.shader", 0}}},
  };
  return Table;
}

}  // namespace

TEST(PackCheck, TheCleanPackBreaksNoRule) {
  const TCheckResult Result = Check(Clean());
  // Comparing the text instead of a count makes a failure print the problems that were found.
  EXPECT_EQ(Lines(Result), "");
  ASSERT_EQ(Result.Players.size(), 1u);
  EXPECT_EQ(Result.Players[0].Name, "p");
  EXPECT_EQ(Result.Players[0].Folder, P);
  // The skins come back sorted by name, not in the order in which Clean adds them.
  EXPECT_EQ(Result.Players[0].Skins, (std::vector<std::string>{"blue", "default", "red"}));
  ASSERT_EQ(Result.Weapons.size(), 1u);
  EXPECT_TRUE(Result.Weapons[0].Barrel);
  EXPECT_TRUE(Result.Weapons[0].Flash);
}

TEST(PackCheck, EachCaseGivesExactlyItsProblems) {
  for (const TCase& Case : Cases()) {
    SCOPED_TRACE(Case.What);
    // Built anew for each case, as Break changes the pack for good.
    TFixture F = Clean();
    Case.Break(F);
    const TCheckResult Result = Check(F);
    std::vector<TFound> Expected = Case.Expected;
    std::sort(Expected.begin(), Expected.end());
    // Equality both ways: a problem too many fails as surely as one too few.
    EXPECT_EQ(Found(Result), Expected) << Lines(Result);
    for (const TCheckProblem& Problem : Result.Problems) {
      const TCheckRule* Rule = CheckRuleOf(Problem.Code);
      // Rule is dereferenced on the next line, so an unknown code has to end the test here.
      ASSERT_NE(Rule, nullptr) << Problem.Code;
      EXPECT_EQ(Problem.Severity, Rule->Severity) << Problem.Code;
      // What is wrong, then why it matters.
      EXPECT_EQ(Problem.Message.back(), ')') << Problem.Message;
      EXPECT_NE(Problem.Message.find(" ("), std::string::npos) << Problem.Message;
    }
  }
}

// Works in both directions: a rule without a case fails the first loop over the rules, and a
// misspelt code in the table, which no rule has, fails the second.
TEST(PackCheck, EveryRuleHasACaseThatBreaksIt) {
  std::set<std::string> Broken;
  for (const TCase& Case : Cases())
    for (const TFound& F : Case.Expected) Broken.insert(std::get<0>(F));
  for (const TCheckRule& Rule : CheckRules()) EXPECT_TRUE(Broken.count(std::string(Rule.Code))) << Rule.Code;
  for (const std::string& Code : Broken) EXPECT_NE(CheckRuleOf(Code), nullptr) << Code;
}

TEST(PackCheck, SaysEachProblemInOneLineAndCountsThemInTheSummary) {
  TFixture F = Clean();
  F[P + "lower.md3"] = sample::EncodeMD3(Model({Mesh("l_legs", Frames)}, Frames, {}));
  F[P + "head_default.skin"] = Bytes("h_haed,models/players/p/skin.tga\n");
  F[P + "skin.tga"] = Tga(6, 4);
  const TCheckResult Result = Check(F);
  // skin.tga is named by several skin files but is reported once. The misspelt mesh gives two
  // lines: an error at the line that names it, and a warning without a line number for the mesh
  // left bare.
  EXPECT_EQ(Lines(Result),
            "error  pak0.pk3:models/players/p/lower.md3  has no tag_torso (tags: none; the torso cannot be joined to "
            "the legs)\n"
            "error  pak0.pk3:models/players/p/head_default.skin:1  names mesh h_haed, which head.md3 lacks (meshes: "
            "h_head; a misspelt name leaves the intended mesh bare)\n"
            "warning  pak0.pk3:models/players/p/head_default.skin  names no mesh h_head of head.md3 (it wears its "
            "model's own shader record, or nothing)\n"
            "warning  pak0.pk3:models/players/p/skin.tga  is 6 x 4, sides that are not powers of two (the games "
            "resample it)\n");
  // The wording follows the count: "1 player" here but "2 errors", and further down "0 errors, 1
  // warning".
  EXPECT_EQ(CheckSummaryLine(Result), "checked 1 player, 1 weapon: 2 errors, 2 warnings");
  EXPECT_EQ(CheckStatus(Result), 1);
  for (const TCheckProblem& Problem : Result.Problems) EXPECT_EQ(Problem.Kind, "player");

  // Starts again from the clean pack, so that only the warning about the image is left and the
  // status can be seen without errors.
  F = Clean();
  F[P + "skin.tga"] = Tga(6, 4);
  const TCheckResult Warned = Check(F);
  EXPECT_EQ(CheckSummaryLine(Warned), "checked 1 player, 1 weapon: 0 errors, 1 warning");
  EXPECT_EQ(CheckStatus(Warned), 0) << "warnings alone pass";
}

TEST(PackCheck, TheJsonDocumentHoldsThePlayersTheWeaponsAndTheProblems) {
  TFixture F = Clean();
  // Three changes give four problems: an error of the packs, an error and a warning of the player
  // from the one skin line, and a warning of the weapon. The totals are 2 and 2, but the player
  // and weapon entries add up to only one error, since the damaged archive belongs to neither.
  F.Beside["pak1.pk3"] = Bytes("no zip at all");
  F[P + "head_default.skin"] = Bytes("h_haed,models/players/p/skin.tga\n");
  F[W + "w_barrel.md3"] = sample::EncodeMD3(Model({Mesh("w_barrel", 1)}, 1, {}));
  const TCheckResult Result = Check(F);
  const nlohmann::json Document = nlohmann::json::parse(CheckJson(Result));
  EXPECT_EQ(Document["errors"], 2);
  EXPECT_EQ(Document["warnings"], 2);
  ASSERT_EQ(Document["players"].size(), 1u);
  const nlohmann::json& Player = Document["players"][0];
  EXPECT_EQ(Player["name"], "p");
  EXPECT_EQ(Player["folder"], P);
  EXPECT_EQ(Player["skins"], nlohmann::json({"blue", "default", "red"}));
  EXPECT_EQ(Player["levels"], nlohmann::json({0}));
  EXPECT_EQ(Player["errors"], 1);
  EXPECT_EQ(Player["warnings"], 1);
  ASSERT_EQ(Document["weapons"].size(), 1u);
  const nlohmann::json& Weapon = Document["weapons"][0];
  EXPECT_EQ(Weapon["name"], "w");
  EXPECT_EQ(Weapon["folder"], W);
  EXPECT_EQ(Weapon["barrel"], true);
  EXPECT_EQ(Weapon["flash"], true);
  EXPECT_EQ(Weapon["errors"], 0);
  EXPECT_EQ(Weapon["warnings"], 1);
  const nlohmann::json& Problems = Document["problems"];
  // The problems are indexed below, so their number has to match first.
  ASSERT_EQ(Problems.size(), Result.Problems.size());
  for (std::size_t I = 0; I < Problems.size(); ++I) {
    const TCheckProblem& Problem = Result.Problems[I];
    const nlohmann::json& J = Problems[I];
    EXPECT_EQ(J["severity"], Problem.Severity == TCheckSeverity::Error ? "error" : "warning");
    EXPECT_EQ(J["code"], Problem.Code);
    EXPECT_EQ(J["file"], Problem.File);
    EXPECT_EQ(J["message"], Problem.Message);
    // A problem without a line has null in the document, not 0, and the key is present either way.
    if (Problem.Line > 0)
      EXPECT_EQ(J["line"], Problem.Line);
    else
      EXPECT_TRUE(J["line"].is_null()) << J.dump();
    if (Problem.Kind.empty())
      EXPECT_FALSE(J.contains("player") || J.contains("weapon")) << J.dump();
    else
      EXPECT_EQ(J[Problem.Kind], Problem.Name) << J.dump();
  }
  // The packs' own problem first, then the player's, then the weapon's.
  EXPECT_EQ(Problems[0]["code"], "unreadable-pack");
  EXPECT_EQ(Problems[1]["code"], "unknown-mesh");
  EXPECT_EQ(Problems[1]["line"], 1);
  EXPECT_EQ(Problems[1]["player"], "p");
  EXPECT_EQ(Problems[3]["code"], "no-shader-record");
  EXPECT_EQ(Problems[3]["weapon"], "w");
}

TEST(PackCheck, NamesThatAreNoUTF8StayAJsonDocument) {
  // Made by hand, without a pack, so that only the writing of the JSON is tested.
  TCheckResult Result;
  Result.Problems.push_back({TCheckSeverity::Warning, "missing-icon", "models/players/\xff/icon_default.tga", 0,
                             "is missing (x)", "player", "\xff"});
  const nlohmann::json Document = nlohmann::json::parse(CheckJson(Result));
  // The byte 0xFF cannot occur in UTF-8 and comes out as the replacement character U+FFFD, which
  // is EF BF BD. The JSON library's strict output would throw on such a byte, so it has to be
  // replaced on the way.
  EXPECT_EQ(Document["problems"][0]["file"], "models/players/\xef\xbf\xbd/icon_default.tga");
}

TEST(PackCheck, APlayerOrAWeaponChosenIsCheckedAlone) {
  TFixture F = Clean();
  // Runs over a copy because the body adds members to the map. q becomes a second player with p's
  // files; its skins still name the images in p's folder, which exist.
  for (const auto& [Name, Data] : std::map<std::string, TBytes>(F.Members))
    if (Name.rfind(P, 0) == 0) F["models/players/q/" + Name.substr(P.size())] = Data;
  F["models/players/q/lower.md3"] = sample::EncodeMD3(Model({Mesh("l_legs", Frames)}, Frames, {}));
  // Only the gun model is copied, so v is a weapon without barrel or flash files. The clean result
  // further down must not be touched by it.
  F["models/weapons2/v/v.md3"] = F[W + "w.md3"];
  EXPECT_EQ(Check(F).Players.size(), 2u);
  EXPECT_EQ(Check(F).Weapons.size(), 2u);

  TCheckRequest Request;
  Request.PlayerFolder = P;
  // Written in capitals while the weapon's name is w, so the choice has to ignore case. The player
  // is chosen by its whole folder, closing slash included.
  Request.Weapon = "W";
  const TCheckResult Chosen = Check(F, Request);
  ASSERT_EQ(Chosen.Players.size(), 1u);
  EXPECT_EQ(Chosen.Players[0].Name, "p");
  ASSERT_EQ(Chosen.Weapons.size(), 1u);
  EXPECT_EQ(Chosen.Weapons[0].Name, "w");
  EXPECT_EQ(Lines(Chosen), "") << "q's missing tag is not p's";
}

// Without packs the data folder's own player md3/ is checked: the sample
// player, whose skins are what it always had.
TEST(PackCheck, TheSamplePlayerOfTheDataFolder) {
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  const std::unique_ptr<TLoadContext> Loading = NewContext(Dir.Path());
  std::string Player;
  ASSERT_EQ(BuildStack(*Loading, {}, Player, ""), "");
  // The default request leaves out the Packs flag that Check sets, and the stack was built from no
  // packs at all.
  const TCheckResult Result = CheckPacks(*Loading, {});
  ASSERT_EQ(Result.Players.size(), 1u);
  // This player lies directly in md3/ without a folder of its own name, so the folder stands in
  // for the name.
  EXPECT_EQ(Result.Players[0].Name, "md3/");
  // The paths carry no archive name because the files lie loose in the data folder. The missing
  // icon is reported for the skin default alone: red and blue do not exist here and are covered by
  // their own warnings.
  EXPECT_EQ(Lines(Result),
            "warning  md3/lower_red.skin  the player has no skin red (the games' team modes dress each player in red "
            "or blue)\n"
            "warning  md3/lower_blue.skin  the player has no skin blue (the games' team modes dress each player in red "
            "or blue)\n"
            "warning  md3/upper_default.skin:4  Torso.jpg is found only in another case, as md3/torso.jpg (it breaks on "
            "a case-sensitive file system)\n"
            "warning  md3/icon_default.tga  is missing (the game's player menu shows it for the skin default)\n");
}
