/*
 * Edits text under one of three kinds of mask and holds the properties that choose, check and
 * apply that mask. ModeClass turns the kind into a mode object, which serves either a live edit
 * through its host or the properties alone, where DisplayMode caches one for formatting and
 * validation. Each key method updates the mode's state and returns true when the inner edit is
 * still to carry out the key. The standard mode overwrites fixed positions. The regular-expression
 * modes split the text into FTextBefore and FTextAfter and keep the engine at that split, so text,
 * split and engine must move together.
 */
#include "editors/cxMaskEdit.h"

#include "editors/cxTextEditControlProps.h"

#include <algorithm>

#include "editors/cxRegExpr.h"
#include "editors/cxSetterUtils.h"
#include "editors/cxStandardMask.h"
#include "platform/rtl/Beep.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Input.h"

RTL_IMPLEMENT_CLASS(editors::TcxMaskEditCustomMode)
RTL_IMPLEMENT_CLASS(editors::TcxMaskEditStandardMode)
RTL_IMPLEMENT_CLASS(editors::TcxMaskEditRegExprMode)
RTL_IMPLEMENT_CLASS(editors::TcxMaskEditRegExprExMode)
RTL_IMPLEMENT_CLASS(editors::TcxCustomMaskEditProperties)
RTL_IMPLEMENT_CLASS(editors::TcxMaskEditProperties)
RTL_IMPLEMENT_CLASS(editors::TcxFilterMaskEditHelper)

namespace editors {

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomMaskEditProperties, TcxEditStyle, TcxCustomTextEditViewData,
                             TcxCustomTextEditViewInfo, TcxTextEditPropertiesValues)
const rtl::TClassInfo* TcxCustomMaskEditProperties::ContainerClass() { return &TcxMaskEdit::StaticClass(); }
CX_IMPLEMENT_EDIT_PROPERTIES(TcxMaskEditProperties, TcxEditStyle, TcxCustomTextEditViewData,
                             TcxCustomTextEditViewInfo, TcxTextEditPropertiesValues)

using rtl::Integer;

// Only the names are passed to MakeEnumType, so their order has to follow the values of
// TcxEditMaskKind.
const rtl::TTypeInfo* TypeInfoOf(TcxEditMaskKind) {
  static constexpr const char* kNames[] = {"emkStandard", "emkRegExpr", "emkRegExprEx"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditMaskKind", kNames);
  return &kInfo;
}

// An empty mask counts as blank too, because all_of over no characters is true. A single character
// outside the listed ones, even a vertical tab, makes the mask a real one.
bool IsMaskBlank(const std::string& Mask) {
  return std::all_of(Mask.begin(), Mask.end(), [](char c) {
    return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
  });
}

// ------------------------------------------------------------ the base mode

TcxMaskEditCustomMode::TcxMaskEditCustomMode(TcxMaskEditModeHost* AEdit, TcxMaskEditModeProperties* AProperties)
    : FEdit(AEdit), FProperties(AEdit ? nullptr : AProperties) {}

bool TcxMaskEditCustomMode::IsAttached() const { return FEdit && FEdit->ModeIsAttached(); }

// Cuts the mode off from its edit and properties at once, but puts off the deletion while a THold
// is alive, so that a key method further up the stack can still finish on this object. After this
// call ActiveProperties returns null, which is why its callers test the result.
void TcxMaskEditCustomMode::Release() {
  FEdit = nullptr;
  FProperties = nullptr;
  if (FHolds > 0)
    FReleased = true;
  else
    Free();
}

// The last hold to go deletes the mode, provided Release was called in the meantime. Without a
// Release the count just returns to zero and the mode lives on.
TcxMaskEditCustomMode::THold::~THold() {
  if (FMode && --FMode->FHolds == 0 && FMode->FReleased) FMode->Free();
}

// With an edit, its current properties are asked for on each call and the constructor's
// AProperties are not kept. FProperties matters for a mode made without an edit, such as the one
// behind DisplayMode.
TcxMaskEditModeProperties* TcxMaskEditCustomMode::ActiveProperties() const {
  return FEdit ? FEdit->ModeProperties() : FProperties;
}

void TcxMaskEditCustomMode::Beep() const {
  TcxMaskEditModeProperties* p = ActiveProperties();
  if (p && p->BeepOnError()) rtl::Beep();
}

// A value the user has modified since entering is formatted again from the text on display,
// literals included. Otherwise the text comes afresh from the edit value.
void TcxMaskEditCustomMode::RefreshText() {
  if (!IsAttached()) return;
  // Preparing the value may run the edit's handlers, which may free it.
  const std::string text = FEdit->ModeModifiedAfterEnter() ? FormatText(Text(), true) : FEdit->ModePreparedEditValue();
  SetDisplayValue(text);
}

// -------------------------------------------------------- the standard mode

TcxMaskEditStandardMode::TcxMaskEditStandardMode(TcxMaskEditModeHost* AEdit, TcxMaskEditModeProperties* AProperties)
    : TcxMaskEditCustomMode(AEdit, AProperties), FMask(rtl::Create<TcxStandardMask>()) {}

void TcxMaskEditStandardMode::Destruct() {
  FMask->Free();
  inherited::Destruct();
}

// Any position is allowed here: one below zero or past the mask is simply no literal. The loops
// that scan literals rely on this to stop at either end.
bool TcxMaskEditStandardMode::IsLiteralAt(Integer Position) const {
  return Position >= 0 && Position < FMask->Count() && FMask->Items(Position)->Is<TcxStandardMaskLiteralItem>();
}

// A blank mask is remembered in FEditMask but leaves FMask with its former items. While no edit is
// attached the empty value cannot be shown, so it is marked pending for ApplyEmptyValue.
void TcxMaskEditStandardMode::ApplyEditMask(const std::string& Mask) {
  FEditMask = Mask;
  if (!IsMaskBlank(Mask)) FMask->SetMask(Mask);
  PendingEmptyValue = !IsAttached();
}

std::string TcxMaskEditStandardMode::EmptyValueText() { return FMask->EmptyValue(); }

std::string TcxMaskEditStandardMode::FormatText(const std::string& Text, bool HasLiterals) {
  std::string s = Text;
  FMask->FitText(s, true, HasLiterals);
  return s;
}

// Fits the text to the mask first and then extracts the value from it, so the result can be
// shorter than what FormatText gives. With no mask items the text passes through unchanged.
std::string TcxMaskEditStandardMode::DisplayText(const std::string& Text, bool HasLiterals) {
  if (FMask->Count() == 0) return Text;
  TcxMaskEditModeProperties* p = ActiveProperties();
  std::string s = Text;
  FMask->FitText(s, !p || p->CharCase() == gui::ecNormal, HasLiterals);
  FMask->ExtractValue(s);
  return s;
}

// Besides a text the mask calls complete, an untouched one passes when IgnoreMaskBlank is set: it
// is recognised by comparing it with what an empty string formats to, literals included.
bool TcxMaskEditStandardMode::IsValueComplete(const std::string& Text) {
  std::string s = Text;
  if (FMask->IsComplete(s)) return true;
  TcxMaskEditModeProperties* p = ActiveProperties();
  return p && p->IgnoreMaskBlank() && Text == FormatText(std::string(), true);
}

// Leading literals count as the start, since no character can be typed there. With "(" at position
// 0, k is 1 and a caret at 0 or 1 is at the start. With two or more characters selected, the caret
// must also stand at the selection's left end.
bool TcxMaskEditStandardMode::CaretAtStart() {
  Integer k = 0;
  while (IsLiteralAt(k)) ++k;
  return SelStart() <= k && (SelLength() < 2 || CaretIndex() == SelStart());
}

bool TcxMaskEditStandardMode::CaretAtEnd() { return SelStart() == Integer(Text().size()); }

void TcxMaskEditStandardMode::CaretMoved() {
  // Typing overwrites: an empty selection shows as the one character at
  // the caret.
  if (WindowExists() && !MaskIsBlank() && SelLength() == 0) QuietSelLength(1);
}

// Setting the text can leave an empty selection, so the one-character overwrite selection is put
// back afterwards.
void TcxMaskEditStandardMode::RefreshText() {
  inherited::RefreshText();
  CaretMoved();
}

// The flag is cleared after the value has been changed, so a change that throws leaves the empty
// value pending.
void TcxMaskEditStandardMode::ApplyEmptyValue() {
  if (!PendingEmptyValue) return;
  ChangeEditValue(EmptyValueText());
  PendingEmptyValue = false;
}

void TcxMaskEditStandardMode::BeforePaste() {
  // The paste overwrites as many positions as it has characters.
  FSavedSelStart = SelStart();
  QuietSelStart(FSavedSelStart);
  QuietSelLength(ClipboardTextLength);
}

// Puts the caret after the pasted characters, but no further than the last position: 3 characters
// pasted at 6 into a text of 8 give 9, which becomes 7. For an empty text the limit would be -1,
// hence the second clamp to 0.
void TcxMaskEditStandardMode::AfterPaste() {
  const Integer length = Integer(Text().size());
  Integer p = ClipboardTextLength + FSavedSelStart;
  if (p >= length) p = length - 1;
  p = std::max<Integer>(p, 0);
  SetSelStart(p);
  // A literal cannot be overwritten, so the caret goes on to the next position that can. Shift is
  // dropped first, or KeyRight would leave the move to the inner edit.
  if (IsLiteralAt(p)) {
    SetShiftFlag(false);
    KeyRight();
  }
}

char TcxMaskEditStandardMode::BlankCharAt(Integer) { return FMask->BlankChar(); }

// Replacing the display text may move the caret, so its position is read before and restored
// after. Position must lie inside the text; KeyChar checks that before calling.
void TcxMaskEditStandardMode::SetCharAt(Integer Position, char Char) {
  const Integer start = SelStart();
  std::string s = Text();
  s[size_t(Position)] = Char;
  SetDisplayValue(s);
  SetSelStart(start);
}

// Writes the character over the one at the caret and returns false on every path, because the
// inner edit would insert it and shift the fixed positions. A character that the item or
// CharAllowed refuses leaves the text as it was.
bool TcxMaskEditStandardMode::KeyChar(char& Char) {
  const Integer length = Integer(Text().size());
  const Integer start = SelStart();
  if (length == 0 || start >= length || start >= FMask->Count()) return false;
  // A key typed on a literal is meant for the next free position: the caret moves right and the
  // key runs again there. If the caret could not move, the key is dropped, which also ends the
  // recursion.
  if (IsLiteralAt(start)) {
    SetShiftFlag(false);
    if (SelLength() > 1) KeyDelete();
    KeyRight();
    if (SelStart() != start) return KeyChar(Char);
    return false;
  }
  if (FMask->Items(start)->Accepts(Char) && CharAllowed(Char, start + 1)) {
    if (Char == '\0') {
      Beep();
    } else {
      // A longer selection is blanked before the character goes in, so that the rest of the
      // selected positions do not keep their old characters.
      if (SelLength() > 1) KeyDelete();
      SetCharAt(start, Char);
      SetShiftFlag(false);
      KeyRight();
    }
  }
  return false;
}

// Blanks the selected positions instead of removing them, so the text keeps its length and the
// literals stay. With "_" as the blank, deleting all of "(12)" gives "(__)". The end is clamped to
// the text, and a caret past the last character deletes nothing.
bool TcxMaskEditStandardMode::KeyDelete() {
  const Integer start = SelStart();
  const Integer end = std::min<Integer>(start + SelLength(), Integer(Text().size()));
  for (Integer i = start; i < end; ++i) {
    if (IsLiteralAt(i)) continue;
    std::string s = Text();
    s[size_t(i)] = BlankCharAt(i);
    SetDisplayValue(s);
    SetSelStart(start);
  }
  return false;
}

bool TcxMaskEditStandardMode::KeyBackspace() {
  // The step left is the deletion's own: the Shift of Shift+Delete extends
  // no selection.
  SetShiftFlag(false);
  // With at most one position selected, the caret steps left first and the position it lands on is
  // blanked. A longer selection is blanked where it stands.
  if (SelLength() <= 1) KeyLeft();
  KeyDelete();
  return false;
}

// With Shift the move is left to the inner edit. Without it the caret is placed here, past any
// literals, and the key is not passed on.
bool TcxMaskEditStandardMode::KeyLeft() {
  const Integer start = SelStart();
  const Integer selLength = SelLength();
  const Integer length = Integer(Text().size());
  if (ShiftFlag()) {
    // The inner edit extends the selection; a lone overwrite position
    // first becomes a caret on its right, the position and the literals
    // before it selected, so that the key takes the next position.
    if (selLength == 1) {
      QuietSelStart(start + 1);
      QuietSelLength(0);
      SendKey(win::VK_LEFT);
      for (Integer i = start - 1; i >= 0 && IsLiteralAt(i); --i) SendKey(win::VK_LEFT);
    }
    return true;
  }
  if (selLength >= 2) {
    Integer count = 0;
    while (count < selLength && IsLiteralAt(start + count)) ++count;
    // When the whole selection is literals, the caret goes to the selection's start if text
    // follows it, or to its last position if it reaches the end. Otherwise it goes to the first
    // position that is no literal: with "(12" selected, count is 1.
    if (count == selLength) count = start + selLength < length ? 0 : selLength - 1;
    SetSelStart(0);
    SetSelStart(start + count);
    return false;
  }
  Integer i = start - 1;
  while (i >= 0 && IsLiteralAt(i)) --i;
  // When nothing but literals, or nothing at all, lies to the left, i ends at -1 and the caret
  // stays where it is.
  if (i >= 0) SetSelStart(i);
  return false;
}

bool TcxMaskEditStandardMode::KeyRight() {
  const Integer start = SelStart();
  const Integer selLength = SelLength();
  const Integer length = Integer(Text().size());
  if (ShiftFlag()) {
    // The one selected character is the overwrite position, not a selection the user made.
    // Dropping it leaves an anchor at start, from which the inner edit extends to the right.
    if (selLength == 1 && CaretIndex() == start) QuietSelLength(0);
    return true;
  }
  if (selLength < 2) {
    // Counts the literals right after the next position so they are jumped in one go. In "(12)-3"
    // at position 2, the ")" and "-" give a count of 2 and the caret lands on 5.
    Integer count = 0;
    while (start + 1 + count < length && IsLiteralAt(start + 1 + count)) ++count;
    if (start + count + 1 <= length) SetSelStart(start + count + 1);
    return false;
  }
  // The caret collapses to the right end of the selection. If text follows, it is pulled back over
  // literals at that end; a selection of nothing but literals gives its own last position instead.
  Integer end = start + selLength;
  if (end < length) {
    Integer j = end;
    while (j > start && IsLiteralAt(j - 1)) --j;
    end = j == start ? end - 1 : j;
  }
  SetSelStart(0);
  SetSelStart(end);
  return false;
}

bool TcxMaskEditStandardMode::KeyHome() {
  if (ShiftFlag()) return true;
  SetSelStart(0);
  // KeyRight carries the caret over the leading literals. It runs without Shift here, because the
  // Shift case has already returned.
  if (FMask->Count() > 0 && IsLiteralAt(0)) KeyRight();
  return false;
}

bool TcxMaskEditStandardMode::KeyEnd() {
  if (ShiftFlag()) return true;
  SetSelStart(Integer(Text().size()));
  return false;
}

// ------------------------------------------------ the regular-expression mode

TcxMaskEditRegExprMode::TcxMaskEditRegExprMode(TcxMaskEditModeHost* AEdit, TcxMaskEditModeProperties* AProperties)
    : TcxMaskEditCustomMode(AEdit, AProperties), FRegExpr(rtl::Create<TcxRegExpr>()) {
  UpdateCaseInsensitive();
}

// The mode owns its engine, so it is freed before the base class is taken down.
void TcxMaskEditRegExprMode::Destruct() {
  FRegExpr->Free();
  inherited::Destruct();
}

void TcxMaskEditRegExprMode::UpdateCaseInsensitive() {
  if (TcxMaskEditModeProperties* p = ActiveProperties()) FRegExpr->SetCaseInsensitive(p->CaseInsensitive());
}

// FEditMask is set after compiling, so a pattern that fails leaves the former mask text in place.
// The engine's errors are gathered into one message, a line for each, and thrown as an
// EcxMaskEditError. A blank mask is not compiled at all.
void TcxMaskEditRegExprMode::ApplyEditMask(const std::string& Mask) {
  if (!IsMaskBlank(Mask)) {
    try {
      FRegExpr->Compile(Mask);
    } catch (const EcxRegExprError& e) {
      std::string message = "Regular expression errors:";
      for (int i = 0; i < e.Errors->Count(); ++i) message += "\r\n" + e.Errors->Items(i)->FullText();
      throw EcxMaskEditError(message);
    }
  }
  FEditMask = Mask;
}

// Compiles the same pattern into a fresh engine, so a value can be checked without moving FRegExpr
// away from the caret split. Returns null before a pattern is compiled; the caller owns and frees
// the result.
TcxRegExpr* TcxMaskEditRegExprMode::CreateSecondEngine() const {
  if (!FRegExpr->IsCompiled()) return nullptr;
  TcxRegExpr* r = rtl::Create<TcxRegExpr>();
  TcxMaskEditModeProperties* p = ActiveProperties();
  r->SetCaseInsensitive(p ? p->CaseInsensitive() : FRegExpr->CaseInsensitive());
  r->Compile(FRegExpr->Source());
  return r;
}

// Characters the pattern cannot take at their place are dropped and matching goes on with the next
// one. The main engine is used and ends after the accepted text, so the split has to be set again
// before the next key.
std::string TcxMaskEditRegExprMode::FormatText(const std::string& Text, bool) {
  if (!FRegExpr->IsCompiled()) return std::string();
  FRegExpr->Restart();
  std::string accepted;
  for (char c : Text)
    if (FRegExpr->Advance(c)) accepted += c;
  return accepted;
}

// An empty text is complete under any pattern. Otherwise every character must be accepted, and the
// pattern must also be finished unless IgnoreMaskBlank is set: for a pattern of exactly three
// digits, "12" passes only with that option.
bool TcxMaskEditRegExprMode::IsValueComplete(const std::string& Text) {
  if (Text.empty()) return true;
  TcxRegExpr* r = CreateSecondEngine();
  if (!r) return false;
  rtl::TFinally freeEngine([r] { r->Free(); });
  for (char c : Text)
    if (!r->Advance(c)) return false;
  TcxMaskEditModeProperties* p = ActiveProperties();
  return (p && p->IgnoreMaskBlank()) || r->IsFinal();
}

// Rebuilds the split from the edit's text and caret when a rebuild is pending, or when both halves
// are empty although the edit has text. In other cases it returns early and keeps the split that
// the last key left.
void TcxMaskEditRegExprMode::Resync() {
  const std::string text = Text();
  if (!FResyncPending && !(FTextBefore.empty() && FTextAfter.empty() && !text.empty())) return;
  FResyncPending = false;
  FTextBefore.clear();
  FTextAfter = text;
  if (!FRegExpr->IsCompiled()) return;
  FRegExpr->Restart();
  // CaretIndex is clamped to between 0 and the text's length, which keeps the loop below from
  // reading past FTextAfter.
  const size_t caret = std::min<size_t>(size_t(std::max<Integer>(CaretIndex(), 0)), text.size());
  for (size_t i = 0; i < caret; ++i) {
    char c = text[i];
    FRegExpr->Advance(c);
    FTextBefore += FTextAfter[0];
    FTextAfter.erase(0, 1);
  }
}

// Tries the tail from the split and then takes back as many steps as were accepted, so the engine
// is at the split again whatever the answer. If the third of five characters is refused, two steps
// are undone.
bool TcxMaskEditRegExprMode::TextAfterFits() {
  size_t accepted = 0;
  bool fits = true;
  for (char c : FTextAfter) {
    if (!FRegExpr->Advance(c)) {
      fits = false;
      break;
    }
    ++accepted;
  }
  for (size_t i = 0; i < accepted; ++i) FRegExpr->StepBack();
  return fits;
}

// Removes the tail from the display, counting from SelStart, and leaves the caret at the end of
// what remains. FTextAfter must still hold the tail, since its size says how much to erase.
// FTextBefore is left to the caller.
void TcxMaskEditRegExprMode::Truncate() {
  std::string text = Text();
  const size_t start = size_t(std::max<Integer>(SelStart(), 0));
  if (start < text.size()) text.erase(start, FTextAfter.size());
  SetDisplayValue(text);
  QuietSelStart(Integer(text.size()));
  FTextAfter.clear();
}

// The engine's step back and the move of one character between the halves belong together. At the
// start of the text neither happens.
void TcxMaskEditRegExprMode::MoveSplitLeft() {
  if (FTextBefore.empty()) return;
  FRegExpr->StepBack();
  FTextAfter.insert(FTextAfter.begin(), FTextBefore.back());
  FTextBefore.pop_back();
}

void TcxMaskEditRegExprMode::MoveSplitRight() {
  if (FTextAfter.empty()) return;
  char c = FTextAfter[0];
  FRegExpr->Advance(c);
  FTextBefore += FTextAfter[0];
  FTextAfter.erase(0, 1);
}

// Takes the selected characters out of the half they lie in, according to whether the split stands
// at the selection's left or right end. A selection left of the split has been fed to the engine,
// so as many steps are undone. The display is not changed yet.
void TcxMaskEditRegExprMode::TakeSelection() {
  const size_t start = size_t(SelStart());
  const size_t length = size_t(SelLength());
  if (start == FTextBefore.size()) {
    FTakenSelection = FTextAfter.substr(0, length);
    FTextAfter.erase(0, length);
    FTakenFromAfter = true;
  } else if (start + length == FTextBefore.size()) {
    FTakenSelection = FTextBefore.substr(start);
    FTextBefore.erase(start);
    for (size_t i = 0; i < length; ++i) FRegExpr->StepBack();
    FTakenFromAfter = false;
  }
}

// Undoes TakeSelection after a refused key, on the side recorded in FTakenFromAfter. Characters
// put back before the split are fed to the engine again.
void TcxMaskEditRegExprMode::PutSelectionBack() {
  if (FTakenFromAfter) {
    FTextAfter = FTakenSelection + FTextAfter;
    return;
  }
  FTextBefore += FTakenSelection;
  for (char c : FTakenSelection) FRegExpr->Advance(c);
}

// Sets the split for a newly assigned text. An ordinary assignment puts it at the start; after a
// paste it goes behind the pasted characters, so 3 characters pasted at 2 feed the engine the
// first 5.
void TcxMaskEditRegExprMode::TextAssigned(const std::string& Text) {
  FRegExpr->Restart();
  if (ClipboardTextLength < 1 || Text.empty()) {
    FTextBefore.clear();
    FTextAfter = Text;
    return;
  }
  const size_t fed = std::min(Text.size(), size_t(std::max<Integer>(SelStart(), 0) + ClipboardTextLength));
  for (size_t i = 0; i < fed; ++i) {
    char c = Text[i];
    FRegExpr->Advance(c);
  }
  FTextBefore = Text.substr(0, fed);
  FTextAfter = Text.substr(fed);
  // The length is used up here, so that the next assignment is not taken for a paste.
  ClipboardTextLength = 0;
}

// Leaves the caret at the end with the whole text before the split. Attachment is tested again
// after the inherited call, because preparing the value can run handlers that end it.
void TcxMaskEditRegExprMode::RefreshText() {
  inherited::RefreshText();
  if (!IsAttached()) return;
  const std::string text = Text();
  SetSelStart(Integer(text.size()));
  FTextBefore = text;
  FTextAfter.clear();
  if (!FRegExpr->IsCompiled()) return;
  FRegExpr->Restart();
  // The engine has just been restarted and now takes in FTextBefore, so it stands at the end of
  // the text like the caret.
  FRegExpr->AcceptedText(FTextBefore);
}

void TcxMaskEditRegExprMode::PrepareSelectAll() {
  Resync();
  while (!FTextAfter.empty()) MoveSplitRight();
}

bool TcxMaskEditRegExprMode::KeyEnd() {
  PrepareSelectAll();
  return true;
}

// Restarting the engine replaces one step back for each character, since the split goes to the
// very start. The inner edit moves the caret.
bool TcxMaskEditRegExprMode::KeyHome() {
  Resync();
  if (!FTextBefore.empty()) {
    FTextAfter = FTextBefore + FTextAfter;
    FTextBefore.clear();
    FRegExpr->Restart();
  }
  return true;
}

// Moves the split only; the true result lets the inner edit move the caret by the same amount.
// With 2 to 5 selected and the caret at 5, the split moves three places left, to where the
// selection collapses.
bool TcxMaskEditRegExprMode::KeyLeft() {
  Resync();
  if (FTextBefore.empty()) return true;
  const Integer selLength = SelLength();
  if (selLength > 0 && !ShiftFlag()) {
    // The inner edit collapses the selection to its start.
    if (CaretIndex() == SelStart() + selLength) {
      for (Integer i = 0; i < selLength; ++i) MoveSplitLeft();
      return true;
    }
    // The split is already at the selection's left end, where the caret will stay.
    if (CaretIndex() == SelStart()) return true;
  }
  MoveSplitLeft();
  return true;
}

bool TcxMaskEditRegExprMode::KeyRight() {
  Resync();
  if (FTextAfter.empty()) return true;
  const Integer selLength = SelLength();
  if (selLength > 0 && !ShiftFlag()) {
    if (CaretIndex() == SelStart()) {
      for (Integer i = 0; i < selLength; ++i) MoveSplitRight();
      return true;
    }
    if (CaretIndex() == SelStart() + selLength) return true;
  }
  MoveSplitRight();
  return true;
}

// Tries the character at the split with any selection taken out. The display is still unchanged at
// that point, so a refused key needs just PutSelectionBack. On plain success the inner edit types
// the character over the selection.
bool TcxMaskEditRegExprMode::KeyChar(char& Char) {
  Resync();
  const bool selected = SelLength() > 0;
  if (selected) TakeSelection();
  bool result;
  // Advance works on a copy, which is handed back through Char only when accepted; a refused key
  // leaves Char as it came.
  char c = Char;
  if (FRegExpr->Advance(c)) {
    Char = c;
    FTextBefore += c;
    result = true;
    if (!TextAfterFits()) {
      // What followed the caret can no longer follow: it is cut off rather
      // than the key refused.
      if (selected) {
        // Truncate needs the caret right before the tail. The selection is therefore deleted and
        // the character typed here, and the result turns false so that the inner edit does not
        // type it a second time.
        SendKey(win::VK_DELETE);
        SendChar(c);
        result = false;
      }
      Truncate();
    }
  } else {
    if (selected) PutSelectionBack();
    result = false;
  }
  FTakenSelection.clear();
  // Refused, or accepted with the tail cut off: either way not as typed.
  if (!result) Beep();
  return result;
}

// Backspace or Delete over a selection: the inner edit deletes it, unless
// what follows it can then no longer follow, which is cut off with it here.
bool TcxMaskEditRegExprMode::DeleteSelection() {
  TakeSelection();
  if (TextAfterFits()) return true;
  SendKey(win::VK_DELETE);
  Truncate();
  return false;
}

bool TcxMaskEditRegExprMode::KeyBackspace() {
  Resync();
  bool result = true;
  if (SelLength() > 0) {
    result = DeleteSelection();
  } else if (!FTextBefore.empty()) {
    FRegExpr->StepBack();
    // The tail is tested against the state before the deleted character. That character is still
    // on display and falls to the inner edit afterwards, which is why Truncate cuts just the tail.
    if (!TextAfterFits()) Truncate();
    FTextBefore.pop_back();
  }
  FTakenSelection.clear();
  if (!result) Beep();
  return result;
}

bool TcxMaskEditRegExprMode::KeyDelete() {
  Resync();
  bool result = true;
  if (SelLength() > 0) {
    result = DeleteSelection();
  } else if (!FTextAfter.empty()) {
    FTakenSelection = FTextAfter.substr(0, 1);
    FTextAfter.erase(0, 1);
    if (!TextAfterFits()) {
      // FTextAfter is already one character short, so Truncate leaves one behind for the inner
      // edit to delete. With the caret at 2 in "abcde", the tail is "de", "abe" remains, the caret
      // goes from 3 back to 2, and Delete then gives "ab".
      Truncate();
      if (SelStart() > 0) QuietSelStart(SelStart() - 1);
    }
  }
  FTakenSelection.clear();
  if (!result) Beep();
  return result;
}

// --------------------------------------- the extended regular-expression mode

TcxMaskEditRegExprExMode::TcxMaskEditRegExprExMode(TcxMaskEditModeHost* AEdit,
                                                   TcxMaskEditModeProperties* AProperties)
    : TcxMaskEditRegExprMode(AEdit, AProperties) {
  // The two events keep the literal log: what the engine inserts by itself and how much it takes
  // back in a step. The key methods read the log to move the text and caret by the same amount,
  // and clear it before each operation.
  FRegExpr->OnLiteralInserted = TcxRegExprLiteralInsertedEvent(this, &TcxMaskEditRegExprExMode::LiteralInserted);
  FRegExpr->OnLiteralRemoved = TcxRegExprLiteralRemovedEvent(this, &TcxMaskEditRegExprExMode::LiteralRemoved);
  FRegExpr->SetAutoLiterals(true);
  ResetLiteralLog();
}

void TcxMaskEditRegExprExMode::ResetLiteralLog() {
  FInsertedLiterals.clear();
  FRemovedCount = 0;
}

void TcxMaskEditRegExprExMode::LiteralsOff() { FRegExpr->SetAutoLiterals(false); }

// Inserts the literals forced at the engine's state.
void TcxMaskEditRegExprExMode::LiteralsOn() { FRegExpr->SetAutoLiterals(true); }

// Turning the option off and on makes the engine insert what is forced at its present state. The
// result tells whether that added to the log; if so, the engine now stands behind those literals
// and the caller has to account for it.
bool TcxMaskEditRegExprExMode::ToggleLiterals() {
  const size_t before = FInsertedLiterals.size();
  LiteralsOff();
  LiteralsOn();
  return FInsertedLiterals.size() > before;
}

void TcxMaskEditRegExprExMode::ApplyEditMask(const std::string& Mask) {
  // The log is emptied before compiling, so that what it holds afterwards belongs to the new
  // pattern. ApplyEmptyValue uses that log as the edit's empty value.
  ResetLiteralLog();
  inherited::ApplyEditMask(Mask);
  PendingEmptyValue = !IsAttached();
}

void TcxMaskEditRegExprExMode::ApplyEmptyValue() {
  if (!PendingEmptyValue) return;
  ChangeEditValue(FInsertedLiterals);
  PendingEmptyValue = false;
}

// Collects the literals a pattern starts with on a second engine, using a separate handler and
// FPrefixLiterals, so that neither the split nor the main log is disturbed. Gives an empty string
// before a pattern is compiled.
std::string TcxMaskEditRegExprExMode::StartLiterals() {
  TcxRegExpr* r = CreateSecondEngine();
  if (!r) return std::string();
  rtl::TFinally freeEngine([r] { r->Free(); });
  FPrefixLiterals.clear();
  r->OnLiteralInserted = TcxRegExprLiteralInsertedEvent(this, &TcxMaskEditRegExprExMode::PrefixLiteralInserted);
  r->SetAutoLiterals(true);
  return FPrefixLiterals;
}

std::string TcxMaskEditRegExprExMode::EmptyValueText() { return StartLiterals(); }

std::string TcxMaskEditRegExprExMode::FormatText(const std::string& Text, bool HasLiterals) {
  if (!FRegExpr->IsCompiled()) return std::string();
  // The text may already contain its literals, so it is fed with automatic ones off, or they would
  // come twice. Turning them on at the end adds those forced next: if ")" must follow three
  // digits, "(123" becomes "(123)".
  LiteralsOff();
  ResetLiteralLog();
  std::string accepted = inherited::FormatText(Text, HasLiterals);
  LiteralsOn();
  return accepted + FInsertedLiterals;
}

bool TcxMaskEditRegExprExMode::IsValueComplete(const std::string& Text) {
  TcxRegExpr* r = CreateSecondEngine();
  if (!r) return Text.empty();
  rtl::TFinally freeEngine([r] { r->Free(); });
  FPrefixLiterals.clear();
  r->OnLiteralInserted = TcxRegExprLiteralInsertedEvent(this, &TcxMaskEditRegExprExMode::PrefixLiteralInserted);
  r->SetAutoLiterals(true);
  // A text of nothing but the starting literals is an empty entry and counts as complete. Any
  // other text is matched from the start with automatic literals off, since it carries its own.
  if (Text == FPrefixLiterals) return true;
  r->SetAutoLiterals(false);
  r->Restart();
  for (char c : Text)
    if (!r->Advance(c)) return false;
  TcxMaskEditModeProperties* p = ActiveProperties();
  return (p && p->IgnoreMaskBlank()) || r->IsFinal();
}

void TcxMaskEditRegExprExMode::PrepareSelectAll() {
  // The text already holds its literals, so they are passed as ordinary characters; with the
  // option on the engine would insert them a second time.
  LiteralsOff();
  inherited::PrepareSelectAll();
  LiteralsOn();
}

bool TcxMaskEditRegExprExMode::KeyEnd() {
  ResyncToCaret();
  ResetLiteralLog();
  LiteralsOff();
  inherited::KeyEnd();
  LiteralsOn();
  return true;
}

bool TcxMaskEditRegExprExMode::KeyHome() {
  ResyncToCaret();
  ResetLiteralLog();
  inherited::KeyHome();
  return true;
}

// Moves the split over one character together with the literals forced after it. If "-" is forced
// after "2" in "12-3", stepping over "2" moves two characters. The smaller of the two sizes is
// taken in case the text ends early.
void TcxMaskEditRegExprExMode::MoveRightStep() {
  if (FTextAfter.empty()) return;
  ResetLiteralLog();
  char c = FTextAfter[0];
  FRegExpr->Advance(c);
  const size_t n = std::min(FTextAfter.size(), 1 + FInsertedLiterals.size());
  FTextBefore += FTextAfter.substr(0, n);
  FTextAfter.erase(0, n);
}

// The reverse of MoveRightStep: the engine reports how many literals went with the step, and the
// split moves over them and the character before them.
void TcxMaskEditRegExprExMode::MoveLeftStep() {
  if (FTextBefore.empty()) return;
  ResetLiteralLog();
  FRegExpr->StepBack();
  const size_t n = std::min(FTextBefore.size(), size_t(FRemovedCount) + 1);
  FTextAfter = FTextBefore.substr(FTextBefore.size() - n) + FTextAfter;
  FTextBefore.erase(FTextBefore.size() - n);
  // With the engine at its start, what is left before the split can only go to the tail, so the
  // two agree again.
  if (FRegExpr->AtStart()) {
    FTextAfter = FTextBefore + FTextAfter;
    FTextBefore.clear();
  }
}

// Moves the split to the caret, or to the selection's right end; the split
// never rests inside a run of forced literals, so the caret may move to it.
void TcxMaskEditRegExprExMode::ResyncToCaret() {
  if (!IsAttached() || !WindowExists() || !FRegExpr->IsCompiled()) return;
  // Both halves empty while the edit has text means that no split has been made yet. All text goes
  // to the tail and the steps below start from the beginning.
  if (FTextBefore.empty() && FTextAfter.empty()) {
    const std::string text = Text();
    if (!text.empty()) {
      FTextAfter = text;
      FRegExpr->Restart();
      FResyncPending = true;
    }
  }
  if (!FResyncPending) return;
  FResyncPending = false;
  const size_t a = size_t(std::max<Integer>(SelStart(), 0));
  const size_t e = a + size_t(std::max<Integer>(SelLength(), 0));
  while (FTextBefore.size() < a && !FTextAfter.empty()) {
    MoveRightStep();
    // The step went over the caret, which therefore stood inside a unit of character and literals.
    // In "12-34" with "-" forced after "2" and the caret at 2, the split goes 1, then 3, then back
    // to 1, and the caret is set to 1.
    if (FTextBefore.size() > a) {
      MoveLeftStep();
      QuietSelStart(Integer(FTextBefore.size()));
      return;
    }
  }
  while (FTextBefore.size() > a) {
    MoveLeftStep();
    if (FTextBefore.size() < a) {
      QuietSelStart(Integer(FTextBefore.size()));
      return;
    }
  }
  // A selection is followed to its right end, and its length is corrected to where the split came
  // to rest, so the selection does not end inside a run of literals either.
  if (a < e) {
    while (FTextBefore.size() < e && !FTextAfter.empty()) MoveRightStep();
    QuietSelLength(Integer(FTextBefore.size()) - SelStart());
  }
}

// Adds to the end of the text the literals the pattern forces after the
// tail, and brings the caret and the engine back to the split.
// Every key starts at the caret with an empty literal log; none does
// anything before a pattern compiled.
bool TcxMaskEditRegExprExMode::StartKey() {
  ResyncToCaret();
  ResetLiteralLog();
  return FRegExpr->IsCompiled();
}

// With the engine past the whole tail: the literals forced after it are
// typed at the end, and the engine goes back to the split. The caret moves
// to the end and back once, not a character at a time (each move is a
// message to the inner edit, which made a key cost the square of the tail).
void TcxMaskEditRegExprExMode::RefillTail() {
  ResetLiteralLog();
  LiteralsOn();
  LiteralsOff();
  const Integer split = SelStart();
  if (!FInsertedLiterals.empty()) {
    QuietSelStart(split + Integer(FTextAfter.size()));
    FTextAfter += FInsertedLiterals;
    SendText(FInsertedLiterals);
  }
  // Literals are off here, so each character of the tail, the new literals included, takes one
  // step back. For a tail "34" with "-" added, that is three steps.
  for (size_t i = 0; i < FTextAfter.size(); ++i) FRegExpr->StepBack();
  QuietSelStart(split);
}

// The tail is matched once: when all of it still follows, the literals
// forced after it are added; otherwise it is cut off.
void TcxMaskEditRegExprExMode::FixTail() {
  // Expects the engine and caret at the split, with FTextAfter matching the display behind them.
  // Literals are off while the tail is matched, because it contains its own; they are on again
  // when this returns.
  ResetLiteralLog();
  LiteralsOff();
  size_t accepted = 0;
  for (char c : FTextAfter) {
    if (!FRegExpr->Advance(c)) break;
    ++accepted;
  }
  // An empty tail takes the other branch, where nothing is stepped back or cut. After a typed
  // character, KeyChar has already sent the literals that follow it.
  if (accepted == FTextAfter.size() && !FTextAfter.empty()) {
    RefillTail();
  } else {
    for (size_t i = 0; i < accepted; ++i) FRegExpr->StepBack();
    if (accepted < FTextAfter.size()) Truncate();
  }
  LiteralsOn();
}

// The plain operation with literals off; literals that turning them on
// again inserts (only at the start of the text) are taken back.
template <class TAction>
void TcxMaskEditRegExprExMode::WithoutNewLiterals(TAction Action) {
  const size_t before = FInsertedLiterals.size();
  LiteralsOff();
  Action();
  LiteralsOn();
  // The log is measured before and after, so literals logged earlier do not trigger the step back.
  if (FInsertedLiterals.size() > before) {
    FRegExpr->StepBack();
    ResetLiteralLog();
  }
}

void TcxMaskEditRegExprExMode::TakeSelection() {
  WithoutNewLiterals([this] { TcxMaskEditRegExprMode::TakeSelection(); });
}

void TcxMaskEditRegExprExMode::PutSelectionBack() {
  WithoutNewLiterals([this] { TcxMaskEditRegExprMode::PutSelectionBack(); });
}

// Feeds the whole text with its own literals, lets the engine add those forced at the end, and
// puts everything before the split. An attached edit then has the split moved back to the caret by
// ResyncToCaret.
void TcxMaskEditRegExprExMode::TextAssigned(const std::string& Text) {
  if (FRegExpr->IsCompiled()) {
    LiteralsOff();
    FRegExpr->Restart();
    for (char c : Text) FRegExpr->Advance(c);
    ResetLiteralLog();
    LiteralsOn();
  }
  FTextBefore = Text + FInsertedLiterals;
  FTextAfter.clear();
  if (IsAttached()) {
    FResyncPending = true;
    ResyncToCaret();
  }
  ClipboardTextLength = 0;
}

// A selection taken from the very start: when the pattern starts with
// literals, they stay and the selection begins after them; the key then
// runs again over the rest.
bool TcxMaskEditRegExprExMode::SelectionKeepsStartLiterals(Integer ASelLength) {
  // For "(123)" fully selected and a starting "(", the caret goes to 1, the selection shrinks from
  // 5 to 4, and "123)" returns to the tail. The caret is then no longer at 0, so the key that runs
  // again does not come back here.
  if (SelStart() != 0 || !ToggleLiterals()) return false;
  FTextBefore = FInsertedLiterals;
  ResetLiteralLog();
  const Integer start = Integer(FTextBefore.size());
  QuietSelStart(start);
  QuietSelLength(std::max<Integer>(ASelLength - start, 0));
  FTextAfter = FTakenSelection.substr(std::min(FTakenSelection.size(), FTextBefore.size())) + FTextAfter;
  FTakenSelection.clear();
  return true;
}

// Sends the character and the literals forced after it to the inner edit itself and returns false
// in all cases, so the key is not typed twice. The tail is repaired last, once the caret stands
// behind the new text.
bool TcxMaskEditRegExprExMode::KeyChar(char& Char) {
  if (!StartKey()) return false;
  const Integer selLength = SelLength();
  if (selLength > 0) {
    TakeSelection();
    if (SelectionKeepsStartLiterals(selLength)) return KeyChar(Char);
  }
  char c = Char;
  if (FRegExpr->Advance(c)) {
    Char = c;
    FTextBefore += c;
    FTextBefore += FInsertedLiterals;
    const std::string typed = FInsertedLiterals;
    SendChar(c);
    SendText(typed);
    FixTail();
  } else {
    // Nothing has been sent to the edit yet, so restoring the halves and the engine is enough.
    if (selLength > 0) PutSelectionBack();
    Beep();
  }
  FTakenSelection.clear();
  return false;
}

// Deletes a character together with the literals that follow it. In "12-3" with the caret at 3,
// the step back removes one literal, so two backspaces are sent and "13" remains before the tail
// is matched again.
bool TcxMaskEditRegExprExMode::KeyBackspace() {
  if (!StartKey()) return false;
  const Integer selLength = SelLength();
  if (selLength > 0) {
    TakeSelection();
    if (SelectionKeepsStartLiterals(selLength)) return KeyBackspace();
    SendChar(char(win::VK_BACK));
    FixTail();
  } else if (!FTextBefore.empty()) {
    FRegExpr->StepBack();
    if (FRegExpr->AtStart() && SelStart() == FRemovedCount) {
      // Right after the literals the pattern starts with: they stay.
      char c = FTextBefore[0];
      FRegExpr->Advance(c);
      Beep();
    } else {
      const size_t n = std::min(FTextBefore.size(), size_t(FRemovedCount) + 1);
      FTextBefore.erase(FTextBefore.size() - n);
      for (size_t i = 0; i < n; ++i) SendChar(char(win::VK_BACK));
      FixTail();
    }
  }
  FTakenSelection.clear();
  return false;
}

bool TcxMaskEditRegExprExMode::KeyDelete() {
  if (!StartKey()) return false;
  // With a selection Delete and Backspace do the same, so the work is shared.
  if (SelLength() > 0) return KeyBackspace();
  if (FTextAfter.empty()) return false;
  // At the start, a pattern that begins with literals refuses the deletion. ToggleLiterals has
  // moved the engine over them, so one step back and an empty log restore the state before the
  // beep.
  if (SelStart() == 0 && ToggleLiterals()) {
    FRegExpr->StepBack();
    ResetLiteralLog();
    Beep();
    return false;
  }
  char c = FTextAfter[0];
  // The character is fed to the engine to learn which literals are forced after it; they are
  // deleted along with it. The step back afterwards returns the engine to the split, where FixTail
  // expects it.
  FRegExpr->Advance(c);
  const size_t n = std::min(FTextAfter.size(), 1 + FInsertedLiterals.size());
  for (size_t i = 0; i < n; ++i) SendKey(win::VK_DELETE);
  FTextAfter.erase(0, n);
  FRegExpr->StepBack();
  FixTail();
  return false;
}

bool TcxMaskEditRegExprExMode::KeyLeft() {
  if (!StartKey()) return true;
  const Integer selLength = SelLength();
  if (selLength > 0 && !ShiftFlag()) {
    if (CaretIndex() == SelStart() + selLength) {
      // The selection collapses over text that has its literals, so the split moves character by
      // character with automatic ones off. If turning them on inserts any, the engine takes them
      // back, since the split has not moved over them.
      LiteralsOff();
      TcxMaskEditRegExprMode::KeyLeft();
      ResetLiteralLog();
      LiteralsOn();
      if (!FInsertedLiterals.empty()) FRegExpr->StepBack();
      ResetLiteralLog();
      return true;
    }
    if (CaretIndex() == SelStart()) return true;
  }
  TcxMaskEditRegExprMode::KeyLeft();
  // At the starting literals there is no typed character before them, so one of them takes the
  // place of the move already made. With two such literals and the caret at 2, the count drops to
  // 1: one VK_LEFT is sent here and the key makes the second move.
  if (FRegExpr->AtStart() && (SelStart() != 0 ? SelStart() : SelLength()) == FRemovedCount && FRemovedCount > 0)
    --FRemovedCount;
  // The forced literals go with the character before them; the key itself
  // makes the last move.
  for (Integer i = 0; i < FRemovedCount && !FTextBefore.empty(); ++i) {
    FTextAfter.insert(FTextAfter.begin(), FTextBefore.back());
    FTextBefore.pop_back();
    SendKey(win::VK_LEFT);
  }
  return true;
}

// The split first goes over one character, and the log then tells how many literals follow it. In
// "12-3" at position 1, one VK_RIGHT is sent for the "-" and the key itself makes the other move,
// which brings the caret to 3.
bool TcxMaskEditRegExprExMode::KeyRight() {
  if (!StartKey()) return true;
  const Integer selLength = SelLength();
  if (selLength > 0 && !ShiftFlag()) {
    if (CaretIndex() == SelStart()) {
      LiteralsOff();
      TcxMaskEditRegExprMode::KeyRight();
      ResetLiteralLog();
      LiteralsOn();
      // Whatever was logged while the option came back on does not belong to a move, so it must
      // not reach the next step.
      ResetLiteralLog();
      return true;
    }
    if (CaretIndex() == SelStart() + selLength) return true;
  }
  TcxMaskEditRegExprMode::KeyRight();
  const size_t n = FInsertedLiterals.size();
  for (size_t i = 0; i < n && !FTextAfter.empty(); ++i) {
    FTextBefore += FTextAfter[0];
    FTextAfter.erase(0, 1);
    SendKey(win::VK_RIGHT);
  }
  return true;
}

// -------------------------------------------------------------- properties

namespace {

const char* const kInvalidEditValue = "The edit value is invalid";

}  // namespace

void TcxCustomMaskEditProperties::Construct() {
  inherited::Construct();
  SetValidateOnEnter(true);
}

void TcxCustomMaskEditProperties::Destruct() {
  // The cached mode was made with a pointer to these properties, so it goes before they do.
  FreeDisplayMode();
  inherited::Destruct();
}

void TcxCustomMaskEditProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomMaskEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(true); });
  // The inherited copy runs under this object's old mask, which holds a
  // copied MaxLength at 0: once the source's mask is in place, an unmasked
  // source's length is given back.
  const bool hasMaxLength = source->AssignedValues()->MaxLength();
  const rtl::Integer maxLength = source->MaxLength();
  inherited::Assign(Source);
  // The kind comes before the mask because SetEditMask compiles the mask with the mode of the
  // current kind.
  SetMaskKind(source->MaskKind());
  SetEditMask(source->EditMask());
  SetCaseInsensitive(source->CaseInsensitive());
  SetIgnoreMaskBlank(source->IgnoreMaskBlank());
  SetAlwaysShowBlanksAndLiterals(source->AlwaysShowBlanksAndLiterals());
  if (hasMaxLength && !IsMasked()) SetMaxLength(maxLength);
}

// A blank mask of the standard kind falls back on the provider's default, if there is a provider.
// The regular-expression kinds return their own text even when it is blank.
std::string TcxCustomMaskEditProperties::EditMask() {
  if (FMaskKind == emkStandard && IsMaskBlank(FEditMask)) {
    IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return provider ? provider->EditMaskDefault() : std::string();
  }
  return FEditMask;
}

void TcxCustomMaskEditProperties::SetEditMask(const std::string& Value) {
  // The comparison is with the effective mask, which may be the provider's. Setting that same text
  // stores it without announcing a change.
  if (Value == EditMask()) {
    FEditMask = Value;
    return;
  }
  // A mode of the kind compiles the mask before it is taken.
  TcxMaskEditCustomMode* check = ModeClass(FMaskKind)(nullptr, this);
  {
    rtl::TFinally freeCheck([check] { check->Free(); });
    check->ApplyEditMask(Value);
  }
  FEditMask = Value;
  Changed();
}

// The mask is not compiled here. A changed kind drops the cached mode, and the next DisplayMode
// call compiles the mask under the new kind.
void TcxCustomMaskEditProperties::SetMaskKind(TcxEditMaskKind Value) {
  if (StoreChanged(FMaskKind, Value)) Changed();
}

void TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool Value) {
  if (StoreChanged(FAlwaysShowBlanksAndLiterals, Value)) Changed();
}

void TcxCustomMaskEditProperties::SetIgnoreMaskBlank(bool Value) {
  if (StoreChanged(FIgnoreMaskBlank, Value)) Changed();
}

// A text shown in one case is matched regardless of case.
void TcxCustomMaskEditProperties::SetCaseInsensitive(bool Value) {
  FCaseInsensitive = CharCase() != gui::ecNormal || Value;
  Changed();
}

void TcxCustomMaskEditProperties::SetCharCase(gui::TEditCharCase Value) {
  // The flag is set before the inherited call, so that it is already right when that call reports
  // the change.
  if (Value != gui::ecNormal) FCaseInsensitive = true;
  inherited::SetCharCase(Value);
}

TcxMaskEditModeClass TcxCustomMaskEditProperties::ModeClass(TcxEditMaskKind AKind) {
  switch (AKind) {
    case emkStandard: return &cxMakeMaskEditMode<TcxMaskEditStandardMode>;
    case emkRegExpr: return &cxMakeMaskEditMode<TcxMaskEditRegExprMode>;
    default: return &cxMakeMaskEditMode<TcxMaskEditRegExprExMode>;
  }
}

void TcxCustomMaskEditProperties::FreeDisplayMode() {
  if (FDisplayMode) FDisplayMode->Free();
  FDisplayMode = nullptr;
  FDisplayModeClass = nullptr;
}

// Returns the cached mode for the present kind and mask, building it on demand; the properties
// keep ownership. The mask is compared on each call because EditMask can also come from the
// provider and not from FEditMask.
TcxMaskEditCustomMode* TcxCustomMaskEditProperties::DisplayMode() {
  const TcxMaskEditModeClass modeClass = ModeClass(FMaskKind);
  const std::string mask = EditMask();
  if (FDisplayMode && (FDisplayModeClass != modeClass || FDisplayMode->EditMask() != mask)) FreeDisplayMode();
  if (!FDisplayMode) {
    TcxMaskEditCustomMode* mode = modeClass(nullptr, this);
    rtl::TFinally freeOnError([&] {
      // The mode is stored after its mask has been applied, so this frees it just when
      // ApplyEditMask threw, and the cache stays empty.
      if (mode != FDisplayMode) mode->Free();
    });
    mode->ApplyEditMask(mask);
    FDisplayMode = mode;
    FDisplayModeClass = modeClass;
  }
  return FDisplayMode;
}

void TcxCustomMaskEditProperties::Changed() {
  // The cached mode goes first, so that code run by the notification gets one built from the new
  // settings.
  FreeDisplayMode();
  inherited::Changed();
}

Integer TcxCustomMaskEditProperties::GetDisplayFormatOptions() {
  return IsMasked() ? 0 : inherited::GetDisplayFormatOptions();
}

bool TcxCustomMaskEditProperties::UsesLookupData() { return !IsMasked() && inherited::UsesLookupData(); }

// A masked text is the mask's business, not the lookup list's.
bool TcxCustomMaskEditProperties::IsTextAllowed(rtl::Variant& AValue) {
  return IsMasked() || inherited::IsTextAllowed(AValue);
}

// A mask fixes the length itself: MaxLength stays 0 while one is set.
void TcxCustomMaskEditProperties::MaxLengthChanged() {
  // SetMaxLength(0) below leads back into this method; the flag stops the second pass. It is
  // cleared after EndUpdate, so changes reported there are covered as well.
  if (FResettingMaxLength) return;
  if (!IsMasked()) {
    inherited::MaxLengthChanged();
    return;
  }
  if (MaxLength() == 0) return;
  FResettingMaxLength = true;
  BeginUpdate();
  rtl::TFinally done([&] {
    EndUpdate(false);
    FResettingMaxLength = false;
  });
  SetMaxLength(0);
}

// Unmasked values, and values out of focus for which the provider has a display format, are left
// to the inherited code. Otherwise the cached mode makes the text, so formatting does not touch
// the mode of a live edit.
void TcxCustomMaskEditProperties::PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue,
                                                      bool AEditFocused) {
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  if (!IsMasked() || (!AEditFocused && provider && provider->HasDisplayFormat(false))) {
    inherited::PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
    return;
  }
  const std::string text = rtl::VarToStr(AEditValue);
  TcxMaskEditCustomMode* mode = DisplayMode();
  // The shorter DisplayText is used just for a standard mask out of focus with
  // AlwaysShowBlanksAndLiterals off. The other cases show the full formatted text.
  const bool full = AEditFocused || !mode->Is<TcxMaskEditStandardMode>() || FAlwaysShowBlanksAndLiterals;
  ADisplayValue = rtl::Variant(full ? mode->FormatText(text, false) : mode->DisplayText(text, false));
}

TcxMaskEditCustomMode* TcxCustomMaskEditProperties::CompletenessMode(TcxCustomEdit*) { return DisplayMode(); }

void TcxCustomMaskEditProperties::ValidateDisplayValue(rtl::Variant& ADisplayValue, std::string& AErrorText,
                                                       bool& AError, TcxCustomEdit* AEdit) {
  // An error found earlier is kept and the mask is not consulted. The inherited validation runs in
  // either case and receives the error state, so it can still act on it.
  if (!AError && IsMasked() && !CompletenessMode(AEdit)->IsValueComplete(rtl::VarToStr(ADisplayValue))) {
    AError = true;
    AErrorText = cxGetResourceString(kInvalidEditValue);
  }
  inherited::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

// ------------------------------------------------------------ filter helper

Integer TcxFilterMaskEditHelper::GetSupportedOperators(TcxCustomEditProperties* AProperties,
                                                       TcxValueTypeClass AValueTypeClass, bool AExtended) const {
  Integer operators = inherited::GetSupportedOperators(AProperties, AValueTypeClass, AExtended);
  // A pattern over a masked text would match the mask's blanks and literals.
  auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(AProperties);
  // Clears bits 7 and 8 of the operator set and leaves the others as inherited. Properties without
  // a mask keep the full set.
  if (mask && mask->IsMasked()) operators &= ~((1 << 7) | (1 << 8));
  return operators;
}

void TcxFilterMaskEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  inherited::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(AProperties);
  if (!mask) return;
  // In filters the plain regular-expression kind is replaced by the extended one, which fills in
  // forced literals. This precedes the IsMasked test below, so AutoSelect follows the final kind.
  if (mask->MaskKind() == emkRegExpr) mask->SetMaskKind(emkRegExprEx);
  mask->SetAutoSelect(!mask->IsMasked());
}

// ---------------------------------------------------------------- start-up

namespace {

using MP = TcxMaskEditProperties;

// The published properties with their getters, setters and defaults. A default given here should
// agree with the constructed state, as ValidateOnEnter does with the value set in Construct.
constexpr rtl::TPropInfo kMaskEditProps[] = {
    rtl::Prop<&MP::AlwaysShowBlanksAndLiterals, &MP::SetAlwaysShowBlanksAndLiterals>("AlwaysShowBlanksAndLiterals",
                                                                                      false),
    rtl::Prop<&MP::CaseInsensitive, &MP::SetCaseInsensitive>("CaseInsensitive", true),
    rtl::Prop<&MP::IgnoreMaskBlank, &MP::SetIgnoreMaskBlank>("IgnoreMaskBlank", false),
    rtl::Prop<&MP::MaskKind, &MP::SetMaskKind>("MaskKind", emkStandard),
    rtl::Prop<&MP::EditMask, &MP::SetEditMask>("EditMask"),
    rtl::Prop<&MP::Alignment, &MP::SetAlignment>("Alignment").StoredIf<&MP::IsAlignmentStored>(),
    rtl::Prop<&MP::AssignedValues, &MP::SetAssignedValues>("AssignedValues"),
    rtl::Prop<&MP::AutoSelect, &MP::SetAutoSelect>("AutoSelect", true),
    rtl::Prop<&MP::BeepOnError, &MP::SetBeepOnError>("BeepOnError", false),
    rtl::Prop<&MP::CharCase, &MP::SetCharCase>("CharCase", gui::ecNormal),
    rtl::Prop<&MP::ClearKey, &MP::SetClearKey>("ClearKey", 0),
    rtl::Prop<&MP::EchoMode, &MP::SetEchoMode>("EchoMode", eemNormal),
    rtl::Prop<&MP::HideSelection, &MP::SetHideSelection>("HideSelection", true),
    rtl::Prop<&MP::ImeMode, &MP::SetImeMode>("ImeMode", gui::imDontCare),
    rtl::Prop<&MP::ImeName, &MP::SetImeName>("ImeName"),
    rtl::Prop<&MP::IncrementalSearch, &MP::SetIncrementalSearch>("IncrementalSearch", true),
    rtl::Prop<&MP::LookupItems, &MP::SetLookupItems>("LookupItems"),
    rtl::Prop<&MP::LookupItemsSorted, &MP::SetLookupItemsSorted>("LookupItemsSorted", false),
    rtl::Prop<&MP::MaxLength, &MP::SetMaxLength>("MaxLength").StoredIf<&MP::IsMaxLengthStored>(),
    rtl::Prop<&MP::OEMConvert, &MP::SetOEMConvert>("OEMConvert", false),
    rtl::Prop<&MP::PasswordChar, &MP::SetPasswordChar>("PasswordChar", '\0'),
    rtl::Prop<&MP::ReadOnly, &MP::SetReadOnly>("ReadOnly").StoredIf<&MP::IsReadOnlyStored>(),
    rtl::Prop<&MP::UseLeftAlignmentOnEditing, &MP::SetUseLeftAlignmentOnEditing>("UseLeftAlignmentOnEditing")
        .StoredIf<&MP::IsUseLeftAlignmentOnEditingStored>(),
    rtl::Prop<&MP::ValidateOnEnter, &MP::SetValidateOnEnter>("ValidateOnEnter", true),
    rtl::Prop<&MP::OnChange, &MP::OnChange>("OnChange"),
    rtl::Prop<&MP::OnEditValueChanged, &MP::OnEditValueChanged>("OnEditValueChanged"),
    rtl::Prop<&MP::OnNewLookupDisplayText, &MP::OnNewLookupDisplayText>("OnNewLookupDisplayText"),
    rtl::Prop<&MP::OnValidate, &MP::OnValidate>("OnValidate"),
};

const char* const kMaskEditDescription = "MaskEdit|Represents a generic masked edit control.";

}  // namespace

// Makes the mask edit known to the property, edit and filter registries. FinalizecxMaskEdit takes
// back the edit properties and filter entries, and has to name the same classes and helper.
void InitializecxMaskEdit() {
  rtl::RegisterProperties(TcxMaskEditProperties::StaticClass(), kMaskEditProps);
  GetEditPropertiesRegistry()->Register(&TcxMaskEditProperties::StaticClass(),
                                        cxGetResourceString(kMaskEditDescription));
  RegisterTextEditorControlProperties<TcxMaskEdit>();
  FilterEditsController()->Register(TcxMaskEditProperties::StaticPropertiesClass(),
                                    cxFilterEditHelper<TcxFilterMaskEditHelper>());
}

void FinalizecxMaskEdit() {
  GetEditPropertiesRegistry()->Unregister(&TcxMaskEditProperties::StaticClass());
  FilterEditsController()->Unregister(TcxMaskEditProperties::StaticPropertiesClass(),
                                      cxFilterEditHelper<TcxFilterMaskEditHelper>());
}

}  // namespace editors
