// The game look's bounds: what a script can ask for beyond them, the stage images decoded ahead, what
// the drawing holds; the GL state the drawing leaves, and the look fuzz target's seed.
#include "GameLookTestSupport.h"
#include "CommandLine.h"
#include "DataFiles.h"
#include "FuzzTargets.h"
#include "GameLook.h"
#include "GameLookReference.h"
#include "ImageKinds.h"
#include "ImportMD3.h"
#include "LoadReport.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "Shader.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using namespace gamelooktest;

// ---------------------------------------------------------------- bounds

namespace {

// A player of one box a part whose meshes wear the shaders named, from
// scripts given by name; the room's pictures flat, the images flat colours.
TBytes BoundsPack(const std::vector<std::pair<std::string, std::string>>& Scripts, const std::string& Legs,
                  const std::string& Torso, const std::string& Head,
                  const std::vector<sample::TZipEntry>& Extra = {}) {
  const std::string Dir = "models/players/bounds/";
  sample::TMD3Layout Lower, Upper, HeadModel;
  Lower.Meshes = {Box("l", 0, 10)};
  Lower.Tags = {{TurnedTag("tag_torso", 0)}};
  Upper.Meshes = {Box("u", 0, 10)};
  Upper.Tags = {{TurnedTag("tag_head", 0)}};
  HeadModel.Meshes = {Box("h", 0, 10)};
  std::vector<sample::TZipEntry> Entries = {
      {Dir + "lower.md3", sample::EncodeMD3(Lower)},
      {Dir + "upper.md3", sample::EncodeMD3(Upper)},
      {Dir + "head.md3", sample::EncodeMD3(HeadModel)},
      {Dir + "lower_default.skin", Bytes("l," + Legs + "\r\n")},
      {Dir + "upper_default.skin", Bytes("u," + Torso + "\r\n")},
      {Dir + "head_default.skin", Bytes("h," + Head + "\r\n")},
  };
  for (int I = 1; I <= 9; ++I)
    Entries.push_back({Dir + "c" + std::to_string(I) + ".tga",
                       sample::EncodeTGA(Pattern(4, 4, [I](int, int) { return std::array{25 * I, 250 - 25 * I, 128}; }))});
  for (const auto& [Name, Script] : Scripts) Entries.push_back({"scripts/" + Name, Bytes(Script)});
  Entries.insert(Entries.end(), Extra.begin(), Extra.end());
  return sample::EncodeZip(Entries);
}

}  // namespace

// What a script can ask for beyond the bounds: a script over 4 MiB is
// skipped, a token over 1024 bytes ends its file (the shader before it
// stays), an animMap of nine images keeps eight, a stage's fifth tcMod is
// ignored; each with its line. The meshes whose shaders were lost are
// white and lit.
TEST_F(GameLook, TheBoundsOfTheScripts) {
  std::string Big = "models/players/bounds/big { { map models/players/bounds/c1.tga } }\n";
  Big.resize(MaxScriptBytes + 1, ' ');
  const std::string LongToken = "models/players/bounds/kept { { map models/players/bounds/c2.tga\nrgbGen identity } }\n" +
                                std::string(MaxTokenBytes + 1, 'x') +
                                "\nmodels/players/bounds/lost { { map models/players/bounds/c3.tga } }\n";
  std::string Anim = "models/players/bounds/anim\n{\n\t{\n\t\tanimMap 1";
  for (int I = 1; I <= 9; ++I) Anim += " models/players/bounds/c" + std::to_string(I) + ".tga";
  Anim += "\n\t\ttcMod scale 1 1\n\t\ttcMod scale 1 1\n\t\ttcMod scale 1 1\n\t\ttcMod scale 1 1\n\t\ttcMod scale 0 0\n\t}\n}\n";
  const TBytes Pack = BoundsPack({{"big.shader", Big}, {"long.shader", LongToken}, {"anim.shader", Anim}},
                                 "models/players/bounds/big", "models/players/bounds/kept", "models/players/bounds/anim");
  TViewerOptions Options = PackOptions(Pack, "bounds");
  Options.TimeHeld = true;
  Options.Time = 8.5;  // the animMap's ninth image, were it kept; the eighth kept image's turn is 0
  auto Packed = PackContext();
  TReportCapture Report(*Packed);
  StartProgram(Dir.Path(), Options, std::move(Packed));
  Scene().ShowMirrorSurface = false;
  const TRGBA Legs = CentreOf(0), Torso = CentreOf(1), Head = CentreOf(2);
  for (const std::string& Line : std::vector<std::string>{
           "script pak0.pk3:scripts/big.shader: skipped, " + std::to_string(MaxScriptBytes + 1) +
               " bytes is more than 4 MiB",
           "script pak0.pk3:scripts/long.shader: cut short at line 3, a token longer than 1024 bytes (1 shader kept "
           "before it)",
           "shader models/players/bounds/kept: 1 stage, from pak0.pk3:scripts/long.shader",
           "shader models/players/bounds/anim: ignored animMap (more than 8 images), tcMod (more than 4)"})
    EXPECT_TRUE(Report.Has(Line)) << Line << "\n" << Report.All();
  EXPECT_EQ(Legs.r, Legs.g) << "the big script's shader is not there: white, lit";
  EXPECT_EQ(Legs.g, Legs.b);
  EXPECT_EQ(Torso, (TRGBA{50, 200, 128, 255})) << "c2, identity";
  // floor(1 x 8.5) = 8: of eight images the first (c1), of nine the ninth;
  // the fifth tcMod (scale 0 0) would make it one texel, which is the same
  // flat colour; lit, so r, g and b stay in c1's proportion.
  EXPECT_GT(Head.g, Head.r * 5) << Head;
  EXPECT_TRUE(Scene().Player.Head.Meshes[0].Valid);
}

// The stage images of all three parts are decoded side by side, and read
// in the walk's order with their lines: good ones among a TGA whose reader
// raises (shown as start-up shows a broken file), a JPEG cut in half and a
// missing image; each stage line after its image's, the torso's after the
// legs'. Every texture is the one its file alone gives.
TEST_F(GameLook, StageImagesDecodedAheadAreReportedInTheWalksOrder) {
  const std::string D = "models/players/bounds/";
  TBytes Jpeg = sample::EncodeJPEG(Pattern(16, 8, [](int X, int Y) { return std::array{X * 15, Y * 30, 90}; }), 85);
  const TBytes Half(Jpeg.begin(), Jpeg.begin() + std::ptrdiff_t(Jpeg.size() / 2));
  const std::string Script = D + "legs\n{\n\t{\n\t\tmap " + D + "c1.tga\n\t}\n\t{\n\t\tmap " + D +
                             "short.tga\n\t\tblendFunc add\n\t}\n\t{\n\t\tmap " + D +
                             "photo.jpg\n\t\tblendFunc add\n\t}\n}\n" + D + "torso\n{\n\t{\n\t\tmap " + D +
                             "half.jpg\n\t}\n\t{\n\t\tmap " + D + "none.tga\n\t\tblendFunc add\n\t}\n\t{\n\t\tmap " +
                             D + "c2.tga\n\t\tblendFunc add\n\t}\n}\n";
  const TBytes Pack = BoundsPack({{"ahead.shader", Script}}, D + "legs", D + "torso", D + "c3.tga",
                                 {{D + "short.tga", TBytes(10, 0)}, {D + "photo.jpg", Jpeg}, {D + "half.jpg", Half}});
  TViewerOptions Options = PackOptions(Pack, "bounds");
  auto Packed = PackContext();
  TReportCapture Report(*Packed);
  std::vector<std::string> Shown;
  StartProgram(Dir.Path(), Options, std::move(Packed));
  Application.OnException = [&](TObject*, const std::exception& E) { Shown.push_back(E.what()); };
  const std::size_t Before = Report.Lines.size();
  DrawFrame();
  const std::vector<std::string> Game(Report.Lines.begin() + std::ptrdiff_t(Before), Report.Lines.end());
  const std::string P = "pak0.pk3:" + D;
  const std::vector<std::string> Expected = {
      "shader " + D + "legs: 3 stages, from pak0.pk3:scripts/ahead.shader",
      "image " + P + "c1.tga: 4 x 4, 24 bits",
      "image " + P + "short.tga: failed (Versuch hinter dem Dateiende zu lesen)",
      "shader " + D + "legs, stage 2: image " + D + "short.tga is unreadable, the stage is left out",
      "image " + P + "photo.jpg: 16 x 8, 24 bits",
      "shader " + D + "torso: 3 stages, from pak0.pk3:scripts/ahead.shader",
      "image " + P + "half.jpg: rejected (cut off)",
      "shader " + D + "torso, stage 1: image " + D + "half.jpg is unreadable, white is drawn in its place",
      "shader " + D + "torso, stage 2: image " + D + "none.tga is missing, the stage is left out",
      "image " + P + "c2.tga: 4 x 4, 24 bits",
  };
  EXPECT_EQ(Game, Expected) << Report.All();
  EXPECT_EQ(Shown, std::vector<std::string>{P + "short.tga: Versuch hinter dem Dateiende zu lesen"});
  // Each texture as its file alone gives it.
  const TDataFiles& Files = Loading().Files;
  for (const auto& [Key, Texture] : Scene().GameLook.Textures) {
    if (!Texture) continue;
    const std::string Path = Key.substr(Key.find('|') + 1, Key.find('|', Key.find('|') + 1) - Key.find('|') - 1);
    TPicture Alone;
    const auto Found = Files.Find(Path);
    ASSERT_TRUE(Found) << Key;
    if (Path.find("short") != std::string::npos) {
      EXPECT_TRUE(Texture->Pixels.empty()) << Key;
      continue;
    }
    ReadImage(Alone, Found->Path, Files.Read(*Found));
    EXPECT_EQ(Texture->Width, Alone.Width) << Key;
    EXPECT_EQ(Texture->FailReason, Alone.FailReason) << Key;
    EXPECT_TRUE(Texture->Pixels == Alone.Pixels) << Key;
    EXPECT_EQ(Texture->TextureID != 0, !Alone.Pixels.empty()) << Key;
  }
}

// A script of thousands of shaders, each with eight stages of images of
// their own: only what the player wears is looked up, uploaded and kept,
// and the drawing's buffers hold one mesh (the frames' allocations
// cannot be counted here: Mesa's shader compiler allocates through the
// same operator new).
TEST_F(GameLook, TheDrawingHoldsOnlyWhatThePlayerWears) {
  std::string Many;
  for (int S = 0; S < 2000; ++S) {
    Many += "models/players/bounds/s" + std::to_string(S) + "\n{\n";
    for (int I = 0; I < 8; ++I)
      Many += "\t{\n\t\tmap models/players/bounds/c" + std::to_string(1 + (S + I) % 9) + ".tga\n\t\tblendFunc add\n\t}\n";
    Many += "}\n";
  }
  const TBytes Pack = BoundsPack({{"many.shader", Many}}, "models/players/bounds/s7", "models/players/bounds/s7.tga",
                                 "models/players/bounds/S8");
  TViewerOptions Options = PackOptions(Pack, "bounds");
  StartProgram(Dir.Path(), Options, PackContext());
  for (int I = 0; I < 3; ++I) DrawFrame();
  const TGameLookState& Look = Scene().GameLook;
  EXPECT_EQ(Look.Library.Size(), 2000u);
  EXPECT_EQ(Look.Reported.size(), 2u);
  EXPECT_LE(Look.Textures.size(), 9u) << "the images of s7 and s8, each once";
  // One box of 24 vertices: 3, 4 and 2 floats a vertex.
  EXPECT_LE(Look.Positions.capacity(), 3u * 24);
  EXPECT_LE(Look.Colours.capacity(), 4u * 24);
  EXPECT_LE(Look.TexCoords.capacity(), 2u * 24);
}

// ---------------------------------------------------------------- the GL state

namespace {

// Every piece of state the drawing of a player may touch, as numbers.
std::vector<double> GLState() {
  std::vector<double> S;
  for (GLenum Cap : {GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_STENCIL_TEST,
                     GL_CLIP_PLANE0, GL_LIGHTING, GL_COLOR_MATERIAL, GL_POLYGON_OFFSET_FILL})
    S.push_back(glIsEnabled(Cap));
  for (GLenum Array : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
    S.push_back(glIsEnabled(Array));
  for (GLenum Name : {GL_BLEND_SRC, GL_BLEND_DST, GL_ALPHA_TEST_FUNC, GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK,
                      GL_CULL_FACE_MODE, GL_FRONT_FACE, GL_TEXTURE_BINDING_2D, GL_MATRIX_MODE, GL_STENCIL_FUNC,
                      GL_SHADE_MODEL, GL_VERTEX_ARRAY_SIZE, GL_COLOR_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_SIZE,
                      GL_ACTIVE_TEXTURE_ARB}) {
    GLint V = 0;
    glGetIntegerv(Name, &V);
    S.push_back(V);
  }
  GLint Mode[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, Mode);
  S.insert(S.end(), {double(Mode[0]), double(Mode[1])});
  GLint EnvMode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &EnvMode);
  S.push_back(EnvMode);
  for (GLenum Name : {GL_CURRENT_COLOR, GL_CURRENT_TEXTURE_COORDS, GL_CURRENT_NORMAL, GL_ALPHA_TEST_REF,
                      GL_COLOR_WRITEMASK, GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX}) {
    GLdouble V[16] = {};
    glGetDoublev(Name, V);
    S.insert(S.end(), V, V + 16);
  }
  GLint Errors = 0;
  while (glGetError() != GL_NO_ERROR) ++Errors;
  S.push_back(Errors);
  return S;
}

}  // namespace

// After the player is drawn in the game look (its first frame, which loads
// and uploads, and a later one), every piece of state is as it was, from
// state set otherwise than the frame sets it.
TEST_F(GameLook, TheDrawingLeavesTheGLStateAsItFoundIt) {
  const TFixture F = MakeFixture();
  const TViewerOptions Options = PackOptions(FixturePack(F));
  StartProgram(Dir.Path(), Options, PackContext());
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  // The second texture unit active: the drawing takes the first, and gives
  // the second back.
  ASSERT_NE(OpenGL12::glActiveTextureARB, nullptr);
  OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB + 1);
  GLuint Other = 0;
  glGenTextures(1, &Other);
  glBindTexture(GL_TEXTURE_2D, Other);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_NOTEQUAL, 0.3f);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_TEXTURE_2D);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  glTexCoord2f(0.5f, 0.6f);
  glNormal3f(0, 0.6f, 0.8f);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  static const GLfloat Normals[3] = {0, 0, 1};
  glNormalPointer(GL_FLOAT, 0, Normals);
  glEnableClientState(GL_NORMAL_ARRAY);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, -4, -25);
  glGetDoublev(GL_MODELVIEW_MATRIX, Scene().GameLook.View.data());  // the update step's note of the camera
  glTranslatef(0, 2.35f, 2);
  glScalef(0.1f, 0.1f, 0.1f);
  for (int Frame = 0; Frame < 2; ++Frame)
    for (bool Reflected : {true, false}) {
      const std::vector<double> Before = GLState();
      PrepareGameLook(Scene(), Loading(), ShowLoadFailure);
      StepScenePlayer(Scene());
      DrawScenePlayer(Scene(), Reflected);
      EXPECT_EQ(GLState(), Before) << "frame " << Frame << (Reflected ? ", reflected" : ", direct");
    }
  EXPECT_FALSE(Scene().GameLook.Textures.empty()) << "the first preparing uploaded the stages' images";
  glDisableClientState(GL_NORMAL_ARRAY);
  glDeleteTextures(1, &Other);
  OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
  DeactivateContext();
}

// The look fuzz target is only as deep as its seeds reach: the committed
// script's shaders are worn (five defined; the hidden one and the empty one
// count, as their meshes resolve to them), and the harness finds nothing.
TEST(GameLookFuzzTarget, WearsTheShadersOfItsSeed) {
  TGLTestContext Context;
  const fs::path Seed = fs::path(KELVARIN_FUZZ_DIR) / "seeds" / "look" / "player.shader";
  const TBytes Bytes = sample::ReadFile(Seed.string());
  ASSERT_FALSE(Bytes.empty()) << Seed;
  const fuzz::TOutcome Outcome = fuzz::RunLook(Bytes);
  EXPECT_FALSE(Outcome.Raised) << Outcome.Message;
  for (const std::string& V : Outcome.Violations) ADD_FAILURE() << V;
  EXPECT_GE(Outcome.Pictures, 5);
}
