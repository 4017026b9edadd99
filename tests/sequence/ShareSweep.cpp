#include "tests/sequence/ShareSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "controls/JvXPCore.h"
#include "editors/cxDropDownEdit.h"
#include "editors/foundation/cxContainer.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "tests/sequence/Sequence.h"
#include "tests/sweep/Sweep.h"
#include "tests/sweep/Watchdog.h"

namespace sharesweep {

namespace {

using rtl::TClass;
using rtl::TObject;

win::display::THeadlessDisplay& Display() { return win::display::Headless(); }

// Where the checked control and the other owner sit, and the popup
// control's home.
const gui::TRect kPlace{20, 20, 180, 68}, kOtherPlace{200, 20, 360, 68}, kHome{20, 120, 140, 200};

bool IsControlClass(TClass Class) {
  return Class->InheritsFrom(&gui::TControl::StaticClass()) && !Class->InheritsFrom(&gui::TCustomForm::StaticClass());
}

// The kind of a link of that property, or none (KindCount).
TKind KindOf(const rtl::TPropInfo* Prop) {
  const TClass cls = rtl::GetObjectPropClass(Prop);
  if (cls->InheritsFrom(&gui::TCustomImageList::StaticClass())) return kdImageList;
  if (cls->InheritsFrom(&editors::TcxStyleController::StaticClass()) ||
      cls->InheritsFrom(&controls::TJvXPStyleManager::StaticClass()))
    return kdStyle;
  if (std::string(Prop->Name) == "PopupControl" && cls->InheritsFrom(&gui::TControl::StaticClass()))
    return kdPopupControl;
  if (std::string(Prop->Name) == "PopupMenu" && cls->InheritsFrom(&gui::TPopupMenu::StaticClass())) return kdPopupMenu;
  if (std::string(Prop->Name) == "Action" && cls->InheritsFrom(&gui::TBasicAction::StaticClass())) return kdAction;
  return KindCount;
}

// The links of the object and of the objects it holds, as property paths.
void FindLinks(TObject* Obj, const std::string& Prefix, int Depth, std::vector<std::pair<std::string, TKind>>& Links,
               std::set<TObject*>& Seen) {
  if (!Obj || !Seen.insert(Obj).second) return;
  for (const rtl::TPropInfo* p : rtl::GetPropList(Obj, rtl::TTypeKinds{rtl::tkClass})) {
    const TClass cls = rtl::GetObjectPropClass(p);
    TObject* value = rtl::GetObjectProp(Obj, p);
    auto* component = dynamic_cast<rtl::TComponent*>(value);
    const bool link = cls->InheritsFrom(&rtl::TComponent::StaticClass()) &&
                      (!component || (!component->ComponentStyle().Contains(rtl::csSubComponent) &&
                                      component->Owner() != Obj));
    if (link) {
      if (p->IsWritable() && KindOf(p) != KindCount) Links.push_back({Prefix + p->Name, KindOf(p)});
      continue;
    }
    if (value && Depth < 3 && !dynamic_cast<rtl::TStrings*>(value) && !dynamic_cast<rtl::TCollection*>(value))
      FindLinks(value, Prefix + p->Name + ".", Depth + 1, Links, Seen);
  }
}

std::vector<std::pair<std::string, TKind>> LinksOf(TClass Class) {
  std::vector<std::pair<std::string, TKind>> links;
  TObject* made = nullptr;
  try {
    made = Class->NewInstance(nullptr);
    std::set<TObject*> seen;
    FindLinks(made, "", 0, links, seen);
  } catch (const std::exception&) {
    links.clear();
  }
  if (made) made->Free();
  // Properties that only stand in for another when a form is read come
  // after the ones they stand in for.
  std::stable_partition(links.begin(), links.end(),
                        [](const auto& Link) { return Link.first.find("Fake") == std::string::npos; });
  return links;
}

// The object and property a path names.
std::pair<TObject*, const rtl::TPropInfo*> Resolve(TObject* Root, const std::string& Path) {
  TObject* obj = Root;
  size_t start = 0;
  for (size_t dot; obj && (dot = Path.find('.', start)) != std::string::npos; start = dot + 1)
    obj = rtl::GetObjectProp(obj, Path.substr(start, dot - start));
  if (!obj) return {nullptr, nullptr};
  return {obj, rtl::GetPropInfo(obj, Path.substr(start))};
}

void Link(TObject* Control, const std::string& Path, TObject* Value) {
  const auto [obj, prop] = Resolve(Control, Path);
  if (obj && prop) rtl::SetObjectProp(obj, prop, Value);
}

gui::TBitmap* Filled(int W, int H, gui::TColor Color) {
  auto* bmp = rtl::Create<gui::TBitmap>();
  bmp->SetSize(W, H);
  bmp->Canvas()->Brush()->SetColor(Color);
  bmp->Canvas()->FillRect(gui::Rect(0, 0, W, H));
  return bmp;
}

void FillImages(gui::TCustomImageList* List, std::initializer_list<gui::TColor> Colors) {
  List->Clear();
  for (gui::TColor c : Colors) {
    gui::TBitmap* bmp = Filled(List->Width(), List->Height(), c);
    List->Add(bmp, nullptr);
    bmp->Free();
  }
}

// One run: the checked control (with the other owner when shared) on a
// form, both linking one shared component, used; what the checked control
// shows and where the popup control is at the end.
class TRun {
 public:
  TRun(const TTarget& ATarget, bool AShared) : Target(ATarget), Shared(AShared) {}

  std::vector<uint32_t> Pixels;
  std::string Home;

  void Run() {
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    rtl::TFinally freed([this] {
      rtl::FreeAndNil(Form);
      sequence::Pump();
    });
    Form->SetBounds(60, 60, 420, 300);
    Form->SetCaption("Share");
    MakeShared();
    gui::TControl* checked = MakeOwner(Target.Class, Target.Path, "Checked", kPlace);
    gui::TControl* other = Shared ? MakeOwner(Target.Partner, Target.PartnerPath, "Other", kOtherPlace) : nullptr;
    const rtl::TObjectWatch otherAlive(other);
    Form->Show();
    for (int i = 0; i < 3; ++i) sequence::Pump();
    if (other) {
      // The other owner used while the checked one holds it: its popup
      // dropped down over the checked one's, both closed in turn (the
      // shared popup menu shown for each); then it lets go and goes. A
      // popup menu or an action it goes with, still linked: the freed
      // owner's link must go with it.
      if (Target.Kind == kdPopupControl)
        RunSteps({[=] { DropDown(checked); }, [=, &otherAlive] { if (otherAlive.Alive()) DropDown(other); },
                  [=] { CloseUp(checked); }, [=, &otherAlive] { if (otherAlive.Alive()) CloseUp(other); }});
      if (Target.Kind == kdPopupMenu) {
        ShowMenu(checked);
        if (otherAlive.Alive()) ShowMenu(other);
      }
      if (otherAlive.Alive() && Target.Kind != kdPopupMenu && Target.Kind != kdAction)
        Link(other, Target.PartnerPath, nullptr);
      sequence::Pump();
      if (otherAlive.Alive()) other->Free();
      sequence::Pump();
    }
    // The checked control used as alone.
    if (Target.Kind == kdPopupControl) RunSteps({[=] { DropDown(checked); }, [=] { CloseUp(checked); }});
    if (Target.Kind == kdPopupMenu) {
      ShowMenu(checked);
      Home = Shown;
    }
    ChangeShared();
    for (int i = 0; i < 5; ++i) sequence::Pump();
    Form->SetActiveControl(nullptr);
    if (Form->HandleAllocated()) {
      win::SetFocus(Form->Handle());
      win::RedrawWindow(Form->Handle(), nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    }
    for (int i = 0; i < 3; ++i) sequence::Pump();
    if (const char* dir = std::getenv("SHARE_SWEEP_PNG"))
      Display().SaveScreenPng(std::string(dir) + "/" + Target.Name() + (Shared ? "_shared.png" : "_alone.png"));
    ReadPixels(checked);
    if (PopupControl)
      Home = std::string(PopupControl->Parent() ? PopupControl->Parent()->Name() : "no parent") + " " +
             std::to_string(PopupControl->Left()) + "," + std::to_string(PopupControl->Top()) + " " +
             std::to_string(PopupControl->Width()) + "x" + std::to_string(PopupControl->Height()) +
             (PopupControl->Visible() ? " visible" : " hidden") + " align " + std::to_string(PopupControl->Align());
  }

 private:
  void MakeShared() {
    switch (Target.Kind) {
      case kdPopupControl: {
        auto* holder = rtl::Create<gui::TPanel>(Form);
        holder->SetName("Holder");
        holder->SetParent(Form);
        holder->SetBoundsRect(kHome);
        PopupControl = rtl::Create<gui::TPanel>(Form);
        PopupControl->SetName("Content");
        PopupControl->SetColor(gui::clRed);
        PopupControl->SetBoundsRect(gui::Rect(4, 6, 104, 66));
        PopupControl->SetAlign(gui::alBottom);
        PopupControl->SetVisible(false);
        PopupControl->SetParent(holder);
        SharedObject = PopupControl;
        break;
      }
      case kdImageList: {
        auto* list = rtl::Create<gui::TImageList>(Form);
        list->SetName("Images");
        FillImages(list, {gui::clRed, gui::clBlue});
        SharedObject = list;
        break;
      }
      case kdPopupMenu: {
        auto* menu = rtl::Create<gui::TPopupMenu>(Form);
        menu->SetName("Menu");
        auto* item = rtl::Create<gui::TMenuItem>(menu);
        item->SetCaption("&Item");
        menu->Items()->Add(item);
        SharedObject = menu;
        break;
      }
      case kdAction: {
        auto* list = rtl::Create<gui::TActionList>(Form);
        list->SetName("Actions");
        auto* action = rtl::Create<gui::TAction>(Form);
        action->SetName("Shared");
        action->SetCaption("Shared");
        action->SetActionList(list);
        SharedObject = action;
        break;
      }
      case kdStyle: {
        // The class the links of the checked control take.
        const auto [obj, prop] = ProbeLink();
        TClass cls = prop ? rtl::GetObjectPropClass(prop) : nullptr;
        if (cls && !cls->Factory())
          for (const sweep::TTarget& t : sweep::Targets())
            if (t.Class->InheritsFrom(cls) && t.Class->Factory()) {
              cls = t.Class;
              break;
            }
        if (!cls || !cls->Factory()) throw rtl::Exception("no style class to share");
        auto* style = static_cast<rtl::TComponent*>(cls->NewInstance(Form));
        style->SetName("Style");
        SharedObject = style;
        break;
      }
      default:
        break;
    }
  }

  // The property of the checked class's link, on a probe instance.
  std::pair<TObject*, const rtl::TPropInfo*> ProbeLink() {
    if (!Probe) Probe = Target.Class->NewInstance(Form);
    return Resolve(Probe, Target.Path);
  }

  // The shared component changed as a program changes it: other images, a
  // style of another colour or theme.
  void ChangeShared() {
    if (auto* list = dynamic_cast<gui::TCustomImageList*>(SharedObject)) FillImages(list, {gui::clLime, gui::clYellow});
    if (auto* style = dynamic_cast<editors::TcxStyleController*>(SharedObject)) style->Style()->SetColor(gui::clAqua);
    if (auto* manager = dynamic_cast<controls::TJvXPStyleManager*>(SharedObject))
      manager->SetTheme(manager->Theme() == controls::WindowsXP ? controls::OfficeXP : controls::WindowsXP);
    if (auto* action = dynamic_cast<gui::TAction*>(SharedObject)) {
      action->SetCaption("Changed");
      action->SetEnabled(false);
    }
  }

  // The control's context menu asked for in its middle; whichever menu
  // shows is closed a little later, and what showed is kept: the menu's
  // window and the component the menu was shown for.
  void ShowMenu(gui::TControl* Control) {
    Shown = "nothing shown";
    const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 40, [](win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
      win::KillTimer(nullptr, Id);
      if (gMenuRun && win::FindWindowA("#32768", nullptr)) {
        auto* menu = dynamic_cast<gui::TPopupMenu*>(gMenuRun->SharedObject);
        rtl::TComponent* shownFor = menu ? menu->PopupComponent() : nullptr;
        gMenuRun->Shown = std::string("menu shown for ") + (shownFor ? shownFor->Name() : "nothing");
      }
      win::EndMenu();
    });
    gMenuRun = this;
    const gui::TPoint at = Control->ClientToScreen(gui::Point(Control->Width() / 2, Control->Height() / 2));
    const win::LPARAM pos = win::MAKELPARAM(win::WORD(at.x), win::WORD(at.y));
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control))
      win::SendMessageA(windowed->Handle(), win::WM_CONTEXTMENU, win::WPARAM(windowed->Handle()), pos);
    else
      Control->Perform(win::WM_CONTEXTMENU, 0, pos);
    win::KillTimer(nullptr, timer);
    gMenuRun = nullptr;
    for (int i = 0; i < 3; ++i) sequence::Pump();
  }

  gui::TControl* MakeOwner(TClass Class, const std::string& Path, const char* Name, const gui::TRect& Place) {
    auto* control = dynamic_cast<gui::TControl*>(Class->NewInstance(Form));
    if (!control) throw rtl::Exception("no control");
    control->SetName(Name);
    control->SetParent(Form);
    control->SetBoundsRect(Place);
    sequence::PopulateTarget(control);
    ShowImages(control);
    Link(control, Path, SharedObject);
    return control;
  }

  // Items that draw the images of their lists.
  void ShowImages(gui::TControl* Control) {
    if (Target.Kind != kdImageList) return;
    if (auto* list = dynamic_cast<gui::TCustomListView*>(Control))
      for (rtl::Integer i = 0; i < list->Items()->Count(); ++i) {
        list->Items()->Item(i)->SetImageIndex(i % 2);
      }
    if (auto* tree = dynamic_cast<gui::TCustomTreeView*>(Control))
      for (rtl::Integer i = 0; i < tree->Items()->Count(); ++i) {
        tree->Items()->Item(i)->SetImageIndex(i % 2);
        tree->Items()->Item(i)->SetSelectedIndex(i % 2);
      }
    if (auto* bar = dynamic_cast<gui::TToolBar*>(Control))
      for (rtl::Integer i = 0; i < 2; ++i) {
        auto* button = rtl::Create<gui::TToolButton>(Form);
        button->SetParent(bar);
        button->SetImageIndex(i);
        button->SetEnabled(i == 0);
      }
  }

  static void DropDown(gui::TControl* Control) {
    if (auto* edit = dynamic_cast<editors::TcxCustomDropDownEdit*>(Control)) edit->SetDroppedDown(true);
  }
  static void CloseUp(gui::TControl* Control) {
    if (auto* edit = dynamic_cast<editors::TcxCustomDropDownEdit*>(Control); edit && edit->DroppedDown())
      edit->CloseUp(editors::pcrCancel);
  }

  // Steps done one per tick of a timer, so that a step whose popup runs a
  // loop of its own has the next steps done inside that loop.
  static std::vector<std::function<void()>>& Steps() {
    static std::vector<std::function<void()>> steps;
    return steps;
  }
  static void RunSteps(std::vector<std::function<void()>> List) {
    Steps() = std::move(List);
    const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 40, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
      if (Steps().empty()) return;
      std::function<void()> step = std::move(Steps().front());
      Steps().erase(Steps().begin());
      step();
    });
    for (int i = 0; i < 100 && !Steps().empty(); ++i) sequence::Pump();
    win::KillTimer(nullptr, timer);
    Steps().clear();
    for (int i = 0; i < 3; ++i) sequence::Pump();
  }

  void ReadPixels(gui::TControl* Control) {
    const std::vector<uint32_t> screen = Display().ReadScreen();
    const win::SIZE size = Display().ScreenSize();
    const win::POINT tl = Control->ClientToScreen({0, 0});
    for (int y = tl.y; y < tl.y + Control->Height(); ++y)
      for (int x = tl.x; x < tl.x + Control->Width(); ++x)
        Pixels.push_back(x >= 0 && y >= 0 && x < size.cx && y < size.cy ? screen[size_t(y) * size_t(size.cx) + size_t(x)]
                                                                        : 0);
  }

  static inline TRun* gMenuRun = nullptr;
  std::string Shown;

  const TTarget& Target;
  const bool Shared;
  gui::TForm* Form = nullptr;
  gui::TPanel* PopupControl = nullptr;
  TObject* SharedObject = nullptr;
  TObject* Probe = nullptr;
};

}  // namespace

const char* KindName(TKind Kind) {
  static const char* const kNames[] = {"popup control", "image list", "style", "popup menu", "action"};
  static_assert(std::size(kNames) == KindCount);
  return Kind < KindCount ? kNames[Kind] : "?";
}

std::string TTarget::Name() const {
  std::string name = std::string(Class->ClassName()) + "_" + Path + "_with_" + Partner->ClassName();
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

void PrintTo(const TTarget& Target, std::ostream* Out) { *Out << Target.Name(); }

namespace {

// How a control makes its link: the class that keeps its popup menu (the
// property's getter's), the class of the action link it makes for an
// action.
std::pair<TKind, const void*> LinkWay(TObject* Probe, const rtl::TPropInfo* Prop, TKind Kind) {
  if (Kind == kdPopupMenu) return {Kind, reinterpret_cast<const void*>(Prop->DeclaringClass)};
  auto* control = dynamic_cast<gui::TControl*>(Probe);
  if (!control) return {Kind, nullptr};
  auto* action = rtl::Create<gui::TAction>(nullptr);
  rtl::TFinally freed([&] {
    control->SetAction(nullptr);
    action->Free();
  });
  control->SetAction(action);
  return {Kind, control->ActionLink() ? control->ActionLink()->ClassType() : nullptr};
}

}  // namespace

std::vector<TTarget> Targets() {
  struct TOwner {
    TClass Class;
    std::string Path;
    TKind Kind;
    TClass LinkClass;  // what the link takes
  };
  std::vector<TOwner> owners;
  std::set<TClass> taken;
  std::set<std::pair<TKind, const void*>> linkWays;
  std::map<TKind, std::vector<TOwner>> anyOwners;
  for (const sweep::TTarget& t : sweep::Targets()) {
    if (!IsControlClass(t.Class) || !taken.insert(t.Class).second) continue;
    TObject* probe = nullptr;
    try {
      probe = t.Class->NewInstance(nullptr);
    } catch (const std::exception&) {
      continue;
    }
    rtl::TFinally freed([probe] { probe->Free(); });
    // A style's controller is one, whichever style of the control names
    // it: the first path of each. Image lists are drawn for different
    // things, each.
    std::set<TClass> styles;
    for (const auto& [path, kind] : LinksOf(t.Class)) {
      const auto [obj, prop] = Resolve(probe, path);
      if (!prop) continue;
      const TClass cls = rtl::GetObjectPropClass(prop);
      // A popup menu or an action: one owner for each way the link is made.
      if (kind == kdPopupMenu || kind == kdAction) {
        if (path.find('.') != std::string::npos) continue;
        if (linkWays.insert(LinkWay(probe, prop, kind)).second) owners.push_back({t.Class, path, kind, cls});
        // The other owner of another class: any that links the kind.
        auto& firsts = anyOwners[kind];
        if (firsts.size() < 2) firsts.push_back({t.Class, path, kind, cls});
        continue;
      }
      if (kind != kdStyle || styles.insert(cls).second) owners.push_back({t.Class, path, kind, cls});
    }
  }
  std::vector<TTarget> targets;
  for (const TOwner& o : owners) {
    // With one of its own class, and with the first of another class that
    // links the same kind of component.
    targets.push_back({o.Class, o.Path, o.Class, o.Path, o.Kind});
    const std::vector<TOwner>& others = anyOwners.count(o.Kind) ? anyOwners[o.Kind] : owners;
    for (const TOwner& p : others)
      if (p.LinkClass == o.LinkClass && p.Class != o.Class) {
        targets.push_back({o.Class, o.Path, p.Class, p.Path, o.Kind});
        break;
      }
  }
  return targets;
}

void SweepTarget(const TTarget& Target) {
  sequence::Manager();
  TRun alone(Target, false), shared(Target, true);
  sweep::SetCaseLabel(Target.Name() + ": alone");
  alone.Run();
  sweep::SetCaseLabel(Target.Name() + ": shared");
  shared.Run();
  EXPECT_EQ(shared.Home, alone.Home) << Target.Name() << ": the popup control is not where it ends alone";
  // The shared menu shows for the checked control, or the run checks nothing.
  if (Target.Kind == kdPopupMenu) EXPECT_EQ(alone.Home, "menu shown for Checked") << Target.Name();
  size_t differ = 0;
  for (size_t i = 0; i < alone.Pixels.size() && i < shared.Pixels.size(); ++i) differ += alone.Pixels[i] != shared.Pixels[i];
  EXPECT_EQ(differ, 0u) << Target.Name() << ": " << differ << " of its pixels differ from what it shows alone";
}

const std::vector<TExclusion>& Exclusions() {
  static const std::vector<TExclusion> rows = {
      {"look-and-feel",
       "no control links another's look-and-feel: each owns its own, which follows the one look-and-feel "
       "controller of the program"},
  };
  return rows;
}

}  // namespace sharesweep
