// What an earlier Split left where a run writes, and the viewer pages over
// it: the earlier tiles are counted and removed as a step of the run, and a
// page over them goes with its descriptors and the viewer files no other
// page in the output folder uses.
#pragma once

#include <string>
#include <vector>

#include "app/TilingRun.h"

namespace app {

namespace TilingText {
// The earlier output's step, before its count.
constexpr const char* Looking = "Looking for earlier output";
constexpr const char* Removing = "Removing the earlier output";
}  // namespace TilingText

class TOutputFolder;
struct TOutputPlan;
struct TViewerFile;

class TEarlierOutput {
 public:
  // One run's: its Plan, in Output, over an input of Width x Height pixels;
  // the viewer archives lie in ArchiveFolder. What the run did to the
  // user's files goes to Notes.
  TEarlierOutput(ITilingHost& Host, const TOutputFolder& Output, const std::string& ArchiveFolder,
                 const TOutputPlan& Plan, Cardinal Width, Cardinal Height, TRunNotes& Notes);
  TEarlierOutput(const TEarlierOutput&) = delete;
  TEarlierOutput& operator=(const TEarlierOutput&) = delete;

  enum TResult { erDone, erStopped, erLink };
  // Removes what an earlier Split of the plan's layout left in this place,
  // and makes the tile root's folders: done, stopped, or refused for a link
  // met on the way (Link()). Raises when a folder was moved or replaced
  // meanwhile.
  TResult Remove();
  const std::string& Link() const { return FLink; }
  // The pages over the earlier tiles that stayed because none of those could
  // be removed: the run completes, so they go now.
  void RemovePendingPages();

 private:
  void RemovePagesOver(TTileLayout Naming);
  std::vector<std::string> PanoJsPagesOfThisInput(const std::string& Template) const;
  void MakeTileRoot();
  void SetStatus(const std::string& Text) { FHost.SetStatusText(Text); }

  ITilingHost& FHost;
  const TOutputFolder& FOutput;
  const std::string& FArchiveFolder;
  const TOutputPlan& FPlan;
  const Cardinal FWidth;
  const Cardinal FHeight;
  TRunNotes& FNotes;
  std::string FLink;  // the link the look for earlier output met
  // The pages over the earlier tiles still to go: none of those could be
  // removed, so they go only as the run completes (it then wrote there).
  bool FPagesPending = false;
  TTileLayout FPendingNaming = tlNone;
  std::string FStatus;
};

// Drops from Files those any page in Output's folder but PagePath may use:
// a page of the user's (a copy of a Split's page under another name, say)
// names the files it loads, or their folder. A page that cannot be read
// whole (a link, one too large, one this user may not read) might use any,
// so all stay.
void KeepFilesOtherPagesUse(const TOutputFolder& Output, std::vector<TViewerFile>& Files,
                            const std::string& PagePath);

}  // namespace app
