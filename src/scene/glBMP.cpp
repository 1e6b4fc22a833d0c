/*
 * Builds GL textures from pictures held in memory. MakeTexture replaces a mesh's plain picture
 * with a TGLBMP, chooses wrap and filter, and uploads; SetWrap and SetFilter only store values,
 * which reach GL at the next UploadTexture. A TextureID of 0 means no texture exists yet, and the
 * destructor gives a nonzero one back while a context is current.
 */
#include "glBMP.h"

#include "ImageFiles.h"
#include "ImageKinds.h"
#include "MD3File.h"
#include "ReadBMP.h"
#include "ReadJPEG.h"
#include "ReadPNG.h"
#include "ReadTGA.h"

#include <memory>
#include <utility>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif
#ifndef GL_CLAMP
#define GL_CLAMP 0x2900
#endif

TGLBMP::TGLBMP() = default;

TGLBMP::~TGLBMP() {
  FreeImage();
  // At the end of the process no context is current: the texture then goes
  // with the context, and no GL call is made without one.
  if (TextureID != 0 && ContextIsCurrent()) glDeleteTextures(1, &TextureID);
}

// The leading :: reaches the free function; without it this member would call itself.
std::string TGLBMP::ExtensionOf(const std::string& FileName) { return ::ExtensionOf(FileName); }

TReadResult TGLBMP::LoadFromFile(const std::string& FileName) { return LoadImage(*this, FileName); }

TReadResult TGLBMP::ReadBMP(TBytes File) { return ::ReadBMP(*this, File); }
TReadResult TGLBMP::ReadTGA(TBytes File) { return ::ReadTGA(*this, File); }
TReadResult TGLBMP::ReadJPEG(TBytes File) { return ::ReadJPEG(*this, File); }
TReadResult TGLBMP::ReadPNG(TBytes File) { return ::ReadPNG(*this, File); }

void TGLBMP::UploadTexture(bool Anisotropic) {
  if (Pixels.empty()) return;
  if (TextureID != 0) glDeleteTextures(1, &TextureID);
  glGenTextures(1, &TextureID);
  glBindTexture(GL_TEXTURE_2D, TextureID);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(WrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(WrapT));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
  // 1 means no anisotropic filtering; it also stays if GL does not know the query, which then
  // leaves the variable alone.
  GLfloat Anisotropy = 1.0f;
  if (Anisotropic) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &Anisotropy);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, Anisotropy);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
}

void TGLBMP::Bind() const {
  // Without a texture the one bound before stays bound.
  if (TextureID != 0) glBindTexture(GL_TEXTURE_2D, TextureID);
}

void TGLBMP::SetFilter(GLenum Min, GLenum Mag) {
  // A value not listed leaves the old filter as it was. Magnifying has no mipmap modes, so Mag has
  // just two.
  switch (Min) {
    case GL_NEAREST:
    case GL_LINEAR:
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR:
    case GL_LINEAR_MIPMAP_LINEAR: MinFilter = Min; break;
    default: break;
  }
  if (Mag == GL_NEAREST || Mag == GL_LINEAR) MagFilter = Mag;
}

void TGLBMP::SetWrap(GLenum S, GLenum T) {
  if (S == GL_CLAMP || S == GL_REPEAT) WrapS = S;
  if (T == GL_CLAMP || T == GL_REPEAT) WrapT = T;
}

const TGLBMP* TextureOf(const TMesh& Mesh) { return dynamic_cast<const TGLBMP*>(Mesh.Picture.get()); }

void MakeTexture(TMesh& Mesh) {
  if (!Mesh.Picture || TextureOf(Mesh)) return;
  auto Texture = std::make_unique<TGLBMP>();
  // The assignment through the base class moves the picture's fields alone; the new texture keeps
  // its own ID and settings.
  static_cast<TPicture&>(*Texture) = std::move(*Mesh.Picture);
  Texture->SetWrap(GL_REPEAT, GL_REPEAT);
  Texture->SetFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
  Texture->UploadTexture(true);
  Mesh.Picture = std::move(Texture);
}
