// Every editor of the suite driven as a hostile program would: made, placed,
// typed into, clicked, focused, dropped down, validated, posted, its
// published properties and those of its Properties, styles and look and feel
// set from the input, and every event answered by a handler whose behaviour
// the input chooses (free the editor, its form or a sibling, re-enter, run
// messages, take the mouse, raise, nothing).
#include "ApiEditorsFuzz.h"

#include "editors/cxCheckBox.h"
#include "editors/cxDropDownEdit.h"
#include "editors/cxEdit.h"
#include "editors/cxGroupBox.h"
#include "editors/cxLabel.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxRegExpr.h"
#include "editors/cxTextEdit.h"
#include "platform/rtl/Strings.h"
#include "tests/fuzz/api-foundation/ApiCall.h"

namespace fuzz::api {

namespace {

using namespace editors;

// The editor's handlers may free it while it is sized and placed (its
// window made): then it is no object of the world, and nil.
template <class T>
void NewEditor(TWorld& W) {
  // Up to 207 pixels wide, its events hooked three times in four.
  PlacedControl(W, rtl::Create<T>(W.Owner()), 200, true);
}

void AddItems(TWorld& W) {
  if (auto* c = W.Pick<TcxCustomComboBox>()) {
    auto* items = c->ActiveProperties()->Items();
    for (int i = W.In.Byte() % 6; i > 0; --i) items->Add(W.In.Text());
    return;
  }
  if (auto* r = W.Pick<TcxCustomRadioGroup>()) {
    auto* items = static_cast<TcxRadioGroupProperties*>(r->Properties())->Items();
    for (int i = W.In.Byte() % 5; i > 0; --i) static_cast<TcxRadioGroupItem*>(items->Add())->SetCaption(W.In.Text());
  }
}

void ClearItems(TWorld& W) {
  if (auto* c = W.Pick<TcxCustomComboBox>()) {
    c->ActiveProperties()->Items()->Clear();
    return;
  }
  if (auto* r = W.Pick<TcxCustomRadioGroup>()) static_cast<TcxRadioGroupProperties*>(r->Properties())->Items()->Clear();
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

      // Repositories.
      ROUTINE(TcxEditRepository, Clear),
      ROUTINE(TcxEditRepository, RemoveItem),
      ROUTINE(TcxEditRepositoryItem, SetOwnerRepository),
  };
}

}  // namespace

const std::vector<TEntry>& EditorsVocabulary() { return VocabularyOf<MakeVocabulary>(); }
int ApiEditors(const uint8_t* Data, size_t Size) { return RunProgram(Data, Size, EditorsVocabulary()); }

}  // namespace fuzz::api
