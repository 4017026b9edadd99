// The output folder is the user's at every moment of a Split: what another
// process does there while the Split runs (a link or a folder put where the
// Split goes, a second name given to a file, a FIFO, another user's Split)
// changes nothing outside the folder and nothing of the user's in it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "AppFixtures.h"
#include "app/OutputFiles.h"
#include "app/PyramidBuilder.h"
#include "platform/rtl/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using namespace app;
using apptest::RecordingHost;
using apptest::Snapshot;
using apptest::WithoutElapsed;
using testsupport::ReadFileBytes;
using testsupport::ScratchFolder;
using testsupport::WriteFileBytes;

const std::string DeepZoomTiles = "ClientBin/GeneratedImages/dzc_output_images/img_files";
const char* const LinkRefusal = "is a link: a Split writes nothing through a link";

// An engine with the build's viewer archives, its host pointed at Out with
// Layout, the input In.
struct TRun {
  RecordingHost Host;
  TTilingEngine Engine{Host};
  TRun(TTileLayout Layout, const std::string& In, const std::string& Out) {
    Engine.SetArchiveFolder(apptest::ArchiveFolder());
    Host.LayoutValue = Layout;
    Host.Output = Out;
    EXPECT_TRUE(Host.Choose(Engine, In));
  }
  bool Completed() const { return WithoutElapsed(Host.LastStatus()).rfind("Tiling completed", 0) == 0; }
};

// A copy of Folder's tree with every file replaced by a file of the user's
// (no raw file: one read by name would fail as missing), where a Split
// that followed a link would write, read or remove.
void MirrorTree(const std::string& Folder, const std::string& Mirror) {
  fs::create_directories(Mirror);
  for (const auto& e : fs::recursive_directory_iterator(Folder)) {
    const fs::path to = fs::path(Mirror) / e.path().lexically_relative(Folder);
    if (e.is_directory())
      fs::create_directories(to);
    else if (e.path().extension() != ".raw")
      WriteFileBytes(to.string(), "the user's " + to.filename().string());
  }
}

// Puts New at Place in one step (the Split sees what was there or New,
// never nothing), what was there going to Aside.
void PutInPlace(const std::string& New, const std::string& Place, const std::string& Aside) {
  if (!fs::exists(fs::symlink_status(Place))) {
    fs::rename(New, Place);
    return;
  }
  ASSERT_EQ(::renameat2(AT_FDCWD, New.c_str(), AT_FDCWD, Place.c_str(), RENAME_EXCHANGE), 0) << Place;
  fs::rename(New, Aside);
}

// Puts a link at Place (below Out) to a copy of what is there, made under
// Elsewhere; what stood there is moved aside, out of the Split's reach. The
// link's target, as it is then.
std::string LinkInPlace(const std::string& Out, const std::string& Place, const std::string& Elsewhere, int Tag) {
  const std::string target = Elsewhere + "mirror-" + std::to_string(Tag);
  const fs::path at = fs::path(Out) / Place;
  if (fs::is_directory(fs::symlink_status(at))) {
    MirrorTree(at.string(), target);
  } else {
    WriteFileBytes(target, "the user's file");
  }
  const std::string link = Elsewhere + "link-" + std::to_string(Tag);
  fs::create_symlink(target, link);
  PutInPlace(link, at.string(), Elsewhere + "aside-" + std::to_string(Tag));
  return target;
}

// What a link leads to as it stands: a folder's tree, or a file's bytes.
std::map<std::string, std::string> Target(const std::string& Path) {
  if (fs::is_directory(Path)) return Snapshot(Path);
  return {{"", fs::exists(Path) ? ReadFileBytes(Path) : "(gone)"}};
}

// A link put during the run where the Split goes next (a tile's name, a
// folder on the way from the output folder down to the tiles, a viewer
// folder), at each step the window hears of, is neither entered nor
// written through: the run fails naming the link, never completes over
// it, and what the link leads to is left as it was.
TEST(OutputFolder, ALinkMadeDuringTheRunIsNeverWrittenThrough) {
  struct Case {
    TTileLayout Layout;
    const char* Step;  // the status the link is made at
    std::string Place;
  };
  const Case cases[] = {
      {tlPanoJs, "Exporting row 2/", "img"},
      {tlPanoJs, "Exporting row 2/", "img/photo_00000_00002_00001.jpg"},
      {tlNone, "Exporting row 2/", "img"},
      {tlPanoJs, "Removing the earlier output", "img"},
      {tlPanoJs, "Level 2 - scaling row", "img"},
      {tlPanoJs, "Level 2 - scaling row", "img/photo_00001_00001_00000.jpg"},
      {tlPanoJs, "Copying PanoJS files", "viewer"},
      {tlOpenZoom, "Exporting row 2/", "img/TileGroup0"},
      {tlOpenZoom, "Removing the earlier output", "img"},
      {tlOpenZoom, "Level 2 - scaling row", "img/TileGroup0"},
      {tlOpenZoom, "Copying OpenZoom files", "img"},
      {tlDeepZoom, "Exporting row 2/", "ClientBin"},
      {tlDeepZoom, "Exporting row 2/", DeepZoomTiles + "/10"},
      {tlDeepZoom, "Removing the earlier output", "ClientBin/GeneratedImages"},
      {tlDeepZoom, "Level 2 - scaling row", DeepZoomTiles},
      {tlDeepZoom, "Level 3 - scaling row", DeepZoomTiles + "/8"},
      {tlDeepZoom, "Copying OpenZoom files", "ClientBin/GeneratedImages/dzc_output_images"},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Place + " at \"" + c.Step + "\"");
    ScratchFolder out, elsewhere;
    TRun run(c.Layout, in / "photo.kro", out.Path());
    // An earlier Split's output, for the removal to find.
    run.Engine.Split();
    ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
    std::string target;
    std::map<std::string, std::string> before;
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (!target.empty() || text.rfind(c.Step, 0) != 0) return;
      target = LinkInPlace(out.Path(), c.Place, elsewhere.Path(), 0);
      before = Target(target);
    };
    run.Engine.Split();
    ASSERT_FALSE(target.empty()) << "no status \"" << c.Step << "\"";
    EXPECT_EQ(Target(target), before);
    EXPECT_FALSE(run.Completed()) << run.Host.LastStatus();
    EXPECT_EQ(run.Host.Messages.size(), 1u);
    for (const std::string& message : run.Host.Messages)
      EXPECT_NE(message.find("\"" + out / c.Place + "\" " + LinkRefusal), std::string::npos) << message;
    EXPECT_TRUE(apptest::Idle(run.Host));
  }
}

// A file of the user's that has a second name where a Split writes (a
// tile, a descriptor, a page, a file of a viewer archive, the lock file)
// keeps its bytes: the Split writes a new file of that name, and leaves the
// lock file's name, which is the user's file's, where it is.
TEST(OutputFolder, AFileWithAnotherNameIsNeverWrittenInPlace) {
  struct Case {
    TTileLayout Layout;
    const char* Step;  // "" : before the run
    std::string Place;
  };
  const Case cases[] = {
      {tlNone, "Exporting row 2/", "img/photo_00000_00002_00001.jpg"},
      {tlPanoJs, "Creating scaled images", "img/photo_00001_00000_00000.jpg"},
      {tlOpenZoom, "Creating scaled images", "img/ImageProperties.xml"},
      {tlOpenZoom, "Creating scaled images", "OpenZoom.html"},
      {tlPanoJs, "Creating scaled images", "PanoJS.html"},
      {tlDeepZoom, "Creating scaled images", "viewer/tesselor-viewer.js"},
      {tlDeepZoom, "Creating scaled images", "ClientBin/GeneratedImages/dzc_output.xml"},
      {tlPanoJs, "", TOutputLock::FileName},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Place);
    ScratchFolder out, elsewhere;
    const std::string users = elsewhere / "notes.txt";
    WriteFileBytes(users, "the user's notes");
    TRun run(c.Layout, in / "photo.kro", out.Path());
    run.Engine.Split();
    ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
    const auto link = [&] {
      fs::remove(out / c.Place);
      fs::create_directories(fs::path(out / c.Place).parent_path());
      fs::create_hard_link(users, out / c.Place);
    };
    bool linked = false;
    if (!*c.Step) {
      link();
      linked = true;
    }
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (linked || text.rfind(c.Step, 0) != 0) return;
      link();
      linked = true;
    };
    run.Engine.Split();
    ASSERT_TRUE(linked);
    EXPECT_TRUE(run.Completed()) << run.Host.LastStatus();
    EXPECT_EQ(ReadFileBytes(users), "the user's notes");
    const bool lock = c.Place == TOutputLock::FileName;
    std::error_code missing;
    EXPECT_EQ(fs::equivalent(users, out / c.Place, missing), lock);
    if (!lock) EXPECT_GT(fs::file_size(out / c.Place), 0u);
  }
}

// Runs Body in a child process as the user nobody (65534), which cannot
// read what root's umask keeps from others; its messages and status come
// back. Root is needed to change users (CI runs the tests as root).
std::string AsAnotherUser(const std::function<std::string()>& Body) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    std::string said = "could not become nobody";
    if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) said = Body();
    const ssize_t n = ::write(pipe[1], said.data(), said.size());
    ::_exit(n == ssize_t(said.size()) ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string said;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(pipe[0], chunk, sizeof chunk)) > 0) said.append(chunk, size_t(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return said;
}

// Another user's Split into a folder both may write is refused while a
// Split holds it, whatever the holder's umask: every user can take the
// lock. A lock file another user cannot open refuses that user's run
// with a message, never a run without the lock.
TEST(OutputFolder, AnotherUsersRunIsRefusedWhileTheFolderIsHeld) {
  if (::geteuid() != 0) GTEST_SKIP() << "running a Split as another user needs root";
  ScratchFolder in, out;
  ::chmod(in.Path().c_str(), 0755);
  ::chmod(out.Path().c_str(), 0777);
  apptest::WriteKro(in / "photo.kro", 700, 500);
  ::chmod((in / "photo.kro").c_str(), 0644);
  const std::string folder = rtl::ExcludeTrailingPathDelimiter(out.Path());
  const auto otherUsersSplit = [&] {
    return AsAnotherUser([&] {
      TRun other(tlNone, in / "photo.kro", out.Path());
      other.Engine.Split();
      std::string said;
      for (const std::string& message : other.Host.Messages) said += message + "\n";
      return said + WithoutElapsed(other.Host.LastStatus());
    });
  };

  TRun run(tlNone, in / "photo.kro", out.Path());
  run.Engine.SetEncoderThreadCount(1);  // no thread of its own while the child forks
  std::string said;
  const mode_t umask = ::umask(077);
  run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
    if (said.empty() && text.rfind("Exporting row 2/", 0) == 0) said = otherUsersSplit();
  };
  run.Engine.Split();
  ::umask(umask);
  EXPECT_TRUE(run.Completed()) << run.Host.LastStatus();
  const std::string busy = "Another Split is writing to \"" + folder + "\"";
  EXPECT_EQ(said, busy + "\nTiling not started: " + busy);

  // A lock file left by a run of root's that nobody else may open.
  WriteFileBytes(out / TOutputLock::FileName, "");
  ::chmod((out / TOutputLock::FileName).c_str(), 0600);
  const auto before = Snapshot(out.Path());
  said = otherUsersSplit();
  const std::string refusal = "Cannot take the Split's lock \"" + out / TOutputLock::FileName + "\". ";
  EXPECT_EQ(said.rfind(refusal, 0), 0u) << said;
  EXPECT_NE(said.find("\nTiling not started: " + refusal), std::string::npos) << said;
  EXPECT_EQ(Snapshot(out.Path()), before);
}

// A FIFO put in a page's place once the run is past its checks holds
// nothing, whether the run is about to write the page (it fails naming the
// page) or to read it (a None run over a PanoJS page: the page is no file
// a Split wrote, and stays): the run never waits on it, and the FIFO stays.
TEST(OutputFolder, AFifoInAPagesPlaceHoldsNothing) {
  struct Case {
    const char* Name;
    TTileLayout Earlier;  // the layout of a Split before, or tlNone for none
    TTileLayout Layout;
    const char* Step;  // the status the FIFO is made at
    bool Completes;
  };
  const Case cases[] = {
      {"written", tlNone, tlPanoJs, "Copying PanoJS files", false},
      {"read", tlPanoJs, tlNone, "Looking for earlier output", true},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out;
    TRun run(c.Earlier == tlNone ? c.Layout : c.Earlier, in / "photo.kro", out.Path());
    const std::string page = out / "PanoJS.html";
    if (c.Earlier != tlNone) {
      run.Engine.Split();
      ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
      run.Host.LayoutValue = c.Layout;
    }
    bool made = false;
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (made || text.rfind(c.Step, 0) != 0) return;
      fs::remove(page);
      ASSERT_EQ(::mkfifo(page.c_str(), 0666), 0);
      made = true;
    };
    // A run that waits on the FIFO is let go, and said to have hung: a
    // reader's open ends with a writer's, a writer's with a reader's (held
    // and drained until the run ends, so no write meets a closed pipe).
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, hung = false;
    std::thread watchdog([&] {
      int reader = -1;
      std::unique_lock<std::mutex> held(lock);
      const auto timeout = std::chrono::seconds(30);
      while (!ended.wait_for(held, reader < 0 ? timeout : std::chrono::milliseconds(50), [&] { return done; })) {
        if (reader >= 0) {
          char drained[4096];
          while (::read(reader, drained, sizeof drained) > 0) {
          }
          continue;
        }
        hung = true;
        reader = ::open(page.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(page.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
      if (reader >= 0) ::close(reader);
    });
    run.Host.Messages.clear();
    run.Engine.Split();
    {
      std::lock_guard<std::mutex> held(lock);
      done = true;
    }
    ended.notify_one();
    watchdog.join();
    ASSERT_TRUE(made);
    EXPECT_FALSE(hung);
    EXPECT_EQ(fs::symlink_status(page).type(), fs::file_type::fifo);
    EXPECT_EQ(run.Completed(), c.Completes) << run.Host.LastStatus();
    if (c.Completes) continue;
    ASSERT_EQ(run.Host.Messages.size(), 1u);
    EXPECT_NE(run.Host.Messages[0].find("\"" + page + "\""), std::string::npos) << run.Host.Messages[0];
  }
}

// A page goes with the tiles under it only while it is, byte for byte, the
// page a Split wrote over them: the PanoJS page of this input at any tile
// size does, one the user edited does not (even with its viewer line), and
// neither does a file of the user's put in the page's place after it was
// compared.
TEST(OutputFolder, APageGoesOnlyAsTheFileASplitWrote) {
  struct Case {
    const char* Name;
    const char* TileSize;  // of the PanoJS run that wrote the page
    const char* Edit;      // added to the page before the None run
    bool Replace;          // the page replaced once compared
    bool Removed;
  };
  const Case cases[] = {
      {"a Split's page", "512", "", false, true},
      {"the user's edit", "256", "<!-- the user's -->\r\n", false, false},
      {"replaced once compared", "256", "", true, false},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out, elsewhere;
    TRun run(tlPanoJs, in / "photo.kro", out.Path());
    run.Host.TileSize = c.TileSize;
    run.Engine.Split();
    ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
    const std::string page = out / "PanoJS.html";
    WriteFileBytes(page, ReadFileBytes(page) + c.Edit);
    WriteFileBytes(elsewhere / "page.html", "the user's page");
    const std::string expected = c.Replace ? "the user's page" : ReadFileBytes(page);
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (c.Replace && text.rfind("Removing the PanoJS page", 0) == 0) fs::rename(elsewhere / "page.html", page);
    };
    run.Host.LayoutValue = tlNone;
    run.Host.TileSize = "256";
    run.Engine.Split();
    EXPECT_TRUE(run.Completed()) << run.Host.LastStatus();
    EXPECT_EQ(fs::exists(page), !c.Removed);
    if (!c.Removed) EXPECT_EQ(ReadFileBytes(page), expected);
    EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()).find("The PanoJS page over these tiles was removed") !=
                  std::string::npos,
              c.Removed || c.Replace)
        << run.Host.LastStatus();
  }
}

// Another process that, at random statuses of a run, puts a link to a copy
// of something below the output folder in its place (a folder, a file, or,
// while the earlier output goes, mostly a tile folder the removal may not
// have reached yet), or a folder holding the same files in a folder's
// place. The copies the links lead to, as they were made, are Outside.
class TSwapper {
 public:
  TSwapper(unsigned Seed, const std::string& Out, const std::string& Elsewhere)
      : FRandom(Seed), FOut(Out), FElsewhere(Elsewhere) {}
  std::map<std::string, std::string> Outside;
  int Swaps = 0;

  // A run meets a swap in each of two steps of it, chosen at random.
  void NewRun() {
    for (int& step : FSteps) step = int(FRandom() % std::size(Steps));
    FMade = 0;
  }
  void AtStatus(const std::string& Text) {
    const auto step = std::find_if(std::begin(Steps), std::end(Steps),
                                   [&](const TStep& s) { return Text.rfind(s.Status, 0) == 0; });
    if (step == std::end(Steps) || FMade >= 2 || int(step - std::begin(Steps)) != FSteps[FMade] ||
        std::uniform_real_distribution<>(0, 1)(FRandom) > step->Chance)
      return;
    const bool removing = step->Status == Steps[2].Status;
    std::vector<fs::path> places, folders, tileFolders;
    for (const auto& e : fs::recursive_directory_iterator(FOut)) {
      if (e.is_symlink() || e.path().filename() == TOutputLock::FileName) continue;
      places.push_back(e.path());
      if (!e.is_directory()) continue;
      folders.push_back(e.path());
      const std::string name = e.path().filename().string(), parent = e.path().parent_path().filename().string();
      if (name == "img" || name == "img_files" || parent == "img_files" || parent == "img")
        tileFolders.push_back(e.path());
    }
    // A folder swapped for a link takes every way through it.
    const bool tileFolder = removing && !tileFolders.empty() && FRandom() % 4 != 0;
    if (tileFolder)
      places = tileFolders;
    else if (!folders.empty() && FRandom() % 2 == 0)
      places = folders;
    if (places.empty()) return;
    std::sort(places.begin(), places.end());
    const fs::path place = places[FRandom() % places.size()];
    const std::string tag = std::to_string(Swaps++);
    ++FMade;
    if (std::getenv("SPLIT_RACE_TRACE"))
      std::fprintf(stderr, "swap %s: %s at %s\n", tag.c_str(), place.c_str(), Text.c_str());
    if (fs::is_directory(place) && !tileFolder && FRandom() % 3 == 0) {
      // Second names of the same files: none is caught half written.
      const std::string copy = FElsewhere + "copy-" + tag;
      fs::copy(place, copy,
               fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks);
      PutInPlace(copy, place.string(), FElsewhere + "aside-" + tag);
      return;
    }
    LinkInPlace(FOut, place.lexically_relative(FOut).string(), FElsewhere, std::stoi(tag));
    const std::string key = "mirror-" + tag;
    for (const auto& [file, state] : Mirrors())
      if (file == key || file.rfind(key + "/", 0) == 0) Outside[file] = state;
  }

  // What the links lead to, as it stands now.
  std::map<std::string, std::string> Mirrors() const {
    std::map<std::string, std::string> mirrors;
    for (const auto& [file, state] : Snapshot(FElsewhere))
      if (file.rfind("mirror-", 0) == 0) mirrors[file] = state;
    return mirrors;
  }

 private:
  // The steps of a run, by their statuses, and the chance of a swap at
  // each status of one (a scan line has a status, and so has each file the
  // removal looks at).
  struct TStep {
    const char* Status;
    double Chance;
  };
  static constexpr TStep Steps[] = {
      {"Exporting row", 0.005},          {"Looking for earlier output", 0.2},
      {"Removing the earlier output", 0.25}, {"Removing the ", 1},
      {"Converting", 0.2},               {"Level ", 0.3},
      {"Creating scaled images", 1},     {"Copying ", 1},
  };

  std::mt19937 FRandom;
  const std::string FOut, FElsewhere;
  int FSteps[2] = {0, 0};
  int FMade = 0;
};

// Links and folder swaps made by another process at random moments of
// many Splits of every layout, seeded and repeatable (SPLIT_RACE_SEED, the
// first of three seeds; SPLIT_RACE_TRACE=1 lists the swaps): nothing
// outside the output folder changes, and a run ends completed or refused
// for a link (or for a file that is no longer the one it made), never
// failing for what it read or wrote through one.
TEST(OutputFolder, RandomLinksAndSwapsDuringSplitsChangeNothingOutside) {
  const char* seedText = std::getenv("SPLIT_RACE_SEED");
  const unsigned first = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 75u;
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  int swaps = 0;
  for (unsigned seed = first; seed < first + 3; ++seed) {
    for (const TTileLayout layout : {tlPanoJs, tlNone, tlOpenZoom, tlDeepZoom}) {
      ScratchFolder out, elsewhere;
      TSwapper swapper(seed * 4 + layout, out.Path(), elsewhere.Path());
      TRun run(layout, in / "photo.kro", out.Path());
      run.Host.OnStatus = [&](RecordingHost&, const std::string& text) { swapper.AtStatus(text); };
      // The window's clock moves with each look, so the removal of the
      // earlier output reports (and meets the swaps) as often as it looks.
      run.Host.ClockStep = 100;
      // One thread: what stands in the folder at each status, and so each
      // swap, follows from the seed alone.
      run.Engine.SetEncoderThreadCount(1);
      run.Engine.PyramidBuilder().SetThreadCount(1);
      for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", layout " << int(layout) << ", round " << round);
        swapper.NewRun();
        run.Host.Messages.clear();
        run.Engine.Split();
        const std::string status = WithoutElapsed(run.Host.LastStatus());
        const bool refused = status.find(LinkRefusal) != std::string::npos ||
                             status.find("Another file has taken its name") != std::string::npos;
        EXPECT_TRUE(run.Completed() || refused) << status;
        EXPECT_EQ(swapper.Mirrors(), swapper.Outside);
        if (HasFailure()) return;
        // The next run starts without the links (the user took them away).
        std::vector<fs::path> links;
        for (const auto& e : fs::recursive_directory_iterator(out.Path()))
          if (e.is_symlink()) links.push_back(e.path());
        for (const fs::path& link : links) fs::remove(link);
      }
      swaps += swapper.Swaps;
    }
  }
  EXPECT_GT(swaps, 60);
}

}  // namespace
