#include "session/FidReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "basics/Files.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"

namespace sorvel {

ProcessingFile ProcessingLinesFile(const Session& S) { return ProcessingLinesFile(S.DataFile, S.mask); }

namespace {
// Formats whose one reader reads the parameters with every FID.
bool SinglePart(const std::string& mask) {
  for (const char* m : {".smd", ".als", ".tnt", ".jdf", ".dx", ".jdx", ".ft", "<bruker processed>"})
    if (mask == m) return true;
  return false;
}

// The phase and reference a data set's processing lines state, over the session's.
void CopyProcessingLines(const DataSetValue& v, Session& S) {
  if (v.rmp) S.rmp = *v.rmp;
  if (v.ppm0) S.ppm0 = *v.ppm0;
  if (v.rmp1) S.rmp1 = *v.rmp1;
  if (v.ppm01) S.ppm01 = *v.ppm01;
  if (v.p0) S.p0 = *v.p0;
  if (v.p1) S.p1 = *v.p1;
  if (v.rpp) S.rpp = *v.rpp;
  if (v.p02) S.p02 = *v.p02;
  if (v.p12) S.p12 = *v.p12;
  if (v.rpp2) S.rpp2 = *v.rpp2;
  if (v.rpp || v.rpp2) S.Pick_Phase_Center = false;
}
}  // namespace

FidReader::FidReader(Session& session, MessageSink message) : S(session), message_(std::move(message)) {}

std::vector<std::string> FidReader::Extensions() {
  std::vector<std::string> r;
  for (const Format& f : Formats())
    for (const std::string& e : f.extensions) r.push_back(e);
  return r;
}

void FidReader::Show() {
  for (const std::string& m : reader_.Out.messages)
    if (message_) message_(m);
  reader_.Out.messages.clear();
}

void FidReader::Restore(const Saved& s) {
  reader_ = s.reader;
  real_points = s.real_points;
  GroupDelay = s.GroupDelay;
  Set = s.Set;
  RefLineSeen = s.RefLineSeen;
}

void FidReader::CopyIn(bool opening) {
  const DataSetValue& v = reader_.Out;
  File_error = reader_.File_error;
  real_points = reader_.real_points;
  GroupDelay = reader_.GroupDelay;
  Set = reader_.Set;
  RefLineSeen = reader_.RefLineSeen;
  if (opening) {
    S.DataFile = v.DataFile;
    S.mask = v.mask;
    if (!S.Array_Process && v.vendorCentre && !reader_.RefLineSeen) {
      S.ppm0 = *v.vendorCentre;
      S.rmp = 0.5;
    }
  }
  // What the reader found, as far as it got: a failed read leaves the session for the caller to
  // restore, as the readers always did. A further FID of a two-part format changes only the data
  // and the count; single-part readers state their parameters again with every FID.
  S.todat = v.todat;
  if (opening || SinglePart(v.mask)) {
    S.points = v.points;
    S.o_points = v.o_points;
    if (opening) S.datano = v.datano;
    S.fr = v.fr;
    S.obsrf = v.obsrf;
    if (v.pdiz) S.pdiz = *v.pdiz;
    if (v.LF_Point) S.LF_Point = *v.LF_Point;
    CopyProcessingLines(v, S);
  }
  // The buffers as the reader left them: it wrote what it read (all of a sound FID, the points
  // before a bad value of a damaged text file), the rest is what the session held before. The
  // reader only ever grows them, so handing them back whole loses none of the session's points.
  TakeBack();
  if (v.o_points >= 1) S.Reserve(std::min<std::int32_t>(v.o_points, MaxPoints));
}

void FidReader::Seed() {
  // The reader writes into the session's data, as far as it gets: it is lent the session's
  // buffers themselves (a copy in and out of a trace of the largest size cost more than reading
  // an FID), and CopyIn hands them back.
  if (lent_) return;
  DataSetValue& v = reader_.Out;
  v.sigr.swap(S.sigr);
  v.sigi.swap(S.sigi);
  lent_ = true;
}

void FidReader::TakeBack() {
  if (!lent_) return;
  DataSetValue& v = reader_.Out;
  v.sigr.swap(S.sigr);
  v.sigi.swap(S.sigi);
  lent_ = false;
}

void FidReader::CreateCompanion() {
  const DataSetValue& v = reader_.Out;
  if (v.newCompanion.empty() || !WriteCompanionFiles || FileExists(v.newCompanion)) return;
  std::string out = v.newCompanionHead;
  out += "p0 =" + Fw(S.p0, 7, 3) + "\n";
  out += "p1 =" + Fw(S.p1, 7, 3) + "\n";
  out += "rpp=" + E23(S.rpp) + "\n";
  out += "rmp=" + E23(S.rmp) + "\n";
  out += "rmv=" + E23(S.ppm0) + "p\n";
  std::string err;
  if (!WriteFileAtomically(v.newCompanion, out, &err) && message_) message_("jdp File access error!! " + err);
}

void FidReader::get_FID_data() {
  S.points = 0;
  S.pdiz = 0;
  S.Pick_Phase_Center = true;
  if (!S.Array_Process) {
    S.ppm0 = 0;
    S.rmp = 0.5;
  }
  S.LF_Point = 0;
  const std::string path = S.DataFile;
  Seed();
  const Lent lent{*this};
  reader_.Open(path, S.Array_Process);
  CopyIn(true);
  if (S.mask == ".2dp") {
    File_error = true;
    if (OnTwoDFile) OnTwoDFile(path);
  } else {
    CreateCompanion();
  }
  Show();
}

void FidReader::ReadFID(std::int32_t nnn) {
  Seed();
  const Lent lent{*this};
  reader_.ReadFID(nnn, S.Array_Process);
  CopyIn(false);
  Show();
}

bool FidReader::ProcessingLine(std::string_view line) {
  DataReader lines;
  lines.Out.DataFile = S.DataFile;
  const bool known = lines.ProcessingLine(line);
  const DataSetValue& v = lines.Out;
  CopyProcessingLines(v, S);
  for (const std::string& m : v.messages)
    if (message_) message_(m);
  return known;
}

void FidReader::ReadStep(const std::function<void(DataReader&)>& step) {
  reader_.Out.DataFile = S.DataFile;
  reader_.Out.mask = S.mask;
  reader_.Out.messages.clear();
  Seed();
  const Lent lent{*this};
  try {
    step(reader_);
  } catch (const std::exception& e) {
    reader_.File_error = true;
    reader_.Message(e.what());
  }
  CopyIn(true);
  Show();
}

bool FidReader::MakeWritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) != 0) return true;
  if (std::find(toldReadOnly_.begin(), toldReadOnly_.end(), path) == toldReadOnly_.end()) {
    toldReadOnly_.push_back(path);
    const std::string text = path + " is read-only. The phase and reference are kept in it, so it is made writable for you.";
    if (message_) message_(text);
  }
  return ResetReadOnly(path);
}

}  // namespace sorvel
