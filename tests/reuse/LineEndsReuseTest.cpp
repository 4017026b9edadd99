// The line-ends sweep: every reader of text the libraries have reads a text
// whose lines end in CR LF, in CR, or in all three by turns, and a text
// whose last line has no end, as it reads the text with LF line ends. Each
// reader takes samples: files the tools made (the reuse corpus) where the
// format has them, else texts of the libraries' own or written here; a
// sample may be text followed by bytes that are no text (a raster after its
// header), which stay as they are, and then has no unended form. What a
// reader gives (an image, the lines, the values, the error it raises, what
// it draws) must not change. Readers and forms the sweep leaves out have a
// row of LineEndRows() naming why.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "controls/JvButtonGlyph.h"
#include "editors/cxEditTextUtils.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxRegExpr.h"
#include "imaging/Imaging.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"
#include "platform/win/controls/InitCommonControls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/controls/SysLink.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "skin/engine/sSkinManager.h"
#include "tests/reuse/ReuseSupport.h"

namespace {

using reuse::TOutcome;

// Head: text whose lines end in LF. Tail: bytes after it that are no text.
// A sample named "error: ..." is read to an error: its error is what must
// not change.
struct TSample {
  std::string Name;
  std::string Head;
  std::string Tail;
};

struct TReader {
  std::string Name;
  std::function<std::vector<TSample>()> Samples;
  std::function<TOutcome(const std::string& Text)> Read;
};

void PrintTo(const TReader& Reader, std::ostream* Out) { *Out << Reader.Name; }

enum TEnding { eCRLF, eCR, eMixed, eLastUnended };
const char* const EndingNames[] = {"CR LF", "CR", "mixed", "last line unended"};

// Head with its line ends written another way: the mixed form ends line i
// in LF, CR LF and CR by turns, starting with LF (a CR before an empty line
// that ends in LF would be a CR LF: that line's end is CR LF instead).
std::string Ended(const std::string& Head, TEnding Ending) {
  if (Ending == eLastUnended) return Head.substr(0, Head.size() - 1);
  static const char* const ends[] = {"\n", "\r\n", "\r"};
  std::string out;
  int line = 0;
  for (size_t i = 0; i < Head.size(); ++i) {
    if (Head[i] != '\n') {
      out += Head[i];
      continue;
    }
    std::string end = Ending == eCRLF ? "\r\n" : Ending == eCR ? "\r" : ends[line % 3];
    if (Ending == eMixed && end == "\r" && i + 1 < Head.size() && Head[i + 1] == '\n' && (line + 1) % 3 == 0)
      end = "\r\n";
    out += end;
    ++line;
  }
  return out;
}

// A text's last line reads the same without its end when there is text
// after it and the line is not empty (an empty last line without an end is
// no line).
bool Applies(const TSample& Sample, TEnding Ending) {
  const std::string& h = Sample.Head;
  if (h.find('\n') == std::string::npos) return false;
  return Ending != eLastUnended || (Sample.Tail.empty() && h.size() > 1 && h.back() == '\n' && h[h.size() - 2] != '\n');
}

// ---------------------------------------------------------------- imaging

// The tools' files of the extensions, as samples whose text runs to
// TextEnd(bytes).
std::vector<TSample> CorpusSamples(const std::vector<std::string>& Extensions,
                                   const std::function<size_t(const std::string&)>& TextEnd) {
  reuse::TCorpus corpus(Extensions);
  std::vector<TSample> samples;
  for (const std::string& ext : Extensions)
    for (const reuse::TFile& file : corpus.Files(ext)) {
      const size_t end = TextEnd(file.Bytes);
      EXPECT_NE(end, std::string::npos) << file.Name << ": no text found";
      if (end == std::string::npos) continue;
      samples.push_back({file.Name, file.Bytes.substr(0, end), file.Bytes.substr(end)});
    }
  return samples;
}

TOutcome LoadImage(const std::string& Ext, const std::string& Bytes) {
  imaging::TImageFileFormat* format = imaging::FindFormatByExtension(Ext);
  EXPECT_TRUE(format) << Ext;
  if (!format) return {};
  imaging::TDynImageDataArray images;
  bool loaded = false;
  TOutcome outcome = reuse::Guarded(
      [&] { loaded = format->LoadFromMemory(Bytes.data(), imaging::Integer(Bytes.size()), images); },
      [&] { return reuse::ImagesOutcome(images, format->Metadata()); });
  imaging::FreeImagesInArray(images);
  if (!loaded) outcome.Summary = "not loaded; " + outcome.Summary;
  return outcome;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A plain map is text through; a raw map's raster starts at the one blank
// after its header's last token (a PAM's after ENDHDR).
size_t PortableMapTextEnd(const std::string& Bytes) {
  if (Bytes.size() < 3 || Bytes[0] != 'P') return std::string::npos;
  const char magic = Bytes[1];
  if (magic >= '1' && magic <= '3') return Bytes.size();
  if (magic == '7') {
    const size_t at = Bytes.find("ENDHDR");
    return at == std::string::npos ? at : at + 6;
  }
  size_t i = 2;
  for (int tokens = magic == '4' ? 2 : 3; tokens > 0; --tokens) {
    while (i < Bytes.size() && (IsBlank(Bytes[i]) || Bytes[i] == '#'))
      if (Bytes[i++] == '#')
        while (i < Bytes.size() && Bytes[i] != '\n') ++i;
    while (i < Bytes.size() && !IsBlank(Bytes[i])) ++i;
  }
  return i < Bytes.size() ? i : std::string::npos;
}

// A Radiance header runs through its resolution line, after the empty line.
size_t RadianceTextEnd(const std::string& Bytes) {
  const size_t empty = Bytes.find("\n\n");
  if (empty == std::string::npos) return empty;
  const size_t end = Bytes.find('\n', empty + 2);
  return end == std::string::npos ? end : end + 1;
}

// The format object whose magic the map has.
std::string MapExtension(const std::string& Bytes) {
  switch (Bytes.size() > 1 ? Bytes[1] : 0) {
    case '1':
    case '4': return "pbm";
    case '3':
    case '6': return "ppm";
    case '7': return "pam";
    case 'F':
    case 'f': return "pfm";
    default: return "pgm";
  }
}

std::vector<TSample> XpmSamples() {
  std::vector<TSample> samples = CorpusSamples({"xpm"}, [](const std::string& Bytes) { return Bytes.size(); });
  // The library's own pixmap, which it writes with CR LF.
  imaging::TImageData image{};
  EXPECT_TRUE(imaging::CreateImage(3, 2, imaging::ifA8R8G8B8, image));
  for (imaging::Integer i = 0; i < image.Size; ++i) static_cast<imaging::Byte*>(image.Bits)[i] = imaging::Byte(i * 41);
  std::string block(4096, '\0');
  imaging::Integer size = imaging::Integer(block.size());
  EXPECT_TRUE(imaging::WriteImageMemory("xpm", block.data(), size, image));
  imaging::ReleaseImage(image);
  block.resize(size_t(size));
  std::string lf;
  for (size_t i = 0; i < block.size(); ++i)
    if (!(block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n')) lf += block[i];
  samples.push_back({"own.xpm", lf, ""});
  return samples;
}

std::vector<TSample> PortableMapSamples() {
  std::vector<TSample> samples = CorpusSamples({"pbm", "pgm", "ppm", "pam", "pfm"}, PortableMapTextEnd);
  // The tools write no comments; these have them in the header and among
  // the samples.
  samples.push_back({"comments.pgm", "P2\n# made by hand\n3 2 # size\n# the maximum\n255\n0 1 2\n# a row\n3 4 5\n", ""});
  samples.push_back({"comments.pbm", "P1\n# a bitmap\n3 2\n0 1 0 # first row\n1 0 1\n", ""});
  samples.push_back({"comments-raw.pgm", "P5\n# a comment\n2 1\n255", "\n\x01\x02"});
  return samples;
}

// ------------------------------------------------------------- the runtime

std::string Joined(rtl::TStrings* Lines) {
  std::string out = std::to_string(Lines->Count()) + ":";
  for (rtl::Integer i = 0; i < Lines->Count(); ++i) out += " [" + Lines->Strings(i) + "]";
  return out;
}

TOutcome StringListLines(const std::string& Text) {
  auto lines = rtl::CreateOwned<rtl::TStringList>();
  lines->SetText(Text);
  return {Joined(lines.get()), {}};
}

const std::string IniText =
    "; an INI text\n[First]\nA=1\n B = two words \n\n[Second]\nC=3\nempty=\n; the end\n[Third]\nD=4\n";

TOutcome IniValues(const std::string& Text) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "values.ini", Text);
  auto ini = rtl::CreateOwned<rtl::TMemIniFile>(dir / "values.ini");
  auto sections = rtl::CreateOwned<rtl::TStringList>();
  ini->ReadSections(sections.get());
  std::string out = Joined(sections.get());
  for (rtl::Integer s = 0; s < sections->Count(); ++s) {
    auto keys = rtl::CreateOwned<rtl::TStringList>();
    ini->ReadSection(sections->Strings(s), keys.get());
    for (rtl::Integer k = 0; k < keys->Count(); ++k)
      out += "; " + sections->Strings(s) + "." + keys->Strings(k) + "=" +
             ini->ReadString(sections->Strings(s), keys->Strings(k), "?");
  }
  return {out, {}};
}

std::string SourceFile(const std::string& Path) {
  return testsupport::ReadFileBytes(std::string(TESSELOR_SOURCE_DIR) + "/" + Path);
}

std::vector<TSample> FormTextSamples() {
  std::vector<TSample> samples;
  for (const char* path : {"resources/forms/TForm1.form", "resources/forms/TFrmRawInfo.form"}) {
    const std::string text = SourceFile(path);
    EXPECT_FALSE(text.empty()) << path;
    samples.push_back({path, text, ""});
  }
  samples.push_back({"error: on line 3", "object A: T\n  P = 1\n  Q 2\nend\n", ""});
  samples.push_back({"error: binary", "object A: T\n  P = {\n    0F\n    0G}\nend\n", ""});
  samples.push_back({"error: string", "object A: T\n  S = 'one' +\n    'two\nend\n", ""});
  return samples;
}

TOutcome FormText(const std::string& Text) {
  std::string binary;
  return reuse::Guarded([&] { binary = rtl::ObjectTextToBinary(Text); }, [&] { return TOutcome{"converted", binary}; });
}

// The ids of a string table's lines, read from its LF form.
std::vector<unsigned> StringIds(const std::string& Text) {
  std::vector<unsigned> ids;
  std::istringstream lines(Text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') ids.push_back(unsigned(std::stoul(line)));
  return ids;
}

const std::string HandStrings = "# written here\n50001=One\n\n50002=Two\\nlines\n# 50004=not a string\n50003=Last\n";

std::vector<TSample> StringTableSamples() {
  return {{"skin/resources/SkinCaptions.strings", SourceFile("skin/resources/SkinCaptions.strings"), ""},
          {"by hand", HandStrings, ""}};
}

// Registers the table as a library's start-up does and loads every string
// of the sample's ids, emptied before; the table is registered again in
// its LF form after.
std::function<TOutcome(const std::string&)> StringTable(const std::string& LfForm) {
  return [LfForm](const std::string& Text) {
    auto load = [](const std::string& Table) {
      const win::TEmbeddedResource file{"STRINGS", "sweep", reinterpret_cast<const unsigned char*>(Table.data()),
                                        Table.size()};
      win::RegisterEmbeddedResources(&file, 1);
    };
    std::string empty;
    for (const unsigned id : StringIds(LfForm)) empty += std::to_string(id) + "=\n";
    load(empty);
    load(Text);
    std::string out;
    for (const unsigned id : StringIds(LfForm)) {
      char buffer[512] = {};
      const int n = win::LoadStringA(nullptr, win::UINT(id), buffer, sizeof buffer);
      out += std::to_string(id) + "=" + std::to_string(n) + ":" + buffer + "; ";
    }
    load(LfForm);
    return TOutcome{out, {}};
  };
}

// ----------------------------------------------------------------- editors

// Patterns of the mask engine over several lines: their errors carry the
// line and column they are on; the others match what they matched.
std::vector<TSample> PatternSamples() {
  return {{"error: set", "ab\n  [c", ""},
          {"error: quantifier", "a\n\n  *+", ""},
          {"error: several", "(a|\n)\n  {2}\n\\x4g\n", ""},
          {"error: quote", "a\n'b", ""},
          {"date", "\\d\\d\n/ \\d\\d\n/\n\\d\\d\\d\\d\n", ""},
          {"words", "(ab|c)+\n  x?\n", ""}};
}

const char* const PatternInputs[] = {"", "a", "ab", "abcx", "cx", "12/03/2024", "12/3", "xx"};

TOutcome RegExprResults(const std::string& Pattern) {
  TOutcome outcome;
  editors::TcxRegExpr* r = rtl::Create<editors::TcxRegExpr>();
  rtl::TFinally free([&] { r->Free(); });
  try {
    r->Compile(Pattern);
  } catch (const editors::EcxRegExprError& e) {
    outcome.Summary = "errors:";
    for (int i = 0; i < e.Errors->Count(); ++i) outcome.Summary += " " + e.Errors->Items(i)->FullText() + ";";
    return outcome;
  }
  for (const char* input : PatternInputs) {
    r->Restart();
    std::string result = "full";
    for (const char* p = input; *p; ++p) {
      char c = *p;
      if (!r->Advance(c)) {
        result = "reject";
        break;
      }
    }
    if (result == "full" && !r->IsFinal()) result = "partial";
    outcome.Summary += std::string(input) + ":" + result + " ";
  }
  return outcome;
}

// The same patterns as the masks of a mask edit's properties.
TOutcome MaskResults(const std::string& Pattern) {
  auto* props = rtl::Create<editors::TcxMaskEditProperties>(nullptr);
  rtl::TFinally free([&] { props->Free(); });
  props->SetMaskKind(editors::emkRegExpr);
  return reuse::Guarded([&] { props->SetEditMask(Pattern); },
                        [&] {
                          TOutcome outcome{"mask set:", {}};
                          for (const char* input : PatternInputs) {
                            rtl::Variant display;
                            try {
                              props->PrepareDisplayValue(rtl::Variant(std::string(input)), display, true);
                              outcome.Summary += " [" + rtl::VarToStr(display) + "]";
                            } catch (const rtl::Exception& e) {
                              outcome.Summary += " raised " + e.Message;
                            }
                          }
                          return outcome;
                        });
}

// A 24-bit bitmap whose canvas the text readers draw and measure on.
rtl::TOwnedPtr<gui::TBitmap> Surface(rtl::Integer Width, rtl::Integer Height) {
  auto bitmap = rtl::CreateOwned<gui::TBitmap>();
  bitmap->SetPixelFormat(gui::pf24bit);
  bitmap->SetSize(Width, Height);
  bitmap->Canvas()->Brush()->SetColor(gui::clWhite);
  bitmap->Canvas()->FillRect({0, 0, Width, Height});
  return bitmap;
}

std::string Pixels(gui::TBitmap* Bitmap) {
  std::string pixels;
  for (rtl::Integer y = 0; y < Bitmap->Height(); ++y)
    pixels.append(reinterpret_cast<const char*>(Bitmap->ScanLine(y)), size_t(Bitmap->Width()) * 3);
  return pixels;
}

const std::string ParagraphsText = "First line\nsecond and rather longer line of words\n\n\tfourth after an empty one\n";

// The editors' text layout: each row's text and width, wrapped and not.
TOutcome TextRows(const std::string& Text) {
  auto bitmap = Surface(4, 4);
  TOutcome outcome;
  for (const editors::TcxTextOutFlags flags : {editors::TcxTextOutFlags(editors::tfWordBreak), editors::TcxTextOutFlags(0)}) {
    editors::TcxTextLayoutParams params;
    editors::MakeCanvasTextParams(bitmap->Canvas(), flags, params);
    rtl::Integer count = 0;
    editors::TcxTextRows rows;
    editors::CalcCanvasTextRows(bitmap->Canvas(), Text, {0, 0, 120, 1000}, 0, count, rows, params);
    outcome.Summary += std::to_string(count) + " rows:";
    for (rtl::Integer i = 0; i < count; ++i)
      outcome.Summary += " [" + Text.substr(size_t(rows[size_t(i)].TextOffset), size_t(rows[size_t(i)].Length)) +
                         "] " + std::to_string(rows[size_t(i)].Width);
    outcome.Summary += "; ";
  }
  return outcome;
}

// ----------------------------------------------------------- the platform

// DrawText measuring and drawing the text, wrapped and not.
TOutcome DrawnText(const std::string& Text) {
  TOutcome outcome;
  for (const win::UINT wrap : {win::UINT(win::DT_WORDBREAK), win::UINT(0)}) {
    auto bitmap = Surface(160, 120);
    win::RECT r{0, 0, 120, 0};
    win::DrawTextA(bitmap->Canvas()->Handle(), Text.c_str(), int(Text.size()), &r, win::DT_CALCRECT | wrap);
    outcome.Summary += std::to_string(r.right) + "x" + std::to_string(r.bottom) + " ";
    win::RECT box{0, 0, 160, 120};
    win::DrawTextA(bitmap->Canvas()->Handle(), Text.c_str(), int(Text.size()), &box, wrap | win::DT_EXPANDTABS);
    outcome.Data += Pixels(bitmap.get());
  }
  return outcome;
}

// A link control's text: what it draws.
TOutcome LinkControl(const std::string& Text) {
  win::InitCommonControls();
  win::HWND h = win::CreateWindowExA(0, win::WC_LINKA, Text.c_str(), win::WS_POPUP | win::WS_VISIBLE, 0, 0, 200, 80,
                                     nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(h);
  if (!h) return {};
  win::UpdateWindow(h);
  TOutcome outcome{"drawn", {}};
  win::HDC dc = win::GetDC(h);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) {
      const win::COLORREF c = win::GetPixel(dc, x, y);
      outcome.Data.append(reinterpret_cast<const char*>(&c), sizeof c);
    }
  win::ReleaseDC(h, dc);
  win::DestroyWindow(h);
  return outcome;
}

// ---------------------------------------------------------------- controls

TOutcome FittedCaption(const std::string& Text) {
  auto bitmap = Surface(4, 4);
  auto* glyph = rtl::Create<controls::TJvxButtonGlyph>();
  rtl::TFinally free([&] { glyph->Free(); });
  std::string caption = Text;
  glyph->FitCaption(bitmap->Canvas(), caption, 60);
  return {caption, {}};
}

// -------------------------------------------------------------------- skin

// A skin folder holding the default skin with the description given. The
// skin manager tells a value it cannot read in a message box: it is
// closed, and what it said is part of the outcome.
TOutcome SkinDescription(const std::string& Text) {
  testsupport::ScratchFolder dir;
  std::filesystem::copy(std::string(TESSELOR_SOURCE_DIR) + "/skin/skins/Default", dir / "S");
  testsupport::WriteFileBytes(dir / "S/Options.dat", Text);
  static std::string shown;
  shown.clear();
  win::display::Headless().SetShowHook([](win::display::TSurfaceId, const std::string& Class, const std::string&) {
    if (Class != "TMessageForm" && Class != "#32770") return;
    shown += "message box; ";
    win::display::Headless().InjectKey(win::VK_ESCAPE);
  });
  rtl::TFinally unhook([] { win::display::Headless().SetShowHook(nullptr); });
  auto manager = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  TOutcome outcome = reuse::Guarded(
      [&] {
        manager->SetSkinDirectory(dir.Path());
        manager->SetSkinName("S");
      },
      [&] {
        std::ostringstream out;
        const skin::TsSkinData& d = *manager->SkinData;
        out << "active " << manager->Active() << " skin " << d.Version << " " << d.Author << " title "
            << d.TitleHeight << " border " << d.BorderWidth << " colour " << d.BorderColor << "\n";
        for (const skin::TsGeneralData& s : manager->gd)
          out << s.ClassName << " parent=" << s.ParentClass << " states=" << s.States << " color=" << s.Color << "/"
              << s.HotColor << " trans=" << s.Transparency << " image=" << s.ImagePercent << " border=" << s.BorderIndex
              << "\n";
        for (const skin::TsMaskData& m : manager->ma)
          out << m.ClassName << "." << m.PropertyName << " kind=" << int(m.ImageKind) << " count=" << m.ImageCount
              << (m.Bmp ? " own" : " master") << "\n";
        out << "patterns " << manager->pa.size();
        return TOutcome{out.str(), {}};
      });
  outcome.Summary = shown + outcome.Summary;
  return outcome;
}

std::vector<TSample> SkinDescriptionSamples() {
  const std::string options = SourceFile("skin/skins/Default/Options.dat");
  std::string bad = options;
  const std::string offset = "SHADOW1OFFSET=2";
  const size_t at = bad.find(offset);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) bad.replace(at, offset.size(), "SHADOW1OFFSET=B");
  return {{"Options.dat", options, ""}, {"error: a value that is no number", bad, ""}};
}

// ------------------------------------------------------------------ table

std::vector<TSample> Texts(std::initializer_list<std::pair<const char*, std::string>> Texts) {
  std::vector<TSample> samples;
  for (const auto& [name, text] : Texts) samples.push_back({name, text, ""});
  return samples;
}

std::vector<TReader> Readers() {
  return {
      {"XPM", XpmSamples, [](const std::string& Text) { return LoadImage("xpm", Text); }},
      {"PortableMaps", PortableMapSamples, [](const std::string& Text) { return LoadImage(MapExtension(Text), Text); }},
      {"Radiance", [] { return CorpusSamples({"hdr"}, RadianceTextEnd); },
       [](const std::string& Text) { return LoadImage("hdr", Text); }},
      {"StringList",
       [] { return Texts({{"lines", "one\ntwo\n\nfour\n"}, {"blanks", "  spaced  \n\ttabbed\t\n\n\n"}}); },
       StringListLines},
      {"IniFile", [] { return Texts({{"values", IniText}}); }, IniValues},
      {"SkinDescription", SkinDescriptionSamples, SkinDescription},
      {"FormText", FormTextSamples, FormText},
      {"StringTableCaptions", [] { return std::vector<TSample>{StringTableSamples()[0]}; },
       StringTable(StringTableSamples()[0].Head)},
      {"StringTableByHand", [] { return std::vector<TSample>{StringTableSamples()[1]}; },
       StringTable(HandStrings)},
      {"RegularExpression", PatternSamples, RegExprResults},
      {"Mask", PatternSamples, MaskResults},
      {"TextRows", [] { return Texts({{"paragraphs", ParagraphsText}}); }, TextRows},
      {"DrawText", [] { return Texts({{"paragraphs", ParagraphsText}}); }, DrawnText},
      {"LinkControl",
       [] { return Texts({{"links", "First row\n<a href=\"x\">a link</a> and text\n\nthird <a>row</a>\n"}}); },
       LinkControl},
      {"ButtonCaption",
       [] { return Texts({{"caption", "A caption far too long\nOk\n\nThird line here\n"}}); }, FittedCaption},
  };
}

// Readers and forms the sweep leaves out. A row with a Sample and an
// Ending skips those cases of a swept reader (and fails once it meets none);
// a row with "*" for both names a reader the sweep does not run.
struct TLineEndRow {
  const char* Reader;
  const char* Sample;
  const char* Ending;
  const char* Why;
};

const std::vector<TLineEndRow>& LineEndRows() {
  static const std::vector<TLineEndRow> rows = {
      {"PortableMaps", "pgm/sixteen.pgm", "CR LF",
       "a raw map whose first line ends in CR LF holds its 16-bit samples little-endian, as Windows tools write "
       "them: the line end tells the byte order"},
      {"PortableMaps", "ppm/sixteen.ppm", "CR LF", "the same: 16-bit samples, little-endian after a CR LF"},
      {"PortableMaps", "pam/ga16.pam", "CR LF", "the same: 16-bit samples, little-endian after a CR LF"},
      {"PortableMaps", "pam/rgba.pam", "CR LF", "the same: ImageMagick's PAM has 16-bit samples"},
      {"ImagingIO.ReadLine", "*", "*",
       "the imaging line reader stops after the first byte of a line's end, so a CR LF reads as a line and an "
       "empty one, as its callers are told; its one caller, the Radiance header, passes the LF and is swept"},
      {"Edit paste", "*", "*", "a single-line edit pastes the text up to the first CR or LF: no lines to read"},
      {"Folder-browse title", "*", "*",
       "the dialog's title turns CR LF and CR into LF before it counts its lines (BrowseFolder's TitleText)"},
      {"XDG user-dirs.dirs", "*", "*",
       "the desktop's folder list is shell syntax its own tools write with LF; a shell would not read CR either"},
      {"app/", "*", "*", "the program's own readers are not a library's; they belong to the program's tests"},
  };
  return rows;
}

class LineEnds : public testing::TestWithParam<TReader> {};

TEST_P(LineEnds, ReadAsWithLineFeeds) {
  const TReader& reader = GetParam();
  std::vector<bool> rowMet(LineEndRows().size(), false);
  int cases = 0, skipped = 0;
  const std::vector<TSample> samples = reader.Samples();
  ASSERT_FALSE(samples.empty());
  for (const TSample& sample : samples) {
    const TOutcome lf = reader.Read(sample.Head + sample.Tail);
    const bool failed = lf.Summary.rfind("raised", 0) == 0 || lf.Summary.rfind("not loaded", 0) == 0 ||
                        lf.Summary.rfind("errors:", 0) == 0 || lf.Summary.rfind("message box", 0) == 0;
    EXPECT_EQ(failed, sample.Name.rfind("error:", 0) == 0)
        << reader.Name << " " << sample.Name << " with LF: " << lf.Summary.substr(0, 300);
    for (const TEnding ending : {eCRLF, eCR, eMixed, eLastUnended}) {
      if (!Applies(sample, ending)) continue;
      bool rowed = false;
      for (size_t r = 0; r < LineEndRows().size(); ++r) {
        const TLineEndRow& row = LineEndRows()[r];
        if (reader.Name == row.Reader && sample.Name == row.Sample && std::string(EndingNames[ending]) == row.Ending)
          rowed = rowMet[r] = true;
      }
      if (rowed) {
        ++skipped;
        continue;
      }
      ++cases;
      const TOutcome other = reader.Read(Ended(sample.Head, ending) + sample.Tail);
      if (!(other == lf))
        ADD_FAILURE() << reader.Name << ": " << sample.Name << " with " << EndingNames[ending]
                      << " line ends is not read as with LF\n  " << reuse::Difference(lf, other);
    }
  }
  for (size_t r = 0; r < LineEndRows().size(); ++r)
    if (reader.Name == LineEndRows()[r].Reader && !rowMet[r])
      ADD_FAILURE() << "the row for " << LineEndRows()[r].Sample << " with " << LineEndRows()[r].Ending
                    << " meets no case: remove it";
  std::printf("line-ends figures: %s: %zu samples, %d forms compared, %d left out by a row\n", reader.Name.c_str(),
              samples.size(), cases, skipped);
}

INSTANTIATE_TEST_SUITE_P(reuse, LineEnds, testing::ValuesIn(Readers()),
                         [](const testing::TestParamInfo<TReader>& Info) { return Info.param.Name; });

}  // namespace
