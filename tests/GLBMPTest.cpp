// The texture object: the reader chosen by extension, its settings, its pixel operations and its upload.
#include "GLBMPTestSupport.h"
#include "ImageFiles.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "glBMP.h"

#include <gtest/gtest.h>

using namespace glbmptest;

// ---------------------------------------------------------------- the object

TEST(GLBMPObject, ReaderChosenByExtension) {
  // The extension runs from the last dot, dot included and case kept, and a dot before the last
  // slash, backslash or colon doesn't count: "dir.x/file" gives "", "a." gives ".".
  struct Case {
    const char* Name;
    const char* Extension;
  } Cases[] = {{"a.jpg", ".jpg"},     {"a.JPG", ".JPG"},   {"dir.x/file", ""}, {"dir.x\\file", ""},
               {"c.x:file", ""},      {"noext", ""},       {"a.jpg.bak", ".bak"}, {"a.", "."},
               {"md3/head.tga", ".tga"}};
  for (const Case& C : Cases) EXPECT_EQ(TGLBMP::ExtensionOf(C.Name), C.Extension) << C.Name;

  TTempDir Dir;
  sample::TPicture Picture{2, 2, TBytes(12, 200)};
  const TBytes Jpeg = sample::EncodeJPEG(Picture);
  TGLBMP P;
  // The same bytes go in under each name, so only the extension decides: its case is ignored here,
  // while ".jpeg" and ".bak" find no reader although the data is a good JPEG.
  EXPECT_TRUE(P.LoadFromFile(Dir.Write("p.JpG", Jpeg)));
  EXPECT_FALSE(P.LoadFromFile(Dir.Write("p.jpeg", Jpeg)));
  EXPECT_TRUE(P.Pixels.empty()) << "the picture is dropped first";
  EXPECT_FALSE(P.LoadFromFile(Dir.Write("p.jpg.bak", Jpeg)));
  EXPECT_FALSE(P.LoadFromFile(Dir.Write("p", Jpeg)));
  EXPECT_TRUE(P.LoadFromFile(Dir.Write("p.TGA", MakeTGA(2, 0, 1, 1, 24, {1, 2, 3}))));
  EXPECT_TRUE(P.LoadFromFile(Dir.Write("p.Bmp", MakeBMP({.Pixels = {1, 2, 3, 0}}))));
  EXPECT_FALSE(P.LoadFromFile(Dir.File("missing.bmp")));
  EXPECT_FALSE(P.LoadFromFile(Dir.File("missing.tga")));
}

TEST(GLBMPObject, CreateAndSettings) {
  TGLBMP P;
  EXPECT_EQ(P.TextureID, 0u);
  EXPECT_TRUE(P.Pixels.empty());
  EXPECT_EQ(P.Width + P.Height + P.BitsPerPixel, 0);
  EXPECT_EQ(P.MinFilter, GLenum(GL_LINEAR_MIPMAP_LINEAR));
  EXPECT_EQ(P.MagFilter, GLenum(GL_LINEAR));
  EXPECT_EQ(P.WrapS, GLenum(GL_REPEAT));
  EXPECT_EQ(P.WrapT, GLenum(GL_REPEAT));

  // Each argument is judged on its own: the first is taken while the second is refused and leaves
  // MagFilter as it was.
  P.SetFilter(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(P.MinFilter, GLenum(GL_LINEAR_MIPMAP_NEAREST));
  EXPECT_EQ(P.MagFilter, GLenum(GL_LINEAR)) << "a mipmap filter is no magnification filter";
  P.SetFilter(GL_REPEAT, GL_NEAREST);
  EXPECT_EQ(P.MinFilter, GLenum(GL_LINEAR_MIPMAP_NEAREST));
  EXPECT_EQ(P.MagFilter, GLenum(GL_NEAREST));
  // With the default and the value set above, these four cover all six minification filters of GL;
  // the 0 is no filter, so only MinFilter is of interest.
  for (GLenum Min : {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR}) {
    P.SetFilter(Min, 0);
    EXPECT_EQ(P.MinFilter, Min);
  }
  P.SetWrap(0x812F /* GL_CLAMP_TO_EDGE */, 0x2900 /* GL_CLAMP */);
  EXPECT_EQ(P.WrapS, GLenum(GL_REPEAT));
  EXPECT_EQ(P.WrapT, GLenum(0x2900));
}

TEST(GLBMPObject, PixelOperations) {
  TGLBMP P;
  P.Width = 2;
  P.Height = 1;
  P.Pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  // Bytes 0 and 2 of each four-byte pixel change places and the fourth stays, so a second call
  // restores the picture.
  P.SwapRedBlue();
  EXPECT_EQ(P.Pixels, (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
  P.SwapRedBlue();
  EXPECT_EQ(P.Pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  P.SetAlpha(9);
  EXPECT_EQ(P.Pixels, (std::vector<std::uint8_t>{1, 2, 3, 9, 5, 6, 7, 9}));
  // 0xEE stands where the last call below must skip a byte; were it read as colour, it would show
  // up in the result.
  const std::uint8_t Source[] = {10, 11, 12, 13, 14, 15, 0xEE, 16, 17, 18};
  P.Height = 1;
  // Three source bytes become four: 10, 11, 12 is stored as 12, 11, 10 with the swap, and the 9
  // set by SetAlpha is left in place.
  P.ExpandRGB(Source, 0, true);
  EXPECT_EQ(P.Pixels, (std::vector<std::uint8_t>{12, 11, 10, 9, 15, 14, 13, 9}));
  P.Width = 1;
  P.Height = 2;
  // Now two rows of one pixel, so the buffer's eight bytes still fit: 13, 14, 15 is read, one byte
  // of padding passed over, then 16, 17, 18.
  P.ExpandRGB(Source + 3, 1, false);
  EXPECT_EQ(P.Pixels, (std::vector<std::uint8_t>{13, 14, 15, 9, 16, 17, 18, 9})) << "padding skipped after a row";
  P.TextureID = 0;
  P.FreeImage();
  EXPECT_TRUE(P.Pixels.empty());
  EXPECT_EQ(P.Width, 1) << "dimensions stay";
}

// ---------------------------------------------------------------- GL

namespace {
GLint Bound() {
  // Starts at -1 so that a query that writes nothing can't pass for 0, the answer when no texture
  // is bound.
  GLint Name = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Name);
  return Name;
}
// Asks the texture bound at the moment, so the checks after an upload rely on it leaving its own
// texture bound.
GLint Parameter(GLenum Name) {
  GLint V = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, Name, &V);
  return V;
}
void MakePicture(TGLBMP& P, int W, int H) {
  P.Width = W;
  P.Height = H;
  P.BitsPerPixel = 32;
  // Four bytes a pixel, 60 for 3 x 5; the cast comes first so that the product is computed in
  // std::size_t, not int.
  P.Pixels.assign(std::size_t(W) * H * 4, 128);
}
}  // namespace

TEST(GLBMPUpload, ParametersMipmapsAndAnisotropy) {
  // Declared before the pictures, so it is destroyed after them: their destructors delete textures
  // only while a context is current.
  TGLTestContext GL;
  GLfloat Maximum = 0;
  glGetFloatv(0x84FF, &Maximum);
  // With a limit of 1 the comparison below could not tell an upload that sets the value from one
  // that leaves GL's default of 1.
  ASSERT_GT(Maximum, 1.0f);

  TGLBMP P;
  MakePicture(P, 3, 5);
  P.SetWrap(0x2900, GL_REPEAT);
  P.SetFilter(GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST);
  P.UploadTexture(true);
  ASSERT_NE(P.TextureID, 0u);
  EXPECT_EQ(Bound(), GLint(P.TextureID)) << "the new texture stays bound";
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), 0x2900);
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
  EXPECT_EQ(Parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
  GLfloat Anisotropy = 0;
  glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE, &Anisotropy);
  EXPECT_EQ(Anisotropy, Maximum);

  // Every mipmap level down to 1 x 1.
  GLint W = 0, H = 0, Level = 0;
  // GL reports width 0 for a level that was never defined, so a gap in the chain fails at once;
  // the limit of 16 keeps the loop finite.
  for (;; ++Level) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &W);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &H);
    ASSERT_GT(W, 0) << "level " << Level << " missing";
    if (W == 1 && H == 1) break;
    ASSERT_LT(Level, 16);
  }
  // Halving 3 x 5 and rounding down gives 1 x 2 and then 1 x 1, which is level 2; a picture first
  // scaled up would end at a higher level.
  EXPECT_GE(Level, 2);
  GLint Internal = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &Internal);
  EXPECT_EQ(Internal, GL_RGBA);

  TGLBMP Plain;
  MakePicture(Plain, 2, 2);
  Plain.UploadTexture(false);
  // Plain's upload has bound its own texture, so this reads Plain's value and not the one P was
  // given.
  glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE, &Anisotropy);
  EXPECT_EQ(Anisotropy, 1.0f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLBMPUpload, ASecondUploadReplacesTheTextureObject) {
  TGLTestContext GL;
  TGLBMP P;
  MakePicture(P, 4, 4);
  P.UploadTexture(false);
  const GLuint First = P.TextureID;
  P.UploadTexture(false);
  ASSERT_NE(P.TextureID, 0u);
  // GL may hand out a deleted name again, so the names are sure to differ only if the new one is
  // generated before the old one is deleted.
  ASSERT_NE(P.TextureID, First) << "a new name is generated";
  EXPECT_FALSE(glIsTexture(First)) << "the first name is deleted";
  EXPECT_EQ(Bound(), GLint(P.TextureID));
  EXPECT_FALSE(P.Pixels.empty()) << "the picture stays for a later upload";
}

TEST(GLBMPUpload, BindWithoutATextureAndAFailedReload) {
  TGLTestContext GL;
  TGLBMP Other;
  MakePicture(Other, 2, 2);
  Other.UploadTexture(false);

  TGLBMP Empty;
  Empty.UploadTexture(false);  // no picture: no GL object
  EXPECT_EQ(Empty.TextureID, 0u);
  // Binding name 0 here would unbind Other's texture, which is still bound from its upload.
  Empty.Bind();
  EXPECT_EQ(Bound(), GLint(Other.TextureID)) << "Bind without a texture changes nothing";

  // A failed load keeps the old texture in use.
  TTempDir Dir;
  TGLBMP P;
  MakePicture(P, 2, 2);
  P.UploadTexture(false);
  const GLuint Old = P.TextureID;
  EXPECT_FALSE(P.LoadFromFile(Dir.Write("broken.jpg", std::string("no jpeg"))));
  // The failed load has emptied Pixels, so this upload has nothing to send and must leave the old
  // texture alone.
  P.UploadTexture(false);
  EXPECT_EQ(P.TextureID, Old);
  // Binds another texture in between, so that the check shows P.Bind() at work and not a binding
  // left over.
  Other.Bind();
  P.Bind();
  EXPECT_EQ(Bound(), GLint(Old));
  EXPECT_TRUE(glIsTexture(Old));
}

TEST(GLBMPUpload, DestructionDeletesTheTextureOnlyWithAContext) {
  TGLTestContext GL;
  GLuint Name = 0;
  {
    TGLBMP P;
    MakePicture(P, 2, 2);
    P.UploadTexture(false);
    Name = P.TextureID;
    ASSERT_TRUE(glIsTexture(Name));
  }
  EXPECT_FALSE(glIsTexture(Name));

  // Held by pointer so that the test can destroy it at a chosen moment, between giving up the
  // context and taking it back.
  auto Kept = std::make_unique<TGLBMP>();
  MakePicture(*Kept, 2, 2);
  Kept->UploadTexture(false);
  Name = Kept->TextureID;
  DeactivateContext();
  Kept.reset();  // no context current: no GL call
  // glIsTexture needs a current context, so the same one is made current again before asking
  // whether the name survived.
  ActivateContext(GL.DC, GL.RC);
  EXPECT_TRUE(glIsTexture(Name));
}
