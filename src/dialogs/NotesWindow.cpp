#include "dialogs/NotesWindow.h"

#include "dialogs/DialogPlacement.h"

#include <sys/stat.h>

#include <cstdint>

#include "basics/Files.h"
#include "basics/Paths.h"
#include "session/FidReader.h"

namespace sorvel {

namespace {

void putUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return false;
    if (i + static_cast<std::size_t>(n) >= s.size()) return false;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // overlong forms, surrogates and values past Unicode are not UTF-8
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}

// Line ends of any kind become "\n".
std::string unifyLineEnds(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

NotesWindow::NotesWindow(Session& session, Desktop& desktop) : DialogBase(desktop, "Peak Informations"), S(session) {
  Width = 488;
  Height = 275;
  reg(Memo, "Memo", ControlKind::Memo);
  reg(SaveItem, "SaveItem", ControlKind::MenuItem).caption = "Save";
  reg(CloseItem, "CloseItem", ControlKind::MenuItem).caption = "Close";
  Memo.OnChange = [this] { Modified = true; };
  SaveItem.OnClick = [this] { SaveClick(); };
  CloseItem.OnClick = [this] { CloseClick(); };
}

NotesWindow& NotesWindow::Open() {
  if (!S.MemoExist) FormCreate();
  Show();
  return *this;
}

void NotesWindow::FormCreate() {
  S.MemoSaved = false;
  S.MemoExist = true;
  Memo.text.clear();
  Modified = false;
  closing_ = false;
  loadFailed_ = false;
  Caption = "Peak Informations";
  // Beside the processing lines, as the integral regions are (inside a Bruker experiment folder).
  const ProcessingFile pf = ProcessingLinesFile(S);
  NoteFileName = pf.companion && !pf.path.empty() ? ChangeFileExt(pf.path, ".peak")
                 : S.DataFile.empty()            ? std::string()
                                                 : ChangeFileExt(S.DataFile, ".peak");
  // Notes where earlier versions kept them (beside the data file) are still read; they are saved
  // in the new place.
  std::string readFrom = NoteFileName;
  if (const std::string earlier = S.DataFile.empty() ? std::string() : ChangeFileExt(S.DataFile, ".peak");
      !readFrom.empty() && !FileExists(readFrom) && !earlier.empty() && FileExists(earlier))
    readFrom = earlier;
  if (!readFrom.empty() && FileExists(readFrom)) {
    std::string bytes, text;
    if (!ReadWholeFile(readFrom, bytes)) {
      loadFailed_ = true;
      D.ShowMessage("Cannot read the notes file " + NoteFileName + ".");
    } else if (!DecodeNotes(bytes, text)) {
      loadFailed_ = true;
      D.ShowMessage("The notes file " + NoteFileName + " is not a text file; it is not shown.");
    } else {
      // the last line end closes the last line; it does not open an empty one
      if (!text.empty() && text.back() == '\n') text.pop_back();
      Memo.text = text;
    }
  }
  Changed();
}

namespace {
// Where the window opens: the user's place; below the shift dialog while that shows (the notes
// are read beside its values); else beside the main window like the tool dialogs, never over
// the plot.
void place(NotesWindow& n, Desktop& D) {
  D.MeasureDialog(n);
  const ScreenRect screen = D.AvailableScreen();
  if (n.UserPlaced) {
    const ScreenRect r = KeepOnScreen({n.Left, n.Top, n.Width, n.Height}, screen);
    n.Left = r.left;
    n.Top = r.top;
    return;
  }
  if (n.Beneath && n.Beneath->Visible) {
    const ScreenRect below{n.Beneath->Left, n.Beneath->Top + n.Beneath->Height, n.Width, n.Height};
    if (below.top + below.height <= screen.top + screen.height) {
      const ScreenRect r = KeepOnScreen(below, screen);
      n.Left = r.left;
      n.Top = r.top;
      return;
    }
  }
  const ScreenRect main = D.MainWindowFrame();
  if (main.width <= 0 || main.height <= 0) return;
  const ScreenRect r = PlaceBeside(main, n.Width, n.Height, screen);
  n.Left = r.left;
  n.Top = r.top;
}
}  // namespace

void NotesWindow::FormShow() {
  place(*this, D);
  Caption = "Peak Data -> " + NoteFileName;
  Changed();
}

void NotesWindow::FormHide() {
  // Hidden without a confirmed close (by the host, say) the notes are kept for the next reading.
  if (closing_ || S.MemoSaved || !Modified) S.MemoExist = false;
  closing_ = false;
}

void NotesWindow::Append(const std::string& line) {
  if (Memo.text.empty()) Memo.text = line;
  else if (Memo.text.back() == '\n') Memo.text += line;
  else Memo.text += "\n" + line;
  Modified = true;
  Changed();
}

std::vector<std::string> NotesWindow::Lines() const {
  std::vector<std::string> out;
  const std::string t = unifyLineEnds(Memo.text);
  std::size_t i = 0;
  while (i < t.size()) {
    const std::size_t j = t.find('\n', i);
    if (j == std::string::npos) {
      out.push_back(t.substr(i));
      break;
    }
    out.push_back(t.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

bool NotesWindow::writeTo(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
    D.ShowMessage("Cannot write the notes file " + path + ": it is read-only.");
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(path, EncodeNotes(Lines()), &error)) {
    D.ShowMessage("Cannot write the notes file " + error);
    return false;
  }
  return true;
}

bool NotesWindow::SaveClick() {
  std::string path = NoteFileName;
  if (path.empty()) {
    FileDialogOptions o;
    o.title = "Save the notes as";
    o.filter = "Peak notes|*.peak|All files|*.*";
    o.defaultExt = "peak";
    auto r = D.SaveFile(o);
    if (!r || r->fileName.empty()) return false;
    path = r->fileName;
  }
  // A file that could not be read as text is only replaced when the user says so.
  if (loadFailed_ && path == NoteFileName && FileExists(path) &&
      D.Question("The notes file " + path + " is not a text file. Replace it?", "Confirm") != ModalResult::Yes)
    return false;
  if (!writeTo(path)) return false;
  NoteFileName = path;
  loadFailed_ = false;
  Modified = false;
  S.MemoSaved = true;
  CloseClick();
  return true;
}

bool NotesWindow::FormCloseQuery() {
  if (S.MemoSaved || !Modified) return true;
  return D.Question("File not saved, OK?", "Confirm") == ModalResult::Yes;
}

void NotesWindow::CloseClick() {
  if (!FormCloseQuery()) return;
  closing_ = true;
  if (Visible) Hide();
  else FormHide();
}

void NotesWindow::MainFormClosing() {
  if (!S.MemoExist) return;
  if (!S.MemoSaved && Modified) {
    bool toFile = !NoteFileName.empty() &&
                  (!loadFailed_ || !FileExists(NoteFileName) ||
                   D.Question("The notes file " + NoteFileName + " is not a text file. Replace it?", "Confirm") ==
                       ModalResult::Yes);
    for (;;) {
      if (toFile && writeTo(NoteFileName)) {
        S.MemoSaved = true;
        Modified = false;
        break;
      }
      // The notes cannot go to their file: the user may put them elsewhere or let them go.
      FileDialogOptions o;
      o.title = "Save the notes as";
      o.filter = "Peak notes|*.peak|All files|*.*";
      o.defaultExt = "peak";
      o.fileName = NoteFileName;
      auto r = D.SaveFile(o);
      if (!r || r->fileName.empty()) break;
      NoteFileName = r->fileName;
      toFile = true;
    }
  }
  closing_ = true;
  if (Visible) Hide();
  else FormHide();
}

bool NotesWindow::DecodeNotes(const std::string& b, std::string& text) {
  text.clear();
  auto u8 = [](std::size_t i, const std::string& s) { return static_cast<unsigned char>(s[i]); };
  if (b.size() >= 3 && u8(0, b) == 0xEF && u8(1, b) == 0xBB && u8(2, b) == 0xBF) {
    const std::string_view body(b.data() + 3, b.size() - 3);
    if (body.find('\0') != std::string_view::npos) return false;
    if (validUtf8(body)) {
      text = unifyLineEnds(body);
      return true;
    }
    return false;
  }
  if (b.size() >= 2 && ((u8(0, b) == 0xFF && u8(1, b) == 0xFE) || (u8(0, b) == 0xFE && u8(1, b) == 0xFF))) {
    const bool le = u8(0, b) == 0xFF;
    if (b.size() % 2 != 0) return false;
    std::string out;
    auto unit = [&](std::size_t i) -> std::uint32_t {
      return le ? (u8(i, b) | (u8(i + 1, b) << 8)) : ((u8(i, b) << 8) | u8(i + 1, b));
    };
    for (std::size_t i = 2; i < b.size(); i += 2) {
      std::uint32_t cp = unit(i);
      if (cp == 0) return false;
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < b.size()) {
        const std::uint32_t lo = unit(i + 2);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        } else {
          cp = 0xFFFD;
        }
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;  // a surrogate without its partner
      }
      putUtf8(out, cp);
    }
    text = unifyLineEnds(out);
    return true;
  }
  if (b.find('\0') != std::string::npos) return false;
  if (validUtf8(b)) {
    text = unifyLineEnds(b);
    return true;
  }
  // An 8-bit file of another system: every byte is its Latin-1 character.
  std::string out;
  for (char ch : b) putUtf8(out, static_cast<unsigned char>(ch));
  text = unifyLineEnds(out);
  return true;
}

std::string NotesWindow::EncodeNotes(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace sorvel
