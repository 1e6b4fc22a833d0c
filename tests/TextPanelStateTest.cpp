// The text panel and the GL state: every state it sets is as before once
// it has drawn, and it draws the same whatever state the scene left.
#include "TextPanelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace text_panel_test;

namespace {

// Reads the first Count values of a state, at most 16, which is room for a whole matrix. They
// become doubles so that Join can chain them with those of Doubles and a case compares as one
// vector.
std::vector<double> Integers(GLenum Name, int Count) {
  std::array<GLint, 16> V{};
  glGetIntegerv(Name, V.data());
  return std::vector<double>(V.begin(), V.begin() + Count);
}
// For matrices, colours and the alpha reference: glGetIntegerv would round matrix entries and
// stretch a colour's 0 to 1 over the integer range.
std::vector<double> Doubles(GLenum Name, int Count) {
  std::array<GLdouble, 16> V{};
  glGetDoublev(Name, V.data());
  return std::vector<double>(V.begin(), V.begin() + Count);
}
std::vector<double> Enabled(GLenum Cap) { return {double(glIsEnabled(Cap))}; }
std::vector<double> Join(std::vector<double> A, const std::vector<double>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

constexpr GLenum ActiveTexture = 0x84E0, Texture1 = 0x84C1;

// One piece of GL state as a pair of actions. Set isn't undone by anything here; what it leaves
// ends with the context of the test. Read has to give its values in the same order each time, as
// the vectors are compared element by element.
struct TStateCase {
  const char* Name;
  std::function<void()> Set;  // a value unlike the default, and one that would spoil the panel's drawing
  std::function<std::vector<double>()> Read;
};

// A texture of the test's own, bound where the panel binds its own.
struct TOwnTexture {
  // Needs a current context. Only level 0 is given, so the minifying filter must be one without
  // mipmaps: with GL's default the texture would be incomplete and not be sampled at all.
  TOwnTexture() {
    glGenTextures(1, &Name);
    glBindTexture(GL_TEXTURE_2D, Name);
    const std::uint8_t Red[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, Red);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Unbound again, so that the run with default states starts from binding 0; the texturing case
    // binds it later.
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Needs the context still current, so the tests declare the texture after their TGLTestContext.
  ~TOwnTexture() { glDeleteTextures(1, &Name); }
  TOwnTexture(const TOwnTexture&) = delete;
  TOwnTexture& operator=(const TOwnTexture&) = delete;
  GLuint Name = 0;
};

// In order: the matrices before the matrix mode, everything of texture
// unit 0 before unit 1 is made active.
std::vector<TStateCase> StateCases(const TOwnTexture& Texture) {
  // The matrix cases each call glMatrixMode and would undo an earlier "matrix mode" case. With
  // unit 1 active, the texture matrix, binding and environment would be set on the wrong unit. The
  // texturing case keeps a reference to Texture, which must outlive the list.
  return {
      {"modelview matrix and its stack",
       [] {
         glMatrixMode(GL_MODELVIEW);
         // The push raises the stack depth from 1 to 2, so a pop too many or too few by the panel
         // shows in the depth as well as in the matrix.
         glPushMatrix();
         glTranslatef(1, 2, -30);
         glRotatef(30, 1, 0, 0);
       },
       [] { return Join(Doubles(GL_MODELVIEW_MATRIX, 16), Integers(GL_MODELVIEW_STACK_DEPTH, 1)); }},
      {"projection matrix and its stack",
       [] {
         glMatrixMode(GL_PROJECTION);
         // Replaced without a push: GL promises only two entries on the projection stack, and a
         // push here could leave no room for one by the panel.
         glLoadIdentity();
         gluPerspective(45, 1.3, 0.1, 1024);
       },
       [] { return Join(Doubles(GL_PROJECTION_MATRIX, 16), Integers(GL_PROJECTION_STACK_DEPTH, 1)); }},
      {"texture matrix",
       [] {
         glMatrixMode(GL_TEXTURE);
         // A lookup at (0.5, 0.5) would land at (1.5, 2.5).
         glScalef(3, 5, 1);
       },
       [] { return Join(Doubles(GL_TEXTURE_MATRIX, 16), Integers(GL_TEXTURE_STACK_DEPTH, 1)); }},
      {"depth test",
       [] {
         glEnable(GL_DEPTH_TEST);
         // With the test on, GL_NEVER rejects every fragment.
         glDepthFunc(GL_NEVER);
       },
       [] { return Join(Enabled(GL_DEPTH_TEST), Integers(GL_DEPTH_FUNC, 1)); }},
      {"stencil test",
       [] {
         glEnable(GL_STENCIL_TEST);
         glStencilFunc(GL_NEVER, 1, 1);
       },
       [] { return Join(Enabled(GL_STENCIL_TEST), Integers(GL_STENCIL_FUNC, 1)); }},
      {"blending and its function",
       [] {
         glEnable(GL_BLEND);
         // Source and target are added up, so a box drawn this way could only brighten what is
         // under it.
         glBlendFunc(GL_ONE, GL_ONE);
       },
       [] { return Join(Enabled(GL_BLEND), Join(Integers(GL_BLEND_SRC, 1), Integers(GL_BLEND_DST, 1))); }},
      {"alpha test and its function",
       [] {
         glEnable(GL_ALPHA_TEST);
         // Fragments of alpha 0.9 or less are dropped, translucent ones among them.
         glAlphaFunc(GL_GREATER, 0.9f);
       },
       [] { return Join(Enabled(GL_ALPHA_TEST), Join(Integers(GL_ALPHA_TEST_FUNC, 1), Doubles(GL_ALPHA_TEST_REF, 1))); }},
      {"clip plane 0 and its plane",
       [] {
         // The plane gives 0x + 0y + 0z - 1 = -1 for every point, and a negative value is clipped.
         // GL transforms the plane by the inverse modelview matrix, but the translation and
         // rotation set by the first case leave this one as it is.
         const GLdouble Everything[4] = {0, 0, 0, -1};
         glClipPlane(GL_CLIP_PLANE0, Everything);
         glEnable(GL_CLIP_PLANE0);
       },
       [] {
         std::array<GLdouble, 4> Plane{};
         glGetClipPlane(GL_CLIP_PLANE0, Plane.data());
         return Join(Enabled(GL_CLIP_PLANE0), std::vector<double>(Plane.begin(), Plane.end()));
       }},
      {"culling",
       [] {
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT_AND_BACK);
       },
       [] { return Join(Enabled(GL_CULL_FACE), Integers(GL_CULL_FACE_MODE, 1)); }},
      {"lighting", [] { glEnable(GL_LIGHTING); }, [] { return Enabled(GL_LIGHTING); }},
      {"polygon mode", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, [] { return Integers(GL_POLYGON_MODE, 2); }},
      {"viewport", [] { glViewport(10, 20, 100, 50); }, [] { return Integers(GL_VIEWPORT, 4); }},
      {"colour", [] { glColor4f(1, 1, 1, 0.45f); }, [] { return Doubles(GL_CURRENT_COLOR, 4); }},
      {"texture coordinate", [] { glTexCoord4f(0.25f, 0.5f, 0, 1); },
       [] { return Doubles(GL_CURRENT_TEXTURE_COORDS, 4); }},
      {"unpack alignment and row length",
       [] {
         // Rows of one-byte pixels would be read 8 bytes apart (7 rounded up to 8) whatever their
         // real length. With the alignment alone left over, a 10 pixel row would be taken as 16
         // bytes.
         glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
         glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
       },
       [] { return Join(Integers(GL_UNPACK_ALIGNMENT, 1), Integers(GL_UNPACK_ROW_LENGTH, 1)); }},
      {"texturing, the bound texture and its environment",
       [&Texture] {
         glEnable(GL_TEXTURE_2D);
         glBindTexture(GL_TEXTURE_2D, Texture.Name);
         // Alpha from the colour alone: the panel's text would be a white block.
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
         glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
         glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PRIMARY_COLOR);
       },
       [] {
         std::vector<double> Values = Join(Enabled(GL_TEXTURE_2D), Integers(GL_TEXTURE_BINDING_2D, 1));
         // These belong to the active texture unit, which is why ReadStates selects unit 0 first.
         for (GLenum Name : {GL_TEXTURE_ENV_MODE, GL_COMBINE_ALPHA, GL_SRC0_ALPHA}) {
           GLint Value = 0;
           glGetTexEnviv(GL_TEXTURE_ENV, Name, &Value);
           Values.push_back(Value);
         }
         return Values;
       }},
      {"matrix mode", [] { glMatrixMode(GL_PROJECTION); }, [] { return Integers(GL_MATRIX_MODE, 1); }},
      {"active texture unit", [] { OpenGL12::glActiveTextureARB(Texture1); }, [] { return Integers(ActiveTexture, 1); }},
  };
}

// Every case's values; unit 0's are read with unit 0 active.
std::vector<std::vector<double>> ReadStates(const std::vector<TStateCase>& Cases) {
  std::vector<std::vector<double>> Values;
  GLint Unit = 0;
  glGetIntegerv(ActiveTexture, &Unit);
  for (const TStateCase& C : Cases) {
    // The case is found by its name, which must match the one in StateCases. Otherwise it would
    // read back the unit selected here instead of the one the panel left.
    const bool OfUnit0 = std::string(C.Name) != "active texture unit";
    if (OfUnit0) OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
    Values.push_back(C.Read());
    // Puts back the unit found on entry, so that reading changes nothing for the next case or the
    // next draw.
    OpenGL12::glActiveTextureARB(static_cast<GLenum>(Unit));
  }
  return Values;
}

}  // namespace

// Before is read once and both draws are held against it, so a state that drifts only on the
// second draw shows too. Each pass has its own context, and the panel and texture, declared after
// it, are destroyed before it.
TEST(TextPanel, EveryStateItSetsIsAsBeforeAfterItDraws) {
  for (const bool Changed : {false, true}) {
    SCOPED_TRACE(Changed ? "states changed from their defaults" : "default states");
    TGLTestContext GL(W, H);
    ASSERT_NE(OpenGL12::glActiveTextureARB, nullptr);
    const TOwnTexture Texture;
    const std::vector<TStateCase> Cases = StateCases(Texture);
    Clear({0.5f, 0.5f, 0.5f});
    if (Changed)
      for (const TStateCase& C : Cases) C.Set();
    const auto Before = ReadStates(Cases);
    // Also clears the error flag, so that an error found later comes from the panel.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    TTextPanel Panel(DataFont);
    Panel.SetLines(ThreeLines);
    // The first draw renders and uploads, the second only draws.
    for (const char* Draw : {"first draw", "second draw"}) {
      SCOPED_TRACE(Draw);
      Panel.FontReady();  // the prepare step
      Panel.Draw(W, H);
      // A panel that drew nothing would keep every state and pass for no reason.
      ASSERT_FALSE(Panel.LastRect().Empty());
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      const auto After = ReadStates(Cases);
      for (std::size_t I = 0; I < Cases.size(); ++I)
        EXPECT_EQ(After[I], Before[I]) << Cases[I].Name;
    }
    // Shows that the second draw took the path without an upload, so both paths were compared.
    EXPECT_EQ(Panel.Uploads(), 1u);
  }
}

// Draws each text in two new contexts, one with default states and one after every Set, and
// compares the pictures pixel by pixel.
TEST(TextPanel, DrawsTheSameWhateverStateTheSceneLeft) {
  // Texts of a few widths at two sizes, so that rows of lengths that are
  // no multiple of 8 are sent too (at 14 points every character is 8 pixels).
  const std::vector<std::vector<std::string>> Texts = {ThreeLines, {"a"}, {"ab"}, {"abc"}};
  for (const auto& [Lines, Points] : {std::pair{Texts[0], 14}, {Texts[1], 15}, {Texts[2], 15}, {Texts[3], 15}}) {
    SCOPED_TRACE(testing::Message() << Lines[0] << " at " << Points << " points");
    TPicture Plain, Spoilt;
    {
      TGLTestContext GL(W, H);
      TTextPanel Panel(DataFont, Points);
      Panel.SetLines(Lines);
      Plain = Drawn(Panel);
      // Without this check two pictures without text would count as equal.
      ASSERT_GT(TextPixels(Plain, Panel.LastRect()), 0);
    }
    {
      TGLTestContext GL(W, H);
      const TOwnTexture Texture;
      const std::vector<TStateCase> Cases = StateCases(Texture);
      // The same grey as the default background of Drawn, or the pictures would differ by that
      // alone.
      Clear({0.5f, 0.5f, 0.5f});
      // All cases at once, ending with unit 1 active: a panel that didn't select unit 0 would bind
      // its texture beside the red one.
      for (const TStateCase& C : Cases) C.Set();
      TTextPanel Panel(DataFont, Points);
      Panel.SetLines(Lines);
      Panel.FontReady();  // the prepare step
      Panel.Draw(W, H);
      Spoilt = Read();
    }
    EXPECT_TRUE(Plain == Spoilt) << "a state that the scene left changed the panel's picture";
  }
}

