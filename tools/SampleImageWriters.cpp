// The picture writers (JPEG, TGA, BMP, PNG) from their layouts or from a TPicture, and the pictures to encode.
#include "SampleWriters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <jpeglib.h>
#include <png.h>
#include <random>
#include <stdexcept>

namespace sample {

namespace {

// The scan script of Options.Scans scans; kept alive by the caller while
// the compressor runs.
std::vector<jpeg_scan_info> ScanScript(int Components, int Scans) {
  std::vector<jpeg_scan_info> Script;
  jpeg_scan_info Dc{};
  // All components share this one DC scan, sent at full precision because Ah and Al stay 0. A
  // progressive script must bring DC data for each component, but AC data may be left out, so the
  // scans below refine component 0 alone.
  Dc.comps_in_scan = Components;
  for (int C = 0; C < Components; ++C) Dc.component_index[C] = C;
  Script.push_back(Dc);
  // Each AC coefficient of component 0 in its own band: a first scan at
  // bit 9, then refinements down to bit 0, ten scans a coefficient.
  for (int K = 1; K <= 63 && static_cast<int>(Script.size()) < Scans; ++K)
    for (int Bit = 9; Bit >= 0 && static_cast<int>(Script.size()) < Scans; --Bit) {
      jpeg_scan_info Ac{};
      Ac.comps_in_scan = 1;
      Ac.component_index[0] = 0;
      Ac.Ss = Ac.Se = K;
      // Ah is the bit the previous scan of this band stopped at, 0 for a first scan. Bit 9 gives
      // Ah 0 and Al 9, bit 8 gives Ah 9 and Al 8; libjpeg refuses a script that skips a step.
      Ac.Ah = Bit == 9 ? 0 : Bit + 1;
      Ac.Al = Bit;
      Script.push_back(Ac);
    }
  // One DC scan and 63 x 10 AC scans make 631 the most that fit; asking for 632 ends up here.
  if (static_cast<int>(Script.size()) < Scans) throw std::runtime_error("too many scans asked for");
  return Script;
}

// Runs one compression from memory to memory. The caller has set the error manager, created Info
// and filled in the input's size and colour space; Settings then chooses the coding, RowOf
// supplies the rows from the top down, and Info is destroyed before returning. RowOf may return a
// pointer into its source or build the row in the scratch Row.
TBytes Compress(jpeg_compress_struct& Info, const std::function<void(std::vector<jpeg_scan_info>&)>& Settings,
                const std::function<const std::uint8_t*(int Y, TBytes& Row)>& RowOf) {
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Buffer, &Size);
  // Info.scan_info may point into this vector, and libjpeg still reads it in jpeg_finish_compress,
  // so it has to outlive that call.
  std::vector<jpeg_scan_info> Script;
  Settings(Script);
  jpeg_start_compress(&Info, TRUE);
  TBytes Row;
  while (Info.next_scanline < Info.image_height) {
    // libjpeg's row type is not const although the compressor only reads the samples, hence the
    // cast.
    JSAMPROW Line = const_cast<JSAMPROW>(RowOf(static_cast<int>(Info.next_scanline), Row));
    jpeg_write_scanlines(&Info, &Line, 1);
  }
  // Buffer and Size get their final values here, as libjpeg may have moved to a larger block while
  // writing, so neither can be used earlier.
  jpeg_finish_compress(&Info);
  TBytes Result(Buffer, Buffer + Size);
  jpeg_destroy_compress(&Info);
  // The block comes from jpeg_mem_dest by malloc, and jpeg_destroy_compress does not release it.
  std::free(Buffer);
  return Result;
}

}  // namespace

TBytes EncodeJPEG(const TPicture& Picture, int Quality, bool Grey) {
  return EncodeJPEG(Picture, TJPEGOptions{.Quality = Quality, .Grey = Grey});
}

TBytes EncodeJPEG(const TPicture& Picture, const TJPEGOptions& Options) {
  jpeg_compress_struct Info;
  jpeg_error_mgr Errors;
  // The standard error manager prints a fatal error and exits the process, so a setting libjpeg
  // rejects does not come back as an exception.
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  Info.image_width = static_cast<JDIMENSION>(Picture.Width);
  Info.image_height = static_cast<JDIMENSION>(Picture.Height);
  Info.input_components = Options.Grey ? 1 : 3;
  Info.in_color_space = Options.Grey ? JCS_GRAYSCALE : JCS_RGB;
  return Compress(
      Info,
      [&](std::vector<jpeg_scan_info>& Script) {
        // The defaults depend on in_color_space and overwrite earlier choices, so they come first.
        // They also set num_components, which the scan script below needs.
        jpeg_set_defaults(&Info);
        jpeg_set_quality(&Info, Options.Quality, TRUE);
        Info.arith_code = Options.Arithmetic ? TRUE : FALSE;
        // An explicit number of scans wins over Progressive, which is then ignored.
        if (Options.Scans > 0) {
          Script = ScanScript(Info.num_components, Options.Scans);
          Info.scan_info = Script.data();
          Info.num_scans = static_cast<int>(Script.size());
          // Huffman coding of progressive scans needs tables made from the picture's own
          // statistics; arithmetic coding has no such tables.
          Info.optimize_coding = Options.Arithmetic ? FALSE : TRUE;
        } else if (Options.Progressive) {
          jpeg_simple_progression(&Info);
        }
        Info.restart_in_rows = Options.RestartRows;
        // For colour the default samples luma 2 x 2 against chroma 1 x 1, which halves the chroma
        // both ways. With luma at 1 x 1 all components keep the full resolution.
        if (Options.FullChroma) Info.comp_info[0].h_samp_factor = Info.comp_info[0].v_samp_factor = 1;
      },
      [&](int Y, TBytes& Row) -> const std::uint8_t* {
        const std::uint8_t* Source = Picture.RGB.data() + std::size_t(Y) * Picture.Width * 3;
        if (!Options.Grey) return Source;
        Row.resize(std::size_t(Picture.Width));
        // Grey is the red channel as it stands, not a weighted brightness: (200, 60, 40) becomes
        // 200.
        for (int X = 0; X < Picture.Width; ++X) Row[X] = Source[3 * X];
        return Row.data();
      });
}

// CMYK holds four bytes a pixel, rows from the top without padding. The bytes go to libjpeg as
// they are, with no inversion; for YCCK libjpeg does the conversion itself.
TBytes EncodeCMYKJPEG(int Width, int Height, const TBytes& CMYK, bool YCCK, int Quality) {
  jpeg_compress_struct Info;
  jpeg_error_mgr Errors;
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  Info.image_width = static_cast<JDIMENSION>(Width);
  Info.image_height = static_cast<JDIMENSION>(Height);
  Info.input_components = 4;
  Info.in_color_space = JCS_CMYK;
  return Compress(
      Info,
      [&](std::vector<jpeg_scan_info>&) {
        jpeg_set_defaults(&Info);
        // This has to follow jpeg_set_defaults, which picks a colour space of its own.
        jpeg_set_colorspace(&Info, YCCK ? JCS_YCCK : JCS_CMYK);  // writes the Adobe marker
        jpeg_set_quality(&Info, Quality, TRUE);
      },
      [&](int Y, TBytes&) { return CMYK.data() + std::size_t(Y) * Width * 4; });
}

TBytes EncodeTGA(const TPicture& Picture, const TBytes* Alpha) { return EncodeTGA(Picture, Alpha, TTGAOptions{}); }

// Writes the header through the layout overload, gathers the pixels in file order, then appends
// them plain or packed. Alpha, when given, has one byte a pixel in the picture's own top-down
// order, and is ignored for grey.
TBytes EncodeTGA(const TPicture& Picture, const TBytes* Alpha, const TTGAOptions& Options) {
  if (Options.Grey) Alpha = nullptr;
  const int Depth = Options.Grey ? 8 : Alpha ? 32 : 24;
  const std::size_t PixelSize = std::size_t(Depth / 8);
  // Types 2 and 3 are plain colour and grey, and adding 8 makes them run-length coded, 10 and 11.
  // The descriptor's low bits count the alpha bits: alpha with the top row first gives 0x28.
  TBytes Out = EncodeTGA(TTGALayout{
      .Type = static_cast<std::uint8_t>((Options.Grey ? 3 : 2) + (Options.RunLength ? 8 : 0)),
      .Width = static_cast<std::uint16_t>(Picture.Width),
      .Height = static_cast<std::uint16_t>(Picture.Height),
      .Depth = static_cast<std::uint8_t>(Depth),
      .Descriptor = static_cast<std::uint8_t>((Alpha ? 8 : 0) | (Options.TopFirst ? 0x20 : 0) |
                                              (Options.RightToLeft ? 0x10 : 0))});
  // The pixels in the order the file stores them.
  TBytes Stored;
  for (int Row = 0; Row < Picture.Height; ++Row) {
    const int Y = Options.TopFirst ? Row : Picture.Height - 1 - Row;
    for (int Column = 0; Column < Picture.Width; ++Column) {
      const int X = Options.RightToLeft ? Picture.Width - 1 - Column : Column;
      const std::uint8_t* P = Picture.RGB.data() + (std::size_t(Y) * Picture.Width + X) * 3;
      if (Options.Grey) {
        Stored.push_back(P[0]);
        continue;
      }
      // TGA stores blue first, with alpha after red.
      Stored.insert(Stored.end(), {P[2], P[1], P[0]});
      if (Alpha) Stored.push_back((*Alpha)[std::size_t(Y) * Picture.Width + X]);
    }
  }
  if (!Options.RunLength) {
    Out.insert(Out.end(), Stored.begin(), Stored.end());
    return Out;
  }
  // Greedy packets over the whole pixel sequence, across row ends: a run of
  // two or more equal pixels becomes a run packet, the rest raw packets.
  const std::size_t Count = Stored.size() / PixelSize;
  // Compares whole pixels, not bytes; both indices must be below Count.
  auto Same = [&](std::size_t A, std::size_t B) {
    return std::equal(Stored.begin() + A * PixelSize, Stored.begin() + (A + 1) * PixelSize, Stored.begin() + B * PixelSize);
  };
  std::size_t I = 0;
  while (I < Count) {
    // A packet's count has seven bits and is stored less one, so 128 pixels is the limit. A run of
    // 300 becomes 128, 128 and 44, with headers 0xFF, 0xFF and 0xAB.
    std::size_t Run = 1;
    while (I + Run < Count && Run < 128 && Same(I, I + Run)) ++Run;
    if (Run >= 2) {
      Out.push_back(static_cast<std::uint8_t>(0x80 | (Run - 1)));
      Out.insert(Out.end(), Stored.begin() + I * PixelSize, Stored.begin() + (I + 1) * PixelSize);
      I += Run;
      continue;
    }
    std::size_t Raw = 1;
    while (I + Raw < Count && Raw < 128 && !(I + Raw + 1 < Count && Same(I + Raw, I + Raw + 1))) ++Raw;
    Out.push_back(static_cast<std::uint8_t>(Raw - 1));
    Out.insert(Out.end(), Stored.begin() + I * PixelSize, Stored.begin() + (I + Raw) * PixelSize);
    I += Raw;
  }
  return Out;
}

// Writes the fields as given without checking them against each other or against Data, so a layout
// can describe an inconsistent file. Data must hold the colour map, if any, followed by the
// pixels.
TBytes EncodeTGA(const TTGALayout& L) {
  TBytes Out(18 + std::size_t(L.IdLength), 0xAB);
  // The 0xAB filler is meant for the ID field alone; clearing the header also leaves the origin,
  // bytes 8 to 11, at zero.
  std::fill_n(Out.begin(), 18, 0);
  Out[0] = L.IdLength;
  Out[1] = L.MapType;
  Out[2] = L.Type;
  PutUInt16(Out, 3, L.MapFirst);
  PutUInt16(Out, 5, L.MapLength);
  Out[7] = L.MapDepth;
  PutUInt16(Out, 12, L.Width);
  PutUInt16(Out, 14, L.Height);
  Out[16] = L.Depth;
  Out[17] = L.Descriptor;
  Out.insert(Out.end(), L.Data.begin(), L.Data.end());
  return Out;
}

// The index is the red channel's upper four bits, and the map is made up, so decoding yields the
// map's colours, not the picture's. Red 200 gives index 12, stored as blue 192, green 80, red 63.
TBytes EncodeColourMappedTGA(const TPicture& Picture) {
  TTGALayout L{.MapType = 1, .Type = 1, .MapLength = 16, .MapDepth = 24,
               .Width = static_cast<std::uint16_t>(Picture.Width), .Height = static_cast<std::uint16_t>(Picture.Height),
               .Depth = 8};
  for (int I = 0; I < 16; ++I) L.Data.insert(L.Data.end(), {static_cast<std::uint8_t>(I * 16), 80, static_cast<std::uint8_t>(255 - I * 16)});
  for (int Y = Picture.Height - 1; Y >= 0; --Y)
    for (int X = 0; X < Picture.Width; ++X)
      L.Data.push_back(static_cast<std::uint8_t>(Picture.RGB[(std::size_t(Y) * Picture.Width + X) * 3] >> 4));
  return EncodeTGA(L);
}

TBytes EncodeBMP(const TBMPLayout& S) {
  // At least 54 bytes are reserved, so the fixed field offsets below stay inside the buffer even
  // when HeaderSize is smaller.
  TBytes B(14 + std::max<std::uint32_t>(S.HeaderSize, 40), 0);
  B[0] = 'B';
  B[1] = 'M';
  PutUInt32(B, 14, S.HeaderSize);
  PutUInt32(B, 18, static_cast<std::uint32_t>(S.Width));
  // A negative height, which marks rows stored from the top, is kept as two's complement: -2
  // becomes 0xFFFFFFFE.
  PutUInt32(B, 22, static_cast<std::uint32_t>(S.Height));
  PutUInt16(B, 26, 1);
  PutUInt16(B, 28, S.Bits);
  PutUInt32(B, 30, S.Compression);
  PutUInt32(B, 34, S.SizeField);
  PutUInt32(B, 46, S.ColoursUsed);
  if (!S.Masks.empty()) {
    // After a 40-byte header the masks lengthen the file, three of them to 66 bytes; in a longer
    // header they fall inside the space already there.
    if (B.size() < 54 + 4 * S.Masks.size()) B.resize(54 + 4 * S.Masks.size());
    for (std::size_t I = 0; I < S.Masks.size(); ++I) PutUInt32(B, 54 + 4 * I, S.Masks[I]);
  }
  for (const auto& E : S.Table) B.insert(B.end(), E.begin(), E.end());
  // The pixel offset is the size reached before the pixels are added, 54 + 1024 = 1078 for a
  // 40-byte header with 256 colours. The file size can be filled in only after them.
  PutUInt32(B, 10, static_cast<std::uint32_t>(B.size()));
  B.insert(B.end(), S.Pixels.begin(), S.Pixels.end());
  PutUInt32(B, 2, static_cast<std::uint32_t>(B.size()));
  return B;
}

TBytes EncodeBMP(const TPicture& Picture, bool TopDown) {
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in 16.
  const std::size_t Stride = (std::size_t(Picture.Width) * 3 + 3) / 4 * 4;
  TBMPLayout L{.Width = Picture.Width, .Height = TopDown ? -Picture.Height : Picture.Height};
  for (int Row = 0; Row < Picture.Height; ++Row) {
    const int Y = TopDown ? Row : Picture.Height - 1 - Row;
    const std::size_t Start = L.Pixels.size();
    for (int X = 0; X < Picture.Width; ++X) {
      const std::uint8_t* P = Picture.RGB.data() + (std::size_t(Y) * Picture.Width + X) * 3;
      L.Pixels.insert(L.Pixels.end(), {P[2], P[1], P[0]});
    }
    L.Pixels.resize(Start + Stride, 0);
  }
  return EncodeBMP(L);
}

TBytes EncodeBMP8(const TPicture& Picture) {
  const std::size_t Stride = (std::size_t(Picture.Width) + 3) / 4 * 4;
  TBMPLayout L{.Width = Picture.Width, .Height = Picture.Height, .Bits = 8,
               .SizeField = static_cast<std::uint32_t>(Stride * std::size_t(Picture.Height)), .ColoursUsed = 256};
  // 252 colours of 6 x 7 x 6 levels, four unused.
  L.Table.resize(256, {0, 0, 0, 0});
  // The index is red * 42 + green * 6 + blue, taken apart here with blue first as the table wants
  // it. The encoding loop below must use the same weights.
  for (int I = 0; I < 252; ++I)
    L.Table[std::size_t(I)] = {static_cast<std::uint8_t>(I % 6 * 51), static_cast<std::uint8_t>(I / 6 % 7 * 42),
                               static_cast<std::uint8_t>(I / 42 * 51), 0};
  L.Pixels.resize(Stride * std::size_t(Picture.Height), 0);
  for (int Y = 0; Y < Picture.Height; ++Y) {
    std::uint8_t* Row = &L.Pixels[std::size_t(Picture.Height - 1 - Y) * Stride];
    for (int X = 0; X < Picture.Width; ++X) {
      const std::uint8_t* C = &Picture.RGB[(std::size_t(Y) * Picture.Width + X) * 3];
      // Each channel is rounded to its nearest level. (200, 60, 40) gives levels 4, 1 and 1, so
      // index 175, which the table shows as (204, 42, 51). The highest index is 251.
      Row[X] = static_cast<std::uint8_t>((C[0] * 5 + 127) / 255 * 42 + (C[1] * 6 + 127) / 255 * 6 +
                                         (C[2] * 5 + 127) / 255);
    }
  }
  return EncodeBMP(L);
}

TBytes EncodeBMP(const TPicture& P, const TBMPOptions& O) {
  const int Bits = O.Bits;
  const bool Masked = !O.Masks.empty();
  const int Colours = Bits <= 8 ? 1 << Bits : 0;
  // Bits are rounded up to whole 32-bit words: 33 pixels of 1 bit take 8 bytes.
  const std::size_t Stride = ((std::size_t(P.Width) * Bits + 31) / 32) * 4;
  TBMPLayout L{.HeaderSize = O.HeaderSize, .Width = P.Width, .Height = O.TopDown ? -P.Height : P.Height,
               .Bits = static_cast<std::uint16_t>(Bits), .Compression = Masked ? 3u : 0u,
               .SizeField = static_cast<std::uint32_t>(Stride * std::size_t(P.Height)),
               .ColoursUsed = static_cast<std::uint32_t>(Colours)};
  // Inside a version 4 or 5 header the four masks, then the colour space
  // "sRGB"; after a 40-byte header red, green and blue.
  if (O.HeaderSize > 40) {
    L.Masks = O.Masks;
    // Padding or cutting to four masks puts the colour space that follows at its fixed offset, 54
    // + 16 = 70.
    L.Masks.resize(4, 0);
    L.Masks.push_back(0x73524742);
  } else if (Masked) {
    // A fourth mask is dropped, since this header form has room for three before the pixels.
    L.Masks.assign(O.Masks.begin(), O.Masks.begin() + std::min<std::size_t>(3, O.Masks.size()));
  }
  for (int I = 0; I < Colours; ++I) {  // a grey ramp with a blue tint
    const auto G = static_cast<std::uint8_t>(I * 255 / std::max(1, Colours - 1));
    L.Table.push_back({static_cast<std::uint8_t>(255 - G / 2), G, G, 0});
  }
  for (int Row = 0; Row < P.Height; ++Row) {
    const int Y = O.TopDown ? Row : P.Height - 1 - Row;
    TBytes Line(Stride, 0);
    for (int X = 0; X < P.Width; ++X) {
      const std::uint8_t* Px = P.RGB.data() + (std::size_t(Y) * P.Width + X) * 3;
      // The mean brightness scaled to the table's size: (200, 60, 40) has mean 100, so index 6 of
      // 16. Above 8 bits there is no table and the value goes unused.
      const unsigned Index = (Px[0] + Px[1] + Px[2]) / 3 * static_cast<unsigned>(std::max(Colours, 1)) / 256;
      switch (Bits) {
        // The leftmost pixel takes the highest bit, and with 4 bits the upper half of the byte.
        case 1: Line[X / 8] |= static_cast<std::uint8_t>((Index & 1) << (7 - X % 8)); break;
        case 4: Line[X / 2] |= static_cast<std::uint8_t>(X % 2 == 0 ? Index << 4 : Index); break;
        case 8: Line[X] = static_cast<std::uint8_t>(Index); break;
        // The masked form packs 4 bits a channel whatever O.Masks says, so the masks must be
        // 0x0F00, 0x00F0 and 0x000F for the colours to read back. The top four bits alternate
        // between 7 and 15 by column. Unmasked pixels are 5-5-5: (200, 60, 40) becomes 0x64E5.
        case 16: {
          const std::uint16_t W =
              Masked ? static_cast<std::uint16_t>((Px[0] >> 4) << 8 | (Px[1] >> 4) << 4 | Px[2] >> 4 | (X % 2 ? 0xF000 : 0x7000))
                     : static_cast<std::uint16_t>((Px[0] >> 3) << 10 | (Px[1] >> 3) << 5 | Px[2] >> 3);
          PutUInt16(Line, 2 * std::size_t(X), W);
          break;
        }
        case 24: Line[3 * X] = Px[2], Line[3 * X + 1] = Px[1], Line[3 * X + 2] = Px[0]; break;
        case 32:
          Line[4 * X] = Px[2], Line[4 * X + 1] = Px[1], Line[4 * X + 2] = Px[0];
          // The masked fourth byte varies by column and wraps at 256, so column 7 gets 280 - 256 =
          // 24.
          Line[4 * X + 3] = static_cast<std::uint8_t>(Masked ? X * 40 : 255);
          break;
        default: break;
      }
    }
    L.Pixels.insert(L.Pixels.end(), Line.begin(), Line.end());
  }
  return EncodeBMP(L);
}

namespace {

// Appends each piece libpng produces to the TBytes registered with png_set_write_fn.
void PNGWriteBytes(png_structp Png, png_bytep Data, png_size_t Size) {
  auto* Out = static_cast<TBytes*>(png_get_io_ptr(Png));
  Out->insert(Out->end(), Data, Data + Size);
}
// Does nothing, but has to be passed: given a null flush function, libpng falls back to one that
// treats the output pointer as a FILE.
void PNGFlush(png_structp) {}

}  // namespace

// Rows must hold Height entries, each long enough for the width, colour type and depth, because
// libpng reads that much through bare pointers.
TBytes EncodePNG(const TPNGLayout& S) {
  TBytes Out;
  // libpng wants pointers to writable rows, so it gets a copy, which must not be resized once
  // Pointers is filled.
  std::vector<TBytes> Rows = S.Rows;
  std::vector<png_bytep> Pointers;
  for (TBytes& R : Rows) Pointers.push_back(R.data());
  std::vector<png_color> Palette;
  for (const auto& C : S.Palette) Palette.push_back({C[0], C[1], C[2]});
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  if (!Info) {
    png_destroy_write_struct(&Png, nullptr);
    throw std::runtime_error("libpng cannot start a file");
  }
  // A libpng error jumps back here and becomes an exception. The vectors are all built before this
  // point, so the jump skips no destructor.
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    throw std::runtime_error("libpng could not write the layout");
  }
  png_set_write_fn(Png, &Out, PNGWriteBytes, PNGFlush);
  png_set_IHDR(Png, Info, S.Width, S.Height, S.BitDepth, S.ColourType,
               S.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!Palette.empty()) png_set_PLTE(Png, Info, Palette.data(), static_cast<int>(Palette.size()));
  if (!S.Transparency.empty())
    png_set_tRNS(Png, Info, S.Transparency.data(), static_cast<int>(S.Transparency.size()), nullptr);
  png_write_info(Png, Info);
  // With Adam7 libpng makes the seven passes itself from the same full rows.
  png_write_image(Png, Pointers.data());
  png_write_end(Png, Info);
  png_destroy_write_struct(&Png, &Info);
  return Out;
}

TBytes EncodePNG(const TPicture& P, int ColourType, int Depth, bool Interlaced) {
  TPNGLayout L{.Width = static_cast<std::uint32_t>(P.Width), .Height = static_cast<std::uint32_t>(P.Height),
               .ColourType = ColourType, .BitDepth = Depth, .Interlaced = Interlaced};
  if (ColourType == PNG_COLOR_TYPE_PALETTE) {
    for (int I = 0; I < 16; ++I) L.Palette.push_back({static_cast<std::uint8_t>(I * 16), static_cast<std::uint8_t>(255 - I * 16), 100});
    // Only the first four palette entries get an alpha; a PNG reader takes the rest as opaque.
    L.Transparency = {0, 64, 128, 192};
  }
  const int Channels = ColourType == PNG_COLOR_TYPE_RGB         ? 3
                       : ColourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : ColourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
  const std::size_t BytesPerSample = Depth == 16 ? 2 : 1;
  // Bits are rounded up to whole bytes: 5 pixels of 1 bit take one byte. The zero fill matters
  // because small samples are ORed in.
  L.Rows.assign(std::size_t(P.Height), TBytes((std::size_t(P.Width) * Channels * Depth + 7) / 8, 0));
  for (int Y = 0; Y < P.Height; ++Y)
    for (int X = 0; X < P.Width; ++X) {
      const std::uint8_t* Px = P.RGB.data() + (std::size_t(Y) * P.Width + X) * 3;
      const std::uint8_t Values[4] = {Px[0], Px[1], Px[2], static_cast<std::uint8_t>(X * 40)};
      std::uint8_t Samples[4];
      if (ColourType == PNG_COLOR_TYPE_GRAY) Samples[0] = Px[0];
      else if (ColourType == PNG_COLOR_TYPE_GRAY_ALPHA) Samples[0] = Px[0], Samples[1] = Values[3];
      else std::memcpy(Samples, Values, 4);
      if (ColourType == PNG_COLOR_TYPE_PALETTE || Depth < 8) {
        const unsigned Max = (1u << Depth) - 1;
        // Palette pictures use red's upper four bits, so 200 gives 12, while grey scales red to
        // the depth, so 200 at 4 bits gives 200 * 15 / 255 = 11.
        const unsigned Index = ColourType == PNG_COLOR_TYPE_PALETTE ? (Px[0] >> 4) & Max : Px[0] * Max / 255u;
        const std::size_t Bit = std::size_t(X) * Depth;
        // Earlier pixels take the higher bits: at depth 4, column 1 starts at bit 4 and is shifted
        // by 0.
        L.Rows[Y][Bit / 8] |= static_cast<std::uint8_t>(Index << (8 - Depth - Bit % 8));
        continue;
      }
      // At 16 bits the same byte is written twice, which scales exactly: 200 becomes 0xC8C8, or
      // 200 * 257.
      for (int C = 0; C < Channels; ++C)
        for (std::size_t K = 0; K < BytesPerSample; ++K)
          L.Rows[Y][(std::size_t(X) * Channels + C) * BytesPerSample + K] = Samples[C];
    }
  return EncodePNG(L);
}

TPicture GradientPicture(int Width, int Height) {
  TPicture P{Width, Height, TBytes(std::size_t(Width) * Height * 3)};
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      std::uint8_t* Px = P.At(X, Y);
      // The divisor is held at 1 or more, so a picture one pixel wide or high does not divide by
      // zero.
      Px[0] = static_cast<std::uint8_t>(X * 255 / std::max(1, Width - 1));
      Px[1] = static_cast<std::uint8_t>(Y * 255 / std::max(1, Height - 1));
      // The product wraps at 256, giving blue sharp jumps beside the smooth red and green: X 5 and
      // Y 2 give 7 * 37 = 259, stored as 3.
      Px[2] = static_cast<std::uint8_t>((X ^ Y) * 37);
    }
  return P;
}

TPicture TiledPicture(int Width, int Height) {
  TPicture P{Width, Height, TBytes(std::size_t(Width) * Height * 3)};
  // The fixed seed and the generator's standard sequence repeat the same noise on each run.
  // Numbers are drawn in detail tiles alone, so changing the loop order or tile layout changes the
  // picture.
  std::mt19937 Noise(12345);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      std::uint8_t* C = P.At(X, Y);
      // Tiles of 32 x 32 pixels repeat along diagonals: X 100 and Y 40 give (3 + 1) % 4 = 0, a
      // flat one.
      const int Tile = (X / 32 + Y / 32) % 4;
      if (Tile == 0) {  // flat
        C[0] = 200, C[1] = 60, C[2] = 40;
      } else if (Tile == 1) {  // flat, another colour
        C[0] = 30, C[1] = 90, C[2] = 180;
      } else if (Tile == 2) {  // smooth
        C[0] = static_cast<std::uint8_t>(X * 255 / Width);
        C[1] = static_cast<std::uint8_t>(Y * 255 / Height);
        C[2] = 128;
      } else {  // detail
        // One draw serves all three channels from separate bits, each landing between 96 and 159.
        const std::uint32_t R = Noise();
        C[0] = static_cast<std::uint8_t>(96 + (R & 63));
        C[1] = static_cast<std::uint8_t>(96 + ((R >> 8) & 63));
        C[2] = static_cast<std::uint8_t>(96 + ((R >> 16) & 63));
      }
    }
  return P;
}

}  // namespace sample
