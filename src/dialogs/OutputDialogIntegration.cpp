// The "Intensities" page of the output dialog: the summed magnitude of the FID over a range of
// points, for the FID on screen or every FID of a series, listed in the notes window.
#include <span>

#include "dialogs/NotesWindow.h"
#include "dsp/MagnitudeSum.h"
#include "dialogs/OutputDialog.h"
#include "dialogs/PhaseDialog.h"
#include "basics/TextFormat.h"

namespace sorvel {

namespace {
bool intOf(const std::string& t, long long& v) { return StrToIntStrict(t, v); }
}  // namespace

bool OutputDialog::IntegrateRange(double& R) {
  long long p1 = 0, p2 = 0;
  for (auto [edit, v] : {std::pair{&FID_P1_Edit, &p1}, std::pair{&FID_P2_Edit, &p2}}) {
    if (!intOf(edit->text, *v)) {
      D.ShowMessage("'" + edit->text + "' is not a valid integer value");
      return false;
    }
  }
  if (p2 < p1) {
    D.ShowMessage("The range " + I(p1) + " to " + I(p2) + " is empty: \"to\" must not be below \"from\".");
    return false;
  }
  if (p1 < 1 || p2 > S.points) {
    D.ShowMessage("The range " + I(p1) + " to " + I(p2) + " lies outside the FID: its points are 1 to " +
                    I(S.points) + ".");
    return false;
  }
  const auto first = static_cast<std::size_t>(p1), n = static_cast<std::size_t>(p2 - p1 + 1);
  R = dsp::MagnitudeSum(std::span<const double>(S.sigr).subspan(first, n),
                        std::span<const double>(S.sigi).subspan(first, n));
  return true;
}

void OutputDialog::Integ_FID() {
  double R = 0;
  if (IntegrateRange(R)) FID_Intensity_Label.caption = FloatToStrF(R, FloatFormat::Fixed, 7, 4);
  else FID_Intensity_Label.caption.clear();
  Changed();
}

void OutputDialog::FID_Intensity_LabelClick() {
  if (FID_Intensity_Label.caption.empty()) return;
  notes.Open().Append(FID_Intensity_Label.caption);
}

}  // namespace sorvel
