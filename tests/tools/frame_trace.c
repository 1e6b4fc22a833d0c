/* A trace of file access, preloaded (LD_PRELOAD) into the program: every
 * open of a path (open, openat, fopen, stat and their kin, opendir,
 * access) and every read of a regular file (read, pread, readv, fread,
 * fgets) is written as one line to the file FRAME_TRACE_LOG names,
 * "in-frame" when it happens between the program's mark that a frame's
 * drawing begins and its mark that the frame was swapped
 * (src/platform/FrameTrace), else "outside"; the marks themselves are lines
 * "drawing" and "swapped". Reads of pipes, sockets and devices (the X
 * connection, the event queue) are not file reads and are left out. The
 * trace's own writes go straight to the log's descriptor.
 * With FRAME_TRACE_BY_GL set, for a program without the marks, a frame
 * runs instead from its first glClear to SDL_GL_SwapWindow (the drawing
 * begins a little before its clear, so this sees a little less). */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static const char MarkPrefix[] = "/nonexistent/kelvarin-frame-trace/";
static int InFrame = 0;
static int LogFd = -2;
static __thread int Inside = 0; /* a call of the trace's own */

static int Log(void) {
  if (LogFd == -2) {
    const char* Name = getenv("FRAME_TRACE_LOG");
    LogFd = Name ? (int)syscall(SYS_openat, AT_FDCWD, Name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }
  return LogFd;
}

static void Write(const char* What, const char* Name) {
  if (Inside) return;
  Inside = 1;
  const int Fd = Log();
  if (Fd >= 0) {
    char Line[4200];
    const int N = snprintf(Line, sizeof Line, "%s %s %s\n", InFrame ? "in-frame" : "outside", What, Name ? Name : "?");
    if (N > 0) (void)!syscall(SYS_write, Fd, Line, (size_t)(N < (int)sizeof Line ? N : (int)sizeof Line - 1));
  }
  Inside = 0;
}

/* A path opened or asked about; the marks switch the frame on and off. */
static void Path(const char* What, const char* Name) {
  if (Name && strncmp(Name, MarkPrefix, sizeof MarkPrefix - 1) == 0) {
    const char* Mark = Name + sizeof MarkPrefix - 1;
    if (strcmp(Mark, "drawing") == 0) InFrame = 1;
    if (strcmp(Mark, "swapped") == 0) InFrame = 0;
    const int Was = InFrame;
    InFrame = 0;
    Write("mark", Mark);
    InFrame = Was;
    return;
  }
  Write(What, Name);
}

/* A read of a descriptor: only a regular file's counts. */
static void ReadOf(const char* What, int Fd) {
  if (Inside || Fd < 0 || Fd == LogFd) return;
  struct stat S;
  if (syscall(SYS_fstat, Fd, &S) != 0 || !S_ISREG(S.st_mode)) return;
  char Link[64], Name[4096];
  snprintf(Link, sizeof Link, "/proc/self/fd/%d", Fd);
  const ssize_t N = syscall(SYS_readlinkat, AT_FDCWD, Link, Name, sizeof Name - 1);
  Name[N > 0 ? N : 0] = 0;
  Write(What, Name);
}

#define NEXT(Type, Name) static __typeof__(Type) Real = 0; if (!Real) Real = (__typeof__(Type))dlsym(RTLD_NEXT, Name)

static mode_t ModeOf(int Flags, va_list Args) {
  return (Flags & O_CREAT) || (Flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(Args, int) : 0;
}

int open(const char* Name, int Flags, ...) {
  va_list A; va_start(A, Flags); const mode_t M = ModeOf(Flags, A); va_end(A);
  Path("open", Name);
  NEXT(int (*)(const char*, int, ...), "open");
  return Real(Name, Flags, M);
}
int open64(const char* Name, int Flags, ...) {
  va_list A; va_start(A, Flags); const mode_t M = ModeOf(Flags, A); va_end(A);
  Path("open", Name);
  NEXT(int (*)(const char*, int, ...), "open64");
  return Real(Name, Flags, M);
}
int openat(int Dir, const char* Name, int Flags, ...) {
  va_list A; va_start(A, Flags); const mode_t M = ModeOf(Flags, A); va_end(A);
  Path("openat", Name);
  NEXT(int (*)(int, const char*, int, ...), "openat");
  return Real(Dir, Name, Flags, M);
}
int openat64(int Dir, const char* Name, int Flags, ...) {
  va_list A; va_start(A, Flags); const mode_t M = ModeOf(Flags, A); va_end(A);
  Path("openat", Name);
  NEXT(int (*)(int, const char*, int, ...), "openat64");
  return Real(Dir, Name, Flags, M);
}
int __open_2(const char* Name, int Flags) { Path("open", Name); NEXT(int (*)(const char*, int), "__open_2"); return Real(Name, Flags); }
int __open64_2(const char* Name, int Flags) { Path("open", Name); NEXT(int (*)(const char*, int), "__open64_2"); return Real(Name, Flags); }
FILE* fopen(const char* Name, const char* Mode) { Path("fopen", Name); NEXT(FILE* (*)(const char*, const char*), "fopen"); return Real(Name, Mode); }
FILE* fopen64(const char* Name, const char* Mode) { Path("fopen", Name); NEXT(FILE* (*)(const char*, const char*), "fopen64"); return Real(Name, Mode); }
FILE* freopen(const char* Name, const char* Mode, FILE* F) { Path("freopen", Name); NEXT(FILE* (*)(const char*, const char*, FILE*), "freopen"); return Real(Name, Mode, F); }
int stat(const char* Name, struct stat* S) { Path("stat", Name); NEXT(int (*)(const char*, struct stat*), "stat"); return Real(Name, S); }
int lstat(const char* Name, struct stat* S) { Path("lstat", Name); NEXT(int (*)(const char*, struct stat*), "lstat"); return Real(Name, S); }
int stat64(const char* Name, struct stat64* S) { Path("stat", Name); NEXT(int (*)(const char*, struct stat64*), "stat64"); return Real(Name, S); }
int lstat64(const char* Name, struct stat64* S) { Path("lstat", Name); NEXT(int (*)(const char*, struct stat64*), "lstat64"); return Real(Name, S); }
int fstatat(int Dir, const char* Name, struct stat* S, int Flags) { Path("fstatat", Name); NEXT(int (*)(int, const char*, struct stat*, int), "fstatat"); return Real(Dir, Name, S, Flags); }
int fstatat64(int Dir, const char* Name, struct stat64* S, int Flags) { Path("fstatat", Name); NEXT(int (*)(int, const char*, struct stat64*, int), "fstatat64"); return Real(Dir, Name, S, Flags); }
int statx(int Dir, const char* Name, int Flags, unsigned Mask, struct statx* S) { Path("statx", Name); NEXT(int (*)(int, const char*, int, unsigned, struct statx*), "statx"); return Real(Dir, Name, Flags, Mask, S); }
int __xstat(int V, const char* Name, struct stat* S) { Path("stat", Name); NEXT(int (*)(int, const char*, struct stat*), "__xstat"); return Real(V, Name, S); }
int __lxstat(int V, const char* Name, struct stat* S) { Path("lstat", Name); NEXT(int (*)(int, const char*, struct stat*), "__lxstat"); return Real(V, Name, S); }
int access(const char* Name, int Mode) { Path("access", Name); NEXT(int (*)(const char*, int), "access"); return Real(Name, Mode); }
int faccessat(int Dir, const char* Name, int Mode, int Flags) { Path("faccessat", Name); NEXT(int (*)(int, const char*, int, int), "faccessat"); return Real(Dir, Name, Mode, Flags); }
DIR* opendir(const char* Name) { Path("opendir", Name); NEXT(DIR* (*)(const char*), "opendir"); return Real(Name); }

ssize_t read(int Fd, void* B, size_t N) { ReadOf("read", Fd); NEXT(ssize_t (*)(int, void*, size_t), "read"); return Real(Fd, B, N); }
ssize_t pread(int Fd, void* B, size_t N, off_t O) { ReadOf("pread", Fd); NEXT(ssize_t (*)(int, void*, size_t, off_t), "pread"); return Real(Fd, B, N, O); }
ssize_t pread64(int Fd, void* B, size_t N, off64_t O) { ReadOf("pread", Fd); NEXT(ssize_t (*)(int, void*, size_t, off64_t), "pread64"); return Real(Fd, B, N, O); }
ssize_t readv(int Fd, const struct iovec* V, int N) { ReadOf("readv", Fd); NEXT(ssize_t (*)(int, const struct iovec*, int), "readv"); return Real(Fd, V, N); }
size_t fread(void* B, size_t S, size_t N, FILE* F) { ReadOf("fread", F ? fileno(F) : -1); NEXT(size_t (*)(void*, size_t, size_t, FILE*), "fread"); return Real(B, S, N, F); }
char* fgets(char* B, int N, FILE* F) { ReadOf("fgets", F ? fileno(F) : -1); NEXT(char* (*)(char*, int, FILE*), "fgets"); return Real(B, N, F); }

/* The frame by its GL calls, for a program without the marks. */
typedef struct SDL_Window SDL_Window;
void SDL_GL_SwapWindow(SDL_Window* Window) {
  NEXT(void (*)(SDL_Window*), "SDL_GL_SwapWindow");
  Real(Window);
  if (getenv("FRAME_TRACE_BY_GL") && InFrame) {
    InFrame = 0;
    Write("mark", "swapped");
  }
}
void glClear(unsigned Mask) {
  if (getenv("FRAME_TRACE_BY_GL") && !InFrame) {
    Write("mark", "drawing");
    InFrame = 1;
  }
  NEXT(void (*)(unsigned), "glClear");
  Real(Mask);
}
