#include "TextPanel.h"

#include "TextPanelFont.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Window pixels: the box's distance from the window's edges, and the text's
// from the box's.
constexpr int Margin = 8;
constexpr int Padding = 6;
// The box's opacity, of 255: dark enough for white text over the white
// walls, light enough to leave the scene visible.
constexpr int BoxAlpha = 153;
// Text beyond this is cut off: no window shows more, and it bounds the
// texture whatever the lines hold.
constexpr int MostTextPixels = 4096;

struct TSurfaceFree {
  void operator()(SDL_Surface* Surface) const { SDL_FreeSurface(Surface); }
};
using TSurface = std::unique_ptr<SDL_Surface, TSurfaceFree>;

// A texel's opacity over the box for each coverage of the text.
constexpr std::array<std::uint8_t, 256> Opacity = [] {
  std::array<std::uint8_t, 256> Table{};
  for (int C = 0; C < 256; ++C) Table[std::size_t(C)] = static_cast<std::uint8_t>(BoxAlpha + ((255 - BoxAlpha) * C + 127) / 255);
  return Table;
}();

int PowerOfTwoAtLeast(int N) {
  int P = 1;
  while (P < N) P *= 2;
  return P;
}

}  // namespace

TTextPanel::TTextPanel(std::string FontFile, int PointSize, std::string FontName)
    : FontFile_(std::move(FontFile)), PointSize_(PointSize), FontName_(FontName.empty() ? FontFile_ : std::move(FontName)) {}

TTextPanel::~TTextPanel() {
  if (Texture_ != 0 && Context_ && SDL_GL_GetCurrentContext() == Context_) glDeleteTextures(1, &Texture_);
}

void TTextPanel::SetLines(std::vector<std::string> Lines) {
  if (Lines == Lines_) return;
  Lines_ = std::move(Lines);
  Dirty_ = true;
}

// A line as SDL2_ttf renders it, made into the box's texels at once
// (luminance the text's coverage, alpha its opacity over the box), so that
// putting it into the box is a copy of its rows; a line it cannot render
// (an empty one has no width) stays blank.
void TTextPanel::RenderLine(const std::string& Line, TLineImage& Image) const {
  TTF_Font* Font = Font_->Font.get();
  Image.Text = Line;
  Image.Rendered = true;
  Image.Width = Image.Height = 0;
  Image.Texels.clear();
  TSurface Surface;
  if (!Line.empty()) Surface.reset(TTF_RenderUTF8_Blended(Font, Line.c_str(), SDL_Color{255, 255, 255, 255}));
  if (Surface && (Surface->format->BytesPerPixel != 4 || Surface->format->Amask == 0)) Surface.reset();
  if (!Surface) return;
  SDL_Surface* S = Surface.get();
  if (SDL_MUSTLOCK(S) && SDL_LockSurface(S) != 0) return;
  // No line is wider or higher than the box can be.
  Image.Width = std::min(S->w, MostTextPixels);
  Image.Height = std::min(S->h, MostTextPixels);
  Image.Texels.resize(static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height) * 2);
  const Uint32 Mask = S->format->Amask;
  const int Shift = S->format->Ashift;
  for (int Y = 0; Y < Image.Height; ++Y) {
    const auto* Row = static_cast<const std::uint8_t*>(S->pixels) + static_cast<std::size_t>(Y) * S->pitch;
    std::uint8_t* Out = Image.Texels.data() + static_cast<std::size_t>(Y) * Image.Width * 2;
    for (int X = 0; X < Image.Width; ++X, Out += 2) {
      Uint32 Pixel;
      std::memcpy(&Pixel, Row + static_cast<std::size_t>(X) * 4, 4);
      const auto Coverage = static_cast<std::uint8_t>((Pixel & Mask) >> Shift);
      Out[0] = Coverage;
      Out[1] = Opacity[Coverage];
    }
  }
  if (SDL_MUSTLOCK(S)) SDL_UnlockSurface(S);
}

int TTextPanel::TextWidth(const std::string& Text) const {
  int Width = 0, Height = 0;
  if (Text.empty() || TTF_SizeUTF8(Font_->Font.get(), Text.c_str(), &Width, &Height) != 0) return 0;
  return Width;
}

std::string TTextPanel::Shortened(const std::string& Text, int Width) const {
  // By characters, never inside one's UTF-8 bytes.
  std::vector<std::size_t> Starts;
  for (std::size_t I = 0; I < Text.size(); ++I)
    if ((static_cast<unsigned char>(Text[I]) & 0xC0) != 0x80) Starts.push_back(I);
  const std::string Ellipsis = "\xE2\x80\xA6";
  const auto Keeping = [&](std::size_t Kept) {
    const std::size_t Head = (Kept + 1) / 2, Tail = Kept - Head;
    const std::size_t HeadEnd = Head < Starts.size() ? Starts[Head] : Text.size();
    const std::size_t TailStart = Tail == 0 ? Text.size() : Starts[Starts.size() - Tail];
    return Text.substr(0, HeadEnd) + Ellipsis + Text.substr(TailStart);
  };
  if (TextWidth(Ellipsis) > Width) return {};
  // The most characters that fit: fewer characters are never wider.
  std::size_t Low = 0, High = Starts.empty() ? 0 : Starts.size() - 1;
  while (Low < High) {
    const std::size_t Middle = (Low + High + 1) / 2;
    if (TextWidth(Keeping(Middle)) <= Width)
      Low = Middle;
    else
      High = Middle - 1;
  }
  return Keeping(Low);
}

void TTextPanel::LayOut(int Width) {
  const std::string Indent = "  ";
  Laid_.resize(Lines_.size());
  Shown_.clear();
  for (std::size_t L = 0; L < Lines_.size(); ++L) {
    TLaid& Laid = Laid_[L];
    if (Laid.Text != Lines_[L] || Laid.Width != Width) {
      Laid.Text = Lines_[L];
      Laid.Width = Width;
      Laid.Pieces.clear();
      const std::string& Line = Laid.Text;
      if (TextWidth(Line) <= Width) {
        Laid.Pieces.push_back(Line);
      } else {
        // Words with the spaces before them; a piece that cannot take the
        // next one goes, and the word starts the next piece, indented.
        std::string Piece;
        bool Fresh = true;  // nothing but the piece's start yet
        for (std::size_t At = 0; At < Line.size();) {
          const std::size_t WordAt = Line.find_first_not_of(' ', At);
          if (WordAt == std::string::npos) break;
          const std::size_t End = std::min(Line.find(' ', WordAt), Line.size());
          const std::string Word = Line.substr(WordAt, End - WordAt);
          std::string With = Piece + Line.substr(At, End - At);
          if (!Fresh && TextWidth(With) > Width) {
            Laid.Pieces.push_back(Piece);
            With = Indent + Word;
          }
          Piece = TextWidth(With) <= Width ? With : Shortened(With, Width);
          Fresh = false;
          At = End;
        }
        Laid.Pieces.push_back(Piece);
      }
    }
    Shown_.insert(Shown_.end(), Laid.Pieces.begin(), Laid.Pieces.end());
  }
}

// The box with the lines on it as one picture, sent to the texture; called
// with the panel's state saved and texture unit 0 active. Its texels are
// premultiplied: white text of coverage c over the box is (c, c, c) and
// opacity box + (1 - box) c, so that one blended quad draws both.
void TTextPanel::Render(int WindowWidth) {
  TTF_Font* Font = Font_->Font.get();
  const int Skip = std::max(TTF_FontLineSkip(Font), 1);
  if (MaxTexture_ == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &MaxTexture_);
  // The box, padding included, within the largest texture.
  const int Most = std::min<int>(MostTextPixels, std::max<GLint>(MaxTexture_, 64) - 2 * Padding);
  // And across, within the window beside the margins.
  LayOut(std::min(Most, WindowWidth - 2 * (Margin + Padding)));
  LaidWidth_ = WindowWidth;

  // Each line's coverage, rendered again only when its text changed: an
  // overlay whose frame numbers change every frame renders those lines
  // alone. The rows those lines cover, before and after, are the rows of
  // the box to make again.
  std::size_t Count = 0;
  int Width = 0;
  int ChangedFrom = std::numeric_limits<int>::max(), ChangedTo = 0;  // text rows
  for (const std::string& Line : Shown_) {
    if (static_cast<int>(Count) * Skip >= Most) break;
    if (Count >= Cache_.size()) Cache_.emplace_back();
    TLineImage& Image = Cache_[Count];
    if (!Image.Rendered || Image.Text != Line) {
      const int Before = Image.Height;
      RenderLine(Line, Image);
      const int Top = static_cast<int>(Count) * Skip;
      ChangedFrom = std::min(ChangedFrom, Top);
      ChangedTo = std::max(ChangedTo, Top + std::max({Before, Image.Height, Skip}));
    }
    Width = std::max(Width, Image.Width);
    ++Count;
  }
  Cache_.resize(Count);
  Width = std::min(Width, Most);
  const int Height = std::min(static_cast<int>(Count) * Skip, Most);
  if (Width <= 0 || Height <= 0) {
    BoxWidth_ = BoxHeight_ = 0;
    return;
  }
  // A box of another size (or one never sent to this texture) is made and
  // sent whole; else only the band of rows that changed.
  const bool Whole = !BoxSent_ || Width + 2 * Padding != BoxWidth_ || Height + 2 * Padding != BoxHeight_;
  BoxWidth_ = Width + 2 * Padding;
  BoxHeight_ = Height + 2 * Padding;
  const int From = Whole ? 0 : std::min(ChangedFrom, Height) + Padding;
  const int To = Whole ? BoxHeight_ : std::min(ChangedTo, Height) + Padding;
  if (From >= To) return;  // only lines beyond what the box shows changed

  // Luminance and alpha, the box's opacity in the padding; the lines over
  // it in their order, a later one over an earlier one where they meet.
  const std::size_t Stride = static_cast<std::size_t>(BoxWidth_) * 2;
  Box_.resize(Stride * static_cast<std::size_t>(BoxHeight_));
  for (std::size_t I = Stride * std::size_t(From); I < Stride * std::size_t(To); I += 2) {
    Box_[I] = 0;
    Box_[I + 1] = BoxAlpha;
  }
  for (std::size_t I = 0; I < Cache_.size(); ++I) {
    const TLineImage& Image = Cache_[I];
    const int Top = static_cast<int>(I) * Skip + Padding;
    // Its rows within the box's text and within the band.
    const int First = std::max(Top, From), Last = std::min({Top + Image.Height, Height + Padding, To});
    const int Columns = std::min(Image.Width, Width);
    for (int Y = First; Y < Last; ++Y)
      std::memcpy(Box_.data() + static_cast<std::size_t>(Y) * Stride + static_cast<std::size_t>(Padding) * 2,
                  Image.Texels.data() + static_cast<std::size_t>(Y - Top) * Image.Width * 2,
                  static_cast<std::size_t>(Columns) * 2);
  }

  if (Texture_ == 0) glGenTextures(1, &Texture_);
  glBindTexture(GL_TEXTURE_2D, Texture_);
  // One texel per pixel: sizes of powers of two for GL 1.1, grown only.
  if (BoxWidth_ > TextureWidth_ || BoxHeight_ > TextureHeight_) {
    TextureWidth_ = std::max(TextureWidth_, PowerOfTwoAtLeast(BoxWidth_));
    TextureHeight_ = std::max(TextureHeight_, PowerOfTwoAtLeast(BoxHeight_));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, TextureWidth_, TextureHeight_, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, From, BoxWidth_, To - From, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                  Box_.data() + Stride * static_cast<std::size_t>(From));
  glPopClientAttrib();
  BoxSent_ = true;
  ++Uploads_;
}

void TTextPanel::Draw(int Width, int Height) {
  LastRect_ = {};
  if (Lines_.empty() || Width <= 0 || Height <= 0 || !Font_) return;  // the font: FontReady, before

  // A texture name means nothing in another context: start anew there.
  if (void* Current = SDL_GL_GetCurrentContext(); Current != Context_) {
    Context_ = Current;
    Texture_ = 0;
    TextureWidth_ = TextureHeight_ = 0;
    MaxTexture_ = 0;
    BoxSent_ = false;
    Dirty_ = true;
  }

  // Everything the panel sets: the enables, blending and the alpha test,
  // the colour and texture coordinate, the polygon mode and culling, the
  // active unit with its binding and environment, the matrix mode and clip
  // planes, the viewport. The matrices are pushed below.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_TEXTURE_BIT |
               GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
  if (OpenGL12::glActiveTextureARB) OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
  // The lines are laid out again for a window of another width.
  if (Dirty_ || Width != LaidWidth_) {
    Render(Width);
    Dirty_ = false;
  }
  if (BoxWidth_ > 0 && BoxHeight_ > 0) {
    const bool Right = Corner_ == TPanelCorner::TopRight || Corner_ == TPanelCorner::BottomRight;
    const bool Bottom = Corner_ == TPanelCorner::BottomLeft || Corner_ == TPanelCorner::BottomRight;
    const int X = Right ? Width - Margin - BoxWidth_ : Margin;
    const int Y = Bottom ? Height - Margin - BoxHeight_ : Margin;
    LastRect_ = {X, Y, BoxWidth_, BoxHeight_};

    for (GLenum Cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_CULL_FACE, GL_LIGHTING, GL_COLOR_MATERIAL,
                       GL_FOG, GL_SCISSOR_TEST, GL_POLYGON_STIPPLE, GL_COLOR_LOGIC_OP, GL_TEXTURE_GEN_S,
                       GL_TEXTURE_GEN_T, GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3,
                       GL_CLIP_PLANE4, GL_CLIP_PLANE5})
      glDisable(Cap);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, Width, Height);
    // Window pixels with the origin at the top left, as the rectangle.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, Width, Height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // One quad: the box with its text, premultiplied, each texel on its pixel.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    const GLfloat S = static_cast<GLfloat>(BoxWidth_) / static_cast<GLfloat>(TextureWidth_);
    const GLfloat T = static_cast<GLfloat>(BoxHeight_) / static_cast<GLfloat>(TextureHeight_);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(X, Y);
    glTexCoord2f(S, 0);
    glVertex2i(X + BoxWidth_, Y);
    glTexCoord2f(S, T);
    glVertex2i(X + BoxWidth_, Y + BoxHeight_);
    glTexCoord2f(0, T);
    glVertex2i(X, Y + BoxHeight_);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
  }
  glPopAttrib();
}
