// The reuse sweep: an object that held one file, one drawing, one image
// list must give for the next exactly what a fresh object gives. The files
// come from tools that are not ours (make_corpus.py), each format's files
// differing in what a load derives state from; each ordered pair (A, B) of
// them, A and B the same file too, is loaded into one object, B after A,
// the object's pixels read between, and compared with a fresh object's
// load of B. A pair the sweep leaves out, or one whose fault is
// mended elsewhere and still expected, has a row in Rows() naming why.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/Imaging.h"
#include "platform/framework/Graphics.h"
#include "support/ExternalTool.h"

namespace reuse {

// What one load or one drawing gave: a description a person reads (size,
// format, palette, options, or the error raised) and the bytes it made.
struct TOutcome {
  std::string Summary;
  std::string Data;
  bool operator==(const TOutcome& Other) const { return Summary == Other.Summary && Data == Other.Data; }
};

inline void PrintTo(const TOutcome& Outcome, std::ostream* Out) { *Out << Outcome.Summary; }

// Where two outcomes part.
std::string Difference(const TOutcome& Fresh, const TOutcome& Again);

struct TFile {
  std::string Name;  // "png/g1-gamma.png"
  std::string Bytes;
};

// The files of the extensions (without a dot), made by make_corpus.py in
// a scratch folder of the corpus's own; the library's own writers may add
// more (Add).
class TCorpus {
 public:
  explicit TCorpus(const std::vector<std::string>& Extensions);
  const std::vector<TFile>& Files(const std::string& Extension) const;
  void Add(const std::string& Extension, TFile File) { FFiles[Extension].push_back(std::move(File)); }
  const testsupport::ScratchFolder& Folder() const { return FFolder; }

 private:
  testsupport::ScratchFolder FFolder;
  std::map<std::string, std::vector<TFile>> FFiles;
};

// Every extension the imaging library loads that the corpus has files for.
const std::vector<std::string>& CorpusExtensions();

// Pairs the sweep does not judge as the others. Object, A and B match
// exactly or are "*" for any.
struct TRow {
  std::string Object, A, B;
  std::string Why;
  // True: a known fault whose mend lands elsewhere; its pairs may differ
  // from a fresh load, and the sweep fails when none of them does any
  // more (the row is to go then). False: its pairs are skipped.
  bool OpenFault;
};
const std::vector<TRow>& Rows();

// Inputs of controls the sweep does not judge as the others: the target
// ("TJvXPButton", "Skinned_TButton", or "*") and the input ("Color",
// "skin", or "*").
struct TControlRow {
  std::string Target, Input;
  std::string Why;
  // As TRow's: a known fault mended elsewhere (the input may draw other
  // pixels than a fresh control; the sweep fails once it does not), or
  // false: the input is left out.
  bool OpenFault;
};
const std::vector<TControlRow>& ControlRows();

// Loads B after A into one object for every ordered pair of Files (a file
// after itself too) and compares with Fresh(B). Again(A, B) makes the object, loads A, loads B
// and answers what B gave.
void SweepPairs(const std::string& Object, const std::vector<TFile>& Files,
                const std::function<TOutcome(const TFile&)>& Fresh,
                const std::function<TOutcome(const TFile&, const TFile&)>& Again);

// Runs Load, then answers what Describe says the object holds; or, when
// Load raised, only what it raised ("raised <class>: <message>"): a load
// that fails may keep what the object held or what it read until then.
TOutcome Guarded(const std::function<void()>& Load, const std::function<TOutcome()>& Describe);

// Every image of Images: size, data format, pixels and palette; with
// Metadata, the items a load leaves there.
TOutcome ImagesOutcome(const imaging::TDynImageDataArray& Images, imaging::TMetadata* Metadata = nullptr);
// A bitmap's size, pixel format, transparency, palette and pixels, and what
// it draws onto a 24-bit bitmap of its size (at most 64 x 64) filled with
// one colour.
TOutcome BitmapOutcome(gui::TBitmap* Bitmap);
// What a picture draws onto such a bitmap.
std::string DrawnBy(gui::TGraphic* Graphic);

}  // namespace reuse
