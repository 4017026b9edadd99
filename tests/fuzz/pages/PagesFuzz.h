// Fuzz entry point of the look at the pages in an output folder that keeps
// the viewer files another page uses (app::KeepFilesOtherPagesUse), shared
// by the libFuzzer target and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The fuzzer's bytes as the entries of an output folder: records split by a
// line holding only a form feed ("\n\f\n"), each a name line and the
// entry's bytes. A name is made a file of those bytes, or by its first
// character a link to them ('>'), a FIFO ('|') or a folder ('+'); the bytes
// of a name are the system's, as a user's file manager would write them
// ('/' and NUL become '_'). The folder also holds the Split's page,
// "PanoJS.html". The viewer files a PanoJS Split unpacked there are then
// looked up in every other page: a file whose path, or whose first folder,
// a page's bytes hold must stay on the list of those kept, all stay when
// any page is a link, and no other stays. Anything else aborts.
int PagesUsingViewerFiles(const uint8_t* data, size_t size);

}  // namespace fuzz
