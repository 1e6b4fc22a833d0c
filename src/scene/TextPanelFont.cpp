#include "TextPanelFont.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <limits>

namespace {

// Reads what File holds to its end into Bytes and closes it; false (SDL's
// error set) when it cannot be read, or is too large for a stream in
// memory.
bool ReadAll(SDL_RWops* File, std::vector<std::uint8_t>& Bytes) {
  bool Read = true;
  const Sint64 Size = SDL_RWsize(File);
  if (Size < 0 || Size > std::numeric_limits<int>::max()) {
    if (Size >= 0) SDL_SetError("the font file is too large");
    Read = false;
  } else {
    Bytes.resize(static_cast<std::size_t>(Size));
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
      const std::size_t Got = SDL_RWread(File, Bytes.data() + Done, 1, Bytes.size() - Done);
      if (Got == 0) break;
      Done += Got;
    }
    if (Done != Bytes.size()) {
      SDL_SetError("Error reading the font file");
      Read = false;
    }
  }
  SDL_RWclose(File);
  return Read;
}

}  // namespace

bool TTextPanel::FontReady() {
  if (!FontTried_) {
    FontTried_ = true;
    auto Font = std::make_unique<TFont>();
    if (!Font->Library.Started) {
      std::fprintf(stderr, "kelvarin: SDL2_ttf does not start, the text panel stays off (%s)\n", TTF_GetError());
    } else {
      // SDL names a file it cannot open: by the font's name, as the message
      // names it, not by where it lies.
      if (SDL_RWops* File = SDL_RWFromFile(FontFile_.c_str(), "rb")) {
        // The whole file, once: FreeType then reads the font from memory
        // whenever it renders.
        if (ReadAll(File, Font->Bytes))
          if (SDL_RWops* Memory = SDL_RWFromConstMem(Font->Bytes.data(), static_cast<int>(Font->Bytes.size())))
            Font->Font.reset(TTF_OpenFontRW(Memory, 1, PointSize_));
      } else {
        SDL_SetError("Couldn't open %s", FontName_.c_str());
      }
      if (!Font->Font)
        std::fprintf(stderr, "kelvarin: %s: cannot open the font, the text panel stays off (%s)\n", FontName_.c_str(),
                     TTF_GetError());
    }
    if (Font->Font) Font_ = std::move(Font);
  }
  return Font_ != nullptr;
}
