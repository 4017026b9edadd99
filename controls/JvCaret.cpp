/*
 * Holds two settings objects that report their changes through OnChanged. The caret object turns
 * its bitmap, size and grey flag into a system caret while its owner has the focus, and remembers
 * that it made one. Its setters end in NotifyChanged, which a hold count can delay so that several
 * changes are told as one. The text limit measures on a control's canvas and cuts a string to a
 * width in pixels. InitializeJvCaret registers the published properties of both.
 */
#include "controls/JvCaret.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Caret.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Kernel.h"

RTL_IMPLEMENT_CLASS(controls::TJvCaret)
RTL_IMPLEMENT_CLASS(controls::TJvMaxPixel)

namespace controls {

// ---- TJvCaret ----

void TJvCaret::Construct() {
  inherited::Construct();
  if (!FOwnerControl)
    throw EJvLibException(rtl::Format("%s: cannot be created without a valid Owner", {ClassName()}));
  FBitmap = rtl::Create<gui::TBitmap>();
}

void TJvCaret::Destruct() {
  // An owner freed first destroys its caret with its window.
  if (FOwnerAlive.Alive()) DestroySystemCaret();
  FreeAndNil(FBitmap);
  inherited::Destruct();
}

void TJvCaret::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineBinaryProperty("CaretBitmap", [this](rtl::TStream* s) { FBitmap->LoadFromStream(s); },
                              [this](rtl::TStream* s) { FBitmap->SaveToStream(s); }, !FBitmap->Empty());
}

void TJvCaret::NotifyChanged() {
  // While changes are held they are just marked as pending; however many arrive, they are told
  // once.
  if (FHeldChanges > 0) {
    FCaretChangePending = true;
    return;
  }
  FCaretChangePending = false;
  if (FOnChanged) FOnChanged(this);
}

void TJvCaret::ReleaseChanges() {
  // A surplus release leaves the count at zero. With two holds the first release goes from 2 to 1
  // and stays silent; the second reaches 0 and tells the pending change.
  if (FHeldChanges > 0) --FHeldChanges;
  if (FHeldChanges == 0 && FCaretChangePending) NotifyChanged();
}

void TJvCaret::SetBitmap(gui::TBitmap* Value) {
  FBitmap->Assign(Value);
  // A size or the grey flag would win over the picture (see HasBitmapShape), so they are reset.
  // The fields are written directly, which makes this one notification instead of several.
  FWidth = 0;
  FHeight = 0;
  FGray = false;
  NotifyChanged();
}

void TJvCaret::SetWidth(rtl::Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  NotifyChanged();
}

void TJvCaret::SetHeight(rtl::Integer Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  NotifyChanged();
}

void TJvCaret::SetGray(bool Value) {
  if (FGray == Value) return;
  FGray = Value;
  NotifyChanged();
}

void TJvCaret::Assign(rtl::TPersistent* Source) {
  auto* other = dynamic_cast<TJvCaret*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  // Under the hold the NotifyChanged at the end just marks the change; leaving the scope releases
  // it and fires OnChanged once.
  HoldChanges();
  rtl::TFinally released([this] { ReleaseChanges(); });
  FBitmap->Assign(other->FBitmap);
  FWidth = other->FWidth;
  FHeight = other->FHeight;
  FGray = other->FGray;
  NotifyChanged();
}

bool TJvCaret::HasDefaultShape() const { return FWidth == 0 && FHeight == 0 && !FGray && FBitmap->Empty(); }
bool TJvCaret::HasBitmapShape() const { return FWidth == 0 && FHeight == 0 && !FGray && !FBitmap->Empty(); }

bool TJvCaret::OwnerFocusedAtRunTime() const {
  // Alive comes first, because the owner's pointer must not be followed once the owner is freed.
  return FOwnerAlive.Alive() && FOwnerControl->Focused() && !FOwnerControl->ComponentState().Contains(rtl::csDesigning);
}

void TJvCaret::CreateSystemCaret() {
  if (!OwnerFocusedAtRunTime() || HasDefaultShape()) return;
  const win::HWND wnd = FOwnerControl->Handle();
  bool ok;
  if (HasBitmapShape()) {
    // Windows takes the size from the bitmap and ignores the two zeros.
    ok = win::CreateCaret(wnd, FBitmap->Handle(), 0, 0) != 0;
  } else {
    // The handle value 1 asks Windows for a grey caret, null for a solid one. When this fails, a
    // solid caret of the same size is tried before the error is raised.
    ok = win::CreateCaret(wnd, reinterpret_cast<win::HBITMAP>(FGray ? 1 : 0), FWidth, FHeight) != 0;
    if (!ok) ok = win::CreateCaret(wnd, nullptr, FWidth, FHeight) != 0;
  }
  if (!ok) rtl::RaiseLastOSError();
  FSystemCaretMade = true;
  // A new system caret starts hidden.
  win::ShowCaret(wnd);
}

void TJvCaret::DestroySystemCaret() {
  if (FSystemCaretMade && OwnerFocusedAtRunTime() && !HasDefaultShape() && win::DestroyCaret())
    FSystemCaretMade = false;
}

// ---- TJvMaxPixel ----

void TJvMaxPixel::Construct() {
  inherited::Construct();
  FFont = rtl::Create<gui::TFont>();
  // Changing an attribute of the font in place thus counts as a change of the limit too.
  FFont->SetOnChange(rtl::TNotifyEvent(this, &TJvMaxPixel::FontChanged));
}

void TJvMaxPixel::Destruct() {
  FreeAndNil(FFont);
  inherited::Destruct();
}

void TJvMaxPixel::NotifyChanged() {
  if (FOnChanged) FOnChanged(this);
}

void TJvMaxPixel::SetLength(rtl::Integer Value) {
  if (FLength == Value) return;
  FLength = Value;
  NotifyChanged();
}

void TJvMaxPixel::SetUseControlFont(bool Value) {
  if (FUseControlFont == Value) return;
  FUseControlFont = Value;
  NotifyChanged();
}

void TJvMaxPixel::SetFont(gui::TFont* Value) {
  // Nothing is told here: the assignment reaches FontChanged through the font's own OnChange.
  if (Value && Value != FFont) FFont->Assign(Value);
}

void TJvMaxPixel::Assign(rtl::TPersistent* Source) {
  auto* other = dynamic_cast<TJvMaxPixel*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  // Each change is told to the edit, which cuts its text to it and fires
  // OnChange: a handler may free the edit with this object, or the other.
  const rtl::TObjectWatch alive(this), otherAlive(other);
  SetLength(other->FLength);
  if (alive.Alive() && otherAlive.Alive()) SetUseControlFont(other->FUseControlFont);
  if (alive.Alive() && otherAlive.Alive()) SetFont(other->FFont);
}

bool TJvMaxPixel::FitText(std::string& Text, gui::TFont* ControlFont) {
  if (FLength == 0) return true;
  auto canvas = rtl::CreateOwned<gui::TControlCanvas>();
  // With its control gone it measures with none, which the canvas refuses.
  canvas->SetControl(FMeasureAlive.Alive() ? FMeasureControl : nullptr);
  canvas->SetFont(FUseControlFont && ControlFont ? ControlFont : FFont);
  // The width before cutting decides the result. With Length 50, a text 80 pixels wide loses
  // characters until it measures 50 or less, and the answer is true; one exactly 50 wide stays
  // whole and gives false.
  const rtl::Integer before = canvas->TextWidth(Text);
  while (!Text.empty() && canvas->TextWidth(Text) > FLength) Text.pop_back();
  return FLength < before;
}

namespace {
constexpr rtl::TPropInfo kCaretProps[] = {
    // Streamed as "CaretBitmap" (DefineProperties).
    rtl::Prop<&TJvCaret::Bitmap, &TJvCaret::SetBitmap>("Bitmap").NotStored(),
    rtl::Prop<&TJvCaret::Gray, &TJvCaret::SetGray>("Gray", false),
    rtl::Prop<&TJvCaret::Height, &TJvCaret::SetHeight>("Height", 0),
    rtl::Prop<&TJvCaret::Width, &TJvCaret::SetWidth>("Width", 0),
};
// The font is stored only while UseControlFont is off, as IsFontStored tells.
constexpr rtl::TPropInfo kMaxPixelProps[] = {
    rtl::Prop<&TJvMaxPixel::Font, &TJvMaxPixel::SetFont>("Font").StoredIf<&TJvMaxPixel::IsFontStored>(),
    rtl::Prop<&TJvMaxPixel::Length, &TJvMaxPixel::SetLength>("Length", 0),
    rtl::Prop<&TJvMaxPixel::UseControlFont, &TJvMaxPixel::SetUseControlFont>("UseControlFont", true),
};
}  // namespace

void InitializeJvCaret() {
  rtl::RegisterProperties(TJvCaret::StaticClass(), kCaretProps);
  rtl::RegisterProperties(TJvMaxPixel::StaticClass(), kMaxPixelProps);
}

void FinalizeJvCaret() {}

}  // namespace controls
