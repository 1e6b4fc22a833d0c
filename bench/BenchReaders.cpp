// Benchmarks of the picture readers: BMP, TGA and JPEG of two sizes, and a small hostile progressive JPEG.
#include "ReadBMP.h"
#include "ReadJPEG.h"
#include "ReadTGA.h"
#include "SampleWriters.h"
#include "WindowScreenshot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

// Times the picture readers on files that are encoded in memory before the timed loops begin, so
// neither encoding nor disk access is measured. Format and side arrive as benchmark arguments;
// they select a cached file and then the reader that decodes it. The padded JPEG is built once per
// run instead, from a scan count. Each loop decodes into the same picture object again and again,
// so storage the reader keeps in it can carry over between iterations.
void SetMegapixels(benchmark::State& State, double Pixels) {
  State.counters["MP"] = benchmark::Counter(Pixels * static_cast<double>(State.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

// The values serve as benchmark arguments, as part of the cache key and as indexes into Names, so
// their order must match that table.
enum TFormat { BMP8, BMP24, TGARaw, TGARunLength, JPEGBaseline, JPEGProgressive };

// Encodes on the first request for a format and side, then returns the stored bytes. The reference
// stays good while other pictures are added, because std::map does not move its elements.
const sample::TBytes& EncodedPicture(TFormat Format, int Side) {
  static std::map<std::pair<int, int>, sample::TBytes> Made;
  sample::TBytes& File = Made[{Format, Side}];
  if (File.empty()) {
    const sample::TPicture Picture = sample::TiledPicture(Side, Side);
    sample::TJPEGOptions Progressive;
    Progressive.Progressive = true;
    sample::TTGAOptions RunLength;
    RunLength.RunLength = true;
    switch (Format) {
      case BMP8: File = sample::EncodeBMP8(Picture); break;
      case BMP24: File = sample::EncodeBMP(Picture); break;
      case TGARaw: File = sample::EncodeTGA(Picture); break;
      case TGARunLength: File = sample::EncodeTGA(Picture, nullptr, RunLength); break;
      case JPEGBaseline: File = sample::EncodeJPEG(Picture, 90); break;
      case JPEGProgressive: File = sample::EncodeJPEG(Picture, Progressive); break;
    }
  }
  return File;
}

void BM_ReadPicture(benchmark::State& State) {
  const auto Format = static_cast<TFormat>(State.range(0));
  const int Side = static_cast<int>(State.range(1));
  const sample::TBytes& File = EncodedPicture(Format, Side);
  TPicture Picture;
  for (auto _ : State) {
    bool Read = false;
    switch (Format) {
      case BMP8:
      case BMP24: Read = static_cast<bool>(ReadBMP(Picture, File)); break;
      case TGARaw:
      case TGARunLength: Read = static_cast<bool>(ReadTGA(Picture, File)); break;
      case JPEGBaseline:
      case JPEGProgressive: Read = static_cast<bool>(ReadJPEG(Picture, File)); break;
    }
    if (!Read || Picture.Width != Side) {
      static std::string Why;
      Why = "the reader refused the picture" + (Picture.FailReason.empty() ? "" : ": " + Picture.FailReason);
      State.SkipWithError(Why.c_str());
      break;
    }
    benchmark::DoNotOptimize(Picture.Pixels.data());
  }
  // A side of 2048 counts as about 4.19 megapixels per iteration, which the counter divides by the
  // elapsed time.
  SetMegapixels(State, double(Side) * Side);
  static const char* const Names[] = {"BMP 8-bit", "BMP 24-bit", "TGA raw", "TGA run-length", "JPEG baseline",
                                      "JPEG progressive"};
  State.SetLabel(std::string(Names[Format]) + ", " + std::to_string(File.size() / 1024) + " KiB");
}
BENCHMARK(BM_ReadPicture)
    ->ArgsProduct({{BMP8, BMP24, TGARaw, TGARunLength, JPEGBaseline, JPEGProgressive}, {256, 2048}})
    ->ArgNames({"format", "side"})
    ->Unit(benchmark::kMillisecond);

// A small hostile progressive JPEG: a flat grey 4096 x 4096 picture in
// Scans scans (the AC scans cost the file next to nothing), padded with a
// comment segment to Size bytes so that a budget counting the file's size
// would grant it more work. The reader must stay well under a second.
sample::TBytes PaddedProgressiveJPEG(int Scans, std::size_t Size) {
  const sample::TPicture Flat{4096, 4096, sample::TBytes(std::size_t(4096) * 4096 * 3, 120)};
  sample::TJPEGOptions Options;
  Options.Grey = true;
  Options.Scans = Scans;
  sample::TBytes File = sample::EncodeJPEG(Flat, Options);
  // The marker and length field take four bytes; with less room than that the file is returned
  // unpadded.
  if (File.size() + 4 <= Size) {
    // The length field counts its own two bytes but not the marker. With 25000 bytes to fill,
    // Length is 24998 and the whole segment 25000. One segment holds at most 65537 bytes, so a
    // larger gap is only partly filled.
    const std::size_t Length = std::min<std::size_t>(Size - File.size(), 65535 + 2) - 2;  // with its marker
    sample::TBytes Comment = {0xFF, 0xFE, std::uint8_t(Length >> 8), std::uint8_t(Length)};
    Comment.resize(Length + 2, 'x');
    // The segment goes in behind the two-byte start-of-image marker, which must stay first.
    File.insert(File.begin() + 2, Comment.begin(), Comment.end());
  }
  return File;
}

void BM_ReadPaddedProgressiveJPEG(benchmark::State& State) {
  const int Scans = static_cast<int>(State.range(0));
  const sample::TBytes File = PaddedProgressiveJPEG(Scans, 65000);
  TPicture Picture;
  bool Read = false;
  for (auto _ : State) {
    Read = static_cast<bool>(ReadJPEG(Picture, File));
    benchmark::DoNotOptimize(Picture.Pixels.data());
  }
  // A refusal is a valid result here, so it is reported in the label and not as an error.
  State.SetLabel(std::to_string(File.size()) + " bytes, " + std::to_string(Scans) + " scans: " +
                 (Read ? std::string("decoded") : "refused (" + Picture.FailReason + ")"));
}
BENCHMARK(BM_ReadPaddedProgressiveJPEG)->Arg(10)->Arg(16)->Arg(20)->Arg(24)->Arg(122)->ArgName("scans")
    ->Unit(benchmark::kMillisecond);

}  // namespace
