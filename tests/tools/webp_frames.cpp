// What an animated WebP holds, read back with libwebp's demuxer and
// animation decoder, for the end-to-end checks of --turntable:
//   webp_frames FILE.webp [--first PICTURE.png] [--same OTHER.webp] [--png K OUT.png]
// prints, one line each:
//   frames N
//   size W x H
//   durations D           (each frame's in ms; several numbers when they differ)
//   loop L                (0: for ever)
//   encoding lossless     (lossy, or mixed when the frames differ)
//   changed C             (frames whose RGB differs from the frame before)
//   unlike the first U    (frames whose RGB differs from the first one)
// and with --first "first frame: same as PICTURE.png" or "first frame:
// N pixels differ from PICTURE.png"; with --same "frames: same as
// OTHER.webp" or "frames: K differ from OTHER.webp" (the decoded RGB of
// each frame against the other file's); --png writes the frame K (from 0)
// as a PNG. Status 2 for a file that is no animated WebP or a picture of
// another size.
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct TAnimation {
  int Width = 0, Height = 0, Loop = 0;
  std::vector<int> Durations;
  std::set<int> Formats;  // WebPGetFeatures' format of each frame's bitstream
  std::vector<std::vector<std::uint8_t>> RGB;  // each frame's whole canvas, top row first
};

[[noreturn]] void Fail(const std::string& Why) {
  std::fprintf(stderr, "webp_frames: %s\n", Why.c_str());
  std::exit(2);
}

TAnimation Read(const char* File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) Fail(std::string(File) + ": cannot be read");
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  WebPData Data{reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()};
  TAnimation A;

  WebPDemuxer* Demux = WebPDemux(&Data);
  if (!Demux) Fail(std::string(File) + ": no WebP file");
  A.Loop = static_cast<int>(WebPDemuxGetI(Demux, WEBP_FF_LOOP_COUNT));
  WebPIterator Frame;
  if (WebPDemuxGetFrame(Demux, 1, &Frame)) {
    do {
      A.Durations.push_back(Frame.duration);
      WebPBitstreamFeatures Features;
      if (WebPGetFeatures(Frame.fragment.bytes, Frame.fragment.size, &Features) != VP8_STATUS_OK)
        Fail(std::string(File) + ": a frame's bitstream is broken");
      A.Formats.insert(Features.format);
    } while (WebPDemuxNextFrame(&Frame));
    WebPDemuxReleaseIterator(&Frame);
  }
  WebPDemuxDelete(Demux);

  WebPAnimDecoderOptions Options;
  WebPAnimDecoderOptionsInit(&Options);
  Options.color_mode = MODE_RGBA;
  WebPAnimDecoder* Decoder = WebPAnimDecoderNew(&Data, &Options);
  if (!Decoder) Fail(std::string(File) + ": no animation");
  WebPAnimInfo Info;
  WebPAnimDecoderGetInfo(Decoder, &Info);
  A.Width = static_cast<int>(Info.canvas_width);
  A.Height = static_cast<int>(Info.canvas_height);
  while (WebPAnimDecoderHasMoreFrames(Decoder)) {
    std::uint8_t* RGBA = nullptr;
    int Timestamp = 0;
    if (!WebPAnimDecoderGetNext(Decoder, &RGBA, &Timestamp)) Fail(std::string(File) + ": a frame does not decode");
    std::vector<std::uint8_t> RGB(std::size_t(A.Width) * A.Height * 3);
    for (std::size_t I = 0; I < std::size_t(A.Width) * A.Height; ++I) std::memcpy(&RGB[I * 3], &RGBA[I * 4], 3);
    A.RGB.push_back(std::move(RGB));
  }
  WebPAnimDecoderDelete(Decoder);
  if (A.RGB.size() != A.Durations.size()) Fail(std::string(File) + ": the decoder and the demuxer count other frames");
  return A;
}

std::vector<std::uint8_t> ReadPNG(const char* File, int Width, int Height) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, File)) Fail(std::string(File) + ": " + Image.message);
  Image.format = PNG_FORMAT_RGB;
  if (int(Image.width) != Width || int(Image.height) != Height) {
    png_image_free(&Image);
    Fail(std::string(File) + " is " + std::to_string(Image.width) + " x " + std::to_string(Image.height) +
         ", the animation " + std::to_string(Width) + " x " + std::to_string(Height));
  }
  std::vector<std::uint8_t> RGB(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, RGB.data(), 0, nullptr)) Fail(std::string(File) + ": " + Image.message);
  return RGB;
}

long Differing(const std::vector<std::uint8_t>& A, const std::vector<std::uint8_t>& B) {
  long N = 0;
  for (std::size_t I = 0; I + 2 < A.size() && I + 2 < B.size(); I += 3)
    N += A[I] != B[I] || A[I + 1] != B[I + 1] || A[I + 2] != B[I + 2];
  return N;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: webp_frames FILE.webp [--first PICTURE.png] [--same OTHER.webp] [--png K OUT.png]\n");
    return 2;
  }
  const TAnimation A = Read(argv[1]);
  std::printf("frames %zu\n", A.RGB.size());
  std::printf("size %d x %d\n", A.Width, A.Height);
  std::set<int> Durations(A.Durations.begin(), A.Durations.end());
  std::string Line = "durations";
  for (int D : Durations) Line += " " + std::to_string(D);
  std::printf("%s\n", Line.c_str());
  std::printf("loop %d\n", A.Loop);
  std::printf("encoding %s\n", A.Formats.size() != 1 ? "mixed" : *A.Formats.begin() == 2 ? "lossless" : "lossy");
  int Changed = 0, Unlike = 0;
  for (std::size_t K = 1; K < A.RGB.size(); ++K) {
    Changed += A.RGB[K] != A.RGB[K - 1];
    Unlike += A.RGB[K] != A.RGB[0];
  }
  std::printf("changed %d\n", Changed);
  std::printf("unlike the first %d\n", Unlike);

  for (int I = 2; I < argc; ++I) {
    const std::string Option = argv[I];
    if (Option == "--first" && I + 1 < argc) {
      const char* File = argv[++I];
      if (A.RGB.empty()) Fail("no frame to compare");
      const long N = Differing(A.RGB[0], ReadPNG(File, A.Width, A.Height));
      if (N == 0)
        std::printf("first frame: same as %s\n", File);
      else
        std::printf("first frame: %ld pixels differ from %s\n", N, File);
    } else if (Option == "--same" && I + 1 < argc) {
      const char* File = argv[++I];
      const TAnimation B = Read(File);
      if (B.Width != A.Width || B.Height != A.Height || B.RGB.size() != A.RGB.size())
        Fail(std::string(File) + " has other frames or another size");
      int K = 0;
      for (std::size_t F = 0; F < A.RGB.size(); ++F) K += A.RGB[F] != B.RGB[F];
      if (K == 0)
        std::printf("frames: same as %s\n", File);
      else
        std::printf("frames: %d differ from %s\n", K, File);
    } else if (Option == "--png" && I + 2 < argc) {
      const std::size_t K = std::strtoul(argv[I + 1], nullptr, 10);
      const char* Out = argv[I + 2];
      I += 2;
      if (K >= A.RGB.size()) Fail("no frame " + std::to_string(K));
      png_image Image{};
      Image.version = PNG_IMAGE_VERSION;
      Image.width = static_cast<png_uint_32>(A.Width);
      Image.height = static_cast<png_uint_32>(A.Height);
      Image.format = PNG_FORMAT_RGB;
      if (!png_image_write_to_file(&Image, Out, 0, A.RGB[K].data(), 0, nullptr)) Fail(std::string(Out) + ": " + Image.message);
    } else {
      Fail("unknown option " + Option);
    }
  }
  return 0;
}
