// Every editor of the suite driven as a hostile program would: made, placed,
// typed into, clicked, focused, dropped down, validated, posted, its
// published properties and those of its Properties, styles and look and feel
// set from the input, and every event answered by a handler whose behaviour
// the input chooses (free the editor, its form or a sibling, re-enter, run
// messages, take the mouse, raise, nothing).
#include "ApiEditorsFuzz.h"

#include <cstring>

#include "editors/cxCheckBox.h"
#include "editors/cxDataStorage.h"
#include "editors/cxDateUtils.h"
#include "editors/cxDropDownEdit.h"
#include "editors/cxEdit.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxEditTextUtils.h"
#include "editors/cxEditUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxFormats.h"
#include "editors/cxGroupBox.h"
#include "editors/cxLabel.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxRegExpr.h"
#include "editors/cxStandardMask.h"
#include "editors/cxTextEdit.h"
#include "editors/cxVariants.h"
#include "platform/framework/ActnList.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "tests/fuzz/api-foundation/ApiCall.h"

namespace fuzz::api {

// A listener of the format controller (dates, times, currency) whose
// answers are hostile. It takes itself off the controller as it goes: the
// controller holds listeners as interfaces.
class THostileFormatListener : public rtl::TComponent, public editors::IcxFormatControllerListener,
                               public editors::IcxFormatControllerListener2 {
  RTL_DECLARE_CLASS(THostileFormatListener, rtl::TComponent)
 public:
  explicit THostileFormatListener(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::GetInterfaces<editors::IcxFormatControllerListener, editors::IcxFormatControllerListener2>(
               this, IID, Obj)
               ? rtl::S_OK
               : inherited::QueryInterface(IID, Obj);
  }
  void FormatChanged() override { Hostile(); }
  void TimeChanged() override { Hostile(); }

 protected:
  void Destruct() override {
    if (editors::TcxFormatController* c = editors::FindFormatController()) c->RemoveListener(this);
    inherited::Destruct();
  }

 private:
  void Hostile() {
    if (TWorld* w = CurrentWorld()) w->Hostile(this);
  }
};

// A program's repository item: the properties class it answers is the
// input's, chosen before the item is made and again after it, so
// the item's properties may be of another class than it now says.
class TProgramRepositoryItem : public editors::TcxEditRepositoryItem {
  RTL_DECLARE_CLASS(TProgramRepositoryItem, editors::TcxEditRepositoryItem)
 public:
  using editors::TcxEditRepositoryItem::TcxEditRepositoryItem;
  static inline uint8_t NextKind = 0;
  uint8_t Kind = NextKind;
  editors::TcxCustomEditPropertiesClass GetPropertiesClass() override {
    using namespace editors;
    switch (Kind % 10) {
      case 1: return TcxTextEditProperties::StaticPropertiesClass();
      case 2: return TcxMaskEditProperties::StaticPropertiesClass();
      case 3: return TcxComboBoxProperties::StaticPropertiesClass();
      case 4: return TcxPopupEditProperties::StaticPropertiesClass();
      case 5: return TcxCheckBoxProperties::StaticPropertiesClass();
      case 6: return TcxRadioGroupProperties::StaticPropertiesClass();
      case 7: return TcxLabelProperties::StaticPropertiesClass();
      case 8: return TcxCustomTextEditProperties::StaticPropertiesClass();
      default: return inherited::GetPropertiesClass();
    }
  }
};

}  // namespace fuzz::api

RTL_IMPLEMENT_CLASS(fuzz::api::THostileFormatListener)
RTL_IMPLEMENT_CLASS(fuzz::api::TProgramRepositoryItem)

namespace fuzz::api {

namespace {

using namespace editors;

// A change of the regional settings or of the clock, as the system sends it
// to the format controller's window.
void FormatsChanged(TWorld& W) {
  TcxFormatController* c = FindFormatController();
  if (!c || !c->WindowHandle()) return;
  if (W.In.Bool())
    win::SendMessageA(c->WindowHandle(), win::WM_TIMECHANGE, 0, 0);
  else
    win::SendMessageA(c->WindowHandle(), win::WM_SETTINGCHANGE, 0, win::LPARAM("intl"));
  W.Pump(16);
}

// A copy of an editor's properties with styles of their own, as a grid's
// column keeps them (an assignment that raises leaves the copy as it got).
struct TDetachedProperties {
  rtl::TOwnedPtr<TcxCustomEditProperties> Props;
  rtl::TOwnedPtr<TcxContainerStyles> Styles;
  bool Take(TcxCustomEdit* e) {
    TcxCustomEditProperties* source = e->ActiveProperties();
    if (!source) return false;
    const TcxCustomEditPropertiesClass cls = source->PropertiesClass();
    Props.reset(source->CreateSameClass());
    Styles.reset(rtl::Create<TcxContainerStyles>(nullptr, cls->StyleClassOf()));
    try {
      Props->Assign(source);
    } catch (const rtl::Exception&) {
    }
    return true;
  }
};

// An editor's view data and view info made apart from it, as a grid paints
// a cell: from properties and styles of their own (a copy of the editor's,
// as a grid's column keeps them; the handlers may free the editor),
// calculated at a rectangle and a point, painted, the view data's requests
// (button widths, display text) answered by the hostile handler.
void StandaloneView(TWorld& W) {
  auto* e = W.Pick<TcxCustomEdit>();
  if (!e) return;
  TDetachedProperties copy;
  if (!copy.Take(e)) return;
  TcxCustomEditProperties* const props = copy.Props.get();
  TcxContainerStyles* const styles = copy.Styles.get();
  const TcxCustomEditPropertiesClass cls = props->PropertiesClass();
  TScratchCanvas canvas;
  TcxCustomEditViewData* data = props->CreateViewData(static_cast<TcxCustomEditStyle*>(styles->NormalStyle()),
                                                      W.In.Bool(), W.In.Bool());
  if (!data) return;
  const rtl::TObjectWatch dataAlive(data);
  if (W.In.Bool()) data->OnGetDefaultButtonWidth = HostileHandler<TcxEditGetDefaultButtonWidthEvent>();
  if (W.In.Bool()) data->OnGetDisplayText = HostileHandler<TcxEditGetDisplayTextEvent>();
  data->Focused = W.In.Bool();
  data->Selected = W.In.Bool();
  data->SelStart = W.In.Int();
  data->SelLength = W.In.Int();
  data->CapturedButton = W.In.Int();
  auto* info = static_cast<TcxCustomEditViewInfo*>(cls->GetViewInfoClass()());
  const rtl::TObjectWatch infoAlive(info);
  try {
    data->Calculate(canvas.Canvas(), W.In.Rect(), W.In.Point(), W.In.Int(), Make<gui::TShiftState>(W), info,
                    W.In.Bool());
    if (infoAlive.Alive()) {
      if (W.In.Bool()) info->MoveBy(W.In.Coord(), W.In.Coord());
      info->Paint(canvas.Canvas());
      rtl::Integer hot = 0;
      (void)info->FindHotButton(hot);
      (void)info->IsPointOverButton(W.In.Point());
    }
  } catch (const rtl::Exception&) {
  }
  if (infoAlive.Alive()) info->Free();
  if (dataAlive.Alive()) data->Free();
}

// Text laid out in rows, measured and drawn, with the caller's own row
// count now and then.
void TextRows(TWorld& W) {
  TScratchCanvas canvas;
  gui::TCanvas* c = canvas.Canvas()->Canvas();
  const std::string text = W.In.Text();
  const TRect r = W.In.Rect();
  TcxTextLayoutParams params;
  MakeCanvasTextParams(c, W.In.U32(), params);
  TcxTextRows rows;
  rtl::Integer count = 0;
  (void)CalcCanvasTextRows(c, text, r, W.In.Int(), count, rows, params);
  if (W.In.Byte() % 4 == 0) count = W.In.Int();
  PlaceTextRows(r, params, count, rows);
  (void)MaxRowWidth(rows, count);
  DrawTextRows(c->Handle(), text, r, params, rows, count, W.In.Int(), W.In.Int(), Make<TColor>(W), Make<TColor>(W),
               W.In.Bool());
  TcxTextOutData data;
  PrepareTextOutData(c, data, text, W.In.Int(), W.In.Int(), W.In.Int(), Make<TColor>(W), Make<TColor>(W),
                     W.In.Int(), W.In.Int(), W.In.U32(), r);
  (void)ApplyTextIndents(r, W.In.Int(), W.In.Int());
  win::HRGN saved = SaveAndIntersectClip(c->Handle(), r);
  RestoreClip(c->Handle(), saved);
}

// The editor's handlers may free it while it is sized and placed (its
// window made): then it is no object of the world, and nil.
template <class T>
void NewEditor(TWorld& W) {
  // Up to 207 pixels wide, its events hooked three times in four.
  PlacedControl(W, rtl::Create<T>(W.Owner()), 200, true);
}

// An editor activated in place, as a grid activates its cell's editor (by
// the program, a key or the mouse), with edit data the caller keeps, worked
// a little and deactivated.
void InplaceActivation(TWorld& W) {
  auto* e = W.Pick<TcxCustomEdit>();
  if (!e) return;
  const rtl::TObjectWatch alive(e);
  TcxCustomEditData* data = nullptr;
  // The data is the caller's, however the activation ends (a handler may
  // raise out of it).
  rtl::TFinally freeData([&data] {
    if (data) data->Free();
  });
  switch (W.In.Byte() % 3) {
    case 0: e->Activate(data); break;
    case 1: e->ActivateByKey(char(W.In.Byte()), data); break;
    default: {
      const gui::TShiftState shift = Make<gui::TShiftState>(W);
      const rtl::Integer x = W.In.Coord(), y = W.In.Coord();
      e->ActivateByMouse(shift, x, y, data);
      break;
    }
  }
  rtl::TObjectWatch made(data);
  for (int i = W.In.Byte() % 3; i > 0 && alive.Alive(); --i) W.RunOne();
  if (alive.Alive() && W.In.Bool()) (void)e->Deactivate();
  if (!made.Alive()) data = nullptr;  // freed with its edit, or by a handler
}

void AddItems(TWorld& W) {
  if (auto* c = W.Pick<TcxCustomComboBox>()) {
    auto* items = c->ActiveProperties()->Items();
    // An item added may run handlers that free the editor, its items with it.
    const rtl::TObjectWatch alive(c);
    for (int i = W.In.Byte() % 6; i > 0 && alive.Alive(); --i) items->Add(W.In.Text());
    return;
  }
  if (auto* r = W.Pick<TcxCustomRadioGroup>()) {
    auto* items = static_cast<TcxRadioGroupProperties*>(r->Properties())->Items();
    const rtl::TObjectWatch alive(r);
    for (int i = W.In.Byte() % 5; i > 0 && alive.Alive(); --i) {
      auto* item = static_cast<TcxRadioGroupItem*>(items->Add());
      if (alive.Alive()) item->SetCaption(W.In.Text());
    }
  }
}

void ClearItems(TWorld& W) {
  if (auto* c = W.Pick<TcxCustomComboBox>()) {
    c->ActiveProperties()->Items()->Clear();
    return;
  }
  if (auto* r = W.Pick<TcxCustomRadioGroup>()) static_cast<TcxRadioGroupProperties*>(r->Properties())->Items()->Clear();
}

// What an editor's properties, their default values provider, its lookup
// data and its state styles answer a caller that asks (a grid asks them of
// a column). No input is read: the entries that call it read what they
// read before it was added, so the committed inputs run as they ran.
void WhatAnEditorAnswers(TcxCustomEdit* E) {
  if (TcxCustomEditProperties* p = E->ActiveProperties()) {
    (void)p->GetSpecialFeatures();
    (void)p->GetAdditionalFeatures();
    (void)p->GetDisplayFormatOptions();
    (void)p->IsActivationChar(' ');
    (void)p->IsDisplayFormatUsed(false);
    if (IcxEditDefaultValuesProvider* d = p->DefaultValuesProvider()) {
      (void)d->CanStartEditing();
      (void)d->AlignmentDefault();
      (void)d->ValueKindDefault();
      (void)d->CanModifyDefault();
      (void)d->DisplayFormatDefault();
      (void)d->EditFormatDefault();
      (void)d->EditMaskDefault();
      (void)d->IsFloatDefault();
      (void)d->MaxLengthDefault();
      (void)d->MaxValueDefault();
      (void)d->MinValueDefault();
      (void)d->PrecisionDefault();
      (void)d->ReadOnlyDefault();
      (void)d->RequiredDefault();
      (void)d->HasDataStore();
      (void)d->HasBlobValue();
      (void)d->HasCurrencyValue();
      (void)d->HasData();
      (void)d->HasDisplayFormat(true);
      (void)d->HasGetTextHandler();
      (void)d->HasSetTextHandler();
      (void)d->AcceptsChar('a');
    }
  }
  if (auto* t = dynamic_cast<TcxCustomTextEdit*>(E))
    if (TcxCustomTextEditLookupData* l = t->LookupData()) {
      // Sizing the list measures its rows: a program's handler may free
      // the editor, and its lookup data with it.
      const rtl::TObjectWatch alive(E);
      win::SIZE size{100, 100};
      (void)l->AllowsListResize(size, 0);
      if (!alive.Alive()) return;
      l->PreferredListSize(0, 0, size);
      if (!alive.Alive()) return;
      (void)l->OnCurrentItemChanged();
      (void)l->OnItemChosen();
      (void)l->IsEmpty();
      (void)l->CurrentKey();
      if (TcxCustomEditListBox* list = l->List()) {
        (void)list->HotTrack();
        (void)list->OnSelectionChanged();
      }
    }
  // Each family's own typed view of its properties.
  if (auto* t = dynamic_cast<TcxTextEdit*>(E)) (void)t->ActiveProperties();
  if (auto* m = dynamic_cast<TcxCustomMaskEdit*>(E)) (void)m->Properties();
  if (auto* m = dynamic_cast<TcxMaskEdit*>(E)) (void)m->ActiveProperties();
  if (auto* c = dynamic_cast<TcxCheckBox*>(E)) (void)c->ActiveProperties();
  if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(E)) (void)d->Properties();
  for (TcxEditStyle* s : {E->Style(), E->StyleDisabled(), E->StyleFocused(), E->StyleHot()}) {
    if (!s) continue;
    (void)s->ButtonStyle();
    (void)s->ButtonTransparency();
    (void)s->GradientButtons();
    (void)s->PopupBorderStyle();
  }
}

// An editor of each kind the suite has, made for an owner (nil: none), in
// place as a grid makes its cells' editors or on its own.
TcxCustomEdit* MakeEditor(uint8_t Kind, rtl::TComponent* Owner, bool Inplace) {
  switch (Kind % 7) {
    case 0: return rtl::Create<TcxTextEdit>(Owner, Inplace);
    case 1: return rtl::Create<TcxMaskEdit>(Owner, Inplace);
    case 2: return rtl::Create<TcxComboBox>(Owner, Inplace);
    case 3: return rtl::Create<TcxPopupEdit>(Owner, Inplace);
    case 4: return rtl::Create<TcxCheckBox>(Owner, Inplace);
    case 5: return rtl::Create<TcxRadioGroup>(Owner, Inplace);
    default: return rtl::Create<TcxLabel>(Owner, Inplace);
  }
}

// An editor, or a repository item, read from a form description as a form
// loads it: a new one of the kind the input says, an editor's stored height
// and width (and, now and then, a text editor's older display-format flag
// or a regular-expression mask) read into it. It joins the world after.
void ReadEditorFromDescription(TWorld& W) {
  const uint8_t kind = W.In.Byte() % 8;
  rtl::TComponent* c = nullptr;
  std::string text;
  if (kind == 7) {
    auto* item = rtl::Create<TcxEditRepositoryItem>(nullptr);
    if (auto* r = W.Pick<TcxEditRepository>()) item->SetOwnerRepository(r);
    c = item;
    text = "object Described: TcxEditRepositoryItem\n";
  } else {
    c = MakeEditor(kind, nullptr, false);
    text = "object Described: " + std::string(c->ClassName()) + "\n";
    if (W.In.Bool()) text += "  AutoSize = False\n";
    text += "  Height = " + std::to_string(W.In.Coord()) + "\n";
    text += "  Width = " + std::to_string(W.In.Coord()) + "\n";
    if (W.In.Bool())
      text += std::string("  Properties.IsDisplayFormatAssigned = ") + (W.In.Bool() ? "True" : "False") + "\n";
    // A mask of a regular expression (the kinds without masks refuse it).
    if (W.In.Bool())
      text += std::string("  Properties.MaskKind = ") + (W.In.Bool() ? "emkRegExprEx" : "emkRegExpr") +
              "\n  Properties.EditMask = '\\d{2}-\\w+'\n";
  }
  text += "end\n";
  const rtl::TObjectWatch alive(c);
  try {
    const std::string bytes = rtl::ObjectTextToBinary(text);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
    stream.SetPosition(0);
    stream.ReadComponent(c);
  } catch (const rtl::Exception&) {
    // A property the kind does not have.
  }
  if (!alive.Alive()) return;
  // As a designer's tree asks where it lives.
  (void)c->GetParentComponent();
  W.Add(c);
}

// Two view infos of an editor's view data, calculated a step apart (another
// rectangle, point or state), and the region a grid repaints between them;
// the view data's style and display text as a grid asks them.
void ViewInfoUpdateRegion(TWorld& W) {
  auto* e = W.Pick<TcxCustomEdit>();
  if (!e) return;
  TDetachedProperties copy;
  if (!copy.Take(e)) return;
  TcxCustomEditProperties* const props = copy.Props.get();
  TcxContainerStyles* const styles = copy.Styles.get();
  const TcxCustomEditPropertiesClass cls = props->PropertiesClass();
  auto* style = static_cast<TcxCustomEditStyle*>(styles->NormalStyle());
  TScratchCanvas canvas;
  TcxCustomEditViewData* data = props->CreateViewData(style, W.In.Bool(), W.In.Bool());
  if (!data) return;
  const rtl::TObjectWatch dataAlive(data);
  if (W.In.Bool()) data->OnGetDisplayText = HostileHandler<TcxEditGetDisplayTextEvent>();
  data->SetStyle(W.In.Bool() ? static_cast<TcxCustomEditStyle*>(styles->HotStyle()) : style);
  std::string text;
  try {
    data->PrepareDisplayText(Make<rtl::Variant>(W), text);
  } catch (const rtl::Exception&) {
  }
  auto* older = static_cast<TcxCustomEditViewInfo*>(cls->GetViewInfoClass()());
  auto* newer = static_cast<TcxCustomEditViewInfo*>(cls->GetViewInfoClass()());
  const rtl::TObjectWatch olderAlive(older), newerAlive(newer);
  try {
    for (TcxCustomEditViewInfo* info : {older, newer}) {
      if (!dataAlive.Alive()) break;
      data->Focused = W.In.Bool();
      data->Selected = W.In.Bool();
      data->CapturedButton = rtl::Integer(W.In.Byte() % 4) - 1;
      const TRect bounds = W.In.Rect();
      const TPoint at = W.In.Point();
      const rtl::Integer button = rtl::Integer(W.In.Byte() % 3) - 1;
      const gui::TShiftState shift = Make<gui::TShiftState>(W);
      data->Calculate(canvas.Canvas(), bounds, at, button, shift, info, W.In.Bool());
    }
    if (olderAlive.Alive() && newerAlive.Alive()) {
      newer->Paint(canvas.Canvas());
      if (auto* label = dynamic_cast<TcxCustomLabelViewInfo*>(newer)) {
        (void)label->NeedsRedraw();
        (void)label->Cache();
      }
      const rtl::TOwnedPtr<TcxRegion> region(newer->CreateUpdateRegion(older));
      const rtl::TOwnedPtr<TcxRegion> all(rtl::Create<TcxRegion>(W.In.Rect()));
      (void)IsRegionEmpty(region->Handle());
      CombineRegionOr(all->Handle(), region->Handle());
    }
  } catch (const rtl::Exception&) {
  }
  if (olderAlive.Alive()) older->Free();
  if (newerAlive.Alive()) newer->Free();
  if (dataAlive.Alive()) data->Free();
}

// An interface asked of an object that has it, and given back.
template <class I, class T>
void AskInterface(T* Obj) {
  void* got = nullptr;
  if (Obj->QueryInterface(I::IID, &got) == rtl::S_OK && got) static_cast<I*>(got)->Release();
}

// What a grid, a filter or a program asks of an editor's parts, one asked
// at a time as the input says: the interfaces its properties, their default
// values provider and its lookup data answer for, display texts and their
// comparison, its buttons set from another editor's, its lookup list told
// it is shown, closed or let go, the mask's mode driven through the edit,
// a radio button's look and feel, the wheel over a button of a group.
void EditorPartsAsked(TWorld& W) {
  auto* e = W.Pick<TcxCustomEdit>();
  if (!e) return;
  const rtl::TObjectWatch alive(e);
  TcxCustomEditProperties* p = e->ActiveProperties();
  if (!p) return;
  switch (W.In.Byte() % 13) {
    case 0: {
      if (IcxEditDefaultValuesProvider* d = p->DefaultValuesProvider()) {
        AskInterface<IcxEditDefaultValuesProvider>(d);
        AskInterface<rtl::IInterface>(d);
      }
      if (auto* t = dynamic_cast<TcxCustomTextEditProperties*>(p)) AskInterface<IcxFormatControllerListener>(t);
      if (auto* t = dynamic_cast<TcxCustomTextEdit*>(e))
        if (TcxCustomTextEditLookupData* l = t->LookupData()) AskInterface<IcxTextEditLookupData>(l);
      break;
    }
    case 1: {
      std::string text;
      const rtl::Variant value = Make<rtl::Variant>(W);
      const bool flag1 = W.In.Bool(), flag2 = W.In.Bool();
      p->GetDisplayTextW(value, flag1, text, flag2);
      if (auto* l = dynamic_cast<TcxCustomLabelProperties*>(p)) {
        rtl::Variant v;
        l->PrepareDisplayValue(value, v, flag1);
      }
      break;
    }
    case 2: {
      const rtl::Variant a = Make<rtl::Variant>(W);
      (void)p->CompareDisplayValues(a, W.In.Bool() ? a : Make<rtl::Variant>(W));
      break;
    }
    case 3:
      // Their change is told to the editor, whose handlers may free it.
      if (auto* from = W.Pick<TcxCustomEdit>())
        if (TcxCustomEditProperties* q = from->ActiveProperties()) p->SetButtons(q->Buttons());
      break;
    case 4:
      if (auto* t = dynamic_cast<TcxCustomTextEditProperties*>(p)) t->SettingChanged();
      break;
    case 5:
      if (auto* t = dynamic_cast<TcxCustomTextEdit*>(e))
        if (TcxCustomTextEditLookupData* l = t->LookupData()) {
          l->ListShown();
          l->ListClosed();
          l->ListReleased();
          if (TcxCustomEditListBox* list = l->List())
            list->SetOnSelectionChanged(W.In.Bool() ? HostileHandler<rtl::TNotifyEvent>() : rtl::TNotifyEvent());
        }
      break;
    case 6:
      if (auto* m = dynamic_cast<TcxCustomMaskEdit*>(e)) {
        if (W.In.Bool())
          m->ModeSetSelLength(W.In.Int());
        else
          m->ModeChangeEditValue(W.In.Text());
      }
      break;
    case 7:
      if (auto* m = dynamic_cast<TcxCustomMaskEdit*>(e)) {
        if (auto* from = W.Pick<TcxCustomMaskEdit>()) m->SetProperties(from->Properties());
        if (!alive.Alive()) return;
        TcxMaskEditCustomMode::THold mode = m->HeldMode();
        if (auto* r = dynamic_cast<TcxMaskEditRegExprMode*>(m->Mode())) (void)r->RegExpr();
        if (m->Mode()) (void)m->Mode()->Edit();
      }
      break;
    case 8:
      if (auto* g = dynamic_cast<TcxCustomButtonGroup*>(e)) {
        const rtl::Integer n = g->ButtonCount();
        if (n <= 0) return;
        gui::TWinControl* b = g->Buttons(rtl::Integer(W.In.Below(size_t(n))));
        if (auto* r = dynamic_cast<TcxRadioButton*>(b)) (void)r->GetLookAndFeel();
        // The wheel over a button: the group hears of it.
        if (b->HandleAllocated())
          win::SendMessageA(b->Handle(), win::WM_MOUSEWHEEL, win::WPARAM(uint32_t(int16_t(W.In.Int())) << 16), 0);
      }
      break;
    case 9:
      if (auto* c = dynamic_cast<TcxCustomPopupEdit*>(e)) (void)c->Properties();
      (void)e->Height();
      break;
    case 10:
      if (TcxCustomFilterEditHelperClass h = FilterEditsController()->FindHelper(p->PropertiesClass())) {
        rtl::Variant v = Make<rtl::Variant>(W);
        std::string text;
        h->GetFilterValue(e, p, v, text);
        (void)h->ShowsDisplayValue();
      }
      break;
    case 11:
      // A sizeable drop-down's popup sized as the user drags its grip.
      if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(e)) {
        if (auto* dp = dynamic_cast<TcxCustomDropDownEditProperties*>(p)) dp->SetPopupSizeable(true);
        if (!alive.Alive()) return;
        if (!d->DroppedDown()) d->DropDown();
        if (!alive.Alive()) return;
        if (TcxCustomEditPopupWindow* popup = d->PopupWindow()) {
          const rtl::Integer width = popup->Width() + W.In.Coord(), height = popup->Height() + W.In.Coord();
          if (popup->Visible()) popup->SetBounds(popup->Left(), popup->Top(), width, height);
        }
      }
      break;
    default: {
      TcxLexems lexems;
      for (int i = W.In.Byte() % 4; i > 0; --i) lexems.Add({});
      if (lexems.Count() > 0) (void)lexems.Items(int(W.In.Below(size_t(lexems.Count()))));
      break;
    }
  }
}

// The suite's list boxes as a program uses them on their own (drawn with
// rows of their own heights): placed, filled, their selection moved with a
// hostile handler told.
void EditListBox(TWorld& W) {
  gui::TWinControl* parent = W.Parent();
  if (!parent) return;
  TcxCustomEditListBox* list = nullptr;
  switch (W.In.Byte() % 3) {
    case 0: list = rtl::Create<TcxCustomEditListBox>(W.Owner()); break;
    case 1: list = rtl::Create<TcxCustomComboBoxListBox>(W.Owner()); break;
    default: list = rtl::Create<TcxComboBoxListBox>(W.Owner()); break;
  }
  const rtl::TObjectWatch alive(list);
  W.Add(list);
  if (W.In.Bool()) list->SetStyle(gui::lbOwnerDrawVariable);
  list->SetOnSelectionChanged(HostileHandler<rtl::TNotifyEvent>());
  list->SetBounds(W.In.Coord(), W.In.Coord(), 8 + W.In.Byte() % 200, 8 + W.In.Byte() % 120);
  if (!alive.Alive()) return;
  list->SetParent(parent);
  for (int i = W.In.Byte() % 5; i > 0 && alive.Alive(); --i) list->Items()->Add(W.In.Text());
  if (alive.Alive()) list->SetItemIndex(W.In.Int());
  if (alive.Alive()) W.Pump(8);
}

// A filter row's editor for an editor's column, as a filter control makes
// it: of the class the family's helper names, set up from the column's
// properties, a value put in and read back as the filter's, and the
// helper's answers on values and operators.
void FilterRowEditor(TWorld& W) {
  auto* e = W.Pick<TcxCustomEdit>();
  if (!e) return;
  TcxCustomEditProperties* p = e->ActiveProperties();
  if (!p) return;
  TcxCustomFilterEditHelperClass h = FilterEditsController()->FindHelper(p->PropertiesClass());
  if (!h) return;
  const rtl::TClassInfo* cls = h->GetFilterEditClass();
  if (!cls) return;
  rtl::TObject* made = cls->NewInstance(W.Owner());
  auto* filter = dynamic_cast<TcxCustomEdit*>(made);
  if (!filter) {
    if (made) made->Free();
    return;
  }
  const rtl::TObjectWatch column(e), filterAlive(filter);
  filter = PlacedControl(W, filter, 200, false);
  if (!filter || !column.Alive()) return;
  h->InitializeFilterEdit(filter, p);
  if (!filterAlive.Alive() || !column.Alive()) return;
  static const TcxValueTypeClass types[] = {nullptr, cxValueTypeClass<TcxStringValueType>(),
                                            cxValueTypeClass<TcxIntegerValueType>(),
                                            cxValueTypeClass<TcxDateTimeValueType>()};
  const TcxValueTypeClass type = types[W.In.Byte() % 4];
  (void)h->GetSupportedOperators(p, type, W.In.Bool());
  (void)h->KeepsDefaultValuesProvider(p);
  (void)h->HasButtons();
  rtl::Variant value = Make<rtl::Variant>(W);
  (void)h->CheckValue(type, value);
  // Its value set and read back: the filter editor's handlers may free it.
  h->ApplyFilterValue(filter, filter->ActiveProperties(), value);
  if (!filterAlive.Alive()) return;
  std::string text;
  h->GetFilterValue(filter, filter->ActiveProperties(), value, text);
  if (!filterAlive.Alive()) return;
  if (auto* combo = dynamic_cast<const TcxFilterComboBoxHelper*>(h)) {
    TcxFilterComboBoxHelper::SetItemIndexOf(filter, W.In.Int());
    if (!filterAlive.Alive()) return;
    (void)TcxFilterComboBoxHelper::ItemIndexOf(filter);
    combo->PrepareFixedList(filter->ActiveProperties());
  }
  if (filterAlive.Alive()) h->ClearPropertiesEvents(filter->ActiveProperties());
}

std::vector<TEntry> MakeVocabulary() {
  return {
      // The editors and their helpers.
      {"new TcxTextEdit", NewEditor<TcxTextEdit>},
      {"new TcxMaskEdit", NewEditor<TcxMaskEdit>},
      {"new TcxComboBox", NewEditor<TcxComboBox>},
      {"new TcxPopupEdit", NewEditor<TcxPopupEdit>},
      {"new TcxCheckBox", NewEditor<TcxCheckBox>},
      {"new TcxRadioGroup", NewEditor<TcxRadioGroup>},
      {"new TcxLabel", NewEditor<TcxLabel>},
      {"new TcxCustomGroupBox", NewEditor<TcxCustomGroupBox>},
      {"new TcxEditRepository", [](TWorld& w) { w.Add(rtl::Create<TcxEditRepository>(w.Owner())); }},
      {"new TcxEditStyleController", [](TWorld& w) { w.Add(rtl::Create<TcxEditStyleController>(w.Owner())); }},
      {"repository item",
       [](TWorld& w) {
         auto* r = w.Pick<TcxEditRepository>();
         if (!r) return;
         w.Add(r->CreateItem(&TcxEditRepositoryItem::StaticClass()));
       }},
      {"items added", AddItems},
      {"items cleared", ClearItems},
      {"hook every event", [](TWorld& w) { w.HookEvents(w.AnyObject()); }},

      // The edit control.
      ROUTINE(TcxCustomEdit, SetEditValue),
      ROUTINE(TcxCustomEdit, Clear),
      ROUTINE(TcxCustomEdit, ValidateEdit),
      ROUTINE(TcxCustomEdit, PostEditValue),
      ROUTINE(TcxCustomEdit, DoEditing),
      ROUTINE(TcxCustomEdit, SetModified),
      ROUTINE(TcxCustomEdit, SetModifiedAfterEnter),
      ROUTINE(TcxCustomEdit, LockChangeEvents),
      ROUTINE(TcxCustomEdit, SetRepositoryItem),
      ROUTINE(TcxCustomEdit, SetAutoSize),
      ROUTINE(TcxCustomEdit, SetTransparent),
      ROUTINE(TcxCustomEdit, ButtonAt),
      ROUTINE(TcxCustomEdit, CalculateEditSize),
      ROUTINE(TcxCustomEdit, ClickDefaultButton),
      ROUTINE(TcxCustomEdit, DoButtonClick),
      ROUTINE(TcxCustomEdit, RefreshAtCursor),
      ROUTINE(TcxCustomEdit, FireChange),
      ROUTINE(TcxCustomEdit, FireEditValueChanged),
      {"inplace activation", InplaceActivation},
      ROUTINE(TcxCustomEdit, GetCurrentEditValue),
      ROUTINE(TcxCustomEdit, Deactivate),
      ROUTINE(TcxCustomEdit, IsClearOrClickKey),
      ROUTINE(TcxCustomEdit, IsClickKey),
      ROUTINE(TcxCustomEdit, IsMouseWheelAllowed),
      ROUTINE(TcxCustomEdit, PaintFromStoredValue),
      ROUTINE(TcxCustomEdit, NeedsPost),
      ROUTINE(TcxCustomEdit, HasDefaultButton),
      ROUTINE(TcxCustomEdit, ShowsEditText),
      ROUTINE(TcxCustomEdit, SetModifiedAndClick),
      ROUTINE(TcxCustomEdit, LockClick),
      ROUTINE(TcxCustomEdit, CalculateEditViewInfo),
      ROUTINE(TcxCustomEdit, UpdateInnerControlBounds),
      ROUTINE(TcxCustomEdit, CanModify),
      ROUTINE(TcxCustomEdit, IsReadOnly),
      ROUTINE(TcxCustomEdit, IsEditValueAssigned),
      ROUTINE(TcxCustomEdit, IsValidChar),
      ROUTINE(TcxCustomEdit, Reset),
      ROUTINE(TcxCustomEdit, TrySetDisplayText),
      ROUTINE(TcxCustomEdit, ChangeEditValue),
      ROUTINE(TcxCustomEdit, SynchronizeDisplayValue),
      ROUTINE(TcxCustomEdit, ContainsWindow),
      ROUTINE(TcxCustomEdit, IsFocusedWithin),
      ROUTINE(TcxCustomEdit, DoEditKeyDown),
      ROUTINE(TcxCustomEdit, DoEditKeyPress),
      ROUTINE(TcxCustomEdit, CanKeyDownModifyEdit),
      ROUTINE(TcxCustomEdit, CanKeyPressModifyEdit),
      ROUTINE(TcxCustomEdit, FocusInnerControl),
      {"TcxCustomEdit::EditValue",
       [](TWorld& w) {
         if (auto* e = w.Pick<TcxCustomEdit>()) (void)e->EditValue();
       }},
      {"TcxCustomEdit::Properties::*",
       [](TWorld& w) {
         if (auto* e = w.Pick<TcxCustomEdit>()) w.SetPublishedProperty(e->Properties());
       }},
      {"TcxCustomEdit::Style::*",
       [](TWorld& w) {
         if (auto* e = w.Pick<TcxCustomEdit>()) w.SetPublishedProperty(e->Style());
       }},

      // Text editors.
      ROUTINE(TcxCustomTextEdit, SelectAll),
      ROUTINE(TcxCustomTextEdit, CopyToClipboard),
      ROUTINE(TcxCustomTextEdit, CutToClipboard),
      ROUTINE(TcxCustomTextEdit, PasteFromClipboard),
      ROUTINE(TcxCustomTextEdit, DeleteSelection),
      ROUTINE(TcxCustomTextEdit, InsertText),
      ROUTINE(TcxCustomTextEdit, SetSelStart),
      ROUTINE(TcxCustomTextEdit, SetSelLength),
      ROUTINE(TcxCustomTextEdit, SetSelText),
      ROUTINE(TcxCustomTextEdit, SetItemIndex),
      ROUTINE(TcxCustomTextEdit, SetEditText),
      ROUTINE(TcxCustomTextEdit, ResetEdit),
      ROUTINE(TcxCustomTextEdit, ApplyDisplayValue),
      ROUTINE(TcxCustomTextEdit, SetBeepOnEnter),
      ROUTINE(TcxCustomTextEdit, CaretCharIndex),
      ROUTINE(TcxCustomTextEdit, SelText),
      ROUTINE(TcxCustomTextEdit, SetLookupScrolling),
      ROUTINE(TcxCustomTextEdit, LookupScrolling),
      ROUTINE(TcxCustomTextEdit, IsKeyboardOperation),
      ROUTINE(TcxCustomTextEdit, ClipboardOperation),
      ROUTINE(TcxCustomTextEdit, SetClipboardOperation),
      ROUTINE(TcxCustomTextEdit, GetEditValueWhileFocused),
      ROUTINE(TcxCustomTextEdit, SetTextIfEditing),
      ROUTINE(TcxCustomTextEdit, RangeChanged),
      {"TcxCustomTextEdit::SetProperties",
       [](TWorld& w) {
         // Another text editor's properties assigned (the classes may differ).
         auto* e = w.Pick<TcxCustomTextEdit>();
         auto* from = w.Pick<TcxCustomTextEdit>();
         if (e && from) e->SetProperties(from->Properties());
       }},
      ROUTINE(TcxCustomMaskEdit, SendOwnText),
      ROUTINE(TcxCustomMaskEdit, SendOwnKey),
      ROUTINE(TcxCustomMaskEdit, ReapplyText),
      ROUTINE(TcxCustomMaskEdit, IsMasked),

      // Drop-down editors.
      ROUTINE(TcxCustomDropDownEdit, DropDown),
      ROUTINE(TcxCustomDropDownEdit, CloseUp),
      ROUTINE(TcxCustomDropDownEdit, SetDroppedDown),
      ROUTINE(TcxCustomDropDownEdit, DroppedDown),
      ROUTINE(TcxCustomDropDownEdit, PopupWindow),
      ROUTINE(TcxCustomComboBox, SetItemIndex),

      // Check boxes, radio groups, labels, group boxes.
      ROUTINE(TcxCustomCheckBox, Toggle),
      ROUTINE(TcxCustomCheckBox, SetState),
      ROUTINE(TcxCustomCheckBox, SetCheckedSilently),
      ROUTINE(TcxCustomRadioGroup, SetItemIndex),
      ROUTINE(TcxCustomRadioGroup, ItemIndex),
      ROUTINE(TcxCustomRadioGroup, ArrangeButtons),
      ROUTINE(TcxCustomRadioGroup, SynchronizeButtons),
      ROUTINE(TcxRadioButton, SetColumn),
      ROUTINE(TcxRadioButton, SetRow),
      ROUTINE(TcxRadioButton, SetTransparent),
      ROUTINE(TcxCustomLabel, SetFocusControl),
      ROUTINE(TcxCustomGroupBox, SetAlignment),


      // View data and view infos; painting and text routines; formats,
      // masks and date words.
      {"view data calculated and painted", StandaloneView},
      {"text rows", TextRows},
      {"new THostileFormatListener",
       [](TWorld& w) {
         auto* l = w.Add(rtl::Create<THostileFormatListener>(w.Owner()));
         if (w.In.Bool()) GetFormatController()->AddListener(l);
       }},
      {"TcxFormatController::AddListener",
       [](TWorld& w) {
         if (auto* l = w.Pick<THostileFormatListener>()) GetFormatController()->AddListener(l);
       }},
      {"TcxFormatController::RemoveListener",
       [](TWorld& w) {
         if (auto* l = w.Pick<THostileFormatListener>()) GetFormatController()->RemoveListener(l);
       }},
      {"TcxFormatController::RefreshFormats", [](TWorld&) { GetFormatController()->RefreshFormats(); }},
      {"regional settings or clock changed", FormatsChanged},
      {"editors::BuildFormatInfo",
       [](TWorld& w) {
         TcxDateTimeFormatInfo info;
         (void)BuildFormatInfo(w.In.Text(), info);
       }},
      {"TcxStandardMask",
       [](TWorld& w) {
         TcxStandardMask* m = rtl::Create<TcxStandardMask>();
         m->SetMask(w.In.Text());
         std::string t = w.In.Text();
         m->FitText(t, w.In.Bool(), w.In.Bool());
         (void)m->IsComplete(t);
         m->ExtractValue(t);
         (void)m->EmptyValue();
         (void)m->EmptyText();
         m->Free();
       }},
      FUNCTION(editors::SmartDateWord),
      FUNCTION(editors::LoadSmartDateWords),
      FUNCTION(editors::AppendSmartDateWords),
      FUNCTION(editors::QuoteForRegExpr),
      {"editors::TranslateText",
       [](TWorld& w) {
         std::string out;
         TranslateText(w.In.Text(), out);
       }},
      {"TcxFilterEditsController::FindHelper, and what the editor answers",
       [](TWorld& w) {
         auto* e = w.Pick<TcxCustomEdit>();
         if (!e) return;
         if (TcxCustomEditProperties* p = e->ActiveProperties())
           (void)FilterEditsController()->FindHelper(p->PropertiesClass());
         WhatAnEditorAnswers(e);
       }},
      {"TcxSolidBrushCache",
       [](TWorld& w) {
         auto* cache = rtl::Create<TcxSolidBrushCache>(w.In.Int() % 64);
         for (int i = w.In.Byte() % 8; i > 0; --i) (void)cache->GetBrush(Make<TColor>(w));
         if (w.In.Bool()) cache->ReleaseAll();
         cache->Free();
       }},
      {"editors::GetSolidBrush", [](TWorld& w) { (void)GetSolidBrush(Make<TColor>(w)); }},
      FUNCTION(editors::FillRectWithColor),
      {"editors::FillRectWithBrush",
       [](TWorld& w) {
         const TRect r = w.In.Rect();
         FillRectWithBrush(Make<win::HDC>(w), r, w.In.Bool() ? GetSolidBrush(Make<TColor>(w)) : nullptr);
       }},
      {"editors::FillRectExceptInner",
       [](TWorld& w) {
         const TRect a = w.In.Rect(), b = w.In.Rect();
         FillRectExceptInner(Scratch().Canvas(), a, b, w.In.Bool() ? GetSolidBrush(Make<TColor>(w)) : nullptr);
       }},
      FUNCTION(editors::DrawRectSides),
      {"editors::DrawAxisPolyline",
       [](TWorld& w) {
         TPoint points[6];
         for (TPoint& p : points) p = w.In.Point();
         DrawAxisPolyline(Scratch().Canvas(), points, rtl::Integer(w.In.Below(7)) - 1, w.In.Bool(), Make<TColor>(w));
       }},
      FUNCTION(editors::IsGlyphUsable),
      {"editors::DrawTransparentGlyph",
       [](TWorld& w) {
         const int x = w.In.Coord(), y = w.In.Coord();
         gui::TBitmap* glyph = ScratchBitmap(w.In.Byte());
         const bool enabled = w.In.Bool();
         const TColor bk = w.In.Bool() ? gui::clNone : Make<TColor>(w);
         gui::TBitmap* background = w.In.Bool() ? ScratchBitmap(w.In.Byte()) : nullptr;
         if (background == glyph) background = nullptr;
         if (w.In.Bool())
           DrawTransparentGlyph(Scratch().Canvas(), x, y, glyph, enabled, bk, background);
         else
           DrawTransparentGlyph(Scratch().Bitmap()->Canvas(), x, y, glyph, enabled, bk, background);
       }},
      FUNCTION(editors::CenterSizeInRect),
      FUNCTION(editors::PainterForKind),
      FUNCTION(editors::HighlightFrameColor),
      FUNCTION(editors::HotButtonFaceColor),
      FUNCTION(editors::TextOutFlagsToDrawTextFlags),
      FUNCTION(editors::DrawTextFlagsToTextOutFlags),
      FUNCTION(editors::DrawThreeDots),
      {"editors::GetCanvasLogFont, SetCanvasFontIndirect",
       [](TWorld& w) {
         TScratchCanvas canvas;
         win::LOGFONTA font{};
         GetCanvasLogFont(canvas.Canvas(), font);
         if (w.In.Bool()) font.lfHeight = w.In.Int();
         if (w.In.Bool()) std::memset(font.lfFaceName, 'x', sizeof font.lfFaceName);  // no end
         SetCanvasFontIndirect(canvas.Canvas(), font);
         canvas.Canvas()->DrawTextInRect(w.In.Text(), w.In.Rect(), w.In.Int());
       }},

      // Repositories.
      ROUTINE(TcxEditRepository, Clear),
      ROUTINE(TcxEditRepository, RemoveItem),
      ROUTINE(TcxEditRepositoryItem, SetOwnerRepository),
  };
}

}  // namespace

// Entries added since the inputs of the corpus were written come after the
// shared ones, so every entry's number stays what it was.
const std::vector<TEntry>& EditorsVocabulary() {
  static const std::vector<TEntry> v = [] {
    std::vector<TEntry> entries = MakeVocabulary();
    AddCommonEntries(entries);
    entries.push_back({"editors::Read...FromStream into a caller's variable", [](TWorld& w) {
                         // The bytes of the input as the stream: short, or a
                         // length past its end.
                         rtl::TMemoryStream stream;
                         for (int i = w.In.Byte() % 24; i > 0; --i) {
                           const uint8_t b = w.In.Byte();
                           stream.Write(&b, 1);
                         }
                         stream.SetPosition(0);
                         for (int i = 1 + w.In.Byte() % 4; i > 0; --i) {
                           try {
                             switch (w.In.Byte() % 10) {
                               case 0: { rtl::Variant v; ReadVariantFromStream(&stream, v); break; }
                               case 1: { std::string v; ReadAnsiStringFromStream(&stream, v); break; }
                               case 2: { std::u16string v; ReadWideStringFromStream(&stream, v); break; }
                               case 3: { bool v; ReadBooleanFromStream(&stream, v); break; }
                               case 4: { double v; ReadFloatFromStream(&stream, v); break; }
                               case 5: { rtl::Currency v; ReadCurrencyFromStream(&stream, v); break; }
                               case 6: { rtl::TDateTime v; ReadDateTimeFromStream(&stream, v); break; }
                               case 7: { rtl::Integer v; ReadIntegerFromStream(&stream, v); break; }
                               case 8: { rtl::Int64 v; ReadLargeIntFromStream(&stream, v); break; }
                               default: { rtl::SmallInt v; ReadSmallIntFromStream(&stream, v); break; }
                             }
                           } catch (const rtl::Exception&) {
                             // A read past the end.
                           }
                         }
                       }});
    entries.push_back({"an editor's routines a descendant may keep as they are", [](TWorld& w) {
                         auto* e = w.Pick<TcxCustomEdit>();
                         if (!e) return;
                         const rtl::TObjectWatch alive(e);
                         rtl::Variant v;
                         switch (w.In.Byte() % 10) {
                           case 0: e->CopyToClipboard(); break;
                           case 1: e->CutToClipboard(); break;
                           case 2: e->PasteFromClipboard(); break;
                           case 3: e->SetDisplayValue(Make<rtl::Variant>(w)); break;
                           case 4: e->ReconcileEditValue(); break;
                           case 5: e->TextToEditValue(Make<rtl::Variant>(w), v, w.In.Bool()); break;
                           case 6: e->GetEditValueWhileFocused(v); break;
                           case 7: (void)e->CanClickWhileLoading(); break;
                           case 8: e->SetValidated(w.In.Bool()); break;
                           default: (void)e->CapturedButton(); break;
                         }
                         if (!alive.Alive()) return;
                         TcxEditDataBinding* binding = e->DataBinding();
                         (void)binding->Edit();
                         // Its routines tell the editor, whose handlers may free it.
                         switch (w.In.Byte() % 4) {
                           case 0: binding->Reapply(); break;
                           case 1: binding->GetDisplayValue(v); break;
                           case 2: binding->Reset(); break;
                           default: break;
                         }
                         if (!alive.Alive()) return;
                         if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(e)) {
                           (void)d->HotAndPopup();
                           win::SIZE size;
                           d->GetPopupContentSize(size);
                         }
                         if (auto* c = dynamic_cast<TcxCustomCheckBox*>(e)) {
                           (void)c->InsideLoaded();
                           (void)c->HasLoadingState();
                         }
                         if (auto* c = dynamic_cast<TcxComboBox*>(e)) (void)c->ActiveProperties();
                         if (auto* p = dynamic_cast<TcxPopupEdit*>(e)) {
                           (void)p->ActiveProperties();
                           (void)p->Properties();
                         }
                         if (auto* g = dynamic_cast<TcxCustomButtonGroup*>(e)) {
                           (void)g->WantsTabKey();
                           const rtl::Integer n = g->ButtonCount();
                           if (n > 0) (void)g->DrawsButtonsItself(g->GetButtonDC(rtl::Integer(w.In.Below(size_t(n)))));
                         }
                         if (auto* t = dynamic_cast<TcxCustomTextEdit*>(e)) {
                           if (w.In.Bool()) {
                             t->SetInnerEditForcing(w.In.Bool(), w.In.Bool());
                             if (!alive.Alive()) return;
                           }
                           if (TcxCustomInnerTextEdit* inner = t->InnerTextEditControl()) {
                             (void)inner->BoundsLockCount();
                             (void)inner->GetControl();
                             (void)inner->GetControlContainer();
                             if (TcxCustomInnerTextEditHelper* h = inner->Helper()) {
                               (void)h->Edit();
                               (void)h->GetControlContainer();
                               (void)h->GetOnSelectionChange();
                             }
                           }
                         }
                       }});
    entries.push_back({"an action offered to the focused control (TBasicAction::Execute, Update)", [](TWorld& w) {
                         // A basic action asks only its own handlers: with none
                         // nothing takes it (a contained action goes on to the
                         // active form's controls, see the later entry).
                         const rtl::TOwnedPtr<gui::TBasicAction> action(rtl::Create<gui::TBasicAction>(nullptr));
                         if (w.In.Bool())
                           (void)action->Execute();
                         else
                           (void)action->Update();
                       }});
    entries.push_back({"editors::GetSolidBrush of a canvas", [](TWorld& w) {
                         TScratchCanvas canvas;
                         if (w.In.Bool())
                           (void)GetSolidBrush(canvas.Canvas(), Make<TColor>(w));
                         else
                           (void)GetSolidBrush(canvas.Canvas()->Canvas(), Make<TColor>(w));
                       }});
    entries.push_back({"TcxFormatController::DateItems, DateTimeItems", [](TWorld&) {
                         TcxFormatController* c = GetFormatController();
                         (void)c->DateItems();
                         (void)c->DateTimeItems();
                       }});
    entries.push_back({"what an editor's parts tell of themselves", [](TWorld& w) {
                         const rtl::TOwnedPtr<TcxSolidBrushCache> cache(rtl::Create<TcxSolidBrushCache>(w.In.Int() % 64));
                         (void)cache->Capacity();
                         if (auto* r = w.Pick<TcxEditRepository>())
                           if (r->Count() > 0) (void)r->Items(rtl::Integer(w.In.Below(size_t(r->Count()))));
                         auto* e = w.Pick<TcxCustomEdit>();
                         if (!e) return;
                         TcxCustomEditProperties* p = e->ActiveProperties();
                         if (!p) return;
                         // The assigned values' name path goes through their owner.
                         (void)p->AssignedValues()->GetNamePath();
                         if (TcxCustomFilterEditHelperClass h = FilterEditsController()->FindHelper(p->PropertiesClass())) {
                           (void)h->HasButtons();
                           (void)h->ShowsDisplayValue();
                         }
                         if (auto* t = dynamic_cast<TcxCustomTextEditProperties*>(p)) (void)t->EditCharSet();
                         const rtl::TObjectWatch alive(e);
                         if (w.In.Bool()) p->SetAllowMouseWheel(w.In.Bool());
                         if (!alive.Alive()) return;
                         if (auto* t = dynamic_cast<TcxCustomTextEdit*>(e))
                           if (TcxCustomTextEditLookupData* l = t->LookupData()) {
                             l->SetOnCurrentItemChanged(Make<rtl::TNotifyEvent>(w));
                             if (w.In.Bool()) l->ListShown();
                           }
                       }});
    entries.push_back({"new in-place editor", [](TWorld& w) {
                         const uint8_t kind = w.In.Byte();
                         PlacedControl(w, MakeEditor(kind, w.Owner(), true), 200, true);
                       }});
    entries.push_back({"an editor read from a form description", ReadEditorFromDescription});
    entries.push_back({"a view info's update region against the one before", ViewInfoUpdateRegion});
    entries.push_back({"an editor's parts asked as a grid, a filter or a program asks", EditorPartsAsked});
    entries.push_back({"an edit list box of its own", EditListBox});
    entries.push_back({"a text editor's inner control freed by a program, its mask set after", [](TWorld& w) {
                         // The inner control is a component the editor owns, which
                         // a program may free; the editor goes on without it.
                         auto* t = w.Pick<TcxCustomTextEdit>();
                         if (!t) return;
                         const rtl::TObjectWatch alive(t);
                         if (TcxCustomInnerTextEdit* inner = t->InnerTextEditControl()) inner->Free();
                         if (!alive.Alive()) return;
                         if (auto* m = dynamic_cast<TcxCustomMaskEdit*>(t)) m->Properties()->SetEditMask(w.In.Text());
                       }});
    entries.push_back({"an action with no handler offered to the active form's controls", [](TWorld& w) {
                         // An action of no list, with no handler of its own,
                         // goes to the active form: its focused control first.
                         const rtl::TOwnedPtr<gui::TAction> action(rtl::Create<gui::TAction>(nullptr));
                         if (w.In.Bool())
                           (void)action->Execute();
                         else
                           (void)action->Update();
                       }});
    entries.push_back({"a filter row's editor for an editor's column", FilterRowEditor});
    entries.push_back({"a program's repository item, given to an editor, its class answered again", [](TWorld& w) {
                         auto* r = w.Pick<TcxEditRepository>();
                         if (!r) return;
                         TProgramRepositoryItem::NextKind = w.In.Byte();
                         auto* item = static_cast<TProgramRepositoryItem*>(
                             w.Add(r->CreateItem(&TProgramRepositoryItem::StaticClass())));
                         item->Kind = w.In.Byte();
                         auto* e = w.Pick<TcxCustomEdit>();
                         if (!e) return;
                         const rtl::TObjectWatch alive(e);
                         e->SetRepositoryItem(item);  // may be refused, or free either
                         if (alive.Alive()) e->DataBinding()->Reapply();
                       }});
    return entries;
  }();
  return v;
}
int ApiEditors(const uint8_t* Data, size_t Size) { return RunProgram(Data, Size, EditorsVocabulary()); }

}  // namespace fuzz::api
