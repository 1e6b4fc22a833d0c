/*
 * Paints the three room textures pixel by pixel from formulas and writes them out as JPEGs. Each
 * painter fills a blank square picture, taking a base colour from the pixel's position, adding
 * deterministic noise and storing the sum through a clamping helper. No state is kept between
 * calls.
 */
#include "SampleData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sample {

namespace {

// Tiles (64), dents (8), stripes (16) and panel seams (64) all fit 256 evenly, so those patterns
// carry on unbroken where the image repeats.
constexpr int Side = 256;

std::uint8_t Clamp(double V) { return static_cast<std::uint8_t>(std::clamp(std::lround(V), 0L, 255L)); }

// A small deterministic noise, the same on every machine.
double Noise(int X, int Y, std::uint32_t Seed) {
  // Unsigned arithmetic wraps by definition, so overflow gives the same hash everywhere; the low
  // 16 bits then scale to 0 through 1, both ends included.
  std::uint32_t H = static_cast<std::uint32_t>(X) * 374761393u + static_cast<std::uint32_t>(Y) * 668265263u + Seed;
  H = (H ^ (H >> 13)) * 1274126177u;
  return ((H ^ (H >> 16)) & 0xFFFF) / 65535.0;
}

void Put(TPicture& P, int X, int Y, double R, double G, double B) {
  std::uint8_t* Px = P.At(X, Y);
  Px[0] = Clamp(R);
  Px[1] = Clamp(G);
  Px[2] = Clamp(B);
}

TPicture Blank() { return TPicture{Side, Side, TBytes(std::size_t(Side) * Side * 3)}; }

}  // namespace

TPicture MirrorGlass() {
  TPicture P = Blank();
  for (int Y = 0; Y < Side; ++Y)
    for (int X = 0; X < Side; ++X) {
      // Faint diagonal streaks over a cool, light silver-blue.
      const double Streak = 10.0 * std::sin((X + 0.6 * Y) * 0.09) + 6.0 * std::sin((X - 0.3 * Y) * 0.031);
      const double Grain = 4.0 * (Noise(X, Y, 7) - 0.5);
      const double Sheen = 12.0 * (1.0 - static_cast<double>(Y) / Side);
      // Blue peaks at 230 + 9.6 + 2 + 12 = 253.6, so even the brightest streak stays below the
      // clamp.
      Put(P, X, Y, 196 + Streak + Grain + Sheen, 210 + Streak + Grain + Sheen, 230 + 0.6 * Streak + Grain + Sheen);
    }
  return P;
}

TPicture FloorTiles() {
  TPicture P = Blank();
  constexpr int Tile = Side / 4;
  for (int Y = 0; Y < Side; ++Y)
    for (int X = 0; X < Side; ++X) {
      const int TX = X / Tile, TY = Y / Tile;
      const int InX = X % Tile, InY = Y % Tile;
      // Grout lies on a tile's left and top edges only; the neighbouring tiles' grout closes the
      // other two.
      const bool Grout = InX < 3 || InY < 3;
      const double Grain = 14.0 * (Noise(X, Y, 11) - 0.5) + 8.0 * (Noise(X / 4, Y / 4, 5) - 0.5);
      if (Grout) {
        Put(P, X, Y, 70 + Grain / 2, 66 + Grain / 2, 60 + Grain / 2);
      } else if ((TX + TY) % 2 == 0) {
        Put(P, X, Y, 196 + Grain, 178 + Grain, 146 + Grain);  // sand
      } else {
        Put(P, X, Y, 128 + Grain, 72 + Grain, 48 + Grain);  // terracotta
      }
    }
  return P;
}

TPicture WallPanels() {
  // Top row first: a light frieze under the ceiling, plaster with vertical
  // stripes, a dado rail, dark wood panelling and a near-black skirting
  // board at the floor.
  TPicture P = Blank();
  for (int Y = 0; Y < Side; ++Y)
    for (int X = 0; X < Side; ++X) {
      const double Grain = 10.0 * (Noise(X, Y, 3) - 0.5);
      // Rows 0 to 20 become frieze, 21 to 140 plaster, 141 to 153 rail, 154 to 230 panelling and
      // the rest skirting.
      const double V = static_cast<double>(Y) / Side;
      if (V < 0.08) {
        const bool Dent = (X / 8 + Y / 8) % 2 == 0;
        Put(P, X, Y, 238 + Grain - (Dent ? 18 : 0), 232 + Grain - (Dent ? 18 : 0), 214 + Grain);
      } else if (V < 0.55) {
        const double Stripe = (X / 16) % 2 == 0 ? 0 : -16;
        Put(P, X, Y, 206 + Stripe + Grain, 196 + Stripe + Grain, 160 + Stripe + Grain);
      } else if (V < 0.60) {
        Put(P, X, Y, 150 + Grain, 104 + Grain, 62 + Grain);  // dado rail
      } else if (V < 0.90) {
        const bool Seam = X % 64 < 4;
        // The inner sine shifts the phase by up to 3 radians as Y changes, bending straight
        // vertical bands into wavy grain.
        const double Wood = 18.0 * std::sin(X * 0.21 + 3.0 * std::sin(Y * 0.05));
        Put(P, X, Y, (Seam ? 60 : 104) + Wood + Grain, (Seam ? 36 : 64) + Wood / 2 + Grain, (Seam ? 20 : 36) + Grain);
      } else {
        Put(P, X, Y, 30 + Grain, 24 + Grain, 22 + Grain);  // skirting board
      }
    }
  return P;
}

void WriteRoomTextures(const std::string& Folder) {
  WriteFile(Folder + "/texture02.jpg", EncodeJPEG(MirrorGlass()));
  WriteFile(Folder + "/floor.jpg", EncodeJPEG(FloorTiles()));
  WriteFile(Folder + "/wall.jpg", EncodeJPEG(WallPanels()));
}

}  // namespace sample
