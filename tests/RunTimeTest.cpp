/*
 * Pins down the run-time layer that the loaders rest on: number conversion, error codes and their
 * German messages, binary and text files, UTF-8 names, and small string helpers. Most tests walk a
 * table of inputs and expected results, and print the input when a row fails. The file tests write
 * real files into a temporary folder and read them back through the program's own classes. Codes
 * and messages belong together: a system error becomes a run-time code, the code selects the
 * message, and a load error puts the place in front of it.
 */
#include "TestSupport.h"
#include "RunTime.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The converted number is dropped, since only the text of the raised exception matters here.
std::string ConversionMessage(const std::string& Text) {
  return MessageOf([&] { StrToInt(Text); });
}

}  // namespace

// Leading spaces, a sign before decimal digits and the prefixes $, x and 0x in either case are
// accepted. Hexadecimal digits give the 32-bit pattern, so $FFFFFFFF is -1, and leading zeros do
// not count towards the width.
TEST(StrToInt, AcceptsTheConventionsForms) {
  struct Case {
    const char* Text;
    std::int32_t Value;
  } Cases[] = {
      {"0", 0},          {"42", 42},        {"  42", 42},       {"+7", 7},
      {"-7", -7},        {"007", 7},        {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},           {"$1F", 31},        {"x1f", 31},
      {"X10", 16},       {"0x10", 16},      {"0XfF", 255},      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},             {"   $10", 16},     {"$000000010", 16},
  };
  for (const Case& C : Cases) EXPECT_EQ(StrToInt(C.Text), C.Value) << C.Text;
}

TEST(StrToInt, RejectsEverythingElseWithTheFieldsText) {
  // The near misses mark the borders: trailing blanks, tabs, a sign before a hexadecimal prefix, a
  // prefix without digits, and values one beyond the range, such as 2147483648 or the 33 bits of
  // $100000000.
  const char* Cases[] = {"",     " ",     "12 ",  "1 2",        "\t5",        "5\t",  "-",     "+",
                         "$",    "0x",    "x",    "-$10",       "+0x1",       "1.5",  "abc",   "12a",
                         "$1G",  "2147483648",    "-2147483649", "$100000000", "99999999999999999999"};
  // The message quotes the field exactly as given, blanks and tabs included, so an empty field
  // shows as two quotes with nothing between them.
  for (const char* Text : Cases)
    EXPECT_EQ(ConversionMessage(Text), std::string("'").append(Text).append("' ist kein gültiger Integerwert")) << Text;
}

TEST(InOutError, MessagesByCode) {
  // Codes without a text of their own, here 103 and 32, fall back to a general message with the
  // number.
  struct Case {
    int Code;
    const char* Message;
  } Cases[] = {
      {2, "Datei nicht gefunden"},
      {3, "Ungültiger Dateiname"},
      {4, "Zu viele geöffnete Dateien"},
      {5, "Dateizugriff verweigert"},
      {100, "Versuch hinter dem Dateiende zu lesen"},
      {101, "Zu wenig Speicherplatz"},
      {106, "Ungültige numerische Eingabe"},
      {103, "E/A-Fehler 103"},
      {32, "E/A-Fehler 32"},
  };
  for (const Case& C : Cases) {
    EInOutError E(C.Code);
    EXPECT_STREQ(E.what(), C.Message);
    EXPECT_EQ(E.ErrorCode, C.Code);
  }
  EXPECT_STREQ(ERangeError().what(), "Fehler bei Bereichsprüfung");
}

TEST(InOutError, SystemErrorsMapOntoRunTimeCodes) {
  // Several system errors may share one code, as EMFILE and ENFILE share 4. EIO and ENOTDIR have
  // no counterpart and keep their own number.
  struct Case {
    int Errno;
    int Code;
  } Cases[] = {{ENOENT, 2}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
               {EPERM, 5},  {EISDIR, 5},       {ENOSPC, 101}, {EIO, EIO}, {ENOTDIR, ENOTDIR}};
  for (const Case& C : Cases) EXPECT_EQ(InOutCodeFromErrno(C.Errno), C.Code) << C.Errno;
}

TEST(Files, ExistenceTestSeesRegularFilesOnly) {
  TTempDir Dir;
  std::string File = Dir.Write("a.bin", TBytes{1, 2, 3});
  std::filesystem::create_directories(Dir.Path() / "folder");
  // A folder exists for the system but is no file to load, so it counts as absent, just like an
  // empty name.
  EXPECT_TRUE(FileExists(File));
  EXPECT_FALSE(FileExists(Dir.File("folder")));
  EXPECT_FALSE(FileExists(Dir.File("missing")));
  EXPECT_FALSE(FileExists(""));
}

TEST(Files, BlockReadsSeekPositionAndSize) {
  TTempDir Dir;
  TBinaryFile F(Dir.Write("a.bin", TBytes{10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(F.Size(), 6);
  std::uint8_t Buffer[4] = {};
  F.BlockRead(Buffer, 2);
  EXPECT_EQ(Buffer[0], 10);
  EXPECT_EQ(Buffer[1], 11);
  EXPECT_EQ(F.Position(), 2);
  // Positions count from the start of the file, not from the last read: byte 4 holds 14.
  F.Seek(4);
  F.BlockRead(Buffer, 2);
  EXPECT_EQ(Buffer[0], 14);
  EXPECT_EQ(Buffer[1], 15);
  // A read that cannot deliver every byte fails, also after a seek past the end.
  F.Seek(5);
  // One byte is left at position 5, so asking for 4 must raise code 100 instead of returning a
  // part.
  try {
    F.BlockRead(Buffer, 4);
    FAIL() << "short read accepted";
  } catch (const EInOutError& E) {
    EXPECT_EQ(E.ErrorCode, 100);
    EXPECT_STREQ(E.what(), "Versuch hinter dem Dateiende zu lesen");
  }
  // Seeking beyond the end is itself accepted, and the error comes with the next read.
  F.Seek(100);
  EXPECT_THROW(F.BlockRead(Buffer, 1), EInOutError);
  F.Close();
  EXPECT_FALSE(F.IsOpen());
}

// Every name is UTF-8 bytes: made, found, listed and read by the same bytes
// (on Windows through UTF-16, checked under Wine by the end-to-end test).
TEST(Files, NamesAreUtf8) {
  TTempDir Dir;
  // Covers two-byte and three-byte UTF-8 sequences as well as plain ASCII.
  for (const std::string Name : {"bild-\xC3\xA4.png", "\xE7\x8E\xA9\xE5\xAE\xB6", "plain"}) {
    const std::string Full = Utf8Name(Dir.Path()) + PathSeparator + Name;
    EXPECT_EQ(Utf8Name(Utf8Path(Full)), Full);
    std::FILE* Made = OpenUtf8(Full, "wb");
    ASSERT_NE(Made, nullptr) << Name;
    std::fputs("abc", Made);
    // Closing flushes the three bytes, without which the size read below could still be 0.
    std::fclose(Made);
    EXPECT_TRUE(FileExists(Full)) << Name;
    EXPECT_EQ(TBinaryFile(Full).Size(), 3) << Name;
    bool Listed = false;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
      Listed = Listed || Utf8Name(Entry.path().filename()) == Name;
    EXPECT_TRUE(Listed) << Name;
  }
  // Writable arrays, because argv consists of pointers to non-const char. The program's own name
  // is left out of the result.
  char Program[] = "kelvarin", First[] = "--data", Second[] = "D\xC3\xA4ten";
  char* Argv[] = {Program, First, Second, nullptr};
  EXPECT_EQ(ProgramArguments(3, Argv), (std::vector<std::string>{"--data", "D\xC3\xA4ten"}));
}

TEST(Files, OpenFailuresRaiseTheirCodes) {
  TTempDir Dir;
  std::filesystem::create_directories(Dir.Path() / "folder");
  // Returns 0 when the file opens, a value that none of the expected codes has.
  auto CodeOf = [](const std::string& Name) {
    try {
      TBinaryFile F(Name);
    } catch (const EInOutError& E) {
      return E.ErrorCode;
    }
    return 0;
  };
  EXPECT_EQ(CodeOf(Dir.File("missing")), 2);
  EXPECT_EQ(CodeOf(Dir.File("folder")), 5);
  // 5000 characters exceed what file systems allow for a name, which must be reported as an
  // invalid name and not as a missing file.
  EXPECT_EQ(CodeOf(Dir.File(std::string(5000, 'n'))), 3);
}

TEST(TextFile, LinesFollowTheConventions) {
  // A line feed ends a line but opens no further one at the end of the file, carriage returns are
  // dropped even inside a line, and byte 1A ends the text. The literals are split after \x1A
  // because a following b or c would be read as part of the escape, and the zero byte needs an
  // explicit length.
  struct Case {
    std::string Bytes;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"a\rb\n", {"ab"}},
      {"a\r", {"a"}},
      {"a\n\x1A" "b\n", {"a"}},
      {"ab\x1A" "cd", {"ab"}},
      {"\x1A", {}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {std::string(5000, 'x') + "\ny", {std::string(5000, 'x'), "y"}},
  };
  TTempDir Dir;
  for (const Case& C : Cases) {
    TTextFile F(Dir.Write("t.txt", C.Bytes));
    std::vector<std::string> Lines;
    std::string Line;
    while (F.ReadLine(Line)) Lines.push_back(Line);
    EXPECT_EQ(Lines, C.Lines) << "bytes: " << C.Bytes.substr(0, 20);
  }
}

TEST(Strings, UpperCaseTouchesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("abz AZ 09 _-"), "ABZ AZ 09 _-");
  // The bytes of a multi-byte character lie outside a to z, so UTF-8 text comes through intact.
  EXPECT_EQ(UpperCase("äöü"), "äöü");
  EXPECT_EQ(UpperCase("Torso.Tga"), "TORSO.TGA");
}

TEST(Strings, PosIsOneBasedAndZeroWhenAbsent) {
  // Eight characters stand before the slashes, four digits and four tabs, so the answer is 9.
  EXPECT_EQ(Pos("//", "1\t2\t3\t4\t// x"), 9);
  EXPECT_EQ(Pos("//", "//"), 1);
  EXPECT_EQ(Pos("//", "no comment"), 0);
  EXPECT_EQ(Pos("sex", "sex m"), 1);
  // Differs from std::string::find, which finds an empty text at the start.
  EXPECT_EQ(Pos("", "abc"), 0);
}

// A load error names the file, and the line of a text file, before the run
// time's message; a message that names its file already is not named twice.
TEST(LoadError, NamesThePlaceOnce) {
  const struct {
    TLoadPlace Place;
    std::string Why, Message;
  } Cases[] = {
      {{"md3/upper.md3", 0}, "Versuch hinter dem Dateiende zu lesen", "md3/upper.md3: Versuch hinter dem Dateiende zu lesen"},
      {{"md3/animation.cfg", 30}, "'abc' ist kein gültiger Integerwert",
       "md3/animation.cfg, line 30: 'abc' ist kein gültiger Integerwert"},
      {{"p.pk3:md3/head.md3", 0}, "p.pk3:md3/head.md3: refused, it is encrypted",
       "p.pk3:md3/head.md3: refused, it is encrypted"},
  };
  for (const auto& C : Cases) EXPECT_EQ(std::string(ELoadError(C.Place, C.Why).what()), C.Message);
}
