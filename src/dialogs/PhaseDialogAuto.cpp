// Automatic phasing: the entropy-minimisation kernel applied to the spectrum about the pivot of
// the phase dialog, in the program's phase convention.
#include <cmath>
#include <vector>

#include "display/Plot1D.h"
#include "dsp/AutoPhase.h"
#include "dialogs/PhaseDialog.h"
#include "basics/TextFormat.h"

namespace sorvel {

bool PhaseDialog::AutoPhase(bool firstOrder) {
  const std::int32_t N = S.points;
  if (N < 1) return false;
  // Do_Phase turns point i by p0 + (phase_center − 1 − i)·5·p1/N plus the readers' fixed
  // (N div 2 − 1 − i)·pdiz/N; the fixed part is taken out first, the rest is what is searched.
  std::vector<double> re(static_cast<std::size_t>(N)), im(static_cast<std::size_t>(N));
  const double rad = 3.14159265358979323846 / 180;
  for (std::int32_t i = 1; i <= N; ++i) {
    const double a = (N / 2 - 1 - i) * S.pdiz / N * rad;
    const double c = std::cos(a), s = std::sin(a);
    re[static_cast<std::size_t>(i - 1)] = c * S.sigr[i] + s * S.sigi[i];
    im[static_cast<std::size_t>(i - 1)] = -s * S.sigr[i] + c * S.sigi[i];
  }
  const dsp::AutoPhaseResult r = dsp::FindPhase(re, im, S.phase_center - 2, firstOrder);
  if (!r.ok) {
    D.ShowMessage("Automatic phasing failed: " + r.error);
    return false;
  }
  Absolute_Mode = false;
  S.p0 = r.zero;
  S.p1 = r.first / 5;
  return true;
}

void PhaseDialog::AutoBtnClick() {
  if (!AutoPhase(AutoFirstBox.checked)) return;
  p0value.text = FloatToStr(std::round(S.p0 * 1000) / 1000);
  p1value.text = FloatToStr(std::round(S.p1 * 1000) / 1000);
  S.p0 = std::round(S.p0 * 1000) / 1000;
  S.p1 = std::round(S.p1 * 1000) / 1000;
  Phasing();
  Changed();
}

}  // namespace sorvel
