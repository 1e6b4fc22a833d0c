#include "SampleWriters.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>

namespace sample {

TBytes EncodeJPEG(const TPicture& Picture, int Quality, bool Grey) {
  jpeg_compress_struct Info;
  jpeg_error_mgr Errors;
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Buffer, &Size);
  Info.image_width = static_cast<JDIMENSION>(Picture.Width);
  Info.image_height = static_cast<JDIMENSION>(Picture.Height);
  Info.input_components = Grey ? 1 : 3;
  Info.in_color_space = Grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, Quality, TRUE);
  jpeg_start_compress(&Info, TRUE);
  TBytes GreyRow(std::size_t(Picture.Width));
  while (Info.next_scanline < Info.image_height) {
    const std::uint8_t* Source = Picture.RGB.data() + std::size_t(Info.next_scanline) * Picture.Width * 3;
    JSAMPROW Row = const_cast<JSAMPROW>(Source);
    if (Grey) {
      for (int X = 0; X < Picture.Width; ++X) GreyRow[X] = Source[3 * X];
      Row = GreyRow.data();
    }
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  TBytes Result(Buffer, Buffer + Size);
  jpeg_destroy_compress(&Info);
  std::free(Buffer);
  return Result;
}

TBytes EncodeTGA(const TPicture& Picture, const TBytes* Alpha) {
  const int Depth = Alpha ? 32 : 24;
  TBytes Out(18, 0);
  Out[2] = 2;  // uncompressed true-colour
  Out[12] = static_cast<std::uint8_t>(Picture.Width & 0xFF);
  Out[13] = static_cast<std::uint8_t>(Picture.Width >> 8);
  Out[14] = static_cast<std::uint8_t>(Picture.Height & 0xFF);
  Out[15] = static_cast<std::uint8_t>(Picture.Height >> 8);
  Out[16] = static_cast<std::uint8_t>(Depth);
  Out[17] = Alpha ? 8 : 0;  // alpha bits; bottom-left origin
  for (int Y = Picture.Height - 1; Y >= 0; --Y)
    for (int X = 0; X < Picture.Width; ++X) {
      const std::uint8_t* P = Picture.RGB.data() + (std::size_t(Y) * Picture.Width + X) * 3;
      Out.insert(Out.end(), {P[2], P[1], P[0]});
      if (Alpha) Out.push_back((*Alpha)[std::size_t(Y) * Picture.Width + X]);
    }
  return Out;
}

void WriteFile(const std::string& Path, const TBytes& Bytes) {
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F) throw std::runtime_error("cannot write " + Path);
  bool Ok = std::fwrite(Bytes.data(), 1, Bytes.size(), F) == Bytes.size();
  Ok = std::fclose(F) == 0 && Ok;
  if (!Ok) throw std::runtime_error("cannot write " + Path);
}

}  // namespace sample
