# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, which std::thread and the other C++ threads need).
# KELVARIN_WINDOWS_DEPS names the folder of the libraries built for it
# (scripts/windows-build passes build/windows/deps).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVARIN_WINDOWS_DEPS)

# Headers, libraries and CMake packages only from MinGW's own tree and the
# libraries built for Windows, never the build machine's; programs (nasm,
# pkg-config) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KELVARIN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
