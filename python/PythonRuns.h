// What the Python module does, apart from Python: a data set read as sorvel-cli opens it, and
// spectra made by the tool's own functions. Errors are thrown as python::Error with the program's
// message; nothing here holds Python's lock.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dsp/ZeroedMemory.h"
#include "io/SeriesDelays.h"

namespace sorvel::python {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An array of T that starts as zeros, in memory straight from the system (huge pages where the
// kernel gives them): results of tens of megabytes cost a few page faults and no pass of zeroing.
// Numpy takes the memory over as it is.
template <class T>
class Zeros {
 public:
  void Allocate(std::size_t n) {
    size_ = 0;
    if (n > 0 && !memory_->Allocate(n * sizeof(T)))
      throw Error("not enough memory for " + std::to_string(n * sizeof(T) >> 20) + " MB of results");
    size_ = n;
  }
  T* data() const { return static_cast<T*>(memory_->data()); }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  std::unique_ptr<dsp::ZeroedMemory> Release() {
    size_ = 0;
    return std::exchange(memory_, std::make_unique<dsp::ZeroedMemory>());
  }

 private:
  std::unique_ptr<dsp::ZeroedMemory> memory_ = std::make_unique<dsp::ZeroedMemory>();
  std::size_t size_ = 0;
};

struct F1Info {
  std::string mode;
  std::int32_t increments = 0;
  double width = 0, frequency = 0, dwellUs = 0;
};

struct DataSetInfo {
  std::string file, format;
  bool spectrum = false;
  std::int32_t points = 0, fids = 1;
  double width = 0, frequency = 0, dwellUs = 0;
  double referencePPM = 0, referencePosition = 0;
  double groupDelay = 0;
  std::int32_t filterPoints = 0;
  std::optional<F1Info> f1;
};

struct DataSet {
  std::string path;  // as given: every run opens it again the way the tool does
  DataSetInfo info;
  SeriesDelays abscissa;
  std::vector<std::pair<std::string, double>> processing;  // the stored processing lines
  std::vector<std::int32_t> lengths;                       // points read of each FID
};

// The options of "sorvel-cli process", as typed there.
struct Request {
  double lb = 0, gb = 0;
  std::string window;
  int zf = 0, cut = 0, cutEnd = 0;
  std::string dc = "auto", phase, ref;
  std::optional<int> pivot;
  bool magnitude = false, swapRI = false, filterCorrection = true;
};

struct Spectra {
  bool single = true;
  int first = 1;  // the FID of a single spectrum
  std::int32_t rows = 0, points = 0;
  Zeros<double> real, imag;  // rows x points, row-major
  std::vector<double> ppm, hz;
  double p0 = 0, p1 = 0, baseline = 0;
  std::int32_t pivot = 1;
  std::vector<std::string> notes;
};

// The series of "sorvel-cli series": what --at/--area, --unit, --abscissa and --fit take.
struct SeriesRequest {
  std::string at, area, unit = "ppm", abscissa = "auto", fit;
};

struct SeriesTable {
  std::vector<double> x, y;
  std::string xName, xUnit;
  std::string note;  // the tool's note when x falls back to the FID number
  std::string fitModel;  // "ir", "sr", "t2" or empty
  bool fitted = false;
  std::string fitError;
  double T = 0, T_err = 0, I0 = 0, B = 0, rms = 0;  // B: P of "ir", c of the others
};

// The F1 side of "sorvel-cli process2d" (F2 takes a Request).
struct Request2D {
  int f1zf = 0;
  double f1lb = 0;
  std::string f1window, f1phase, mode = "auto";
  bool f1magnitude = false;
  double f1dwell = 0, f1freq = 0;
};

struct Matrix {
  std::int32_t rows = 0, cols = 0;  // F1 points x F2 points
  std::vector<double> values;       // row-major
  std::vector<double> f1ppm, f1hz, f2ppm, f2hz;
  std::string mode;
  std::vector<std::string> warnings;
};

// The line fit of "sorvel-cli fit": region "A:B" (ppm unless a unit is given), lines 1..50 or
// "auto", shape "lorentz", "gauss" or "voigt".
struct FitRequest {
  std::string region, lines = "auto", shape = "lorentz";
  bool sharedWidth = false;
  int localBaseline = 0;  // -1 none, 0 a constant, 1 a straight line under the lines
  int fid = 1;
};

struct FittedLine {
  double positionPPM = 0, positionErrorPPM = 0, positionPoint = 0;
  double widthHz = 0, widthErrorHz = 0, height = 0, heightError = 0, mixing = 0, mixingError = 0;
  double area = 0, areaError = 0, areaPercent = 0;
};

// What "sorvel-cli fit --json" prints, field by field.
struct FitTable {
  std::string file, shape;
  double regionPPM[2] = {0, 0};
  std::int32_t regionPoints[2] = {0, 0};
  double residualRms = 0, noise = 0;
  int iterations = 0;
  double offset = 0, offsetError = 0, slope = 0, slopeError = 0;
  std::vector<FittedLine> lines;
  std::vector<std::string> notes;
};

// Reads every FID of the data set at `path` into `fid` (FIDs x points, row-major; a shorter FID
// is padded with zeros).
DataSet ReadDataSet(const std::string& path, Zeros<std::complex<double>>& fid);

// FID `index` (1-based) as "sorvel-cli process --fid index" makes it, or with `index` 0 every
// FID as "--all" does: FID 1 on the tool's path, the others from `fid` through the chain with
// FID 1's conditions on `jobs` threads (0: one per core).
Spectra Process(const DataSet& ds, std::span<const std::complex<double>> fid, const Request& r, int index, int jobs);

// The series as "sorvel-cli series --json" reports it; a fit that fails leaves fitError.
SeriesTable Series(const DataSet& ds, const Request& r, const SeriesRequest& s);

// The lines of a region of FID `q.fid`'s spectrum fitted as "sorvel-cli fit" fits them.
FitTable Fit(const DataSet& ds, const Request& r, const FitRequest& q);

// Both transforms of a 2D data set as "sorvel-cli process2d" makes them.
Matrix Process2D(const DataSet& ds, const Request& f2, const Request2D& f1);

}  // namespace sorvel::python
