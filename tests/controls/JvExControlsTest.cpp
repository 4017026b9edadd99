// The control-extension bases: messages reach the overridable handlers with
// their arguments, an unchanged control answers like its framework parent,
// hint colours and dialog codes, the edit's clipboard filter, mouse
// enter/leave order and the flat frame; the theming glue's parent erase and
// the print-client fix.
#include <functional>

#include "ExtControlsTestSupport.h"
#include "controls/JvExControls.h"
#include "controls/JvExControlsImpl.h"
#include "controls/JvThemes.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/kernel/GlobalMemory.h"

namespace exttest {
namespace {

using namespace controls;
using gui::TControl;
using win::LPARAM;
using win::UINT;
using win::WPARAM;

// Turns an address or window handle into text so it can be part of a recorded call. The digits are
// decimal. Recorded and expected strings both go through here, so what counts is that equal
// pointers give equal text.
std::string Hex(const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); }

// Records every handler call with its arguments, then does the default.
class TRecorder : public TJvExCustomControl {
  RTL_DECLARE_CLASS(TRecorder, TJvExCustomControl)
 public:
  using TJvExCustomControl::TJvExCustomControl;
  // One entry per handler call, in call order. Creating, parenting and showing the control can add
  // entries too, so a test clears the list just before the step it looks at.
  std::vector<std::string> Calls;
  bool RemoveNative = false;

 protected:
  // The entry is pushed before the inherited call, here and in the other handlers that have one.
  // Notifications the default handling sets off therefore land behind it, which lets the test look
  // for the expected call at the front.
  void TextChanged() override { Calls.push_back("TextChanged"); inherited::TextChanged(); }
  // The key is written as a number and the shift names follow in a fixed order, alt before shift.
  // Character 65 with both held gives "AcceptsDialogChar 65 alt shift".
  bool AcceptsDialogChar(rtl::Word Key, gui::TShiftState Shift) override {
    Calls.push_back("AcceptsDialogChar " + std::to_string(Key) + (Shift.Contains(gui::ssAlt) ? " alt" : "") +
                    (Shift.Contains(gui::ssShift) ? " shift" : ""));
    return inherited::AcceptsDialogChar(Key, Shift);
  }
  bool HitTest(Integer X, Integer Y) override {
    Calls.push_back("HitTest " + std::to_string(X) + " " + std::to_string(Y));
    return inherited::HitTest(X, Y);
  }
  // Records without calling the inherited handler, unlike most of its neighbours.
  void PositionOrSizeChanged() override { Calls.push_back("PositionOrSizeChanged"); }
  // Codes is passed by reference and edited in place. With RemoveNative false the set goes back as
  // it came, so the control's answer to WM_GETDLGCODE is not altered by the recording.
  void AdjustDialogCodes(DialogCodeSet& Codes) override {
    Calls.push_back("AdjustDialogCodes");
    if (RemoveNative) Codes.Exclude(TDialogCode::Native);
  }
  void FocusReceived(win::HWND Previous) override {
    Calls.push_back("FocusReceived " + Hex(Previous));
    inherited::FocusReceived(Previous);
  }
  void FocusLost(win::HWND Next) override {
    Calls.push_back("FocusLost " + Hex(Next));
    inherited::FocusLost(Next);
  }
  // Writes down the second argument but not the canvas, and returns the inherited answer so that
  // the erase result stays that of the base.
  bool EraseBackground(gui::TCanvas* Canvas, Integer Param) override {
    Calls.push_back("EraseBackground " + std::to_string(Param));
    return inherited::EraseBackground(Canvas, Param);
  }
  void FocusChanged(TControl* C) override { Calls.push_back("FocusChanged " + Hex(C)); inherited::FocusChanged(C); }
  void VisibleChanged() override { Calls.push_back("VisibleChanged"); inherited::VisibleChanged(); }
  void EnabledChanged() override { Calls.push_back("EnabledChanged"); inherited::EnabledChanged(); }
  void ColorChanged() override { Calls.push_back("ColorChanged"); inherited::ColorChanged(); }
  void FontChanged() override { Calls.push_back("FontChanged"); inherited::FontChanged(); }
  void ParentFontChanged() override { Calls.push_back("ParentFontChanged"); inherited::ParentFontChanged(); }
  void ParentColorChanged() override { Calls.push_back("ParentColorChanged"); inherited::ParentColorChanged(); }
  void ParentShowHintChanged() override {
    Calls.push_back("ParentShowHintChanged");
    inherited::ParentShowHintChanged();
  }
  bool HintShow(gui::THintInfo& Info) override { Calls.push_back("HintShow"); return inherited::HintShow(Info); }
  void MouseEnter(TControl* C) override { Calls.push_back("MouseEnter " + Hex(C)); inherited::MouseEnter(C); }
  void MouseLeave(TControl* C) override { Calls.push_back("MouseLeave " + Hex(C)); inherited::MouseLeave(C); }
  void CursorChanged() override { Calls.push_back("CursorChanged"); inherited::CursorChanged(); }
  void ShowingChanged() override { Calls.push_back("ShowingChanged"); inherited::ShowingChanged(); }
  void ShowHintChanged() override { Calls.push_back("ShowHintChanged"); inherited::ShowHintChanged(); }
  // This and ChildListChanged take the same arguments. The name tells before from after, and the
  // suffix tells insertion (" in") from removal (" out").
  void ChildListChanging(TControl* C, bool Ins) override {
    Calls.push_back("ChildListChanging " + Hex(C) + (Ins ? " in" : " out"));
    inherited::ChildListChanging(C, Ins);
  }
  void ChildListChanged(TControl* C, bool Ins) override {
    Calls.push_back("ChildListChanged " + Hex(C) + (Ins ? " in" : " out"));
    inherited::ChildListChanged(C, Ins);
  }
};
RTL_IMPLEMENT_CLASS(TRecorder)

// A graphic member, recording the three handlers it has.
class TGraphicRecorder : public TJvExGraphicControl {
  RTL_DECLARE_CLASS(TGraphicRecorder, TJvExGraphicControl)
 public:
  using TJvExGraphicControl::TJvExGraphicControl;
  std::vector<std::string> Calls;

 protected:
  void TextChanged() override { Calls.push_back("TextChanged"); inherited::TextChanged(); }
  bool HitTest(Integer X, Integer Y) override {
    Calls.push_back("HitTest " + std::to_string(X) + " " + std::to_string(Y));
    return inherited::HitTest(X, Y);
  }
  // Would add an entry if CM_CURSORCHANGED were routed here. The test sends that message and
  // expects the entry to be missing, which is how it shows the message goes elsewhere.
  void CursorChanged() override { Calls.push_back("CursorChanged"); }
  void MouseEnter(TControl* C) override { Calls.push_back("MouseEnter"); inherited::MouseEnter(C); }
};
RTL_IMPLEMENT_CLASS(TGraphicRecorder)

// Counts erase requests that reach the framework's window procedure.
class TEraseCounter : public TJvExCustomControl {
  RTL_DECLARE_CLASS(TEraseCounter, TJvExCustomControl)
 public:
  using TJvExCustomControl::TJvExCustomControl;
  // Counts calls of the override below. Painting raises it as well, so it has to be set back to
  // zero before a measured step.
  int Overridden = 0;

 protected:
  // Claims the erase is done without drawing or asking the base. The true comes back from Perform
  // as 1, which the test checks.
  bool EraseBackground(gui::TCanvas*, Integer) override {
    ++Overridden;
    return true;
  }
};
RTL_IMPLEMENT_CLASS(TEraseCounter)

TEST_F(ExtControlsTest, MessagesReachTheirHandlersWithTheirArguments) {
  auto* form = NewForm("F");
  auto* c = rtl::Create<TRecorder>(form);
  c->SetBounds(10, 10, 80, 40);
  c->SetParent(form);
  auto* other = NewControl(form, "Other", gui::Bounds(100, 10, 20, 20));
  form->Show();
  Settle();
  // Messages carry the control as a bare pointer in LParam and the focus window as a handle in
  // WParam. One second control supplies both, so each expected string can be built from it.
  const LPARAM ctl = LPARAM(other);
  const win::HWND prev = other->Handle();
  // One message with its two parameters, and the first entry the recorder must hold after it was
  // performed.
  struct TCase {
    UINT Msg;
    WPARAM W;
    LPARAM L;
    std::string Expected;
  };
  // Packed values are split on the way to the handler. Key 0x10041 keeps its low word, 0x41 or 65;
  // the key data bits 0x20000000 and 0x08000000 mean alt and shift. In 0xFFFE0007 the low half is
  // X = 7 and the high half, read as signed, is Y = -2. The two child list messages mirror each
  // other: an insertion is "changing" in CM_CONTROLLISTCHANGE and "changed" in CM_CONTROLCHANGE,
  // and a removal is the other way round.
  const std::vector<TCase> cases = {
      {win::CM_TEXTCHANGED, 0, 0, "TextChanged"},
      {win::CM_DIALOGCHAR, 0x10041, 0x20000000 | 0x08000000, "AcceptsDialogChar 65 alt shift"},
      {win::CM_HITTEST, 0, LPARAM(uint32_t(0xFFFE0007)), "HitTest 7 -2"},
      {win::WM_SETFOCUS, WPARAM(prev), 0, "FocusReceived " + Hex(prev)},
      {win::WM_KILLFOCUS, WPARAM(prev), 0, "FocusLost " + Hex(prev)},
      {win::CM_FOCUSCHANGED, 0, ctl, "FocusChanged " + Hex(other)},
      {win::CM_PARENTFONTCHANGED, 0, 0, "ParentFontChanged"},
      {win::CM_PARENTCOLORCHANGED, 0, 0, "ParentColorChanged"},
      {win::CM_VISIBLECHANGED, 1, 0, "VisibleChanged"},
      {win::CM_ENABLEDCHANGED, 0, 0, "EnabledChanged"},
      {win::CM_COLORCHANGED, 0, 0, "ColorChanged"},
      {win::CM_FONTCHANGED, 0, 0, "FontChanged"},
      {win::CM_CURSORCHANGED, 0, 0, "CursorChanged"},
      {win::CM_MOUSEENTER, 0, ctl, "MouseEnter " + Hex(other)},
      {win::CM_MOUSELEAVE, 0, ctl, "MouseLeave " + Hex(other)},
      {win::CM_SHOWINGCHANGED, 0, 0, "ShowingChanged"},
      {win::CM_SHOWHINTCHANGED, 0, 0, "ShowHintChanged"},
      {win::CM_PARENTSHOWHINTCHANGED, 0, 0, "ParentShowHintChanged"},
      {win::CM_CONTROLLISTCHANGE, WPARAM(other), 1, "ChildListChanging " + Hex(other) + " in"},
      {win::CM_CONTROLLISTCHANGE, WPARAM(other), 0, "ChildListChanged " + Hex(other) + " out"},
      {win::CM_CONTROLCHANGE, WPARAM(other), 1, "ChildListChanged " + Hex(other) + " in"},
      {win::CM_CONTROLCHANGE, WPARAM(other), 0, "ChildListChanging " + Hex(other) + " out"},
      {win::WM_GETDLGCODE, 0, 0, "AdjustDialogCodes"},
  };
  for (const TCase& k : cases) {
    c->Calls.clear();
    c->Perform(k.Msg, k.W, k.L);
    // An assertion rather than an expectation, because front() on an empty vector is undefined.
    // The expected text names the case that failed.
    ASSERT_FALSE(c->Calls.empty()) << k.Expected;
    // Looks at the first entry alone, since the inherited handling may notify the control again
    // and add more.
    EXPECT_EQ(c->Calls.front(), k.Expected);
  }
  gui::THintInfo info;
  c->Calls.clear();
  c->Perform(win::CM_HINTSHOW, 0, LPARAM(&info));
  EXPECT_EQ(c->Calls, std::vector<std::string>{"HintShow"});
  // Without a hint record there is no hint, and nothing is read.
  c->Calls.clear();
  // The answer 1 means that no hint is to be shown. The empty list checked next proves that the
  // override was not entered with a null record.
  EXPECT_EQ(c->Perform(win::CM_HINTSHOW, 0, 0), 1);
  EXPECT_TRUE(c->Calls.empty());
  // Moving and sizing run the hook after the framework's handling.
  c->Calls.clear();
  // Both position and size differ from the earlier 10, 10, 80, 40. The entry is searched for
  // anywhere in the list, because other notifications may come with the move.
  c->SetBounds(12, 12, 90, 50);
  EXPECT_NE(std::find(c->Calls.begin(), c->Calls.end(), "PositionOrSizeChanged"), c->Calls.end());
  // A child really inserted and removed: changing before, changed after.
  c->SetControlStyle(c->ControlStyle() + gui::TControlStyle{gui::csAcceptsControls});
  auto* child = NewControl(form, "Child", gui::Bounds(1, 1, 5, 5));
  c->Calls.clear();
  child->SetParent(c);
  // Taking the parent away removes the child from c but does not free it. Its address is still
  // needed for the expected strings below.
  child->SetParent(nullptr);
  std::vector<std::string> list;
  // Changing a parent can raise other notifications as well. Keeping the entries that begin with
  // "ChildList" leaves the four whose order matters.
  for (auto& s : c->Calls)
    if (s.rfind("ChildList", 0) == 0) list.push_back(s);
  EXPECT_EQ(list, (std::vector<std::string>{"ChildListChanging " + Hex(child) + " in",
                                            "ChildListChanged " + Hex(child) + " in",
                                            "ChildListChanging " + Hex(child) + " out",
                                            "ChildListChanged " + Hex(child) + " out"}));
  form->Free();
}

TEST_F(ExtControlsTest, GraphicMemberRoutesOnlyItsNotifications) {
  auto* form = NewForm("F");
  auto* g = rtl::Create<TGraphicRecorder>(form);
  g->SetBounds(5, 5, 30, 30);
  g->SetParent(form);
  g->Perform(win::CM_TEXTCHANGED, 0, 0);
  // The point is packed as in the window message: X = 3 in the low word, Y = 4 in the high word.
  g->Perform(win::CM_HITTEST, 0, LPARAM(3 | (4 << 16)));
  // Not routed for the graphic member: the framework handles it.
  g->Perform(win::CM_CURSORCHANGED, 0, 0);
  g->Perform(win::CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(g->Calls, (std::vector<std::string>{"TextChanged", "HitTest 3 4", "MouseEnter"}));
  // The mouse state is set by the inherited MouseEnter, even though the message carried no control
  // in LParam.
  EXPECT_TRUE(g->MouseOver());
  form->Free();
}

TEST_F(ExtControlsTest, UnchangedBasesAnswerLikeTheirFrameworkParents) {
  auto* form = NewForm("F");
  auto* ext = rtl::Create<TJvExCustomEdit>(form);
  auto* plain = rtl::Create<gui::TEdit>(form);
  auto* extCtl = rtl::Create<TJvExCustomControl>(form);
  auto* plainCtl = NewControl(form, "P", gui::Bounds(0, 60, 40, 20));
  int y = 0;
  // Stacks the three controls at tops 0, 25 and 50. The framework control to compare with was
  // already given its bounds when it was made.
  for (gui::TWinControl* w : std::initializer_list<gui::TWinControl*>{ext, plain, extCtl}) {
    w->SetBounds(0, y, 80, 20);
    w->SetParent(form);
    y += 25;
  }
  form->Show();
  Settle();
  // The erase cases draw into this DC, so it is released after the loop and not before.
  const win::HDC dc = win::GetDC(form->Handle());
  struct TCase {
    UINT Msg;
    WPARAM W;
    LPARAM L;
  };
  // The point (2, 2) lies inside every control compared, so their different widths do not affect
  // the hit test. Erasing is asked with a DC and without one, as the two can take different paths.
  const std::vector<TCase> cases = {
      {win::WM_GETDLGCODE, 0, 0}, {win::CM_HITTEST, 0, LPARAM(2 | (2 << 16))}, {win::CM_DIALOGCHAR, 'x', 0},
      {win::WM_ERASEBKGND, WPARAM(dc), 0}, {win::WM_ERASEBKGND, 0, 0},
  };
  for (const TCase& k : cases) {
    // Extended and framework control get the same message one after the other, and their results
    // must match. No fixed values are expected, so the test holds whatever the framework answers.
    EXPECT_EQ(ext->Perform(k.Msg, k.W, k.L), plain->Perform(k.Msg, k.W, k.L)) << std::hex << k.Msg;
    EXPECT_EQ(extCtl->Perform(k.Msg, k.W, k.L), plainCtl->Perform(k.Msg, k.W, k.L)) << std::hex << k.Msg;
  }
  EXPECT_EQ(ext->Perform(CM_NOSUBCLASSQUERY, 0, 0), 0);
  win::ReleaseDC(form->Handle(), dc);
  // The extension interface is answered.
  void* intf = nullptr;
  EXPECT_EQ(extCtl->QueryInterface(IExtendedControl::IID, &intf), rtl::S_OK);
  form->Free();
}

TEST_F(ExtControlsTest, EraseWithoutDcGoesToTheFrameworkEvenWhenOverridden) {
  auto* form = NewForm("F");
  auto* c = rtl::Create<TEraseCounter>(form);
  c->SetBounds(0, 0, 30, 30);
  c->SetParent(form);
  form->Show();
  Settle();
  c->Overridden = 0;  // showing painted it, through the override
  c->Perform(win::WM_ERASEBKGND, 0, 0);
  EXPECT_EQ(c->Overridden, 0);
  // A real DC is what sends the second request through the override. The override ignores its
  // canvas, so nothing is drawn.
  const win::HDC dc = win::GetDC(c->Handle());
  EXPECT_EQ(c->Perform(win::WM_ERASEBKGND, WPARAM(dc), 0), 1);
  EXPECT_EQ(c->Overridden, 1);
  win::ReleaseDC(c->Handle(), dc);
  form->Free();
}

// A framework control whose window answers more than the mapped bits.
class TDlgcBase : public gui::TCustomControl {
 public:
  using gui::TCustomControl::TCustomControl;
  // Answers WM_GETDLGCODE with a fixed value and returns, so the framework's own answer cannot mix
  // in. Other messages take the usual way.
  void WndProc(win::TMessage& m) override {
    if (m.Msg == win::WM_GETDLGCODE) {
      m.Result = 0x2000 | 0x100 | 0x10;
      return;
    }
    gui::TCustomControl::WndProc(m);
  }
};
// The extension is laid over TDlgcBase, so the fixed answer above is what it converts to a set,
// hands to AdjustDialogCodes and converts back.
class TDlgcControl : public TJvExControl<TDlgcBase> {
  RTL_DECLARE_CLASS(TDlgcControl, TJvExControl<TDlgcBase>)
 public:
  using TJvExControl::TJvExControl;
  // Read anew at each WM_GETDLGCODE, so the test can switch them between two messages to the same
  // control.
  bool RemoveNative = false, DropButton = false;

 protected:
  void AdjustDialogCodes(DialogCodeSet& Codes) override {
    if (RemoveNative) Codes.Exclude(TDialogCode::Native);
    if (DropButton) Codes.Exclude(TDialogCode::Button);
  }
};
RTL_IMPLEMENT_CLASS(TDlgcControl)

TEST_F(ExtControlsTest, DialogCodesKeepOrDropTheWindowsOwnBits) {
  // A round trip through the set keeps the bits that have an element, 0x2000 and 0x80. The others,
  // 0x100 and 0x10, are lost, which is why the control needs Native to carry them.
  EXPECT_EQ(DlgcFromDialogCodes(DialogCodesFromDlgc(0x2000 | 0x80 | 0x100 | 0x0010)), 0x2000 | 0x80);
  // Native is a marker and adds no bit of its own to the converted value.
  EXPECT_EQ(DlgcFromDialogCodes({TDialogCode::WantTab, TDialogCode::Native}), win::DLGC_WANTTAB);
  // The sum of three bits: 0x08000000 for shift, 0x10000000 for ctrl and 0x20000000 for alt.
  EXPECT_EQ(KeyDataFromShift({gui::ssShift, gui::ssCtrl, gui::ssAlt}), 0x38000000);

  // The window answers bits that have no set element (DLGC_STATIC 0x100,
  // DLGC_DEFPUSHBUTTON 0x10): they stay while Native stays.
  auto* form = NewForm("F");
  auto* c = rtl::Create<TDlgcControl>(form);
  c->SetBounds(0, 0, 30, 30);
  c->SetParent(form);
  EXPECT_EQ(c->Perform(win::WM_GETDLGCODE, 0, 0), 0x2000 | 0x100 | 0x10);
  c->RemoveNative = true;
  // Without Native the answer is rebuilt from the set alone. Of 0x2110 just 0x2000 has an element,
  // and excluding Button as well leaves 0.
  EXPECT_EQ(c->Perform(win::WM_GETDLGCODE, 0, 0), 0x2000);
  c->DropButton = true;
  EXPECT_EQ(c->Perform(win::WM_GETDLGCODE, 0, 0), 0);
  form->Free();
}

TEST_F(ExtControlsTest, HintColourClimbsToAParentWithItsOwn) {
  auto* form = NewForm("F");
  auto* outer = rtl::Create<TJvExCustomControl>(form);
  outer->SetBounds(0, 0, 200, 200);
  outer->SetParent(form);
  outer->SetControlStyle(outer->ControlStyle() + gui::TControlStyle{gui::csAcceptsControls});
  auto* inner = rtl::Create<TJvExCustomControl>(form);
  inner->SetBounds(10, 10, 50, 50);
  inner->SetParent(outer);
  gui::Application->SetHintColor(gui::clYellow);
  // Colours given to the two nested controls and the one the hint must end with. clDefault passes
  // the question to the parent, clNone takes the application's colour, and any other colour is
  // used as it is. With clNone outside and clDefault inside, the inner control asks the outer one,
  // which answers with the application's yellow.
  struct TCase {
    TColor Outer, Inner, Expected;
  };
  // A plain framework form at the top leaves the colour it was given.
  const std::vector<TCase> cases = {
      {gui::clDefault, gui::clDefault, gui::clInfoBk}, {gui::clLime, gui::clDefault, gui::clLime},
      {gui::clLime, gui::clNone, gui::clYellow},       {gui::clLime, gui::clRed, gui::clRed},
      {gui::clNone, gui::clDefault, gui::clYellow},
  };
  for (const TCase& k : cases) {
    outer->SetHintColor(k.Outer);
    inner->SetHintColor(k.Inner);
    // A fresh record for each case, filled with clInfoBk. When both controls are clDefault nothing
    // overwrites it, so a colour left from the case before would give a wrong result.
    gui::THintInfo info;
    info.HintColor = gui::clInfoBk;
    inner->Perform(win::CM_HINTSHOW, 0, LPARAM(&info));
    EXPECT_EQ(info.HintColor, k.Expected) << k.Outer << " " << k.Inner;
  }
  form->Free();
}

TEST_F(ExtControlsTest, ClipboardFilterRefusesWhatIsExcluded) {
  auto* form = NewForm("F");
  auto* e = rtl::Create<TJvExCustomEdit>(form);
  e->SetBounds(0, 0, 100, 20);
  e->SetParent(form);
  form->Show();
  Settle();
  e->SetText("abc");
  // The clipboard must be open to be emptied, and closed again before the edit can open it for its
  // own copy and paste.
  win::OpenClipboard(nullptr);
  win::EmptyClipboard();
  win::CloseClipboard();
  e->SetClipboardCommandsProperty({caCopy});
  e->Perform(win::EM_SETSEL, 0, -1);
  // The clipboard holds "zz" to paste.
  e->SetText("zz");
  e->Perform(win::EM_SETSEL, 0, -1);
  // Copying is the one command allowed at this point, so it is used to fill the clipboard while
  // the filter is already in force.
  e->Perform(win::WM_COPY, 0, 0);
  // The text now differs from the clipboard and is then selected whole. A paste that got through
  // would show "zz", a cut or clear an empty text.
  e->SetText("abc");
  e->Perform(win::EM_SETSEL, 0, -1);
  // Each refused command answers 1 and leaves the text alone. Undo is tried under both of its
  // messages, since an edit control understands either.
  for (UINT m : {win::WM_PASTE, win::WM_CUT, win::WM_CLEAR, win::WM_UNDO, win::EM_UNDO}) {
    EXPECT_EQ(e->Perform(m, 0, 0), 1) << std::hex << m;
    EXPECT_EQ(e->Text(), "abc") << std::hex << m;
  }
  // Once allowed, the same commands work.
  e->SetClipboardCommandsProperty({caCopy, caPaste, caCut});
  // The refused commands left the selection in place, so the paste replaces all of "abc" and does
  // not add to it.
  e->Perform(win::WM_PASTE, 0, 0);
  EXPECT_EQ(e->Text(), "zz");
  // Pasting leaves the caret behind the new text with nothing selected, so the cut needs a new
  // selection.
  e->Perform(win::EM_SETSEL, 0, -1);
  e->Perform(win::WM_CUT, 0, 0);
  EXPECT_EQ(e->Text(), "");
  form->Free();
}

TEST_F(ExtControlsTest, MouseEnterFiresBeforeAndLeaveAfterTheFrameworksHandling) {
  auto* form = NewForm("F");
  auto* c = rtl::Create<TJvExCustomControl>(form);
  c->SetBounds(0, 0, 30, 30);
  c->SetParent(form);
  std::vector<std::string> log;
  // Writes every event into one log so that their order can be compared. It lives on the stack
  // until after the form is freed, so the handlers stay valid for as long as the control can fire
  // them.
  struct TSink : rtl::TObject {
    std::vector<std::string>* Log;
    TJvExCustomControl* C;
    // Serves both enter and leave. The logged mouse state tells them apart and shows that it has
    // already changed when the event fires.
    void Ext(rtl::TObject*) { Log->push_back(std::string("ext over=") + (C->MouseOver() ? "1" : "0")); }
    void Fw(rtl::TObject*) { Log->push_back("framework"); }
    void Parent(rtl::TObject*) { Log->push_back("parent colour"); }
  } sink;
  sink.Log = &log;
  sink.C = c;
  c->SetOnMouseEnter(rtl::TNotifyEvent(&sink, &TSink::Ext));
  c->SetOnMouseLeave(rtl::TNotifyEvent(&sink, &TSink::Ext));
  c->SetOnParentColorChange(rtl::TNotifyEvent(&sink, &TSink::Parent));
  // The extension has events of the same names, which hide those of the framework. The cast to the
  // base reaches the framework's own pair, so both sets are assigned side by side.
  static_cast<gui::TControl*>(c)->SetOnMouseEnter(rtl::TNotifyEvent(&sink, &TSink::Fw));
  static_cast<gui::TControl*>(c)->SetOnMouseLeave(rtl::TNotifyEvent(&sink, &TSink::Fw));
  c->Perform(win::CM_MOUSEENTER, 0, LPARAM(c));
  c->Perform(win::CM_MOUSELEAVE, 0, LPARAM(c));
  // Sent to the form, not to the control: the child learns of it as a change of its parent's
  // colour.
  form->SetColor(gui::clRed);
  // Entering gives the extension's event and then the framework's; leaving gives them in reverse.
  // The last entry comes from the form's new colour.
  EXPECT_EQ(log, (std::vector<std::string>{"ext over=1", "framework", "framework", "ext over=0", "parent colour"}));
  form->Free();
}

TEST_F(ExtControlsTest, FlatFrameFollowsFocusAndMouse) {
  auto* form = NewForm("F");
  form->SetColor(gui::clWhite);
  // A place to put the focus, so that the edit can be looked at without it.
  auto* c = NewControl(form, "Focus", gui::Bounds(100, 10, 20, 20));
  auto* e = rtl::Create<TJvExCustomEdit>(form);
  e->SetBounds(10, 10, 60, 22);
  e->SetParent(form);
  e->SetColor(gui::clYellow);
  e->SetDotNetHighlighting(true);
  form->Show();
  Settle();
  c->SetFocus();
  Settle();
  const win::HWND h = e->Handle();
  // Unfocused, mouse outside: grey outside, control colour inside.
  e->Perform(win::CM_MOUSELEAVE, 0, 0);
  Settle();
  // Row 0 is the outer line of the frame and row 1 the inner one. At rest the inner line takes the
  // edit's yellow and so cannot be seen; under the mouse both lines have the focused colour.
  EXPECT_EQ(WindowPixel(h, 10, 0), gui::ColorToRGB(FlatFrameNormalColor));
  EXPECT_EQ(WindowPixel(h, 10, 1), gui::ColorToRGB(gui::clYellow));
  e->Perform(win::CM_MOUSEENTER, 0, 0);
  Settle();
  EXPECT_EQ(WindowPixel(h, 10, 0), gui::ColorToRGB(FlatFrameFocusedColor));
  EXPECT_EQ(WindowPixel(h, 10, 1), gui::ColorToRGB(FlatFrameFocusedColor));
  // The mouse leaves before the focus arrives, so the colour checked next, this time on the left
  // side, is due to the focus alone.
  e->Perform(win::CM_MOUSELEAVE, 0, 0);
  e->SetFocus();
  Settle();
  EXPECT_EQ(WindowPixel(h, 0, 10), gui::ColorToRGB(FlatFrameFocusedColor));
  form->Free();
}

// A control that moves the DC's origin while it paints.
class TOriginMover : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TOriginMover, gui::TCustomControl)
 public:
  using gui::TCustomControl::TCustomControl;

 protected:
  // Leaves the origin at (7, 9) on purpose. Whether a caller finds that value in its DC afterwards
  // shows if the DC was restored.
  void Paint() override { win::SetWindowOrgEx(Canvas()->Handle(), 7, 9, nullptr); }
};
RTL_IMPLEMENT_CLASS(TOriginMover)

// A class answering WM_PRINTCLIENT itself: the fix leaves it alone.
class TOwnPrinter : public TOriginMover {
  RTL_DECLARE_CLASS(TOwnPrinter, TOriginMover)
 public:
  using TOriginMover::TOriginMover;
  // Handles the message before the inherited dispatch and moves the origin to (3, 3), a value
  // different from the one Paint sets. The test can then tell which code ran.
  void Dispatch(win::TMessage& m) override {
    if (m.Msg == win::WM_PRINTCLIENT) {
      win::SetWindowOrgEx(reinterpret_cast<win::HDC>(m.WParam), 3, 3, nullptr);
      return;
    }
    inherited::Dispatch(m);
  }
};
RTL_IMPLEMENT_CLASS(TOwnPrinter)

TEST_F(ExtControlsTest, PrintClientLeavesTheCallersDcAsItWas) {
  auto* form = NewForm("F");
  auto* mover = rtl::Create<TOriginMover>(form);
  auto* own = rtl::Create<TOwnPrinter>(form);
  mover->SetBounds(0, 0, 40, 40);
  own->SetBounds(50, 0, 40, 40);
  mover->SetParent(form);
  own->SetParent(form);
  form->Show();
  Settle();
  const win::HDC screen = win::GetDC(nullptr);
  // A new memory DC has its origin at (0, 0), the value the checks start from. The screen DC is
  // needed just to create it.
  const win::HDC dc = win::CreateCompatibleDC(screen);
  win::ReleaseDC(nullptr, screen);
  auto origin = [&] {
    win::POINT p{};
    win::GetWindowOrgEx(dc, &p);
    return std::make_pair(p.x, p.y);
  };
  // The next checks mean something only while the fix is installed, so the test stops here if it
  // is not.
  ASSERT_TRUE(PrintClientFixInstalled());
  mover->Perform(win::WM_PRINTCLIENT, WPARAM(dc), win::PRF_CLIENT);
  EXPECT_EQ(origin(), std::make_pair(0, 0));
  own->Perform(win::WM_PRINTCLIENT, WPARAM(dc), win::PRF_CLIENT);
  // The class's own change must survive: (0, 0) would mean that the fix had stepped in, (7, 9)
  // that Paint had run.
  EXPECT_EQ(origin(), std::make_pair(3, 3));
  win::SetWindowOrgEx(dc, 0, 0, nullptr);
  // Without the fix the framework's handling leaves the change behind.
  FinalizeJvThemes();
  mover->Perform(win::WM_PRINTCLIENT, WPARAM(dc), win::PRF_CLIENT);
  EXPECT_EQ(origin(), std::make_pair(7, 9));
  // The fix is shared by the whole process, so it is put back for the tests that follow. The check
  // above is an expectation, so this line is reached even when it fails.
  InitializeJvThemes();
  win::DeleteDC(dc);
  form->Free();
}

TEST_F(ExtControlsTest, ParentEraseRestoresOriginAndClip) {
  auto* form = NewForm("F");
  auto* c = NewControl(form, "C", gui::Bounds(10, 10, 40, 40));
  form->Show();
  Settle();
  const win::HDC screen = win::GetDC(nullptr);
  const win::HDC dc = win::CreateCompatibleDC(screen);
  win::ReleaseDC(nullptr, screen);
  // A new memory DC holds a bitmap of one pixel. This one gives the erase a surface to draw on.
  win::HBITMAP bmp = win::CreateCompatibleBitmap(dc, 100, 100);
  win::SelectObject(dc, bmp);
  win::HRGN clip = win::CreateRectRgn(1, 2, 30, 40);
  // The DC takes a copy of the region. The handle stays with the test, which compares against it
  // later and deletes it.
  win::SelectClipRgn(dc, clip);
  win::POINT seen{};
  // Offset (0, 5): the origin stays; a clip rectangle leaves the region as
  // it was afterwards.
  EraseParentBackground(c, dc, {0, 5});
  win::GetWindowOrgEx(dc, &seen);
  EXPECT_EQ(seen.x, 0);
  EXPECT_EQ(seen.y, 0);
  // The erase is limited to a 5 by 5 rectangle, smaller than the region selected above. Both that
  // limit and the origin shift must be gone when it returns.
  PerformParentErase(c, dc, {4, 6}, gui::Rect(0, 0, 5, 5));
  win::GetWindowOrgEx(dc, &seen);
  EXPECT_EQ(seen.x, 0);
  EXPECT_EQ(seen.y, 0);
  // GetClipRgn fills a region that already exists, so an empty one is made first. It returns 1
  // when the DC has a clip region and 0 when it has none.
  win::HRGN after = win::CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(win::GetClipRgn(dc, after), 1);
  EXPECT_TRUE(win::EqualRgn(after, clip));
  // A DC that had no clip region has none afterwards either.
  win::SelectClipRgn(dc, nullptr);
  PerformParentErase(c, dc, {4, 6}, gui::Rect(0, 0, 5, 5));
  EXPECT_EQ(win::GetClipRgn(dc, after), 0);
  // An offset at the ends of the integers moves the origin far, and back.
  for (const win::POINT far : {win::POINT{INT32_MIN, INT32_MAX}, win::POINT{INT32_MAX, INT32_MIN}}) {
    PerformParentErase(c, dc, far, gui::Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    win::GetWindowOrgEx(dc, &seen);
    EXPECT_EQ(seen.x, 0);
    EXPECT_EQ(seen.y, 0);
  }
  win::DeleteObject(after);
  win::DeleteObject(clip);
  // The DC goes before the bitmap, because a bitmap still selected into a DC cannot be deleted.
  win::DeleteDC(dc);
  win::DeleteObject(bmp);
  form->Free();
}

// The routines that take a control or the theme services take none too.
TEST_F(ExtControlsTest, ThemeRoutinesTakeNoControlAndNoServices) {
  const win::HDC dc = win::CreateCompatibleDC(nullptr);
  // There is no result to check for the two erase calls; the test passes this point if they return
  // with a null control.
  EraseParentBackgroundAtPosition(nullptr, dc);
  EraseParentBackground(nullptr, dc, {1, 1});
  TRect r{};
  const TRect bounds = gui::Rect(3, 4, 50, 60);
  // With null services the call must still succeed and fill the rectangle. It is compared with
  // what the current services give for the same details and bounds, so the test does not depend on
  // the theme in use.
  EXPECT_TRUE(ThemedContentRect(nullptr, dc, TThemedElementDetails{}, r, bounds));
  TRect viaCurrent{};
  ThemedContentRect(CurrentThemeServices(), dc, TThemedElementDetails{}, viaCurrent, bounds);
  EXPECT_EQ(r, viaCurrent);
  win::DeleteDC(dc);
}

}  // namespace
}  // namespace exttest
