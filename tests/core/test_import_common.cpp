// The dispatch and the conventions shared by every reader.
#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <filesystem>

#include "test_import_fixture.h"

using namespace sorvel;
using sorvel::test::ImportTest;

// Val reads the longest number at the start of the text after blanks, with '.' as the only decimal
// point, and gives 0 when no digit starts the text or the result is not finite. For example,
// "67,5" stops at the comma and gives 67, "1.2.3" stops at the second point and gives 1.2, and
// "3e" keeps the 3 because the exponent has no digits.
TEST(ImportConventions, ValReadsTheProgramsNumbersWhateverTheLocale) {
  // The name is copied into a std::string because the pointer setlocale returns may be overwritten
  // by the next setlocale call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // may be missing; the results must not depend on it
  const struct { const char* text; double v; } cases[] = {
      {"12", 12},       {"  1.5", 1.5},   {"-0.25", -0.25}, {" 4.70000000000000E+0000", 4.7},
      {"1.2e3", 1200},  {"\t+3", 3},      {"12.", 12},      {".5", 0.5},
      {"", 0},          {"abc", 0},       {"-", 0},         {".", 0},
      {"12 Hz", 12},    {"1.2.3", 1.2},   {"3e", 3},        {"2E-0003", 0.002},
      {"1e999", 0},     {"inf", 0},       {"nan", 0},       {"67,5", 67}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.v) << '"' << c.text << '"';
  // Restoring the locale keeps every later test in the same process under the locale it started
  // with.
  std::setlocale(LC_ALL, saved.c_str());
}

// Unlike Val, these accept blanks around the number but throw ConvertError for anything else left
// over, for an empty text and for inf or nan. "12.5" is refused as an integer rather than cut to
// 12.
TEST(ImportConventions, StrictConversionsThrowReadableErrors) {
  EXPECT_EQ(StrToIntOrThrow(" 8192 "), 8192);
  EXPECT_DOUBLE_EQ(StrToFloatOrThrow(" 1.5 "), 1.5);
  EXPECT_THROW(StrToIntOrThrow("12.5"), ConvertError);
  EXPECT_THROW(StrToFloatOrThrow("1,5"), ConvertError);
  EXPECT_THROW(StrToFloatOrThrow(""), ConvertError);
  EXPECT_THROW(StrToFloatOrThrow(" inf"), ConvertError);
  EXPECT_THROW(StrToFloatOrThrow("nan"), ConvertError);
}

TEST(ImportConventions, RoundCountClampsAbsurdCounts) {
  EXPECT_EQ(RoundCount(2048.4), 2048);
  EXPECT_EQ(RoundCount(2.5), 2);
  EXPECT_EQ(RoundCount(1e30), 2147483647);
  EXPECT_EQ(RoundCount(-1e30), -2147483647 - 1);
  EXPECT_EQ(RoundCount(std::nan("")), 0);
}

TEST(ImportConventions, TextLinesByCharactersAndByLines) {
  test::TempDir dir;
  // The length 20 is passed because the text holds a NUL, and the literal alone would end there.
  // Byte by byte it is "al=2k" CR LF "sf1=1" NUL "x" LF LF "last".
  const std::string crlf = dir.write("a.txt", std::string("al=2k\r\nsf1=1\0x\n\nlast", 20));
  TextLines t;
  // ReadByChars ends a line at CR and again at LF, so CR LF yields the line plus an empty one, and
  // it drops the NUL.
  ASSERT_TRUE(t.Open(crlf));
  std::vector<std::string> got;
  while (!t.Eof()) got.push_back(t.ReadByChars());
  // CR LF gives the line and an empty one; NUL is dropped; the last line needs no end mark.
  EXPECT_EQ(got, (std::vector<std::string>{"al=2k", "", "sf1=1x", "", "last"}));

  // Opening again starts from the first byte. ReadLine takes CR LF as a single end mark and keeps
  // the NUL, so the second line has 7 characters.
  ASSERT_TRUE(t.Open(crlf));
  got.clear();
  while (!t.Eof()) got.push_back(t.ReadLine());
  EXPECT_EQ(got, (std::vector<std::string>{"al=2k", std::string("sf1=1\0x", 7), "", "last"}));

  // A lone CR also ends a line for ReadLine, and a final end mark does not produce an empty last
  // line.
  const std::string cr = dir.write("b.txt", "a\rb\r");
  ASSERT_TRUE(t.Open(cr));
  got.clear();
  while (!t.Eof()) got.push_back(t.ReadLine());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));

  EXPECT_FALSE(t.Open(dir.file("missing.txt")));
  // Open returns false for a path that is missing and for a folder, so callers can tell that no
  // text is available.
  EXPECT_FALSE(t.Open(dir.path()));  // a folder is not a text file
}

// KeyIs is a case-sensitive prefix test and is false when the line is shorter than the key.
// ValueText counts its position from 1, so position 4 of "dw=10u" is the '1'. With true it leaves
// off the trailing unit letter, and a line shorter than the position gives "" without failing.
TEST(ImportConventions, KeysAndValueTexts) {
  EXPECT_TRUE(KeyIs("sf1=75.46", "sf1="));
  EXPECT_FALSE(KeyIs("SF1=75.46", "sf1="));
  EXPECT_FALSE(KeyIs("sf", "sf1="));
  EXPECT_EQ(ValueText("dw=10u", 4), "10u");
  EXPECT_EQ(ValueText("dw=10u", 4, true), "10");
  EXPECT_EQ(ValueText("dw=", 4, true), "");
  EXPECT_EQ(ValueText("dw", 4), "");
}

// Every case starts from the same preset values, so each check shows which fields a line sets and
// which it leaves alone. For example, "rmv=4.7p" sets ppm0 and ppm01 to 4.7 and leaves rmp at 0.3.
// "rmv=4.7k" instead sets rmp to 0.5, zeroes ppm0 and leaves ppm01 at 9.
TEST_F(ImportTest, ProcessingLines) {
  struct Case {
    const char* line;
    std::function<void(Session&)> check;
  };
  const Case cases[] = {
      {"rmv=4.7p", [](Session& s) { EXPECT_DOUBLE_EQ(s.ppm0, 4.7); EXPECT_DOUBLE_EQ(s.ppm01, 4.7); EXPECT_DOUBLE_EQ(s.rmp, 0.3); }},
      {"rmv=4.7k", [](Session& s) { EXPECT_DOUBLE_EQ(s.rmp, 0.5); EXPECT_DOUBLE_EQ(s.ppm0, 0); EXPECT_DOUBLE_EQ(s.ppm01, 9); }},
      {"rmv1=12p", [](Session& s) { EXPECT_DOUBLE_EQ(s.ppm01, 12); EXPECT_DOUBLE_EQ(s.ppm0, 1); }},
      {"rmv1=12H", [](Session& s) { EXPECT_DOUBLE_EQ(s.rmp1, 0.5); EXPECT_DOUBLE_EQ(s.ppm01, 0); EXPECT_DOUBLE_EQ(s.rmp, 0.3); }},
      {"rmp= 2.50000000000000E-0001", [](Session& s) { EXPECT_DOUBLE_EQ(s.rmp, 0.25); EXPECT_DOUBLE_EQ(s.rmp1, 0.25); }},
      {"rmp1=0.75", [](Session& s) { EXPECT_DOUBLE_EQ(s.rmp1, 0.75); EXPECT_DOUBLE_EQ(s.rmp, 0.3); }},
      {"p0 =  12.345", [](Session& s) { EXPECT_DOUBLE_EQ(s.p0, 12.345); }},
      {"p1 =-180.000", [](Session& s) { EXPECT_DOUBLE_EQ(s.p1, -180); }},
      {"rpp=0.25", [](Session& s) { EXPECT_DOUBLE_EQ(s.rpp, 0.25); EXPECT_FALSE(s.Pick_Phase_Center); }},
      {"p02 =   1.000", [](Session& s) { EXPECT_DOUBLE_EQ(s.p02, 1); EXPECT_DOUBLE_EQ(s.p0, 0); }},
      {"p12 =   2.000", [](Session& s) { EXPECT_DOUBLE_EQ(s.p12, 2); EXPECT_DOUBLE_EQ(s.p1, 0); }},
      {"rpp2=0.125", [](Session& s) { EXPECT_DOUBLE_EQ(s.rpp2, 0.125); EXPECT_FALSE(s.Pick_Phase_Center); EXPECT_DOUBLE_EQ(s.rpp, 0); }},
  };
  for (const auto& c : cases) {
    S.ppm0 = 1; S.ppm01 = 9; S.rmp = 0.3; S.rmp1 = 0.4;
    S.p0 = S.p1 = S.p02 = S.p12 = S.rpp = S.rpp2 = 0;
    S.Pick_Phase_Center = true;
    SCOPED_TRACE(c.line);
    // True means the line was recognised as a processing line.
    EXPECT_TRUE(F.ProcessingLine(c.line));
    c.check(S);
  }
  // "p0 =  12.345" is accepted but "p0=12" is not, so the spacing before '=' is part of the key.
  // "RMP" fails because keys are case-sensitive.
  EXPECT_FALSE(F.ProcessingLine("p0=12"));
  EXPECT_FALSE(F.ProcessingLine("RMP=0.1"));
}

// Index 0 of each buffer is unused. SWAP_I reads X[1..point] as big-endian int32 into Y, and
// SWAP_S reads the same bytes as big-endian floats. For example, 00 00 01 00 gives 256, FF FF FF
// FE gives -2, and 3F 80 00 00 gives 1.0 as a float or 1065353216 as an integer.
TEST(ImportConventions, ByteOrderHelpers) {
  std::vector<four_byte> X(4);
  X[1] = {0x00, 0x00, 0x01, 0x00};
  X[2] = {0xFF, 0xFF, 0xFF, 0xFE};
  X[3] = {0x3F, 0x80, 0x00, 0x00};
  fid_data Y(5, 7.0);
  SWAP_I(X, Y, 2);
  EXPECT_EQ(Y[1], 256.0);
  EXPECT_EQ(Y[2], -2.0);
  EXPECT_EQ(Y[3], 7.0);  // beyond `point`: untouched
  SWAP_S(X, Y, 3);
  EXPECT_EQ(Y[3], 1.0);
  fid_data Z(5, 7.0);
  // A count of zero or below, or an empty source, writes nothing. A count of 1000 stops at X's
  // last entry, index 3, so Z[3] alone changes.
  SWAP_I(X, Z, 0);
  SWAP_S(X, Z, -4);
  SWAP_I({}, Z, 3);  // an empty block is not read
  EXPECT_EQ(Z, fid_data(5, 7.0));
  SWAP_I(X, Z, 1000);  // never past either buffer
  EXPECT_EQ(Z[3], 1065353216.0);

  eight_byte e{};
  // Two4to8 puts the first 4-byte group ahead of the second.
  Two4to8(e, {1, 2, 3, 4}, {5, 6, 7, 8});
  EXPECT_EQ(e, (eight_byte{1, 2, 3, 4, 5, 6, 7, 8}));
}

// ReadAt succeeds only when the whole range lies inside the file. In a 10-byte file, 6+4 fits and
// 7+4 does not. A negative offset, an offset past the end even with count 0, and huge counts or
// offsets that would overflow the sum are all refused. An offset equal to the size with count 0 is
// accepted.
TEST(ImportConventions, BinFileNeverReadsPastTheEnd) {
  test::TempDir dir;
  const std::string p = dir.write("d.bin", "0123456789");
  BinFile f;
  ASSERT_TRUE(f.Open(p));
  EXPECT_EQ(f.Size(), 10);
  std::vector<std::uint8_t> b;
  EXPECT_TRUE(f.ReadAt(6, 4, b));
  EXPECT_EQ(std::string(b.begin(), b.end()), "6789");
  EXPECT_FALSE(f.ReadAt(7, 4, b));
  EXPECT_FALSE(f.ReadAt(-1, 2, b));
  EXPECT_FALSE(f.ReadAt(11, 0, b));
  EXPECT_FALSE(f.ReadAt(2, static_cast<std::size_t>(-1), b.data()));
  EXPECT_FALSE(f.ReadAt(std::numeric_limits<std::int64_t>::max(), 8, b.data()));
  EXPECT_TRUE(f.ReadAt(10, 0, b));
  // A BinFile whose Open failed, whether on a folder or a missing file, refuses every read.
  BinFile g;
  EXPECT_FALSE(g.Open(dir.path()));
  EXPECT_FALSE(g.Open(dir.file("none")));
  EXPECT_FALSE(g.ReadAt(0, 1, b));
}

// ".cmd" alone is refused because only the .cmp parameter file selects that reader. The message
// shows the extension in lower case, or "*" when the name has none, and the path follows on a new
// line.
TEST_F(ImportTest, UnknownExtensionsAreNamed) {
  const struct { const char* name; const char* msg; } cases[] = {
      {"s1.cmd", "Unknown FID type -> *.cmd"},   {"s1.abc", "Unknown FID type -> *.abc"},
      {"s1.sm2d", "Unknown FID type -> *.sm2d"}, {"s1.jdp", "Unknown FID type -> *.jdp"},
      {"s1.Sm2", "Unknown FID type -> *.sm2"},   {"noext", "Unknown FID type -> *"},
  };
  for (auto c : cases) {
    const std::string path = dir.write(c.name, "x");
    Open(path);
    EXPECT_TRUE(F.File_error) << c.name;
    EXPECT_EQ(D.texts(), std::vector<std::string>{c.msg});
    // the program's text first, then the file it is about
    EXPECT_EQ(D.messages, std::vector<std::string>{std::string(c.msg) + "\n" + path});
  }
}

// The mask shows the extension is lowercased before the reader is chosen, and al=4 is parsed. The
// open still ends in an error because the X.cmd written here is empty.
TEST_F(ImportTest, UpperCaseExtensionSelectsTheReader) {
  dir.write("X.cmd", "");
  Open(dir.write("X.CMP", "al=4\ndw=10u\nsf1=100\n"));
  EXPECT_EQ(S.mask, ".cmp");
  EXPECT_EQ(S.points, 4);
  // The companion is looked for under the same name with the new extension.
  EXPECT_TRUE(F.File_error);
}

// A .2dp file goes to OnTwoDFile with its full path and raises no message, and the mask is still
// recorded in lower case.
TEST_F(ImportTest, TwoDimensionalSpectraGoToTheTwoDWindow) {
  std::vector<std::string> handed;
  F.OnTwoDFile = [&](const std::string& p) { handed.push_back(p); };
  const std::string p = dir.write("set.2DP", "x");
  Open(p);
  EXPECT_EQ(handed, std::vector<std::string>{p});
  EXPECT_TRUE(D.messages.empty());
  EXPECT_EQ(S.mask, ".2dp");
}

// The reset happens before dispatch, so it takes place even for a file that is then refused as
// unknown: ppm0 becomes 0, rmp 0.5, pdiz 0, points 0, and Pick_Phase_Center is set to true.
TEST_F(ImportTest, EveryReadStartsFromClearedState) {
  const std::string p = dir.write("a.abc", "x");
  S.ppm0 = 3; S.rmp = 0.2; S.pdiz = 99; S.points = 1024; S.Pick_Phase_Center = false;
  Open(p);
  EXPECT_EQ(S.ppm0, 0);
  EXPECT_EQ(S.rmp, 0.5);
  EXPECT_EQ(S.pdiz, 0);
  EXPECT_EQ(S.points, 0);
  EXPECT_TRUE(S.Pick_Phase_Center);

  // A series keeps its reference.
  S.Array_Process = true;
  // With Array_Process set, ppm0 and rmp survive the open, so every file of a series keeps one
  // reference.
  S.ppm0 = 3; S.rmp = 0.2;
  Open(p);
  EXPECT_EQ(S.ppm0, 3);
  EXPECT_EQ(S.rmp, 0.2);
}

TEST_F(ImportTest, MissingFilesAndFoldersAreNamed) {
  const std::string none = dir.file("none.cmp");
  Open(none);
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages, std::vector<std::string>{none + " does not exist!"});

  const std::string folder = dir.file("folder.jdf");
  // A folder named with a data extension gets a message that states what a Bruker or Varian
  // experiment folder has to contain.
  std::filesystem::create_directory(folder);
  Open(folder);
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages, std::vector<std::string>{folder + " holds no data set: a Bruker experiment has acqus with fid "
                                                            "or ser, a Varian one procpar with fid."});
}

// A text file far larger than any parameter file or text FID (a wrong or damaged file) is
// refused before it is read, with its size.
TEST_F(ImportTest, OversizedTextFilesAreRefusedWithTheirSize) {
  for (const char* name : {"big.smd", "big.sm2p", "big.cmp", "big.dx", "big.dmp", "big.vnp", "big.gxp"}) {
    SCOPED_TRACE(name);
    const std::string p = dir.write(name, "");
    // The file is one byte over MaxTextBytes (67108864 bytes). The message shows that the size is
    // checked before anything is read, and it is checked for each text extension.
    std::filesystem::resize_file(p, MaxTextBytes + 1);  // sparse: nothing is written
    Open(p);
    EXPECT_TRUE(F.File_error);
    ASSERT_FALSE(D.messages.empty());
    EXPECT_EQ(D.messages[0], p + " is 64.0 MiB (67108865 bytes), more than a text data file of up to 64.0 MiB "
                                 "(67108864 bytes) can be: it is not read.");
  }
}

// Opening only reads: a read-only data set opens and stays read-only.
TEST_F(ImportTest, ReadOnlyDataFileOpensAndStaysReadOnly) {
  const std::string p = dir.write("ro.smd", "point=2\ndw=50\nsf1=100\n#\n1 0\n0 1\n");
  // Only the owner read bit is left. The check after the open shows that reading did not change
  // the file's permissions.
  std::filesystem::permissions(p, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
  Open(p);
  EXPECT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(std::filesystem::status(p).permissions(), std::filesystem::perms::owner_read);
}

// Parameter readers called on something that cannot be read as text (the series and 2D code
// call them without the dispatch's checks).
TEST_F(ImportTest, UnreadableParameterFiles) {
  // The readers run directly through Step on a folder, bypassing the checks the open path makes.
  // Each gives its own access error text and then the shared parameter message.
  const struct {
    const char* name;
    void (DataReader::*reader)();
    const char* msg;
  } cases[] = {
      {"p.cmp", &DataReader::ReadChemagneticsParameters, "CMP File access error!!"},
      {"p.sm2p", &DataReader::ReadSeriesParameters, "SM2P File access error!!"},
      {"p.smd", &DataReader::ReadTextFid, "SMD File access error!!"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = dir.file(c.name);
    std::filesystem::create_directory(p);
    S.DataFile = p;
    S.points = 0;
    D.messages.clear();
    Step(c.reader);
    EXPECT_TRUE(F.File_error);
    EXPECT_EQ(D.texts(), (std::vector<std::string>{c.msg, "Unable to get parameters! from " + p}));
  }
}

TEST(ImportConventions, BinFileDoesNotAllocateForImpossibleCounts) {
  test::TempDir dir;
  BinFile f;
  ASSERT_TRUE(f.Open(dir.write("d.bin", "0123")));
  std::vector<std::uint8_t> b;
  // The count is far beyond the 4-byte file. The range check comes before the buffer is resized,
  // so ReadAt fails and b stays empty.
  EXPECT_FALSE(f.ReadAt(0, std::size_t{1} << 60, b));  // would throw bad_alloc if it allocated
  EXPECT_TRUE(b.empty());
}
