// The frame explained (keys e and E, --explain): the mirror's frame taken
// apart, as a teacher does by hand with a frame debugger. The window shows
// the frame drawn up to and including one of its six passes (FramePasses.h)
// and holds it there, the clock paused as Space pauses it; over it, the
// pixels that pass changed outlined in magenta, the stencil buffer as it
// stands after the pass in a small inset in the top right corner (as the
// key b shows it), and a caption in the top left corner (the bottom left
// while the info overlay holds the top left): the pass, what it does and
// why, and the GL state it drew with, read back from GL at the end of its
// drawing. With no pass explained nothing here runs: the frame
// is drawn whole, as ever.
#pragma once

#include "FramePasses.h"
#include "OpenGL12.h"
#include "Scene.h"
#include "TextPanel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The pass's name as its lines say it ("the reflected room"); empty for a
// number outside 1 to 6.
const char* PassName(int Pass);

// e (Direction +1) and E (-1): the next or the previous pass. From the
// whole frame e goes to pass 1 and E to pass 6; e past the sixth and E
// before the first bring the whole frame back. Explaining holds the clock
// (a running clock is paused as Space pauses it, and resumes when the
// whole frame comes back; one paused already stays so). One line on
// stdout: "explain: 3 of 6, the reflected room", "explain: off". With
// --backdrop there is no mirror and nothing to explain: a line says so.
void StepExplanation(TScene& Scene, int Direction);
// Start-up, after the keys of the command line: --explain's pass, as e
// reaches it; its line on stdout. Nothing without --explain.
void StartExplanation(TScene& Scene);

// The GL state a pass drew with, as GL gives it back.
struct TPassState {
  GLboolean ColourMask[4] = {};
  GLboolean DepthMask = GL_FALSE;
  GLboolean DepthTest = GL_FALSE;
  GLint DepthFunc = 0;
  GLboolean StencilTest = GL_FALSE;
  GLint StencilFunc = 0, StencilRef = 0, StencilValueMask = 0, StencilWriteMask = 0;
  GLint StencilFail = 0, StencilDepthFail = 0, StencilPass = 0;
  GLint StencilBits = 8;
  GLboolean ClipPlane = GL_FALSE;
  GLdouble ClipEquation[4] = {};  // in eye coordinates, as GL keeps it
  GLint FrontFace = 0;
  GLboolean CullFace = GL_FALSE;
  GLint CullFaceMode = 0;
  GLboolean Blend = GL_FALSE;
  GLint BlendSource = 0, BlendDest = 0;
  GLboolean Texture2D = GL_FALSE;
  GLint PolygonMode[2] = {};
  GLdouble Modelview[16] = {};  // column-major
};

// Reads the state from the current context.
TPassState ReadPassState();

// The caption's lines of the state, e.g. "colour mask: off, depth mask:
// on", "stencil test: on, GL_EQUAL, reference 1, mask 0x1", "clip plane 0:
// on, keeps 0 x + 0 y - 1 z + 0 >= 0 in the room", "blending: on,
// GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA", "modelview: camera × scale (1, 1,
// -1)" and "  determinant < 0: mirrored". Camera is the modelview of the
// frame's camera (column-major): the clip plane is told in the room's
// coordinates through it, the modelview as what follows the camera.
std::vector<std::string> PassStateLines(const TPassState& State, const GLdouble Camera[16]);

// The inset shows every InsetStep-th pixel of the stencil buffer in each
// direction: its pixel in column i and row j from its bottom left is the
// stencil of the window's pixel (InsetStep i, InsetStep j) from the
// window's bottom left, shaded as the stencil view shades it.
inline constexpr int InsetStep = 4;
// The outline's colour, RGB.
inline constexpr std::uint8_t OutlineColour[3] = {255, 0, 255};

// What the explanation reads of the frame and draws over it; the form owns
// one. Needs the frame's context current in each call.
class TExplanation final : public TPassWatch {
public:
  // The prepare step, before the frame: opens the caption's font
  // (TTextPanel::FontReady) when the frame will be explained.
  void Prepare(const TScene& Scene);
  // Before RenderScene: this, as the frame's watch, while a pass is
  // explained; null (the frame drawn whole, nothing read) while none is or
  // with --backdrop.
  TPassWatch* Watch(const TScene& Scene);
  // After the frame and its buffer view: the outline, the inset and the
  // caption over the window of Width x Height pixels. Nothing, and no GL
  // call, when the last frame was not explained. Every GL state stays as
  // it was.
  void Draw(const TScene& Scene, int Width, int Height);

  // What the last frame read: whether it was explained, up to which pass,
  // the state, the stencil buffer after the pass (bottom row first, over
  // the viewport), how many pixels the pass changed (in colour or
  // stencil), where the last draw put the inset (window pixels from the
  // top left, without its frame; empty when it drew none), the caption.
  bool Explained() const { return Explained_; }
  int Pass() const { return Last_; }
  const TPassState& State() const { return State_; }
  const std::vector<std::uint8_t>& StencilAfter() const { return StencilAfter_; }
  std::size_t ChangedPixels() const { return Changed_; }
  TPanelRect InsetRect() const { return InsetRect_; }
  const TTextPanel& Caption() const { return Caption_; }
  // The caption's lines for the scene as the last frame read it.
  std::vector<std::string> CaptionLines(const TScene& Scene) const;

private:
  void Begins(int Pass) override;
  bool Drawn(int Pass) override;
  void ReadBuffers(std::vector<std::uint8_t>& Colour, std::vector<std::uint8_t>& Stencil) const;
  // The state saved before pass 1 and the modelview stack's depth put back.
  void PutBack();
  void MakeOutline();
  void DrawInset(int Width, int Height);

  int Last_ = 0;
  bool Explained_ = false;
  // Pass 1 saved every attribute and the modelview stack's depth; the
  // pass explained puts them back.
  bool Saved_ = false;
  GLint StackDepth_ = 1;
  GLint Viewport_[4] = {};
  std::array<GLdouble, 16> Camera_{};
  TPassState State_;
  std::vector<std::uint8_t> ColourBefore_, ColourAfter_, StencilBefore_, StencilAfter_;
  std::size_t Changed_ = 0;
  // RGBA over the viewport: the outline opaque, the rest clear.
  std::vector<std::uint8_t> Outline_;
  std::vector<std::uint8_t> Inset_;
  TPanelRect InsetRect_;
  TTextPanel Caption_{TextPanelFontFile, 12};
};
