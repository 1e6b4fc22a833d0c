// What the fuzz targets share: the harness's steps, the fixed player and its images, and the targets by name.
#include "FuzzHarness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <utility>

namespace fuzz {

sample::TBytes Copy(TInput Bytes) { return sample::TBytes(Bytes.begin(), Bytes.end()); }
sample::TBytes Copy(std::string_view Text) { return sample::TBytes(Text.begin(), Text.end()); }

void AddArchive(TDataFiles& Files, const std::string& Name, sample::TBytes Bytes) {
  // A std::logic_error is not one of the program's run-time errors, so Guard does not swallow it
  // and a broken fixture cannot pass for a correct outcome.
  if (!Files.AddArchive(Name, std::move(Bytes))) throw std::logic_error("the fuzz harness's archive " + Name + " does not open");
}

void Guard(TOutcome& Outcome, const std::function<void()>& Step) {
  try {
    Step();
  } catch (const Exception& E) {
    // Tested before Raised is set, so the message of the first error stays when several steps of
    // one run fail.
    if (!Outcome.Raised) Outcome.Message = E.what();
    Outcome.Raised = true;
  }
}

bool CheckIsOn(const std::string& Name) {
  // Built at the first call and kept for the process; later edits of the list take effect only in
  // a new run.
  static const std::set<std::string> Off = [] {
    std::set<std::string> Entries;
    // Only entries that start with "check " switch a check off, and the six characters of that
    // prefix are cut: "check model-memory-bound" turns off "model-memory-bound". The rest must
    // match the name given to CheckIsOn exactly.
    for (const std::string& E : KnownOpenEntries())
      if (E.rfind("check ", 0) == 0) Entries.insert(E.substr(6));
    return Entries;
  }();
  return !Off.contains(Name);
}

namespace {

// ---------------------------------------------------------------- the fixed player

// Mesh names that the sample player's skins name, one in mixed case, an
// empty one and one that fills its field without a NUL.
const char* const FixtureMeshes[] = {"l_legs", "u_torso", "u_arms", "h_head", "h_visor", "Mixed_Case", "",
                                     "a_name_of_sixty_four_characters_that_leaves_no_room_for_its_NUL"};

sample::TBytes FixtureModel() {
  sample::TMD3Layout Layout;
  Layout.NumFrames = 3;
  // Tags are stored per frame, in the same order each time. Their heights move, torso 10, 11, 12
  // and head 20, 19, 18, so that blending two frames has something to blend.
  for (int F = 0; F < Layout.NumFrames; ++F) {
    sample::TMD3TagPose Torso, Head;
    Torso.Name = "tag_torso";
    Torso.Origin[2] = 10.0f + F;
    Head.Name = "tag_head";
    Head.Origin[2] = 20.0f - F;
    Layout.Tags.push_back({Torso, Head});
  }
  for (const char* Name : FixtureMeshes) {
    sample::TMD3MeshLayout M;
    M.Name = Name;
    M.Shaders = {"shader"};
    // RunLook's bound on the drawing buffers counts on three vertices and one triangle per mesh; a
    // larger mesh here needs a larger bound there.
    M.NumVerts = 3;
    M.NumFrames = Layout.NumFrames;
    M.Triangles = {{0, 1, 2}};
    M.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
    // Frame by frame, all vertices of one before the next: nine in all, and vertex 2 of frame 1 is
    // the sixth, at (128, 64, 0).
    for (int F = 0; F < M.NumFrames; ++F)
      for (int V = 0; V < M.NumVerts; ++V)
        M.Vertices.push_back({static_cast<std::int16_t>(64 * V), static_cast<std::int16_t>(64 * F), 0, {0, 0}});
    Layout.Meshes.push_back(M);
  }
  return sample::EncodeMD3(Layout);
}

sample::TPicture Gradient(int Width, int Height) {
  sample::TPicture P{Width, Height, sample::TBytes(std::size_t(Width) * Height * 3)};
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      std::uint8_t* Px = P.At(X, Y);
      // Stays within a byte up to 8 pixels a side (7 * 30 = 210); from the tenth pixel on, 9 * 30
      // = 270 would wrap.
      Px[0] = static_cast<std::uint8_t>(X * 30), Px[1] = static_cast<std::uint8_t>(Y * 30), Px[2] = 128;
    }
  return P;
}

sample::TBytes TinyBMP() {
  // 2 x 2, 24 bits, bottom row first, rows padded to 4 bytes.
  sample::TBytes B(54, 0);
  // The 54 bytes are the 14-byte file header and the 40-byte info header. Fields not set below
  // stay zero, among them the compression, which means plain pixels.
  B[0] = 'B', B[1] = 'M';
  sample::PutInt32(B, 2, 54 + 16);
  sample::PutInt32(B, 10, 54);  // pixel offset
  sample::PutInt32(B, 14, 40);  // info header size
  sample::PutInt32(B, 18, 2);   // width
  sample::PutInt32(B, 22, 2);   // height
  B[26] = 1;                    // planes
  B[28] = 24;                   // bits per pixel
  sample::PutInt32(B, 34, 16);  // pixel block size
  // A row is 2 * 3 = 6 bytes padded to 8, so two rows make 16. The padding bytes are not zero (96
  // and 112 in the first row), so a reader that takes them for pixels gives wrong colours.
  for (int I = 0; I < 16; ++I) B.push_back(static_cast<std::uint8_t>(I * 16));
  return B;
}

}  // namespace

const sample::TBytes& FixtureArchive() {
  static const sample::TBytes Bytes = [] {
    const std::string& F = FixtureFolder;
    const sample::TBytes Legs = sample::EncodeJPEG(Gradient(8, 8));
    // One value per pixel of the 4 x 4 visor image, so the two sizes have to change together.
    const sample::TBytes Alpha = {0, 60, 120, 180, 240, 255, 0, 0, 9, 9, 9, 9, 200, 100, 50, 25};
    // The last number of each entry is its zip method: 0 stored, 8 deflated.
    return sample::EncodeZip({
        {F + "legs.jpg", Legs, 0},
        {F + "torso.jpg", sample::EncodeJPEG(Gradient(5, 3), 50), 0},
        {F + "head.jpg", sample::EncodeJPEG(Gradient(4, 4), 90, true), 8},
        {F + "cut.jpg", sample::TBytes(Legs.begin(), Legs.begin() + Legs.size() / 2), 0},
        {F + "empty.jpg", {}, 0},
        {F + "visor.tga", sample::EncodeTGA(Gradient(4, 4), &Alpha), 8},
        {F + "plain.tga", sample::EncodeTGA(Gradient(3, 2)), 0},
        {F + "tiles.bmp", TinyBMP(), 0},
        {F + "dir.tga/", {}, 0},
        {F + "dir.tga/inner.tga", sample::EncodeTGA(Gradient(2, 2)), 0},
    });
  }();
  return Bytes;
}

const sample::TBytes& FixtureModelBytes() {
  static const sample::TBytes Bytes = FixtureModel();
  return Bytes;
}

// Reads the file anew at each call. A file that does not open gives an empty list, which leaves
// every check on.
std::vector<std::string> KnownOpenEntries() {
  std::vector<std::string> Entries;
  std::ifstream In(std::string(KELVARIN_FUZZ_DIR) + "/known-open.txt");
  std::string Line;
  while (std::getline(In, Line)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    Line = Line.substr(0, Line.find('#'));
    const std::size_t First = Line.find_first_not_of(" \t\r");
    if (First == std::string::npos) continue;
    // Trims both ends, the carriage return of a CRLF file included: "  check a  # why" becomes
    // "check a".
    Entries.push_back(Line.substr(First, Line.find_last_not_of(" \t\r") - First + 1));
  }
  return Entries;
}

// These names and the chain in RunTarget have to be kept in step by hand.
const std::vector<std::string>& TargetNames() {
  static const std::vector<std::string> Names = {"model", "skin",    "animations", "bmp",    "tga",  "jpeg",
                                                 "png",   "archive", "directory",  "shader", "look"};
  return Names;
}

// Outcome is replaced as a whole by the target's own; an unknown name gives false and leaves it
// untouched.
bool RunTarget(const std::string& Target, TInput Input, TOutcome& Outcome) {
  if (Target == "model") Outcome = RunModel(Input);
  else if (Target == "skin") Outcome = RunSkin(Input);
  else if (Target == "animations") Outcome = RunAnimations(Input);
  else if (Target == "bmp") Outcome = RunImage(Input, ".bmp");
  else if (Target == "tga") Outcome = RunImage(Input, ".tga");
  else if (Target == "jpeg") Outcome = RunImage(Input, ".jpg");
  else if (Target == "png") Outcome = RunImage(Input, ".png");
  else if (Target == "archive") Outcome = RunArchive(Input);
  else if (Target == "directory") Outcome = RunDirectory(Input);
  else if (Target == "shader") Outcome = RunShader(Input);
  else if (Target == "look") Outcome = RunLook(Input);
  else return false;
  return true;
}

// All violations are printed before the abort, which ends the process as a crash does. An outcome
// that is merely Raised passes.
void Check(const TOutcome& Outcome) {
  if (Outcome.Violations.empty()) return;
  for (const std::string& V : Outcome.Violations) std::fprintf(stderr, "kelvarin fuzz: %s\n", V.c_str());
  std::abort();
}

}  // namespace fuzz
