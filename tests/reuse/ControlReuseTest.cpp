// Every control the libraries register, on a plain form and (the classes a
// skin's adapter takes) on a skinned one, drawn; then each input it may
// cache from changed alone (its size, each colour, its font, glyph, image
// list, image index and the list's images, enabled, checked or down, the
// skin and the skin section) and the control drawn again: it shows the
// pixels of a fresh control made with that input. A case the sweep leaves
// out, or a known fault mended elsewhere, has a row in ControlRows().
// REUSE_SHOTS=<folder> saves the form as each drawing left it, as PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acButtonWnd.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/reuse/ReuseSupport.h"
#include "tests/sweep/Sweep.h"
#include "tests/sweep/SweepSetters.h"
#include "tests/sweep/Watchdog.h"

namespace {

using rtl::Integer;
using rtl::TObject;
using rtl::TPropInfo;

// The skins packed beside the tests: the default one, and the same with
// other colours in the sections controls are drawn from.
constexpr const char* kSkin = "Default";
constexpr const char* kOtherSkin = "Tinted";
// The section a skinned control is given instead of its own.
constexpr const char* kOtherSection = "PANEL_LOW";

const gui::TRect kBounds = gui::Rect(12, 12, 12 + 140, 12 + 52);
const gui::TRect kOtherBounds = gui::Rect(12, 12, 12 + 101, 12 + 37);

// A 16 x 16 image list of two images, a square of its colour each on a
// ground of another.
void Fill(gui::TCustomImageList* List, gui::TColor Ground, gui::TColor First, gui::TColor Second) {
  List->Clear();
  for (gui::TColor c : {First, Second}) {
    rtl::TOwnedPtr<gui::TBitmap> image = rtl::CreateOwned<gui::TBitmap>();
    image->SetPixelFormat(gui::pf24bit);
    image->SetSize(16, 16);
    image->Canvas()->Brush()->SetColor(Ground);
    image->Canvas()->FillRect(gui::Rect(0, 0, 16, 16));
    image->Canvas()->Brush()->SetColor(c);
    image->Canvas()->FillRect(gui::Rect(3, 3, 13, 13));
    List->AddMasked(image.get(), Ground);
  }
}

// A shown form on the headless display, with two image lists; for a
// skinned target skinned, its class named in its adapter kind's list.
class TStage {
 public:
  explicit TStage(const sweep::TTarget& Target) : FTarget(Target) {
    Display = &win::display::Headless();
    Display->SetAutoAdvance(true);
    Display->SetShowHook([](win::display::TSurfaceId, const std::string& Class, const std::string&) {
      // A message box would wait for an answer.
      if (Class == "TMessageForm" || Class == "#32770") win::display::Headless().InjectKey(win::VK_ESCAPE);
    });
    if (Target.Mode == sweep::TMode::Skinned) {
      Manager = rtl::Create<skin::TsSkinManager>(nullptr);
      Manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
      Manager->SetSkinDirectory(TESSELOR_BINARY_DIR "/tests/");
      Manager->SetSkinName(kSkin);
      for (Integer i = 0; i < skin::ThirdPartyKinds; ++i)
        Manager->ThirdParty()->SetByIndex(i, i == Target.AdapterKind ? Target.Class->ClassName() : "-");
      Manager->UpdateThirdPartyLists(false);
    }
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(40, 40, 300, 160);
    if (Manager) Provider = rtl::Create<skin::TsSkinProvider>(Form);
    Images = rtl::Create<gui::TImageList>(Form);
    Fill(Images, gui::clFuchsia, gui::clRed, gui::clBlue);
    OtherImages = rtl::Create<gui::TImageList>(Form);
    Fill(OtherImages, gui::clFuchsia, gui::clLime, gui::clYellow);
    Form->Show();
    // The mouse away from the controls: nothing is hot.
    Display->InjectMouseMove(2, 2);
    Pump();
  }
  ~TStage() {
    Display->SetShowHook(nullptr);
    rtl::FreeAndNil(Form);
    rtl::FreeAndNil(Manager);
    Pump();
  }
  TStage(const TStage&) = delete;
  TStage& operator=(const TStage&) = delete;

  void Pump() {
    Display->AdvanceClock(30);
    gui::Application->ProcessMessages();
  }

  void SetSkin(const char* Name) {
    if (Manager && Manager->SkinName() != Name) Manager->SetSkinName(Name);
    Pump();
  }

  const sweep::TTarget& Target() const { return FTarget; }

  win::display::THeadlessDisplay* Display = nullptr;
  gui::TForm* Form = nullptr;
  skin::TsSkinManager* Manager = nullptr;
  skin::TsSkinProvider* Provider = nullptr;
  gui::TImageList* Images = nullptr;
  gui::TImageList* OtherImages = nullptr;

 private:
  sweep::TTarget FTarget;
};

// When an input is given to a fresh control, before any drawing: before
// it is put on the form (a skin's adapter takes it as soon as its window
// is made), or, when it refuses the value without a parent window, right
// after; once it is on the form (its size: a control sized by its font
// takes that height when its window is made); once the adapter took it (a
// skin section, which the adapter holds, and the colours of a skinned
// control, which the adapter replaces by the skin's when it takes the
// control: a colour set later is the program's); or on the stage before
// the control is made.
enum class TWhen { Unplaced, Placed, Adapted, Stage };

struct TInput {
  std::string Name;  // "size", "Color", "Font", "skin", ...
  TWhen When;
  std::function<void(gui::TControl* Control, TStage& Stage)> Change;
};

const TPropInfo* Published(TObject* Object, const char* Name, rtl::TTypeKind Kind) {
  if (!rtl::IsPublishedProp(Object, Name)) return nullptr;
  const TPropInfo* p = rtl::GetPropInfo(Object, Name);
  return p && p->Kind == Kind && p->IsWritable() ? p : nullptr;
}

// The skin's data of a skinned control: its window's adapter's, or the
// speed-button painter's.
skin::TsCommonData* SkinDataOf(TStage& Stage, gui::TControl* Control) {
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control)) {
    skin::TacMainWnd* adapter = windowed->HandleAllocated() ? skin::GetAdapterOfWindow(windowed->Handle()) : nullptr;
    return adapter ? adapter->CommonData : nullptr;
  }
  if (!Stage.Provider || !Stage.Provider->Adapter) return nullptr;
  for (skin::TacGraphItem* item : Stage.Provider->Adapter->GraphItems)
    if (item && item->Control == Control) return item->CommonData;
  return nullptr;
}

// The other value of a colour: one no control holds by default.
gui::TColor OtherColour(gui::TColor Colour) { return Colour == 0x3366CC ? gui::TColor(0xCC6633) : gui::TColor(0x3366CC); }

// The colour properties of Object and of the objects it holds as parts of
// itself (not links to other components), by path.
void ColourPaths(TObject* Object, const std::string& Prefix, int Depth, std::vector<std::string>& Paths) {
  for (const TPropInfo* p : rtl::GetPropList(Object)) {
    if (p->Kind == rtl::tkInteger && p->IsWritable() && std::string_view(p->PropType()->Name) == "TColor") {
      Paths.push_back(Prefix + p->Name);
    } else if (p->Kind == rtl::tkClass && Depth < 2) {
      TObject* value = rtl::GetObjectProp(Object, p);
      auto* component = dynamic_cast<rtl::TComponent*>(value);
      if (!value || (component && !component->ComponentStyle().Contains(rtl::csSubComponent))) continue;
      ColourPaths(value, Prefix + p->Name + ".", Depth + 1, Paths);
    }
  }
}

// The object and property a path of ColourPaths names.
std::pair<TObject*, const TPropInfo*> Resolve(TObject* Root, const std::string& Path) {
  TObject* object = Root;
  size_t start = 0;
  for (size_t dot; (dot = Path.find('.', start)) != std::string::npos; start = dot + 1) {
    object = object ? rtl::GetObjectProp(object, Path.substr(start, dot - start)) : nullptr;
  }
  if (!object) return {nullptr, nullptr};
  return {object, rtl::GetPropInfo(object, Path.substr(start))};
}

// The inputs a control of the target's class may cache its drawing from.
std::vector<TInput> InputsOf(gui::TControl* Sample, const sweep::TTarget& Target) {
  std::vector<TInput> inputs;
  inputs.push_back({"size", TWhen::Placed, [](gui::TControl* C, TStage&) { C->SetBoundsRect(kOtherBounds); }});
  std::vector<std::string> colours;
  ColourPaths(Sample, "", 0, colours);
  const TWhen colourWhen = Target.Mode == sweep::TMode::Skinned ? TWhen::Adapted : TWhen::Unplaced;
  for (const std::string& path : colours)
    inputs.push_back({path, colourWhen, [path](gui::TControl* C, TStage&) {
                        const auto [owner, prop] = Resolve(C, path);
                        if (owner && prop)
                          rtl::SetOrdProp(owner, prop, OtherColour(gui::TColor(rtl::GetOrdProp(owner, prop))));
                      }});
  if (Published(Sample, "Font", rtl::tkClass))
    inputs.push_back({"Font", TWhen::Unplaced, [](gui::TControl* C, TStage&) {
                        auto* font = static_cast<gui::TFont*>(rtl::GetObjectProp(C, "Font"));
                        font->SetName("Courier New");
                        font->SetSize(13);
                        font->SetStyle(gui::TFontStyles{gui::fsBold});
                      }});
  if (Published(Sample, "Glyph", rtl::tkClass))
    inputs.push_back({"Glyph", TWhen::Unplaced, [](gui::TControl* C, TStage&) {
                        // Two cells of 12 x 12, lime and yellow, of another
                        // size than the glyph it had.
                        rtl::TOwnedPtr<gui::TBitmap> glyph = rtl::CreateOwned<gui::TBitmap>();
                        glyph->SetSize(24, 12);
                        glyph->Canvas()->Brush()->SetColor(gui::clLime);
                        glyph->Canvas()->FillRect(gui::Rect(0, 0, 12, 12));
                        glyph->Canvas()->Brush()->SetColor(gui::clYellow);
                        glyph->Canvas()->FillRect(gui::Rect(12, 0, 24, 12));
                        static_cast<rtl::TPersistent*>(rtl::GetObjectProp(C, "Glyph"))->Assign(glyph.get());
                      }});
  if (const TPropInfo* images = Published(Sample, "Images", rtl::tkClass);
      images && rtl::GetObjectPropClass(images)->InheritsFrom(&gui::TCustomImageList::StaticClass())) {
    inputs.push_back({"Images", TWhen::Unplaced,
                      [](gui::TControl* C, TStage& S) { rtl::SetObjectProp(C, "Images", S.OtherImages); }});
    inputs.push_back({"the list's images", TWhen::Stage,
                      [](gui::TControl*, TStage& S) { Fill(S.Images, gui::clFuchsia, gui::clGreen, gui::clNavy); }});
  }
  if (Published(Sample, "ImageIndex", rtl::tkInteger))
    inputs.push_back({"ImageIndex", TWhen::Unplaced, [](gui::TControl* C, TStage&) { rtl::SetOrdProp(C, "ImageIndex", 1); }});
  if (Published(Sample, "Enabled", rtl::tkEnumeration))
    inputs.push_back({"Enabled", TWhen::Unplaced, [](gui::TControl* C, TStage&) { C->SetEnabled(false); }});
  for (const char* name : {"Checked", "Down", "State"})
    if (const TPropInfo* p = Published(Sample, name, rtl::tkEnumeration))
      inputs.push_back({name, TWhen::Unplaced, [p](gui::TControl* C, TStage&) {
                          const rtl::TTypeInfo* type = p->PropType();
                          const rtl::Int64 v = rtl::GetOrdProp(C, p);
                          rtl::SetOrdProp(C, p, v < type->MaxValue ? v + 1 : type->MinValue);
                        }});
  if (Target.Mode == sweep::TMode::Skinned) {
    inputs.push_back({"skin", TWhen::Stage, [](gui::TControl*, TStage& S) { S.SetSkin(kOtherSkin); }});
    inputs.push_back({"skin section", TWhen::Adapted, [](gui::TControl* C, TStage& S) {
                        if (skin::TsCommonData* data = SkinDataOf(S, C)) data->SetSkinSection(kOtherSection);
                      }});
  }
  return inputs;
}

// A control of the target's class with its content (a caption, items, a
// glyph, the stage's first image list at index 0); Input given as a fresh
// control gets it.
gui::TControl* Make(TStage& Stage, const TInput* Input) {
  if (Input && Input->When == TWhen::Stage) Input->Change(nullptr, Stage);
  TObject* object = Stage.Target().Class->NewInstance(Stage.Form);
  auto* control = dynamic_cast<gui::TControl*>(object);
  if (!control) {
    object->Free();
    return nullptr;
  }
  try {
    control->SetName("Reused");
    control->SetBoundsRect(kBounds);
    sweep::PrepareObject(control, Stage.Form);
    sweep::PopulateObject(control);
    if (Published(control, "Images", rtl::tkClass)) rtl::SetObjectProp(control, "Images", Stage.Images);
    if (Published(control, "ImageIndex", rtl::tkInteger)) rtl::SetOrdProp(control, "ImageIndex", 0);
    // A speed button stays down only in a group.
    if (Published(control, "GroupIndex", rtl::tkInteger)) rtl::SetOrdProp(control, "GroupIndex", 1);
    if (Published(control, "AllowAllUp", rtl::tkEnumeration)) rtl::SetOrdProp(control, "AllowAllUp", 1);
    bool refused = false;
    if (Input && Input->When == TWhen::Unplaced) {
      try {
        Input->Change(control, Stage);
      } catch (const rtl::Exception& e) {
        if (e.Message.find("has no parent window") == std::string::npos) throw;
        refused = true;
        std::printf("reuse: %s refused without a parent window, given once placed\n", sweep::CaseLabel().c_str());
      }
    }
    control->SetParent(Stage.Form);
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(control)) windowed->HandleNeeded();
    if (Input && (Input->When == TWhen::Placed || refused)) Input->Change(control, Stage);
    if (Stage.Provider && Stage.Provider->Adapter) Stage.Provider->Adapter->AddAllItems(nullptr);
    if (Input && Input->When == TWhen::Adapted) Input->Change(control, Stage);
  } catch (...) {
    control->Free();
    throw;
  }
  Stage.Pump();
  return control;
}

// What the screen shows of the control (its window's frame included)
// once the whole form is drawn anew.
std::vector<uint32_t> Shot(TStage& Stage, gui::TControl* Control) {
  win::RedrawWindow(Stage.Form->Handle(), nullptr, nullptr,
                    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
  Stage.Pump();
  win::RECT r{};
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control); windowed && windowed->HandleAllocated()) {
    win::GetWindowRect(windowed->Handle(), &r);
  } else if (Control->Parent()) {
    const gui::TRect b = Control->BoundsRect();
    win::POINT corners[2] = {{b.left, b.top}, {b.right, b.bottom}};
    win::ClientToScreen(Control->Parent()->Handle(), &corners[0]);
    win::ClientToScreen(Control->Parent()->Handle(), &corners[1]);
    r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  win::RECT form{};
  win::GetWindowRect(Stage.Form->Handle(), &form);
  if (const char* dir = std::getenv("REUSE_SHOTS")) {
    static int n = 0;
    Stage.Display->SaveSurfacePng(win::display::TSurfaceId(Stage.Form->Handle()), std::string(dir) + "/" + std::to_string(n++) + "-" + sweep::CaseLabel() + ".png");
  }
  int w = 0, h = 0;
  const std::vector<uint32_t> screen =
      Stage.Display->ReadSurface(win::display::TSurfaceId(Stage.Form->Handle()), &w, &h);
  std::vector<uint32_t> pixels;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const int sx = x - form.left, sy = y - form.top;
      pixels.push_back(sx < 0 || sy < 0 || sx >= w || sy >= h ? 0xFFFFFFFFu : screen[size_t(sy) * size_t(w) + size_t(sx)]);
    }
  pixels.push_back(uint32_t(r.right - r.left));
  return pixels;
}

void Free(TStage& Stage, gui::TControl* Control) {
  Control->Free();
  Stage.SetSkin(kSkin);
  Fill(Stage.Images, gui::clFuchsia, gui::clRed, gui::clBlue);
  Stage.Pump();
}

// Where two shots part.
std::string Difference(const std::vector<uint32_t>& Fresh, const std::vector<uint32_t>& Again) {
  const int width = int(Fresh.back());
  if (Fresh.size() != Again.size())
    return "its size " + std::to_string(Again.back()) + " x " + std::to_string((Again.size() - 1) / Again.back()) +
           " for " + std::to_string(width) + " x " + std::to_string((Fresh.size() - 1) / width);
  size_t differ = 0, first = Fresh.size();
  for (size_t i = 0; i + 1 < Fresh.size(); ++i)
    if (Fresh[i] != Again[i]) {
      ++differ;
      if (first == Fresh.size()) first = i;
    }
  std::ostringstream text;
  text << differ << " pixels differ, the first at (" << int(first) % width << ", " << int(first) / width << "): 0x"
       << std::hex << Again[first] << " for 0x" << Fresh[first];
  return text.str();
}

const reuse::TControlRow* RowOf(const std::string& Target, const std::string& Input) {
  const reuse::TControlRow* found = nullptr;
  for (const reuse::TControlRow& row : reuse::ControlRows())
    if ((row.Target == Target || row.Target == "*") && (row.Input == Input || row.Input == "*")) found = &row;
  return found;
}

std::vector<sweep::TTarget> ControlTargets() {
  std::vector<sweep::TTarget> targets;
  for (const sweep::TTarget& t : sweep::Targets())
    if (t.Class->InheritsFrom(&gui::TControl::StaticClass())) targets.push_back(t);
  return targets;
}

class ControlReuse : public testing::TestWithParam<sweep::TTarget> {};

TEST_P(ControlReuse, DrawsAfterEachInputChangedAsAFreshControl) {
  const sweep::TTarget& target = GetParam();
  const std::string name = target.Name();
  sweep::SetCaseLabel(name + ": made");
  // The program's other tests take no case labels.
  rtl::TFinally ended([] { sweep::EndCase(); });
  TStage stage(target);
  std::vector<TInput> inputs;
  {
    gui::TControl* sample = Make(stage, nullptr);
    ASSERT_NE(sample, nullptr);
    inputs = InputsOf(sample, target);
    Free(stage, sample);
  }
  std::set<const reuse::TControlRow*> met, differing;
  int judged = 0, effective = 0;
  std::string unchanged;  // inputs whose change the drawing does not show
  for (const TInput& input : inputs) {
    const std::string label = name + " " + input.Name;
    const reuse::TControlRow* row = RowOf(name, input.Name);
    if (row) met.insert(row);
    if (row && !row->OpenFault) continue;
    std::vector<uint32_t> made, changed, expected;
    gui::TControl* control = nullptr;
    try {
      sweep::SetCaseLabel(label + ": changed");
      control = Make(stage, nullptr);
      made = Shot(stage, control);
      input.Change(control, stage);
      changed = Shot(stage, control);
      Free(stage, std::exchange(control, nullptr));
      sweep::SetCaseLabel(label + ": fresh");
      control = Make(stage, &input);
      expected = Shot(stage, control);
      Free(stage, std::exchange(control, nullptr));
    } catch (const std::exception& e) {
      ADD_FAILURE() << sweep::CaseLabel() << ": exception " << e.what();
      if (control) Free(stage, control);
      continue;
    }
    ++judged;
    if (changed != made)
      ++effective;
    else
      unchanged += (unchanged.empty() ? "" : ", ") + input.Name;
    if (changed == expected) continue;
    if (row) {
      differing.insert(row);
      continue;
    }
    ADD_FAILURE() << label << " changed: not as a fresh control: " << Difference(expected, changed);
  }
  for (const reuse::TControlRow& row : reuse::ControlRows()) {
    if (row.Target != name) continue;
    if (!met.count(&row))
      ADD_FAILURE() << name << ": the row for " << row.Input << " meets no input: remove it";
    else if (row.OpenFault && !differing.count(&row))
      ADD_FAILURE() << name << ": " << row.Input << " changed draws as a fresh control now: remove its row (" << row.Why
                    << ")";
  }
  std::printf("reuse figures: %s: %zu inputs, %d judged, %d of them changed its drawing; not shown: %s\n",
              name.c_str(), inputs.size(), judged, effective, unchanged.empty() ? "-" : unchanged.c_str());
}

INSTANTIATE_TEST_SUITE_P(reuse, ControlReuse, testing::ValuesIn(ControlTargets()),
                         [](const testing::TestParamInfo<sweep::TTarget>& Info) { return Info.param.Name(); });

}  // namespace
