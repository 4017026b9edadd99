// The first processor's entry of /proc/cpuinfo, as the kernel reports it:
// the reference the processor queries are checked against.
#pragma once

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace testing_cpu {

struct TProcCpuInfo {
  std::map<std::string, std::string> Fields;
  std::set<std::string> Flags;
  int ProcessorCount = 0;
  bool Has(const std::string& flag) const { return Flags.count(flag) != 0; }
  int Int(const std::string& field) const { return std::stoi(Fields.at(field)); }
};

inline TProcCpuInfo ReadProcCpuInfo() {
  TProcCpuInfo info;
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    std::string value = colon + 1 < line.size() ? line.substr(colon + 1) : "";
    value.erase(0, value.find_first_not_of(' '));
    if (key == "processor") ++info.ProcessorCount;
    if (info.ProcessorCount > 1) continue;  // the first processor describes them all
    info.Fields[key] = value;
    if (key == "flags") {
      std::istringstream words(value);
      for (std::string w; words >> w;) info.Flags.insert(w);
    }
  }
  return info;
}

}  // namespace testing_cpu
