// What tells two pictures of the same size apart, for the end-to-end checks
// that look at what a part adds to a picture (a weapon, a flash):
//   picture_diff A.png B.png [X Y WIDTH HEIGHT]
// prints one line, "differing N coloured C colours K": N pixels of A (in the
// rectangle given, else in all of it; rows from the top) differ
// from B's by more than 8 in a channel; C of them are coloured in A (their
// channels spread more than 24, so no white, grey or lit white); K distinct
// colours of A among them. Status 2 for files that are no PNG or differ in
// size. libpng's own reader, as any viewer would read the files.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct TPicture {
  unsigned Width = 0, Height = 0;
  std::vector<std::uint8_t> RGB;
};

bool Read(const char* File, TPicture& Picture) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, File)) {
    std::fprintf(stderr, "picture_diff: %s: %s\n", File, Image.message);
    return false;
  }
  Image.format = PNG_FORMAT_RGB;
  Picture.Width = Image.width;
  Picture.Height = Image.height;
  Picture.RGB.resize(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Picture.RGB.data(), 0, nullptr)) {
    std::fprintf(stderr, "picture_diff: %s: %s\n", File, Image.message);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 7) {
    std::fprintf(stderr, "usage: picture_diff A.png B.png [X Y WIDTH HEIGHT]\n");
    return 2;
  }
  TPicture A, B;
  if (!Read(argv[1], A) || !Read(argv[2], B)) return 2;
  if (A.Width != B.Width || A.Height != B.Height) {
    std::fprintf(stderr, "picture_diff: %s is %u x %u, %s %u x %u\n", argv[1], A.Width, A.Height, argv[2], B.Width,
                 B.Height);
    return 2;
  }
  long X0 = 0, Y0 = 0, X1 = A.Width, Y1 = A.Height;
  if (argc == 7) {
    X0 = std::atol(argv[3]), Y0 = std::atol(argv[4]);
    X1 = std::min(X1, X0 + std::atol(argv[5])), Y1 = std::min(Y1, Y0 + std::atol(argv[6]));
    X0 = std::max(X0, 0L), Y0 = std::max(Y0, 0L);
  }
  std::size_t Differing = 0, Coloured = 0;
  std::set<std::uint32_t> Colours;
  for (long Y = Y0; Y < Y1; ++Y)
    for (long X = X0; X < X1; ++X) {
      const std::size_t I = (std::size_t(Y) * A.Width + std::size_t(X)) * 3;
      const std::uint8_t* P = &A.RGB[I];
      const std::uint8_t* Q = &B.RGB[I];
      bool Differs = false;
      for (int C = 0; C < 3; ++C) Differs = Differs || std::abs(int(P[C]) - int(Q[C])) > 8;
      if (!Differs) continue;
      ++Differing;
      const int Spread = std::max({P[0], P[1], P[2]}) - std::min({P[0], P[1], P[2]});
      Coloured += Spread > 24;
      Colours.insert(std::uint32_t(P[0]) << 16 | std::uint32_t(P[1]) << 8 | P[2]);
    }
  std::printf("differing %zu coloured %zu colours %zu\n", Differing, Coloured, Colours.size());
  return 0;
}
