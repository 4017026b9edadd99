#include "app/ViewerStep.h"

#include <vector>

#include "app/OutputFiles.h"
#include "app/ViewerFiles.h"
#include "platform/rtl/Scope.h"

namespace app {

void RunViewerStep(ITilingHost& Host, const TOutputFolder& Output, const std::string& ArchiveFolder,
                   const TViewerStepRun& Run, TRunNotes& Notes) {
  const Integer width = Run.Width, height = Run.Height;
  const rtl::Word tileSize = rtl::Word(Run.TileSize);
  TViewerFiles written;
  const auto extract = [&](const char* archive) {
    Host.SetScreenCursor(scHourGlass);
    rtl::TFinally restore([&] { Host.SetScreenCursor(scDefault); });
    ExtractViewerFiles(ArchiveFolder + archive, Output, &written);
  };
  // A viewer file that cannot be unpacked or written ends the run, and what
  // the step wrote goes with it: a page would not show the tiles without
  // the rest. The tiles stay.
  try {
    switch (Run.Naming) {
      case tlPanoJs:
        extract("panojs.z");
        PatchPanoJsHtml(Output, Run.Prefix, width, height, tileSize, &written);
        break;
      case tlOpenZoom:
        WriteImageProperties(Output, width, height, Run.NumTiles, tileSize, Run.Prefix, &written);
        extract("openzoom.z");
        break;
      case tlDeepZoom:
        extract("deepzoom.z");
        WriteDeepZoomImageXml(Output, width, height, Run.Prefix, &written);
        WriteDeepZoomCollectionXml(Output, width, height, tileSize, Run.Prefix, &written);
        break;
      case tlNone:
        break;
    }
    // The pyramid and its viewer are where the run made them, or the run
    // says where they are not.
    Output.CheckHeldFolders();
  } catch (...) {
    const std::vector<std::string> left = written.Remove(Output);
    Notes.KeptAside.insert(Notes.KeptAside.end(), left.begin(), left.end());
    // A failure in a folder moved or replaced meanwhile is that move's
    // doing: the run says so, as for any folder it wrote in.
    Output.CheckHeldFolders();
    throw;
  }
}

}  // namespace app
