// Helpers for tests that check against artefacts of external tools.
#pragma once

#include <string>

namespace imaging_test {

// True when the command is on the PATH.
bool HaveTool(const std::string& Tool);
// The message of a test that fails for want of a tool.
std::string MissingTool(const std::string& Tool, const std::string& DebianPackage);
// Runs a shell command line; returns its exit status and fills Output with
// what it wrote to standard output.
int RunCommand(const std::string& CommandLine, std::string* Output = nullptr);
// A fresh folder for this test program's files (removed at exit).
const std::string& TempDir();
std::string TempPath(const std::string& Name);
std::string ReadFileBytes(const std::string& Path);
void WriteFileBytes(const std::string& Path, const std::string& Bytes);

}  // namespace imaging_test
