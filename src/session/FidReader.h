// The data set on screen: its reader (a value of the io layer, kept between reads of further
// FIDs) and the copying of what it reads into the session. Messages go to the sink the
// application gives; the reader itself never touches the session.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/Formats.h"
#include "io/Reader.h"
#include "session/Session.h"

namespace sorvel {

static_assert(MaxPoints == 1 << 20);

// Where the processing lines of the data set on screen are kept.
ProcessingFile ProcessingLinesFile(const Session& S);

class FidReader {
 public:
  using MessageSink = std::function<void(const std::string&)>;
  FidReader(Session& session, MessageSink message);

  // --- what the reader of the open data set holds ---
  bool File_error = false;
  std::int32_t real_points = 0;
  double GroupDelay = 0;
  DataSetFiles Set;
  bool RefLineSeen = false;
  // False in batch runs: the companion file a format asks for is not created.
  bool WriteCompanionFiles = true;

  // Reads the file or folder named by the session's DataFile and copies FID 1 and its
  // parameters into the session; File_error false only on success.
  void get_FID_data();
  // Reads FID `nnn` of the open data set again into the session (series, stepping, 2D rows).
  void ReadFID(std::int32_t nnn);
  // Before the window writes processing lines into `path`: a read-only file is made writable
  // for its owner, after telling the user once per file. False when that is impossible.
  bool MakeWritable(const std::string& path);
  // Applies a processing-parameter line ("rmp=", "p0 =", ...) to the session; true when it was one.
  bool ProcessingLine(std::string_view line);
  // Runs one step of the reader (a parameter or data reader of its format) on the session's
  // DataFile and copies what it read in, as a read of the whole data set does.
  void ReadStep(const std::function<void(DataReader&)>& step);
  std::vector<std::string> FilesOfDataSet() const { return reader_.FilesOfDataSet(); }
  std::string ParameterFile() const { return reader_.ParameterFile(); }
  // The value of the last read (what the session copied in).
  const DataSetValue& Value() const { return reader_.Out; }
  // The reader itself (its parameters and format flags).
  const DataReader& Reader() const { return reader_; }
  // What the reader of the open data set holds, to save and restore around an open that may fail
  // (File_error stays as the failed open left it).
  struct Saved {
    DataReader reader;
    std::int32_t real_points = 0;
    double GroupDelay = 0;
    DataSetFiles Set;
    bool RefLineSeen = false;
  };
  Saved Save() const { return {reader_, real_points, GroupDelay, Set, RefLineSeen}; }
  void Restore(const Saved& s);
  // Lower-case extensions the dispatch knows.
  static std::vector<std::string> Extensions();
  // The key of a file whose extension says nothing, from its first bytes; empty when none.
  static std::string MaskFromContent(const std::string& path) { return KeyFromContent(path); }
  static inline const std::string& BrukerFolder = BrukerFolderKey;
  static inline const std::string& VarianFolder = VarianFolderKey;

  // Called for ".2dp": the main window opens it in the 2D window.
  std::function<void(const std::string&)> OnTwoDFile;

 private:
  void Seed();
  void TakeBack();
  // Whatever a read throws, the session gets its buffers back.
  struct Lent {
    FidReader& r;
    ~Lent() { r.TakeBack(); }
  };
  void CopyIn(bool opening);
  void Show();
  void CreateCompanion();

  Session& S;
  MessageSink message_;
  DataReader reader_;
  bool lent_ = false;  // the session's signal buffers are with the reader (Seed to CopyIn)
  std::vector<std::string> toldReadOnly_;
};

}  // namespace sorvel
