// The program's own FID formats: SMD, SM2P/SM2D and OPP/OPD.
#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

void FidData::GETSMD() { File_error = true; Message("Not implemented yet"); }
void FidData::GETSM2P() { File_error = true; Message("Not implemented yet"); }
void FidData::GETSM2D(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }
void FidData::GETOPD(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }

}  // namespace sorvel
