// Bruker: acqus text (.dmp) and fid/ser data (.dmd).
#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

void FidData::GETDMP() { File_error = true; Message("Not implemented yet"); }
void FidData::GETDMD(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }

}  // namespace sorvel
