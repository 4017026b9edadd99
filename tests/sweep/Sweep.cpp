#include "tests/sweep/Sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <memory>
#include <map>
#include <set>

#include "controls/ControlsUnits.h"
#include "editors/EditorsUnits.h"
#include "imaging/ImagingUnits.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/SkinWindowsUnits.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/sweep/SweepSetters.h"
#include "tests/sweep/SweepValues.h"
#include "tests/sweep/Watchdog.h"

namespace sweep {

// A windowed control that takes every drop: the other control of a drag.
class TSweepPeer : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TSweepPeer, gui::TCustomControl)
 public:
  explicit TSweepPeer(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}
  void DragOver(rtl::TObject*, rtl::Integer, rtl::Integer, gui::TDragState, bool& Accept) override { Accept = true; }
  int Drops = 0;
  void DragDrop(rtl::TObject*, rtl::Integer, rtl::Integer) override { ++Drops; }

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(gui::clWindow);
    Canvas()->FillRect(ClientRect());
  }
};

}  // namespace sweep

RTL_IMPLEMENT_CLASS(sweep::TSweepPeer)

namespace sweep {

namespace {

using rtl::Int64;
using rtl::TClass;
using rtl::TObject;
using rtl::TPropInfo;

// ------------------------------------------------------------------ units

std::vector<rtl::TUnitEntry> BaseUnits() {
  std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
  units.insert(units.end(), gui::FrameworkUnits().begin(), gui::FrameworkUnits().end());
  return units;
}

// The libraries in the program's order.
std::vector<std::pair<TLibrary, std::vector<rtl::TUnitEntry>>> LibraryUnits() {
  return {{TLibrary::Controls, controls::ControlsUnitList()},
          {TLibrary::Editors, editors::EditorsUnits()},
          {TLibrary::Imaging, imaging::ImagingUnits()},
          {TLibrary::Skin, skin::AllSkinUnits()}};
}

// Never destroyed: at exit the registries they would clean are gone.
rtl::TUnitRunner* gBaseRunner = nullptr;
std::vector<rtl::TUnitRunner*> gLibraryRunners;
std::vector<TClass> gFrameworkClasses, gAllClasses;
// The library of each class the libraries registered and of their
// ancestors up to the framework's.
std::map<TClass, TLibrary> gLibraries;

TLibrary LibraryOf(TClass Class) {
  const auto found = gLibraries.find(Class);
  return found == gLibraries.end() ? TLibrary::Framework : found->second;
}

TClass RegisteredClass(const char* Name) {
  for (TClass c : gAllClasses)
    if (std::string_view(c->ClassName()) == Name) return c;
  return nullptr;
}

bool Inherits(TClass Class, const char* Name) {
  TClass base = RegisteredClass(Name);
  return base && Class->InheritsFrom(base);
}

// The adapter kind a control class gets on a skinned form, -1 for none:
// the framework's classes and what descends from them.
int AdapterKindOf(TClass Class) {
  static const std::pair<const char*, int> kKinds[] = {
      {"TCustomComboBox", skin::tpComboBox}, {"TCustomEdit", skin::tpEdit},
      {"TCustomListBox", skin::tpEdit},      {"TBitBtn", skin::tpBitBtn},
      {"TButton", skin::tpButton},           {"TCustomCheckBox", skin::tpCheckBox},
      {"TRadioButton", skin::tpCheckBox},    {"TCustomGroupBox", skin::tpGroupBox},
      {"TCustomListView", skin::tpListView}, {"TCustomPanel", skin::tpPanel},
      {"TCustomTreeView", skin::tpTreeView}, {"TPageControl", skin::tpPageControl},
      {"TTabControl", skin::tpTabControl},   {"TToolBar", skin::tpToolBar},
      {"TStatusBar", skin::tpStatusBar},     {"TSpeedButton", skin::tpSpeedButton},
  };
  for (const auto& [name, kind] : kKinds)
    if (Inherits(Class, name)) return kind;
  return -1;
}

// ------------------------------------------------------------ the stage

// What a step met that it should not have: exceptions the application
// caught out of messages, message boxes, windows shown.
struct TEvents : rtl::TObject {
  std::vector<std::string> Findings;
  void OnException(rtl::TObject*, const rtl::Exception& E) { Findings.push_back("exception: " + E.Message); }
  void Accept(rtl::TObject*, rtl::TObject*, rtl::Integer, rtl::Integer, gui::TDragState, bool& Accept) {
    Accept = true;
  }
  void Dropped(rtl::TObject*, rtl::TObject*, rtl::Integer, rtl::Integer) {}
};
TEvents* gEvents = nullptr;

rtl::Integer RecordBox(const std::string& Text, const std::string& Caption, win::UINT) {
  if (gEvents) gEvents->Findings.push_back("message box \"" + Caption + "\": " + Text);
  return 1;
}

// A shown form on the headless display with the other control of the drags,
// skinned for skinned targets.
class TStage {
 public:
  explicit TStage(const TTarget& Target) {
    Display = &win::display::Headless();
    Display->SetAutoAdvance(true);
    gEvents = rtl::Create<TEvents>();
    gui::MessageBoxProc = &RecordBox;
    gui::Application->SetOnException(gui::TExceptionEvent(gEvents, &TEvents::OnException));
    Display->SetShowHook([](win::display::TSurfaceId, const std::string& Class, const std::string& Caption) {
      // A message form or dialog would wait for an answer: it is one.
      if (Class == "TMessageForm" || Class == "#32770") {
        if (gEvents) gEvents->Findings.push_back("dialog shown: " + Class + " \"" + Caption + "\"");
        win::display::Headless().InjectKey(win::VK_ESCAPE);
      }
    });
    if (Target.Mode == TMode::Skinned || NeedsSkin(Target.Class)) {
      Manager = rtl::Create<skin::TsSkinManager>(nullptr);
      LoadDefaultSkin(Manager);
      for (rtl::Integer i = 0; i < skin::ThirdPartyKinds; ++i)
        Manager->ThirdParty()->SetByIndex(i, i == Target.AdapterKind ? Target.Class->ClassName() : "-");
      Manager->UpdateThirdPartyLists(false);
    }
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(40, 40, 480, 360);
    if (Target.Mode == TMode::Skinned) Provider = rtl::Create<skin::TsSkinProvider>(Form);
    Peer = rtl::Create<TSweepPeer>(Form);
    Peer->SetParent(Form);
    Peer->SetBounds(360, 240, 80, 60);
    Form->Show();
    Pump();
    FKept = Form->ComponentCount();
    Print = rtl::Create<gui::TBitmap>();
    Print->SetPixelFormat(gui::pf32bit);
    Print->SetSize(520, 420);
  }
  ~TStage() {
    Display->SetShowHook(nullptr);
    rtl::FreeAndNil(Print);
    rtl::FreeAndNil(Form);
    rtl::FreeAndNil(Manager);
    Pump();
    gui::Application->SetOnException({});
    gui::MessageBoxProc = nullptr;
    rtl::FreeAndNil(gEvents);
  }
  TStage(const TStage&) = delete;
  TStage& operator=(const TStage&) = delete;

  // Frees what a property's sweep put on the form (the swept object, the
  // other components of links).
  void Clear() {
    while (Form->ComponentCount() > FKept) Form->Components(Form->ComponentCount() - 1)->Free();
    Pump();
  }

  void Pump() {
    Display->AdvanceClock(30);
    gui::Application->ProcessMessages();
  }

  // Skin engine classes run on a skinned stage of their own kind.
  static bool NeedsSkin(TClass Class) { return Inherits(Class, "TsSkinProvider"); }

  win::display::THeadlessDisplay* Display = nullptr;
  gui::TForm* Form = nullptr;
  TSweepPeer* Peer = nullptr;
  skin::TsSkinManager* Manager = nullptr;
  skin::TsSkinProvider* Provider = nullptr;
  gui::TBitmap* Print = nullptr;

 private:
  rtl::Integer FKept = 0;
};

// ----------------------------------------------------------- the cases

// Reports what a step met, naming the case.
void Check(const std::string& Label) {
  if (!gEvents) return;
  for (const std::string& f : gEvents->Findings) ADD_FAILURE() << Label << ": " << f;
  gEvents->Findings.clear();
}

// Runs one step under the watchdog; an exception out of it is a finding.
template <class F>
void Step(const std::string& Case, const char* Name, F&& Body) {
  const std::string label = Case + ": " + Name;
  SetCaseLabel(label);
  try {
    Body();
  } catch (const std::exception& e) {
    ADD_FAILURE() << label << ": exception " << e.what();
  }
  Check(label);
}

// ------------------------------------------------------- property paths

constexpr int kMaxDepth = 4;

bool IsComponentClass(TClass Class) { return Class->InheritsFrom(&rtl::TComponent::StaticClass()); }

// A class property that names another component (not one the object
// holds as a part of itself).
bool IsLink(TObject* Owner, const TPropInfo* Prop, TObject* Value) {
  if (!IsComponentClass(rtl::GetObjectPropClass(Prop))) return false;
  auto* component = dynamic_cast<rtl::TComponent*>(Value);
  if (!component) return true;
  if (component->ComponentStyle().Contains(rtl::csSubComponent)) return false;
  return component->Owner() != Owner;
}

// Objects whose content the sweep sets as a whole: string lists,
// collections and pictures.
bool HasValuesOfItsOwn(TObject* Value) {
  return dynamic_cast<rtl::TStrings*>(Value) || dynamic_cast<rtl::TCollection*>(Value) ||
         dynamic_cast<gui::TGraphic*>(Value) || dynamic_cast<gui::TPicture*>(Value);
}

std::vector<std::string> Split(const std::string& Path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = Path.find('.', start);
    parts.push_back(Path.substr(start, dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// "Items[0]" -> "Items", 0; "Font" -> "Font", -1.
std::pair<std::string, int> Indexed(const std::string& Part) {
  const size_t open = Part.find('[');
  if (open == std::string::npos) return {Part, -1};
  return {Part.substr(0, open), std::stoi(Part.substr(open + 1))};
}

struct TResolved {
  TObject* Owner = nullptr;
  const TPropInfo* Prop = nullptr;
};

// The object and property a path names, from the root; empty when a step
// on the way holds no object (now). Grow: a collection on the way gets the
// item the path names; otherwise the path names nothing without it. Stored:
// whether every property on the way is written when the root is streamed.
TResolved Resolve(TObject* Root, const std::string& Path, bool Grow = true, bool* Stored = nullptr) {
  const std::vector<std::string> parts = Split(Path);
  TObject* obj = Root;
  if (Stored) *Stored = true;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto [name, index] = Indexed(parts[i]);
    TObject* owner = obj;
    obj = rtl::GetObjectProp(owner, name);
    if (Stored && !rtl::IsStoredProp(owner, name)) *Stored = false;
    if (obj && index >= 0) {
      auto* collection = dynamic_cast<rtl::TCollection*>(obj);
      if (!collection) return {};
      if (!Grow && collection->Count() <= index) return {};
      while (collection->Count() <= index) collection->Add();
      obj = collection->Items(index);
    }
    if (!obj) return {};
  }
  const TPropInfo* prop = rtl::GetPropInfo(obj, parts.back());
  if (Stored && prop && !rtl::IsStoredProp(obj, prop)) *Stored = false;
  return {obj, prop};
}

void Discover(TObject* Obj, const std::string& Prefix, int Depth, std::vector<std::string>& Paths,
              std::set<TObject*>& Seen) {
  if (!Seen.insert(Obj).second) return;
  for (const TPropInfo* p : rtl::GetPropList(Obj)) {
    const std::string path = Prefix + p->Name;
    if (p->Kind == rtl::tkMethod) continue;
    if (p->Kind != rtl::tkClass) {
      Paths.push_back(path);
      continue;
    }
    TObject* value = rtl::GetObjectProp(Obj, p);
    const bool link = IsLink(Obj, p, value);
    if (link || p->IsWritable() || HasValuesOfItsOwn(value)) Paths.push_back(path);
    if (link || !value || Depth >= kMaxDepth) continue;
    if (auto* collection = dynamic_cast<rtl::TCollection*>(value)) {
      try {
        if (collection->Count() == 0) collection->Add();
      } catch (const rtl::Exception&) {
      }
      if (collection->Count() > 0) Discover(collection->Items(0), path + "[0].", Depth + 1, Paths, Seen);
    }
    Discover(value, path + ".", Depth + 1, Paths, Seen);
  }
}

void CollectParts(TObject* Obj, const std::string& Path, int Depth,
                  std::vector<std::pair<std::string, rtl::TPersistent*>>& Parts, std::set<TObject*>& Seen) {
  if (!Seen.insert(Obj).second) return;
  if (auto* persistent = dynamic_cast<rtl::TPersistent*>(Obj)) Parts.emplace_back(Path, persistent);
  if (Depth >= kMaxDepth) return;
  const std::string prefix = Path.empty() ? "" : Path + ".";
  for (const TPropInfo* p : rtl::GetPropList(Obj, {rtl::tkClass})) {
    TObject* value = rtl::GetObjectProp(Obj, p);
    if (!value || IsLink(Obj, p, value)) continue;
    CollectParts(value, prefix + p->Name, Depth + 1, Parts, Seen);
    if (auto* collection = dynamic_cast<rtl::TCollection*>(value)) {
      try {
        if (collection->Count() == 0) collection->Add();
      } catch (const rtl::Exception&) {
      }
      if (collection->Count() > 0)
        CollectParts(collection->Items(0), prefix + p->Name + "[0]", Depth + 1, Parts, Seen);
    }
  }
}

// ------------------------------------------------------------ the values

struct TValue {
  std::string Name;
  std::function<void(TObject* Owner, const TPropInfo* Prop)> Put;
  // What the property holds after it, as ValueText gives it (not in
  // full); kBefore: what it held before.
  std::string Holds;
};

std::string OrdinalName(Int64 V, Int64 Min, Int64 Max) {
  if (V == Max && V > 2) return "max";
  if (V == Min && V < -1) return "min";
  return std::to_string(V);
}

void AddOrdinal(std::vector<TValue>& Values, const rtl::TTypeInfo* Type, const std::string& Name, Int64 V) {
  for (const TValue& v : Values)
    if (v.Name == Name) return;
  Values.push_back({Name, [V](TObject* Owner, const TPropInfo* Prop) { rtl::SetOrdProp(Owner, Prop, V); },
                    OrdinalText(Type, Type->Kind == rtl::tkSet ? V : Kept(Type, V))});
}

// A bitmap of that size (0 x 16, 16 x 0: the empty pictures).
gui::TBitmap* MakeBitmap(int W, int H) {
  auto* bmp = rtl::Create<gui::TBitmap>();
  bmp->SetSize(W, H);
  return bmp;
}

// The class of the other component of a link of that class: the peer's
// kind for controls, else a registered class that can be made; nullptr
// when none.
TClass OtherClass(TClass Class) {
  if (TSweepPeer::StaticClass().InheritsFrom(Class)) return &TSweepPeer::StaticClass();
  if (Class->Factory()) return Class;
  for (TClass c : gAllClasses)
    if (c->InheritsFrom(Class) && c->Factory() && !c->InheritsFrom(&gui::TCustomForm::StaticClass())) return c;
  return nullptr;
}

bool MakesOther(TClass Class) { return OtherClass(Class) != nullptr; }

// The other component's name, which a link to it streams by.
constexpr const char* kOtherName = "SweepOther";

// Another component for a link of that class (OtherClass), nullptr when
// none.
rtl::TComponent* MakeOther(TStage& Stage, TClass Class) {
  if (TSweepPeer::StaticClass().InheritsFrom(Class)) {
    auto* peer = rtl::Create<TSweepPeer>(Stage.Form);
    peer->SetName(kOtherName);
    peer->SetParent(Stage.Form);
    peer->SetBounds(360, 160, 60, 40);
    return peer;
  }
  TClass made = OtherClass(Class);
  if (!made) return nullptr;
  auto* other = static_cast<rtl::TComponent*>(made->NewInstance(Stage.Form));
  other->SetName(kOtherName);
  if (auto* control = dynamic_cast<gui::TControl*>(other)) {
    control->SetParent(Stage.Form);
    control->SetBounds(360, 160, 60, 40);
  }
  // An image list with two images, so that image indexes reach some.
  if (auto* images = dynamic_cast<gui::TCustomImageList*>(other)) {
    std::unique_ptr<gui::TBitmap, void (*)(gui::TBitmap*)> bmp(MakeBitmap(images->Width(), images->Height()),
                                                               [](gui::TBitmap* b) { b->Free(); });
    images->Add(bmp.get(), nullptr);
    images->Add(bmp.get(), nullptr);
  }
  return other;
}

std::vector<TValue> ClassValues(TStage& Stage, TObject* Owner, const TPropInfo* Prop) {
  std::vector<TValue> values;
  TObject* current = rtl::GetObjectProp(Owner, Prop);
  const TClass propClass = rtl::GetObjectPropClass(Prop);
  if (IsLink(Owner, Prop, current)) {
    values.push_back({"nil", [](TObject* O, const TPropInfo* P) { rtl::SetObjectProp(O, P, nullptr); }, "nil"});
    TStage* stage = &Stage;
    // Without another component of the class, the value is no value.
    const bool made = MakesOther(propClass);
    values.push_back({"other",
                      [stage, propClass](TObject* O, const TPropInfo* P) {
                        if (rtl::TComponent* other = MakeOther(*stage, propClass)) rtl::SetObjectProp(O, P, other);
                      },
                      made ? kOtherName : kBefore});
    values.push_back({"other freed",
                      [stage, propClass](TObject* O, const TPropInfo* P) {
                        if (rtl::TComponent* other = MakeOther(*stage, propClass)) {
                          rtl::SetObjectProp(O, P, other);
                          other->Free();
                        }
                      },
                      made ? "nil" : kBefore});
    return values;
  }
  if (dynamic_cast<rtl::TStrings*>(current)) {
    const auto lines = [](int Count, const char* Line) {
      return [Count, Line](TObject* O, const TPropInfo* P) {
        auto* strings = static_cast<rtl::TStrings*>(rtl::GetObjectProp(O, P));
        strings->Clear();
        for (int i = 0; i < Count; ++i) strings->Add(Line);
      };
    };
    const auto text = [](int Count, const char* Line) { return LinesText(std::vector<std::string>(Count, Line)); };
    values.push_back({"no lines", lines(0, ""), text(0, "")});
    values.push_back({"one empty line", lines(1, ""), text(1, "")});
    values.push_back({"200 lines", lines(200, "&Line\twith a tab"), text(200, "&Line\twith a tab")});
  } else if (dynamic_cast<rtl::TCollection*>(current)) {
    const auto items = [](int Count) {
      return [Count](TObject* O, const TPropInfo* P) {
        auto* collection = static_cast<rtl::TCollection*>(rtl::GetObjectProp(O, P));
        collection->Clear();
        for (int i = 0; i < Count; ++i) collection->Add();
      };
    };
    values.push_back({"0 items", items(0), ItemsText(0)});
    values.push_back({"1 item", items(1), ItemsText(1)});
    values.push_back({"40 items", items(40), ItemsText(40)});
  } else if (dynamic_cast<gui::TGraphic*>(current) || dynamic_cast<gui::TPicture*>(current) ||
             propClass->InheritsFrom(&gui::TGraphic::StaticClass()) ||
             propClass->InheritsFrom(&gui::TPicture::StaticClass())) {
    const auto picture = [](int W, int H) {
      return [W, H](TObject* O, const TPropInfo* P) {
        std::unique_ptr<gui::TBitmap, void (*)(gui::TBitmap*)> bmp(MakeBitmap(W, H),
                                                                   [](gui::TBitmap* b) { b->Free(); });
        if (P->IsWritable())
          rtl::SetObjectProp(O, P, bmp.get());
        else if (auto* target = dynamic_cast<rtl::TPersistent*>(rtl::GetObjectProp(O, P)))
          target->Assign(bmp.get());
      };
    };
    // A picture holds a copy of the bitmap; a graphic takes its size.
    const bool inPicture = dynamic_cast<gui::TPicture*>(current) || propClass->InheritsFrom(&gui::TPicture::StaticClass());
    const auto holds = [inPicture](int W, int H) { return (inPicture ? "picture " : "") + BitmapText(W, H); };
    for (const auto& [w, h] : {std::pair{0, 16}, {16, 0}, {0, 0}, {1, 1}, {3, 40}})
      values.push_back({"bitmap " + std::to_string(w) + "x" + std::to_string(h), picture(w, h), holds(w, h)});
  }
  // nil for an object the property holds as a part of itself empties a
  // picture; other objects keep what they hold.
  std::string emptied = !current                                ? "nil"
                        : dynamic_cast<gui::TPicture*>(current) ? "picture empty"
                                                                : kBefore;
  if (dynamic_cast<gui::TGraphic*>(current)) emptied = std::string(current->ClassType()->ClassName()) + " 0x0";
  if (Prop->IsWritable())
    values.push_back({"nil", [](TObject* O, const TPropInfo* P) { rtl::SetObjectProp(O, P, nullptr); }, emptied});
  return values;
}

std::vector<TValue> Values(TStage& Stage, TObject* Owner, const TPropInfo* Prop) {
  std::vector<TValue> values;
  const rtl::TTypeInfo* type = Prop->PropType();
  switch (Prop->Kind) {
    case rtl::tkInteger:
    case rtl::tkInt64:
      for (Int64 v : {Int64(0), Int64(-1), Int64(1), Int64(2), type->MaxValue, type->MinValue})
        AddOrdinal(values, type, OrdinalName(v, type->MinValue, type->MaxValue), v);
      break;
    case rtl::tkChar:
      for (Int64 v : {Int64(0), Int64(1), Int64('A'), Int64(255)}) AddOrdinal(values, type, "#" + std::to_string(v), v);
      break;
    case rtl::tkEnumeration:
      for (Int64 v = type->MinValue; v <= type->MaxValue; ++v) AddOrdinal(values, type, rtl::GetEnumName(type, v), v);
      break;
    case rtl::tkSet: {
      const rtl::TTypeInfo* element = type->CompType();
      const Int64 last = std::min<Int64>(element->MaxValue, 63);
      AddOrdinal(values, type, "[]", 0);
      Int64 all = 0;
      for (Int64 v = element->MinValue; v <= last; ++v) {
        all |= Int64(1) << v;
        AddOrdinal(values, type, "[" + rtl::GetEnumName(element, v) + "]", Int64(1) << v);
      }
      AddOrdinal(values, type, "all", all);
      break;
    }
    case rtl::tkFloat: {
      const long double max = type->FloatType == rtl::ftSingle ? FLT_MAX
                              : type->FloatType == rtl::ftDouble || type->FloatType == rtl::ftCurr
                                  ? DBL_MAX
                                  : LDBL_MAX;
      const std::pair<const char*, long double> floats[] = {{"0", 0}, {"-1", -1}, {"1", 1}, {"2", 2},
                                                            {"max", max}, {"lowest", -max}};
      for (const auto& [name, v] : floats) {
        // What the property's type keeps of it.
        const long double kept = type->FloatType == rtl::ftSingle     ? (long double)(float)v
                                 : type->FloatType == rtl::ftExtended ? v
                                                                      : (long double)(double)v;
        values.push_back({name, [v = v](TObject* O, const TPropInfo* P) { rtl::SetFloatProp(O, P, v); }, FloatText(kept)});
      }
      break;
    }
    case rtl::tkString: {
      const std::string nasty = "&%s%d%%\t\r\n" + std::string(300, 'W');
      values.push_back({"''", [](TObject* O, const TPropInfo* P) { rtl::SetStrProp(O, P, ""); }, StringText("")});
      values.push_back({"'&'", [](TObject* O, const TPropInfo* P) { rtl::SetStrProp(O, P, "&"); }, StringText("&")});
      values.push_back(
          {"long", [nasty](TObject* O, const TPropInfo* P) { rtl::SetStrProp(O, P, nasty); }, StringText(nasty)});
      break;
    }
    case rtl::tkVariant: {
      const std::pair<const char*, rtl::Variant> variants[] = {
          {"Unassigned", rtl::Unassigned()}, {"Null", rtl::Null()},     {"0", rtl::Variant(0)},
          {"-1", rtl::Variant(-1)},          {"max", rtl::Variant(INT_MAX)}, {"1e308", rtl::Variant(1e308)},
          {"''", rtl::Variant("")},         {"'x'", rtl::Variant("x")}};
      for (const auto& [name, v] : variants)
        values.push_back({name, [v = v](TObject* O, const TPropInfo* P) { rtl::SetVariantProp(O, P, v); }, VariantText(v)});
      break;
    }
    case rtl::tkInterface:
      values.push_back({"nil", [](TObject* O, const TPropInfo* P) { rtl::SetInterfaceProp(O, P, nullptr); }, "nil"});
      break;
    case rtl::tkClass: return ClassValues(Stage, Owner, Prop);
    default: break;
  }
  if (!Prop->IsWritable()) values.clear();
  return values;
}

// ------------------------------------------------------------- the steps

gui::TControl* AsControl(TObject* Obj) { return dynamic_cast<gui::TControl*>(Obj); }

// The control painted now (WM_PAINT), and printed into a bitmap as a
// window prints itself (WM_PRINT; a graphic control paints on the DC it is
// given); without a control, the form.
void Paint(TStage& Stage, gui::TControl* Control) {
  const win::HDC print = Stage.Print->Canvas()->Handle();
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control); windowed && windowed->HandleAllocated()) {
    win::RedrawWindow(windowed->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                          win::RDW_UPDATENOW);
    win::SendMessageA(windowed->Handle(), win::WM_PRINT, win::WPARAM(print),
                      win::PRF_CLIENT | win::PRF_NONCLIENT | win::PRF_CHILDREN | win::PRF_ERASEBKGND);
  } else if (Control) {
    Control->Repaint();
    Control->Perform(win::WM_PAINT, win::WPARAM(print), 0);
  } else {
    win::RedrawWindow(Stage.Form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                          win::RDW_UPDATENOW);
    win::SendMessageA(Stage.Form->Handle(), win::WM_PRINT, win::WPARAM(print),
                      win::PRF_CLIENT | win::PRF_NONCLIENT | win::PRF_CHILDREN | win::PRF_ERASEBKGND);
  }
  Stage.Pump();
}

enum TDrop { dropOnItself, dropOnPeer, cancelWithEscape };

// Whether a press at a screen point reaches the control itself (not a
// window of its own parts, such as an inner edit, nor another control).
bool TakesPress(gui::TControl* Control, const win::POINT& At) {
  const win::HWND hit = win::WindowFromPoint(At);
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control)) return hit == windowed->Handle();
  gui::TWinControl* parent = Control->Parent();
  if (!parent || hit != parent->Handle()) return false;
  return parent->ControlAtPos(parent->ScreenToClient(At), false) == Control;
}

// A drag of the control with the mouse: pressed in its middle, moved past
// the threshold, then released on itself, on the peer, or cancelled with
// Escape. The whole gesture is queued at once, each event a little later
// than the one before, so a loop the press starts (a drag detection, a
// size grip's sizing) meets the rest of it. A press its own parts take
// starts no automatic drag: the drag then starts before it.
void Drag(TStage& Stage, gui::TControl* Control, TDrop How) {
  if (!Control->Showing() || !Control->Enabled() || Control->Width() < 4 || Control->Height() < 4) return;
  auto* display = Stage.Display;
  const gui::TDragMode mode = Control->DragMode();
  Control->SetDragMode(gui::dmAutomatic);
  Control->SetOnDragOver(gui::TDragOverEvent(gEvents, &TEvents::Accept));
  Control->SetOnDragDrop(gui::TDragDropEvent(gEvents, &TEvents::Dropped));
  const win::POINT from = Control->ClientToScreen({Control->Width() / 2, Control->Height() / 2});
  const win::POINT to = How == dropOnPeer ? Stage.Peer->ClientToScreen({40, 30}) : win::POINT{from.x + 2, from.y + 2};
  display->AdvanceClock(win::GetDoubleClickTime() + 1);
  display->InjectMouseMove(from.x, from.y);
  Stage.Pump();
  if (!TakesPress(Control, from)) Control->BeginDrag(false);
  display->InjectAfter(0);
  display->InjectMouseDown(from.x, from.y);
  display->InjectAfter(20);
  display->InjectMouseMove(from.x + 12, from.y + 12);
  display->InjectAfter(40);
  display->InjectMouseMove(to.x, to.y);
  if (How == cancelWithEscape) {
    display->InjectAfter(60);
    display->InjectKey(win::VK_ESCAPE);
  }
  display->InjectAfter(80);
  display->InjectMouseUp(to.x, to.y);
  display->InjectAfter(0);
  for (int i = 0; i < 20 && display->PendingEvents() > 0; ++i) Stage.Pump();
  Stage.Pump();
  if (gui::DragActive()) {
    if (gEvents) gEvents->Findings.push_back("the drag did not end");
    gui::CancelDrag();
  }
  Control->SetOnDragOver({});
  Control->SetOnDragDrop({});
  Control->SetDragMode(mode);
}

// The copy of a component of the stage's form in a copy of the form: by
// its name, or the first of its class without a name.
rtl::TComponent* CopyOf(gui::TForm* Copy, rtl::TComponent* Original) {
  if (!Original->Name().empty()) return Copy->FindComponent(Original->Name());
  for (rtl::Integer i = 0; i < Copy->ComponentCount(); ++i)
    if (Copy->Components(i)->ClassType() == Original->ClassType() && Copy->Components(i)->Name().empty())
      return Copy->Components(i);
  return nullptr;
}

// The form written with the framework's writer, as a form is, and read
// back into a new form, which is shown with the new copy of the object
// painted; then Inspect looks at the copy.
void Stream(TStage& Stage, rtl::TComponent* Swept,
            const std::function<void(gui::TForm*, rtl::TComponent*)>& Inspect = {}) {
  auto* stream = rtl::Create<rtl::TMemoryStream>();
  gui::TForm* copy = nullptr;
  rtl::TFinally done([&] {
    rtl::FreeObj(copy);
    stream->Free();
  });
  stream->WriteComponent(Stage.Form);
  stream->SetPosition(0);
  copy = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  stream->ReadComponent(copy);
  copy->Show();
  Stage.Pump();
  rtl::TComponent* swept = CopyOf(copy, Swept);
  Paint(Stage, AsControl(swept));
  if (Inspect) Inspect(copy, swept);
}

// A persistent object that is no component is copied into a new one, and
// a picture is drawn and shown in an image, which is streamed.
void CopyPersistent(TStage& Stage, rtl::TPersistent* Obj) {
  if (TObject* made = Obj->ClassType()->NewInstance(nullptr)) {
    std::unique_ptr<TObject, void (*)(TObject*)> copy(made, [](TObject* o) { o->Free(); });
    try {
      static_cast<rtl::TPersistent*>(made)->Assign(Obj);
    } catch (const rtl::EConvertError&) {
      // A class that cannot take its own kind says so.
    }
  }
  if (auto* graphic = dynamic_cast<gui::TGraphic*>(Obj)) {
    Stage.Print->Canvas()->Draw(0, 0, graphic);
    Stage.Print->Canvas()->StretchDraw(gui::Rect(0, 0, 1, 1), graphic);
    Stage.Print->Canvas()->StretchDraw(gui::Rect(5, 5, 5, 5), graphic);
    auto* image = rtl::Create<gui::TImage>(Stage.Form);
    image->SetParent(Stage.Form);
    image->SetBounds(10, 200, 100, 100);
    image->Picture()->Assign(graphic);
    image->SetStretch(true);
    image->SetName("Swept");
    Paint(Stage, image);
    Stream(Stage, image);
    image->Free();
  }
}

// A known fault still open that shows in this value, or in this step of
// every case.
bool OpenFinding(const TTarget& Target, const std::string& Path, const std::string& Value) {
  for (const TFinding& f : Findings())
    if (f.Open && !f.Step && f.Mode == Target.Mode && Inherits(Target.Class, f.Class) && Path == f.Path &&
        Value == f.Value)
      return true;
  return false;
}

bool StepOpen(const TTarget& Target, const char* Step) {
  for (const TFinding& f : Findings())
    if (f.Open && f.Step && std::string_view(f.Step) == Step && f.Mode == Target.Mode && Inherits(Target.Class, f.Class))
      return true;
  return false;
}

// The case of the object as made, before any value.
constexpr const char* kAsMade = "(as made)";

const gui::TRect kBounds = gui::Rect(12, 12, 12 + 140, 12 + 52);

// Shortens a value's text for a message.
std::string Shown(const std::string& Text) {
  return Text.size() <= 160 ? Text : Text.substr(0, 150) + "... (" + std::to_string(Text.size()) + " characters)";
}

// The property a case set and what it held right after the set: every
// step after it must leave it so, and the form streamed out and back in
// must bring it back.
struct TWatch {
  std::string Path;  // a published property's path, or
  const TSetter* Setter = nullptr;  // a setter with a getter
  std::string Held;  // in full
  bool Active = false;  // until the first change it reports
  // What the copy read back holds when not what was held: a text, or
  // kNotKept (not compared).
  std::string Copied;
};

// What the watched property holds now, in full or not; "(none)" when its
// path names nothing now.
std::string Read(TObject* Root, const TWatch& Watch, bool Full, bool* Stored = nullptr) {
  try {
    if (Watch.Setter) return Watch.Setter->Get(Root);
    const TResolved r = Resolve(Root, Watch.Path, false, Stored);
    return r.Prop ? ValueText(r.Owner, r.Prop, Full) : "(none)";
  } catch (const rtl::Exception& e) {
    return std::string("(reading it raised ") + e.ClassName() + ": " + e.Message + ")";
  }
}

// A step that changed the watched property is a finding.
void Recheck(TWatch& Watch, TObject* Obj, const std::string& Case, const char* StepName) {
  if (!Watch.Active) return;
  const std::string now = Read(Obj, Watch, true);
  if (now == Watch.Held) return;
  ADD_FAILURE() << Case << ": " << StepName << ": changed the value from " << Shown(Watch.Held) << " to "
                << Shown(now);
  Watch.Active = false;
}

// The copy of the form holds what the original held, unless the original
// did not write it.
void CheckCopy(TWatch& Watch, TObject* Obj, TStage& Stage, gui::TForm* Form, rtl::TComponent* Copy,
               const std::string& Case) {
  if (!Watch.Active || Watch.Setter || Watch.Copied == kNotKept) return;
  bool stored = true;
  const std::string now = Read(Obj, Watch, true, &stored);
  if (!stored) return;
  const std::string copied = Copy ? Read(Copy, Watch, true) : "(no copy of the object)";
  const std::string expected = Watch.Copied.empty() ? now : Watch.Copied;
  // A link to a component that the form does not write (one that belongs
  // to a parent of its own kind, as a repository item does) names nothing
  // in the copy.
  if (copied == "nil" && Stage.Form->FindComponent(expected) && !Form->FindComponent(expected)) return;
  if (copied != expected)
    ADD_FAILURE() << Case << ": stream: the copy read back holds " << Shown(copied) << ", not " << Shown(expected);
}

// Everything a value goes through.
void Exercise(TStage& Stage, const TTarget& Target, TObject* Obj, const std::string& Case, TWatch& Watch) {
  const auto step = [&](const char* Name, auto&& Body) {
    Step(Case, Name, Body);
    Recheck(Watch, Obj, Case, Name);
  };
  gui::TControl* control = AsControl(Obj);
  if (control) {
    step("show", [&] {
      const bool visible = control->Visible();
      control->Hide();
      control->Show();
      control->SetVisible(visible);
      Stage.Pump();
    });
  }
  step("paint", [&] { Paint(Stage, control); });
  if (control) {
    step("resize", [&] {
      const gui::TRect r = control->BoundsRect();
      for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}}) {
        control->SetBounds(r.left, r.top, w, h);
        Paint(Stage, control);
      }
      control->SetBoundsRect(r);
      Stage.Pump();
    });
    if (!StepOpen(Target, "drag")) {
      step("drag dropped on itself", [&] { Drag(Stage, control, dropOnItself); });
      step("drag dropped on another control", [&] { Drag(Stage, control, dropOnPeer); });
      step("drag cancelled with Escape", [&] { Drag(Stage, control, cancelWithEscape); });
    }
  }
  if (auto* component = dynamic_cast<rtl::TComponent*>(Obj))
    step("stream", [&] {
      Stream(Stage, component,
             [&](gui::TForm* Form, rtl::TComponent* Copy) { CheckCopy(Watch, Obj, Stage, Form, Copy, Case); });
    });
  else if (auto* persistent = dynamic_cast<rtl::TPersistent*>(Obj))
    step("copy", [&] { CopyPersistent(Stage, persistent); });
}

// A new object of the target's class on the stage, as made or with the
// content the sweep's values are set over.
TObject* Make(TStage& Stage, const TTarget& Target, bool Populated) {
  TObject* obj = Target.Class->NewInstance(Stage.Form);
  if (auto* component = dynamic_cast<rtl::TComponent*>(obj)) component->SetName("Swept");
  if (auto* control = AsControl(obj)) {
    control->SetParent(Stage.Form);
    control->SetBoundsRect(kBounds);
  }
  PrepareObject(obj, Stage.Form);
  if (Populated) PopulateObject(obj);
  Stage.Pump();
  // The provider adapts what its form shows.
  if (Stage.Provider && Stage.Provider->Adapter) Stage.Provider->Adapter->AddAllItems(nullptr);
  return obj;
}

void Free(TStage& Stage, TObject* Obj) {
  if (!dynamic_cast<rtl::TComponent*>(Obj)) Obj->Free();
  Stage.Clear();
}

// A skinned target is taken by the skin's adapter of its kind: a window
// adapter, or the speed-button painter.
void CheckAdapted(TStage& Stage, TObject* Obj, const std::string& Label) {
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(Obj))
    EXPECT_NE(skin::GetAdapterOfWindow(windowed->Handle()), nullptr) << Label << ": no skin adapter took it";
  else
    EXPECT_GT(Stage.Provider->Adapter->GraphCount(), 0) << Label << ": no skin adapter took it";
}

std::string CaseName(const TTarget& Target, const std::string& Path, const std::string& Value) {
  return Target.Name() + " " + Path + "=" + Value;
}

// Sets one value on a new object and puts it through the steps; false when
// the library refused it.
bool SweepValue(TStage& Stage, const TTarget& Target, const std::string& Path, const TValue* Value,
                const TSetter* Setter, const std::pair<std::string, Int64>& SetterValue) {
  const std::string label =
      Value || Setter ? CaseName(Target, Path, Value ? Value->Name : SetterValue.first) : Target.Name() + " " + Path;
  // SWEEP_SLOW_MS names the cases that take longer, to find where the
  // sweep's time goes.
  static const char* const slowText = std::getenv("SWEEP_SLOW_MS");
  const auto started = std::chrono::steady_clock::now();
  rtl::TFinally timed([&] {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (slowText && ms.count() >= std::atoi(slowText)) std::printf("slow case: %s: %lld ms\n", label.c_str(), (long long)ms.count());
  });
  SetCaseLabel(label + ": make");
  TObject* obj = Make(Stage, Target, Path != kAsMade);
  bool refused = false;
  SetCaseLabel(label + ": set");
  // What the property holds after the set, by its row when it keeps
  // another value than the one set.
  TWatch watch;
  std::string holds, before;
  const TNormalising* row = nullptr;
  // The libraries of the class and of the setter: a refusal is sound in
  // either.
  std::vector<TLibrary> libraries{LibraryOf(Target.Class)};
  try {
    if (Setter) {
      if (Setter->Get) {
        watch.Setter = Setter;
        before = Read(obj, watch, false);
        holds = SetterValueText(*Setter, SetterValue.second);
        row = NormalisingRow(obj->ClassType(), Setter->Name, obj->ClassType(), SetterValue.first,
                             Target.Mode == TMode::Skinned);
      }
      for (TClass c = obj->ClassType(); c; c = c->ClassParent())
        if (std::string_view(c->ClassName()) == Setter->Class) libraries.push_back(LibraryOf(c));
      Setter->Set(obj, SetterValue.second);
    } else if (Value) {
      const TResolved r = Resolve(obj, Path);
      if (r.Prop) {
        watch.Path = Path;
        before = Read(obj, watch, false);
        holds = Value->Holds;
        row = NormalisingRow(obj->ClassType(), Path, r.Owner->ClassType(), Value->Name, Target.Mode == TMode::Skinned);
        if (r.Prop->DeclaringClass) libraries.push_back(LibraryOf(&r.Prop->DeclaringClass()));
        Value->Put(r.Owner, r.Prop);
      }
    }
  } catch (const rtl::Exception& e) {
    refused = true;
    if (std::none_of(libraries.begin(), libraries.end(), [&](TLibrary l) { return SoundRefusal(l, e); }))
      ADD_FAILURE() << label << ": set: raised " << e.ClassName() << " (" << e.Message
                    << "), which is no refusal of a value in " << LibraryName(libraries.back());
    // SWEEP_REFUSALS lists the refusals, to check them against what the
    // libraries say they raise.
    if (std::getenv("SWEEP_REFUSALS"))
      std::printf("refusal: %s: %s: %s: %s\n", LibraryName(libraries.back()), label.c_str(), e.ClassName(),
                  e.Message.c_str());
  } catch (const std::exception& e) {
    ADD_FAILURE() << label << ": set: exception " << e.what();
  }
  Check(label + ": set");
  if (row && IsMarker(row->Holds, kUnread)) watch = {};
  if (!refused && (watch.Setter || !watch.Path.empty())) {
    if (row) holds = HoldsOfRow(*row, holds);
    if (holds == kBefore) holds = before;
    const std::string now = Read(obj, watch, false);
    if (holds != kStable && now != holds)
      ADD_FAILURE() << label << ": set: holds " << Shown(now) << ", not " << Shown(holds);
    watch.Held = Read(obj, watch, true);
    watch.Active = !row || !IsMarker(row->Later, kUnwatched);
    if (row && row->Later && !IsMarker(row->Later, kUnwatched)) watch.Copied = row->Later;
    // SWEEP_VALUES shows what each value left, to write a row.
    if (std::getenv("SWEEP_VALUES")) std::printf("value: %s: %s\n", label.c_str(), Shown(watch.Held).c_str());
  }
  if (Path == kAsMade && Target.Mode == TMode::Skinned) CheckAdapted(Stage, obj, label);
  Exercise(Stage, Target, obj, label, watch);
  SetCaseLabel(label + ": free");
  Free(Stage, obj);
  Check(label + ": free");
  return !refused;
}

std::vector<std::string> PathsOf(TStage& Stage, const TTarget& Target) {
  TObject* obj = Make(Stage, Target, true);
  std::vector<std::string> paths;
  std::set<TObject*> seen;
  Discover(obj, "", 0, paths, seen);
  Free(Stage, obj);
  return paths;
}

std::vector<TValue> ValuesOf(TStage& Stage, const TTarget& Target, const std::string& Path) {
  TObject* obj = Make(Stage, Target, true);
  std::vector<TValue> values;
  const TResolved r = Resolve(obj, Path);
  if (r.Prop) values = Values(Stage, r.Owner, r.Prop);
  Free(Stage, obj);
  return values;
}

}  // namespace

void PrintTo(const TTarget& Target, std::ostream* Out) { *Out << Target.Name(); }

std::string TTarget::Name() const {
  return (Mode == TMode::Skinned ? std::string("Skinned_") : std::string()) + Class->ClassName();
}

void StartUnits() {
  if (gBaseRunner) return;
  InstallGuards();
  gBaseRunner = new rtl::TUnitRunner(BaseUnits());
  gBaseRunner->Initialize();
  gFrameworkClasses = rtl::GetRegisteredClasses();
  // The framework's classes and their ancestors are the framework's; each
  // library's, up to them, its own.
  std::set<TClass> known;
  for (TClass c : gFrameworkClasses)
    for (TClass a = c; a && known.insert(a).second; a = a->ClassParent()) {
    }
  for (auto& [library, units] : LibraryUnits()) {
    gLibraryRunners.push_back(new rtl::TUnitRunner(std::move(units)));
    gLibraryRunners.back()->Initialize();
    for (TClass c : rtl::GetRegisteredClasses())
      for (TClass a = c; a && known.insert(a).second; a = a->ClassParent()) gLibraries[a] = library;
  }
  gAllClasses = rtl::GetRegisteredClasses();
  // Forms that hold it are read back.
  rtl::RegisterClass(&TSweepPeer::StaticClass());
}

void FinishUnits() {
  for (auto runner = gLibraryRunners.rbegin(); runner != gLibraryRunners.rend(); ++runner) (*runner)->Finalize();
  if (gBaseRunner) gBaseRunner->Finalize();
}

std::vector<TTarget> Targets() {
  StartUnits();
  std::vector<TTarget> targets;
  const std::set<TClass> framework(gFrameworkClasses.begin(), gFrameworkClasses.end());
  std::set<TClass> taken;
  for (TClass c : gAllClasses) {
    if (framework.count(c) || !c->Factory() || !taken.insert(c).second) continue;
    targets.push_back({c, TMode::Plain, -1});
  }
  taken.clear();
  for (TClass c : gAllClasses) {
    const int kind = AdapterKindOf(c);
    if (kind < 0 || !c->Factory() || !taken.insert(c).second) continue;
    targets.push_back({c, TMode::Skinned, kind});
  }
  return targets;
}

std::vector<TTarget> AllClassTargets() {
  StartUnits();
  std::vector<TTarget> targets;
  std::set<TClass> taken;
  for (TClass c : gAllClasses)
    if (c->Factory() && taken.insert(c).second) targets.push_back({c, TMode::Plain, -1});
  return targets;
}

std::vector<std::pair<std::string, rtl::TPersistent*>> PartsOf(rtl::TObject* Obj) {
  std::vector<std::pair<std::string, rtl::TPersistent*>> parts;
  std::set<TObject*> seen;
  CollectParts(Obj, "", 0, parts, seen);
  return parts;
}

TTarget TargetOf(const char* ClassName, TMode Mode) {
  TClass c = RegisteredClass(ClassName);
  if (!c) throw rtl::Exception(std::string("no registered class ") + ClassName);
  return {c, Mode, Mode == TMode::Skinned ? AdapterKindOf(c) : -1};
}

TFigures SweepTarget(const TTarget& Target) {
  TFigures figures;
  TStage stage(Target);
  // SWEEP_PATH narrows the sweep to the paths that hold it, to look at one
  // finding again.
  const char* only = std::getenv("SWEEP_PATH");
  const char* skip = std::getenv("SWEEP_SKIP");
  const auto wanted = [&](const std::string& path) {
    if (only && path.find(only) == std::string::npos) return false;
    if (!skip) return true;
    for (const std::string& s : Split(skip))
      if (path == s || path.rfind(s + ".", 0) == 0) return false;
    return true;
  };
  figures.DragsLeftOut = StepOpen(Target, "drag");
  // The object as made, before any value.
  if (!only) {
    ++figures.Values;
    SweepValue(stage, Target, kAsMade, nullptr, nullptr, {"", 0});
  }
  for (const std::string& path : PathsOf(stage, Target)) {
    if (!wanted(path)) continue;
    ++figures.Properties;
    for (const TValue& value : ValuesOf(stage, Target, path)) {
      if (OpenFinding(Target, path, value.Name)) {
        ++figures.Skipped;
        continue;
      }
      ++figures.Values;
      if (!SweepValue(stage, Target, path, &value, nullptr, {})) ++figures.Refused;
    }
  }
  for (const TSetter& setter : Setters()) {
    if (!Inherits(Target.Class, setter.Class)) continue;
    const std::string path = std::string("setter:") + setter.Name;
    if (!wanted(path)) continue;
    ++figures.Properties;
    for (const auto& v : SetterValues(setter)) {
      if (OpenFinding(Target, path, v.first)) {
        ++figures.Skipped;
        continue;
      }
      ++figures.Values;
      if (!SweepValue(stage, Target, path, nullptr, &setter, v)) ++figures.Refused;
    }
  }
  return figures;
}

void SweepOne(const TTarget& Target, const std::string& Path, const std::string& Value) {
  TStage stage(Target);
  if (Path == kAsMade) {
    SweepValue(stage, Target, Path, nullptr, nullptr, {"", 0});
    return;
  }
  if (Path.rfind("setter:", 0) == 0) {
    for (const TSetter& setter : Setters())
      if (Inherits(Target.Class, setter.Class) && Path == std::string("setter:") + setter.Name)
        for (const auto& v : SetterValues(setter))
          if (v.first == Value) {
            SweepValue(stage, Target, Path, nullptr, &setter, v);
            return;
          }
    ADD_FAILURE() << "no setter value " << Path << "=" << Value << " for " << Target.Name();
    return;
  }
  for (const TValue& value : ValuesOf(stage, Target, Path))
    if (value.Name == Value) {
      SweepValue(stage, Target, Path, &value, nullptr, {});
      return;
    }
  ADD_FAILURE() << "no value " << Path << "=" << Value << " for " << Target.Name();
}

}  // namespace sweep
