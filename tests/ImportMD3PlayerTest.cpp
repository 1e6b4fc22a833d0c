// Skins matched to meshes with their textures, and the player assembled from its
// three parts at their tags.
#include "ImportMD3TestSupport.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ImportMD3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace md3test;

// ---------------------------------------------------------------- skins

namespace {

// Each test starts from a freshly loaded model and a folder holding its images. Textured runs one
// skin text against that model and returns which meshes took a picture.
class Skins : public ::testing::Test {
protected:
  // Declared first and so destroyed last: the textures held by Model go while the GL context still
  // exists.
  TGLTestContext GL;
  TTempDir Dir;
  // Initialised from Dir, so it must stay declared after it. The closing slash counts in
  // Folder.size(), which the tests cut from a full path to get the bare file name.
  std::string Folder = Dir.Path().string() + "/";
  TMD3Model Model;
  void SetUp() override {
    TMD3Layout S = SmallModel(1, {"tag_head"}, 0);
    // Two names differ only in case, so one skin line can match two meshes. TAG_x is a mesh whose
    // name starts like a tag's.
    for (const char* Name : {"h_head", "H_Head", "h_visor", "TAG_x"}) S.Meshes.push_back(SmallMesh(Name, 1));
    LoadModel(OnDisk(), Model, Dir.Write("head.md3", sample::EncodeMD3(S)));
    // Two by two pixels of three bytes make the 12 bytes.
    sample::TPicture P{2, 2, TBytes(12, 90)};
    // The name picks the encoding: names with "tga" or "Tga" get TGA bytes, the others JPEG bytes,
    // so head.png and skin.jpg.bak hold JPEG data.
    for (const char* Image : {"head.tga", "Torso.Tga", "skin.jpg.bak", "visor.jpg", "tag.jpg", "head.png", "x.jpg"})
      Dir.Write(Image, std::string(Image).find("tga") != std::string::npos || std::string(Image).find("Tga") != std::string::npos
                           ? sample::EncodeTGA(P)
                           : sample::EncodeJPEG(P));
  }
  std::vector<bool> Textured(const std::string& Skin) {
    for (TMesh& M : Model.Meshes) {
      // The model is shared by all rows of the table, so marks from the row before must go first.
      M.Picture.reset();
      M.HasPicture = false;
    }
    // Dir.Write returns the full path, while LoadSkin takes folder and file name apart; substr
    // leaves "s.skin".
    LoadSkin(OnDisk(), Model, Folder, Dir.Write("s.skin", Skin).substr(Folder.size()));
    std::vector<bool> Result;
    // HasPicture tells that a line was accepted for the mesh, not that its image could be loaded.
    for (const TMesh& M : Model.Meshes) Result.push_back(M.HasPicture);
    return Result;
  }
};

}  // namespace

TEST_F(Skins, LinesMatchMeshesByNameIgnoringCase) {
  // Besides names and line ends, the rows vary the image path. It needs a '/' before the file
  // name: "head.tga" alone, "a" and a path with only a backslash leave the mesh bare, and so does
  // a colon in the file name. A line for tag_head matches no mesh.
  struct Case {
    const char* Skin;
    std::vector<bool> Textured;  // h_head, H_Head, h_visor, TAG_x
  } Cases[] = {
      {"h_head,models/players/x/head.tga\r\n", {true, true, false, false}},
      {"H_HEAD,models/players/x/Torso.Tga", {true, true, false, false}},
      {"h_visor,a/skin.jpg.bak\n", {false, false, true, false}},
      {"tag_head,\r\n", {false, false, false, false}},
      {"tag_head,models/players/x/head.tga", {false, false, false, false}},
      {"TAG_x,models/players/x/head.tga", {false, false, false, true}},
      {"h_head,head.tga", {false, false, false, false}},
      {"h_head,models/x/head.png", {true, true, false, false}},
      {"h_head,ab", {false, false, false, false}},
      {"h_head,a", {false, false, false, false}},
      {"", {false, false, false, false}},
      {"\r\n\r\n\r\ntag_head,\r\ntag_torso,\r\n", {false, false, false, false}},
      {"h_head/x.jpg", {false, false, false, false}},
      {"h_head,..\\x.jpg", {false, false, false, false}},
      {"h_head,models/c:x.jpg", {false, false, false, false}},
      {"h_head,models/players/x/head.tga\nh_visor,p/visor.jpg\n", {true, true, true, false}},
  };
  for (const Case& C : Cases) EXPECT_EQ(Textured(C.Skin), C.Textured) << C.Skin;
}

TEST_F(Skins, EachMatchingMeshGetsItsOwnTextureFromTheFolder) {
  // The directories in the skin's path do not exist here; the image is found because only its last
  // part is looked up in Folder.
  WearSkinFile(OnDisk(), Model, Folder, Dir.Write("s.skin", std::string("h_head,models/players/x/head.tga\n")).substr(Folder.size()));
  ASSERT_NE(Model.Meshes[0].Picture, nullptr);
  ASSERT_NE(Model.Meshes[1].Picture, nullptr);
  // One line matched both meshes, yet they share neither picture nor texture, so replacing one
  // leaves the other intact.
  EXPECT_NE(Model.Meshes[0].Picture.get(), Model.Meshes[1].Picture.get());
  EXPECT_NE(TextureOf(Model.Meshes[0])->TextureID, 0u);
  EXPECT_NE(TextureOf(Model.Meshes[0])->TextureID, TextureOf(Model.Meshes[1])->TextureID);
  EXPECT_EQ(Model.Meshes[0].Picture->Width, 2);
  GLfloat Anisotropy = 0, Maximum = 0;
  // The limit differs between drivers, so it is queried instead of written down.
  glGetFloatv(0x84FF, &Maximum);
  // glGetTexParameterfv reads the texture bound at the moment, so the mesh's own must be bound
  // first.
  TextureOf(Model.Meshes[0])->Bind();
  glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE, &Anisotropy);
  EXPECT_EQ(Anisotropy, Maximum) << "skins upload with anisotropic filtering";

  // A later line for the same mesh replaces the texture; a missing image
  // still marks the mesh as textured.
  const GLuint First = TextureOf(Model.Meshes[0])->TextureID;
  WearSkinFile(OnDisk(), Model, Folder, Dir.Write("t.skin", std::string("h_head,p/missing.jpg\n")).substr(Folder.size()));
  EXPECT_TRUE(Model.Meshes[0].HasPicture);
  // The mesh still has a picture object, but with no GL texture behind it.
  EXPECT_EQ(TextureOf(Model.Meshes[0])->TextureID, 0u);
  EXPECT_FALSE(glIsTexture(First)) << "the replaced texture object is deleted";
}

TEST_F(Skins, AMissingSkinFileChangesNothing) {
  // No file of this name was written. The call must return without an exception and leave the
  // meshes as loaded.
  LoadSkin(OnDisk(), Model, Folder, "no.skin");
  for (const TMesh& M : Model.Meshes) EXPECT_FALSE(M.HasPicture);
}

// ---------------------------------------------------------------- assembly

TEST(LinkModelTest, FirstMatchingTagOfFrameZero) {
  TTempDir Dir;
  TMD3Model M, Child;
  // Two frames of three tags give six tag records, but Links has one entry per tag, hence three.
  LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(SmallModel(2, {"tag_weapon", "tag_head", "tag_head"}))));
  // Unlike mesh names in a skin, tag names must agree in case.
  LinkModel(M, "tag_Head", Child);
  EXPECT_EQ(M.Links, (std::vector<TMD3Model*>{nullptr, nullptr, nullptr})) << "compared with case";
  LinkModel(M, "tag_missing", Child);
  EXPECT_EQ(M.Links, (std::vector<TMD3Model*>{nullptr, nullptr, nullptr}));
  // Two tags bear this name; the first, at index 1, gets the link and index 2 stays null. The link
  // is Child's address, so Child has to outlive its use through M.
  LinkModel(M, "tag_head", Child);
  EXPECT_EQ(M.Links, (std::vector<TMD3Model*>{nullptr, &Child, nullptr}));

  TMD3Model NoFrames;  // tags but no frames: nothing to match
  TBytes File = sample::EncodeMD3(SmallModel(0, {}));
  // The count says one tag, but zero frames times one tag is no record. Links still gets one
  // entry, so LinkModel must not read a tag just because the count is 1.
  sample::PutInt32(File, sample::MD3NumTags, 1);
  LoadModel(OnDisk(), NoFrames, Dir.Write("n.md3", File));
  LinkModel(NoFrames, "tag_head", Child);
  EXPECT_EQ(NoFrames.Links, (std::vector<TMD3Model*>{nullptr}));
}

TEST(LoadPlayerTest, TheSamplePlayer) {
  TGLTestContext GL;
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  Q3Player P;
  LoadPlayer(OnDisk(), P, Dir.Path().string() + "/md3/", "default");
  EXPECT_EQ(NormalTable()[0][0][2], 1.0f);
  for (TMD3Model* M : {&P.Lower, &P.Upper, &P.Head}) {
    EXPECT_FALSE(M->Meshes.empty());
    for (const TMesh& Mesh : M->Meshes) {
      EXPECT_TRUE(Mesh.Valid);
      EXPECT_TRUE(Mesh.HasPicture) << CharsToString(Mesh.Header.Name);
      ASSERT_NE(Mesh.Picture, nullptr);
      EXPECT_NE(TextureOf(Mesh)->TextureID, 0u) << CharsToString(Mesh.Header.Name);
    }
  }
  EXPECT_EQ(P.Head.Meshes[1].Picture->BitsPerPixel, 32) << "the visor is a TGA with alpha";
  ASSERT_EQ(P.Lower.Links.size(), 1u);
  EXPECT_EQ(P.Lower.Links[0], &P.Upper);
  // The upper part has two tags, and only the first carries another part; a null link is a normal
  // state.
  ASSERT_EQ(P.Upper.Links.size(), 2u);
  EXPECT_EQ(P.Upper.Links[0], &P.Head);
  EXPECT_EQ(P.Upper.Links[1], nullptr);
  // LoadPlayer selects rows 11 and 14; start-up then selects 22 and 11.
  EXPECT_EQ(P.TorsoAnimation, 11);
  EXPECT_EQ(P.LegsAnimation, 14);
  EXPECT_EQ(P.Lower.Anim.StartFrame, P.Animations[14].FirstFrame);
  EXPECT_EQ(P.Animations[13].FirstFrame, P.Animations[6].FirstFrame);
  // Neither of the selected rows touches the head, which stays on frame 0.
  EXPECT_EQ(P.Head.Anim.StartFrame, 0);
  EXPECT_EQ(P.Head.Anim.EndFrame, 0);
  SetAnimation(P, 22);
  SetAnimation(P, 11);
  EXPECT_GT(P.Lower.Anim.EndFrame, P.Lower.Anim.StartFrame);
  // NumFrames was decreased by one on loading, so it is the last frame's index and EndFrame may
  // equal it.
  EXPECT_LE(P.Lower.Anim.EndFrame, P.Lower.Header.NumFrames) << "the idle row lies inside the legs' frames";
  EXPECT_LE(P.Upper.Anim.EndFrame, P.Upper.Header.NumFrames);
  EXPECT_GT(P.Lower.Anim.FPS, 0);
}
