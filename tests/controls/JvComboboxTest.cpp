// The combo box as the main window's filter list (four items, drop-down
// style, flat), read-only, with a placeholder, and in provider mode over a
// small provider made here.
#include <gtest/gtest.h>

#include <functional>

#include "ExtendedControlsFixture.h"
#include "controls/JvCaret.h"
#include "controls/JvCombobox.h"
#include "tests/controls/DataProviderStub.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/win/controls/ComboBox.h"
#include "support/FreeOnEvent.h"

using namespace controls;

namespace {

// A provider with one flat list of items that have texts.
class TListProvider : public rtl::TInterfacedObject, public IJvDataProvider {
  RTL_DECLARE_CLASS(TListProvider, rtl::TInterfacedObject)
 public:
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<IJvDataProvider>(this, IID, Obj)) return rtl::S_OK;
    if ((IID == IJvDataItems::IID || IID == IJvDataIDLookup::IID || IID == IJvDataItemsPainter::IID) && Top)
      return Top->QueryInterface(IID, Obj);
    return inherited::QueryInterface(IID, Obj);
  }
  void AddChangeListener(IJvDataChangeListener* L) override { Listeners.emplace_back(L); }
  void RemoveChangeListener(IJvDataChangeListener* L) override {
    std::erase_if(Listeners, [L](const IPtr<IJvDataChangeListener>& x) { return x.Get() == L; });
  }
  IPtr<IJvDataItems> TopItems() override { return Top; }
  void BeforeChange(TJvProviderChangeReason, rtl::IInterface*) override {}
  void AfterChange(TJvProviderChangeReason, rtl::IInterface*) override {}
  TClassArray ExtensionClasses() override { return {}; }
  void PushConsumer(IJvDataConsumer* C) override { Consumers.emplace_back(C); }
  IPtr<IJvDataConsumer> CurrentConsumer() override { return Consumers.empty() ? nullptr : Consumers.back(); }
  void PopConsumer() override { Consumers.pop_back(); }
  void PushContext(IJvDataContext* C) override { Contexts.emplace_back(C); }
  IPtr<IJvDataContext> CurrentContext() override { return Contexts.empty() ? nullptr : Contexts.back(); }
  void PopContext() override { Contexts.pop_back(); }

  IPtr<IJvDataItems> Top;
  std::vector<IPtr<IJvDataChangeListener>> Listeners;
  std::vector<IPtr<IJvDataConsumer>> Consumers;
  std::vector<IPtr<IJvDataContext>> Contexts;
};

// An item extension that counts the times its item is executed.
int gExecuted = 0;
class TCountExecute : public TJvDataItemAggregatedObject, public IJvDataItemExecute {
  RTL_DECLARE_CLASS(TCountExecute, TJvDataItemAggregatedObject)
 public:
  using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::GetInterfaces<IJvDataItemExecute>(this, IID, Obj);
  }
  void Execute(rtl::TComponent*) override { ++gExecuted; }
};

// An item whose visibility answer frees a given object, once.
class TFreeingItem : public TJvBaseDataItem, public IJvDataItemState {
  RTL_DECLARE_CLASS(TFreeingItem, TJvBaseDataItem)
 public:
  using TJvBaseDataItem::TJvBaseDataItem;
  rtl::TObject* Victim = nullptr;
  int AnswersBefore = 0;  // answers given before the one that frees
  rtl::Byte ItemVisible() override {
    if (Victim && AnswersBefore-- == 0) std::exchange(Victim, nullptr)->Free();
    return 1;
  }

 protected:
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::GetInterfaces<IJvDataItemState>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
  }
};

// The list's text renderer, counting the rows it measures and draws.
class TCountingRenderer : public TJvCustomDataItemsTextRenderer {
  RTL_DECLARE_CLASS(TCountingRenderer, TJvCustomDataItemsTextRenderer)
 public:
  using TJvCustomDataItemsTextRenderer::TJvCustomDataItemsTextRenderer;
  int Drawn = 0, Measured = 0;

 protected:
  void DrawOne(gui::TCanvas* Canvas, gui::TRect& Rect, IJvDataItem* Item, TJvProviderDrawStates State) override {
    ++Drawn;
    inherited::DrawOne(Canvas, Rect, Item, State);
  }
  win::SIZE MeasureOne(gui::TCanvas* Canvas, IJvDataItem* Item) override {
    ++Measured;
    return inherited::MeasureOne(Canvas, Item);
  }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TCountingRenderer)
RTL_IMPLEMENT_CLASS(TListProvider)
RTL_IMPLEMENT_CLASS(TCountExecute)
RTL_IMPLEMENT_CLASS(TFreeingItem)

namespace {

class TEvents : public rtl::TObject {
 public:
  int Changes = 0;
  void Change(rtl::TObject*) { ++Changes; }
};

class ComboBoxTest : public ectest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    Form = rtl::Create<gui::TForm>(gui::Application);
    Form->SetBounds(100, 100, 300, 200);
    Combo = rtl::Create<TJvComboBox>(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(10, 10, 150, 21);
    Combo->SetFlat(true);
    Combo->SetItemHeight(13);
    for (const char* s : {"Nearest (fastest)", "Bilinear", "Bicubic", "Lanczos (slowest)"}) Combo->Items()->Add(s);
    Combo->SetItemIndex(0);
    Other = rtl::Create<gui::TEdit>(Form);
    Other->SetParent(Form);
    Other->SetTop(60);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    ControlTest::TearDown();
  }
  void Key(rtl::Word vk) {
    Combo->SetFocus();
    Display->InjectKeyDown(uint8_t(vk));
    Display->InjectKeyUp(uint8_t(vk));
    Settle();
  }
  std::vector<std::string> Strings() {
    std::vector<std::string> out;
    for (rtl::Integer i = 0; i < Combo->Items()->Count(); ++i) out.push_back(Combo->Items()->Strings(i));
    return out;
  }

  gui::TForm* Form = nullptr;
  TJvComboBox* Combo = nullptr;
  gui::TEdit* Other = nullptr;
};

const std::vector<std::string> kFilters = {"Nearest (fastest)", "Bilinear", "Bicubic", "Lanczos (slowest)"};

TEST_F(ComboBoxTest, FilterListSelectsByKeysAndMouse) {
  EXPECT_EQ(Combo->Text(), "Nearest (fastest)");
  EXPECT_TRUE(Combo->Flat());
  EXPECT_FALSE(Combo->Ctl3D());
  TEvents events;
  Combo->SetOnChange(rtl::TNotifyEvent(&events, &TEvents::Change));
  Key(win::VK_DOWN);
  Key(win::VK_DOWN);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->Text(), "Bicubic");
  EXPECT_GE(events.Changes, 1);
}

TEST_F(ComboBoxTest, ReadOnlyRefusesKeysTypingAndClicks) {
  Combo->SetReadOnly(true);
  for (rtl::Word vk : {win::VK_DOWN, win::VK_UP, win::VK_F4, win::VK_BACK}) Key(vk);
  Combo->SetFocus();
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKeyDown(win::VK_DOWN);
  Display->InjectKeyUp(win::VK_DOWN);
  Display->InjectKeyUp(win::VK_MENU);
  Settle();
  win::SendMessageA(Combo->EditHandle(), win::WM_CHAR, 'x', 1);
  Settle();
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(Combo->Text(), "Nearest (fastest)");
  Click(Combo, Combo->Width() - 5, 5);
  EXPECT_FALSE(Combo->DroppedDown());
  // A double click opens nothing either.
  const win::POINT p = At(Combo, Combo->Width() - 5, 5);
  Display->InjectClick(p.x, p.y);
  Display->InjectClick(p.x, p.y);
  Settle();
  EXPECT_FALSE(Combo->DroppedDown());
  // A placeholder set while focused stays hidden.
  Combo->SetFocus();
  Combo->SetEmptyValue("(none)");
  EXPECT_EQ(Combo->Text(), "Nearest (fastest)");
  Combo->SetReadOnly(false);
  Key(win::VK_DOWN);
  EXPECT_EQ(Combo->ItemIndex(), 1);
}

TEST_F(ComboBoxTest, WidthsMeasureStyleAndPlaceholder) {
  Combo->SetDropDownWidth(-5);
  EXPECT_EQ(Combo->DropDownWidth(), 0);
  Combo->SetDropDownWidth(300);
  EXPECT_EQ(win::SendMessageA(Combo->Handle(), win::CB_GETDROPPEDWIDTH, 0, 0), 300);

  const win::HWND before = Combo->Handle();
  Combo->SetMeasureStyle(cmsAfterCreate);
  EXPECT_NE(Combo->Handle(), before);  // the window was made again
  EXPECT_EQ(Strings(), kFilters);

  Combo->Items()->Clear();
  Combo->SetText("");
  Combo->SetEmptyValue("(none)");
  Other->SetFocus();
  Settle();
  EXPECT_TRUE(Combo->IsEmptyValueShown());
  EXPECT_EQ(Combo->Text(), "");
  EXPECT_EQ(Combo->Font()->Color(), gui::clGrayText);
  char shown[32] = {};
  win::GetWindowTextA(Combo->Handle(), shown, sizeof shown);
  EXPECT_STREQ(shown, "(none)");
  Combo->SetFocus();
  Settle();
  EXPECT_FALSE(Combo->IsEmptyValueShown());
  EXPECT_EQ(Combo->Font()->Color(), gui::clWindowText);
}

TEST_F(ComboBoxTest, APixelLimitCutsTheTypedTextWhenItChanges) {
  Form->Canvas()->SetFont(Combo->Font());
  const rtl::Integer limit = Form->Canvas()->TextWidth("Nearest");
  Combo->MaxPixel()->SetLength(limit);
  EXPECT_EQ(Combo->Text(), "Nearest");
  EXPECT_EQ(Combo->SelStart(), 7);  // the caret after the last character
  // Writing the property copies the settings.
  auto* settings = rtl::Create<TJvMaxPixel>(Combo);
  settings->SetLength(0);
  Combo->SetMaxPixel(settings);
  EXPECT_EQ(Combo->MaxPixel()->Length(), 0);
  settings->Free();
  // A drop-down list's text is one of its items: it is never cut.
  Combo->SetStyle(gui::csDropDownList);
  Combo->SetItemIndex(3);
  Combo->MaxPixel()->SetLength(limit);
  EXPECT_EQ(Combo->Text(), "Lanczos (slowest)");
}

TEST_F(ComboBoxTest, ProviderModeParksTheStringsAndFindsItemsRoundTheList) {
  IPtr<TListProvider> provider = rtl::Create<TListProvider>();
  auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
  provider->Top = static_cast<IJvDataItems*>(list);
  for (const char* t : {"Apple", "Banana", "Cherry", "Apricot"}) {
    auto* item = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(list));
    rtl::Create<TJvDataItemTextImpl>(item)->SetText(t);
    list->StoreItem(item);
  }
  Combo->Provider()->AssignProvider(provider.Get());
  ASSERT_TRUE(Combo->IsProviderMode());
  EXPECT_EQ(win::SendMessageA(Combo->Handle(), win::CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(Combo->ItemText(2), "Cherry");
  EXPECT_THROW(Combo->ItemText(9), rtl::EStringListError);
  const struct {
    rtl::Integer Start;
    const char* Text;
    win::UINT Msg;
    win::LRESULT Expected;
  } finds[] = {
      {-1, "ap", win::CB_FINDSTRING, 0},       {0, "ap", win::CB_FINDSTRING, 3},
      {3, "ap", win::CB_FINDSTRING, 0},        {-1, "cherry", win::CB_FINDSTRINGEXACT, 2},
      {-1, "che", win::CB_FINDSTRINGEXACT, -1}, {2, "kiwi", win::CB_FINDSTRING, -1},
      {-7, "banana", win::CB_FINDSTRING, 1},   {99, "apple", win::CB_FINDSTRING, 0},
  };
  for (const auto& f : finds)
    EXPECT_EQ(Combo->Perform(f.Msg, win::WPARAM(f.Start), win::LPARAM(f.Text)), f.Expected)
        << f.Text << " from " << f.Start;

  // Items are measured by the list's renderer, never below the set height.
  rtl::Create<TJvCustomDataItemsTextRenderer>(list);
  Combo->MeasureAllItems();
  const win::SIZE sample = Combo->Canvas()->TextExtent("WyWyWyWyWyWyWyWyWyWy");
  EXPECT_EQ(win::SendMessageA(Combo->Handle(), win::CB_GETITEMHEIGHT, 0, 0), std::max<win::LRESULT>(13, sample.cy));

  // Editing the strings leaves provider mode with the parked strings back.
  Combo->Items()->Add("Mitchell");
  EXPECT_FALSE(Combo->IsProviderMode());
  EXPECT_FALSE(Combo->Provider()->Provider());
  std::vector<std::string> expected = kFilters;
  expected.push_back("Mitchell");
  EXPECT_EQ(Strings(), expected);
  provider->Top.Reset();
}

// Dropped down in provider mode, the rows are drawn by the list's renderer,
// and measured by it first when the box measures before drawing.
TEST_F(ComboBoxTest, ProviderRowsAreMeasuredAndDrawnByTheListsRenderer) {
  IPtr<TListProvider> provider = rtl::Create<TListProvider>();
  auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
  provider->Top = static_cast<IJvDataItems*>(list);
  for (const char* t : {"Apple", "Banana", "Cherry"}) {
    auto* item = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(list));
    rtl::Create<TJvDataItemTextImpl>(item)->SetText(t);
    list->StoreItem(item);
  }
  auto* renderer = rtl::Create<TCountingRenderer>(list);
  Combo->SetStyle(gui::csOwnerDrawVariable);
  Combo->SetMeasureStyle(cmsBeforeDraw);
  Combo->Provider()->AssignProvider(provider.Get());
  ASSERT_TRUE(Combo->IsProviderMode());
  Combo->SetItemIndex(1);
  Combo->SetDroppedDown(true);
  Settle();
  Combo->Repaint();
  Settle();
  EXPECT_GT(renderer->Drawn, 0);
  EXPECT_GT(renderer->Measured, 0);
  Combo->SetDroppedDown(false);
  Settle();
  provider->Top.Reset();
}

// A provider of two items, "Apple" and "Banana".
IPtr<TListProvider> TwoFruits() {
  IPtr<TListProvider> provider = rtl::Create<TListProvider>();
  auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
  provider->Top = static_cast<IJvDataItems*>(list);
  for (const char* t : {"Apple", "Banana"}) {
    auto* item = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(list));
    rtl::Create<TJvDataItemTextImpl>(item)->SetText(t);
    list->StoreItem(item);
  }
  return provider;
}

// The strings are parked and put back whether or not the box has a window
// at the switch: leaving provider mode while the window is gone raised
// and lost them, and a box entering it before its first window lost its
// strings to placeholders.
TEST_F(ComboBoxTest, ProviderModeKeepsTheStringsAcrossAWindowThatComesAndGoes) {
  IPtr<TListProvider> provider = TwoFruits();
  Combo->Provider()->AssignProvider(provider.Get());
  ASSERT_TRUE(Combo->IsProviderMode());
  Combo->SetParent(nullptr);
  EXPECT_FALSE(Combo->HandleAllocated());
  try {
    Combo->Items()->Add("Mitchell");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "raised " << e.what();
  }
  EXPECT_FALSE(Combo->IsProviderMode());
  Combo->SetParent(Form);
  Settle();
  std::vector<std::string> expected = kFilters;
  expected.push_back("Mitchell");
  EXPECT_EQ(Strings(), expected);
  auto* fresh = rtl::Create<TJvComboBox>(Form);
  fresh->Items()->Add("One");
  fresh->Items()->Add("Two");
  ASSERT_FALSE(fresh->HandleAllocated());
  fresh->Provider()->AssignProvider(provider.Get());
  fresh->SetParent(Form);
  Settle();
  EXPECT_EQ(fresh->ItemText(1), "Banana");
  fresh->Provider()->AssignProvider(nullptr);
  std::vector<std::string> got;
  for (rtl::Integer i = 0; i < fresh->Items()->Count(); ++i) got.push_back(fresh->Items()->Strings(i));
  EXPECT_EQ(got, (std::vector<std::string>{"One", "Two"}));
  provider->Top.Reset();
}

struct TItemKiller : rtl::TObject {
  TJvDataItemsList* List = nullptr;
  void Kill(rtl::TObject*) { List->DropItemAt(1); }
};

// A click or select handler that deletes the selected item (of a list
// that owns its items, so no reference keeps it): the selection is not
// reported with the freed item. Run it under the sanitizer.
TEST_F(ComboBoxTest, ASelectHandlerMayDeleteTheSelectedItem) {
  IPtr<TListProvider> provider = rtl::Create<TListProvider>();
  auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
  provider->Top = static_cast<IJvDataItems*>(list);
  for (const char* t : {"Apple", "Banana", "Cherry", "Damson"}) {
    auto* item = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(list));
    rtl::Create<TJvDataItemTextImpl>(item)->SetText(t);
    rtl::Create<TCountExecute>(item);
    list->StoreItem(item);
  }
  Combo->Provider()->AssignProvider(provider.Get());
  TItemKiller killer;
  killer.List = list;
  auto select = [&] {
    gExecuted = 0;
    win::SendMessageA(Combo->Handle(), win::CB_SETCURSEL, 1, 0);
    Combo->Perform(win::CN_COMMAND, win::MAKEWPARAM(0, win::CBN_SELCHANGE), 0);
    return gExecuted;
  };
  EXPECT_EQ(select(), 1);
  EXPECT_EQ(Combo->Text(), "Banana");
  Combo->SetOnClick(rtl::TNotifyEvent(&killer, &TItemKiller::Kill));
  EXPECT_EQ(select(), 0);
  Combo->SetOnClick(rtl::TNotifyEvent());
  Combo->SetOnSelect(rtl::TNotifyEvent(&killer, &TItemKiller::Kill));
  EXPECT_EQ(select(), 0);
  EXPECT_EQ(list->ItemCount(), 2);
  provider->Top.Reset();
}

// A combo box fits its height to its field, and its parent hears of the
// new size: an OnResize there that frees the box (while its window is
// made, when its font changes) is the last the box does.
TEST_F(ComboBoxTest, ABoxFreedByItsOwnResizeAsItFitsItsHeightIsLeftAlone) {
  struct TCase {
    const char* Name;
    void (*Change)(TJvComboBox*, gui::TForm*);
  };
  const TCase cases[] = {
      {"its window made", [](TJvComboBox* c, gui::TForm* f) { c->SetParent(f); }},
      {"its font", [](TJvComboBox* c, gui::TForm*) { c->Font()->SetSize(c->Font()->Size() + 8); }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    auto* combo = rtl::Create<TJvComboBox>(Form);
    combo->SetBounds(10, 100, 150, 80);
    if (k.Change != cases[0].Change) {
      combo->SetParent(Form);
      Settle();
    }
    testsupport::TFreeOnEvent<TJvComboBox> freeing(combo);
    combo->SetOnResize(freeing.Handler<rtl::TNotifyEvent>());
    k.Change(combo, Form);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
    EXPECT_EQ(Form->ControlCount(), 2);  // the fixture's box and edit
  }
}

// A box given a provider, or taken out of one, makes its window again: an
// OnResize there that frees the box is the last the switch does.
TEST_F(ComboBoxTest, ABoxFreedAsItsProviderModeMakesItsWindowAgainIsLeftAlone) {
  IPtr<TListProvider> provider = rtl::Create<TListProvider>();
  auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
  provider->Top = static_cast<IJvDataItems*>(list);
  for (const bool entering : {true, false}) {
    SCOPED_TRACE(entering ? "entering" : "leaving");
    auto* combo = rtl::Create<TJvComboBox>(Form);
    combo->SetBounds(10, 100, 150, 21);
    combo->SetParent(Form);
    if (!entering) combo->Provider()->AssignProvider(provider.Get());
    Settle();
    testsupport::TFreeOnEvent<TJvComboBox> freeing(combo);
    combo->SetOnResize(freeing.Handler<rtl::TNotifyEvent>());
    combo->Provider()->AssignProvider(entering ? provider.Get() : nullptr);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
    EXPECT_EQ(Form->ControlCount(), 2);  // the fixture's box and edit
  }
  provider->Top.Reset();  // the list holds the provider: break the cycle
}

// A box whose window is made again loses it first, and its form hears of
// that: a handler there may free the box (which then read itself and its
// strings freed), or make its window again at once (the new window holds
// the strings or the provider's items).
TEST_F(ComboBoxTest, ABoxFreedOrRemadeAsItsWindowGoesIsLeftWhole) {
  struct TActAtChildsEnd : rtl::TObject {
    gui::TWinControl* Control = nullptr;
    bool Remake = false;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      if (Control && Message.Msg == win::WM_PARENTNOTIFY && win::LOWORD(Message.WParam) == win::WM_DESTROY) {
        gui::TWinControl* control = std::exchange(Control, nullptr);
        if (Remake) control->RecreateWnd();
        else control->Free();
      }
      Prev(Message);
    }
  };
  IPtr<TListProvider> provider = TwoFruits();
  for (const bool providerMode : {false, true})
    for (const bool remake : {false, true}) {
      SCOPED_TRACE(std::string(providerMode ? "provider mode" : "strings") + (remake ? ", made again" : ", freed"));
      auto* combo = rtl::Create<TJvComboBox>(Form);
      combo->SetBounds(10, 100, 150, 21);
      combo->SetParent(Form);
      for (const char* s : {"One", "Two", "Three"}) combo->Items()->Add(s);
      if (providerMode) combo->Provider()->AssignProvider(provider.Get());
      Settle();
      ASSERT_EQ(combo->IsProviderMode(), providerMode);
      TActAtChildsEnd hook;
      hook.Control = combo;
      hook.Remake = remake;
      hook.Prev = Form->WindowProc();
      Form->SetWindowProc(win::TWndMethod(&hook, &TActAtChildsEnd::Proc));
      const rtl::TObjectWatch alive(combo);
      combo->RecreateWnd();
      Form->SetWindowProc(hook.Prev);
      EXPECT_EQ(hook.Control, nullptr);
      ASSERT_EQ(alive.Alive(), remake);
      if (!remake) continue;
      EXPECT_EQ(win::SendMessageA(combo->Handle(), win::CB_GETCOUNT, 0, 0), providerMode ? 2 : 3);
      EXPECT_EQ(combo->ItemText(1), providerMode ? "Banana" : "Two");
      combo->Free();
    }
  EXPECT_EQ(Form->ControlCount(), 2);  // the fixture's box and edit
  provider->Top.Reset();  // the list holds the provider: break the cycle
}

// A box freed by an item's visibility answer while its new view loads its
// rows: the view, freed with the box's consumer, is not released after.
TEST_F(ComboBoxTest, ABoxFreedWhileItsViewFirstLoadsIsLeftAlone) {
  // (The shared stub: it keeps its consumers uncounted, as providers do.)
  IPtr<testsupport::TDataProviderStub> provider = rtl::Create<testsupport::TDataProviderStub>();
  auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
  provider->Top = static_cast<IJvDataItems*>(list);
  auto* item = rtl::Create<TFreeingItem>(static_cast<IJvDataItems*>(list));
  list->StoreItem(item);
  // Freed at each answer in turn, the first made for the new view among them.
  for (int answers = 0; answers < 4; ++answers) {
    SCOPED_TRACE(answers);
    auto* combo = rtl::Create<TJvComboBox>(Form);
    combo->SetParent(Form);
    const rtl::TObjectWatch alive(combo);
    item->Victim = combo;
    item->AnswersBefore = answers;
    combo->Provider()->AssignProvider(provider.Get());
    Settle();
    if (alive.Alive()) combo->Free();
    item->Victim = nullptr;
  }
  provider->Top.Reset();  // the list holds the provider: break the cycle
}

TEST_F(ComboBoxTest, ReadFromAFormDescriptionAsTheMainWindowHasIt) {
  const std::string text =
      "object Holder: TForm\n"
      "  object cbScaling: TJvComboBox\n"
      "    Left = 8\n    Top = 8\n    Width = 121\n    Height = 21\n"
      "    Flat = True\n    ParentFlat = False\n    ItemHeight = 13\n    ItemIndex = 0\n"
      "    TabOrder = 0\n    Text = 'Nearest (fastest)'\n"
      "    Items.Strings = (\n      'Nearest (fastest)'\n      'Bilinear'\n      'Bicubic'\n"
      "      'Lanczos (slowest)')\n"
      "  end\n"
      "end\n";
  gui::TForm* holder = ReadFormText(text);
  auto* combo = dynamic_cast<TJvComboBox*>(holder->FindComponent("cbScaling"));
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->Flat());
  EXPECT_EQ(combo->Items()->Count(), 4);
  EXPECT_EQ(combo->ItemIndex(), 0);
  holder->Free();
}

// In provider mode the strings, parked, still answer as a list (their
// objects with them); an older description's Ctl3D entries read into Flat.
TEST_F(ComboBoxTest, TheParkedStringsAnswerAsAListAndOlderDescriptionsReadFlat) {
  IPtr<TListProvider> provider = rtl::Create<TListProvider>();
  auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
  provider->Top = static_cast<IJvDataItems*>(list);
  auto* item = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(list));
  rtl::Create<TJvDataItemTextImpl>(item)->SetText("Only");
  list->StoreItem(item);
  TEvents marker;  // any object
  Combo->Items()->SetObjects(1, &marker);
  Combo->Provider()->AssignProvider(provider.Get());
  ASSERT_TRUE(Combo->IsProviderMode());
  rtl::TStrings* items = Combo->Items();
  EXPECT_EQ(items->Count(), rtl::Integer(kFilters.size()));
  EXPECT_EQ(items->Strings(2), kFilters[2]);
  EXPECT_EQ(items->IndexOf(kFilters[3]), 3);
  EXPECT_EQ(items->Objects(1), &marker);
  items->SetObjects(1, nullptr);
  items->SetObjects(2, &marker);
  Combo->Provider()->AssignProvider(nullptr);
  EXPECT_FALSE(Combo->IsProviderMode());
  EXPECT_EQ(Strings(), kFilters);
  EXPECT_EQ(items->Objects(1), nullptr);
  EXPECT_EQ(items->Objects(2), &marker);
  provider->Top.Reset();

  const std::string text =
      "object Holder: TForm\n"
      "  object Old: TJvComboBox\n"
      "    Left = 8\n    Top = 8\n    Width = 121\n    Height = 21\n"
      "    Ctl3D = False\n    ParentCtl3D = False\n"
      "  end\n"
      "end\n";
  gui::TForm* holder = ReadFormText(text);
  auto* old = dynamic_cast<TJvComboBox*>(holder->FindComponent("Old"));
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->Flat());
  EXPECT_FALSE(old->ParentFlat());
  holder->Free();
}

}  // namespace

namespace {

// The box asked to draw row Index onto its form's device context.
void DrawRow(TJvComboBox* Combo, gui::TForm* Form, int Index) {
  const win::HDC dc = win::GetDC(Form->Handle());
  win::DRAWITEMSTRUCT dis{};
  dis.itemID = win::UINT(Index);
  dis.hDC = dc;
  dis.rcItem = {0, 0, 100, 20};
  Combo->Perform(win::CN_DRAWITEM, 0, win::LPARAM(&dis));
  win::ReleaseDC(Form->Handle(), dc);
}

// The placeholder stands for an empty text only: a text or a selection put
// over it, or a placeholder changed or cleared while shown, leaves the box
// reading what it shows, in the font colour the user gave it, before or
// while it showed (the text read empty and was erased on entry; the grey
// was saved as the user's colour when a placeholder showed again; a
// cleared one stayed in the field; a colour set while it showed was lost;
// clearing the items took it from the field).
TEST_F(ComboBoxTest, APlaceholderGivesWayToWhatIsWrittenOverIt) {
  auto showPlaceholder = [&] {
    Combo->Font()->SetColor(gui::clRed);
    Combo->SetItemIndex(-1);
    Combo->SetText("");
    Combo->SetEmptyValue("(none)");
    Other->SetFocus();
    Settle();
    ASSERT_TRUE(Combo->IsEmptyValueShown());
    ASSERT_EQ(Combo->Font()->Color(), gui::clGrayText);
  };
  auto window = [&] {
    char text[64] = {};
    win::GetWindowTextA(Combo->Handle(), text, sizeof text);
    return std::string(text);
  };
  const struct {
    const char* Name;
    std::function<void()> Change;
    const char* Shows;  // the window's text after the change
    bool Shown;         // the placeholder is still shown
    gui::TColor Colour = gui::clRed;  // the user's font colour
  } cases[] = {
      {"a text written", [&] { Combo->SetText("abc"); }, "abc", false},
      {"an empty text written", [&] { Combo->SetText(""); }, "(none)", true},
      {"an item selected", [&] { Combo->SetItemIndex(1); }, "Bilinear", false},
      {"the window made again", [&] { Combo->SetMeasureStyle(Combo->MeasureStyle() == cmsStandard ? cmsAfterCreate : cmsStandard); },
       "(none)", true},
      {"another placeholder", [&] { Combo->SetEmptyValue("(nothing)"); }, "(nothing)", true},
      {"no placeholder", [&] { Combo->SetEmptyValue(""); }, "", false},
      {"a font colour set", [&] { Combo->Font()->SetColor(gui::clBlue); }, "(none)", true, gui::clBlue},
      {"the items cleared (the last case)", [&] { Combo->Items()->Clear(); }, "(none)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    showPlaceholder();
    c.Change();
    Settle();
    EXPECT_EQ(window(), c.Shows);
    EXPECT_EQ(Combo->IsEmptyValueShown(), c.Shown);
    EXPECT_EQ(Combo->Text(), c.Shown ? "" : c.Shows);
    EXPECT_EQ(Combo->Font()->Color(), c.Shown && c.Colour == gui::clRed ? gui::clGrayText : c.Colour);
    // Entering keeps a text, and hides a placeholder in the user's colour;
    // what is typed then is the text.
    Combo->SetFocus();
    Settle();
    EXPECT_EQ(Combo->Text(), c.Shown ? "" : c.Shows);
    EXPECT_EQ(Combo->Font()->Color(), c.Colour);
    win::SendMessageA(Combo->EditHandle(), win::WM_SETTEXT, 0, win::LPARAM(""));
    win::SendMessageA(Combo->EditHandle(), win::WM_CHAR, 'x', 1);
    Settle();
    EXPECT_EQ(Combo->Text(), "x");
  }
}

// An item renderer that frees a given object as it measures, once.
class TFreeingRenderer : public TJvCustomDataItemsTextRenderer {
  RTL_DECLARE_CLASS(TFreeingRenderer, TJvCustomDataItemsTextRenderer)
 public:
  using TJvCustomDataItemsTextRenderer::TJvCustomDataItemsTextRenderer;
  rtl::TObject* Victim = nullptr;

 protected:
  win::SIZE MeasureOne(gui::TCanvas* Canvas, IJvDataItem* Item) override {
    // The canvas, the box's, goes with it: the answer is made up.
    if (Victim) {
      std::exchange(Victim, nullptr)->Free();
      return {40, 30};
    }
    return inherited::MeasureOne(Canvas, Item);
  }
};

struct TMeasureFreeing : rtl::TObject {
  TJvComboBox* Box = nullptr;
  void Measure(gui::TWinControl*, rtl::Integer, rtl::Integer& Height) {
    Height = 20;
    if (Box) std::exchange(Box, nullptr)->Free();
  }
};

// A box freed while it measures its items (all of them at once, or one
// before drawing it), by its measuring handler or by a provider's item
// renderer, is the last the box does: the measuring went on into the
// freed box, and ended the freed consumer's access.
TEST_F(ComboBoxTest, ABoxFreedWhileItMeasuresItsItemsIsLeftAlone) {
  // A provider that keeps no count of its consumers, as their owners free
  // them.
  IPtr<testsupport::TDataProviderStub> provider = rtl::Create<testsupport::TDataProviderStub>();
  auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
  provider->Top = static_cast<IJvDataItems*>(list);
  for (const char* t : {"Apple", "Banana"}) {
    auto* item = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(list));
    rtl::Create<TJvDataItemTextImpl>(item)->SetText(t);
    list->StoreItem(item);
  }
  auto* renderer = rtl::Create<TFreeingRenderer>(list);
  enum TBy { byHandler, byRenderer };
  enum TWhen { measuringAll, beforeDrawing };
  for (const TBy by : {byHandler, byRenderer})
    for (const TWhen when : {measuringAll, beforeDrawing}) {
      SCOPED_TRACE(std::string(by == byHandler ? "handler" : "renderer") +
                   (when == measuringAll ? ", measuring all" : ", before drawing"));
      auto* combo = rtl::Create<TJvComboBox>(Form);
      combo->SetBounds(10, 100, 150, 21);
      combo->SetStyle(gui::csOwnerDrawVariable);
      combo->SetParent(Form);
      combo->SetMeasureStyle(when == measuringAll ? cmsAfterCreate : cmsBeforeDraw);
      TMeasureFreeing freeing;
      if (by == byHandler) {
        for (const char* s : {"a", "b", "c"}) combo->Items()->Add(s);
        combo->SetOnMeasureItem(gui::TMeasureItemEvent(&freeing, &TMeasureFreeing::Measure));
        freeing.Box = combo;
      } else {
        combo->Provider()->AssignProvider(provider.Get());
        ASSERT_TRUE(combo->IsProviderMode());
        renderer->Victim = combo;
      }
      Settle();
      const rtl::TObjectWatch alive(combo);
      if (when == measuringAll) {
        combo->Perform(win::WM_INITDIALOG, 0, 0);
      } else {
        DrawRow(combo, Form, 1);
      }
      EXPECT_FALSE(alive.Alive());
      if (alive.Alive()) combo->Free();
      renderer->Victim = nullptr;
      EXPECT_TRUE(provider->Consumers.empty());  // every access left
    }
  provider->Top.Reset();
}

}  // namespace

RTL_IMPLEMENT_CLASS(TFreeingRenderer)

namespace {

// Made read-only while its list is open, the box closes the list: a click
// on a row there, or a key, chose an item the box no longer heard of.
TEST_F(ComboBoxTest, MadeReadOnlyWhileDroppedDownItsListCloses) {
  Combo->SetFocus();
  Combo->SetDroppedDown(true);
  Settle();
  win::RECT list{};
  win::SendMessageA(Combo->Handle(), win::CB_GETDROPPEDCONTROLRECT, 0, win::LPARAM(&list));
  ASSERT_GT(list.bottom - list.top, 13 * 3);
  Combo->SetReadOnly(true);
  Settle();
  EXPECT_FALSE(Combo->DroppedDown());
  Display->InjectClick(list.left + 10, list.top + 13 * 2 + 5);  // the third row, where it was
  Settle();
  Key(win::VK_DOWN);
  Key(win::VK_RETURN);
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(Combo->Text(), "Nearest (fastest)");
}

}  // namespace

namespace {

// An item text that frees a given object as it is read, once.
class TFreeingText : public TJvDataItemTextImpl {
  RTL_DECLARE_CLASS(TFreeingText, TJvDataItemTextImpl)
 public:
  using TJvDataItemTextImpl::TJvDataItemTextImpl;
  rtl::TObject* Victim = nullptr;
  std::string Text() override {
    if (Victim) std::exchange(Victim, nullptr)->Free();
    return FText;
  }
};

// In provider mode the box reads its items' texts to find one, to show the
// one selected and to draw a row the provider paints not: a text answer
// that frees the box (its view and canvas with it) is the last the box
// does. The search went on in the freed view, the selection wrote the text
// into the freed box, the row was drawn on its freed canvas.
TEST_F(ComboBoxTest, ABoxFreedByAnItemsTextIsLeftAlone) {
  const struct {
    const char* Name;
    void (*Act)(TJvComboBox*, gui::TForm*);
  } cases[] = {
      {"a find request", [](TJvComboBox* c, gui::TForm*) { c->Perform(win::CB_FINDSTRING, win::WPARAM(-1), win::LPARAM("Ban")); }},
      {"a select request",
       [](TJvComboBox* c, gui::TForm*) { c->Perform(win::CB_SELECTSTRING, win::WPARAM(-1), win::LPARAM("Ban")); }},
      {"a selection",
       [](TJvComboBox* c, gui::TForm*) {
         win::SendMessageA(c->Handle(), win::CB_SETCURSEL, 0, 0);
         c->Perform(win::CN_COMMAND, win::MAKEWPARAM(0, win::CBN_SELCHANGE), 0);
       }},
      {"drawing a row",
       [](TJvComboBox* c, gui::TForm* f) {
         DrawRow(c, f, 0);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    // Consumers are not counted by their providers, as their owners free them.
    IPtr<testsupport::TDataProviderStub> provider = rtl::Create<testsupport::TDataProviderStub>();
    auto* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(provider.Get()));
    provider->Top = static_cast<IJvDataItems*>(list);
    TFreeingText* first = nullptr;
    for (const char* t : {"Apple", "Banana"}) {
      auto* item = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(list));
      auto* text = rtl::Create<TFreeingText>(item);
      text->SetText(t);
      if (!first) first = text;
      list->StoreItem(item);
    }
    auto* combo = rtl::Create<TJvComboBox>(Form);
    combo->SetBounds(10, 100, 150, 21);
    combo->SetParent(Form);
    combo->Provider()->AssignProvider(provider.Get());
    ASSERT_TRUE(combo->IsProviderMode());
    Settle();
    first->Victim = combo;
    const rtl::TObjectWatch alive(combo);
    k.Act(combo, Form);
    EXPECT_FALSE(alive.Alive());
    if (alive.Alive()) combo->Free();
    EXPECT_TRUE(provider->Consumers.empty());
    provider->Top.Reset();
  }
}

}  // namespace

RTL_IMPLEMENT_CLASS(TFreeingText)
