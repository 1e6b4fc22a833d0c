// A panel of text lines in a corner of the window, drawn over the finished
// frame: white text (UTF-8) on a translucent dark box, in window pixels.
// The lines are rendered with SDL2_ttf, together with the box, into one
// texture each time they change; between changes a draw is one textured
// quad. Drawing leaves every GL state as it found it.
#pragma once

#include "OpenGL12.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The panel's font in the data folder, where the build copies DejaVu Sans
// Mono (the form opens it from there, wherever the working directory is).
#ifdef _WIN32
inline constexpr char TextPanelFontFile[] = "fonts\\DejaVuSansMono.ttf";
#else
inline constexpr char TextPanelFontFile[] = "fonts/DejaVuSansMono.ttf";
#endif
static_assert(TextPanelFontFile[5] == PathSeparator);

enum class TPanelCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// A rectangle in window pixels, from the window's top left.
struct TPanelRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const TPanelRect&) const = default;
};

class TTextPanel {
public:
  // Nothing is opened yet: the font (and SDL2_ttf with it) is opened by
  // FontReady, before the panel is first drawn, so that a panel never shown
  // never speaks.
  // FontName is what the messages call the font (empty: FontFile).
  explicit TTextPanel(std::string FontFile = TextPanelFontFile, int PointSize = 14, std::string FontName = {});
  // Deletes the texture when the context it was made in is current (else
  // it goes with that context), then closes the font and SDL2_ttf.
  ~TTextPanel();
  TTextPanel(const TTextPanel&) = delete;
  TTextPanel& operator=(const TTextPanel&) = delete;

  // The lines to show, one per line; none shows no panel. Lines equal to
  // the current ones change nothing (the texture stays). A line wider than
  // the window leaves beside the box wraps at its spaces (the rest indented
  // by two), and a word wider than a whole line keeps its start and its end
  // with an ellipsis between: nothing is cut off at the left, nor beyond
  // the window's right edge. Text beyond 4096 pixels down (or the largest
  // texture) is cut off.
  void SetLines(std::vector<std::string> Lines);
  const std::vector<std::string>& Lines() const { return Lines_; }
  // The lines as the last draw showed them, wrapped and shortened.
  const std::vector<std::string>& ShownLines() const { return Shown_; }

  void SetCorner(TPanelCorner Corner) { Corner_ = Corner; }
  TPanelCorner Corner() const { return Corner_; }

  // Opens SDL2_ttf and the font when first asked (TextPanelFont): the
  // file's bytes are read once, and the font is read from them, so that no
  // draw reads a file. A font that is missing or that SDL2_ttf cannot open
  // is said once on stderr ("kelvarin: ..."); the panel then stays false and
  // draws nothing.
  bool FontReady();

  // Draws the panel into the current context's window of Width x Height
  // pixels, in a projection of its own, over whatever is there. Without
  // lines, without a font (FontReady opens it, the draw never does) or on
  // an empty window it draws nothing. A panel
  // keeps its texture in the context it last drew in; drawn in another, it
  // makes it anew there. Needs one
  // free place on the modelview, projection and texture matrix stacks and
  // on the attribute stack.
  void Draw(int Width, int Height);

  // Where the last draw put the box (empty when it drew nothing).
  TPanelRect LastRect() const { return LastRect_; }
  // How often the lines were rendered and sent to the texture.
  unsigned Uploads() const { return Uploads_; }
  // The texture's name in the context that drew last (0 before).
  GLuint TextureName() const { return Texture_; }

private:
  struct TLineImage {
    std::string Text;
    bool Rendered = false;
    int Width = 0, Height = 0;
    // Luminance (the text's coverage) and alpha (its opacity over the
    // box), Width x Height, top row first.
    std::vector<std::uint8_t> Texels;
  };
  // The lines laid out for a window WindowWidth pixels wide.
  void Render(int WindowWidth);
  // The line rendered with the font into Image.
  void RenderLine(const std::string& Line, TLineImage& Image) const;
  // Lines_ as shown in text Width pixels wide, into Shown_.
  void LayOut(int Width);
  // The pixels the font gives the text across.
  int TextWidth(const std::string& Text) const;
  // The text shortened to Width pixels: its start and its end with an
  // ellipsis between.
  std::string Shortened(const std::string& Text, int Width) const;

  struct TFont;
  std::string FontFile_;
  int PointSize_;
  std::string FontName_;
  std::unique_ptr<TFont> Font_;
  bool FontTried_ = false;
  std::vector<std::string> Lines_;
  // Each line as laid out last, for the width it was laid out for, and all
  // of them in their order: what the box shows.
  struct TLaid {
    std::string Text;
    int Width = -1;
    std::vector<std::string> Pieces;
  };
  std::vector<TLaid> Laid_;
  std::vector<std::string> Shown_;
  int LaidWidth_ = -1;  // the window's width they were laid out for
  bool Dirty_ = true;
  TPanelCorner Corner_ = TPanelCorner::TopLeft;
  // The texture: its context, name, allocated size and the rendered box's.
  void* Context_ = nullptr;
  GLuint Texture_ = 0;
  int TextureWidth_ = 0, TextureHeight_ = 0;
  // The context's largest texture side, asked once there (0: not yet).
  GLint MaxTexture_ = 0;
  int BoxWidth_ = 0, BoxHeight_ = 0;
  TPanelRect LastRect_;
  unsigned Uploads_ = 0;
  // The lines as rendered last, one each, and the box made of them
  // (luminance and alpha, top row first), which the texture holds once
  // BoxSent_.
  std::vector<TLineImage> Cache_;
  std::vector<std::uint8_t> Box_;
  bool BoxSent_ = false;
};
