// Writes the fuzz targets' seed corpora into a folder, one sub-folder per
// target: the sample player's files (models cut down to a few frames so
// they fit the fuzzers' input size), small models and pictures made by the
// tools' writers, and pictures of the kinds the writers do not make.
#include "SampleData.h"
#include "SampleWriters.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;
using sample::TBytes;
using sample::TPicture;

namespace {

TBytes ReadFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + Path.string());
  return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void Put16(TBytes& B, std::uint16_t V) {
  B.push_back(static_cast<std::uint8_t>(V & 0xFF));
  B.push_back(static_cast<std::uint8_t>(V >> 8));
}
void Put32(TBytes& B, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) B.push_back(static_cast<std::uint8_t>(V >> (8 * I)));
}
TBytes Slice(const TBytes& B, std::size_t At, std::size_t Count) {
  if (At + Count > B.size()) throw std::runtime_error("model block outside the file");
  return TBytes(B.begin() + static_cast<std::ptrdiff_t>(At), B.begin() + static_cast<std::ptrdiff_t>(At + Count));
}
const std::uint8_t* Pixel(const TPicture& P, int X, int Y) {
  return P.RGB.data() + (std::size_t(Y) * P.Width + X) * 3;
}
void Append(TBytes& To, const TBytes& From) { To.insert(To.end(), From.begin(), From.end()); }

// A well-formed MD3 file keeps only its first Keep frames.
TBytes TrimFrames(const TBytes& File, int Keep) {
  using namespace sample;
  const int Frames = GetInt32(File, MD3NumFrames), Tags = GetInt32(File, MD3NumTags),
            Meshes = GetInt32(File, MD3NumMeshes);
  Keep = std::min(Keep, Frames);
  TBytes Out = Slice(File, 0, MD3HeaderSize);
  PutInt32(Out, MD3NumFrames, Keep);
  PutInt32(Out, MD3OfsFrames, static_cast<std::int32_t>(Out.size()));
  Append(Out, Slice(File, MD3HeaderSize, std::size_t(Keep) * 56));
  PutInt32(Out, MD3OfsTags, static_cast<std::int32_t>(Out.size()));
  Append(Out, Slice(File, MD3HeaderSize + std::size_t(Frames) * 56, std::size_t(Keep) * Tags * 112));
  PutInt32(Out, MD3OfsMeshes, static_cast<std::int32_t>(Out.size()));
  std::size_t At = MD3HeaderSize + std::size_t(Frames) * 56 + std::size_t(Frames) * Tags * 112;
  for (int M = 0; M < Meshes; ++M) {
    const TBytes Block = Slice(File, At, MeshOfsEnd + 4);
    const int MeshFrames = GetInt32(Block, MeshNumFrames), Verts = GetInt32(Block, MeshNumVerts);
    const int KeepMesh = std::min(Keep, MeshFrames);
    TBytes Mesh = Slice(File, At, MD3HeaderSize + std::size_t(GetInt32(Block, MeshNumShaders)) * 68);
    PutInt32(Mesh, MeshNumFrames, KeepMesh);
    PutInt32(Mesh, MeshOfsTriangles, static_cast<std::int32_t>(Mesh.size()));
    Append(Mesh, Slice(File, At + GetInt32(Block, MeshOfsTriangles), std::size_t(GetInt32(Block, MeshNumTriangles)) * 12));
    PutInt32(Mesh, MeshOfsTexCoords, static_cast<std::int32_t>(Mesh.size()));
    Append(Mesh, Slice(File, At + GetInt32(Block, MeshOfsTexCoords), std::size_t(Verts) * 8));
    PutInt32(Mesh, MeshOfsVertices, static_cast<std::int32_t>(Mesh.size()));
    Append(Mesh, Slice(File, At + GetInt32(Block, MeshOfsVertices), std::size_t(Verts) * KeepMesh * 8));
    PutInt32(Mesh, MeshOfsEnd, static_cast<std::int32_t>(Mesh.size()));
    Append(Out, Mesh);
    At += static_cast<std::size_t>(GetInt32(Block, MeshOfsEnd));
  }
  PutInt32(Out, MD3OfsEnd, static_cast<std::int32_t>(Out.size()));
  return Out;
}

sample::TMD3Layout TwoFrameModel() {
  sample::TMD3Layout Layout;
  Layout.Name = "two frames";
  Layout.NumFrames = 2;
  for (int F = 0; F < 2; ++F) {
    sample::TMD3TagPose Torso, Head;
    Torso.Name = "tag_torso";
    Torso.Origin[2] = 12.0f + F;
    Head.Name = "tag_head";
    Head.Origin[1] = 1.0f * F;
    Layout.Tags.push_back({Torso, Head});
  }
  sample::TMD3MeshLayout M;
  M.Name = "l_legs";
  M.Shaders = {"models/players/kelvarin/legs"};
  M.NumVerts = 4;
  M.NumFrames = 2;
  M.Triangles = {{0, 1, 2}, {0, 2, 3}};
  M.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int F = 0; F < 2; ++F)
    for (int V = 0; V < 4; ++V)
      M.Vertices.push_back({static_cast<std::int16_t>(64 * (V % 2)), static_cast<std::int16_t>(64 * (V / 2)),
                            static_cast<std::int16_t>(32 * F), {static_cast<std::uint8_t>(V * 60), 7}});
  Layout.Meshes.push_back(M);
  M.Name = "u_torso";
  M.Reordered = true;
  Layout.Meshes.push_back(M);
  return Layout;
}

TPicture Picture(int Width, int Height) {
  TPicture P{Width, Height, TBytes(std::size_t(Width) * Height * 3)};
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      std::uint8_t* Px = P.At(X, Y);
      Px[0] = static_cast<std::uint8_t>(X * 255 / std::max(1, Width - 1));
      Px[1] = static_cast<std::uint8_t>(Y * 255 / std::max(1, Height - 1));
      Px[2] = static_cast<std::uint8_t>((X ^ Y) * 37);
    }
  return P;
}

// ---------------------------------------------------------------- BMP

// A BMP of the given depth (1, 4, 8, 16, 24 or 32 bits); with Masks (red,
// green, blue, alpha) it uses bit fields (compression 3), else 16 bits are
// 5-5-5. A HeaderSize of 108 or 124 (the version 4 and 5 headers) carries
// the masks in the header, 40 after it.
TBytes EncodeBMP(const TPicture& P, int Bits, bool TopDown = false, const std::uint32_t* Masks = nullptr,
                 std::uint32_t HeaderSize = 40) {
  const int Colours = Bits <= 8 ? 1 << Bits : 0;
  const std::size_t Stride = ((std::size_t(P.Width) * Bits + 31) / 32) * 4;
  const std::size_t Extra = HeaderSize - 40 + (Masks && HeaderSize == 40 ? 12 : 0);
  const std::uint32_t PixelOffset = static_cast<std::uint32_t>(54 + Extra + std::size_t(Colours) * 4);
  TBytes B;
  Put16(B, 0x4D42);
  Put32(B, static_cast<std::uint32_t>(PixelOffset + Stride * P.Height));
  Put32(B, 0);
  Put32(B, PixelOffset);
  Put32(B, HeaderSize);
  Put32(B, static_cast<std::uint32_t>(P.Width));
  Put32(B, static_cast<std::uint32_t>(TopDown ? -P.Height : P.Height));
  Put16(B, 1);
  Put16(B, static_cast<std::uint16_t>(Bits));
  Put32(B, Masks ? 3 : 0);
  Put32(B, static_cast<std::uint32_t>(Stride * P.Height));
  Put32(B, 2835);
  Put32(B, 2835);
  Put32(B, static_cast<std::uint32_t>(Colours));
  Put32(B, 0);
  if (HeaderSize > 40) {
    for (int I = 0; I < 4; ++I) Put32(B, Masks ? Masks[I] : 0);
    Put32(B, 0x73524742);  // "sRGB"
    B.resize(14 + HeaderSize, 0);
  } else if (Masks) {
    for (int I = 0; I < 3; ++I) Put32(B, Masks[I]);
  }
  for (int I = 0; I < Colours; ++I) {  // a grey ramp with a blue tint
    const auto G = static_cast<std::uint8_t>(I * 255 / std::max(1, Colours - 1));
    B.insert(B.end(), {static_cast<std::uint8_t>(255 - G / 2), G, G, 0});
  }
  for (int Row = 0; Row < P.Height; ++Row) {
    const int Y = TopDown ? Row : P.Height - 1 - Row;
    TBytes Line(Stride, 0);
    for (int X = 0; X < P.Width; ++X) {
      const std::uint8_t* Px = Pixel(P, X, Y);
      const unsigned Index = (Px[0] + Px[1] + Px[2]) / 3 * static_cast<unsigned>(std::max(Colours, 1)) / 256;
      switch (Bits) {
        case 1: Line[X / 8] |= static_cast<std::uint8_t>((Index & 1) << (7 - X % 8)); break;
        case 4: Line[X / 2] |= static_cast<std::uint8_t>(X % 2 == 0 ? Index << 4 : Index); break;
        case 8: Line[X] = static_cast<std::uint8_t>(Index); break;
        case 16: {
          std::uint16_t W = Masks ? static_cast<std::uint16_t>((Px[0] >> 4) << 8 | (Px[1] >> 4) << 4 | Px[2] >> 4 | (X % 2 ? 0xF000 : 0x7000))
                                  : static_cast<std::uint16_t>((Px[0] >> 3) << 10 | (Px[1] >> 3) << 5 | Px[2] >> 3);
          Line[2 * X] = static_cast<std::uint8_t>(W & 0xFF);
          Line[2 * X + 1] = static_cast<std::uint8_t>(W >> 8);
          break;
        }
        case 24: Line[3 * X] = Px[2], Line[3 * X + 1] = Px[1], Line[3 * X + 2] = Px[0]; break;
        case 32:
          Line[4 * X] = Px[2], Line[4 * X + 1] = Px[1], Line[4 * X + 2] = Px[0];
          Line[4 * X + 3] = static_cast<std::uint8_t>(Masks ? X * 40 : 255);
          break;
        default: break;
      }
    }
    Append(B, Line);
  }
  return B;
}

// ---------------------------------------------------------------- TGA

// A run-length true-colour TGA (type 10), 24 bits: runs of equal pixels and
// raw packets, bottom row first.
TBytes EncodeRunLengthTGA(const TPicture& P) {
  TBytes Out = sample::EncodeTGA(P);
  const TBytes Raw(Out.begin() + 18, Out.end());
  Out.resize(18);
  Out[2] = 10;
  const std::size_t Count = Raw.size() / 3;
  for (std::size_t I = 0; I < Count;) {
    std::size_t Run = 1;
    while (I + Run < Count && Run < 128 && std::memcmp(&Raw[3 * I], &Raw[3 * (I + Run)], 3) == 0) ++Run;
    if (Run > 1) {
      Out.push_back(static_cast<std::uint8_t>(0x80 | (Run - 1)));
      Out.insert(Out.end(), Raw.begin() + 3 * I, Raw.begin() + 3 * I + 3);
    } else {
      std::size_t N = 1;
      while (I + N < Count && N < 128 && std::memcmp(&Raw[3 * (I + N - 1)], &Raw[3 * (I + N)], 3) != 0) ++N;
      Out.push_back(static_cast<std::uint8_t>(N - 1));
      Out.insert(Out.end(), Raw.begin() + 3 * I, Raw.begin() + 3 * (I + N));
      Run = N;
    }
    I += Run;
  }
  return Out;
}

// A colour-mapped TGA (type 1) with an 8-bit index and a 24-bit map.
TBytes EncodeColourMappedTGA(const TPicture& P) {
  TBytes Out(18, 0);
  Out[1] = 1;
  Out[2] = 1;
  Out[5] = 16;  // 16 map entries from index 0
  Out[7] = 24;
  Out[12] = static_cast<std::uint8_t>(P.Width);
  Out[14] = static_cast<std::uint8_t>(P.Height);
  Out[16] = 8;
  for (int I = 0; I < 16; ++I) Out.insert(Out.end(), {static_cast<std::uint8_t>(I * 16), 80, static_cast<std::uint8_t>(255 - I * 16)});
  for (int Y = P.Height - 1; Y >= 0; --Y)
    for (int X = 0; X < P.Width; ++X) Out.push_back(static_cast<std::uint8_t>(Pixel(P, X, Y)[0] >> 4));
  return Out;
}

// ---------------------------------------------------------------- JPEG

// A JPEG in the forms the sample writer does not make: progressive, with
// restart markers, with 4:4:4 sampling.
TBytes EncodeJPEGVariant(const TPicture& P, bool Progressive, int RestartRows, bool FullChroma) {
  jpeg_compress_struct Info;
  jpeg_error_mgr Errors;
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Buffer, &Size);
  Info.image_width = static_cast<JDIMENSION>(P.Width);
  Info.image_height = static_cast<JDIMENSION>(P.Height);
  Info.input_components = 3;
  Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, 75, TRUE);
  if (Progressive) jpeg_simple_progression(&Info);
  Info.restart_in_rows = RestartRows;
  if (FullChroma) Info.comp_info[0].h_samp_factor = Info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Row = const_cast<JSAMPROW>(P.RGB.data() + std::size_t(Info.next_scanline) * P.Width * 3);
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  TBytes Result(Buffer, Buffer + Size);
  jpeg_destroy_compress(&Info);
  std::free(Buffer);
  return Result;
}

// ---------------------------------------------------------------- PNG

void PNGWrite(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* Out = static_cast<TBytes*>(png_get_io_ptr(Png));
  Out->insert(Out->end(), Data, Data + Length);
}
void PNGFlush(png_structp) {}

// A PNG of the colour type (PNG_COLOR_TYPE_...) and depth, optionally
// interlaced. Grey takes the red channel, alpha a ramp, a palette 16 entries.
TBytes EncodePNG(const TPicture& P, int ColourType, int Depth, bool Interlaced) {
  TBytes Out;
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  if (!Png || !Info || setjmp(png_jmpbuf(Png))) throw std::runtime_error("libpng failed");
  png_set_write_fn(Png, &Out, PNGWrite, PNGFlush);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(P.Width), static_cast<png_uint_32>(P.Height), Depth, ColourType,
               Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (ColourType == PNG_COLOR_TYPE_PALETTE) {
    png_color Colours[16];
    for (int I = 0; I < 16; ++I)
      Colours[I] = {static_cast<png_byte>(I * 16), static_cast<png_byte>(255 - I * 16), 100};
    png_set_PLTE(Png, Info, Colours, 16);
    png_byte Alpha[4] = {0, 64, 128, 192};
    png_set_tRNS(Png, Info, Alpha, 4, nullptr);
  }
  png_write_info(Png, Info);
  const int Channels = ColourType == PNG_COLOR_TYPE_RGB         ? 3
                       : ColourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : ColourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
  const std::size_t BytesPerSample = Depth == 16 ? 2 : 1;
  std::vector<TBytes> Rows(std::size_t(P.Height), TBytes(std::size_t(P.Width) * Channels * BytesPerSample + 1, 0));
  for (int Y = 0; Y < P.Height; ++Y)
    for (int X = 0; X < P.Width; ++X) {
      const std::uint8_t* Px = Pixel(P, X, Y);
      const std::uint8_t Values[4] = {Px[0], Px[1], Px[2], static_cast<std::uint8_t>(X * 40)};
      std::uint8_t Samples[4];
      if (ColourType == PNG_COLOR_TYPE_GRAY) Samples[0] = Px[0];
      else if (ColourType == PNG_COLOR_TYPE_GRAY_ALPHA) Samples[0] = Px[0], Samples[1] = Values[3];
      else std::memcpy(Samples, Values, 4);
      if (ColourType == PNG_COLOR_TYPE_PALETTE || Depth < 8) {
        const unsigned Max = (1u << Depth) - 1;
        const unsigned Index = ColourType == PNG_COLOR_TYPE_PALETTE ? (Px[0] >> 4) & Max : Px[0] * Max / 255u;
        const std::size_t Bit = std::size_t(X) * Depth;
        Rows[Y][Bit / 8] |= static_cast<std::uint8_t>(Index << (8 - Depth - Bit % 8));
        continue;
      }
      for (int C = 0; C < Channels; ++C)
        for (std::size_t K = 0; K < BytesPerSample; ++K) Rows[Y][(std::size_t(X) * Channels + C) * BytesPerSample + K] = Samples[C];
    }
  std::vector<png_bytep> Pointers;
  for (TBytes& R : Rows) Pointers.push_back(R.data());
  png_write_image(Png, Pointers.data());
  png_write_end(Png, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return Out;
}

void Write(const fs::path& Folder, const std::string& Name, const TBytes& Bytes) {
  fs::create_directories(Folder);
  sample::WriteFile((Folder / Name).string(), Bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  try {
    const fs::path Out = argv[1];
    const fs::path Sample = Out / "sample";
    sample::WriteSamplePlayer(Sample.string());
    const fs::path Md3 = Sample / "md3";

    const fs::path Model = Out / "model";
    Write(Model, "head.md3", ReadFile(Md3 / "head.md3"));
    for (const char* Part : {"lower", "upper"}) {
      const TBytes File = ReadFile(Md3 / (std::string(Part) + ".md3"));
      Write(Model, std::string(Part) + "-2.md3", TrimFrames(File, 2));
      Write(Model, std::string(Part) + "-5.md3", TrimFrames(File, 5));
    }
    sample::TMD3Layout Two = TwoFrameModel();
    Write(Model, "two-frames.md3", sample::EncodeMD3(Two));
    Two.Ident = "idp3";
    Two.Meshes.resize(1);
    Write(Model, "lower-case.md3", sample::EncodeMD3(Two));
    sample::TMD3Layout Bare;
    Write(Model, "bare.md3", sample::EncodeMD3(Bare));

    const fs::path Skin = Out / "skin";
    for (const char* Name : {"lower_default.skin", "upper_default.skin", "head_default.skin"})
      Write(Skin, Name, ReadFile(Md3 / Name));
    Write(Out / "animations", "animation.cfg", ReadFile(Md3 / "animation.cfg"));

    const fs::path Bmp = Out / "bmp";
    const TPicture Small = Picture(7, 5);
    const std::uint32_t Masks4444[4] = {0x0F00, 0x00F0, 0x000F, 0xF000};
    const std::uint32_t Masks8888[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (int Bits : {1, 4, 8, 16, 24, 32}) Write(Bmp, std::to_string(Bits) + "-bit.bmp", EncodeBMP(Small, Bits));
    Write(Bmp, "top-down.bmp", EncodeBMP(Small, 24, true));
    Write(Bmp, "4444-bit-fields.bmp", EncodeBMP(Small, 16, false, Masks4444));
    Write(Bmp, "4444-v4-header.bmp", EncodeBMP(Small, 16, false, Masks4444, 108));
    Write(Bmp, "8888-v5-header.bmp", EncodeBMP(Small, 32, true, Masks8888, 124));
    Write(Bmp, "8-bit-v5-header.bmp", EncodeBMP(Small, 8, false, nullptr, 124));

    const fs::path Tga = Out / "tga";
    const TBytes Alpha(std::size_t(Small.Width) * Small.Height, 128);
    Write(Tga, "24-bit.tga", sample::EncodeTGA(Small));
    Write(Tga, "32-bit.tga", sample::EncodeTGA(Small, &Alpha));
    Write(Tga, "run-length.tga", EncodeRunLengthTGA(Picture(16, 4)));
    Write(Tga, "colour-mapped.tga", EncodeColourMappedTGA(Small));
    Write(Tga, "visor.tga", ReadFile(Md3 / "visor.tga"));

    const fs::path Jpeg = Out / "jpeg";
    Write(Jpeg, "baseline.jpg", sample::EncodeJPEG(Picture(16, 16)));
    Write(Jpeg, "grey.jpg", sample::EncodeJPEG(Picture(9, 7), 60, true));
    Write(Jpeg, "progressive.jpg", EncodeJPEGVariant(Picture(24, 16), true, 0, false));
    Write(Jpeg, "restart.jpg", EncodeJPEGVariant(Picture(16, 32), false, 1, true));
    Write(Jpeg, "legs.jpg", ReadFile(Md3 / "legs.jpg"));

    const fs::path Png = Out / "png";
    const TPicture Tiny = Picture(6, 5);
    Write(Png, "rgb.png", EncodePNG(Tiny, PNG_COLOR_TYPE_RGB, 8, false));
    Write(Png, "rgba.png", EncodePNG(Tiny, PNG_COLOR_TYPE_RGB_ALPHA, 8, false));
    Write(Png, "rgb16-interlaced.png", EncodePNG(Tiny, PNG_COLOR_TYPE_RGB, 16, true));
    Write(Png, "grey.png", EncodePNG(Tiny, PNG_COLOR_TYPE_GRAY, 8, false));
    Write(Png, "grey2.png", EncodePNG(Tiny, PNG_COLOR_TYPE_GRAY, 2, false));
    Write(Png, "grey-alpha.png", EncodePNG(Tiny, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true));
    Write(Png, "palette.png", EncodePNG(Tiny, PNG_COLOR_TYPE_PALETTE, 4, false));

    // Small player archives: a whole player but its two big models, stored
    // and deflated, and a patch holding one image in another case.
    const fs::path Archive = Out / "archive";
    std::vector<sample::TZipEntry> Player;
    for (const char* Name : {"head.md3", "head_default.skin", "lower_default.skin", "upper_default.skin",
                             "animation.cfg", "head.jpg", "visor.tga"})
      Player.push_back({std::string("models/players/robot/") + Name, ReadFile(Md3 / Name), 0});
    Player.push_back({"models/players/robot/lower.md3", sample::EncodeMD3(TwoFrameModel()), 0});
    Write(Archive, "player-stored.pk3", sample::EncodeZip(Player));
    for (sample::TZipEntry& E : Player) E.Method = 8;
    Write(Archive, "player-deflated.pk3", sample::EncodeZip(Player));
    Write(Archive, "patch.pk3", sample::EncodeZip({{"Models/Players/Robot/HEAD.JPG", ReadFile(Md3 / "head.jpg")}}));

    fs::remove_all(Sample);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", E.what());
    return 1;
  }
  return 0;
}
