// Texture images: a picture read from a BMP, TGA, JPEG or PNG file (the
// readers and the table of kinds are their own units, in the formats layer)
// and the mipmapped GL texture built from it; and the texture a mesh wears,
// made of the picture its skin gave it.
#pragma once

#include "OpenGL12.h"
#include "Picture.h"

#include <string>

struct TMesh;  // MD3File.h

// The picture's fields (Width, Height, Pixels, FailReason, ...) are the
// texture's own: a texture is its picture plus the GL object.
class TGLBMP : public TPicture {
public:
  TGLBMP();           // Create
  virtual ~TGLBMP();  // Destroy
  TGLBMP(const TGLBMP&) = delete;
  TGLBMP& operator=(const TGLBMP&) = delete;

  // Drops the picture, then reads the file with the reader its extension
  // chooses (".bmp", ".jpg", ".tga", ".png" in any case); see LoadImage.
  TReadResult LoadFromFile(const std::string& FileName);
  // Makes the GL texture of the picture, with every mipmap level, in place
  // of the one made before; no picture, no texture. Anisotropic asks for
  // the implementation's largest anisotropy.
  void UploadTexture(bool Anisotropic);
  void Bind() const;
  void SetFilter(GLenum Min, GLenum Mag);
  void SetWrap(GLenum S, GLenum T);

  // The readers over a file's bytes in memory.
  TReadResult ReadBMP(TBytes File);
  TReadResult ReadTGA(TBytes File);
  TReadResult ReadJPEG(TBytes File);
  TReadResult ReadPNG(TBytes File);

  // The extension of a name (see ExtensionOf of the table of kinds).
  static std::string ExtensionOf(const std::string& FileName);

  GLuint TextureID = 0;
  GLenum MinFilter = GL_LINEAR_MIPMAP_LINEAR;
  GLenum MagFilter = GL_LINEAR;
  GLenum WrapS = GL_REPEAT;
  GLenum WrapT = GL_REPEAT;
};

// The mesh's texture: its picture once MakeTexture made it one; null before
// that and for a mesh without a picture.
const TGLBMP* TextureOf(const TMesh& Mesh);
// Makes the mesh's picture its texture, in the picture's place: repeated,
// mipmapped, with the implementation's largest anisotropy (the GL context
// must be current). A mesh without a picture, or whose picture is a texture
// already, is left as it is.
void MakeTexture(TMesh& Mesh);
