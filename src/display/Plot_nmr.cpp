#include "display/Plot_nmr.h"

#include "app/App.h"
#include "display/Canvas.h"

namespace sorvel {

Plot_nmr::Plot_nmr(App& app) : A(app) {}

void Plot_nmr::Make_Font(Canvas&, const Font_Type&, int) {}
void Plot_nmr::Plot_Base() {}
void Plot_nmr::Del_Base() {}
void Plot_nmr::Plot_XY() {}
void Plot_nmr::cls() {}
std::int32_t Plot_nmr::Get_Kizami(const Par&, std::int32_t, std::int32_t, double&, double&) { return 1; }
void Plot_nmr::DrawAxis(Canvas&, Axis_Unit, std::int32_t, int, int, int, int, double, double, double, bool) {}
void Plot_nmr::Plot_Axis() {}
void Plot_nmr::Clr_Axis() {}
void Plot_nmr::Plot_FID() {}
void Plot_nmr::Calc_yp() {}
void Plot_nmr::Plot_Spec() {}

}  // namespace sorvel
