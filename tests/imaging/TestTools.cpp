/*
 * Runs shell commands for the tests and moves whole files to and from strings, around one
 * temporary folder that is made on first use and shared by the process.
 */
#include "TestTools.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace imaging_test {

bool HaveTool(const std::string& Tool) {
  return RunCommand("command -v '" + Tool + "' >/dev/null 2>&1") == 0;
}

std::string MissingTool(const std::string& Tool, const std::string& DebianPackage) {
  return "this test needs '" + Tool + "': install the Debian package " + DebianPackage;
}

// Returns -1 when the pipe cannot be opened, leaving Output untouched, or when the shell is ended
// by a signal.
int RunCommand(const std::string& CommandLine, std::string* Output) {
  FILE* pipe = popen(CommandLine.c_str(), "r");
  if (!pipe) return -1;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  if (Output) *Output = out;
  // pclose gives a wait status, not an exit code: on Linux, exit 1 arrives as 256.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {
struct TTempDir {
  std::string Path;
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imaging-tests-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    Path = pattern;
  }
  ~TTempDir() {
    // With an error code remove_all reports failure without throwing, which in a destructor would
    // end the program.
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};
}  // namespace

const std::string& TempDir() {
  static TTempDir dir;
  return dir.Path;
}

std::string TempPath(const std::string& Name) { return TempDir() + "/" + Name; }

// A file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(Bytes.data(), std::streamsize(Bytes.size()));
}

}  // namespace imaging_test
