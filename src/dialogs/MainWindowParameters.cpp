// "P&aram": the data set's text parameter file in the user's editor, started as a separate
// process with an argument list (never through a shell) and not waited for.
#include "dialogs/MainWindowLogic.h"
#include "session/FidReader.h"
#include "dialogs/StyleDialog.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/StyleDialog.h"
#include "session/FidReader.h"

namespace sorvel {

namespace {

// An editor setting may carry options ("code --new-window"): words separated by blanks.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

bool Start(Desktop& D, const std::string& command, const std::string& file) {
  std::vector<std::string> args = Words(command);
  if (args.empty()) return false;
  const std::string program = args.front();
  args.erase(args.begin());
  args.push_back(file);  // one argument, blanks and all
  return D.StartProcess(program, args);
}

}  // namespace

void MainWindowLogic::ParamClick() {
  Del_Line();
  // A data set opened as its folder shows its acquisition parameters (acqus, procpar).
  const bool folder = S.mask == FidReader::BrukerFolder || S.mask == FidReader::VarianFolder;
  const std::string file = folder ? reader.Set.acquisition
                           : ToLower(ExtractFileExt(S.DataFile)) == ".jdf" ? ChangeFileExt(S.DataFile, ".jdp")
                                                                           : S.DataFile;
  StyleDialog& St = styleDialog;
  const std::string favourite = Trim(St.FavoriteEdit.text);
  // With the default chosen, the style dialog names the system's editor ($VISUAL, $EDITOR or
  // the desktop's opener).
  auto chooseDefault = [&St] {
    St.FavoriteEditor.checked = false;
    St.DefaultEditor.checked = true;
    St.Changed();
  };
  if (St.FavoriteEditor.checked && !favourite.empty()) {
    // The whole text names the editor (its path may hold blanks), or its first word does and
    // the rest are options.
    const bool whole = StyleDialog::EditorExists(favourite);
    if (whole || StyleDialog::EditorExists(Words(favourite).front())) {
      const bool started = whole ? D.StartProcess(favourite, {file}) : Start(D, favourite, file);
      if (!started) D.ShowMessage("Cannot start " + favourite);
      return;
    }
    D.ShowMessage("No such file:" + St.FavoriteEdit.text);
    chooseDefault();
    if (!Start(D, St.EditorProgram(), file)) D.ShowMessage("Even notepad.exe can not be found!");
    return;
  }
  chooseDefault();
  if (!Start(D, St.EditorProgram(), file)) D.ShowMessage("Can not run NotePad.exe?");
}

}  // namespace sorvel
