/*
 * Explains one pass of the mirror drawing: it compares the picture before and after that pass,
 * reads back the GL state and draws the findings over the window. StepExplanation and
 * StartExplanation set Scene.Explain.Pass, where 0 means off, and hold the clock meanwhile. For
 * each frame Watch must come first, then Begins and Drawn around each pass from pass 1 on, then
 * Draw. Begins saves the GL state at pass 1 and the buffers before the chosen pass; Drawn reads
 * both again, restores the state and makes the outline. Draw works from those copies, not from a
 * new read of the buffers.
 */
#include "Explain.h"

#include "BufferView.h"
#include "LookMatrix.h"
#include "Viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct TPassText {
  const char* Name;
  // What the pass does and why, a line each (null after the last).
  std::array<const char*, 4> Why;
};

// Indexed by pass number less 1, so the order here must be the order in which the frame draws its
// passes.
const TPassText Passes[FramePassCount] = {
    {"the mirror quad into the stencil buffer",
     {"The mirror's quad, drawn into the stencil buffer alone: wherever it",
      "covers the screen the stencil becomes 1, the mask that keeps the",
      "reflection inside the mirror. Colour writes are masked, and with the",
      "depth test off no depth is written either."}},
    {"the reflected player",
     {"The player as the mirror shows it: at its mirror image, scaled by -1",
      "along z (the mirror's normal), drawn only where the stencil holds 1",
      "and cut at the glass by the clip plane, so that nothing of the",
      "mirrored world stands out in front of the mirror."}},
    {"the reflected room",
     {"The room as the mirror shows it, scaled by -1 along z: kept to the",
      "mask by the stencil test (EQUAL 1) and cut at the glass by the clip",
      "plane, as the player was. Together they are the world behind the",
      "glass, drawn before anything in front of it."}},
    {"the mirror surface",
     {"The mirror's texture blended over the reflection, 45 % over 55 %",
      "(its alpha 0.45). It writes the depth of the glass too, so that the",
      "room and the player drawn next meet a flat wall there, not the",
      "depths of the world behind it."}},
    {"the room",
     {"The room itself, unmirrored, with the usual depth test. It lies in",
      "front of the mirror's plane, so it frames the glass and leaves it",
      "alone; the stencil test and the clip plane are off again."}},
    {"the player",
     {"The player itself, unmirrored. Where it stands behind the mirror,",
      "the depth the mirror surface wrote hides it: the glass is part of",
      "the wall. After this pass come the helpers and the overlay."}},
};

std::string PassLine(int Pass) {
  return "explain: " + std::to_string(Pass) + " of " + std::to_string(FramePassCount) + ", " + PassName(Pass);
}

// ---------------------------------------------------------------- the state's lines

const char* EnumName(GLint Value) {
  switch (Value) {
    case GL_NEVER: return "GL_NEVER";
    case GL_LESS: return "GL_LESS";
    case GL_EQUAL: return "GL_EQUAL";
    case GL_LEQUAL: return "GL_LEQUAL";
    case GL_GREATER: return "GL_GREATER";
    case GL_NOTEQUAL: return "GL_NOTEQUAL";
    case GL_GEQUAL: return "GL_GEQUAL";
    case GL_ALWAYS: return "GL_ALWAYS";
    case GL_KEEP: return "GL_KEEP";
    case GL_ZERO: return "GL_ZERO";
    case GL_REPLACE: return "GL_REPLACE";
    case GL_INCR: return "GL_INCR";
    case GL_DECR: return "GL_DECR";
    case GL_INVERT: return "GL_INVERT";
    // These two names came into core OpenGL with version 1.4, so headers of an earlier version
    // need not define them; the bare values compile with either.
    case 0x8507: return "GL_INCR_WRAP";
    case 0x8508: return "GL_DECR_WRAP";
    case GL_ONE: return "GL_ONE";
    case GL_SRC_COLOR: return "GL_SRC_COLOR";
    case GL_ONE_MINUS_SRC_COLOR: return "GL_ONE_MINUS_SRC_COLOR";
    case GL_DST_COLOR: return "GL_DST_COLOR";
    case GL_ONE_MINUS_DST_COLOR: return "GL_ONE_MINUS_DST_COLOR";
    case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_DST_ALPHA: return "GL_DST_ALPHA";
    case GL_ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
    case GL_SRC_ALPHA_SATURATE: return "GL_SRC_ALPHA_SATURATE";
    case GL_CW: return "GL_CW";
    case GL_CCW: return "GL_CCW";
    case GL_FRONT: return "GL_FRONT";
    case GL_BACK: return "GL_BACK";
    case GL_FRONT_AND_BACK: return "GL_FRONT_AND_BACK";
    case GL_POINT: return "GL_POINT";
    case GL_LINE: return "GL_LINE";
    case GL_FILL: return "GL_FILL";
    // Null tells Enum to print the value in hexadecimal, so an unlisted constant still shows up in
    // the caption.
    default: return nullptr;
  }
}

std::string Enum(GLint Value) {
  if (const char* Name = EnumName(Value)) return Name;
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%X", static_cast<unsigned>(Value));
  return Text;
}

std::string Hex(GLint Value) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%x", static_cast<unsigned>(Value));
  return Text;
}

// A number as the caption shows it: four decimals at most, no "-0".
std::string Number(double Value) {
  double Rounded = std::round(Value * 1e4) / 1e4;
  // Negative zero compares equal to 0, so this assignment drops its sign: -0.00001 rounds to -0
  // and prints as "0". The %g below keeps six significant digits, so 123.45678 becomes 123.4568
  // and prints as "123.457".
  if (Rounded == 0) Rounded = 0;
  char Text[32];
  std::snprintf(Text, sizeof Text, "%g", Rounded);
  return Text;
}

const char* OnOff(GLboolean On) { return On ? "on" : "off"; }

// Matrices are column-major as in OpenGL: the element at row 0, column 3, the x of the
// translation, has index 12.
double At(const TMatrix& M, int Row, int Column) { return M[std::size_t(Column * 4 + Row)]; }

// What follows the camera in a modelview: Camera⁻¹ × Modelview (without an
// inverse, the modelview itself).
TMatrix AfterCamera(const TMatrix& Camera, const TMatrix& Modelview) {
  // GL multiplies on the right, so the modelview is Camera × M for whatever was applied after the
  // camera; the inverse on the left leaves M.
  return Multiply(AffineInverse(Camera), Modelview);
}

bool Near(double A, double B) { return std::abs(A - B) < 1e-6; }

// Reads the matrix as a move followed by a 3 by 3 part, and names that part in the simplest form
// that fits. A relative matrix that only scales z by -1 gives "modelview: camera × scale (1, 1,
// -1)".
std::string ModelviewLine(const TMatrix& Relative) {
  std::string Line = "modelview: camera";
  const double X = At(Relative, 0, 3), Y = At(Relative, 1, 3), Z = At(Relative, 2, 3);
  if (!Near(X, 0) || !Near(Y, 0) || !Near(Z, 0))
    Line += " \u00d7 move (" + Number(X) + ", " + Number(Y) + ", " + Number(Z) + ")";
  bool Diagonal = true, Identity = true;
  for (int R = 0; R < 3; ++R)
    for (int C = 0; C < 3; ++C) {
      // An entry off the diagonal rules out both forms, while a diagonal entry other than 1 rules
      // out only the identity.
      if (R != C && !Near(At(Relative, R, C), 0)) Diagonal = Identity = false;
      if (R == C && !Near(At(Relative, R, C), 1)) Identity = false;
    }
  if (Identity) return Line == "modelview: camera" ? Line + " alone" : Line;
  if (Diagonal)
    return Line + " \u00d7 scale (" + Number(At(Relative, 0, 0)) + ", " + Number(At(Relative, 1, 1)) + ", " +
           Number(At(Relative, 2, 2)) + ")";
  // Turned and scaled: the lengths of its columns are its scales.
  double Length[3];
  // Lengths carry no sign, so a mirroring does not show in these scales; the determinant line that
  // PassStateLines adds tells it.
  for (int C = 0; C < 3; ++C)
    Length[C] = std::sqrt(At(Relative, 0, C) * At(Relative, 0, C) + At(Relative, 1, C) * At(Relative, 1, C) +
                          At(Relative, 2, C) * At(Relative, 2, C));
  if (Near(Length[0], Length[1]) && Near(Length[1], Length[2]))
    return Line + " \u00d7 turns" + (Near(Length[0], 1) ? std::string() : ", scale " + Number(Length[0]));
  return Line + " \u00d7 turns, scales " + Number(Length[0]) + ", " + Number(Length[1]) + ", " + Number(Length[2]);
}

}  // namespace

// Out of range gives an empty string rather than null, so the result can be appended to a
// std::string.
const char* PassName(int Pass) { return Pass >= 1 && Pass <= FramePassCount ? Passes[Pass - 1].Name : ""; }

void StepExplanation(TScene& Scene, int Direction) {
  if (Scene.ViewerOptions.BackdropChosen) {
    Say("explain: --backdrop draws no mirror, so the frame has no passes to explain");
    return;
  }
  TExplainState& Explain = Scene.Explain;
  // The positions form a ring of 0 (off) and the passes. With six passes, a step on from 6 gives 7
  // and wraps to 0, and a step back from 0 gives -1 and wraps to 6. A Direction of 0 counts as a
  // step back.
  int Next = Explain.Pass + (Direction > 0 ? 1 : -1);
  if (Next < 0) Next = FramePassCount;
  if (Next > FramePassCount) Next = 0;
  // The clock is held only on the way in from 0, and only if it was running. ClockHeld records
  // that the hold is this feature's own, so a pause that was already there survives the end of the
  // explanation.
  if (Explain.Pass == 0 && Next != 0 && !Scene.Viewer.Paused) {
    HoldClock(Scene);
    Explain.ClockHeld = true;
  }
  Explain.Pass = Next;
  if (Next != 0) {
    Say(PassLine(Next));
    return;
  }
  if (Explain.ClockHeld) ReleaseClock(Scene);
  Explain.ClockHeld = false;
  Say("explain: off");
}

void StartExplanation(TScene& Scene) {
  const int Pass = Scene.ViewerOptions.Explain;
  if (Pass < 1 || Pass > FramePassCount || Scene.ViewerOptions.BackdropChosen) return;
  TExplainState& Explain = Scene.Explain;
  // The same rule as in StepExplanation, which relies on ClockHeld when it later switches the
  // explanation off.
  if (Explain.Pass == 0 && !Scene.Viewer.Paused) {
    HoldClock(Scene);
    Explain.ClockHeld = true;
  }
  Explain.Pass = Pass;
  Say(PassLine(Pass));
}

// Must run before PutBack, which would replace the explained pass's settings with those saved at
// pass 1. Disabled tests are read with their parameters too, since the caption shows some of those
// as "set".
TPassState ReadPassState() {
  TPassState S;
  // This query writes four values, one per channel, and the one for GL_POLYGON_MODE below writes
  // two, front and back, so both targets must be arrays.
  glGetBooleanv(GL_COLOR_WRITEMASK, S.ColourMask);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &S.DepthMask);
  S.DepthTest = glIsEnabled(GL_DEPTH_TEST);
  glGetIntegerv(GL_DEPTH_FUNC, &S.DepthFunc);
  S.StencilTest = glIsEnabled(GL_STENCIL_TEST);
  glGetIntegerv(GL_STENCIL_FUNC, &S.StencilFunc);
  glGetIntegerv(GL_STENCIL_REF, &S.StencilRef);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &S.StencilValueMask);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &S.StencilWriteMask);
  glGetIntegerv(GL_STENCIL_FAIL, &S.StencilFail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &S.StencilDepthFail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &S.StencilPass);
  glGetIntegerv(GL_STENCIL_BITS, &S.StencilBits);
  S.ClipPlane = glIsEnabled(GL_CLIP_PLANE0);
  glGetClipPlane(GL_CLIP_PLANE0, S.ClipEquation);
  glGetIntegerv(GL_FRONT_FACE, &S.FrontFace);
  S.CullFace = glIsEnabled(GL_CULL_FACE);
  glGetIntegerv(GL_CULL_FACE_MODE, &S.CullFaceMode);
  S.Blend = glIsEnabled(GL_BLEND);
  glGetIntegerv(GL_BLEND_SRC, &S.BlendSource);
  glGetIntegerv(GL_BLEND_DST, &S.BlendDest);
  S.Texture2D = glIsEnabled(GL_TEXTURE_2D);
  glGetIntegerv(GL_POLYGON_MODE, S.PolygonMode);
  glGetDoublev(GL_MODELVIEW_MATRIX, S.Modelview);
  return S;
}

// Camera must be the modelview as it stood before the passes added to it. It turns the clip plane
// back into room coordinates and is divided out of the modelview for the last lines.
std::vector<std::string> PassStateLines(const TPassState& S, const GLdouble Camera[16]) {
  std::vector<std::string> Lines;
  const GLboolean* M = S.ColourMask;
  std::string Colour;
  if (M[0] && M[1] && M[2] && M[3])
    Colour = "on";
  else if (!M[0] && !M[1] && !M[2] && !M[3])
    Colour = "off";
  else
    Colour = std::string("red ") + OnOff(M[0]) + ", green " + OnOff(M[1]) + ", blue " + OnOff(M[2]) + ", alpha " +
             OnOff(M[3]);
  Lines.push_back("colour mask: " + Colour + ", depth mask: " + OnOff(S.DepthMask));
  Lines.push_back(S.DepthTest ? "depth test: on, " + Enum(S.DepthFunc)
                              : "depth test: off (" + Enum(S.DepthFunc) + " set): no depth tested or written");
  // The mask and the reference as the test uses them: within the buffer's bits.
  const GLint Bits = S.StencilBits > 0 && S.StencilBits < 31 ? (1 << S.StencilBits) - 1 : -1;
  // With 8 stencil bits, Bits is 255, so a mask of all ones reads 0xff. For bit counts outside 1
  // to 30 it is -1, which leaves the mask whole and keeps the shift within an int.
  const std::string Test = Enum(S.StencilFunc) + ", reference " + std::to_string(S.StencilRef) + ", mask " +
                           Hex(S.StencilValueMask & Bits);
  Lines.push_back(S.StencilTest ? "stencil test: on, " + Test : "stencil test: off (" + Test + " set)");
  Lines.push_back("  ops: fail " + Enum(S.StencilFail) + ", depth fail " + Enum(S.StencilDepthFail) + ", pass " +
                  Enum(S.StencilPass) + "; writes " + Hex(S.StencilWriteMask & Bits));
  if (S.ClipPlane) {
    // GL keeps the plane in eye coordinates, p_eye = p_room × Camera⁻¹:
    // in the room it is p_eye × Camera.
    double P[4];
    // A plane is a row vector, so it is multiplied from the left: P[C] sums over the rows of
    // column C. If the camera moves by (0, 0, -5), the eye plane (0, 0, 1, 5) gives P[3] = 1 × -5
    // + 5 × 1 = 0, which is z >= 0 in the room.
    for (int C = 0; C < 4; ++C) {
      P[C] = 0;
      for (int R = 0; R < 4; ++R) P[C] += S.ClipEquation[R] * Camera[C * 4 + R];
    }
    const auto Term = [](double V, const char* Axis, bool First) {
      // The sign is set apart from the magnitude so that the terms read as a sum. Testing N rather
      // than V keeps a tiny negative value, which rounds to "0", from printing as " - 0".
      const std::string N = Number(std::abs(V));
      return (First ? (V < 0 && N != "0" ? "-" : "") : (V < 0 && N != "0" ? " - " : " + ")) + N + Axis;
    };
    Lines.push_back("clip plane 0: on, keeps " + Term(P[0], " x", true) + Term(P[1], " y", false) +
                    Term(P[2], " z", false) + Term(P[3], "", false) + " >= 0 in the room");
  } else {
    Lines.push_back("clip plane 0: off");
  }
  Lines.push_back("front face: " + Enum(S.FrontFace) + ", culling: " +
                  (S.CullFace ? "on, " + Enum(S.CullFaceMode) : std::string("off")));
  Lines.push_back(S.Blend ? "blending: on, " + Enum(S.BlendSource) + ", " + Enum(S.BlendDest)
                          : std::string("blending: off"));
  // Element 0 is the mode of the front faces.
  Lines.push_back(std::string("texturing: ") + OnOff(S.Texture2D) + ", polygon mode: " + Enum(S.PolygonMode[0]));
  TMatrix Cam, Model;
  for (std::size_t I = 0; I < 16; ++I) Cam[I] = Camera[I], Model[I] = S.Modelview[I];
  const TMatrix Relative = AfterCamera(Cam, Model);
  Lines.push_back(ModelviewLine(Relative));
  double D = 0;
  {
    const auto A = [&](int R, int C) { return At(Model, R, C); };
    // The determinant of the upper 3 by 3 part, expanded along its first row. It turns negative
    // when an odd number of axes is mirrored: scale (1, 1, -1) gives -1. A camera made of turns
    // and moves has determinant 1 and leaves the sign alone.
    D = A(0, 0) * (A(1, 1) * A(2, 2) - A(1, 2) * A(2, 1)) - A(0, 1) * (A(1, 0) * A(2, 2) - A(1, 2) * A(2, 0)) +
        A(0, 2) * (A(1, 0) * A(2, 1) - A(1, 1) * A(2, 0));
  }
  Lines.push_back(D < 0 ? "  determinant < 0: mirrored, the winding turns over"
                        : "  determinant > 0: not mirrored");
  return Lines;
}

// ---------------------------------------------------------------- the watch

void TExplanation::PutBack() {
  // Attribute groups do not include the matrix stacks, so matrices left pushed are popped by
  // count: a depth of 3 against a saved 1 takes two pops. They act on the current matrix mode,
  // hence the switch first; glPopAttrib then restores the mode as well.
  glMatrixMode(GL_MODELVIEW);
  // Starting from the saved depth means that nothing is popped if the query writes no value.
  GLint Depth = StackDepth_;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &Depth);
  for (; Depth > StackDepth_; --Depth) glPopMatrix();
  glPopAttrib();
  Saved_ = false;
}

void TExplanation::Prepare(const TScene& Scene) {
  const int Pass = Scene.Explain.Pass;
  // The same test as in Watch, so the caption's font is asked for only when there is a pass to
  // explain.
  if (Pass >= 1 && Pass <= FramePassCount && !Scene.ViewerOptions.BackdropChosen) Caption_.FontReady();
}

TPassWatch* TExplanation::Watch(const TScene& Scene) {
  // A frame that raised before its pass was drawn left the state saved.
  if (Saved_) PutBack();
  // Cleared for each frame, so Draw shows nothing if the explained pass is never reached.
  Explained_ = false;
  // The pass number is copied once per frame; Begins, Drawn and the caption use this copy, so they
  // agree even if Scene.Explain.Pass changes in between.
  Last_ = Scene.Explain.Pass;
  if (Last_ < 1 || Last_ > FramePassCount || Scene.ViewerOptions.BackdropChosen) return nullptr;
  return this;
}

void TExplanation::ReadBuffers(std::vector<std::uint8_t>& Colour, std::vector<std::uint8_t>& Stencil) const {
  // Sized from the viewport that Begins stored at pass 1: four bytes a pixel for colour, one for
  // stencil. A negative size counts as 0, and then nothing is read.
  const std::size_t Count = std::size_t(std::max(Viewport_[2], 0)) * std::size_t(std::max(Viewport_[3], 0));
  Colour.resize(Count * 4);
  Stencil.resize(Count);
  if (Count == 0) return;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  // Rows must be packed without gaps. At the default alignment of 4, a stencil row 5 pixels wide
  // would take 8 bytes, and the read would run past the end of the buffer. The other pack settings
  // could shift or spread the rows in the same way.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(Viewport_[0], Viewport_[1], Viewport_[2], Viewport_[3], GL_RGBA, GL_UNSIGNED_BYTE, Colour.data());
  glReadPixels(Viewport_[0], Viewport_[1], Viewport_[2], Viewport_[3], GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
               Stencil.data());
  glPopClientAttrib();
}

void TExplanation::Begins(int Pass) {
  // The saving happens at pass 1 whichever pass is explained, so Begins(1) must have been called
  // before any later pass's Begins or Drawn.
  if (Pass == 1) {
    // Everything the passes set is put back after the pass explained, so
    // that the next frame starts as this one did.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    Saved_ = true;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &StackDepth_);
    // Taken as the camera alone, so pass 1 must begin before anything else is multiplied onto the
    // modelview.
    glGetDoublev(GL_MODELVIEW_MATRIX, Camera_.data());
    glGetIntegerv(GL_VIEWPORT, Viewport_);
  }
  // Comes after the block above because ReadBuffers needs Viewport_, which is set there when pass
  // 1 itself is explained.
  if (Pass == Last_) ReadBuffers(ColourBefore_, StencilBefore_);
}

bool TExplanation::Drawn(int Pass) {
  // Other passes go by untouched and return false; true tells the caller that the explained pass
  // is finished and the saved state is back.
  if (Pass != Last_) return false;
  State_ = ReadPassState();
  ReadBuffers(ColourAfter_, StencilAfter_);
  PutBack();
  MakeOutline();
  Explained_ = true;
  return true;
}

// The changed pixels' edge, both sides of it: a pixel whose neighbour
// (left, right, below, above; within the viewport) is changed where it is
// not, or not where it is. An outline leaves what the pass drew as it is
// to see, where a tint would change its colours.
void TExplanation::MakeOutline() {
  const int W = std::max(Viewport_[2], 0), H = std::max(Viewport_[3], 0);
  const std::size_t Count = std::size_t(W) * std::size_t(H);
  std::vector<std::uint8_t> Changed(Count);
  Changed_ = 0;
  for (std::size_t I = 0; I < Count; ++I) {
    const std::uint8_t* A = &ColourBefore_[I * 4];
    const std::uint8_t* B = &ColourAfter_[I * 4];
    // Compares results, not writes: a pixel redrawn in its old colour with its old stencil value
    // counts as unchanged, and so does one where only the depth differs.
    Changed[I] = A[0] != B[0] || A[1] != B[1] || A[2] != B[2] || A[3] != B[3] || StencilBefore_[I] != StencilAfter_[I];
    Changed_ += Changed[I];
  }
  // All zero means transparent; the alpha test in Draw drops these pixels, so only the edge
  // reaches the picture.
  Outline_.assign(Count * 4, 0);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const std::size_t I = std::size_t(Y) * std::size_t(W) + std::size_t(X);
      // In a single row with Changed 0 1 1 1 0 0, the pixels 0, 1, 3 and 4 are edge, two on either
      // side of the two changes. The viewport's border is no edge in itself, so a pass that
      // changes every pixel gets no outline.
      const bool Edge = (X > 0 && Changed[I - 1] != Changed[I]) || (X + 1 < W && Changed[I + 1] != Changed[I]) ||
                        (Y > 0 && Changed[I - std::size_t(W)] != Changed[I]) ||
                        (Y + 1 < H && Changed[I + std::size_t(W)] != Changed[I]);
      if (!Edge) continue;
      std::uint8_t* P = &Outline_[I * 4];
      P[0] = OutlineColour[0], P[1] = OutlineColour[1], P[2] = OutlineColour[2], P[3] = 255;
    }
}

std::vector<std::string> TExplanation::CaptionLines(const TScene& Scene) const {
  std::vector<std::string> Lines;
  if (Last_ < 1 || Last_ > FramePassCount) return Lines;
  Lines.push_back("pass " + std::to_string(Last_) + " of " + std::to_string(FramePassCount) + ": " + PassName(Last_));
  for (const char* Line : Passes[Last_ - 1].Why)
    if (Line) Lines.push_back(Line);
  // What the option keys change of it.
  const bool Reflected = Last_ == 2 || Last_ == 3;
  if (Last_ == 1 && !Scene.UseStencil)
    Lines.push_back("s: the stencil test is off, so the quad writes no 1s: the mask stays empty.");
  if (Reflected && !Scene.UseStencil) Lines.push_back("s: the stencil test is off: the reflection is not kept to the mask.");
  if (Reflected && !Scene.UseClipPlane) Lines.push_back("c: the clip plane is off: nothing is cut at the glass.");
  if ((Last_ == 3 || Last_ == 5) && !Scene.ShowRoom) Lines.push_back("r: the room is off: this pass draws nothing.");
  if (Last_ == 4 && !Scene.ShowMirrorSurface) Lines.push_back("m: the mirror surface is off: this pass draws nothing.");
  if (Scene.Wireframe)
    Lines.push_back(Last_ == 1 ? "w: polygons as lines: the mask is the quad's outline alone."
                               : "w: polygons as lines.");
  if ((Last_ == 2 || Last_ == 6) && Scene.Look == TLook::Game) {
    Lines.push_back("g: the game look sets culling (turned over in the mirror), blending");
    Lines.push_back("and depth per shader stage, and puts them back: below is the state");
    Lines.push_back("around the player's drawing.");
  }
  // Changed_ counts every changed pixel, not just those on the outlined edge.
  Lines.push_back(Changed_ == 0 ? std::string("Outlined: nothing, this pass changed no pixel.")
                                : "Outlined in magenta: the " + std::to_string(Changed_) + " pixels this pass changed.");
  Lines.push_back("Top right: the stencil buffer after it (0 black, 1 white, else grey).");
  Lines.push_back("The GL state it drew with, read back at its end:");
  for (const std::string& Line : PassStateLines(State_, Camera_.data())) Lines.push_back("  " + Line);
  return Lines;
}

// ---------------------------------------------------------------- the drawing

void TExplanation::DrawInset(int Width, int Height) {
  // Emptied first, so that InsetRect_ stays empty when the inset does not fit and the method
  // returns early.
  InsetRect_ = {};
  const int W = Viewport_[2], H = Viewport_[3];
  // Rounding down keeps the samples inside the buffer: the last column read is (IW - 1) ×
  // InsetStep, at most W - InsetStep.
  const int IW = W / InsetStep, IH = H / InsetStep;
  constexpr int Margin = 8;
  // With its frame of one pixel, inside the window.
  if (IW < 1 || IH < 1 || IW + 2 + Margin > Width || IH + 2 + Margin > Height) return;
  const int BW = IW + 2, BH = IH + 2;
  // The whole block starts light grey; the loops fill all but its outermost pixels, and what
  // remains is the frame.
  Inset_.assign(std::size_t(BW) * std::size_t(BH), 192);
  for (int J = 0; J < IH; ++J)
    for (int I = 0; I < IW; ++I)
      Inset_[std::size_t(J + 1) * std::size_t(BW) + std::size_t(I + 1)] =
          StencilShade(StencilAfter_[std::size_t(J * InsetStep) * std::size_t(W) + std::size_t(I * InsetStep)]);
  const int X = Width - Margin - BW, Y = Height - Margin - BH;  // from the bottom left
  // Given in window pixels, which holds only under the projection that Draw sets up before it
  // calls this.
  glRasterPos2i(X, Y);
  glDrawPixels(BW, BH, GL_LUMINANCE, GL_UNSIGNED_BYTE, Inset_.data());
  // The rectangle leaves out the frame and counts y from the top of the window, unlike the raster
  // position above.
  InsetRect_ = {X + 1, Margin + 1, IW, IH};
}

void TExplanation::Draw(const TScene& Scene, int Width, int Height) {
  if (!Explained_) return;
  GLint Viewport[4];
  glGetIntegerv(GL_VIEWPORT, Viewport);
  // The buffers read are the viewport's; a window resized since shows the
  // caption alone.
  const bool Same = Viewport[0] == 0 && Viewport[1] == 0 && Viewport[2] == Width && Viewport[3] == Height &&
                    Viewport_[0] == 0 && Viewport_[1] == 0 && Viewport_[2] == Width && Viewport_[3] == Height;
  InsetRect_ = {};
  if (Same && Width > 0 && Height > 0) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Pixels from glDrawPixels pass through texturing, fog and the fragment tests like any other
    // fragments, so whatever could discard or recolour them is switched off.
    for (GLenum Cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_TEXTURE_2D, GL_BLEND, GL_CLIP_PLANE0, GL_FOG, GL_LIGHTING,
                       GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP, GL_DITHER})
      glDisable(Cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelZoom(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, so raster positions can be given
    // in window pixels.
    glOrtho(0, Width, 0, Height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The outline: its opaque pixels alone.
    glEnable(GL_ALPHA_TEST);
    // Edge pixels have alpha 255, which is 1.0 and passes; the rest have 0 and fail, leaving the
    // picture beneath them as it was.
    glAlphaFunc(GL_GREATER, 0.5f);
    glRasterPos2i(0, 0);
    glDrawPixels(Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Outline_.data());
    glDisable(GL_ALPHA_TEST);
    DrawInset(Width, Height);
    // Pops the modelview first, as that is still the current matrix mode, then the projection.
    // glPopAttrib comes last and brings back the mode that was current on entry.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
  }
  // Over the room's ceiling, out of the way of the player and the middle
  // of the mirror; below, while the info overlay holds that corner.
  Caption_.SetCorner(Scene.Viewer.Info ? TPanelCorner::BottomLeft : TPanelCorner::TopLeft);
  // Made anew on every call, so the notes on the option keys follow the scene's present settings,
  // while the GL state lines are those read at the end of the pass.
  Caption_.SetLines(CaptionLines(Scene));
  Caption_.Draw(Width, Height);
}
