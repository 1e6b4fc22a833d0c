// The text panel's font, which TextPanelFont opens and TextPanel draws
// with: SDL2_ttf's start, the font's bytes read once into memory and the
// font opened over them, so that rendering a line reads no file.
#pragma once

#include "TextPanel.h"

#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <vector>

struct TFontCloser {
  void operator()(TTF_Font* Font) const { TTF_CloseFont(Font); }
};

// SDL2_ttf counts its starts: each panel holds one for as long as its font
// lives, so the font is always closed before the library it needs.
struct TTextPanel::TFont {
  struct TLibrary {
    TLibrary() : Started(TTF_Init() == 0) {}
    ~TLibrary() {
      if (Started) TTF_Quit();
    }
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;
    bool Started;
  };
  TLibrary Library;
  // The file's bytes, which the font reads as it renders: before it, so
  // that they go after it.
  std::vector<std::uint8_t> Bytes;
  std::unique_ptr<TTF_Font, TFontCloser> Font;
};

