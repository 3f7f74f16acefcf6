// The notes window: peak positions, intensities and areas gathered as lines of text, edited
// freely, and saved beside the data set as its ".peak" file.
#pragma once

#include <string>
#include <vector>

#include "dialogs/DialogBase.h"

namespace sorvel {

class NotesWindow : public DialogBase {
 public:
  NotesWindow(Session& session, Desktop& desktop);
  std::string Kind() const override { return "Note"; }

  // The window opens below this one (the shift dialog), when set.
  const DialogBase* Beneath = nullptr;

  // --- controls ---
  Control Memo;                 // the text: lines separated by "\n"
  Control SaveItem, CloseItem;  // menu "Save", "Close"

  // --- module state ---
  std::string NoteFileName;
  bool Modified = false;        // the text changed since it was loaded or saved

  // The window for the open data set: it comes into existence (reading the data set's notes)
  // when it does not exist, then shows.
  NotesWindow& Open();

  void FormCreate();            // the window comes into existence (see Open)
  void FormShow() override;
  void FormHide() override;
  void Append(const std::string& line);
  std::vector<std::string> Lines() const;

  // "Save": writes the notes and closes the window; false (window open, text kept) on failure.
  bool SaveClick();
  // "Close" and the window's close box: closes unless the user keeps unsaved notes.
  void CloseClick();
  // Asks before unsaved, modified notes are closed; true when the window may close.
  bool FormCloseQuery();
  // The main window is closing: unsaved notes are saved (elsewhere, if the user wishes, when
  // their file cannot be written) and the window closes.
  void MainFormClosing();

  // A ".peak" file's bytes as UTF-8 text with "\n" line ends: a byte-order mark selects UTF-8
  // or UTF-16; without one, UTF-8 is taken when valid, Latin-1 otherwise. False for data that
  // is not text (NUL bytes, or UTF-16 of an odd length).
  static bool DecodeNotes(const std::string& bytes, std::string& text);
  // The text as the file holds it: UTF-8, every line ended by CR LF.
  static std::string EncodeNotes(const std::vector<std::string>& lines);

 private:
  Session& S;
  bool closing_ = false;        // a confirmed close is under way
  bool loadFailed_ = false;     // the existing file could not be read as text
  bool writeTo(const std::string& path);
};

}  // namespace sorvel
