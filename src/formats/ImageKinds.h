// The kinds of picture files the program reads, in one table: each kind's
// extension, name and reader, and the order in which the image lookup
// tries the other extensions. Every choice of a reader by a file's name,
// and every list of image extensions, comes from here.
#pragma once

#include "Picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using TImageReader = TReadResult (*)(TPicture& Picture, std::span<const std::uint8_t> File);

struct TImageKind {
  std::string_view Extension;  // ".jpg": names match it in any case
  std::string_view Name;       // "JPEG"
  TImageReader Read;
  // A BMP or TGA file is read as the run time reads files: one that cannot
  // be read is broken, with the run time's error. A JPEG or PNG file that
  // cannot be read is no picture ("unreadable file").
  bool UnreadableBreaks;
};

// JPEG, TGA, PNG, BMP.
std::span<const TImageKind> ImageKinds();

// The kind that the extension of a file name chooses (see ExtensionOf), in
// any case; nullptr for any other extension and for none.
const TImageKind* ImageKindOf(std::string_view FileName);

// The extensions in the order the image lookup tries them in place of a
// name's own: ".tga", ".jpg", ".png", ".bmp".
std::span<const std::string_view> ImageLookupOrder();

// True when any kind's extension stands anywhere in the name, in any case
// (what a skin line must name).
bool NamesImageExtension(std::string_view Name);
// The extensions as a sentence: ".jpg, .tga, .png or .bmp".
std::string ImageExtensionList();

// The extension of a name: from its last "." to the end, unless a path
// separator or drive colon follows that dot; else empty.
std::string ExtensionOf(std::string_view FileName);

// Reads the bytes of the file named Name with the reader of its kind, or
// rejects it with "unsupported extension"; the picture is dropped first.
TReadResult ReadImage(TPicture& Picture, std::string_view Name, std::span<const std::uint8_t> File);
