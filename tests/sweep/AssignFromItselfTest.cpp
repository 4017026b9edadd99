// A source that is its destination, for Assign: every class the framework
// and the libraries register is made on a form with content (the sweep's
// population, then each writable published property of it and of every
// persistent part it holds set off its default, lines, items, pictures and
// image-list images, and the content that no published property carries,
// by the table below), and each of those objects is assigned from itself.
// Its streamed form (its published properties and defined data, as the
// framework's writer writes them) must be what it was; a class that cannot
// take its own kind may refuse with EConvertError, changing nothing. A part
// of a kind that holds content (lines, items, a graphic, images) that the
// sweep could not fill would show no change whatever its Assign did: it is
// a failure unless a row of kNotFilled says why it stays empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/cxEdit.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Jpeg.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Writer.h"
#include "skin/engine/sSkinSettings.h"
#include "tests/sweep/Sweep.h"
#include "tests/sweep/SweepSetters.h"
#include "tests/sweep/SweepValues.h"
#include "tests/sweep/Watchdog.h"
#include "tests/support/ExternalTool.h"

namespace sweep {
namespace {

using rtl::TObject;
using rtl::TPersistent;
using rtl::TPropInfo;

// Content that no published property carries, by class (and its
// descendants): what Assign copies besides the properties.
struct TContent {
  rtl::TClass Class;
  std::function<void(TPersistent*)> Give;
};
const std::vector<TContent>& HiddenContent() {
  static const std::vector<TContent> rows = {
      // A stored skin's packed data goes through its defined "Data".
      {&skin::TsStoredSkin::StaticClass(),
       [](TPersistent* P) { static_cast<skin::TsStoredSkin*>(P)->Data()->WriteBuffer("0123456789", 10); }},
  };
  return rows;
}

// Properties the sweep leaves at their defaults, each with why.
struct TKept {
  rtl::TClass Class;
  const char* Property;
  const char* Why;
};
const TKept kKeptAtDefault[] = {
    {&gui::TCustomForm::StaticClass(), "FormStyle", "an MDI child needs an MDI parent form, which the stage has not"},
};

bool KeptAtDefault(TPersistent* P, const TPropInfo* Prop) {
  for (const TKept& row : kKeptAtDefault)
    if (P->ClassType()->InheritsFrom(row.Class) && std::string_view(Prop->Name) == row.Property) return true;
  return false;
}

// Parts that no published property reaches, by the class that holds them.
struct THiddenPart {
  rtl::TClass Class;
  const char* Path;
  TPersistent* (*Get)(TPersistent* Holder);
};
const THiddenPart kHiddenParts[] = {
    // The editors' buttons, which the popup and combo editors publish
    // nowhere.
    {&editors::TcxCustomEditProperties::StaticClass(), "Buttons",
     [](TPersistent* P) -> TPersistent* { return static_cast<editors::TcxCustomEditProperties*>(P)->Buttons(); }},
};

// Classes with an Assign of their own that no registry lists, made as
// the registered ones are.
const rtl::TClass kAlsoMade[] = {
    // A picture class registered by its file extensions, not by class.
    &gui::TJPEGImage::StaticClass(),
};

// The classes with an Assign of their own that the sweep does not reach
// this way, each with why.
struct TLeftOut {
  const char* Class;
  const char* Why;
};
[[maybe_unused]] const TLeftOut kLeftOut[] = {
    {"TcxCustomEditViewInfo, TcxContainerViewInfo, TcxCustomCheckBoxViewInfo, TcxEditButtonViewInfo",
     "view data the editors calculate, never streamed: no published properties to compare; each copies its fields "
     "one by one, which from itself writes each field with its own value"},
    {"TSingleImage", "the imaging library's image object has neither published properties nor defined data to "
                     "stream; its Assign returns at once when given itself"},
};

// A 3 x 2 bitmap of six colours, for graphics, pictures and image lists.
rtl::TOwnedPtr<gui::TBitmap> Colours(int W = 3, int H = 2) {
  rtl::TOwnedPtr<gui::TBitmap> bmp = rtl::CreateOwned<gui::TBitmap>();
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) bmp->Canvas()->SetPixels(x, y, gui::TColor(0x102030 * (x + 1) + 0x0F0E0D * y));
  return bmp;
}

// A 16 x 16 icon file as ImageMagick writes one, made once.
const std::string& IconFile() {
  static const std::string bytes = [] {
    testsupport::ScratchFolder dir;
    if (!testsupport::RunTool("convert", "imagemagick",
                              "-size 16x16 xc:none -fill '#c02040' -draw 'rectangle 2,3 12,13' " + dir / "made.ico"))
      return std::string();
    return testsupport::ReadFileBytes(dir / "made.ico");
  }();
  return bytes;
}

// Content of a graphic's own kind, for the graphics that refuse a bitmap.
struct TOwnKind {
  rtl::TClass Class;
  const std::string& (*File)();
};
const TOwnKind kOwnKind[] = {
    {&gui::TIcon::StaticClass(), &IconFile},
};

// Parts of a kind that holds content which the sweep leaves empty, each
// with why (none today).
struct TNotFilled {
  rtl::TClass Class;
  const char* Why;
};
const std::vector<TNotFilled> kNotFilled = {};

template <class F>
void Attempt(F&& Body) {
  try {
    Body();
  } catch (const std::exception&) {
    // Not for this object: it goes without.
  }
}

// Each writable published property that is no object set off what it
// holds: the next value of an enumeration, one more, a set with its first
// element toggled, a longer text.
void SetOffDefaults(TPersistent* P) {
  for (const TPropInfo* p : rtl::GetPropList(P)) {
    if (!p->IsWritable() || KeptAtDefault(P, p)) continue;
    const rtl::TTypeInfo* type = p->PropType();
    Attempt([&] {
      switch (p->Kind) {
        case rtl::tkInteger:
        case rtl::tkInt64:
        case rtl::tkChar:
        case rtl::tkEnumeration: {
          const rtl::Int64 v = rtl::GetOrdProp(P, p);
          rtl::SetOrdProp(P, p, v < type->MaxValue ? v + 1 : type->MinValue);
          break;
        }
        case rtl::tkSet:
          rtl::SetOrdProp(P, p, rtl::GetOrdProp(P, p) ^ (rtl::Int64(1) << type->CompType()->MinValue));
          break;
        case rtl::tkFloat: rtl::SetFloatProp(P, p, rtl::GetFloatProp(P, p) + 0.5); break;
        case rtl::tkString: rtl::SetStrProp(P, p, rtl::GetStrProp(P, p) + "x"); break;
        default: break;
      }
    });
  }
}

// Lines, items, a picture, images, and the content of the table.
void GiveContent(TPersistent* P) {
  if (auto* strings = dynamic_cast<rtl::TStrings*>(P)) {
    if (strings->Count() == 0) Attempt([&] { strings->SetText("One\r\nTwo"); });
  } else if (auto* collection = dynamic_cast<rtl::TCollection*>(P)) {
    Attempt([&] {
      while (collection->Count() < 2) collection->Add();
    });
  } else if (auto* picture = dynamic_cast<gui::TPicture*>(P)) {
    if (!picture->Graphic()) Attempt([&] { picture->Assign(Colours().get()); });
  } else if (auto* graphic = dynamic_cast<gui::TGraphic*>(P)) {
    if (graphic->Empty()) Attempt([&] { graphic->Assign(Colours().get()); });
    for (const TOwnKind& row : kOwnKind)
      if (graphic->Empty() && P->ClassType()->InheritsFrom(row.Class) && !row.File().empty())
        Attempt([&] {
          rtl::TOwnedPtr<rtl::TMemoryStream> stream = rtl::CreateOwned<rtl::TMemoryStream>();
          stream->WriteBuffer(row.File().data(), rtl::NativeInt(row.File().size()));
          stream->SetPosition(0);
          graphic->LoadFromStream(stream.get());
        });
  } else if (auto* images = dynamic_cast<gui::TCustomImageList*>(P)) {
    if (images->Count() == 0)
      Attempt([&] {
        images->Add(Colours(images->Width(), images->Height()).get(), nullptr);
        images->Add(Colours(images->Width(), images->Height()).get(), nullptr);
      });
  }
  for (const TContent& row : HiddenContent())
    if (P->ClassType()->InheritsFrom(row.Class)) Attempt([&] { row.Give(P); });
}

// Whether a part of a kind that holds content holds none (a part of no
// such kind holds what it holds).
bool LeftEmpty(TPersistent* P) {
  if (auto* strings = dynamic_cast<rtl::TStrings*>(P)) return strings->Count() == 0;
  if (auto* collection = dynamic_cast<rtl::TCollection*>(P)) return collection->Count() == 0;
  if (auto* picture = dynamic_cast<gui::TPicture*>(P)) return !picture->Graphic() || picture->Graphic()->Empty();
  if (auto* graphic = dynamic_cast<gui::TGraphic*>(P)) return graphic->Empty();
  if (auto* images = dynamic_cast<gui::TCustomImageList*>(P)) return images->Count() == 0;
  return false;
}

const TNotFilled* NotFilledRow(TPersistent* P) {
  for (const TNotFilled& row : kNotFilled)
    if (P->ClassType()->InheritsFrom(row.Class)) return &row;
  return nullptr;
}

// What the framework's writer writes of the object: its properties and
// defined data (a collection: its items).
std::string Streamed(TPersistent* P, rtl::TComponent* Root) {
  rtl::TOwnedPtr<rtl::TMemoryStream> stream = rtl::CreateOwned<rtl::TMemoryStream>();
  {
    rtl::TOwnedPtr<rtl::TWriter> writer = rtl::CreateOwned<rtl::TWriter>(stream.get(), 4096);
    writer->SetRoot(Root);
    if (auto* collection = dynamic_cast<rtl::TCollection*>(P))
      writer->WriteCollection(collection);
    else
      writer->WriteProperties(P);
  }
  return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
}

// The published properties of the object as text, to name what changed.
std::vector<std::pair<std::string, std::string>> PropertyTexts(TPersistent* P) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const TPropInfo* p : rtl::GetPropList(P)) {
    if (p->Kind == rtl::tkMethod) continue;
    std::string text;
    try {
      text = ValueText(P, p, true);
    } catch (const std::exception& e) {
      text = std::string("(reading it raised ") + e.what() + ")";
    }
    texts.emplace_back(p->Name, text);
  }
  return texts;
}

std::string Changes(const std::vector<std::pair<std::string, std::string>>& Before,
                    const std::vector<std::pair<std::string, std::string>>& After) {
  std::string out;
  for (size_t i = 0; i < Before.size() && i < After.size(); ++i)
    if (Before[i] != After[i])
      out += " " + Before[i].first + ": " + Before[i].second.substr(0, 120) + " -> " + After[i].second.substr(0, 120) + ";";
  return out.empty() ? " (its defined data)" : out;
}

// The parts of the object, a picture's graphic and the hidden parts (with
// a collection's first item) among them.
std::vector<std::pair<std::string, TPersistent*>> AllParts(TObject* Obj) {
  std::vector<std::pair<std::string, TPersistent*>> parts = PartsOf(Obj);
  for (size_t i = 0, n = parts.size(); i < n; ++i) {
    const auto [path, part] = parts[i];
    const std::string prefix = path.empty() ? "" : path + ".";
    if (auto* picture = dynamic_cast<gui::TPicture*>(part); picture && picture->Graphic())
      parts.emplace_back(prefix + "Graphic", picture->Graphic());
    for (const THiddenPart& row : kHiddenParts) {
      if (!part->ClassType()->InheritsFrom(row.Class)) continue;
      TPersistent* hidden = row.Get(part);
      if (!hidden) continue;
      parts.emplace_back(prefix + row.Path, hidden);
      if (auto* collection = dynamic_cast<rtl::TCollection*>(hidden); collection && collection->Count() > 0)
        parts.emplace_back(prefix + row.Path + "[0]", collection->Items(0));
    }
  }
  return parts;
}

// A form on the headless display; a message box a step shows is a
// finding.
std::vector<std::string>* gBoxes = nullptr;
rtl::Integer RecordBox(const std::string& Text, const std::string& Caption, win::UINT) {
  if (gBoxes) gBoxes->push_back(Caption + ": " + Text);
  return 1;
}

class AssignFromItself : public testing::TestWithParam<TTarget> {};

TEST_P(AssignFromItself, LeavesItAsItWas) {
  const rtl::TClass cls = GetParam().Class;
  win::display::Headless().SetAutoAdvance(true);
  std::vector<std::string> boxes;
  gBoxes = &boxes;
  gui::MessageBoxProc = &RecordBox;
  rtl::TFinally reset([] {
    gui::MessageBoxProc = nullptr;
    gBoxes = nullptr;
  });
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([&] { form->Free(); });
  form->SetName("SweepForm");
  form->SetBounds(40, 40, 480, 360);
  form->Show();
  // A form is made as forms are, with no description to read.
  TObject* obj = cls->InheritsFrom(&gui::TCustomForm::StaticClass())
                     ? rtl::Create<gui::TForm>(form, gui::CreateNew)
                     : cls->NewInstance(form);
  rtl::TFinally freeObj([&] {
    if (!dynamic_cast<rtl::TComponent*>(obj)) obj->Free();
  });
  if (auto* component = dynamic_cast<rtl::TComponent*>(obj)) component->SetName("Swept");
  if (auto* control = dynamic_cast<gui::TControl*>(obj);
      control && !cls->InheritsFrom(&gui::TCustomForm::StaticClass())) {
    control->SetParent(form);
    control->SetBounds(12, 12, 140, 52);
  }
  SetCaseLabel(std::string(cls->ClassName()) + ": given content");
  PrepareObject(obj, form);
  PopulateObject(obj);
  // Content first (items to reach), then values, then content again where
  // a value emptied it (an image list's new size drops its images).
  for (const auto& [path, part] : AllParts(obj)) GiveContent(part);
  for (const auto& [path, part] : AllParts(obj)) SetOffDefaults(part);
  for (const auto& [path, part] : AllParts(obj)) GiveContent(part);
  gui::Application->ProcessMessages();

  // An assignment may replace the parts it holds (a picture its graphic):
  // each is found by its path again.
  std::vector<std::string> paths;
  for (const auto& [path, part] : AllParts(obj)) paths.push_back(path);
  for (const std::string& path : paths) {
    TPersistent* part = nullptr;
    for (const auto& [p, found] : AllParts(obj))
      if (p == path) part = found;
    if (!part) continue;
    const std::string label = std::string(cls->ClassName()) + (path.empty() ? "" : "." + path) + " (" +
                              part->ClassName() + ")";
    // An empty part shows no change whatever its Assign does: left out,
    // never passed.
    if (LeftEmpty(part)) {
      if (const TNotFilled* row = NotFilledRow(part))
        std::printf("assign sweep: %s left out empty: %s\n", label.c_str(), row->Why);
      else
        ADD_FAILURE() << label << ": the sweep could not give it content, so assigning it from itself checks "
                                  "nothing; fill it with content of its kind or add a row to kNotFilled";
      continue;
    }
    SetCaseLabel(label + ": assigned from itself");
    const std::string before = Streamed(part, form);
    const auto texts = PropertyTexts(part);
    try {
      part->Assign(part);
    } catch (const rtl::EConvertError&) {
      // It cannot take its own kind: it says so, and must change nothing.
    } catch (const std::exception& e) {
      ADD_FAILURE() << label << ": assigning it from itself raised " << e.what();
      continue;
    }
    gui::Application->ProcessMessages();
    if (Streamed(part, form) != before)
      ADD_FAILURE() << label << ": assigned from itself, it changed:" << Changes(texts, PropertyTexts(part));
  }
  for (const std::string& box : boxes) ADD_FAILURE() << cls->ClassName() << ": a message box: " << box;
}

std::vector<TTarget> AssignTargets() {
  std::vector<TTarget> targets = AllClassTargets();
  for (rtl::TClass c : kAlsoMade) targets.push_back({c, TMode::Plain, -1});
  return targets;
}

INSTANTIATE_TEST_SUITE_P(sweep, AssignFromItself, testing::ValuesIn(AssignTargets()),
                         [](const testing::TestParamInfo<TTarget>& Info) { return Info.param.Name(); });

}  // namespace
}  // namespace sweep
