/*
 * Chooses a picture reader by the ending of a file name and runs it on bytes already in memory.
 * ReadImage asks ImageKindOf, which compares the ending that ExtensionOf cuts off with the rows of
 * one constant table. The queries share only constant data, so they need no order of calls.
 */
#include "ImageKinds.h"

#include "ReadBMP.h"
#include "ReadJPEG.h"
#include "ReadPNG.h"
#include "ReadTGA.h"
#include "RunTime.h"

#include <algorithm>
#include <array>

namespace {

// The row order is also the wording order of ImageExtensionList; the lookup order stands apart
// below.
constexpr std::array<TImageKind, 4> Kinds{{
    {".jpg", "JPEG", ReadJPEG, false},
    {".tga", "TGA", ReadTGA, true},
    {".png", "PNG", ReadPNG, false},
    {".bmp", "BMP", ReadBMP, true},
}};

constexpr std::array<std::string_view, 4> LookupOrder{".tga", ".jpg", ".png", ".bmp"};

// The lookup order names every kind once.
static_assert(std::ranges::all_of(Kinds, [](const TImageKind& Kind) {
  return std::ranges::count(LookupOrder, Kind.Extension) == 1;
}));
// With each kind counted once above, equal sizes leave no room for an extension without a reader.
static_assert(LookupOrder.size() == Kinds.size());

}  // namespace

std::span<const TImageKind> ImageKinds() { return Kinds; }

std::span<const std::string_view> ImageLookupOrder() { return LookupOrder; }

std::string ExtensionOf(std::string_view FileName) {
  const std::size_t Dot = FileName.rfind('.');
  // Searching from the last dot rejects a folder's dot: "a.b/c" gives "".
  if (Dot == std::string_view::npos || FileName.find_first_of("\\:/", Dot) != std::string_view::npos) return "";
  return std::string(FileName.substr(Dot));
}

const TImageKind* ImageKindOf(std::string_view FileName) {
  const std::string Extension = UpperCase(ExtensionOf(FileName));
  for (const TImageKind& Kind : Kinds)
    if (Extension == UpperCase(Kind.Extension)) return &Kind;
  return nullptr;
}

bool NamesImageExtension(std::string_view Name) {
  const std::string Upper = UpperCase(Name);
  return std::ranges::any_of(Kinds, [&](const TImageKind& Kind) {
    // A match inside the name suffices: "x.TGA.bak" counts.
    return Upper.find(UpperCase(Kind.Extension)) != std::string::npos;
  });
}

std::string ImageExtensionList() {
  std::string List;
  for (std::size_t I = 0; I < Kinds.size(); ++I) {
    if (I > 0) List += I + 1 == Kinds.size() ? " or " : ", ";
    List += Kinds[I].Extension;
  }
  return List;
}

TReadResult ReadImage(TPicture& Picture, std::string_view Name, std::span<const std::uint8_t> File) {
  return GuardRead([&] {
    // Cleared before the kind is known, so an unsupported name keeps no earlier picture.
    Picture.FreeImage();
    Picture.FailReason.clear();
    Picture.FileBitsPerPixel = 0;
    if (const TImageKind* Kind = ImageKindOf(Name)) return Kind->Read(Picture, File);
    return Picture.Fail("unsupported extension");
  });
}
