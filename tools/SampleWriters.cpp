#include "SampleWriters.h"

#include <algorithm>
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

TBytes EncodeMD3(const TMD3Spec& Model) {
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
  for (const TMD3MeshSpec& M : Model.Meshes) {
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
