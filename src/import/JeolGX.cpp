// JEOL GX (.gxp/.gxd), ALICE (.als) and Alpha (.nmf, recognised only).
#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

void FidData::GETGXP() { File_error = true; Message("Not implemented yet"); }
void FidData::GETGXD(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }
void FidData::GETALS(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }
void FidData::GETAlpha(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }

}  // namespace sorvel
