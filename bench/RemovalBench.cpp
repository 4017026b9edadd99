// Removing an earlier output, beside `rm -rf` of the same files.
//
// RemovalBench [scratch folder] [rounds] [files ...] (default /tmp, 3
// rounds, 15000 300000): for each count, in interleaved rounds, writes that
// many PanoJS tiles of 4 KB ("bench_00000_<x>_<y>.jpg", as an earlier Split
// of an input "bench.kro" leaves them) into a folder and times `rm -rf` of
// it, then writes them again into a Split's output folder and times the
// engine's step that counts and removes them, within a layout None Split of
// a 1 x 1 input (from the step's first status to its last). Both start
// after a sync, from the same files in the page cache. A run counts only
// when checked: rm leaves no folder; the engine's Split ends completed, its
// folder holds its one new tile and nothing else, its step counted every
// file, and the window heard of the step as the clock went, not per file
// (at most one status every 100 ms and the four of the passes' ends).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/MondrelUtils.h"
#include "platform/rtl/UnitRunner.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Count tiles of 4 KB in Folder, named as the engine names PanoJS tiles.
void WriteTiles(const std::string& folder, long count) {
  std::filesystem::create_directories(folder);
  const std::string bytes(4096, 'x');
  char name[64];
  for (long i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "bench_00000_%05ld_%05ld.jpg", i % 1000, i / 1000);
    const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
      std::perror(name);
      std::exit(2);
    }
    ::close(fd);
  }
}

// The window as a user's would be, with the time of each status text.
class TimedHost : public bench::QuietHost {
 public:
  std::string InputName() override { return "bench.kro"; }
  void SetStatusText(const std::string& Text) override {
    QuietHost::SetStatusText(Text);
    const bool inStep = Text.rfind("Looking for", 0) == 0 || Text.rfind("Removing the", 0) == 0;
    if (!inStep) return;
    if (StepTexts++ == 0) Start = Clock::now();
    End = Clock::now();
    Last = Text;
  }
  void ProcessMessages() override { ++Pumps; }
  long StepTexts = 0, Pumps = 0;
  Clock::time_point Start, End;
  std::string Last;
};

struct Series {
  std::vector<double> Times;
  bool Ok = true;
  double Median() const {
    std::vector<double> v = Times;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
};

bool RmRf(const std::string& folder, double& seconds) {
  ::sync();
  const char* argv[] = {"rm", "-rf", folder.c_str(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  seconds = Seconds(start, Clock::now());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !std::filesystem::exists(folder);
}

bool EngineRemoval(const std::string& out, const std::string& input, long count, double& seconds, long& texts) {
  TimedHost host;
  host.Input = input;
  host.Output = out;
  app::TTilingEngine engine(host);
  engine.SetArchiveFolder(bench::ArchiveFolder());
  if (!engine.IdentifyInput(input, 0, 0)) return bench::Fail("the input was not identified");
  ::sync();
  engine.Split();
  seconds = Seconds(host.Start, host.End);
  texts = host.StepTexts;
  const std::string all = app::FormatThousands(count);
  if (!host.Messages.empty()) return bench::Fail("the run said \"" + host.Messages[0] + "\"");
  if (host.Status.rfind("Tiling completed (X = 1 / Y = 1)", 0) != 0)
    return bench::Fail("the run ended with \"" + host.Status + "\"");
  if (host.Last != "Removing the earlier output: " + all + "/" + all + " files")
    return bench::Fail("the step's last text was \"" + host.Last + "\"");
  long tiles = 0, entries = 0;
  bench::CountFiles(out + "img", ".jpg", tiles, entries);
  if (tiles != 1 || entries != 1 || !std::filesystem::exists(out + "img/bench_00000_00000_00000.jpg"))
    return bench::Fail("the folder holds " + std::to_string(entries) + " files after the run, not its one tile");
  // The passes' ends (four texts), and one every 100 ms between them.
  const long most = 4 + long(seconds * 10) + 1;
  if (texts > most || host.Pumps > most + 1)
    return bench::Fail(std::to_string(texts) + " status texts and " + std::to_string(host.Pumps) +
                       " pumps in " + std::to_string(seconds) + " s");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scratch = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/removal-bench/";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::vector<long> counts;
  for (int i = 3; i < argc; ++i) counts.push_back(std::atol(argv[i]));
  if (counts.empty()) counts = {15000, 300000};
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  rtl::TUnitRunner units(app::ProgramUnits());
  units.Initialize();
  // A 1 x 1 KRO input: the Split around the step writes one tile.
  const std::string input = scratch + "bench.kro";
  {
    std::string kro = "KRO\x01";
    for (uint32_t v : {1u, 1u, 8u, 4u})
      for (int shift = 24; shift >= 0; shift -= 8) kro += char(v >> shift);
    kro += std::string("\x80\x40\x20\xFF", 4);
    FILE* f = std::fopen(input.c_str(), "wb");
    std::fwrite(kro.data(), 1, kro.size(), f);
    std::fclose(f);
  }
  bool ok = true;
  for (const long count : counts) {
    Series rm, engine;
    long texts = 0;
    for (int round = 0; round < rounds; ++round) {
      const std::string rmFolder = scratch + "rm/";
      WriteTiles(rmFolder, count);
      double s = 0;
      const bool rmOk = RmRf(rmFolder, s);
      rm.Times.push_back(s);
      rm.Ok = rm.Ok && rmOk;

      const std::string out = scratch + "out/";
      WriteTiles(out + "img/", count);
      const bool engineOk = EngineRemoval(out, input, count, s, texts);
      engine.Times.push_back(s);
      engine.Ok = engine.Ok && engineOk;
      std::filesystem::remove_all(out);
    }
    std::printf("%ld files, %d rounds (medians)\n", count, rounds);
    std::printf("  rm -rf                          %8.3f s%s\n", rm.Median(), rm.Ok ? "" : "  FAILED");
    std::printf("  engine: count and remove        %8.3f s  %ld status texts%s\n", engine.Median(), texts,
                engine.Ok ? "" : "  FAILED");
    if (rm.Ok && engine.Ok)
      std::printf("  engine / rm -rf                 %8.2fx\n", engine.Median() / rm.Median());
    ok = ok && rm.Ok && engine.Ok;
  }
  units.Finalize();
  std::filesystem::remove_all(scratch);
  std::printf("%s\n", ok ? "all runs checked" : "FAILED");
  return ok ? 0 : 1;
}
