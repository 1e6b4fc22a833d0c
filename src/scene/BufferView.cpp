#include "BufferView.h"

#include "OpenGL12.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The projection's planes (FormResize), to turn window depth back into
// distance from the eye.
constexpr double NearPlane = 0.1, FarPlane = 1024.0;

void StencilGrey(std::vector<std::uint8_t>& Grey) {
  for (std::uint8_t& V : Grey) V = StencilShade(V);
}

// Linear in the distance from the eye, stretched over the nearest and the
// farthest drawn pixel of this frame so that the room is readable: nearest
// white, farthest dark grey, nothing drawn (the cleared far value) black.
void DepthGrey(const std::vector<float>& Depth, std::vector<std::uint8_t>& Grey) {
  auto Distance = [](float D) {
    const double Z = 2.0 * D - 1.0;
    return 2.0 * NearPlane * FarPlane / (FarPlane + NearPlane - Z * (FarPlane - NearPlane));
  };
  double Nearest = FarPlane, Farthest = 0;
  for (float D : Depth)
    if (D < 1.0f) {
      Nearest = std::min(Nearest, Distance(D));
      Farthest = std::max(Farthest, Distance(D));
    }
  const double Span = Farthest > Nearest ? Farthest - Nearest : 1.0;
  for (std::size_t I = 0; I < Depth.size(); ++I) {
    const double Shade = Depth[I] < 1.0f ? 32 + 223 * (Farthest - Distance(Depth[I])) / Span : 0;
    Grey[I] = static_cast<std::uint8_t>(std::lround(Shade));
  }
}

}  // namespace

void ShowBufferView(TScene& Scene) {
  TViewerState& Viewer = Scene.Viewer;
  if (Viewer.View == TBufferView::Picture) return;
  GLint Viewport[4];
  glGetIntegerv(GL_VIEWPORT, Viewport);
  const int X = Viewport[0], Y = Viewport[1], W = Viewport[2], H = Viewport[3];
  if (W <= 0 || H <= 0) return;
  std::vector<std::uint8_t>& Grey = Viewer.ViewGrey;
  std::vector<float>& Depth = Viewer.ViewDepth;
  const std::size_t Count = std::size_t(W) * std::size_t(H);
  Grey.resize(Count);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (Viewer.View == TBufferView::Stencil) {
    glReadPixels(X, Y, W, H, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, Grey.data());
    StencilGrey(Grey);
  } else {
    Depth.resize(Count);
    glReadPixels(X, Y, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, Depth.data());
    DepthGrey(Depth, Grey);
  }
  // Over the colour buffer, touching nothing the next frame relies on.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CLIP_PLANE0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPixelZoom(1, 1);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRasterPos2f(-1, -1);
  glDrawPixels(W, H, GL_LUMINANCE, GL_UNSIGNED_BYTE, Grey.data());
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
  glPopClientAttrib();
}
