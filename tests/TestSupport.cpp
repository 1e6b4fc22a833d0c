#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>

TTempDir::TTempDir() {
  static std::atomic<int> Serial{0};
  std::random_device Seed;
  Path_ = std::filesystem::temp_directory_path() /
          ("kelvarin-test-" + std::to_string(Seed()) + "-" + std::to_string(Serial++));
  std::filesystem::create_directories(Path_);
}

TTempDir::~TTempDir() {
  std::error_code Error;
  std::filesystem::permissions(Path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Error);
  std::filesystem::remove_all(Path_, Error);
}

std::string TTempDir::Write(const std::string& Name, const TBytes& Bytes) const {
  std::string Full = File(Name);
  std::filesystem::create_directories(std::filesystem::path(Full).parent_path());
  std::ofstream Out(Full, std::ios::binary);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  return Full;
}

std::string TTempDir::Write(const std::string& Name, const std::string& Text) const {
  return Write(Name, TBytes(Text.begin(), Text.end()));
}

TGLTestContext::TGLTestContext(int Width, int Height) {
  Application.Initialize();
  Window.Width = Width;
  Window.Height = Height;
  DC = GetDC(Window.Handle());
  HPALETTE Palette = nullptr;
  RC = CreateContext(DC, opDoubleBuffered, 32, 24, 8, 0, 0, 0, Palette);
  ActivateContext(DC, RC);
  glViewport(0, 0, Width, Height);
}

TGLTestContext::~TGLTestContext() {
  while (ContextIsCurrent()) DeactivateContext();
  DestroyContext(RC);
}

std::vector<TRGBA> ReadFramebuffer(int Width, int Height) {
  std::vector<TRGBA> Pixels(static_cast<std::size_t>(Width) * Height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  return Pixels;
}
