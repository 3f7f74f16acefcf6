/*
 * Tests the notes window that keeps peak readings beside the data file. It covers how the file's
 * bytes are decoded and encoded, saving and reopening through the .peak file named after the data
 * file, asking before unsaved notes are dropped, and failures to write. SetUp points the session's
 * DataFile at x.vnp in a temporary directory, so the notes land in x.peak next to it. Each test
 * drives the window through Open, Append, SaveClick and the close handlers. It then checks the
 * MemoExist and MemoSaved flags, the file on disk, and the questions and messages the scripted
 * desktop recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AppFixture.h"
#include "dialogs/NotesWindow.h"

using namespace sorvel;
using sorvel::test::readFile;

class NotesTest : public sorvel::test::AppFixture {
 protected:
  // Path the notes are expected at; the caption check and every readFile compare against it.
  std::string peak;
  void SetUp() override {
    AppFixture::SetUp();
    // DataFile must be set before Open, because the notes path is derived from it: x.vnp gives
    // x.peak, as the caption check in RoundTripThroughThePeakFile shows.
    S->DataFile = tmp.file("x.vnp");
    peak = tmp.file("x.peak");
  }
  NotesWindow& Open() { return app->notes->Open(); }
  using Lines = std::vector<std::string>;
};

// Each case gives raw file bytes, whether DecodeNotes accepts them, and the expected text.
// Byte-order marks are dropped, UTF-16 in either byte order comes out as UTF-8, and CRLF and lone
// CR both become LF. NUL bytes, odd-length UTF-16 and invalid UTF-8 after a mark are refused.
TEST_F(NotesTest, Decoding) {
  const struct {
    const char* name;
    std::string bytes;
    bool ok;
    std::string text;
  } cases[] = {
      {"plain", "a 1.0\r\nb 2.0\r\n", true, "a 1.0\nb 2.0\n"},
      {"utf8 bom", "\xEF\xBB\xBF\xCE\xB4 7.26\nx", true, "\xCE\xB4 7.26\nx"},
      {"utf16le bom", std::string("\xFF\xFE" "a\0\r\0\n\0\xB4\x03", 10), true, "a\n\xCE\xB4"},
      {"utf16be surrogate pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00\0\r", 8), true, "\xF0\x9F\x98\x80\n"},
      {"utf16 lone surrogate", std::string("\xFF\xFE\x00\xD8", 4), true, "\xEF\xBF\xBD"},
      {"latin-1", "caf\xE9\rok", true, "caf\xC3\xA9\nok"},
      {"nul bytes", std::string("ab\0cd", 5), false, ""},
      {"utf16 of odd length", std::string("\xFF\xFE" "a", 3), false, ""},
      {"bad utf8 after a bom", "\xEF\xBB\xBF\xC3", false, ""},
  };
  for (const auto& c : cases) {
    std::string text;
    // The decoded text is compared only for accepted input; on failure its contents are left
    // unchecked.
    EXPECT_EQ(NotesWindow::DecodeNotes(c.bytes, text), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(text, c.text) << c.name;
    }
  }
  // Every line is written, empty ones included, each followed by CRLF, the last one too.
  EXPECT_EQ(NotesWindow::EncodeNotes({"a", "", "\xCE\xB4"}), "a\r\n\r\n\xCE\xB4\r\n");
}

TEST_F(NotesTest, RoundTripThroughThePeakFile) {
  // With no .peak file yet, Open gives an empty window with MemoExist set and MemoSaved clear.
  NotesWindow& N = Open();
  EXPECT_TRUE(S->MemoExist);
  EXPECT_FALSE(S->MemoSaved);
  EXPECT_TRUE(N.Lines().empty());
  EXPECT_EQ(N.Caption, "Peak Data -> " + peak);
  EXPECT_EQ(N.Width, 488);
  N.Append("7.260ppm -> 1.234568E+003");
  N.Append("\xCE\xB4 2.000ppm -> 5");
  // A successful save returns true, sets MemoSaved, clears MemoExist and hides the window without
  // asking anything.
  EXPECT_TRUE(N.SaveClick());
  EXPECT_TRUE(S->MemoSaved);
  EXPECT_FALSE(S->MemoExist);
  EXPECT_FALSE(N.Visible);
  EXPECT_TRUE(desk.questions.empty());
  EXPECT_EQ(readFile(peak), "7.260ppm -> 1.234568E+003\r\n\xCE\xB4 2.000ppm -> 5\r\n");

  // reopened: the saved lines come back and new ones follow them
  NotesWindow& N2 = Open();
  // The trailing CRLF written by the save does not yield an empty last line on reading.
  EXPECT_EQ(N2.Lines(), (Lines{"7.260ppm -> 1.234568E+003", "\xCE\xB4 2.000ppm -> 5"}));
  N2.Append("third");
  EXPECT_TRUE(N2.SaveClick());
  EXPECT_EQ(readFile(peak), "7.260ppm -> 1.234568E+003\r\n\xCE\xB4 2.000ppm -> 5\r\nthird\r\n");

  // a UTF-16 file written elsewhere is read, and saved back as UTF-8
  tmp.write("x.peak", std::string("\xFF\xFE" "a\0\r\0\n\0", 8));
  // The UTF-16 file decodes on open, and the next save replaces it with UTF-8 and CRLF.
  NotesWindow& N3 = Open();
  EXPECT_EQ(N3.Lines(), Lines{"a"});
  N3.Append("b");
  N3.SaveClick();
  EXPECT_EQ(readFile(peak), "a\r\nb\r\n");
}

TEST_F(NotesTest, ClosingUnsavedNotesAsks) {
  NotesWindow& N = Open();
  N.Append("1.000ppm -> 2");
  // desk.answers scripts the replies to questions in order; No leaves the window, its lines and
  // MemoExist as they were.
  desk.answers = {ModalResult::No};
  N.CloseItem.OnClick();
  ASSERT_EQ(desk.questions.size(), 1u);
  EXPECT_EQ(desk.questions[0], "File not saved, OK?");
  EXPECT_TRUE(S->MemoExist);
  EXPECT_TRUE(N.Visible);
  EXPECT_EQ(N.Lines(), Lines{"1.000ppm -> 2"});

  // Yes discards the notes: the window closes and no .peak file is ever written.
  desk.answers = {ModalResult::Yes};
  N.CloseItem.OnClick();
  EXPECT_FALSE(S->MemoExist);
  EXPECT_FALSE(N.Visible);
  EXPECT_FALSE(std::filesystem::exists(peak));

  // nothing changed: no question
  Open();
  desk.questions.clear();
  // Clearing Modified marks the notes as unchanged, so CloseClick closes without a question.
  N.Modified = false;
  N.CloseClick();
  EXPECT_TRUE(desk.questions.empty());
  EXPECT_FALSE(S->MemoExist);
}

// Hide alone does not end the notes: MemoExist stays set and the next Open returns the same
// window, so the new line follows the kept one.
TEST_F(NotesTest, HiddenWithoutConfirmationKeepsTheNotes) {
  NotesWindow& N = Open();
  N.Append("kept");
  N.Hide();  // the host hid the window without asking
  EXPECT_TRUE(S->MemoExist);
  Open().Append("more");
  EXPECT_EQ(N.Lines(), (Lines{"kept", "more"}));
}

TEST_F(NotesTest, AFileThatCannotBeWrittenKeepsTheWindowAndItsText) {
  // The data file's directory does not exist, so the .peak file cannot be created and the save
  // must fail without losing anything.
  S->DataFile = tmp.file("missing/x.vnp");
  NotesWindow& N = Open();
  N.Append("precious");
  EXPECT_FALSE(N.SaveClick());
  ASSERT_EQ(desk.messages.size(), 1u);
  // Only the start of the message is fixed; whatever follows it is not checked.
  EXPECT_EQ(desk.messages[0].rfind("Cannot write the notes file " + tmp.file("missing/x.peak"), 0), 0u) << desk.messages[0];
  EXPECT_TRUE(S->MemoExist);
  EXPECT_FALSE(S->MemoSaved);
  EXPECT_TRUE(N.Visible);
  EXPECT_EQ(N.Lines(), Lines{"precious"});

  // read-only file
  S->DataFile = tmp.file("ro.vnp");
  tmp.write("ro.peak", "old\r\n");
  // Owner-read only makes the save fail with the read-only message and leaves the old contents in
  // place.
  std::filesystem::permissions(tmp.file("ro.peak"), std::filesystem::perms::owner_read);
  // Closing without a question ends the first window so that Open reads ro.peak for the new data
  // file.
  N.Modified = false;
  N.CloseClick();
  NotesWindow& R = Open();
  R.Append("new");
  EXPECT_FALSE(R.SaveClick());
  EXPECT_EQ(desk.messages.back(), "Cannot write the notes file " + tmp.file("ro.peak") + ": it is read-only.");
  EXPECT_EQ(readFile(tmp.file("ro.peak")), "old\r\n");
}

// Open reports a non-text file once and shows nothing; saving then asks first, where No keeps the
// bytes and returns false and Yes overwrites them.
TEST_F(NotesTest, ANotesFileThatIsNotTextIsOnlyReplacedOnRequest) {
  const std::string binary("\x01\x02\0\x03", 4);
  tmp.write("x.peak", binary);
  NotesWindow& N = Open();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0], "The notes file " + peak + " is not a text file; it is not shown.");
  EXPECT_TRUE(N.Lines().empty());
  N.Append("line");
  desk.answers = {ModalResult::No};
  EXPECT_FALSE(N.SaveClick());
  EXPECT_EQ(desk.questions.back(), "The notes file " + peak + " is not a text file. Replace it?");
  EXPECT_EQ(readFile(peak), binary);
  EXPECT_TRUE(S->MemoExist);
  desk.answers = {ModalResult::Yes};
  EXPECT_TRUE(N.SaveClick());
  EXPECT_EQ(readFile(peak), "line\r\n");
}

TEST_F(NotesTest, ClosingTheProgramSavesTheNotes) {
  Open().Append("at exit");
  // Closing the main window saves open notes without a question and clears MemoExist.
  app->mainWindow->FormClose();
  EXPECT_EQ(readFile(peak), "at exit\r\n");
  EXPECT_FALSE(S->MemoExist);
  EXPECT_TRUE(desk.questions.empty());

  // when the file cannot be written the user is offered another place
  S->DataFile = tmp.file("missing/y.vnp");
  app->mainWindow->mem_free = false;
  Open().Append("elsewhere");
  // This scripted reply answers the save dialog offered after the write fails, so the notes go to
  // saved.peak.
  desk.files.push_back(FileDialogResult{tmp.file("saved.peak"), 1});
  app->mainWindow->FormClose();
  EXPECT_EQ(readFile(tmp.file("saved.peak")), "elsewhere\r\n");
  EXPECT_FALSE(desk.messages.empty());
  EXPECT_FALSE(desk.fileDialogs.empty());
}
