// Varian VNMR: procpar (.vnp) and fid data (.vnd).
#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

void FidData::GETVNP() { File_error = true; Message("Not implemented yet"); }
void FidData::GETVND(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }

}  // namespace sorvel
