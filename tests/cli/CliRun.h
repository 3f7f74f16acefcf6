// Runs the built command-line tool in a folder as a user would, with its exit code and output.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "RealData.h"
#include "TempDir.h"

namespace sorvel::test {

struct CliRun {
  int code = -1;
  std::string out, err;
};

inline CliRun cli(const std::string& args, const TempDir& d) {
  const std::string so = d.file("stdout.txt"), se = d.file("stderr.txt");
  const std::string cmd = std::string("cd '") + d.path() + "' && '" + SORVEL_CLI + "' " + args + " >'" + so + "' 2>'" + se + "'";
  CliRun r;
  const int st = std::system(cmd.c_str());
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = readFile(so);
  r.err = readFile(se);
  return r;
}

// A real data file; the test is skipped, naming it, when it is not at hand.
inline std::string real(const std::string& rel) { return RealData(rel); }

}  // namespace sorvel::test
