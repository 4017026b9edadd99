// Test helpers: running the external tools that make and check fixtures
// (libtiff's tools, ImageMagick, netpbm, cjpeg/djpeg), a scratch folder per
// test, and whole-file reads. A missing tool fails the test with the Debian
// package that brings it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// Runs `Tool Args` through the shell; true when it exits with 0. Args are
// written by the test itself (paths in a scratch folder), so quoting stays
// simple.
inline bool RunTool(const std::string& Tool, const std::string& Package, const std::string& Args) {
  const std::string probe = "command -v " + Tool + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) {
    ADD_FAILURE() << "The tool '" << Tool << "' is missing: install the Debian package " << Package;
    return false;
  }
  const std::string command = Tool + " " + Args;
  const int status = std::system(command.c_str());
  if (status != 0) ADD_FAILURE() << "Failed: " << command;
  return status == 0;
}

inline std::string ReadFileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(Bytes.data(), std::streamsize(Bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with the
// object. Path() ends in "/".
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "tesselor-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    FPath = templ + "/";
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& Name) const { return FPath + Name; }

 private:
  std::string FPath;
};

}  // namespace testsupport
