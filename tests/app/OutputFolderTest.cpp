// The output folder is the user's at every moment of a Split: what another
// process does there while the Split runs (a link or a folder put where the
// Split goes, a second name given to a file, a FIFO, another user's Split)
// changes nothing outside the folder and nothing of the user's in it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <set>
#include <thread>

#include "AppFixtures.h"
#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/PyramidBuilder.h"
#include "app/ViewerFiles.h"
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
// Every regular file below Root with its bytes.
std::map<std::string, std::string> FileBytes(const std::string& Root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(Root))
    if (!e.is_symlink() && e.is_regular_file())
      files[e.path().lexically_relative(Root).string()] = ReadFileBytes(e.path().string());
  return files;
}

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
      // Right before the earlier descriptors go: they go by their names in
      // their folders, never by a path through the link.
      {tlOpenZoom, "Removing the OpenZoom page", "img"},
      {tlDeepZoom, "Removing the Deep Zoom page", "ClientBin/GeneratedImages"},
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
// tile, the lock file) keeps its bytes: the Split writes a new file of that
// name, and leaves the lock file's name, which is the user's file's, where
// it is.
TEST(OutputFolder, AFileWithAnotherNameIsNeverWrittenInPlace) {
  struct Case {
    TTileLayout Layout;
    const char* Step;  // "" : before the run
    std::string Place;
  };
  const Case cases[] = {
      {tlNone, "Exporting row 2/", "img/photo_00000_00002_00001.jpg"},
      {tlPanoJs, "Creating scaled images", "img/photo_00001_00000_00000.jpg"},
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

// Every file a viewer step writes (each layout's page, descriptors and
// every file its archive holds), with a second name of the user's given
// once the tiles are written: each keeps the user's bytes, and the name
// holds the Split's new file. One row per file, by name.
TEST(OutputFolder, NoViewerFileOrDescriptorIsWrittenInPlace) {
  const std::pair<TTileLayout, const char*> layouts[] = {
      {tlPanoJs, "panojs.z"}, {tlOpenZoom, "openzoom.z"}, {tlDeepZoom, "deepzoom.z"}};
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 64, 48);
  for (const auto& [layout, archive] : layouts) {
    ScratchFolder out, elsewhere, unpacked;
    // What the step writes: the archive's files and the descriptors.
    TOutputFolder folder;
    ASSERT_TRUE(folder.Open(unpacked.Path()));
    ExtractViewerFiles(apptest::ArchiveFolder() + archive, folder);
    std::set<std::string> files = apptest::ListFiles(unpacked.Path());
    if (layout == tlOpenZoom) files.insert("img/ImageProperties.xml");
    if (layout == tlDeepZoom) {
      files.insert("ClientBin/GeneratedImages/dzc_output_images/img.xml");
      files.insert("ClientBin/GeneratedImages/dzc_output.xml");
    }
    TRun run(layout, in / "photo.kro", out.Path());
    run.Engine.Split();
    ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
    for (const std::string& file : files) ASSERT_TRUE(fs::exists(out / file)) << file;
    std::map<std::string, std::string> users;
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (!users.empty() || text != "Creating scaled images") return;
      for (const std::string& file : files) {
        const std::string copy = elsewhere / std::to_string(users.size());
        WriteFileBytes(copy, "the user's " + file);
        fs::remove(out / file);
        fs::create_directories(fs::path(out / file).parent_path());
        fs::create_hard_link(copy, out / file);
        users[file] = copy;
      }
    };
    run.Engine.Split();
    ASSERT_FALSE(users.empty()) << "no status \"Creating scaled images\"";
    EXPECT_TRUE(run.Completed()) << run.Host.LastStatus();
    for (const auto& [file, copy] : users) {
      SCOPED_TRACE(file);
      EXPECT_EQ(ReadFileBytes(copy), "the user's " + file);
      std::error_code missing;
      EXPECT_FALSE(fs::equivalent(copy, out / file, missing));
      EXPECT_TRUE(fs::exists(out / file));
    }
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

// Rewrites the first bytes of File in place, its size kept, as an editor
// that writes into the file does.
void EditInPlace(const std::string& File) {
  const int fd = ::open(File.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << File;
  ASSERT_EQ(::pwrite(fd, "EDITED", 6, 0), 6);
  ::close(fd);
}

// A page goes with the tiles under it only while it is, byte for byte, the
// page a Split wrote over them: the PanoJS page of this input at any tile
// size does, one the user edited does not (even with its viewer line), and
// neither does a file of the user's put in the page's place after it was
// compared, nor the page or one of its viewer files edited in place then
// (what goes is the very file compared, unchanged).
TEST(OutputFolder, APageGoesOnlyAsTheFileASplitWrote) {
  struct Case {
    const char* Name;
    const char* TileSize;  // of the PanoJS run that wrote the page
    const char* Edit;      // added to the page before the None run
    bool Replace;          // the page replaced once compared
    const char* EditedOnceCompared;  // a file edited in place once compared ("": none)
    bool Removed;
  };
  const Case cases[] = {
      {"a Split's page", "512", "", false, "", true},
      {"the user's edit", "256", "<!-- the user's -->\r\n", false, "", false},
      {"replaced once compared", "256", "", true, "", false},
      {"edited in place once compared", "256", "", false, "PanoJS.html", false},
      {"a viewer file edited in place once compared", "256", "", false, "openseadragon/LICENSE.txt", true},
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
    std::string edited;
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (text.rfind("Removing the PanoJS page", 0) != 0) return;
      if (c.Replace) fs::rename(elsewhere / "page.html", page);
      if (*c.EditedOnceCompared) {
        EditInPlace(out / c.EditedOnceCompared);
        edited = ReadFileBytes(out / c.EditedOnceCompared);
      }
    };
    run.Host.LayoutValue = tlNone;
    run.Host.TileSize = "256";
    run.Engine.Split();
    EXPECT_TRUE(run.Completed()) << run.Host.LastStatus();
    EXPECT_EQ(fs::exists(page), !c.Removed);
    if (!c.Removed) EXPECT_EQ(ReadFileBytes(page), *c.EditedOnceCompared ? edited : expected);
    if (*c.EditedOnceCompared) {
      ASSERT_FALSE(edited.empty()) << "no status \"Removing the PanoJS page\"";
      EXPECT_EQ(ReadFileBytes(out / c.EditedOnceCompared), edited);
    }
    // Said only of a page the run took away.
    EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()).find("The PanoJS page over these tiles was removed") !=
                  std::string::npos,
              c.Removed)
        << run.Host.LastStatus();
    // Nothing is left under a name of the Split's own.
    for (const auto& e : fs::recursive_directory_iterator(out.Path()))
      EXPECT_EQ(e.path().filename().string().rfind(".removing-", 0), std::string::npos) << e.path();
  }
}

// Another process that, at statuses of a run, puts a link to a copy of
// something below the output folder in its place (a folder, a file, or,
// while the earlier output goes, mostly a tile folder the removal may not
// have reached yet), a folder holding the same files or a FIFO in a
// folder's place, or moves a folder away with nothing in its place. The copies the links lead to, as they were made, are Outside; the
// files of what it moved aside (which a folder's second names share), as
// they were then, are held open, so each stays the file it was, whatever
// is written at its names since: a file written anew is another file, a
// file written in place is this one.
class TSwapper {
 public:
  TSwapper(unsigned Seed, const std::string& Out, const std::string& Elsewhere)
      : FRandom(Seed), FOut(Out), FElsewhere(Elsewhere) {}
  ~TSwapper() { ForgetAside(); }
  std::map<std::string, std::string> Outside;
  std::map<std::string, int> Made;  // swaps by the step they were made at
  int Swaps = 0;

  // A run meets a swap in each of two steps of it: Round's turn of every
  // step, at its first status (the last of the look for earlier output,
  // right before the removal), and one chosen at random.
  void NewRun(int Round) {
    FRound = Round;
    FSteps[0] = Round % int(std::size(Steps));
    FSteps[1] = int(FRandom() % std::size(Steps));
    FMade = 0;
    FCounted = 0;
    // The look's last status counts the tiles there now.
    for (const char* root : {"img", "ClientBin"}) {
      if (!fs::exists(fs::path(FOut) / root)) continue;
      for (const auto& e : fs::recursive_directory_iterator(fs::path(FOut) / root)) {
        const std::string ext = e.path().extension().string();
        FCounted += e.is_regular_file() && (ext == ".jpg" || ext == ".png" || ext == ".raw");
      }
    }
  }
  void AtStatus(const std::string& Text) {
    const auto step = std::find_if(std::begin(Steps), std::end(Steps),
                                   [&](const TStep& s) { return Text.rfind(s.Status, 0) == 0; });
    if (step == std::end(Steps) || FMade >= 2 || int(step - std::begin(Steps)) != FSteps[FMade]) return;
    const bool looking = step->Status == Steps[1].Status;
    if (FMade == 0 ? looking && Text != std::string(Steps[1].Status) + ": " + FormatThousands(FCounted) + " files"
                   : std::uniform_real_distribution<>(0, 1)(FRandom) > step->Chance)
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
    // A step's turn swaps a folder near the top, which takes the most ways
    // along: for a link in the first half of the rounds, for a copy holding
    // second names of its files in the second.
    const bool turn = FMade == 0;
    const bool tileFolder = !turn && removing && !tileFolders.empty() && FRandom() % 4 != 0;
    if (tileFolder) {
      places = tileFolders;
    } else if (turn) {
      std::vector<fs::path> high;
      for (const fs::path& folder : folders)
        if (std::distance(folder.lexically_relative(FOut).begin(), folder.lexically_relative(FOut).end()) <= 3)
          high.push_back(folder);
      if (!high.empty()) places = high;
    } else if (!folders.empty() && FRandom() % 2 == 0) {
      places = folders;
    }
    if (places.empty()) return;
    std::sort(places.begin(), places.end());
    const fs::path place = places[FRandom() % places.size()];
    const std::string tag = std::to_string(Swaps++);
    ++FMade;
    ++Made[looking && Text.find(": " + FormatThousands(FCounted) + " files") != std::string::npos
               ? "the look's last status"
               : step->Status];
    if (std::getenv("SPLIT_RACE_TRACE"))
      std::fprintf(stderr, "swap %s: %s at %s\n", tag.c_str(), place.c_str(), Text.c_str());
    const std::string aside = FElsewhere + "aside-" + tag;
    // What was there before the run's own files: nothing of it may go
    // (the earlier output while it is looked at and removed, its pages).
    const int stepIndex = int(step - std::begin(Steps));
    const bool earlier = stepIndex >= 1 && stepIndex <= 3;
    const unsigned way = turn || !fs::is_directory(place) ? 9 : FRandom() % 6;
    if (way == 0 || (tileFolder && way < 3)) {
      // Moved away, nothing in its place.
      fs::rename(place, aside);
    } else if (way == 1 && !tileFolder) {
      // A FIFO in its place.
      const std::string fifo = FElsewhere + "fifo-" + tag;
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
      PutInPlace(fifo, place.string(), aside);
    } else if (fs::is_directory(place) && !tileFolder && (turn ? FRound >= 8 : FRandom() % 3 == 0)) {
      // Second names of the same files: none is caught half written.
      const std::string copy = FElsewhere + "copy-" + tag;
      fs::copy(place, copy,
               fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks);
      PutInPlace(copy, place.string(), aside);
    } else {
      LinkInPlace(FOut, place.lexically_relative(FOut).string(), FElsewhere, std::stoi(tag));
      const std::string key = "mirror-" + tag;
      for (const auto& [file, state] : Mirrors())
        if (file == key || file.rfind(key + "/", 0) == 0) Outside[file] = state;
    }
    NoteAside(aside, earlier);
  }

  // What the links lead to, as it stands now.
  std::map<std::string, std::string> Mirrors() const {
    std::map<std::string, std::string> mirrors;
    for (const auto& [file, state] : Snapshot(FElsewhere))
      if (file.rfind("mirror-", 0) == 0) mirrors[file] = state;
    return mirrors;
  }
  // The files moved aside since the last look that no longer hold the
  // bytes they held then (read through the descriptors held since), and
  // those of the earlier output no longer there at all.
  std::vector<std::string> AsideChanged() {
    std::vector<std::string> changed;
    for (const TAside& file : FAside) {
      std::string now(file.Bytes.size() + 1, '\0');
      const ssize_t n = ::pread(file.Fd, now.data(), now.size(), 0);
      struct stat held, named;
      const bool gone = file.Earlier && (::fstat(file.Fd, &held) != 0 || ::lstat(file.Path.c_str(), &named) != 0 ||
                                         held.st_ino != named.st_ino);
      if (gone || n != ssize_t(file.Bytes.size()) || now.compare(0, file.Bytes.size(), file.Bytes) != 0)
        changed.push_back(file.Path + (gone ? " (removed)" : ""));
    }
    ForgetAside();
    return changed;
  }

 private:
  struct TAside {
    std::string Path;
    int Fd;
    std::string Bytes;
    bool Earlier;  // of the earlier output: it must stay where it went
  };
  void ForgetAside() {
    for (const TAside& file : FAside) ::close(file.Fd);
    FAside.clear();
  }
  void NoteAside(const std::string& Path, bool Earlier) {
    std::vector<std::string> files;
    if (fs::is_regular_file(fs::symlink_status(Path))) files.push_back(Path);
    if (fs::is_directory(fs::symlink_status(Path)))
      for (const auto& e : fs::recursive_directory_iterator(Path))
        if (fs::is_regular_file(e.symlink_status())) files.push_back(e.path().string());
    for (const std::string& file : files) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) FAside.push_back({file, fd, ReadFileBytes(file), Earlier});
    }
  }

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
  int FRound = 0;
  long FCounted = 0;
  std::vector<TAside> FAside;
};

// Links and folder swaps made by another process at every step of many
// Splits of every layout (and at random moments), seeded and repeatable
// (SPLIT_RACE_SEED, the first of three seeds; SPLIT_RACE_TRACE=1 lists the
// swaps): nothing outside the output folder changes, neither where a link
// leads nor what was moved aside (no file of it is written in place, and
// none of the earlier output is removed from where it went), and
// a run ends completed or refused for a link, for a file that is no longer
// the one it made, or for a folder it wrote in that is no longer where it
// was (what it wrote went with the folder), never completed over a
// pyramid that is not where it says, nor failing for what it read or wrote
// through a link.
TEST(OutputFolder, RandomLinksAndSwapsDuringSplitsChangeNothingOutside) {
  const char* seedText = std::getenv("SPLIT_RACE_SEED");
  const unsigned first = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 75u;
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  int swaps = 0;
  std::map<std::string, int> made;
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
        swapper.NewRun(round);
        run.Host.Messages.clear();
        run.Engine.Split();
        const std::string status = WithoutElapsed(run.Host.LastStatus());
        const bool refused = status.find(LinkRefusal) != std::string::npos ||
                             status.find("Another file has taken its name") != std::string::npos ||
                             status.find("was moved or replaced while the Split") != std::string::npos ||
                             status.find(", not a folder: a Split makes a folder of that name") != std::string::npos;
        EXPECT_TRUE(run.Completed() || refused) << status;
        EXPECT_EQ(swapper.Mirrors(), swapper.Outside);
        EXPECT_EQ(swapper.AsideChanged(), std::vector<std::string>());
        if (HasFailure()) return;
        // The next run starts without the links and FIFOs (the user took
        // them away).
        std::vector<fs::path> links;
        for (const auto& e : fs::recursive_directory_iterator(out.Path()))
          if (e.is_symlink() || e.is_fifo()) links.push_back(e.path());
        for (const fs::path& link : links) fs::remove(link);
      }
      swaps += swapper.Swaps;
      for (const auto& [step, n] : swapper.Made) made[step] += n;
    }
  }
  EXPECT_GT(swaps, 120);
  // Every step met swaps, the look's last status (right before the removal)
  // among them.
  for (const char* step : {"Exporting row", "the look's last status",
                           "Removing the earlier output", "Removing the ", "Converting", "Level ",
                           "Creating scaled images", "Copying "})
    EXPECT_GT(made[step], 0) << step;
}

// A viewer folder the run holds from the removal of the earlier page (a
// file of the user's keeps it there, its images folder went with the page)
// swapped, as the viewer's files are copied, for a copy of it or for an
// empty folder: the run refuses naming the folder, as for any folder moved
// while it writes, instead of failing to make a file (the copy by name and
// the folders by the held descriptor met two folders), and nothing is made
// in the folder moved aside.
TEST(OutputFolder, AViewerFolderSwappedAsItsFilesAreCopiedRefusesTheRun) {
  struct Case {
    const char* Name;
    TTileLayout Layout;
    const char* Step;
    bool Copy;  // a copy of it (second names of its files), else an empty folder
  };
  const Case cases[] = {
      {"a copy, OpenZoom", tlOpenZoom, "Copying OpenZoom files", true},
      {"an empty folder, PanoJS", tlPanoJs, "Copying PanoJS files", false},
      {"a copy, Deep Zoom", tlDeepZoom, "Copying OpenZoom files", true},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out, elsewhere;
    TRun run(c.Layout, in / "photo.kro", out.Path());
    run.Engine.Split();
    ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
    WriteFileBytes(out / "openseadragon/notes.txt", "the user's notes");
    const std::string aside = elsewhere / "aside";
    std::map<std::string, std::string> asideThen;
    bool swapped = false;
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (swapped || text.rfind(c.Step, 0) != 0) return;
      swapped = true;
      ASSERT_FALSE(fs::exists(out / "openseadragon/images")) << "the images went with the page";
      const std::string other = elsewhere / "other";
      if (c.Copy)
        fs::copy(out / "openseadragon", other, fs::copy_options::recursive | fs::copy_options::create_hard_links);
      else
        fs::create_directory(other);
      PutInPlace(other, out / "openseadragon", aside);
      asideThen = Snapshot(aside);
    };
    run.Engine.Split();
    ASSERT_TRUE(swapped) << "no status \"" << c.Step << "\"";
    EXPECT_FALSE(run.Completed()) << run.Host.LastStatus();
    EXPECT_NE(run.Host.LastStatus().find("\"" + out / "openseadragon\" was moved or replaced while the Split wrote in it"),
              std::string::npos)
        << run.Host.LastStatus();
    EXPECT_EQ(run.Host.Messages.size(), 1u);
    EXPECT_EQ(Snapshot(aside), asideThen);
    EXPECT_EQ(ReadFileBytes(aside + "/notes.txt"), "the user's notes");
  }
}

// ---------------------------------------------------------------------------
// What a Split says is what it did.

// Another process exchanging a page with a file of the user's, over and
// over (renameat2 RENAME_EXCHANGE), while the page a Split compared is
// removed: whichever file the removal meets at the page's name, the user's
// is never the one that goes (a look at the name, then an unlink by it,
// lost it in 4 of 70 runs), and the page itself goes when it is met.
TEST(OutputFolder, APageExchangedWithTheUsersFileOverAndOverIsNeverTheUsersLoss) {
  ScratchFolder out;
  const std::string page = out / "PanoJS.html", mine = out / "mine.html";
  const std::string pageBytes = "<html>the page a Split wrote</html>\r\n";
  TOutputFolder folder;
  ASSERT_TRUE(folder.Open(out.Path()));
  // The exchanges go on from the compare to the removal's end; the test
  // sets the files up and looks at them while the other process rests.
  std::atomic<bool> quit{false}, go{false}, resting{true};
  std::atomic<long> exchanges{0};
  std::thread swapper([&] {
    while (!quit) {
      if (!go) {
        resting = true;
        std::this_thread::yield();
        continue;
      }
      resting = false;
      if (::renameat2(AT_FDCWD, page.c_str(), AT_FDCWD, mine.c_str(), RENAME_EXCHANGE) == 0) ++exchanges;
    }
  });
  const auto rest = [&] {
    go = false;
    while (!resting) std::this_thread::yield();
  };
  int lost = 0, removed = 0, rounds = 0;
  for (; rounds < 400 && !lost; ++rounds) {
    // The page as compared, and the user's file beside it.
    rest();
    fs::remove(page);
    WriteFileBytes(page, pageBytes);
    WriteFileBytes(mine, "the user's page");
    std::string bytes;
    rtl::TFileIdentity compared;
    ASSERT_TRUE(folder.ReadWholeFile(page, bytes, &compared));
    resting = false;
    go = true;
    std::string aside;
    const rtl::TRemoveResult result = folder.RemoveIfUnchanged(page, compared, &bytes, &aside);
    rest();
    int users = 0, pages = 0;
    for (const auto& e : fs::directory_iterator(out.Path())) {
      const std::string there = ReadFileBytes(e.path().string());
      users += there == "the user's page";
      pages += there == pageBytes;
    }
    lost += users != 1;
    removed += result == rtl::rrRemoved && pages == 0;
    if (result == rtl::rrLeftAside) fs::remove(aside);
    if (users == 1 && !fs::exists(mine)) fs::rename(page, mine);
  }
  quit = true;
  swapper.join();
  EXPECT_EQ(lost, 0) << "in " << rounds << " rounds";
  EXPECT_GT(exchanges, 0);
  EXPECT_GT(removed, 0) << "the page was never taken away";
}

// A tile taken away by another process before the level it belongs to is
// merged, or a tile folder swapped for an empty one while a level is built,
// fails the run naming it: no "Tiling completed" over a pyramid with holes
// or one that is not where the run says.
TEST(OutputFolder, APyramidWithAHoleFailsTheRun) {
  struct Case {
    const char* Name;
    TTileLayout Layout;
    const char* Step;  // the status it is done at
    std::string Place;
    bool Swap;         // an empty folder in its place, else taken away
  };
  const Case cases[] = {
      {"a full-resolution tile", tlPanoJs, "Creating scaled images", "img/photo_00000_00001_00001.jpg", false},
      {"a coarser tile", tlDeepZoom, "Level 3 - scaling row", DeepZoomTiles + "/9/0_0.jpg", false},
      {"the tile folder, as a level is built", tlPanoJs, "Level 2 - scaling row", "img", true},
      {"a tile group, as the last level is built", tlOpenZoom, "Level 3 - scaling row", "img/TileGroup0", true},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out, elsewhere;
    TRun run(c.Layout, in / "photo.kro", out.Path());
    bool done = false;
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (done || text.rfind(c.Step, 0) != 0) return;
      done = true;
      if (!c.Swap) {
        ASSERT_TRUE(fs::remove(out / c.Place));
        return;
      }
      fs::create_directory(elsewhere / "empty");
      PutInPlace(elsewhere / "empty", out / c.Place, elsewhere / "aside");
    };
    run.Engine.Split();
    ASSERT_TRUE(done) << "no status \"" << c.Step << "\"";
    EXPECT_FALSE(run.Completed()) << run.Host.LastStatus();
    EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()).rfind("Tiling failed: ", 0), 0u) << run.Host.LastStatus();
    EXPECT_EQ(run.Host.Messages.size(), 1u);
    for (const std::string& message : run.Host.Messages)
      EXPECT_NE(message.find("\"" + out / c.Place + "\""), std::string::npos) << message;
    EXPECT_FALSE(run.Host.Enabled[tcView]);
  }
}

// The lock holds until the run's last removal: a run that fails on a full
// disk, or is stopped, while tiles are still in the making takes its raw
// files away (on the loop's thread, or on the encoders' as they end) before
// the lock file goes, so no second Split can take the folder while the
// first still works in it. The folder is watched: no file goes after the
// lock file.
std::string gFullAt;
std::atomic<bool> gFull{false};
rtl::Integer FillsAtTheSecondRow(rtl::THandle Handle, rtl::Integer Count) {
  if (gFull) return 0;
  char link[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(Handle)).c_str(), link, sizeof link);
  if (n <= 0 || std::string(link, size_t(n)).find(gFullAt) == std::string::npos) return Count;
  gFull = true;
  return 0;
}

TEST(OutputFolder, TheLockIsHeldThroughAFailedOrStoppedRunsCleanUp) {
  struct Case {
    const char* Name;
    rtl::Integer Threads;
    bool Stopped;  // else the disk fills
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 1000, 700);
  const Case cases[] = {{"failed, raw files written on the loop's thread", 1, false},
                        {"failed, and on the encoders'", 4, false},
                        {"stopped, raw files written on the loop's thread", 1, true},
                        {"stopped, and on the encoders'", 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out;
    fs::create_directory(out / "img");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, out.Path().c_str(), IN_DELETE | IN_MOVED_FROM), 0);
    ASSERT_GE(::inotify_add_watch(watch, (out / "img").c_str(), IN_DELETE | IN_MOVED_FROM), 0);
    TRun run(tlNone, in / "photo.kro", out.Path());
    // A line of each tile column in memory: the tiles go through raw files.
    run.Engine.SetColumnBufferBudget(1);
    run.Engine.SetEncoderThreadCount(c.Threads);
    gFull = false;
    if (c.Stopped) {
      // Stopped as the last row's lines come, its raw files just made.
      run.Host.OnStatus = [](RecordingHost& h, const std::string& s) {
        if (s.rfind("Exporting row 3/3", 0) == 0) h.Stop = true;
      };
      run.Engine.Split();
      EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()), "Tiling aborted");
    } else {
      gFullAt = "/photo_00000_00002_00001.raw";
      rtl::SetFileWriteHook(FillsAtTheSecondRow);
      run.Engine.Split();
      rtl::SetFileWriteHook(nullptr);
      EXPECT_TRUE(gFull) << "the disk never filled";
    }
    EXPECT_FALSE(run.Completed()) << run.Host.LastStatus();
    std::vector<std::string> gone;
    alignas(inotify_event) char events[65536];
    ssize_t n;
    while ((n = ::read(watch, events, sizeof events)) > 0)
      for (char* at = events; at < events + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
        gone.push_back(reinterpret_cast<inotify_event*>(at)->name);
    ::close(watch);
    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(gone.back(), TOutputLock::FileName) << testing::PrintToString(gone);
    EXPECT_GT(std::count_if(gone.begin(), gone.end(), [](const std::string& f) { return f.find(".raw") != std::string::npos; }), 0);
  }
}

// Locks as some file systems keep them: NFS grants an exclusive flock only
// on a descriptor open for writing (emulated), so the lock is taken on one
// where the user may write the file; a file system without locks refuses
// the run, and the lock file that attempt made goes again.
int NfsLocks(int Fd, int Operation) {
  if ((Operation & LOCK_EX) && (::fcntl(Fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  return ::flock(Fd, Operation);
}
int NoLocks(int, int) {
  errno = ENOLCK;
  return -1;
}

TEST(OutputFolder, TheLockFollowsTheFileSystemsRules) {
  struct Case {
    const char* Name;
    TOutputLock::TLockCall Locks;
    bool LockFileThere;  // left by an earlier run of the user's
    bool Runs;
  };
  const Case cases[] = {
      {"NFS", NfsLocks, false, true},
      {"NFS, a lock file left", NfsLocks, true, true},
      {"no locks", NoLocks, false, false},
      {"no locks, a lock file left", NoLocks, true, false},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out;
    if (c.LockFileThere) WriteFileBytes(out / TOutputLock::FileName, "");
    const auto before = Snapshot(out.Path());
    TRun run(tlNone, in / "photo.kro", out.Path());
    TOutputLock::SetLockCall(c.Locks);
    run.Engine.Split();
    TOutputLock::SetLockCall(nullptr);
    EXPECT_EQ(run.Completed(), c.Runs) << run.Host.LastStatus();
    if (c.Runs) continue;
    EXPECT_EQ(run.Host.Messages.size(), 1u);
    EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()).rfind("Tiling not started: Cannot take the Split's lock", 0), 0u)
        << run.Host.LastStatus();
    EXPECT_EQ(Snapshot(out.Path()), before);
  }
}

// A file of the user's at a page's name that is not of a page's size is
// never read (a large one was read whole, for a minute, to end "Out of
// memory"): it stays, and the run goes on.
TEST(OutputFolder, AFileOfAnotherSizeAtAPagesNameIsNotRead) {
  const auto readSoFar = [] {
    std::istringstream io(ReadFileBytes("/proc/self/io"));
    std::string key;
    long long value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return -1LL;
  };
  ScratchFolder in, out;
  apptest::WriteKro(in / "photo.kro", 64, 48);
  TRun run(tlPanoJs, in / "photo.kro", out.Path());
  run.Engine.Split();
  ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
  const std::string page = out / "PanoJS.html";
  constexpr long long Large = 256LL << 20;
  fs::resize_file(page, Large);  // sparse: no disk, but as much to read
  run.Host.LayoutValue = tlNone;
  const long long before = readSoFar();
  ASSERT_GE(before, 0);
  run.Engine.Split();
  EXPECT_LT(readSoFar() - before, Large / 8);
  EXPECT_TRUE(run.Completed()) << run.Host.LastStatus();
  EXPECT_EQ(fs::file_size(page), uintmax_t(Large));
  EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()).find("page over these tiles was removed"), std::string::npos);
}

// A run that cannot write where the earlier tiles are (a tile group of
// another user's, read-only) removes none of them, and keeps the page over
// them: it fails writing its first tile, and says nothing was removed.
TEST(OutputFolder, ARunThatCannotWriteKeepsTheEarlierPage) {
  ScratchFolder in, out;
  ::chmod(in.Path().c_str(), 0755);
  ::chmod(out.Path().c_str(), 0777);
  apptest::WriteKro(in / "photo.kro", 700, 500);
  ::chmod((in / "photo.kro").c_str(), 0644);
  {
    TRun earlier(tlOpenZoom, in / "photo.kro", out.Path());
    earlier.Engine.Split();
    ASSERT_TRUE(earlier.Completed()) << earlier.Host.LastStatus();
  }
  for (const auto& e : fs::recursive_directory_iterator(out.Path()))
    ::chmod(e.path().c_str(), e.is_directory() ? 0777 : 0666);
  ::chmod((out / "img/TileGroup0").c_str(), 0555);
  const auto before = Snapshot(out.Path());
  const auto run = [&] {
    TRun second(tlOpenZoom, in / "photo.kro", out.Path());
    second.Engine.Split();
    std::string said;
    for (const std::string& message : second.Host.Messages) said += message + "\n";
    return said + WithoutElapsed(second.Host.LastStatus());
  };
  // Root writes anywhere: the run is another user's then.
  const std::string said = ::geteuid() == 0 ? AsAnotherUser(run) : run();
  ::chmod((out / "img/TileGroup0").c_str(), 0777);
  EXPECT_NE(said.find("Tiling failed: Cannot write tile \"" + out / "img/TileGroup0/"), std::string::npos) << said;
  EXPECT_EQ(said.find("was removed"), std::string::npos) << said;
  for (const char* kept : {"OpenZoom.html", "img/ImageProperties.xml", "img/TileGroup0/2-0-0.jpg"})
    EXPECT_EQ(Snapshot(out.Path())[kept], before.at(kept)) << kept;
}

// A FIFO or a folder where a Split writes a descriptor or a page refuses the
// run before it touches anything, saying what it is (it failed once the
// whole pyramid was built, with "Cannot create a file when that file
// already exists").
TEST(OutputFolder, AFifoOrFolderAtADescriptorsNameRefusesTheRunAtOnce) {
  struct Case {
    TTileLayout Layout;
    std::string Place;
    bool Fifo;  // else a folder
  };
  const Case cases[] = {
      {tlOpenZoom, "img/ImageProperties.xml", true},
      {tlDeepZoom, "ClientBin/GeneratedImages/dzc_output_images/img.xml", false},
      {tlDeepZoom, "ClientBin/GeneratedImages/dzc_output.xml", true},
      {tlPanoJs, "PanoJS.html", true},
      {tlPanoJs, "viewer/tesselor-viewer.js", false},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Place);
    ScratchFolder out;
    fs::create_directories(fs::path(out / c.Place).parent_path());
    if (c.Fifo)
      ASSERT_EQ(::mkfifo((out / c.Place).c_str(), 0666), 0);
    else
      fs::create_directory(out / c.Place);
    const auto before = Snapshot(out.Path());
    TRun run(c.Layout, in / "photo.kro", out.Path());
    run.Engine.Split();
    const std::string refusal = "\"" + out / c.Place + "\" is " + (c.Fifo ? "a FIFO" : "a folder") +
                                ", not a file: a Split writes a file of that name";
    EXPECT_EQ(run.Host.Messages, std::vector<std::string>{refusal});
    EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()), "Tiling not started: " + refusal);
    EXPECT_EQ(Snapshot(out.Path()), before);
  }
}

// ---------------------------------------------------------------------------
// What a Split leaves alone.

// The files of each folder below Folder, by the folder (relative to it).
std::map<std::string, std::set<std::string>> FilesByFolder(const std::string& Folder) {
  std::map<std::string, std::set<std::string>> files;
  for (const auto& e : fs::recursive_directory_iterator(Folder))
    if (e.is_regular_file())
      files[e.path().parent_path().lexically_relative(Folder).string()].insert(e.path().filename().string());
  return files;
}

// A tile folder another process moves away (out of the output folder, or to
// another name in it) while the earlier output is removed keeps every file
// it held at the move: the removal stops there and the run fails naming the
// folder (the removal went on through its own descriptor, and emptied it).
// The folder moved is the tile root itself, or the tile folder being
// emptied, or a folder above it.
TEST(OutputFolder, AFolderMovedWhileTheEarlierOutputGoesKeepsItsFiles) {
  struct Case {
    TTileLayout Layout;
    std::string Root;    // the tile root, below the output folder
    bool Emptied;        // the folder of it being emptied, else Moved
    std::string Moved;   // else this one
    bool Inside;         // moved to another name in the output folder
  };
  const Case cases[] = {
      {tlPanoJs, "img", false, "img", false},
      {tlNone, "img", false, "img", true},
      {tlOpenZoom, "img", true, "", false},
      {tlDeepZoom, DeepZoomTiles, true, "", true},
      {tlDeepZoom, DeepZoomTiles, false, "ClientBin", false},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 1200, 900);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << int(c.Layout) << ", " << c.Moved);
    ScratchFolder out, elsewhere;
    {
      TRun earlier(c.Layout, in / "photo.kro", out.Path());
      earlier.Host.TileSize = "128";
      earlier.Engine.Split();
      ASSERT_TRUE(earlier.Completed()) << earlier.Host.LastStatus();
    }
    const auto before = FilesByFolder(out / c.Root);
    TRun run(c.Layout, in / "photo.kro", out.Path());
    run.Host.TileSize = "128";
    run.Host.ClockStep = 100;  // a status after each file the removal looks at
    int removing = 0;
    std::string moved, movedTo;
    std::set<std::string> atMove;
    run.Host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (text.rfind("Removing the earlier output", 0) != 0 || ++removing < 3 || !moved.empty()) return;
      std::string folder = c.Emptied ? "" : out / c.Moved;
      if (c.Emptied)
        for (const auto& [name, files] : FilesByFolder(out / c.Root))
          if (files.size() < before.at(name).size()) folder = out / c.Root + "/" + name;
      if (folder.empty()) return;  // not yet in a tile folder
      moved = folder;
      movedTo = (c.Inside ? out / "kept" : elsewhere / "kept");
      atMove = apptest::ListFiles(moved);
      fs::rename(moved, movedTo);
    };
    run.Engine.Split();
    ASSERT_FALSE(moved.empty()) << "the removal never emptied a folder";
    ASSERT_TRUE(fs::exists(movedTo)) << run.Host.LastStatus();
    EXPECT_FALSE(atMove.empty());
    EXPECT_EQ(apptest::ListFiles(movedTo), atMove);
    const std::string failed = "Tiling failed: \"" + moved + "\" was moved or replaced while the Split removed the earlier tiles in it";
    EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()).rfind(failed, 0), 0u) << run.Host.LastStatus();
  }
}

// A file, a FIFO or a device where a Split makes or enters a folder (the
// tile root, a tile group, a Deep Zoom level folder or a folder above it, a
// viewer folder) refuses the run before anything is removed, saying what it
// is (it said "The system cannot find the path specified", and a Deep Zoom
// run had removed the earlier pyramid and its page first).
TEST(OutputFolder, AnythingButAFolderWhereAFolderGoesRefusesTheRunAtOnce) {
  struct Case {
    TTileLayout Layout;
    std::string Place;
  };
  const Case cases[] = {
      {tlPanoJs, "img"},
      {tlOpenZoom, "img/TileGroup0"},
      {tlDeepZoom, DeepZoomTiles + "/0"},
      {tlDeepZoom, "ClientBin/GeneratedImages"},
      {tlPanoJs, "viewer"},
  };
  struct Kind {
    const char* Name;
    std::function<int(const std::string&)> Make;
  };
  const Kind kinds[] = {
      {"a file", [](const std::string& p) { WriteFileBytes(p, "the user's"); return 0; }},
      {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666); }},
      {"a device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); }},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 300, 200);
  for (const Case& c : cases)
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(c.Place + " as " + kind.Name);
      ScratchFolder out;
      TRun run(c.Layout, in / "photo.kro", out.Path());
      run.Engine.Split();
      ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
      fs::remove_all(out / c.Place);
      if (kind.Make(out / c.Place) != 0) {
        EXPECT_EQ(std::string(kind.Name), "a device") << std::strerror(errno);
        continue;  // no devices made here (a container without the right)
      }
      const auto before = Snapshot(out.Path());
      run.Host.Messages.clear();
      run.Engine.Split();
      const std::string refusal =
          "\"" + out / c.Place + "\" is " + kind.Name + ", not a folder: a Split makes a folder of that name";
      EXPECT_EQ(run.Host.Messages, std::vector<std::string>{refusal});
      EXPECT_EQ(WithoutElapsed(run.Host.LastStatus()), "Tiling not started: " + refusal);
      EXPECT_EQ(Snapshot(out.Path()), before);
    }
}

// A file of the user's at the lock file's name, and an empty one a crashed
// run left, serve the lock and stay, in every layout: a Split removes only
// the lock file it made.
TEST(OutputFolder, OnlyALockFileTheRunMadeGoes) {
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 64, 48);
  for (const TTileLayout layout : {tlPanoJs, tlNone, tlOpenZoom, tlDeepZoom})
    for (const char* there : std::initializer_list<const char*>{"the user's notes", "", nullptr}) {
      SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", " << (there ? there : "none"));
      ScratchFolder out;
      const std::string lock = out / TOutputLock::FileName;
      if (there) WriteFileBytes(lock, there);
      TRun run(layout, in / "photo.kro", out.Path());
      run.Engine.Split();
      EXPECT_TRUE(run.Completed()) << run.Host.LastStatus();
      EXPECT_EQ(fs::exists(lock), there != nullptr);
      if (there) EXPECT_EQ(ReadFileBytes(lock), there);
    }
}

// A page of the user's (the Split's page saved under another name) keeps
// the viewer files it loads when a None run takes the Split's page away.
TEST(OutputFolder, AUsersOwnPageKeepsTheViewerFilesItUses) {
  ScratchFolder in, out;
  apptest::WriteKro(in / "photo.kro", 300, 200);
  TRun run(tlPanoJs, in / "photo.kro", out.Path());
  run.Engine.Split();
  ASSERT_TRUE(run.Completed()) << run.Host.LastStatus();
  fs::copy_file(out / "PanoJS.html", out / "mine.html");
  std::map<std::string, std::string> viewer;
  for (const auto& [file, state] : Snapshot(out.Path()))
    if (file.rfind("img", 0) != 0 && file != "PanoJS.html") viewer[file] = state;
  ASSERT_GT(viewer.size(), 2u);
  run.Host.LayoutValue = tlNone;
  run.Engine.Split();
  EXPECT_NE(WithoutElapsed(run.Host.LastStatus()).find("The PanoJS page over these tiles was removed"), std::string::npos)
      << run.Host.LastStatus();
  EXPECT_FALSE(fs::exists(out / "PanoJS.html"));
  std::map<std::string, std::string> left;
  for (const auto& [file, state] : Snapshot(out.Path()))
    if (file.rfind("img", 0) != 0) left[file] = state;
  EXPECT_EQ(left, viewer);
}

// Another user's process that watches the folder and exchanges whatever a
// removal moves aside with a file of the user's, over and over (renameat2
// RENAME_EXCHANGE), never costs the user that file: the aside is in a
// folder no other user can enter (the aside name beside the page lost it).
TEST(OutputFolder, AnotherUserExchangingTheAsideNameNeverCostsTheUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root";
  ScratchFolder out;
  ::chmod(out.Path().c_str(), 0777);
  const std::string page = out / "PanoJS.html", mine = out / "mine.html";
  // A page large enough that comparing it gives the other process time.
  std::string pageBytes = "<html>the page a Split wrote</html>\r\n";
  pageBytes.resize(size_t(1) << 20, ' ');
  const std::string users = "the user's page";
  TOutputFolder folder;
  ASSERT_TRUE(folder.Open(out.Path()));
  struct TShared {
    std::atomic<bool> Quit, Go, Resting;
    std::atomic<long> Exchanges;
  };
  auto* shared = static_cast<TShared*>(::mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE,
                                              MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  new (shared) TShared{{false}, {false}, {true}, {0}};
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    while (!shared->Quit) {
      if (!shared->Go) {
        shared->Resting = true;
        continue;
      }
      shared->Resting = false;
      const int fd = ::open(out.Path().c_str(), O_RDONLY | O_DIRECTORY);
      DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
      std::vector<std::string> asides;
      while (dir && shared->Go)
        if (const dirent* e = ::readdir(dir)) {
          if (std::strncmp(e->d_name, ".removing-", 10) == 0) asides.push_back(out / e->d_name);
        } else {
          break;
        }
      if (dir) ::closedir(dir);
      for (int i = 0; i < 64 && shared->Go; ++i)
        for (const std::string& aside : asides)
          for (const std::string& at : {aside, aside + "/PanoJS.html"})
            if (::renameat2(AT_FDCWD, at.c_str(), AT_FDCWD, mine.c_str(), RENAME_EXCHANGE) == 0) ++shared->Exchanges;
    }
    ::_exit(0);
  }
  const auto rest = [&] {
    shared->Go = false;
    while (!shared->Resting) std::this_thread::yield();
  };
  int lost = 0, removed = 0, rounds = 0;
  for (; rounds < 300 && !lost; ++rounds) {
    rest();
    for (const auto& e : fs::directory_iterator(out.Path())) fs::remove_all(e.path());
    WriteFileBytes(page, pageBytes);
    WriteFileBytes(mine, users);
    ::chmod(mine.c_str(), 0666);
    std::string bytes;
    rtl::TFileIdentity compared;
    ASSERT_TRUE(folder.ReadWholeFile(page, bytes, &compared));
    shared->Resting = false;
    shared->Go = true;
    const rtl::TRemoveResult result = folder.RemoveIfUnchanged(page, compared, &bytes);
    rest();
    int found = 0, pages = 0;
    for (const auto& e : fs::recursive_directory_iterator(out.Path())) {
      if (!e.is_regular_file()) continue;
      const std::string there = ReadFileBytes(e.path().string());
      found += there == users;
      pages += there == pageBytes;
    }
    lost += found != 1;
    removed += result == rtl::rrRemoved && pages == 0;
  }
  shared->Quit = true;
  shared->Go = true;
  int status = 0;
  ::waitpid(child, &status, 0);
  const long exchanges = shared->Exchanges;
  ::munmap(shared, sizeof(TShared));
  EXPECT_EQ(lost, 0) << "in " << rounds << " rounds";
  EXPECT_GT(exchanges, 0);
  EXPECT_GT(removed, 0) << "the page was never taken away";
}

// Another user's page in a sticky folder, over tiles this user may remove:
// the run cannot take it away, and says so in its status instead of
// leaving it silently over the tiles it replaced.
TEST(OutputFolder, APageTheRunMayNotRemoveIsNamedInTheStatus) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's run needs root";
  ScratchFolder in, out;
  ::chmod(in.Path().c_str(), 0755);
  ::chmod(out.Path().c_str(), 01777);
  apptest::WriteKro(in / "photo.kro", 300, 200);
  ::chmod((in / "photo.kro").c_str(), 0644);
  {
    const mode_t umask = ::umask(0);
    TRun earlier(tlPanoJs, in / "photo.kro", out.Path());
    earlier.Engine.Split();
    ::umask(umask);
    ASSERT_TRUE(earlier.Completed()) << earlier.Host.LastStatus();
  }
  const std::string said = AsAnotherUser([&] {
    TRun run(tlNone, in / "photo.kro", out.Path());
    run.Engine.Split();
    return WithoutElapsed(run.Host.LastStatus());
  });
  EXPECT_EQ(said.rfind("Tiling completed", 0), 0u) << said;
  EXPECT_NE(said.find(". The PanoJS page over these tiles could not be removed: "), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(out / "PanoJS.html"));
}

// A new user's races, scripted: at every status text of a Split over an
// earlier Split's output, in every layout, another process moves one of the
// output's folders out of it, or puts a folder or a file of its own in that
// folder's place (a folder each step, in turn). What it moved keeps what it
// held at that moment, what it put is left as it was put, and the run
// either completes over a whole pyramid or fails naming the folder (or one
// above or below it).
TEST(OutputFolder, AFolderMovedOrReplacedAtAnyStatusChangesNothingOfTheUsers) {
  enum TAct { acMove, acFolder, acFile };
  const char* const acts[] = {"moved out", "replaced by a folder", "replaced by a file"};
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 400, 300);
  const auto split = [&](TTileLayout layout, const std::string& out, auto onStatus) {
    TRun run(layout, in / "photo.kro", out);
    run.Host.TileSize = "128";
    run.Host.OnStatus = onStatus;
    run.Engine.Split();
    return std::pair{run.Completed(), WithoutElapsed(run.Host.LastStatus())};
  };
  const auto nothing = [](RecordingHost&, const std::string&) {};
  for (const TTileLayout layout : {tlPanoJs, tlNone, tlOpenZoom, tlDeepZoom}) {
    // A run undisturbed: how many statuses it gives, which folders the
    // earlier output has, and what a whole output holds.
    ScratchFolder probe;
    ASSERT_TRUE(split(layout, probe.Path(), nothing).first);
    std::vector<std::string> folders;
    for (const auto& [name, state] : Snapshot(probe.Path()))
      if (state == "/") folders.push_back(name);
    ASSERT_FALSE(folders.empty());
    // The steps: each status whose text, its figures aside, is not the one
    // before it, up to the run's end.
    std::vector<std::string> texts;
    const auto [whole, said] =
        split(layout, probe.Path(), [&](RecordingHost&, const std::string& text) { texts.push_back(text); });
    ASSERT_TRUE(whole) << said;
    const auto complete = Snapshot(probe.Path());
    std::vector<int> steps;
    std::string last;
    for (size_t i = 0; i < texts.size() && texts[i].rfind("Tiling completed", 0) != 0; ++i) {
      std::string kind = texts[i];
      std::erase_if(kind, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
      if (kind != last) steps.push_back(int(i) + 1);
      last = kind;
    }
    for (size_t k = 0; k < steps.size(); ++k) {
      const int step = steps[k];
      const std::string folder = folders[k % folders.size()];
      const TAct act = TAct((k / folders.size() + k) % 3);
      SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", status " << step << ": " << folder << " "
                                      << acts[act]);
      ScratchFolder out, elsewhere;
      ASSERT_TRUE(split(layout, out.Path(), nothing).first);
      const std::string at = out / folder, movedTo = elsewhere / "moved";
      std::map<std::string, std::string> heldThen, bytesThen, putThen;
      int seen = 0;
      bool done = false;
      const auto [completed, status] = split(layout, out.Path(), [&](RecordingHost&, const std::string&) {
        if (++seen != step || !fs::is_directory(fs::symlink_status(at))) return;
        done = true;
        heldThen = Snapshot(at);
        bytesThen = FileBytes(at);
        fs::rename(at, movedTo);
        if (act == acFolder) {
          fs::create_directory(at);
          WriteFileBytes(at + "/the user's", "the user's file");
        } else if (act == acFile) {
          WriteFileBytes(at, "the user's file");
        }
        if (act != acMove) putThen = Target(at);
      });
      if (!done) continue;  // no such folder at that moment
      // What it held then is there as it was. The one thing a run cannot
      // help: a tile it was writing at that moment (each open tile stream
      // of the band, each encoder's) goes on growing where the folder went
      // (the run then fails naming it): such a file only grows, keeping
      // every byte it had. How many there are is the machine's affair.
      // (The bytes are read after the states, the writers going on
      // meanwhile: a file may have grown between the two reads.)
      const auto movedNow = Snapshot(movedTo);
      const auto bytesNow = FileBytes(movedTo);
      for (const auto& [name, state] : heldThen)
        if (!movedNow.count(name))
          ADD_FAILURE() << status << ": moved " << name << " gone";
        else if (movedNow.at(name) != state &&
                 (!bytesThen.count(name) || !bytesNow.count(name) ||
                  bytesNow.at(name).compare(0, bytesThen.at(name).size(), bytesThen.at(name)) != 0))
          ADD_FAILURE() << status << ": " << name << " in the moved folder changed other than by growing";
      if (completed && movedNow != heldThen) ADD_FAILURE() << status << ": completed, written into the moved folder";
      if (act == acFile) EXPECT_EQ(Target(at), putThen);
      if (act == acFolder) EXPECT_EQ(ReadFileBytes(at + "/the user's"), "the user's file");
      if (completed) {
        // Whole: every file an undisturbed run leaves is there.
        const auto now = Snapshot(out.Path());
        for (const auto& [name, state] : complete)
          if (!now.count(name)) ADD_FAILURE() << status << ": " << name << " missing";
        continue;
      }
      ASSERT_TRUE(status.rfind("Tiling failed: ", 0) == 0 || status.rfind("Tiling not started: ", 0) == 0) << status;
      const size_t from = status.find('"') + 1;
      const std::string named = status.substr(from, status.find('"', from) - from);
      const bool related = named == at || at.rfind(named + "/", 0) == 0 || named.rfind(at + "/", 0) == 0;
      EXPECT_TRUE(related) << status;
    }
  }
}

}  // namespace
