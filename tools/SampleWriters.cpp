#include "SampleWriters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <jpeglib.h>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace sample {

namespace {

// The scan script of Options.Scans scans; kept alive by the caller while
// the compressor runs.
std::vector<jpeg_scan_info> ScanScript(int Components, int Scans) {
  std::vector<jpeg_scan_info> Script;
  jpeg_scan_info Dc{};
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
      Ac.Ah = Bit == 9 ? 0 : Bit + 1;
      Ac.Al = Bit;
      Script.push_back(Ac);
    }
  if (static_cast<int>(Script.size()) < Scans) throw std::runtime_error("too many scans asked for");
  return Script;
}

TBytes Compress(jpeg_compress_struct& Info, const std::function<void(std::vector<jpeg_scan_info>&)>& Settings,
                const std::function<const std::uint8_t*(int Y, TBytes& Row)>& RowOf) {
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Buffer, &Size);
  std::vector<jpeg_scan_info> Script;
  Settings(Script);
  jpeg_start_compress(&Info, TRUE);
  TBytes Row;
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Line = const_cast<JSAMPROW>(RowOf(static_cast<int>(Info.next_scanline), Row));
    jpeg_write_scanlines(&Info, &Line, 1);
  }
  jpeg_finish_compress(&Info);
  TBytes Result(Buffer, Buffer + Size);
  jpeg_destroy_compress(&Info);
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
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  Info.image_width = static_cast<JDIMENSION>(Picture.Width);
  Info.image_height = static_cast<JDIMENSION>(Picture.Height);
  Info.input_components = Options.Grey ? 1 : 3;
  Info.in_color_space = Options.Grey ? JCS_GRAYSCALE : JCS_RGB;
  return Compress(
      Info,
      [&](std::vector<jpeg_scan_info>& Script) {
        jpeg_set_defaults(&Info);
        jpeg_set_quality(&Info, Options.Quality, TRUE);
        Info.arith_code = Options.Arithmetic ? TRUE : FALSE;
        if (Options.Scans > 0) {
          Script = ScanScript(Info.num_components, Options.Scans);
          Info.scan_info = Script.data();
          Info.num_scans = static_cast<int>(Script.size());
          Info.optimize_coding = Options.Arithmetic ? FALSE : TRUE;
        } else if (Options.Progressive) {
          jpeg_simple_progression(&Info);
        }
      },
      [&](int Y, TBytes& Row) -> const std::uint8_t* {
        const std::uint8_t* Source = Picture.RGB.data() + std::size_t(Y) * Picture.Width * 3;
        if (!Options.Grey) return Source;
        Row.resize(std::size_t(Picture.Width));
        for (int X = 0; X < Picture.Width; ++X) Row[X] = Source[3 * X];
        return Row.data();
      });
}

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
        jpeg_set_colorspace(&Info, YCCK ? JCS_YCCK : JCS_CMYK);  // writes the Adobe marker
        jpeg_set_quality(&Info, Quality, TRUE);
      },
      [&](int Y, TBytes&) { return CMYK.data() + std::size_t(Y) * Width * 4; });
}

TBytes EncodeTGA(const TPicture& Picture, const TBytes* Alpha) { return EncodeTGA(Picture, Alpha, TTGAOptions{}); }

TBytes EncodeTGA(const TPicture& Picture, const TBytes* Alpha, const TTGAOptions& Options) {
  if (Options.Grey) Alpha = nullptr;
  const int Depth = Options.Grey ? 8 : Alpha ? 32 : 24;
  const std::size_t PixelSize = std::size_t(Depth / 8);
  TBytes Out(18, 0);
  Out[2] = static_cast<std::uint8_t>((Options.Grey ? 3 : 2) + (Options.RunLength ? 8 : 0));
  Out[12] = static_cast<std::uint8_t>(Picture.Width & 0xFF);
  Out[13] = static_cast<std::uint8_t>(Picture.Width >> 8);
  Out[14] = static_cast<std::uint8_t>(Picture.Height & 0xFF);
  Out[15] = static_cast<std::uint8_t>(Picture.Height >> 8);
  Out[16] = static_cast<std::uint8_t>(Depth);
  Out[17] = static_cast<std::uint8_t>((Alpha ? 8 : 0) | (Options.TopFirst ? 0x20 : 0) | (Options.RightToLeft ? 0x10 : 0));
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
  auto Same = [&](std::size_t A, std::size_t B) {
    return std::equal(Stored.begin() + A * PixelSize, Stored.begin() + (A + 1) * PixelSize, Stored.begin() + B * PixelSize);
  };
  std::size_t I = 0;
  while (I < Count) {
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

TBytes EncodeBMP(const TPicture& Picture, bool TopDown) {
  const std::size_t Stride = (std::size_t(Picture.Width) * 3 + 3) / 4 * 4;
  TBytes Out(54, 0);
  Out[0] = 'B';
  Out[1] = 'M';
  PutInt32(Out, 10, 54);
  PutInt32(Out, 14, 40);
  PutInt32(Out, 18, Picture.Width);
  PutInt32(Out, 22, TopDown ? -Picture.Height : Picture.Height);
  Out[26] = 1;
  Out[28] = 24;
  for (int Row = 0; Row < Picture.Height; ++Row) {
    const int Y = TopDown ? Row : Picture.Height - 1 - Row;
    const std::size_t Start = Out.size();
    for (int X = 0; X < Picture.Width; ++X) {
      const std::uint8_t* P = Picture.RGB.data() + (std::size_t(Y) * Picture.Width + X) * 3;
      Out.insert(Out.end(), {P[2], P[1], P[0]});
    }
    Out.resize(Start + Stride, 0);
  }
  PutInt32(Out, 2, static_cast<std::int32_t>(Out.size()));
  return Out;
}

TBytes EncodeBMP8(const TPicture& Picture) {
  const std::size_t Stride = (std::size_t(Picture.Width) + 3) / 4 * 4;
  const std::size_t Header = 14 + 40 + 256 * 4;
  TBytes Out(Header + Stride * std::size_t(Picture.Height), 0);
  Out[0] = 'B';
  Out[1] = 'M';
  PutInt32(Out, 2, static_cast<std::int32_t>(Out.size()));
  PutInt32(Out, 10, static_cast<std::int32_t>(Header));
  PutInt32(Out, 14, 40);
  PutInt32(Out, 18, Picture.Width);
  PutInt32(Out, 22, Picture.Height);
  Out[26] = 1;
  Out[28] = 8;
  PutInt32(Out, 34, static_cast<std::int32_t>(Stride * std::size_t(Picture.Height)));
  PutInt32(Out, 46, 256);
  // Palette entries are blue, green, red, reserved.
  for (int I = 0; I < 252; ++I) {
    std::uint8_t* E = &Out[54 + std::size_t(I) * 4];
    E[2] = static_cast<std::uint8_t>(I / 42 * 51);
    E[1] = static_cast<std::uint8_t>(I / 6 % 7 * 42);
    E[0] = static_cast<std::uint8_t>(I % 6 * 51);
  }
  for (int Y = 0; Y < Picture.Height; ++Y) {
    std::uint8_t* Row = &Out[Header + std::size_t(Picture.Height - 1 - Y) * Stride];
    for (int X = 0; X < Picture.Width; ++X) {
      const std::uint8_t* C = &Picture.RGB[(std::size_t(Y) * Picture.Width + X) * 3];
      Row[X] = static_cast<std::uint8_t>((C[0] * 5 + 127) / 255 * 42 + (C[1] * 6 + 127) / 255 * 6 +
                                         (C[2] * 5 + 127) / 255);
    }
  }
  return Out;
}

void WriteFile(const std::string& Path, const TBytes& Bytes) {
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F) throw std::runtime_error("cannot write " + Path);
  // An empty vector's data() may be null, which fwrite must not be given.
  bool Ok = Bytes.empty() || std::fwrite(Bytes.data(), 1, Bytes.size(), F) == Bytes.size();
  Ok = std::fclose(F) == 0 && Ok;
  if (!Ok) throw std::runtime_error("cannot write " + Path);
}

TBytes EncodeZip(const std::vector<TZipEntry>& Entries) {
  auto Fail = [](const std::string& What, const std::string& Reason) {
    throw std::runtime_error("zip writer: " + What + " (" + Reason + ")");
  };
  auto Reason = [](zip_error_t& Error) {
    std::string Text = zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return Text;
  };
  zip_error_t Error;
  zip_error_init(&Error);
  // The buffer source holds the archive once it is closed; kept past
  // zip_close so that its bytes can be read back.
  std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> Buffer(zip_source_buffer_create(nullptr, 0, 0, &Error),
                                                                zip_source_free);
  if (!Buffer) Fail("no buffer", Reason(Error));
  zip_source_keep(Buffer.get());
  zip_t* Zip = zip_open_from_source(Buffer.get(), ZIP_TRUNCATE, &Error);
  if (!Zip) {
    zip_source_free(Buffer.get());  // the reference zip_open_from_source did not take
    Fail("cannot open", Reason(Error));
  }
  zip_error_fini(&Error);
  auto Abandon = [&](const std::string& What) {
    const std::string Why = zip_strerror(Zip);
    zip_discard(Zip);
    Fail(What, Why);
  };
  for (const TZipEntry& M : Entries) {
    zip_source_t* Data = zip_source_buffer(Zip, M.Bytes.data(), M.Bytes.size(), 0);
    if (!Data) Abandon("cannot add " + M.Name);
    const zip_int64_t Index = zip_file_add(Zip, M.Name.c_str(), Data, ZIP_FL_ENC_RAW);
    if (Index < 0) {
      zip_source_free(Data);
      Abandon("cannot add " + M.Name);
    }
    if (zip_set_file_compression(Zip, static_cast<zip_uint64_t>(Index), M.Method, 0) != 0)
      Abandon("cannot set the method of " + M.Name);
  }
  if (zip_close(Zip) != 0) Abandon("cannot close");
  zip_stat_t Stat;
  zip_stat_init(&Stat);
  if (zip_source_stat(Buffer.get(), &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE) || zip_source_open(Buffer.get()) != 0)
    Fail("cannot read the archive back", zip_error_strerror(zip_source_error(Buffer.get())));
  TBytes Bytes(static_cast<std::size_t>(Stat.size));
  const zip_int64_t Got = Bytes.empty() ? 0 : zip_source_read(Buffer.get(), Bytes.data(), Bytes.size());
  zip_source_close(Buffer.get());
  if (Got < 0 || static_cast<std::size_t>(Got) != Bytes.size()) Fail("cannot read the archive back", "short read");
  return Bytes;
}

}  // namespace sample

#include <cmath>
#include <cstring>
#include <numbers>

namespace sample {

void PutInt32(TBytes& Bytes, std::size_t At, std::int32_t Value) {
  const auto U = static_cast<std::uint32_t>(Value);
  for (int I = 0; I < 4; ++I) Bytes[At + I] = static_cast<std::uint8_t>(U >> (8 * I));
}

std::int32_t GetInt32(const TBytes& Bytes, std::size_t At) {
  std::uint32_t U = 0;
  for (int I = 0; I < 4; ++I) U |= static_cast<std::uint32_t>(Bytes[At + I]) << (8 * I);
  return static_cast<std::int32_t>(U);
}

namespace {

void PutFloat(TBytes& Bytes, float Value) {
  std::uint32_t U;
  std::memcpy(&U, &Value, 4);
  for (int I = 0; I < 4; ++I) Bytes.push_back(static_cast<std::uint8_t>(U >> (8 * I)));
}
void PutInt(TBytes& Bytes, std::int32_t Value) {
  Bytes.resize(Bytes.size() + 4);
  PutInt32(Bytes, Bytes.size() - 4, Value);
}
void PutName(TBytes& Bytes, const std::string& Name, std::size_t Size) {
  for (std::size_t I = 0; I < Size; ++I) Bytes.push_back(I < Name.size() ? static_cast<std::uint8_t>(Name[I]) : 0);
}

}  // namespace

std::array<std::uint8_t, 2> PackNormal(double X, double Y, double Z) {
  const double Step = 2 * std::numbers::pi / 255;
  const double A = std::acos(std::clamp(Z, -1.0, 1.0));
  double B = std::atan2(Y, X);
  if (B < 0) B += 2 * std::numbers::pi;
  return {static_cast<std::uint8_t>(std::lround(A / Step) % 255), static_cast<std::uint8_t>(std::lround(B / Step) % 255)};
}

TBytes EncodeMD3(const TMD3Layout& Model) {
  const int NumTags = Model.Tags.empty() ? 0 : static_cast<int>(Model.Tags[0].size());
  TBytes Out;
  PutName(Out, Model.Ident, 4);
  PutInt(Out, Model.Version);
  PutName(Out, Model.Name, 64);
  PutInt(Out, 0);  // flags
  PutInt(Out, Model.NumFrames);
  PutInt(Out, NumTags);
  PutInt(Out, static_cast<std::int32_t>(Model.Meshes.size()));
  PutInt(Out, 0);  // skins
  for (int I = 0; I < 4; ++I) PutInt(Out, 0);  // offsets, filled in below

  PutInt32(Out, MD3OfsFrames, static_cast<std::int32_t>(Out.size()));
  for (int F = 0; F < Model.NumFrames; ++F) {
    for (float V : {-10.f, -10.f, -24.f, 10.f, 10.f, 34.f, 0.f, 0.f, 0.f, 40.f}) PutFloat(Out, V);
    PutName(Out, "frame" + std::to_string(F), 16);
  }
  PutInt32(Out, MD3OfsTags, static_cast<std::int32_t>(Out.size()));
  for (const auto& Frame : Model.Tags)
    for (const TMD3TagPose& Tag : Frame) {
      PutName(Out, Tag.Name, 64);
      for (float V : Tag.Origin) PutFloat(Out, V);
      for (const auto& Axis : Tag.Axis)
        for (float V : Axis) PutFloat(Out, V);
    }
  PutInt32(Out, MD3OfsMeshes, static_cast<std::int32_t>(Out.size()));
  for (const TMD3MeshLayout& M : Model.Meshes) {
    TBytes Mesh;
    PutName(Mesh, "IDP3", 4);
    PutName(Mesh, M.Name, 64);
    PutInt(Mesh, 0);
    PutInt(Mesh, M.NumFrames);
    PutInt(Mesh, static_cast<std::int32_t>(M.Shaders.size()));
    PutInt(Mesh, M.NumVerts);
    PutInt(Mesh, static_cast<std::int32_t>(M.Triangles.size()));
    for (int I = 0; I < 5; ++I) PutInt(Mesh, 0);
    PutInt32(Mesh, MeshOfsShaders, static_cast<std::int32_t>(Mesh.size()));
    for (const std::string& S : M.Shaders) {
      PutName(Mesh, S, 64);
      PutInt(Mesh, 0);
    }
    auto Triangles = [&] {
      PutInt32(Mesh, MeshOfsTriangles, static_cast<std::int32_t>(Mesh.size()));
      for (const auto& T : M.Triangles)
        for (std::int32_t K : T) PutInt(Mesh, K);
    };
    auto TexCoords = [&] {
      PutInt32(Mesh, MeshOfsTexCoords, static_cast<std::int32_t>(Mesh.size()));
      for (const auto& C : M.TexCoords) PutFloat(Mesh, C[0]), PutFloat(Mesh, C[1]);
    };
    auto Vertices = [&] {
      PutInt32(Mesh, MeshOfsVertices, static_cast<std::int32_t>(Mesh.size()));
      for (const auto& V : M.Vertices) {
        for (std::int16_t C : {V.X, V.Y, V.Z}) {
          Mesh.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(C) & 0xFF));
          Mesh.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(C) >> 8));
        }
        Mesh.push_back(V.Normal[0]);
        Mesh.push_back(V.Normal[1]);
      }
    };
    if (M.Reordered) {
      Mesh.insert(Mesh.end(), 16, 0xCD);
      Vertices();
      TexCoords();
      Mesh.insert(Mesh.end(), 12, 0xCD);
      Triangles();
    } else {
      Triangles();
      TexCoords();
      Vertices();
    }
    PutInt32(Mesh, MeshOfsEnd, static_cast<std::int32_t>(Mesh.size()));
    Out.insert(Out.end(), Mesh.begin(), Mesh.end());
  }
  PutInt32(Out, MD3OfsEnd, static_cast<std::int32_t>(Out.size()));
  if (Model.MeshesFirst) {
    const auto Ofs = [&](std::size_t Field) { return Out.begin() + GetInt32(Out, Field); };
    TBytes Moved(Out.begin(), Out.begin() + MD3HeaderSize);
    Moved.insert(Moved.end(), Ofs(MD3OfsMeshes), Out.end());
    Moved.insert(Moved.end(), Ofs(MD3OfsTags), Ofs(MD3OfsMeshes));
    Moved.insert(Moved.end(), Ofs(MD3OfsFrames), Ofs(MD3OfsTags));
    const std::int32_t Meshes = static_cast<std::int32_t>(Out.size()) - GetInt32(Out, MD3OfsMeshes);
    const std::int32_t Tags = GetInt32(Out, MD3OfsMeshes) - GetInt32(Out, MD3OfsTags);
    PutInt32(Moved, MD3OfsMeshes, MD3HeaderSize);
    PutInt32(Moved, MD3OfsTags, MD3HeaderSize + Meshes);
    PutInt32(Moved, MD3OfsFrames, MD3HeaderSize + Meshes + Tags);
    return Moved;
  }
  return Out;
}

}  // namespace sample
