// The extended controls driven through their public routines by a program
// the input spells: a data provider of item lists, sub-lists, contexts and
// consumers (a combo box's among them), data connectors over a hostile data
// source, and controls of every kind on a form, made, changed, clicked,
// painted and freed in any order. Every event, listener and data source is
// a hostile implementation whose behaviour the input chooses when it is
// called: free the sender, its owner or a sibling, free or clear the items
// in hand, call back in, change a property, take the mouse, raise, or
// nothing. Oracles: the sanitizers, only the libraries' errors coming out,
// and after every input: lists hold only live items and their counts agree,
// a view's rows name items the provider has, a selection is an item of the
// provider or none, a form lists only live controls, and painting twice
// gives the same pixels.
#include "ApiControlsFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "controls/ControlsUnits.h"
#include "controls/JclBase.h"
#include "controls/JclCompression.h"
#include "controls/JclFileUtils.h"
#include "controls/JclGraphUtils.h"
#include "controls/JclGraphics.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclStreams.h"
#include "controls/JclUnicode.h"
#include "controls/JclUnitVersioning.h"
#include "controls/JclStrings.h"
#include "controls/JclSynch.h"
#include "controls/JclSysInfo.h"
#include "controls/JclSysUtils.h"
#include "controls/JvButtonGlyph.h"
#include "controls/JvCaret.h"
#include "controls/JvCombobox.h"
#include "controls/JvDataProvider.h"
#include "controls/JvDataSourceIntf.h"
#include "controls/JvEdit.h"
#include "controls/JvFixedEditPopUp.h"
#include "controls/JvLibUtils.h"
#include "controls/JvProgressBar.h"
#include "controls/JvSpeedButton.h"
#include "controls/JvStatusBar.h"
#include "controls/JvSupportUtils.h"
#include "controls/JvThemes.h"
#include "controls/JvValidateEdit.h"
#include "controls/JvXPButtons.h"
#include "controls/JvXPCore.h"
#include "controls/JvXPProgressBar.h"
#include "controls/JvgSpeedButton.h"
#include "controls/JvgUtils.h"
#include "controls/XPGraphUtil.h"
#include "controls/xpPanel.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/SharedMemory.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "tests/fuzz/support/FuzzStart.h"
#include "tests/controls/DataProviderStub.h"
#include "tests/fuzz/support/ApiInput.h"

namespace fuzz {

using namespace controls;
using rtl::Integer;

namespace {

struct TWorld;
// The world of the input being run. ApiControls points it at its local world before the form is
// made and sets it back to null before the world is torn down. Every hostile answer tests it
// first, so an event fired while FreeAll frees things reads no input and frees nothing twice.
TWorld* gWorld = nullptr;

// ------------------------------------------------------------ the provider

using TFuzzProvider = testsupport::TDataProviderStub;

// An item that asks the world when its visibility is asked (a request for
// data behind which the hostile world may change the list being walked).
class TFuzzItem : public TJvBaseDataItem, public IJvDataItemState {
  // The item carries its visibility answer itself instead of through an extension object, so it
  // needs its own class entry here and the matching RTL_IMPLEMENT_CLASS line at the end.
  RTL_DECLARE_CLASS(TFuzzItem, TJvBaseDataItem)
 public:
  using TJvBaseDataItem::TJvBaseDataItem;
  Byte ItemVisible() override;

 protected:
  // The state interface is tried first and the inherited lookup runs just when that fails. Without
  // the first half a query for IJvDataItemState would pass this class by and ItemVisible would not
  // be reached that way.
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::GetInterfaces<IJvDataItemState>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
  }
};

// A data source of a few fields whose every answer may first run the
// hostile world.
class TFuzzSource : public rtl::TInterfacedObject, public IJvDataSource, public IJvDataSourceConnectorHandler {
  RTL_DECLARE_CLASS(TFuzzSource, rtl::TInterfacedObject)
 public:
  // Both interfaces are offered from one object, so a connector that is handed the IJvDataSource
  // side can ask for the connector handler side and be entered in Connectors.
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<IJvDataSource, IJvDataSourceConnectorHandler>(this, IID, Obj)) return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  void BeginEdit() override;
  bool IsConnected() override;
  void* FieldByName(const std::string& Name) override;
  bool FieldIsNull(void* Field) override;
  bool FieldCanModify(void* Field) override;
  rtl::Variant GetFieldValue(void* Field) override;
  void SetFieldValue(void* Field, const rtl::Variant& V) override;
  std::string GetFieldText(void* Field) override;
  void SetFieldText(void* Field, const std::string& T) override;
  // The pointer is kept without owning the connector, which has to take itself out before it goes.
  // The list does not look for duplicates on entry, but std::erase in RemoveConnector drops every
  // equal pointer: added twice and removed once, a connector is gone.
  void AddConnector(TJvDataConnector* C) override { Connectors.push_back(C); }
  void RemoveConnector(TJvDataConnector* C) override { std::erase(Connectors, C); }
  // Sends one notification to the connectors that were listed when it began. A connector added by
  // a handler meanwhile is not told this time, as the loop walks a copy.
  void Notify(rtl::Cardinal Id) {
    for (TJvDataConnector* c : std::vector(Connectors)) {
      // A dispatch may run a handler that detaches or frees other connectors. Those are gone from
      // the live list though still in the copy, so each pointer is looked up again before it is
      // used; without this a freed connector would be sent a message.
      if (std::find(Connectors.begin(), Connectors.end(), c) == Connectors.end()) continue;
      // The message is built anew for each connector, so a result written into it by one is not
      // seen by the next.
      rtl::TMessage m{Id, 0, 0, 0};
      c->Dispatch(m);
    }
  }
  // The storage behind the field handles: FieldByName gives out addresses inside this array as
  // void pointers and the other field methods cast them back to std::string. The starting values
  // are a number, a text that counts as null, and a text that is no number.
  std::string Values[3] = {"256", "", "x"};
  std::vector<TJvDataConnector*> Connectors;
};

// The object the hostile handlers are bound to: every event of every kind
// lands in Fired, which asks the world what to do.
class TEvents : public rtl::TObject {
 public:
  // A template over the arguments after the sender, so one function serves notify, mouse and key
  // events alike. Those arguments are dropped; the sender is kept because a handler may be told to
  // free it.
  template <class... Args>
  void Fired(rtl::TObject* Sender, Args...);
  template <class... Args>
  void FiredNoSender(Args...) {
    Fired(nullptr);
  }
  // Makes a handler of the asked event type. The null pointer carries just the type: Bind deduces
  // the argument list from it and picks the Fired instance with that list, and the pointer is not
  // read. An event type that is no rtl::TMethod starting with a TObject pointer does not compile
  // here.
  template <class Event>
  Event Handler() {
    return Bind(static_cast<Event*>(nullptr));
  }
  // The consumer's events name their sender as TJvDataConsumer, which Bind cannot match, so they
  // get a function of their own. The sender is passed on, which lets hFreeSender free the consumer
  // in the middle of its own notification.
  void Consumer(TJvDataConsumer* Sender, TJvConsumerChangeReason) { Fired(Sender); }
  // A provider change names interfaces and no object, so null goes on as the sender; hFreeSender
  // then does nothing, while the other choices still work.
  void ProviderChange(IJvDataProvider*, TJvProviderChangeReason, rtl::IInterface*) { Fired(nullptr); }

 private:
  // Deduces the arguments from the unnamed parameter's type and pairs this object with the fitting
  // Fired. The result holds a plain pointer to the TEvents object, so the controls bound to it
  // have to be freed before the world that contains it.
  template <class... Args>
  rtl::TMethod<rtl::TObject*, Args...> Bind(rtl::TMethod<rtl::TObject*, Args...>*) {
    return {this, &TEvents::template Fired<Args...>};
  }
};

// ------------------------------------------------------------------ world

constexpr int kControls = 6, kConsumers = 3, kEdits = 2;

// The order is that of the makers array in Control.Create, which is indexed by a pick below
// ckCount. A kind added here needs its maker at the same place there, or the pick reads past the
// array or makes another kind.
enum TControlKind : uint8_t {
  ckEdit,
  ckValidateEdit,
  ckSpeedButton,
  ckJvgSpeedButton,
  ckXPButton,
  ckPanel,
  ckProgressBar,
  ckStatusBar,
  ckComboBox,
  ckCount
};

// What one input has made so far. Objects that handlers may free are kept as a plain pointer with
// a watch beside it: the pointer may be stale, so the watch is asked before it is used. Counted
// objects sit in IPtr members instead. FreeAll has to run before the world ends, since the plain
// pointers are not freed by a destructor.
struct TWorld {
  // Shared by the step loop, the entries and the hostile answers. A handler run in the middle of a
  // step therefore reads the next bytes, and what the rest of the step reads shifts with it.
  TApiInput& In;
  TEvents Events;
  gui::TForm* Form = nullptr;
  rtl::TObjectWatch FormAlive;
  gui::TControl* Controls[kControls]{};
  rtl::TObjectWatch ControlAlive[kControls];
  // The provider's world.
  IPtr<TFuzzProvider> Provider;
  // A plain pointer to the list that Provider->Top holds by reference. It is set with the provider
  // in Provider.Create and cleared in FreeAll, so a null Top also means that there is no provider
  // yet.
  TJvDataItemsList* Top = nullptr;
  TJvDataContexts* Contexts = nullptr;  // held by the provider
  // References that let a sub-list outlive the item it hangs from, so that Items.KeptList can ask
  // a list whose parent is gone. The entries that add to it stop at four.
  std::vector<IPtr<IJvDataItems>> KeptLists;  // lists someone holds besides their parent
  TJvDataConsumer* Consumers[kConsumers]{};
  rtl::TObjectWatch ConsumerAlive[kConsumers];
  // Made the first time Connector.SetDataSource runs and held until FreeAll, even while no
  // connector uses it. This keeps the field handles, which point into it, valid through a step.
  IPtr<TFuzzSource> Source;
  // Owned by the world and by none of the lists that refer to it. List.Images may free it while
  // they still do, and a later entry may then make another.
  gui::TImageList* ImageList = nullptr;  // referenced by the lists' image extensions
  rtl::TObjectWatch ImageListAlive;
  // A button glyph the program draws with (its OnChange is hostile).
  TJvxButtonGlyph* Glyph = nullptr;
  rtl::TObjectWatch GlyphAlive;
  // A style manager the XP controls may follow (its OnThemeChanged is hostile).
  TJvXPStyleManager* StyleManager = nullptr;
  rtl::TObjectWatch StyleManagerAlive;
  // How deep hostile calls are nested. Hostile and the version provider share it and return at
  // once when it is above 3, so handlers that set off each other's events come to an end.
  int Depth = 0;
  explicit TWorld(TApiInput& Input) : In(Input) {}

  // Picks a slot and answers its control, or null when the slot is empty or its control was freed.
  // Slot is written in both cases: Control.Create uses the null answer to find a free slot and
  // then fills the one reported.
  gui::TControl* Control(int* Slot = nullptr) {
    const int i = int(In.Pick(kControls));
    if (Slot) *Slot = i;
    return ControlAlive[i].Alive() ? Controls[i] : nullptr;
  }
  // Picks a slot again on each call, so two calls in one entry may name different controls. A
  // control of another kind gives null, as an empty slot does, and the entries then do nothing.
  template <class T>
  T* ControlOf() {
    return dynamic_cast<T*>(Control());
  }
  TJvDataConsumer* Consumer() {
    const int i = int(In.Pick(kConsumers));
    return ConsumerAlive[i].Alive() ? Consumers[i] : nullptr;
  }
  TJvCustomEdit* Edit() { return ControlOf<TJvCustomEdit>(); }

  // Every item of the provider's tree, depth first.
  void Walk(IJvDataItems* List, std::vector<IPtr<IJvDataItem>>& Out, int Depth = 0) {
    // Depth here is the level of the walk and hides the member of that name. The top list is level
    // 0 and lists at level 8 are still walked, so items below nine levels of lists are left out of
    // picks and checks.
    if (!List || Depth > 8) return;
    const Integer n = List->ItemCount();
    for (Integer i = 0; i < n; ++i) {
      IPtr<IJvDataItem> item = List->ItemAt(i);
      CheckInvariant(item.Get() != nullptr, "a list holds no item at an index below its count");
      Out.push_back(item);
      IPtr<IJvDataItems> sub;
      // A sub-list is found by asking the item for the list interface. The item is put in Out
      // before its children, and Out holds references, so what was collected stays valid while the
      // walk goes on.
      if (rtl::Supports(item, sub)) Walk(sub.Get(), Out, Depth + 1);
    }
  }
  // An item of the tree, or none. A plain pointer: a reference held across
  // a call that may free the item (its list does not count its items)
  // would be released after the item is gone.
  IJvDataItem* AnyItem() {
    // The references gathered here end with the function, and the returned pointer lives on
    // through its list alone. Nothing that runs handlers may come between taking it and using it.
    // An empty tree gives null without reading a pick.
    std::vector<IPtr<IJvDataItem>> all;
    if (Top) Walk(Top, all);
    if (all.empty()) return nullptr;
    return all[In.Pick(uint32_t(all.size()))].Get();
  }
  // The list of an item (or the top list), as the concrete list class.
  TJvDataItemsList* AnyList() {
    // Half of the calls take the top list outright. The rest take the list below a picked item, or
    // the top list again when there is no item or the item has no list. Null comes back without a
    // provider, or if the list is not of the concrete class.
    if (!Top) return nullptr;
    if (In.Bool()) return Top;
    IJvDataItem* item = AnyItem();
    IPtr<IJvDataItems> sub;
    if (!item || !rtl::Supports(item, sub)) return Top;
    return dynamic_cast<TJvDataItemsList*>(sub->Implementor());
  }
  IPtr<IJvDataItemsEditing> Editing(TJvDataItemsList* List) {
    IPtr<IJvDataItemsEditing> edit;
    // A list can be edited only through an extension. One that has none gets it here: the
    // management object is made with the list as its owner and not kept in a variable, and the
    // second query finds it through the list. A null list gives an empty reference.
    if (List && !rtl::Supports(static_cast<IJvDataItems*>(List), edit)) {
      rtl::Create<TJvBaseDataItemsListManagement>(List);
      rtl::Supports(static_cast<IJvDataItems*>(List), edit);
    }
    return edit;
  }

  void Hostile(rtl::TObject* Sender);
  // Frees the control through its own slot. None of the hostile choices makes a control, so the
  // slot cannot have been filled anew by a handler while Free ran, and clearing it afterwards
  // loses nothing.
  void FreeControl(int Slot) {
    if (!ControlAlive[Slot].Alive()) return;
    Controls[Slot]->Free();
    Controls[Slot] = nullptr;
  }
  // Frees whatever the input left. It expects gWorld to be null already, so the events that
  // freeing sets off find no world and cannot change the slots being walked.
  void FreeAll() {
    for (int i = 0; i < kControls; ++i) FreeControl(i);
    for (int i = 0; i < kConsumers; ++i)
      if (ConsumerAlive[i].Alive()) Consumers[i]->Free();
    // The controls were made with the form as owner and go before it. The consumers have no owner,
    // so freeing the form would not take them along.
    if (FormAlive.Alive()) Form->Free();
    if (GlyphAlive.Alive()) Glyph->Free();
    if (StyleManagerAlive.Alive()) StyleManager->Free();
    if (ImageListAlive.Alive()) ImageList->Free();
    // The kept references are dropped while the provider is still held, so a list that goes away
    // here can still reach it.
    KeptLists.clear();
    if (Provider) {
      Provider->Top.Reset();  // the list holds the provider: break the cycle
      Provider->Contexts.Reset();
      Provider->Listeners.clear();
    }
    Provider.Reset();
    Top = nullptr;
    Contexts = nullptr;
    Source.Reset();
    // Serves messages posted while things were freed. Left in the queue, they would be handled
    // during the next input and make its result depend on this one.
    if (gui::Application) gui::Application->ProcessMessages();
  }
};

// What a hostile handler does, chosen by the input when it is called.
enum THostility : uint8_t {
  // The choice is a pick below hCount, so adding or moving a value changes what the bytes of saved
  // inputs mean. hNothing has no case of its own and ends in the default branch.
  hNothing,
  hFreeSender,
  hFreeSibling,
  hFreeForm,
  hDeleteItem,
  hClearList,
  hSelectItem,
  hReloadViews,
  hSetProperty,
  hCaptureMouse,
  hProcessMessages,
  hDetachSource,
  hRaise,
  hCount
};

// Does one thing the input chooses, from inside whatever library call raised the event. When it
// returns, the sender, the form, the items in hand or the data source may be gone, which is the
// state the calling library code has to cope with.
void TWorld::Hostile(rtl::TObject* Sender) {
  if (Depth > 3) return;
  const TDeeper deeper(Depth);
  const THostility what = THostility(In.Pick(hCount));
  switch (what) {
    case hFreeSender:
      if (!Sender) break;
      // The sender is compared with the live slots instead of being freed directly, so the slot is
      // cleared along with it. A sender the world does not hold matches nothing and is left alone.
      for (int i = 0; i < kControls; ++i)
        if (ControlAlive[i].Alive() && Controls[i] == Sender) return FreeControl(i);
      for (int i = 0; i < kConsumers; ++i)
        if (ConsumerAlive[i].Alive() && Consumers[i] == Sender) return Consumers[i]->Free();
      if (GlyphAlive.Alive() && Sender == Glyph) return Glyph->Free();
      if (StyleManagerAlive.Alive() && Sender == StyleManager) return StyleManager->Free();
      break;
    case hFreeSibling: {
      int slot;
      // The picked control may be the sender itself or its parent. slot is read only if Control
      // gave a control, and by then it has been written.
      if (Control(&slot)) FreeControl(slot);
      break;
    }
    case hFreeForm:
      // A second bit is asked because this choice is costly: the form takes the controls it owns
      // along, no entry makes another form, and Control.Create does nothing for the rest of the
      // input.
      if (In.Bool() && FormAlive.Alive()) Form->Free();
      break;
    case hDeleteItem: {
      TJvDataItemsList* list = AnyList();
      // The index is 0 to 4 and is not compared with the count, so on a short list it may lie past
      // the end, and the list has to answer that itself.
      if (IPtr<IJvDataItemsEditing> edit = Editing(list)) edit->DeleteItem(In.Small(4));
      break;
    }
    case hClearList: {
      TJvDataItemsList* list = AnyList();
      if (IPtr<IJvDataItemsEditing> edit = Editing(list)) edit->ClearItems();
      break;
    }
    case hSelectItem:
      if (TJvDataConsumer* c = Consumer())
        if (auto* select = c->FindExtension<TJvDataConsumerItemSelect>()) select->SelectItem(AnyItem());
      break;
    case hReloadViews:
      if (TJvDataConsumer* c = Consumer())
        if (auto* view = c->FindExtension<TJvDataConsumerViewList>()) view->Reload();
      break;
    case hSetProperty:
      if (gui::TControl* c = Control()) {
        switch (In.Pick(4)) {
          case 0: c->SetEnabled(In.Bool()); break;
          case 1: {
            const bool visible = In.Bool();
            c->SetVisible(visible);
            break;
          }
          case 2: c->SetBounds(In.Small(200), In.Small(150), In.Small(120), In.Small(60)); break;
          case 3: c->SetText(In.Text()); break;
        }
      }
      break;
    case hCaptureMouse:
      if (auto* c = dynamic_cast<gui::TWinControl*>(Control()))
        if (c->HandleAllocated()) win::SetCapture(c->Handle());
      break;
    case hProcessMessages:
      // Runs a message loop inside a handler, so posted messages, paints and mouse input arrive
      // while the outer call is unfinished.
      if (gui::Application) gui::Application->ProcessMessages();
      break;
    case hDetachSource:
      // Takes the edit's connector off its source, possibly while TFuzzSource::Notify is going
      // through the connectors; this is the case for which Notify works on a copy.
      if (TJvCustomEdit* e = Edit()) e->DataConnector()->SetDataSource(nullptr);
      break;
    case hRaise:
      // An error of the library's own type, so it passes as one that may come out of a step. What
      // is tested is that the code it travels through leaves its objects consistent.
      throw EJvLibException("raised by a handler");
    default:
      break;
  }
}

// Defined after TWorld because it needs the full type. With no world set it does nothing, which
// keeps events quiet during teardown.
template <class... Args>
void TEvents::Fired(rtl::TObject* Sender, Args...) {
  if (gWorld) gWorld->Hostile(Sender);
}

Byte TFuzzItem::ItemVisible() {
  // Bytes below 16, one value in sixteen, run the world first. That may delete this very item, so
  // the answer afterwards is taken from gWorld and no member of the item is touched.
  if (gWorld && gWorld->In.Byte() < 16) gWorld->Hostile(nullptr);
  // A fresh answer of 0, 1 or 2 on each call: the same item may be visible at one question and
  // hidden at the next, and a list walked twice need not look the same.
  return gWorld ? Byte(gWorld->In.Small(2)) : kVisibilityUndecided;
}

// The source's answers: a field is one of three values by its name's
// first letter; any answer may run the world first.
void Maybe() {
  // 24 of the 256 byte values, about one in eleven, run the world before the source answers. The
  // source itself survives this, because the world's reference to it is held until FreeAll.
  if (gWorld && gWorld->In.Byte() < 24) gWorld->Hostile(nullptr);
}
void TFuzzSource::BeginEdit() { Maybe(); }
// Says no for bytes below 16, so the connection may seem to drop between two questions of one
// operation. It runs no handler.
bool TFuzzSource::IsConnected() { return gWorld ? gWorld->In.Byte() >= 16 : true; }
void* TFuzzSource::FieldByName(const std::string& Name) {
  Maybe();
  if (Name.empty()) return nullptr;
  // The first character modulo 3 picks the field: 'A' is 65 and gives Values[2], 'B' gives
  // Values[0], 'C' gives Values[1]. The cast to Byte comes first because a character above 127 may
  // be negative as char and would turn into a huge index.
  return &Values[size_t(Byte(Name[0])) % 3];
}
// Null is either no field at all, which is what an empty name gives, or an empty text. Values[1]
// therefore starts out as null until something is written to it.
bool TFuzzSource::FieldIsNull(void* F) { return !F || static_cast<std::string*>(F)->empty(); }
bool TFuzzSource::FieldCanModify(void*) { return gWorld ? gWorld->In.Bool() : true; }
rtl::Variant TFuzzSource::GetFieldValue(void* F) {
  Maybe();
  // Without a field the answer is an empty string and not a null variant, so a caller that skipped
  // FieldIsNull gets a text to convert.
  return rtl::Variant(F ? *static_cast<std::string*>(F) : std::string());
}
void TFuzzSource::SetFieldValue(void* F, const rtl::Variant& V) {
  // The world runs before the write, so a handler that reads or writes the same field is overruled
  // by the value stored here. F stays valid meanwhile, since it points into the source.
  Maybe();
  if (F) *static_cast<std::string*>(F) = V.AsString();
}
std::string TFuzzSource::GetFieldText(void* F) {
  Maybe();
  return F ? *static_cast<std::string*>(F) : std::string();
}
void TFuzzSource::SetFieldText(void* F, const std::string& T) {
  Maybe();
  if (F) *static_cast<std::string*>(F) = T;
}

// ------------------------------------------------------------ invariants

// Paints a control's window twice into a bitmap and compares.
void CheckPaintsTwiceAlike(gui::TControl* C) {
  // Controls without a window, or whose window is hidden, not yet made or empty, are passed over.
  // The limit of 500 a side keeps one shot to at most 500 * 500 * 4 = 1,000,000 bytes.
  auto* w = dynamic_cast<gui::TWinControl*>(C);
  if (!w || !w->HandleAllocated() || !w->Visible() || C->Width() <= 0 || C->Height() <= 0 || C->Width() > 500 ||
      C->Height() > 500)
    return;
  std::vector<uint32_t> shots[2];
  for (auto& shot : shots) {
    win::BITMAPINFO info{};
    info.bmiHeader.biWidth = C->Width();
    info.bmiHeader.biHeight = -C->Height();
    // With 32 bits a pixel a row is width * 4 bytes and needs no padding, so width * height words
    // are exactly the bitmap. The negative height above puts the top row first.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HBITMAP bmp = win::CreateDIBSection(dc, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    win::HGDIOBJ old = win::SelectObject(dc, bmp);
    // Painting may run handlers, and these may free the control. Its size is therefore read again
    // for the copy only after the watch was asked.
    const rtl::TObjectWatch alive(C);
    // The window paints into the memory context instead of the screen, background included. Pixels
    // left unpainted keep the bitmap's start value and would be equal in both shots.
    win::SendMessageA(w->Handle(), win::WM_PRINTCLIENT, win::WPARAM(dc), win::PRF_CLIENT | win::PRF_ERASEBKGND);
    if (alive.Alive() && bits) {
      const auto* p = static_cast<const uint32_t*>(bits);
      shot.assign(p, p + size_t(C->Width()) * size_t(C->Height()));
    }
    // The old bitmap goes back into the context first, because a bitmap that is still selected
    // cannot be deleted. This is done before the test for a freed control, so the early return
    // leaves no drawing objects behind.
    win::SelectObject(dc, old);
    win::DeleteObject(bmp);
    win::DeleteDC(dc);
    if (!alive.Alive()) return;
  }
  // If no bitmap memory could be had, both shots are empty and count as equal. A difference means
  // that painting changed something it should merely show, or drew from memory nobody had set.
  CheckInvariant(shots[0] == shots[1], "painting twice gave other pixels");
}

// Runs once after the last step. The items are gathered first and held by reference, so the later
// comparisons by address are with items that still exist.
void CheckInvariants(TWorld& W) {
  std::vector<IPtr<IJvDataItem>> all;
  if (W.Top) W.Walk(W.Top, all);
  for (const auto& item : all) {
    // Each item's list names it at its position.
    IPtr<IJvDataItems> list = item->OwnerList();
    CheckInvariant(list.Get() != nullptr, "an item of a list has no list");
    const Integer at = item->PositionInList();
    // The position is tested for being below zero first, so ItemAt is not asked for an index of
    // -1. The check goes both ways: the item knows its index, and the list has this same item
    // there.
    CheckInvariant(at >= 0 && list->ItemAt(at).Get() == item.Get(), "an item's position is not where its list has it");
  }
  for (int i = 0; i < kConsumers; ++i) {
    if (!W.ConsumerAlive[i].Alive()) continue;
    TJvDataConsumer* c = W.Consumers[i];
    // No selection passes. A held selection is looked up by address among the items of the tree,
    // so an item that was deleted while the consumer kept its reference is found out here even
    // though its memory is still valid.
    if (auto* select = c->FindExtension<TJvDataConsumerItemSelect>())
      if (IPtr<IJvDataItem> item = select->SelectedItem())
        CheckInvariant(std::any_of(all.begin(), all.end(), [&](const auto& x) { return x.Get() == item.Get(); }),
              "a selection holds an item the provider no longer has");
    if (auto* view = c->FindExtension<TJvDataConsumerViewList>())
      for (Integer r = 0; r < view->RowCount(); ++r) {
        // A row may answer with no item, which passes; a row that does name one has to name an
        // item from the tree. The row count is asked again on each round.
        IPtr<IJvDataItem> item = view->RowItem(r);
        CheckInvariant(!item || std::any_of(all.begin(), all.end(), [&](const auto& x) { return x.Get() == item.Get(); }),
              "a view row names an item the provider does not have");
      }
  }
  if (W.FormAlive.Alive()) {
    for (Integer i = 0; i < W.Form->ControlCount(); ++i) {
      gui::TControl* child = W.Form->Controls(i);
      CheckInvariant(child && rtl::TObjectWatch(child).Alive(), "a form lists a freed control");
    }
    // Painting can run handlers, so each watch is asked right before its control is used, and the
    // form's watch once more after the loop.
    for (int i = 0; i < kControls; ++i)
      if (W.ControlAlive[i].Alive()) CheckPaintsTwiceAlike(W.Controls[i]);
    if (W.FormAlive.Alive()) CheckPaintsTwiceAlike(W.Form);
  }
}

// ---------------------------------------------------------------- table

// FUZZ_TRACE_ENTRIES set: each entry's byte position goes to stderr
// ("entry-at <n>"), so that a corpus can be rewritten for a longer table
// (tests/fuzz/api-imaging/retable_corpus.py).
const bool gTraceEntries = std::getenv("FUZZ_TRACE_ENTRIES") != nullptr;

// One routine of the table. Body is a plain function pointer, so the lambdas capture nothing and
// reach their objects through the world passed in; nothing of one step stays in the entry for the
// next.
struct TEntry {
  const char* Name;
  void (*Body)(TWorld&);
  void Run(TWorld& W) const {
    // The byte that chose the entry has been read by now, so its own position is one before the
    // current one.
    if (gTraceEntries) std::fprintf(stderr, "entry-at %zu\n", W.In.Position() - 1);
    Body(W);
  }
};

// Gives the constructors of different control classes one signature, so that Control.Create can
// keep them in an array. The owner frees what is made here unless a slot does so earlier.
template <class T>
gui::TControl* Make(rtl::TComponent* Owner) {
  return rtl::Create<T>(Owner);
}

// Binds the events shared by all controls, then those of each kind the control turns out to be.
// The handlers point at the world's Events member. Control.Create calls this before it sets bounds
// or parent, so that those already raise events.
void BindEvents(TWorld& W, gui::TControl* C) {
  TEvents& e = W.Events;
  C->SetOnClick(e.Handler<rtl::TNotifyEvent>());
  C->SetOnDblClick(e.Handler<rtl::TNotifyEvent>());
  C->SetOnMouseDown(e.Handler<gui::TMouseEvent>());
  C->SetOnMouseUp(e.Handler<gui::TMouseEvent>());
  C->SetOnMouseMove(e.Handler<gui::TMouseMoveEvent>());
  C->SetOnMouseEnter(e.Handler<rtl::TNotifyEvent>());
  C->SetOnMouseLeave(e.Handler<rtl::TNotifyEvent>());
  C->SetOnResize(e.Handler<rtl::TNotifyEvent>());
  if (auto* w = dynamic_cast<gui::TWinControl*>(C)) {
    w->SetOnEnter(e.Handler<rtl::TNotifyEvent>());
    w->SetOnExit(e.Handler<rtl::TNotifyEvent>());
    w->SetOnKeyDown(e.Handler<gui::TKeyEvent>());
    w->SetOnKeyPress(e.Handler<gui::TKeyPressEvent>());
  }
  if (auto* edit = dynamic_cast<gui::TCustomEdit*>(C)) edit->SetOnChange(e.Handler<rtl::TNotifyEvent>());
  if (auto* v = dynamic_cast<TJvValidateEdit*>(C)) {
    v->OnValueChanged = e.Handler<rtl::TNotifyEvent>();
  }
  if (auto* p = dynamic_cast<TxpPanel*>(C)) {
    p->SetOnTitleClick(e.Handler<rtl::TNotifyEvent>());
    p->SetOnTitleDblClick(e.Handler<rtl::TNotifyEvent>());
    p->SetOnTitleMouseDown(e.Handler<gui::TMouseEvent>());
    p->SetOnTitleMouseUp(e.Handler<gui::TMouseEvent>());
    p->SetOnTitleMouseEnter(e.Handler<rtl::TNotifyEvent>());
    p->SetOnTitleMouseExit(e.Handler<rtl::TNotifyEvent>());
    p->SetOnMouseEnter(e.Handler<rtl::TNotifyEvent>());
    p->SetOnMouseExit(e.Handler<rtl::TNotifyEvent>());
    p->SetAfterClose(e.Handler<rtl::TNotifyEvent>());
    p->SetAfterMove(e.Handler<rtl::TNotifyEvent>());
    p->SetBeforeMove(e.Handler<rtl::TNotifyEvent>());
  }
  if (auto* b = dynamic_cast<TJvBaseProgressBar*>(C)) b->SetOnChange(e.Handler<rtl::TNotifyEvent>());
  if (auto* combo = dynamic_cast<TJvComboBox*>(C)) combo->SetOnChange(e.Handler<rtl::TNotifyEvent>());
}

// Both sides of each change are bound, so the world can act while the old state still holds as
// well as after the new one is in place. The pairs are written out since these signatures do not
// fit TEvents::Handler.
void BindConsumer(TWorld& W, TJvDataConsumer* C) {
  C->BeforeConsumerChange = {&W.Events, &TEvents::Consumer};
  C->AfterConsumerChange = {&W.Events, &TEvents::Consumer};
  C->BeforeProviderChange = {&W.Events, &TEvents::ProviderChange};
  C->AfterProviderChange = {&W.Events, &TEvents::ProviderChange};
}

// A bitmap of up to Max by Max pixels from the input: a pixel format, a
// fill and a few pixels of their own (the caller owns it).
gui::TBitmap* InputBitmap(TWorld& W, int Max) {
  auto* b = rtl::Create<gui::TBitmap>();
  static const gui::TPixelFormat formats[] = {gui::pfDevice, gui::pf1bit, gui::pf4bit, gui::pf8bit,
                                              gui::pf15bit,  gui::pf16bit, gui::pf24bit, gui::pf32bit};
  // Either side may come out as 0. Such a bitmap still gets its pixel format and is handed on, so
  // callers meet empty images too; filling and single pixels are left out for it.
  b->SetSize(W.In.Small(Max), W.In.Small(Max));
  b->SetPixelFormat(formats[W.In.Pick(std::size(formats))]);
  if (b->Width() > 0 && b->Height() > 0) {
    b->Canvas()->Brush()->SetColor(gui::TColor(W.In.U32() & 0xFFFFFF));
    b->Canvas()->FillRect(gui::TRect{0, 0, b->Width(), b->Height()});
    // The positions run up to Max and not to the bitmap's own size: with Max 40 and a bitmap 10
    // wide, a pixel at 30 is asked for outside it.
    for (int i = W.In.Small(4); i > 0; --i)
      b->Canvas()->SetPixels(W.In.Small(Max), W.In.Small(Max), gui::TColor(W.In.U32() & 0xFFFFFF));
  }
  return b;
}

// A colour: plain, a system colour, none or default.
gui::TColor InputColor(TWorld& W) {
  // Two of the four picks end in the default branch, so half of the colours are plain ones.
  // Masking to 24 bits keeps the top byte zero, so a plain colour is not taken for a system
  // colour.
  switch (W.In.Pick(4)) {
    case 0: return gui::TColor(gui::clSystemColor | W.In.Small(30));
    case 1: return W.In.Bool() ? gui::clNone : gui::clDefault;
    default: return gui::TColor(W.In.U32() & 0xFFFFFF);
  }
}

// A rectangle near a 64 by 48 target, or one of the edges.
gui::TRect InputRect(TWorld& W) {
  // Half of the rectangles are four unbounded numbers, with right possibly left of left. The
  // others start at -8 and may reach 72 by 56, so they cross the edges of a 64 by 48 target or lie
  // inside it; they can be empty or turned round as well.
  if (W.In.Bool()) return gui::TRect{W.In.Int(), W.In.Int(), W.In.Int(), W.In.Int()};
  return gui::TRect{W.In.Small(64) - 8, W.In.Small(48) - 8, W.In.Small(72), W.In.Small(56)};
}

// A version registry's client that the input turns against it: told a
// module's records go, it may take them out again, add a record, or run
// the hostile world.
class TFuzzVersionProvider : public TCustomUnitVersioningProvider {
  RTL_DECLARE_CLASS(TFuzzVersionProvider, TCustomUnitVersioningProvider)
 public:
  // A plain pointer back to the registry that holds this provider. The entry sets it before
  // registering and clears it before the registry goes, and while it is null the provider does no
  // more than its base class.
  TUnitVersioning* Registry = nullptr;
  void ReleaseModuleVersionInfo(win::HINSTANCE Module) override;
};

// Made-up handles, distinct and not null: 0 gives 0x10000, 1 gives 0x11000, 2 gives 0x12000. The
// callers pick from three, so records and removals often meet in the same module.
win::HINSTANCE FakeModule(uint32_t I) { return reinterpret_cast<win::HINSTANCE>(uintptr_t(0x10000) + I * 0x1000); }

void TFuzzVersionProvider::ReleaseModuleVersionInfo(win::HINSTANCE Module) {
  TCustomUnitVersioningProvider::ReleaseModuleVersionInfo(Module);
  // Case 0 below removes a module from within the removal of one and so leads back into this
  // method. The depth shared with Hostile ends that.
  if (!gWorld || !Registry || gWorld->Depth > 3) return;
  const TDeeper deeper(gWorld->Depth);
  switch (gWorld->In.Pick(4)) {
    // Half of the time this is the module whose release is being announced, so the registry is
    // asked to take out an entry it is already taking out.
    case 0: Registry->RemoveModule(gWorld->In.Bool() ? Module : FakeModule(gWorld->In.Pick(3))); break;
    case 1:
      // Adding a record during a release may bring the module back, or lengthen the list of
      // modules that the registry is in the middle of going through.
      Registry->AddRecord(gWorld->In.Bool() ? Module : FakeModule(gWorld->In.Pick(3)),
                          SupportUnitRevisions[gWorld->In.Pick(uint32_t(SupportUnitRevisionCount))]);
      break;
    case 2: gWorld->Hostile(nullptr); break;
    default: break;
  }
}

// A processor whose every answer comes from the input.
bool InputCpuidAvailable() { return !gWorld || gWorld->In.Byte() >= 8; }
// The requested leaf is ignored and the registers are new on each call, so two questions may
// contradict each other. Half of the values are at most 255, which gives counts and sizes that
// look real; the others fill 32 bits. Without a world they are 0.
void InputCpuid(win::DWORD, win::DWORD, win::DWORD Registers[4]) {
  for (int i = 0; i < 4; ++i) Registers[i] = gWorld ? gWorld->In.Bool() ? gWorld->In.U32() : gWorld->In.Small(255) : 0;
}

// The routines an input can call, named so that a vocabulary can be made of them. Each body looks
// up what it needs and returns if that is missing, so any order of steps is valid. The place in
// the table is what an input's bytes refer to: inserting or moving an entry changes the meaning of
// saved inputs.
const TEntry kEntries[] = {
    // ---- the provider's items and lists
    {"Provider.Create", [](TWorld& W) {
       // One provider for an input: once made it stays until FreeAll, so Top is not replaced under
       // lists and consumers that refer to it.
       if (W.Provider) return;
       W.Provider = rtl::Create<TFuzzProvider>();
       W.Top = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(W.Provider.Get()));
       // The provider's reference is what keeps the new list alive; W.Top merely looks at it. As
       // the list refers back to the provider, the pair would keep itself alive if FreeAll did not
       // reset this.
       W.Provider->Top = static_cast<IJvDataItems*>(W.Top);
       W.Provider->Wanted = {&TJvDataConsumerItemSelect::StaticClass()};
     }},
    {"Provider.Destroying", [](TWorld& W) {
       // Announces the end of the provider while it goes on existing. Listeners have to let go of
       // it, and a later step may attach them to it again.
       if (W.Provider) W.Provider->BeforeChange(prcProviderDestroying, static_cast<IJvDataProvider*>(W.Provider.Get()));
     }},
    {"Provider.Announce", [](TWorld& W) {
       if (!W.Provider) return;
       // The reason and the item are picked independently, so a deletion may be announced for an
       // item that stays, or an insertion with no item. A before may come with no after.
       const auto reason = TJvProviderChangeReason(W.In.Pick(9));
       IJvDataItem* item = W.AnyItem();
       if (W.In.Bool()) W.Provider->BeforeChange(reason, item);
       else W.Provider->AfterChange(reason, item);
     }},
    {"Items.AddItem", [](TWorld& W) {
       TJvDataItemsList* list = W.AnyList();
       IPtr<IJvDataItemsEditing> edit = W.Editing(list);
       if (!edit) return;
       // Being made for the list does not put the item into it: until AddItem succeeds its
       // position is below zero, and nobody else would free it.
       TFuzzItem* item = rtl::Create<TFuzzItem>(static_cast<IJvDataItems*>(list));
       // Until its list holds it the item is the program's to free, also
       // when its text's announcement raises before it is added.
       const rtl::TObjectWatch alive(item);
       const auto freeUnheld = [&] {
         // The watch is asked first, because a handler may have cleared the list and the item with
         // it. A position of zero or more means the list holds the item, and freeing it here would
         // leave the list with a dead pointer.
         if (alive.Alive() && item->PositionInList() < 0) item->Free();
       };
       try {
         if (W.In.Bool()) rtl::Create<TJvDataItemTextImpl>(item)->SetText(W.In.Text());
         edit->AddItem(item);
       } catch (...) {
         freeUnheld();
         // The error is passed on after the clean-up, so the step ends with it just as if there
         // had been nothing to free.
         throw;
       }
       freeUnheld();  // a listener took the list away
     }},
    {"Items.AddForeignItem", [](TWorld& W) {
       // An item of one list handed to another: refused.
       TJvDataItemsList* a = W.AnyList();
       IJvDataItem* item = W.AnyItem();
       // The item may also come from the receiving list itself, so this covers adding an item a
       // second time as well. Without a list, or with an empty tree, nothing is called.
       if (IPtr<IJvDataItemsEditing> edit = W.Editing(a); edit && item) edit->AddItem(item);
     }},
    {"Items.DeleteItem", [](TWorld& W) {
       if (IPtr<IJvDataItemsEditing> edit = W.Editing(W.AnyList())) edit->DeleteItem(W.In.Int());
     }},
    {"Items.RemoveItem", [](TWorld& W) {
       TJvDataItemsList* list = W.AnyList();
       IPtr<IJvDataItem> item = W.AnyItem();
       if (IPtr<IJvDataItemsEditing> edit = W.Editing(list)) edit->RemoveItem(item);
       item.Detach();  // not removed: still its list's; removed: already dropped
     }},
    {"Items.ClearItems", [](TWorld& W) {
       if (IPtr<IJvDataItemsEditing> edit = W.Editing(W.AnyList())) edit->ClearItems();
     }},
    {"Items.SubList", [](TWorld& W) {
       IJvDataItem* item = W.AnyItem();
       IPtr<IJvDataItems> sub;
       // An item that already answers for a list keeps it. A new list attaches itself to the item
       // it is made for, so it need not be stored anywhere else.
       if (!item || rtl::Supports(item, sub)) return;
       auto* list = rtl::Create<TJvDataItemsList>(item);
       // The extra reference makes the list outlive its item if that is deleted. The limit of four
       // keeps an input from piling up lists.
       if (W.In.Bool() && W.KeptLists.size() < 4) W.KeptLists.emplace_back(static_cast<IJvDataItems*>(list));
     }},
    {"Items.KeepList", [](TWorld& W) {
       // Keeps a list while there is room, otherwise lets the oldest go: with four held, the next
       // run drops the first and leaves three. Dropping may be the last release of a list whose
       // item is long gone.
       if (TJvDataItemsList* list = W.AnyList(); list && W.KeptLists.size() < 4)
         W.KeptLists.emplace_back(static_cast<IJvDataItems*>(list));
       else if (!W.KeptLists.empty()) W.KeptLists.erase(W.KeptLists.begin());
     }},
    {"Items.KeptList", [](TWorld& W) {
       if (W.KeptLists.empty()) return;
       // The reference is copied out of the vector, so the list stays for the whole step. Its
       // parent item may have been deleted, in which case ParentItem has to answer none and not a
       // stale item.
       IPtr<IJvDataItems> list = W.KeptLists[W.In.Pick(uint32_t(W.KeptLists.size()))];
       if (IPtr<IJvDataItem> parent = list->ParentItem()) parent->ReadID();
       list->OwningProvider();
       for (Integer i = 0; i < list->ItemCount(); ++i) list->ItemAt(i)->ReadID();
     }},
    {"Items.Lookup", [](TWorld& W) {
       if (!W.Top) return;
       IJvDataItem* item = W.AnyItem();
       // Either an ID that is sure to exist or a text that mostly will not, so both the hit and
       // the miss are tried. The same text serves as a path and as an ID.
       const std::string id = item && W.In.Bool() ? item->ReadID() : W.In.Text();
       W.Top->ItemByPath(id);
       W.Top->FindID(id, W.In.Bool());
       std::vector<Integer> path;
       // Up to three indexes of any size, or none, which makes an empty path. A bad index is
       // reported as EListError; that is an expected answer, so it is caught here and does not end
       // the step as an error.
       for (int i = W.In.Small(3); i > 0; --i) path.push_back(W.In.Int());
       try {
         W.Top->ItemByIndexPath(path);
       } catch (const rtl::EListError&) {
       }
     }},
    {"Item.Routines", [](TWorld& W) {
       IJvDataItem* item = W.AnyItem();
       IJvDataItem* other = W.AnyItem();
       if (!item) return;
       item->PositionInList();
       item->IsAncestorOf(other, W.In.Bool());
       // These routines are not on the interface, so the object behind it is needed. An item of
       // another class skips them and still gets the text call that follows.
       if (auto* impl = dynamic_cast<TJvBaseDataItem*>(item->Implementor())) {
         impl->GetNamePath();
         impl->ContextTextsAreDefault();
         impl->RevertContextTexts();
         if (W.In.Bool()) impl->SetID(W.In.Text());
       }
       IPtr<IJvDataItemText> text;
       if (rtl::Supports(item, text)) text->SetText(W.In.Text());
     }},
    // ---- contexts
    {"Contexts.Add", [](TWorld& W) {
       if (!W.Provider) return;
       // The context list is made on the first use and belongs to the provider through the
       // reference stored in it. W.Contexts is a plain pointer, valid as long as the provider
       // keeps the list.
       if (!W.Contexts) {
         W.Contexts = rtl::Create<TJvDataContexts>(static_cast<IJvDataProvider*>(W.Provider.Get()), nullptr, nullptr);
         W.Provider->Contexts = static_cast<IJvDataContextList*>(W.Contexts);
       }
       TJvDataContexts* list = W.Contexts;
       // One of four names, A to D. With so few, names repeat, and Consumer.SetContext and the
       // renaming in Contexts.Resolve draw from the same four, so they often hit.
       const std::string name = std::string(1, char('A' + W.In.Small(3)));
       TJvBaseDataContext* context = W.In.Bool() ? static_cast<TJvBaseDataContext*>(rtl::Create<TJvDataContext>(list, name))
                                                 : rtl::Create<TJvManagedDataContext>(list, name);
       // Holds the context over AddContext. If the list refuses it, for instance for its name,
       // this reference is the last one and its release frees the context; if the list takes it,
       // the list's own reference remains.
       IPtr<IJvDataContext> hold = static_cast<IJvDataContext*>(context);
       list->AddContext(context);
     }},
    {"Contexts.Delete", [](TWorld& W) {
       if (W.Contexts) W.Contexts->DeleteContext(W.In.Int());
     }},
    {"Contexts.Resolve", [](TWorld& W) {
       if (W.Contexts) {
         W.Contexts->ResolveContext(W.In.Text());
         // The index may lie past the last context, which gives none. Renaming is asked for as an
         // interface of its own, since a context need not offer it, and the new name may be one
         // that another context already has.
         if (IPtr<IJvDataContext> c = W.Contexts->ContextAt(W.In.Small(3))) {
           IPtr<IJvDataContextRenaming> renaming;
           if (rtl::Supports(c, renaming)) renaming->Rename(std::string(1, char('A' + W.In.Small(3))));
         }
       }
     }},
    // ---- consumers
    {"Consumer.Create", [](TWorld& W) {
       const int slot = int(W.In.Pick(kConsumers));
       if (W.ConsumerAlive[slot].Alive()) return;
       std::vector<Integer> attributes;
       // The attribute decides whether the consumer has a view list. Without it FindExtension
       // finds none and the View entries do nothing for this consumer.
       if (W.In.Bool()) attributes.push_back(3);  // a view list
       auto* c = rtl::Create<TJvDataConsumer>(nullptr, attributes);
       W.Consumers[slot] = c;
       // The watch is set before the events are bound, so that the first event the consumer raises
       // can already find it as a live sender. It has no owner: a step, a handler or FreeAll frees
       // it.
       W.ConsumerAlive[slot] = rtl::TObjectWatch(c);
       BindConsumer(W, c);
     }},
    {"Consumer.Free", [](TWorld& W) {
       if (TJvDataConsumer* c = W.Consumer()) c->Free();
     }},
    {"Consumer.AssignProvider", [](TWorld& W) {
       // Without a provider W.Provider gives null, the same as the other choice, so both detach
       // the consumer. Changing providers drops the selection and rows that belong to the old one.
       if (TJvDataConsumer* c = W.Consumer()) c->AssignProvider(W.In.Bool() ? W.Provider.Get() : nullptr);
     }},
    {"Consumer.SetContext", [](TWorld& W) {
       if (TJvDataConsumer* c = W.Consumer()) c->SetContext(std::string(1, char('A' + W.In.Small(3))));
     }},
    {"Consumer.Select", [](TWorld& W) {
       TJvDataConsumer* c = W.Consumer();
       auto* select = c ? c->FindExtension<TJvDataConsumerItemSelect>() : nullptr;
       if (!select) return;
       IJvDataItem* item = W.AnyItem();
       const rtl::TObjectWatch alive(c);  // its handlers may free it
       // Selects by pointer or by ID. A null item passed to SelectItem asks for no selection,
       // while the ID route may also be given a text that matches no item.
       if (W.In.Bool()) select->SelectItem(item);
       else select->SetItem(item ? item->ReadID() : W.In.Text());
       if (alive.Alive()) select->Item();
     }},
    {"Consumer.ReportSelection", [](TWorld& W) {
       if (TJvDataConsumer* c = W.Consumer()) c->ReportSelection(W.AnyItem());
     }},
    {"View.Routines", [](TWorld& W) {
       TJvDataConsumer* c = W.Consumer();
       auto* view = c ? c->FindExtension<TJvDataConsumerViewList>() : nullptr;
       if (!view) return;
       // Any integer, so most rows are below zero or past the last one, and the view has to answer
       // for those as well. It is read before the routine is chosen and is unused by some of them.
       const Integer row = W.In.Int();
       switch (W.In.Pick(10)) {
         case 0: view->Reload(); break;
         case 1: view->ToggleExpanded(row); break;
         case 2: view->SetInitialExpandDepth(W.In.Int()); break;
         case 3: view->SetRevealNewItems(W.In.Bool()); break;
         case 4: view->RevealItem(W.AnyItem()); break;
         case 5: view->TreeLines(row); break;
         case 6: view->ChildRowOfRow(row, W.In.Int()); break;
         case 7: view->ChildItem(W.AnyItem(), W.In.Int()); break;
         case 8: view->NextSiblingRow(row); view->ParentRowItem(row); break;
         case 9: view->RowOfItem(W.AnyItem()); view->SetLevelIndent(W.In.Int()); break;
       }
     }},
    // ---- controls
    {"Control.Create", [](TWorld& W) {
       if (!W.FormAlive.Alive()) return;
       int slot;
       // A slot in use ends the step, so a live control is not overwritten and lost. The picked
       // slot is then the one that is filled.
       if (W.Control(&slot)) return;
       // Indexed by TControlKind, so the order here and the order of the enumeration have to stay
       // the same.
       static gui::TControl* (*const makers[])(rtl::TComponent*) = {
           Make<TJvCustomEdit>,   Make<TJvValidateEdit>, Make<TJvSpeedButton>, Make<TJvgSpeedButton>, Make<TJvXPButton>,
           Make<TxpPanel>,        Make<TJvXPProgressBar>, Make<TJvStatusBar>,  Make<TJvComboBox>};
       gui::TControl* c = makers[W.In.Pick(ckCount)](W.Form);
       W.Controls[slot] = c;
       // The slot and its watch are filled before any event is bound. SetBounds below raises
       // OnResize, and a handler told to free its sender has to find the control in a slot.
       W.ControlAlive[slot] = rtl::TObjectWatch(c);
       BindEvents(W, c);
       const rtl::TObjectWatch alive(c);
       // The sizes run from 8 by 8 to 128 by 68, so a new control has an area to paint and to
       // click on. Events are already bound at this point.
       c->SetBounds(W.In.Small(200), W.In.Small(150), 8 + W.In.Small(120), 8 + W.In.Small(60));
       // OnResize may have freed it, or the form.
       if (!alive.Alive() || !W.FormAlive.Alive()) return;
       gui::TWinControl* parent = W.Form;
       // When a second pick happens to be a panel, the control goes inside it, which gives nested
       // windows. The comparison with c keeps a new panel from becoming its own parent.
       if (auto* panel = W.ControlOf<TxpPanel>(); panel && panel != c) parent = panel;
       c->SetParent(parent);
     }},
    {"Control.Free", [](TWorld& W) {
       int slot;
       if (W.Control(&slot)) W.FreeControl(slot);
     }},
    {"Control.Properties", [](TWorld& W) {
       // The setters below may run handlers that free the control. Each case therefore ends with
       // its call, and nothing of c is used after it.
       gui::TControl* c = W.Control();
       if (!c) return;
       switch (W.In.Pick(6)) {
         case 0: c->SetEnabled(W.In.Bool()); break;
         case 1: {
           const bool visible = W.In.Bool();
           c->SetVisible(visible);
           break;
         }
         // The position may be any number, but the size stops at 300 by 200, below the limit of
         // 500 in CheckPaintsTwiceAlike, so a control resized here is still compared.
         case 2: c->SetBounds(W.In.Int(), W.In.Int(), W.In.Small(300), W.In.Small(200)); break;
         case 3: c->SetText(W.In.Text()); break;
         case 4: {
           // A null parent takes the control off the form while its slot and its owner keep it. A
           // later run may put it back, and Control.Mouse passes over controls without a parent.
           gui::TWinControl* parent = W.In.Bool() && W.FormAlive.Alive() ? W.Form : nullptr;
           c->SetParent(parent);
           break;
         }
         case 5: c->Invalidate(); break;
       }
     }},
    {"Control.Mouse", [](TWorld& W) {
       gui::TControl* c = W.Control();
       if (!c || !c->Parent() || !W.FormAlive.Alive() || !W.Form->HandleAllocated()) return;
       // The offset runs from 0 to the width and height inclusive, so for a width of 60 the value
       // 60 is the first pixel outside. A width that has gone negative is raised to 0, since it
       // would be no valid range.
       win::POINT p = c->ClientToScreen(win::POINT{W.In.Small(std::max(0, c->Width())), W.In.Small(std::max(0, c->Height()))});
       auto& d = win::display::Headless();
       switch (W.In.Pick(5)) {
         case 0: d.InjectMouseMove(p.x, p.y); break;
         case 1:
           // A press on a caption or a movable title starts a move loop that
           // only the release ends, as a user's hand does: it comes a
           // second of the virtual clock later, whether a later step
           // releases first or not.
           d.InjectMouseDown(p.x, p.y);
           d.InjectAfter(1000);
           d.InjectMouseUp(p.x, p.y);
           // Back to no delay, or the input injected by later steps would come a second late as
           // well.
           d.InjectAfter(0);
           break;
         case 2: d.InjectMouseUp(p.x, p.y); break;
         case 3: d.InjectClick(p.x, p.y); break;
         // The point is moved 300 pixels on in both directions, which takes the mouse off a
         // control of usual size and lets its leaving be noticed.
         case 4: d.InjectMouseMove(p.x + 300, p.y + 300); break;
       }
       // The injected input is served at once, so its handlers run within this step and read the
       // bytes that follow it. The control may be gone afterwards and is not used again.
       gui::Application->ProcessMessages();
     }},
    {"Control.Keys", [](TWorld& W) {
       auto* c = dynamic_cast<gui::TWinControl*>(W.Control());
       // Keys go to the window with the focus, so a control that cannot take it is passed over.
       // SetFocus may already run enter and exit handlers that free c; after it c is not used.
       if (!c || !c->CanFocus()) return;
       c->SetFocus();
       static const uint8_t keys[] = {win::VK_RETURN, win::VK_ESCAPE, win::VK_SPACE, win::VK_TAB, win::VK_DOWN, 'A', '5', win::VK_DELETE};
       auto& d = win::display::Headless();
       if (W.In.Bool()) d.InjectKey(keys[W.In.Pick(std::size(keys))]);
       else d.InjectText(W.In.Text().substr(0, 8));
       if (gui::Application) gui::Application->ProcessMessages();
     }},
    {"Control.Paint", [](TWorld& W) {
       if (auto* c = dynamic_cast<gui::TWinControl*>(W.Control()); c && c->HandleAllocated()) {
         // Repaint draws straight away; processing messages then serves what the painting or its
         // handlers posted. The control is not touched after Repaint.
         c->Repaint();
         if (gui::Application) gui::Application->ProcessMessages();
       }
     }},
    {"Messages.Process", [](TWorld& W) {
       auto& d = win::display::Headless();
       // Moves the virtual clock on by 0 to 1020 in steps of 4. The largest values pass the 1000
       // by which Control.Mouse puts off a release, so one step can be enough to bring it.
       d.AdvanceClock(W.In.Small(255) * 4);
       if (gui::Application) gui::Application->ProcessMessages();
     }},
    {"SpeedButton.Properties", [](TWorld& W) {
       auto* b = W.ControlOf<TJvSpeedButton>();
       if (!b) return;
       switch (W.In.Pick(8)) {
         // Groups 0 to 2, so with six slots several buttons often share one, and pressing one of
         // them changes its neighbours. A neighbour's handler may then free the button that
         // started it.
         case 0: b->SetGroupIndex(W.In.Small(2)); break;
         case 1: b->SetDown(W.In.Bool()); break;
         case 2: b->SetAllowAllUp(W.In.Bool()); break;
         case 3: b->SetFlat(W.In.Bool()); break;
         case 4: b->SetHotTrack(W.In.Bool()); break;
         case 5: b->SetAllowTimer(W.In.Bool()); break;
         case 6: b->SetMargin(W.In.Int()); b->SetSpacing(W.In.Int()); break;
         case 7: b->SetNumGlyphs(W.In.Int()); b->SetWordWrap(W.In.Bool()); break;
       }
     }},
    {"XPButton.Properties", [](TWorld& W) {
       auto* b = W.ControlOf<TJvXPButton>();
       if (!b) return;
       (void)b->DrawState();
       // The style is a part of the button and not a component with a name, so its path has to end
       // with its class name.
       CheckInvariant(b->Style()->GetNamePath().ends_with("TJvXPStyle"), "an XP button's style is named as no style");
       switch (W.In.Pick(4)) {
         case 0: b->SetDown(W.In.Bool()); break;
         case 1: b->SetDefault(W.In.Bool()); b->SetCancel(W.In.Bool()); break;
         case 2: b->SetSpacing(W.In.Byte()); b->SetWordWrap(W.In.Bool()); break;
         case 3: b->SetImageIndex(W.In.Int()); b->SetShowFocusRect(W.In.Bool()); break;
       }
     }},
    {"JvgSpeedButton.Properties", [](TWorld& W) {
       auto* b = W.ControlOf<TJvgSpeedButton>();
       if (!b) return;
       (void)b->MouseIsOver();
       b->SetFrame(W.In.Bool());
       b->SetDefaultStyle(W.In.Bool());
       // The linked control may be null, the button itself or one that is freed later while the
       // link stands.
       if (W.In.Bool()) b->SetControl(W.Control());
     }},
    {"Panel.Properties", [](TWorld& W) {
       auto* p = W.ControlOf<TxpPanel>();
       if (!p) return;
       (void)p->TitleHot();
       (void)p->BorderWidthPixels();
       // Minimising and maximising change the panel's size and so raise resize events, for the
       // panel and for controls placed inside it.
       switch (W.In.Pick(6)) {
         case 0: p->SetMinimized(W.In.Bool()); break;
         case 1: p->SetMaximized(W.In.Bool()); break;
         case 2: p->SetTitle(W.In.Text()); break;
         case 3: p->SetMovable(W.In.Bool()); p->SetSizable(W.In.Bool()); break;
         case 4: p->SetDefaultHeight(W.In.Int()); break;
         case 5: p->SetGradientFill(W.In.Bool()); p->SetShowBorder(W.In.Bool()); break;
       }
     }},
    {"ProgressBar.Properties", [](TWorld& W) {
       auto* b = W.ControlOf<TJvBaseProgressBar>();
       if (!b) return;
       (void)b->OnChange();
       // The limits and the position are set one at a time and to any number, so a minimum above
       // the maximum and a position outside both occur, and painting has to cope with them.
       switch (W.In.Pick(4)) {
         case 0: b->SetMin(W.In.Int()); break;
         case 1: b->SetMax(W.In.Int()); break;
         case 2: b->SetPosition(W.In.Int()); break;
         case 3: b->SetStep(W.In.Int()); b->SetBlockSize(W.In.Int()); break;
       }
     }},
    {"StatusBar.Properties", [](TWorld& W) {
       auto* b = W.ControlOf<TJvStatusBar>();
       if (!b) return;
       // Panels are added until there are three. The text is set on the new panel right away,
       // which may make the bar repaint or rearrange.
       if (b->Panels()->Count() < 3 && W.In.Bool()) b->Panels()->Add()->SetText(W.In.Text());
       if (b->Panels()->Count() == 0) return;
       // The index runs from 0 to Count - 1: with three panels it is 0, 1 or 2. The return for an
       // empty bar just above matters, as the upper bound would be -1 there.
       auto* panel = dynamic_cast<TJvStatusPanel*>(b->Panels()->Items(W.In.Small(b->Panels()->Count() - 1)));
       if (!panel) return;
       switch (W.In.Pick(4)) {
         case 0: panel->SetMarginLeft(W.In.Int()); panel->SetMarginTop(W.In.Int()); break;
         // The control put on the panel may be the status bar itself, null, or one freed later;
         // MovePanelControls then places whatever the panels still refer to.
         case 1: panel->SetControl(W.Control()); break;
         case 2: b->MovePanelControls(); break;
         case 3: panel->SetWidth(W.In.Int()); break;
       }
     }},
    {"ComboBox.Provider", [](TWorld& W) {
       auto* combo = W.ControlOf<TJvComboBox>();
       // combo->Provider() is the consumer inside the box, not the data provider; the same
       // consumer logic as in the Consumer entries runs, but with the box's list following it.
       if (!combo || !combo->Provider()) return;
       switch (W.In.Pick(4)) {
         case 0: combo->Provider()->AssignProvider(W.In.Bool() ? W.Provider.Get() : nullptr); break;
         case 1: combo->SetItemIndex(W.In.Int()); break;
         case 2: combo->SetText(W.In.Text()); break;
         case 3: combo->SetDroppedDown(W.In.Bool()); break;
       }
     }},
    // ---- edits and their connectors
    {"Edit.Text", [](TWorld& W) {
       if (TJvCustomEdit* e = W.Edit()) {
         if (W.In.Bool()) e->SetText(W.In.Text());
         else e->SetReadOnly(W.In.Bool());
       }
     }},
    {"Edit.CaretAndMaxPixel", [](TWorld& W) {
       TJvCustomEdit* e = W.Edit();
       if (!e) return;
       // Widths, heights and lengths are unbounded, so zero, negative and huge values reach the
       // caret and the pixel limit. The caret can also be asked for while the edit has no focus.
       switch (W.In.Pick(6)) {
         case 0: e->Caret()->SetWidth(W.In.Int()); break;
         case 1: e->Caret()->SetHeight(W.In.Int()); break;
         case 2: e->Caret()->SetGray(W.In.Bool()); break;
         case 3: e->Caret()->CreateSystemCaret(); break;
         case 4: e->MaxPixel()->SetLength(W.In.Int()); break;
         case 5: e->MaxPixel()->SetUseControlFont(W.In.Bool()); break;
       }
     }},
    {"ValidateEdit.Value", [](TWorld& W) {
       auto* e = W.ControlOf<TJvValidateEdit>();
       if (!e) return;
       // The value comes in by three ways, as a number, an integer and a typed text, and the
       // display format may change between them, so a text left by one format is read under
       // another.
       switch (W.In.Pick(5)) {
         case 0: e->SetValue(rtl::Variant(W.In.Real())); break;
         case 1: e->SetAsInteger(W.In.Int()); break;
         case 2: e->SetEditText(W.In.Text()); break;
         case 3: e->SetDisplayFormat(TJvValidateEditDisplayFormat(W.In.Small(8))); break;
         case 4: {
           // The limit shown anew runs the edit's handlers, which may free it.
           const rtl::TObjectWatch alive(e);
           e->SetHasMaxValue(W.In.Bool());
           if (alive.Alive()) e->SetMaxValue(W.In.Real());
           break;
         }
       }
     }},
    {"Connector.SetDataSource", [](TWorld& W) {
       TJvCustomEdit* e = W.Edit();
       if (!e) return;
       // The source is made whichever way the next choice falls, and the same one serves all the
       // edits, so Source.Notify reaches several connectors at once.
       if (!W.Source) W.Source = rtl::Create<TFuzzSource>();
       e->DataConnector()->SetDataSource(W.In.Bool() ? static_cast<IJvDataSource*>(W.Source.Get()) : nullptr);
     }},
    {"Connector.SetDataField", [](TWorld& W) {
       // FieldByName goes by the first letter alone, so almost any text names one of the three
       // fields and an empty one names none. The lookup may run the world first.
       if (TJvCustomEdit* e = W.Edit()) e->DataConnector()->SetDataField(W.In.Text());
     }},
    {"Connector.Assign", [](TWorld& W) {
       TJvCustomEdit* a = W.Edit();
       TJvCustomEdit* b = W.Edit();
       // Both picks may give the same edit, so a connector is also assigned to itself.
       if (a && b) a->SetDataConnector(b->DataConnector());
     }},
    {"Connector.Routines", [](TWorld& W) {
       TJvCustomEdit* e = W.Edit();
       if (!e) return;
       TJvFieldDataConnector* c = e->DataConnector();
       // Each case is a single call, since reading from the source or writing to it may run the
       // world, which may free the edit and its connector.
       switch (W.In.Pick(5)) {
         case 0: c->ReloadFromSource(); break;
         case 1: c->NoteModified(); break;
         case 2: c->WriteBackPending(); break;
         case 3: c->SetActive(W.In.Bool()); break;
         case 4: c->EditAllowed(); break;
       }
     }},
    {"Source.Notify", [](TWorld& W) {
       // The pick is added to the first message number, so this counts on the four notifications
       // being numbered in a row from DCN_ACTIVECHANGED.
       if (W.Source) W.Source->Notify(DCN_ACTIVECHANGED + W.In.Pick(4));
     }},
    // ---- the items' and lists' extensions
    {"Item.Extensions", [](TWorld& W) {
       IJvDataItem* item = W.AnyItem();
       auto* impl = item ? dynamic_cast<TJvBaseDataItem*>(item->Implementor()) : nullptr;
       if (!impl) return;
       const rtl::TObjectWatch alive(impl);
       const std::string text = W.In.Text();
       // Each setter announces the change to the provider's listeners,
       // which may free the item: nothing of it is touched after.
       switch (W.In.Pick(3)) {
         case 0: {
           // The search by the base class finds a text extension of whatever kind, so a second one
           // is not added beside it. If the one present is of another kind, the exact search below
           // finds nothing and the step ends.
           if (!impl->FindExtension<TJvBaseDataItemTextImpl>()) rtl::Create<TJvDataItemContextTextImpl>(impl);
           auto* c = impl->FindExtension<TJvDataItemContextTextImpl>();
           if (!c) return;
           CheckInvariant(c->OwnerAlive(), "an item's extension answers for an owner gone");
           const rtl::TObjectWatch ext(c);
           c->DefaultText();
           c->CanEdit();
           if (W.In.Bool()) c->SetDefaultText(text);
           else c->SetText(text);
           // Setting the text is announced and may free the item with its extensions. The
           // extension's own watch is asked, because it can also go while the item stays.
           if (ext.Alive()) c->RevertToDefault();
           break;
         }
         case 1: {
           if (!impl->FindExtension<TJvBaseDataItemTextImpl>()) rtl::Create<TJvDataItemBlockableTextImpl>(impl);
           auto* b = impl->FindExtension<TJvDataItemBlockableTextImpl>();
           if (!b) {
             // The item already had a text of another kind. If it is the plain one it is asked a
             // question, so that the step still tests something, and then left.
             if (auto* plain = impl->FindExtension<TJvDataItemTextImpl>()) plain->CanEdit();
             return;
           }
           const rtl::TObjectWatch ext(b);
           b->SetReadOnly(W.In.Bool());
           // SetReadOnly may have freed the extension, so the watch is asked first. The text is
           // set only if being editable and being read-only are opposites, as they should be here.
           if (ext.Alive() && b->CanEdit() == !b->ReadOnly()) b->SetText(text);
           break;
         }
         case 2: {
           if (!impl->FindExtension<TJvDataItemImageImpl>()) rtl::Create<TJvDataItemImageImpl>(impl);
           auto* g = impl->FindExtension<TJvDataItemImageImpl>();
           if (!g) return;
           const rtl::TObjectWatch ext(g);
           g->Alignment();
           g->ImageIndex();
           g->SelectedIndex();
           switch (W.In.Pick(3)) {
             case 0: g->SetAlignment(gui::TAlignment(W.In.Small(2))); break;
             case 1: g->SetImageIndex(W.In.Int()); break;
             case 2: g->SetSelectedIndex(W.In.Int()); break;
           }
           break;
         }
       }
     }},
    {"List.Images", [](TWorld& W) {
       TJvDataItemsList* list = W.AnyList();
       if (!list) return;
       auto* images = list->FindExtension<TJvCustomDataItemsImages>();
       // The extension belongs to the list it is made for and is found again by the next run, so a
       // list gets one of them.
       if (!images) images = rtl::Create<TJvCustomDataItemsImages>(list);
       if (!W.ImageListAlive.Alive() && W.In.Bool()) {
         W.ImageList = rtl::Create<gui::TImageList>(nullptr);
         W.ImageListAlive = rtl::TObjectWatch(W.ImageList);
       }
       // With no live image list the value is null and the bit is not read. A null value takes the
       // reference away again.
       gui::TCustomImageList* value = W.ImageListAlive.Alive() && W.In.Bool() ? W.ImageList : nullptr;
       // The change it announces may clear the list that holds it.
       const rtl::TObjectWatch alive(images);
       switch (W.In.Pick(4)) {
         case 0: images->SetImages(value); break;
         case 1: images->SetDisabledImages(value); break;
         case 2: images->SetHotImages(value); break;
         case 3:
           // The list freed elsewhere: every reference reads as none.
           if (W.ImageListAlive.Alive()) W.ImageList->Free();
           break;
       }
       if (!alive.Alive()) return;
       images->Images();
       images->DisabledImages();
       images->HotImages();
     }},
    {"View.Rows", [](TWorld& W) {
       TJvDataConsumer* c = W.Consumer();
       auto* view = c ? c->FindExtension<TJvDataConsumerViewList>() : nullptr;
       if (!view) return;
       const Integer row = W.In.Int();
       switch (W.In.Pick(9)) {
         // The item is picked without regard to the row it goes below, and the level is
         // independent too, so the rows need not match the tree. CheckInvariants still requires
         // that a row's item exists in the provider.
         case 0: view->AddItemBelow(row, W.AnyItem(), W.In.Small(3)); break;
         case 1: view->SetRowFlags(row, W.In.U32(), W.In.U32()); break;
         case 2: view->ChildPosOfItem(W.AnyItem()); break;
         case 3: view->NextSiblingItem(row); break;
         case 4: view->ChildItemOfRow(row, W.In.Int()); break;
         case 5: view->ClearRows(); break;
         case 6: {
           // The change it announces may free the consumer, and the view with it.
           const rtl::TObjectWatch alive(view);
           view->SetPublishedLevelIndent(W.In.Int());
           if (alive.Alive()) {
             view->PublishedLevelIndent();
             view->LevelIndent();
           }
           break;
         }
         case 7: view->RevealItem(W.AnyItem()); break;
         case 8: view->ParentRowItem(row); break;
       }
     }},
    // ---- the panels' drawing helpers
    {"XPGraphUtil.Bitmaps", [](TWorld& W) {
       auto source = rtl::CreateOwned<gui::TBitmap>();
       source->SetSize(W.In.Small(24), W.In.Small(24));
       static const gui::TPixelFormat formats[] = {gui::pfDevice, gui::pf1bit, gui::pf8bit, gui::pf15bit, gui::pf24bit, gui::pf32bit};
       source->SetPixelFormat(formats[W.In.Pick(std::size(formats))]);
       if (source->Width() > 0 && source->Height() > 0) {
         source->Canvas()->Brush()->SetColor(gui::TColor(W.In.U32() & 0xFFFFFF));
         // The filled area is picked apart from the bitmap's size, so it may cover part of it or
         // reach past it. The rest keeps the colour the bitmap was made with.
         source->Canvas()->FillRect(gui::TRect{0, 0, W.In.Small(24), W.In.Small(24)});
       }
       auto target = rtl::CreateOwned<gui::TBitmap>();
       target->SetSize(48, 32);
       const gui::TRect r{W.In.Int(), W.In.Int(), W.In.Int(), W.In.Int()};
       // Lies around the 48 by 32 target: left from -8 to 40, top from -8 to 24, right up to 64,
       // bottom up to 48. Both rectangles are read before edges chooses, so the bytes that follow
       // do not depend on the choice.
       const gui::TRect small{W.In.Small(48) - 8, W.In.Small(32) - 8, W.In.Small(64), W.In.Small(48)};
       const bool edges = W.In.Bool();
       switch (W.In.Pick(4)) {
         case 0: TileBitmap(target->Canvas(), edges ? r : small, source.get()); break;
         case 1: GrayBitmap(source.get()); break;
         case 2: DrawTransparentBitmap(target->Canvas(), edges ? r : small, source.get(), gui::TColor(W.In.U32() & 0xFFFFFF)); break;
         // The target of the copy may be the source itself, in which case the routine reads and
         // writes the same bitmap.
         case 3: CopyBitmap(source.get(), W.In.Bool() ? target.get() : source.get()); break;
       }
     }},
    // ---- the support library's synchronisation objects and texts
    {"Synch.Objects", [](TWorld& W) {
       static const char* const names[] = {"", "tesselor-apifuzz-a", "tesselor-apifuzz-b"};
       switch (W.In.Pick(4)) {
         case 0: {
           auto* m = rtl::Create<TJclMutex>(nullptr, W.In.Bool(), names[W.In.Pick(3)]);
           // Made under the name of the first, so the two may share one platform object; what m
           // holds can then be what again waits for. Both waits run on this thread.
           auto* again = rtl::Create<TJclMutex>(nullptr, W.In.Bool(), m->ObjectName());
           m->WaitHandle();
           m->ObjectExisted();
           m->WaitSignal(0);
           // A short limit, so the step goes on whether or not the second wait succeeds.
           again->WaitSignal(W.In.Small(2));
           m->ReleaseOwnership();
           again->ReleaseOwnership();
           m->ReleaseOwnership();
           // Every ownership is given back before the objects go: the
           // platform's mutex freed while its thread still owns it stays on
           // the thread's list of robust mutexes, and the next one corrupts
           // the heap (the platform's to mend, not this library's).
           for (int i = 0; i < 8 && (m->ReleaseOwnership() || again->ReleaseOwnership()); ++i) {
           }
           again->Free();
           m->Free();
           break;
         }
         case 1: {
           auto* s = rtl::Create<TJclCriticalSection>();
           const int depth = W.In.Small(3);
           // The section is entered up to three times by the same thread, which it allows, and has
           // to be left as often before it is freed.
           for (int i = 0; i < depth; ++i) s->Enter();
           for (int i = 0; i < depth; ++i) s->Leave();
           s->Free();
           break;
         }
         case 2: {
           void* p = nullptr;
           const std::string name = names[W.In.Pick(3)];
           try {
             // The size is a multiple of 1024 from 0 to 4096, so a block of no size is asked for
             // too. The same names return in later steps, where a block may be opened that was
             // closed before.
             OpenSharedBlock(p, name, win::DWORD(W.In.Small(4) * 1024), win::FILE_MAP_ALL_ACCESS);
           } catch (const EJclWin32Error& e) {
             // A refusal is fine as long as it is a proper error: one that knows its class and has
             // a message of reasonable length.
             CheckInvariant(e.ClassName() != nullptr && e.LastErrorMsg().size() < 4096, "an error without its class");
           }
           // p starts as null, so after a refused opening the closing routine is called without a
           // block unless one was stored before the error.
           CloseSharedBlock(p);
           break;
         }
         case 3: {
           // Built from any error number, known to the system or not, with any text. The class
           // name is then asked through the base type, as a handler that catches the base would
           // do.
           const EJclWin32Error e(win::DWORD(W.In.Int()), W.In.Text());
           const EJclError& base = e;
           base.ClassName();
           e.LastErrorMsg();
           break;
         }
       }
     }},
    {"Support.Strings", [](TWorld& W) {
       const std::string text = W.In.Text();
       switch (W.In.Pick(2)) {
         case 0: {
           std::string copy(text.size(), '\0');
           // The count is the smaller of the text's length and a number up to 255, so neither the
           // text nor the copy, which is of the same length, is overrun: a text of 10 with a pick
           // of 200 copies 10.
           CopyChars(text.data(), copy.data(), int(std::min<size_t>(text.size(), W.In.Small(255))));
           break;
         }
         case 1: {
           // The starting capacity may be above the maximum, for example 32 with a maximum of 5.
           // The other choice is the largest positive integer, in effect no limit.
           IPtr<TJclStringBuilder> b = rtl::Create<TJclStringBuilder>(W.In.Small(32), W.In.Bool() ? W.In.Small(64) : 0x7FFFFFFF);
           b->MaxCapacity();
           try {
             b->AppendChars(text.data(), int(text.size()), W.In.Small(3));
           } catch (const rtl::Exception&) {
           }
           // Holds whether the append went through or raised: a refused append must not have left
           // the builder longer than its maximum.
           CheckInvariant(b->CharCount() <= b->MaxCapacity() || b->MaxCapacity() < 0, "a builder passed its maximum capacity");
           b->BuiltText();
           break;
         }
       }
     }},
    // ---- image lists and button glyphs
    {"ImageList.Images", [](TWorld& W) {
       if (!W.ImageListAlive.Alive()) {
         // The list's image size is the default one or 1 to 32 a side. The images offered below
         // are 0 to 40 a side, so they are often too small, too large or several images wide.
         W.ImageList = W.In.Bool() ? rtl::Create<gui::TImageList>(nullptr)
                                   : rtl::Create<gui::TImageList>(nullptr, 1 + W.In.Small(31), 1 + W.In.Small(31));
         W.ImageListAlive = rtl::TObjectWatch(W.ImageList);
       }
       gui::TCustomImageList* list = W.ImageList;
       const rtl::TOwnedPtr<gui::TBitmap> image(InputBitmap(W, 40));
       // The mask is made separately and so need not have the image's size or format; half of the
       // time there is none.
       const rtl::TOwnedPtr<gui::TBitmap> mask(W.In.Bool() ? InputBitmap(W, 40) : nullptr);
       // Small indexes have a chance to hit an image, the others test the limits. Both the image
       // and the mask are freed at the end of the step, whatever the list did with them.
       const Integer index = W.In.Bool() ? W.In.Small(4) : W.In.Int();
       switch (W.In.Pick(8)) {
         case 0: list->Add(image.get(), mask.get()); break;
         case 1: list->AddMasked(image.get(), InputColor(W)); break;
         case 2: list->Delete(index); break;
         case 3: list->Replace(index, image.get(), mask.get()); break;
         case 4: list->Move(index, W.In.Bool() ? W.In.Small(4) : W.In.Int()); break;
         case 5: list->GetBitmap(index, image.get()); break;
         case 6: {
           auto target = rtl::CreateOwned<gui::TBitmap>();
           target->SetSize(64, 48);
           list->Draw(target->Canvas(), W.In.Int(), W.In.Int(), index, W.In.Bool());
           break;
         }
         case 7: list->Clear(); break;
       }
       list->Count();
     }},
    {"ButtonGlyph.Properties", [](TWorld& W) {
       // A new glyph is made on the first use and again after a handler freed the last one. It has
       // no owner, so FreeAll frees what is left.
       if (!W.GlyphAlive.Alive()) {
         W.Glyph = rtl::Create<TJvxButtonGlyph>();
         W.GlyphAlive = rtl::TObjectWatch(W.Glyph);
         W.Glyph->SetOnChange(W.Events.Handler<rtl::TNotifyEvent>());
       }
       TJvxButtonGlyph* g = W.Glyph;
       switch (W.In.Pick(10)) {
         case 0: {
           // The bitmap is freed at the end of this case, right after the call, so the glyph must
           // not go on using the object it was handed. Null is passed as well.
           const rtl::TOwnedPtr<gui::TBitmap> b(W.In.Bool() ? InputBitmap(W, 96) : nullptr);
           g->SetGlyphBitmap(b.get());
           break;
         }
         // Counts of 0 to 6 or any number. The glyph bitmap is cut into this many parts, so zero,
         // negative and too many parts for its width all come up.
         case 1: g->SetNumGlyphs(W.In.Bool() ? W.In.Small(6) : W.In.Int()); break;
         case 2: g->SetTransparentColor(InputColor(W)); break;
         case 3: g->SetAlignment(gui::TAlignment(W.In.Small(2))); break;
         case 4: g->SetWordWrap(W.In.Bool()); break;
         case 5: g->SetGrayNewStyle(W.In.Bool()); break;
         case 6: g->ReleaseStateImages(); break;
         case 7: g->BuildStateImage(uint8_t(W.In.Small(6))); break;
         case 8: {
           gui::TCustomImageList* images = W.ImageListAlive.Alive() ? W.ImageList : nullptr;
           const uint8_t state = uint8_t(W.In.Small(6));
           // The index is -1 to 3 or any number, and the image list may be null, so the state
           // image may have nothing to be made from.
           g->BuildListStateImage(state, images, W.In.Bool() ? W.In.Small(4) - 1 : W.In.Int());
           break;
         }
         case 9: g->GrayPixel(InputColor(W)); break;
       }
       // Its own OnChange may have freed it.
       if (W.GlyphAlive.Alive()) {
         g->GlyphBitmap();
         g->GlyphList();
       }
     }},
    {"ButtonGlyph.Draw", [](TWorld& W) {
       if (!W.GlyphAlive.Alive()) return;
       TJvxButtonGlyph* g = W.Glyph;
       auto target = rtl::CreateOwned<gui::TBitmap>();
       target->SetSize(64, 48);
       gui::TCanvas* canvas = target->Canvas();
       // The arguments are read before the routine is chosen, so the seven cases take the same
       // bytes and differ just in what they do with them. A saved input keeps its meaning when the
       // choice changes.
       const gui::TRect client = InputRect(W);
       const gui::TPoint offset{W.In.Small(8) - 4, W.In.Small(8) - 4};
       std::string caption = W.In.Text();
       const uint8_t layout = uint8_t(W.In.Small(4));
       // Small values run from -1 to 7. Unbounded ones are there to see the layout arithmetic at
       // the edges of the integer range.
       const Integer margin = W.In.Bool() ? W.In.Small(8) - 1 : W.In.Int();
       const Integer spacing = W.In.Bool() ? W.In.Small(8) - 1 : W.In.Int();
       const bool arrow = W.In.Bool();
       const uint8_t state = uint8_t(W.In.Small(5));
       const win::UINT flags = W.In.Bool() ? win::UINT(W.In.U32()) : win::UINT(W.In.Small(64));
       gui::TCustomImageList* images = W.ImageListAlive.Alive() && W.In.Bool() ? W.ImageList : nullptr;
       const Integer index = W.In.Bool() ? W.In.Small(4) - 1 : W.In.Int();
       switch (W.In.Pick(7)) {
         case 0: g->DrawGlyphAndCaption(canvas, client, offset, caption, layout, margin, spacing, arrow, state, flags); break;
         case 1:
           g->DrawGlyphAndCaptionEx(canvas, client, offset, caption, layout, margin, spacing, arrow, images, index,
                                    state, flags);
           break;
         // Computes where glyph and text would go without drawing. The results come back in at and
         // text, which are started at zero and thrown away.
         case 2: {
           gui::TPoint at{};
           gui::TRect text{};
           g->ComputeLayout(canvas, client, offset, caption, layout, margin, spacing, arrow, images, index, flags, at,
                            text);
           break;
         }
         case 3: g->FitCaption(canvas, caption, margin); break;
         case 4: g->DrawStateImage(canvas, client.left, client.top, state); break;
         case 5: g->DrawListImage(canvas, client.left, client.top, state, images, index); break;
         case 6:
           g->DrawCaptionText(canvas, caption, client, state, flags);
           TJvxButtonGlyph::DrawDropArrow(canvas, client.left, client.top, state);
           break;
       }
     }},
    {"GlyphList.Slots", [](TWorld& W) {
       auto list = rtl::CreateOwned<TJvGlyphList>(1 + W.In.Small(23), 1 + W.In.Small(23));
       // The slots handed out so far. A freed one is not taken off, so the same slot may be freed
       // twice, and after a reuse the old number may free a newer image.
       std::vector<Integer> taken;
       // More() ends the loop with the input, so a long count at the end does not go on with
       // made-up zero bytes.
       for (int steps = W.In.Small(8); steps > 0 && W.In.More(); --steps) {
         switch (W.In.Pick(3)) {
           case 0: {
             const rtl::TOwnedPtr<gui::TBitmap> image(InputBitmap(W, 32));
             const rtl::TOwnedPtr<gui::TBitmap> mask(W.In.Bool() ? InputBitmap(W, 32) : nullptr);
             taken.push_back(list->AddImage(image.get(), mask.get()));
             break;
           }
           case 1: {
             const rtl::TOwnedPtr<gui::TBitmap> image(InputBitmap(W, 32));
             taken.push_back(list->AddMaskedImage(image.get(), InputColor(W)));
             break;
           }
           case 2:
             // The test for an empty vector comes first, so a pick from nothing does not happen.
             // Half of the other calls free a slot number that may not exist.
             list->FreeSlot(taken.empty() || W.In.Bool() ? W.In.Int() : taken[W.In.Pick(uint32_t(taken.size()))]);
             break;
         }
         CheckInvariant(list->UsedCount() >= 0 && list->UsedCount() <= list->Count(), "a glyph list uses slots it has not");
       }
       // The shared cache, while a glyph keeps it.
       if (TJvGlyphCache* cache = GlyphCache()) CheckInvariant(cache->ListCount() >= 0, "a glyph cache counts lists below none");
       // What ListFor takes is given back at once, so the step leaves the cache's use counts as
       // they were. The cache may be missing when no glyph keeps it.
       if (TJvGlyphCache* cache = GlyphCache(); cache && W.In.Bool())
         cache->ReleaseList(cache->ListFor(1 + W.In.Small(31), 1 + W.In.Small(31)));
     }},
    // ---- the shared drawing routines
    {"LibUtils.Drawing", [](TWorld& W) {
       auto target = rtl::CreateOwned<gui::TBitmap>();
       target->SetSize(64, 48);
       gui::TCanvas* canvas = target->Canvas();
       const rtl::TOwnedPtr<gui::TBitmap> source(InputBitmap(W, 40));
       switch (W.In.Pick(9)) {
         case 0: {
           // Eight coordinates are read in a loop, which fixes the order in which they come from
           // the input. Function arguments may be evaluated in a different order by another
           // compiler, and the same input would then spell another call.
           std::vector<Integer> a(8);
           for (auto& v : a) v = W.In.Bool() ? W.In.Small(48) - 4 : W.In.Int();
           BlitWithKeyColor(canvas, a[0], a[1], a[2], a[3], source.get(), a[4], a[5], a[6], a[7], InputColor(W));
           break;
         }
         case 1: DrawWithKeyColor(canvas, W.In.Int(), W.In.Int(), source.get(), InputColor(W)); break;
         // The routine makes a new bitmap for its caller, which is freed right here. The same goes
         // for the other Make routines below.
         case 2: rtl::FreeObj(MakeEmbossedBitmap(source.get(), InputColor(W))); break;
         case 3: {
           // Named variables instead of nested calls, so that the four colours are read from left
           // to right.
           const gui::TColor o = InputColor(W), b = InputColor(W), h = InputColor(W), s = InputColor(W);
           rtl::FreeObj(MakeOutlineEmbossedBitmap(source.get(), o, b, h, s, W.In.Bool()));
           break;
         }
         case 4: rtl::FreeObj(MakeClassicDisabledBitmap(source.get(), InputColor(W))); break;
         case 5: {
           const gui::TColor a = InputColor(W), b = InputColor(W);
           rtl::FreeObj(MakeCheckerBitmap(a, b));
           break;
         }
         case 6: {
           const gui::TRect r = InputRect(W);
           const gui::TColor a = InputColor(W), b = InputColor(W);
           // The number of colours goes past 256 and also takes zero and negative values; the
           // direction is not limited to the known ones.
           const Integer direction = W.In.Int(), colors = W.In.Bool() ? W.In.Small(300) : W.In.Int();
           FillGradient(canvas, r, a, b, direction, colors);
           break;
         }
         case 7:
           if (W.ImageListAlive.Alive()) {
             const Integer x = W.In.Int(), y = W.In.Int(), index = W.In.Bool() ? W.In.Small(4) - 1 : W.In.Int();
             const gui::TColor h = InputColor(W), s = InputColor(W);
             DrawImageEmbossed(W.ImageList, canvas, x, y, index, h, s, W.In.Bool());
           }
           break;
         case 8:
           // The parent's background is painted into a bitmap that is no window of its own. The
           // control may be without a parent, and it is not used after the call.
           if (gui::TControl* c = W.Control()) PaintParentBackground(c, canvas);
           ThreadOwnsActiveWindow();
           break;
       }
     }},
    {"JvgUtils.Drawing", [](TWorld& W) {
       auto target = rtl::CreateOwned<gui::TBitmap>();
       target->SetSize(64, 48);
       win::HDC dc = target->Canvas()->Handle();
       switch (W.In.Pick(4)) {
         case 0: {
           const gui::TColor c = InputColor(W);
           BrightenColor(c, W.In.Int());
           break;
         }
         case 1: {
           const gui::TRect r = InputRect(W);
           // Either one of the first three values or any byte, so the routine also gets a bevel
           // outside its enumeration.
           const uint8_t bevel = uint8_t(W.In.Bool() ? W.In.Small(2) : W.In.Byte());
           DrawBevelBox(dc, r, TJvgBevel(bevel), InputColor(W));
           break;
         }
         case 2: {
           const rtl::TOwnedPtr<gui::TBitmap> b(W.In.Bool() ? InputBitmap(W, 40) : nullptr);
           const gui::TRect r = InputRect(W);
           const Integer x = W.In.Int(), y = W.In.Int();
           DrawKeyedBitmap(dc, b.get(), r, x, y, InputColor(W));
           break;
         }
         case 3: {
           // Null half of the time, and otherwise possibly of no size, where no corner pixel
           // exists to take the colour from.
           const rtl::TOwnedPtr<gui::TBitmap> b(W.In.Bool() ? InputBitmap(W, 40) : nullptr);
           BitmapCornerColor(b.get());
           ScreenColorDepth();
           break;
         }
       }
     }},
    {"GraphUtils.Blend", [](TWorld& W) {
       const TColor32 x = W.In.U32(), y = W.In.U32(), w = W.In.Bool() ? W.In.Byte() : W.In.U32();
       TColor32 into = y;
       TColor32 src[16], dst[16];
       for (int i = 0; i < 16; ++i) {
         src[i] = W.In.Bool() ? x : W.In.U32();
         // The target row starts with sixteen neighbouring values, so a routine that writes one
         // element too few or too many differs visibly from its neighbours.
         dst[i] = y + TColor32(i);
       }
       // A count past the rows is the caller's fault; the edges below them are not.
       const int count = W.In.Bool() ? W.In.Small(16) : std::min(W.In.Int(), 16);
       switch (W.In.Pick(9)) {
         case 0: CombineColors(x, y, w); break;
         case 1: CombineInto(x, into, w); break;
         case 2: BlendColors(x, y); break;
         case 3: BlendInto(x, into); break;
         case 4: BlendColorsEx(x, y, w); break;
         case 5: BlendIntoEx(x, into, w); break;
         case 6: BlendRow(src, dst, count); break;
         case 7: BlendRowEx(src, dst, count, w); break;
         case 8: {
           // The gamma table for any value, then the start-up one again.
           SetGamma(float(W.In.Real()));
           // The gamma table is shared by the whole process. Without putting it back, the blending
           // in later inputs would depend on which inputs ran before, and a finding could not be
           // repeated from its input alone.
           SetGamma(0.7f);
           break;
         }
       }
     }},
    {"SupportUtils.Texts", [](TWorld& W) {
       const std::string text = W.In.Text();
       auto bitmap = rtl::CreateOwned<gui::TBitmap>();
       bitmap->SetSize(64, 48);
       win::HDC dc = bitmap->Canvas()->Handle();
       switch (W.In.Pick(12)) {
         case 0: {
           // Padding to two billion digits is what such a caller asks for:
           // the target asks for a few thousand at most.
           const int digits = W.In.Bool() ? W.In.Small(70) : std::min(W.In.Int(), 4096);
           // Bases 0 and 1 and those above 36 are included, for which digits and letters do not
           // suffice.
           const int base = W.In.Bool() ? W.In.Small(40) : W.In.Int();
           const uint64_t value = uint64_t(W.In.U32()) << 32 | W.In.U32();
           ValueToBase(digits, base, value);
           break;
         }
         case 1: BaseToValue(text, W.In.Bool() ? W.In.Small(40) : W.In.Int()); break;
         case 2: {
           // Read into a variable first, so that the year comes from the input before the second
           // argument.
           const int year = W.In.Int();
           MakeYear4Digit(year, W.In.Int());
           break;
         }
         case 3: PlainTextToFloat(text, 0); break;
         case 4: {
           rtl::Extended v = 0;
           // The separator may be any byte, a digit, a sign or a zero byte among them. The second
           // call reads a separator of its own.
           TextToFloatWithSeparator(text, char(W.In.Byte()), v);
           TextToFloatDef(text, char(W.In.Byte()), 1);
           break;
         }
         case 5: FitPathToWidth(text, dc, W.In.Int()); break;
         case 6: ShortenWithEllipsis(text, W.In.Bool() ? dc : nullptr, W.In.Int()); break;
         case 7: {
           win::RECT r{W.In.Int(), W.In.Int(), W.In.Int(), W.In.Int()};
           // -1 asks the routine to find the end of the text itself. A given count stops at the
           // text's length, so it does not read beyond it.
           const int count = W.In.Bool() ? -1 : W.In.Small(int(std::min<size_t>(text.size(), 255)));
           DrawTextNoModify(dc, text, count, win::UINT(W.In.U32()), r);
           break;
         }
         case 8: {
           const win::RECT r{W.In.Int(), W.In.Int(), W.In.Int(), W.In.Int()};
           RectWidth(r);
           RectHeight(r);
           break;
         }
         case 9: {
           auto source = rtl::CreateOwned<gui::TBitmap>();
           // Either side may be 0. The numbers for the copy below are unbounded, so source and
           // target areas may lie far outside both bitmaps.
           source->SetSize(W.In.Small(40), W.In.Small(40));
           const int x = W.In.Int(), y = W.In.Int(), w = W.In.Int(), h = W.In.Int(), sx = W.In.Int(), sy = W.In.Int();
           BlitRect(dc, x, y, w, h, source->Canvas()->Handle(), sx, sy, win::SRCCOPY);
           break;
         }
         case 10:
           if (W.FormAlive.Alive() && W.Form->HandleAllocated()) {
             const win::UINT message = W.In.Bool() ? win::WM_USER + W.In.Small(4) : win::WM_QUIT;
             win::PostMessageA(W.Form->Handle(), message, 0, 0);
             // Takes the posted message out again before a message loop sees it. This matters for
             // WM_QUIT above all: left in the queue it would tell the application to stop, and the
             // following steps would no longer be served.
             RemovePendingMessage(W.Form->Handle(), message);
           }
           break;
         case 11: {
           rtl::TGUID a{}, b{};
           a.D1 = W.In.U32();
           // Half of the pairs agree in the field that is varied, so both answers of the
           // comparison are tried.
           b.D1 = W.In.Bool() ? a.D1 : W.In.U32();
           SameGuid(a, b);
           break;
         }
       }
     }},
    {"Themes.Erase", [](TWorld& W) {
       auto bitmap = rtl::CreateOwned<gui::TBitmap>();
       bitmap->SetSize(64, 48);
       win::HDC dc = bitmap->Canvas()->Handle();
       gui::TControl* c = W.Control();
       const gui::TPoint offset{W.In.Bool() ? W.In.Small(16) - 8 : W.In.Int(), W.In.Bool() ? W.In.Small(16) - 8 : W.In.Int()};
       // NoClipRect is the marker for no clipping. The other rectangles may be empty or turned
       // round, which must not be mistaken for it.
       const gui::TRect clip = W.In.Bool() ? NoClipRect : InputRect(W);
       switch (W.In.Pick(6)) {
         case 0: if (c) PerformParentErase(c, dc, offset, clip); break;
         case 1: if (c) EraseParentBackground(c, dc, offset); break;
         case 2: if (c) EraseParentBackgroundAtPosition(c, dc); break;
         case 3:
           if (c) {
             RepaintByInvalidate(c);
             PaintsOnGlass(c);
           }
           break;
         case 4: {
           win::RECT r{clip.left, clip.top, clip.right, clip.bottom};
           DrawTextOnDC(dc, W.In.Text(), r, win::UINT(W.In.U32()));
           IsNoClipRect(clip);
           break;
         }
         case 5: {
           TThemedElementDetails details;
           // Element, part and state are any numbers, so they mostly name nothing a theme knows.
           details.Element = W.In.Int();
           details.Part = W.In.Int();
           details.State = W.In.Int();
           gui::TRect r{};
           TThemeServices* services = CurrentThemeServices();
           // The services may be missing, and half of the time null is passed even if they are
           // there, so the path without themes is taken in both situations.
           ThemedContentRect(W.In.Bool() ? services : nullptr, dc, details, r, clip);
           if (services) {
             services->DrawElement(dc, details, clip);
             services->ContentRect(dc, details, clip);
           }
           break;
         }
       }
     }},
    {"Unicode.Compare", [](TWorld& W) {
       const std::string a = W.In.Text(), b = W.In.Text();
       // The locales are 0, 0x409, 0x812 or 0xC1B, or any 32-bit number, so unknown ones are
       // compared under as well.
       const win::LCID locale = W.In.Bool() ? win::LCID(W.In.Small(3) * 0x409) : win::LCID(W.In.U32());
       // Each byte becomes one code unit and nothing is decoded. Where char is signed, bytes from
       // 0x80 up turn into units from 0xFF80 up.
       const std::u16string wa(a.begin(), a.end()), wb(b.begin(), b.end());
       const int ab = TextCompareByLocale(wa, wb, locale), ba = TextCompareByLocale(wb, wa, locale);
       // Swapping the texts has to turn the sign round and nothing else: 1 one way needs -1 the
       // other, 0 needs 0. A sort that relies on the comparison could otherwise run wild.
       CheckInvariant(ab >= -1 && ab <= 1 && ab == -ba, "a comparison by locale is not antisymmetric");
       LocaleCodePage(locale);
     }},
    // ---- the support library's streams
    {"Streams.Copy", [](TWorld& W) {
       auto source = rtl::CreateOwned<rtl::TMemoryStream>();
       auto dest = rtl::CreateOwned<rtl::TMemoryStream>();
       const std::string bytes = W.In.Bytes(4096);
       source->WriteBuffer(bytes.data(), Integer(bytes.size()));
       source->SetPosition(W.In.Bool() ? 0 : W.In.Int());
       // Small buffers from -1 to 63 make the copy take many rounds or none of its own size;
       // larger ones are held to 1,048,576 bytes so that memory use stays bounded.
       const Integer buffer = W.In.Bool() ? W.In.Small(64) - 1 : std::min(W.In.Int(), Integer(1) << 20);
       // Read back after being set, because the stream decides what it makes of a position outside
       // its data.
       const rtl::Int64 start = source->Position();
       const rtl::Int64 copied = CopyStreamData(source.get(), dest.get(), buffer);
       // The copy has to take what lies behind the start: of 100 bytes from 30 it is 70, and from
       // 150 the start counts as 100 and it is 0. The target must have grown by the same number.
       CheckInvariant(copied == std::max<rtl::Int64>(0, source->Size() - std::min(start, source->Size())) &&
                          dest->Size() == copied,
                      "a stream copy copied other than what was left");
     }},
    {"ZLib.Decompress", [](TWorld& W) {
       auto* source = rtl::Create<rtl::TMemoryStream>();
       const std::string bytes = W.In.Bytes(4096);
       source->WriteBuffer(bytes.data(), Integer(bytes.size()));
       source->SetPosition(0);
       const bool owns = W.In.Bool();
       // Window sizes of 8 to 15 bits are the ones zlib knows; the rest are any number, which the
       // constructor or the first read may refuse.
       const Integer bits = W.In.Bool() ? 8 + W.In.Small(7) : W.In.Int();
       TJclZLibDecompressStream* z = nullptr;
       try {
         z = rtl::Create<TJclZLibDecompressStream>(source, owns, bits);
       } catch (...) {
         // If the constructor raises there is no inflating stream to free the source, so it is
         // freed here, whatever owns says.
         source->Free();
         throw;
       }
       const rtl::TObjectWatch sourceAlive(source);
       CheckInvariant(z->Stream() == source && z->OwnsStream() == owns && z->WindowBits() == bits,
                      "an inflating stream does not hold what it was made with");
       z->OnProgress = W.Events.Handler<rtl::TNotifyEvent>();
       rtl::Int64 produced = 0;
       try {
         for (int steps = W.In.Small(6); steps > 0 && W.In.More(); --steps) {
           switch (W.In.Pick(4)) {
             case 0:
             case 1: {
               // At most 255 * 16 = 4080 bytes in the first form and 65,536 in the second, where
               // the count may also be negative.
               const Integer count = W.In.Bool() ? W.In.Small(255) * 16 : std::min(W.In.Int(), Integer(1) << 16);
               // A negative count gets a buffer for zero bytes, and the extra byte keeps the
               // pointer from being null when nothing is asked for.
               std::vector<uint8_t> out(size_t(std::max(count, 0)) + 1);
               const Integer got = z->Read(out.data(), count);
               CheckInvariant(got >= 0 && got <= std::max(count, 0), "an inflating read gave more than asked");
               produced += got;
               break;
             }
             case 2: z->SetBufferSize(rtl::Cardinal(W.In.Bool() ? W.In.Small(64) * 64 : W.In.U32() & 0xFFFFF)); break;
             case 3: {
               const rtl::Int64 at = z->Seek(W.In.Bool() ? 0 : rtl::Int64(W.In.Int()), rtl::TSeekOrigin(W.In.Small(2)));
               (void)at;
               break;
             }
           }
           // Seeking by 0 from the current place just asks for the position. produced grows by
           // reads alone, so a Seek in the step above that really moved the stream without raising
           // would be caught here.
           CheckInvariant(z->Seek(0, rtl::soCurrent) == produced, "an inflating stream is not at the bytes it produced");
         }
       } catch (...) {
         z->Free();
         // An owned source goes with the inflating stream; otherwise it is still this step's to
         // free. Both exits of the entry keep to this rule.
         if (!owns) source->Free();
         throw;
       }
       z->Free();
       // A stream it does not own stands right after what was inflated.
       if (!owns) {
         CheckInvariant(sourceAlive.Alive() && source->Position() <= source->Size(), "the source is left past its end");
         source->Free();
       }
     }},
    // ---- the unit-version registry
    {"UnitVersioning.Registry", [](TWorld& W) {
       auto registry = rtl::CreateOwned<TUnitVersioning>();
       auto* provider = rtl::Create<TFuzzVersionProvider>();
       provider->Registry = registry.get();
       // The provider is handed to the registry and not freed here. Registering it is also what
       // makes the registry call it back for removed modules.
       registry->RegisterProvider(provider);
       for (int steps = 1 + W.In.Small(8); steps > 0 && W.In.More(); --steps) {
         const win::HINSTANCE module = FakeModule(W.In.Pick(3));
         if (W.In.Bool()) registry->AddRecord(module, SupportUnitRevisions[W.In.Pick(uint32_t(SupportUnitRevisionCount))]);
         else registry->RemoveModule(module);
         // The count is asked again on each round. A record has to be found at its own index,
         // which fails if the same record stands twice in a module or the search order and the
         // list differ.
         for (int m = 0; m < registry->ModuleCount(); ++m) {
           TUnitVersioningModule* entry = registry->ModuleAt(m);
           for (int e = 0; e < entry->Count(); ++e)
             CheckInvariant(entry->FindEntry(entry->EntryAt(e)->Info()) == e, "a module's record is not where it is found");
         }
       }
       // The registry is destroyed after this line and may announce its modules once more. Without
       // its pointer the provider stays out of a registry that is being taken apart.
       provider->Registry = nullptr;
     }},
    {"FixedEditPopUp", [](TWorld& W) {
       gui::TWinControl* target = W.In.Bool() ? static_cast<gui::TWinControl*>(W.Edit()) : dynamic_cast<gui::TWinControl*>(W.Control());
       // Without a target half of the runs stop here; the others ask for the shared menu with
       // null, which has to work as well.
       if (!target && W.In.Bool()) return;
       gui::TPopupMenu* menu = FixedDefaultEditPopUp(target);
       CheckInvariant(menu != nullptr, "no shared edit menu");
     }},
    {"XPStyle.Manager", [](TWorld& W) {
       if (!W.StyleManagerAlive.Alive()) {
         // Owned by the form (freed with it) or by nobody.
         W.StyleManager = rtl::Create<TJvXPStyleManager>(W.FormAlive.Alive() && W.In.Bool() ? W.Form : nullptr);
         // If the form owns the manager it goes when a handler frees the form. The watch notices
         // that, and the next run makes a new one.
         W.StyleManagerAlive = rtl::TObjectWatch(W.StyleManager);
         W.StyleManager->SetOnThemeChanged(W.Events.Handler<rtl::TNotifyEvent>());
       }
       TJvXPStyleManager* m = W.StyleManager;
       // Both controls are picked before the action, and either may be null. Registering and
       // unregistering pass xp on as it is, so null and controls that were not registered reach
       // the manager.
       auto* styled = W.ControlOf<TJvXPCustomStyleControl>();
       auto* xp = W.ControlOf<TJvXPCustomControl>();
       switch (W.In.Pick(7)) {
         case 0: m->SetTheme(TJvXPTheme(W.In.Small(1))); break;
         case 1: m->RegisterControls(xp); break;
         case 2: m->UnregisterControls(xp); break;
         case 3: if (styled) styled->SetStyleManager(W.In.Bool() ? m : nullptr); break;
         case 4:
           if (styled) {
             styled->Style()->SetUseStyleManager(W.In.Bool());
             styled->Style()->SetTheme(TJvXPTheme(W.In.Small(1)));
           }
           break;
         case 5:
           if (styled)
             if (auto* other = W.ControlOf<TJvXPCustomStyleControl>()) styled->SetStyle(other->Style());
           break;
         // The manager goes while controls may still follow it. The watch below keeps the final
         // check from reading it.
         case 6: m->Free(); break;
       }
       // Every control the manager lists is alive.
       if (W.StyleManagerAlive.Alive())
         for (TJvXPCustomControl* c : W.StyleManager->Controls())
           CheckInvariant(rtl::TObjectWatch(c).Alive(), "a style manager lists a freed control");
     }},
    {"FileVersion.Info", [](TWorld& W) {
       // A file of the input's bytes in a scratch folder of this process.
       static const std::filesystem::path folder =
           std::filesystem::temp_directory_path() / ("tesselor-apifuzz-version-" + std::to_string(getpid()));
       // The error code takes the place of exceptions, so a folder that cannot be made does not
       // end the step with an error from outside the libraries.
       std::error_code ec;
       std::filesystem::create_directories(folder, ec);
       const std::string path = (folder / "module.dll").string();
       const std::string bytes = W.In.Bytes(8192);
       if (FILE* f = std::fopen(path.c_str(), "wb")) {
         std::fwrite(bytes.data(), 1, bytes.size(), f);
         std::fclose(f);
       }
       win::VS_FIXEDFILEINFO info{};
       if (FixedFileVersionInfo(W.In.Bool() ? path : W.In.Text(), info))
         CheckInvariant(FileVersionHigh(path) == info.dwFileVersionMS, "two readings of a file's version differ");
       // Removed in the same step, so the next run does not find this file.
       std::filesystem::remove_all(folder, ec);
     }},
    {"SysInfo.Queries", [](TWorld& W) {
       switch (W.In.Pick(3)) {
         case 0: {
           TWindowsVersionFacts facts;
           facts.PlatformId = W.In.Small(3);
           // Half of the version numbers lie in the range of real ones and half are any number, so
           // known versions, gaps between them and values beyond the last are classified. The
           // facts come from the input and not from the system.
           facts.MajorVersion = W.In.Bool() ? W.In.Small(10) : W.In.U32();
           facts.MinorVersion = W.In.Bool() ? W.In.Small(10) : W.In.U32();
           facts.CSDVersion = W.In.Text();
           facts.KernelProductVersion = W.In.U32();
           facts.ServerR2 = W.In.Bool();
           facts.NativeArchitecture = win::WORD(W.In.Small(12));
           facts.ExtendedVersionRead = W.In.Bool();
           facts.ProductType = win::BYTE(W.In.Small(4));
           ClassifyWindowsVersion(facts);
           break;
         }
         case 1: {
           TCpuRecord record{};
           // The processor is replaced by InputCpuid, so the result does not depend on the machine
           // that runs the input.
           ReadCpuInfo(record, TCpuidSource{InputCpuidAvailable, InputCpuid});
           break;
         }
         case 2:
           // A byte without an entry gives null, and then no text is asked for.
           if (const TCacheInfo* info = FindCacheDescriptor(W.In.Byte())) CacheDescriptorText(*info);
           CacheDescriptorCount();
           break;
       }
     }},
    // The validating edit's format, limits, critical points and
    // connector; a setter may run a handler that frees the edit (or the
    // other edit of an assignment).
    {"ValidateEdit.Format", [](TWorld& W) {
       auto* e = W.ControlOf<TJvValidateEdit>();
       if (!e) return;
       const rtl::TObjectWatch alive(e);
       switch (W.In.Pick(13)) {
         case 0: e->SetCheckChars(W.In.Text()); break;
         case 1: e->SetDecimalPlaces(rtl::Cardinal(W.In.Bool() ? W.In.Small(20) : W.In.U32())); break;
         case 2: e->SetDisplayPrefix(W.In.Text()); break;
         case 3: e->SetDisplaySuffix(W.In.Text()); break;
         case 4:
           e->SetHasMinValue(W.In.Bool());
           // Switching the limit on may show the value anew and run handlers, so the edit is asked
           // for again before the limit itself is set. The same pattern returns in the cases
           // below.
           if (alive.Alive()) e->SetMinValue(W.In.Real());
           break;
         case 5:
           e->SetTrimDecimals(W.In.Bool());
           if (alive.Alive()) e->SetZeroEmpty(W.In.Bool());
           break;
         case 6:
           e->SetAllowEmpty(W.In.Bool());
           e->SetAutoAlignment(W.In.Bool());
           break;
         case 7: {
           TJvValidateEditCriticalPoints* p = e->CriticalPoints();
           switch (W.In.Pick(4)) {
             case 0: p->SetCheckPoints(TJvValidateEditCriticalPointsCheck(W.In.Small(3))); break;
             case 1: p->SetColorAbove(gui::TColor(W.In.U32())); break;
             case 2: p->SetColorBelow(gui::TColor(W.In.U32())); break;
             case 3:
               if (W.In.Bool()) p->SetMaxValue(W.In.Real());
               else p->SetMinValue(W.In.Real());
               break;
           }
           break;
         }
         case 8: e->SetAsFloat(W.In.Real()); break;
         case 9: {
           (void)e->AsFloat();
           (void)e->AsInteger();
           (void)e->IsCheckCharsStored();
           (void)e->Value();
           if (alive.Alive()) (void)e->DisplayedText();
           break;
         }
         case 10: e->SetDisplayedText(W.In.Text()); break;
         case 11: {
           // Another edit (or its critical points) assigned to this one.
           gui::TControl* other = W.Control();
           if (!other || !alive.Alive()) break;
           // Critical points are copied only from another validating edit, which may be this one.
           // Every other control goes to the general Assign, which may refuse a class it does not
           // know.
           if (auto* v = dynamic_cast<TJvValidateEdit*>(other); v && W.In.Bool()) e->CriticalPoints()->Assign(v->CriticalPoints());
           else e->Assign(other);
           break;
         }
         case 12:
           // The connector is held under its base type, so its null value needs the cast. The null
           // value may be a number or a text, whether or not it fits the display format.
           if (auto* c = dynamic_cast<TJvValidateEditDataConnector*>(e->DataConnector())) {
             if (W.In.Bool()) c->SetNullValue(W.In.Bool() ? rtl::Variant(W.In.Real()) : rtl::Variant(W.In.Text()));
             else e->Loaded();
           }
           break;
       }
     }},
    // A consumer's context and loading questions, a view's lookups by ID,
    // a context removed by itself, and a list's items moved in place.
    {"Consumer.Routines", [](TWorld& W) {
       TJvDataConsumer* c = W.Consumer();
       if (!c) return;
       switch (W.In.Pick(5)) {
         case 0:
           c->IsContextStored();
           c->Context();
           break;
         case 1: c->OwnerLoaded(); break;
         case 2:
           c->NeedExtensionFixups();
           c->NeedContextFixup();
           c->IsLoading();
           break;
         case 3:
           if (auto* view = c->FindExtension<TJvDataConsumerViewList>()) {
             IJvDataItem* item = W.AnyItem();
             const std::string id = item && W.In.Bool() ? item->ReadID() : W.In.Text();
             // Looking up an ID may ask items for their visibility, and TFuzzItem may run the
             // world then. The view can be gone after the first lookup.
             const rtl::TObjectWatch alive(view);
             view->RowOfID(id);
             if (alive.Alive()) view->ChildPosOfID(id);
           }
           break;
         case 4:
           if (W.Contexts && W.Contexts->ContextCount() > 0) {
             // The reference keeps the context alive over its own removal from the list. The guard
             // on the count above keeps the pick from being made among none.
             const IPtr<IJvDataContext> context = W.Contexts->ContextAt(Integer(W.In.Pick(uint32_t(W.Contexts->ContextCount()))));
             if (W.In.Bool()) c->SetContextIntf(context.Get());
             else W.Contexts->RemoveContext(context.Get());
           }
           break;
       }
     }},
    {"Items.Shift", [](TWorld& W) {
       TJvDataItemsList* list = W.AnyList();
       if (!list) return;
       // The item need not be in this list, and may be null.
       if (W.In.Bool()) list->ItemIsStreamable(W.AnyItem());
       else list->ShiftItem(W.In.Bool() ? W.In.Small(4) : W.In.Int(), W.In.Bool() ? W.In.Small(4) : W.In.Int());
     }},
    // Members set from the input and read back: the XP controls' redraw
    // events, the status bar's hint window class, a hostile OnChange of a
    // progress bar, the change events an edit's caret and a combo box's
    // pixel limit tell their control by, an image list drawn through its
    // handle, and a text sent to a control's window by pointer.
    {"Accessors.Set", [](TWorld& W) {
       switch (W.In.Pick(7)) {
         case 0:
           if (auto* c = W.ControlOf<TJvXPCustomControl>()) {
             const TJvXPRedrawEvents events = TJvXPRedrawEvents::FromBits(W.In.Byte());
             c->SetRedrawEvents(events);
             // The bits come from any byte, so combinations are tried that no caller would choose.
             // Setting them must not lose or add one.
             CheckInvariant(c->RedrawEvents() == events, "an XP control's redraw events read back others");
           }
           break;
         case 1:
           if (auto* b = W.ControlOf<TJvStatusBar>()) {
             const rtl::TClassInfo* cls = W.In.Bool() ? &gui::THintWindow::StaticClass() : nullptr;
             b->SetHintWindowClass(cls);
             CheckInvariant(b->HintWindowClass() == cls, "a status bar's hint window class reads back another");
           }
           break;
         case 2:
           if (auto* b = W.ControlOf<TJvBaseProgressBar>()) b->SetOnChange(W.Events.Handler<rtl::TNotifyEvent>());
           break;
         case 3:
           if (TJvCustomEdit* e = W.Edit()) {
             TJvCaret* caret = e->Caret();
             CheckInvariant(caret->OwnerControl() == e, "an edit's caret belongs to another control");
             // The event is the edit's own link to its caret. It is read and written back
             // unchanged, so the accessors are tested and the edit goes on hearing of changes.
             const rtl::TNotifyEvent told = caret->OnChanged();
             CheckInvariant(bool(told), "an edit's caret tells the edit nothing");
             caret->SetOnChanged(told);
             // The edit makes its caret again, which may run its handlers.
             if (W.In.Bool()) caret->SetWidth(W.In.Small(8));
           }
           break;
         case 4:
           if (auto* box = W.ControlOf<TJvComboBox>()) {
             TJvMaxPixel* limit = box->MaxPixel();
             // As for the caret: the box listens through this event, so the same handler is put
             // back. A length set afterwards then still reaches the box.
             const rtl::TNotifyEvent told = limit->OnChanged();
             CheckInvariant(bool(told), "a combo box's pixel limit tells the box nothing");
             limit->SetOnChanged(told);
             if (W.In.Bool()) limit->SetLength(W.In.Small(200));
           }
           break;
         case 5: {
           if (!W.ImageListAlive.Alive()) break;
           auto target = rtl::CreateOwned<gui::TBitmap>();
           target->SetSize(64, 48);
           // The handle is used directly, past the checks of the image list class. The position
           // runs from -16 to 48 across and to 32 down, so an item may be cut at each edge of the
           // target.
           DrawImageListItem(W.ImageList->Handle(), W.In.Bool() ? W.In.Small(4) : W.In.Int(),
                             target->Canvas()->Handle(), W.In.Small(64) - 16, W.In.Small(48) - 16,
                             win::UINT(W.In.Small(16)));
           break;
         }
         case 6:
           if (auto* c = dynamic_cast<gui::TWinControl*>(W.Control()); c && c->HandleAllocated()) {
             // The message carries a bare pointer to this text, so the string has to live until
             // the sending returns, which it does as the message is handled within the call.
             const std::string text = W.In.Text();
             // The control's text handlers may free it: nothing of it is touched after.
             SendMessagePtr(c->Handle(), win::WM_SETTEXT, 0, text.c_str());
           }
           break;
       }
     }},
};

}  // namespace

// Has to run before the first call of ApiControls, which uses the application object. The static
// makes further calls do nothing.
void StartApiControlsUnits() {
  static const bool started = [] {
    // Inside a test program the fixture has started the units already: a
    // second start would make the libraries' globals anew over the first.
    if (!gui::Application) {
      // The order is that of dependence: the run-time units first, then the framework built on
      // them, then the controls.
      StartUnitsForProcess({rtl::RtlUnits(), gui::FrameworkUnits(), controls::ControlsUnitList()});
      // Covers the rest of this block: what InitializeForms allocates is kept until the process
      // ends and is not counted as a leak of an input.
      TLeakCheckPaused paused;
      if (!gui::Application) gui::InitializeForms();
    }
    // What a handler raised inside a window message is shown in a message
    // box: answered at once, and any other modal window with it.
    AnswerMessageBoxes();
    CloseMessageFormsAsTheyShow(win::VK_ESCAPE);
    // Lets the display's virtual clock move by itself, so waiting for a timer or a delayed release
    // takes no real time and cannot stop a run.
    win::display::Headless().SetAutoAdvance(true);
    MeasureTextOnce();
    return true;
  }();
  (void)started;
}

// The names in table order, taken from the table itself so that the two cannot drift apart.
std::vector<std::string> ApiControlsVocabulary() { return EntryNames(kEntries); }

// Runs one input from an empty world to an empty world. The order at the end is fixed: steps,
// checks with the world still set, handlers silenced, leftovers of mouse and clock served, and
// then everything freed.
int ApiControls(const uint8_t* data, size_t size) {
  TApiInput in(data, size);
  TWorld world(in);
  gWorld = &world;
  world.Form = rtl::Create<gui::TForm>(gui::Application);
  // The watch is set before the form is shown, since showing it already handles messages. The
  // application owns the form, but FreeAll frees it if no handler did.
  world.FormAlive = rtl::TObjectWatch(world.Form);
  world.Form->SetBounds(40, 40, 420, 320);
  world.Form->Show();
  RunSteps(in, kEntries, world, 48);
  {
    // The checks run with the hostile world quiet: the input is used up.
    CheckInvariants(world);
  }
  // From here on the handlers do nothing. This has to come before the capture is released and
  // messages are served, because both raise events, and before the local world ends.
  gWorld = nullptr;
  // hCaptureMouse and pressed controls may leave the capture set. It is global, so the mouse input
  // of the next run would go to the wrong window.
  win::ReleaseCapture();
  // A release put off for a loop that never started is served now, not by
  // the next input.
  win::display::Headless().AdvanceClock(1000);
  gui::Application->ProcessMessages();
  world.FreeAll();
  return 0;
}

}  // namespace fuzz

// Supplies what RTL_DECLARE_CLASS declares in the three classes above. The lines stand outside the
// namespace and so give the full names; another class declared that way in this file needs its own
// line here.
RTL_IMPLEMENT_CLASS(fuzz::TFuzzItem)
RTL_IMPLEMENT_CLASS(fuzz::TFuzzSource)
RTL_IMPLEMENT_CLASS(fuzz::TFuzzVersionProvider)
