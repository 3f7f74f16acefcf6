#include "dialogs/OtherCopies.h"

#include <algorithm>

#include "basics/TextFormat.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/MainWindowLogic.h"

namespace sorvel {

namespace {

// Texts typed into edit boxes: tabs and line ends would split the message.
std::string Field(std::string s) {
  std::replace_if(s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return s;
}

}  // namespace

std::string EqualizeMessage(const std::string& L_point, const std::string& R_point, const std::string& Y_100,
                            const std::string& Y_0) {
  return "Equalize\t" + Field(L_point) + "\t" + Field(R_point) + "\t" + Field(Y_100) + "\t" + Field(Y_0);
}

std::string SameSizeMessage(int width, int height) { return "SameSize\t" + I(width) + "\t" + I(height); }

std::vector<std::string> MessageFields(const std::string& message) {
  std::vector<std::string> f;
  if (message.empty()) return f;
  std::size_t b = 0;
  while (true) {
    const std::size_t e = message.find('\t', b);
    f.push_back(message.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return f;
}

void MainWindowLogic::OtherCopyMessage(const std::string& message) {
  const std::vector<std::string> f = MessageFields(message);
  if (f.size() == 5 && f[0] == "Equalize") {
    // As if typed into this copy's expand dialog and "Do" pressed.
    ExpandDialog& E = expandDialog;
    E.L_point.text = f[1];
    E.R_point.text = f[2];
    E.Y_100.text = f[3];
    E.Y_0.text = f[4];
    Del_Line();
    E.DoBtnClick();
    E.Changed();
    D.Repaint();
    Changed();
  } else if (f.size() == 3 && f[0] == "SameSize") {
    long long w = 0, h = 0;
    if (!StrToIntStrict(f[1], w) || !StrToIntStrict(f[2], h) || w < 100 || h < 100 || w > 20000 || h > 20000) return;
    Width = static_cast<int>(w);
    Height = static_cast<int>(h);
    Changed();
  }
  // Anything else comes from another version of the program and is ignored.
}

}  // namespace sorvel
