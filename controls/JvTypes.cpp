/*
 * Implements the option objects that controls own and fills the colour tables. An option object
 * keeps the object it was made for and builds its name path through it. The notifying variant
 * counts nested update brackets: OnChanging is told before the outermost one is counted, OnChanged
 * once the count is back at zero, and direct DoChanging and DoChanged calls in between stay
 * silent. The colour tables are empty until InitializeJvTypes runs and again after
 * FinalizeJvTypes.
 */
#include "controls/JvTypes.h"

#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(controls::TJvPersistent)
RTL_IMPLEMENT_CLASS(controls::TJvPersistentProperty)

namespace controls {

namespace {

// Reaches the protected owner query of any persistent object.
struct TOwnerQuery : rtl::TPersistent {
  // Naming the protected method through this derived struct satisfies the access rule, yet the
  // member pointer fits any persistent object. The call stays virtual, so an override of GetOwner
  // answers. The object must not be null.
  static rtl::TPersistent* Of(rtl::TPersistent* object) {
    return (object->*(&TOwnerQuery::GetOwner))();
  }
};

// Rows hold only literals and so can be compile-time constants; MakeTable copies them into items
// that own their strings.
struct TColorRow {
  const char* Constant;
  uint32_t Value;
  const char* Description;
};

// Values carry blue, green and red from high to low byte: clRed is 0x000000FF and clBlue
// 0x00FF0000.
constexpr TColorRow kStandardColors[] = {
    {"clBlack", 0x00000000, "Black"},       {"clMaroon", 0x00000080, "Maroon"},
    {"clGreen", 0x00008000, "Green"},       {"clOlive", 0x00008080, "Olive green"},
    {"clNavy", 0x00800000, "Navy blue"},    {"clPurple", 0x00800080, "Purple"},
    {"clTeal", 0x00808000, "Teal"},         {"clGray", 0x00808080, "Gray"},
    {"clSilver", 0x00C0C0C0, "Silver"},     {"clRed", 0x000000FF, "Red"},
    {"clLime", 0x0000FF00, "Lime"},         {"clYellow", 0x0000FFFF, "Yellow"},
    {"clBlue", 0x00FF0000, "Blue"},         {"clFuchsia", 0x00FF00FF, "Fuchsia"},
    {"clAqua", 0x00FFFF00, "Aqua"},         {"clWhite", 0x00FFFFFF, "White"},
    {"clMoneyGreen", 0x00C0DCC0, "Money green"}, {"clSkyBlue", 0x00F0CAA6, "Sky blue"},
    {"clCream", 0x00F0FBFF, "Cream"},       {"clMedGray", 0x00A4A0A0, "Medium gray"},
};

// Some names also occur among the standard colours with another value: clLime is 0x0000CC99 here
// and 0x0000FF00 there. A name therefore identifies a colour only together with its table.
constexpr TColorRow kPaletteColors[] = {
    {"clBlack", 0x00000000, "Black"},
    {"clBrown", 0x00003399, "Brown"},
    {"clOliveGreen", 0x00003333, "Olive Green"},
    {"clDarkGreen", 0x00003300, "Dark Green"},
    {"clDarkTeal", 0x00663300, "Dark Teal"},
    {"clDarkBlue", 0x00800000, "Dark Blue"},
    {"clIndigo", 0x00993333, "Indigo"},
    {"clGray80", 0x00333333, "Gray 80%"},
    {"clDarkRed", 0x00000080, "Dark Red"},
    {"clOrange", 0x000066FF, "Orange"},
    {"clDarkYellow", 0x00008080, "Dark Yellow"},
    {"clGreen", 0x00008000, "Green"},
    {"clTeal", 0x00808000, "Teal"},
    {"clBlue", 0x00FF0000, "Blue"},
    {"clBlueGray", 0x00996666, "Blue Gray"},
    {"clGray50", 0x00808080, "Gray 50%"},
    {"clRed", 0x000000FF, "Red"},
    {"clLightOrange", 0x000099FF, "Light Orange"},
    {"clLime", 0x0000CC99, "Lime"},
    {"clSeaGreen", 0x00669933, "Sea Green"},
    {"clAqua", 0x00999933, "Aqua"},
    {"clLightBlue", 0x00FF6633, "Light Blue"},
    {"clViolet", 0x00800080, "Violet"},
    {"clGray40", 0x00999999, "Gray 40%"},
    {"clPink", 0x00FF00FF, "Pink"},
    {"clGold", 0x0000CCFF, "Gold"},
    {"clYellow", 0x0000FFFF, "Yellow"},
    {"clBrightGreen", 0x0000FF00, "Bright Green"},
    {"clTurquoise", 0x00FFFF00, "Turquoise"},
    {"clSkyBlue", 0x00F0CAA6, "Sky blue"},
    {"clPlum", 0x00663399, "Plum"},
    {"clGray25", 0x00C0C0C0, "Gray 25%"},
    {"clRose", 0x00CC99FF, "Rose"},
    {"clTan", 0x0099CCFF, "Tan"},
    {"clLightYellow", 0x0099FFFF, "Light Yellow"},
    {"clLightGreen", 0x00CCFFCC, "Light Green"},
    {"clLightTurquoise", 0x00FFFFCC, "Light Turquoise"},
    {"clPaleBlue", 0x00FFCC99, "Pale Blue"},
    {"clLavender", 0x00FF99CC, "Lavender"},
    {"clWhite", 0x00FFFFFF, "White"},
};

// The high byte 0xFF marks a system colour, and the low byte is its index, not a shade: 0xFF00000F
// is the button face, index 15. The last rows are out of numeric order and index 0x19 is absent,
// so a row's position cannot stand in for its index.
constexpr TColorRow kSystemColors[] = {
    {"clScrollBar", 0xFF000000, "Scrollbar"},
    {"clBackground", 0xFF000001, "Desktop background"},
    {"clActiveCaption", 0xFF000002, "Active window title bar"},
    {"clInactiveCaption", 0xFF000003, "Inactive window title bar"},
    {"clMenu", 0xFF000004, "Menu background"},
    {"clWindow", 0xFF000005, "Window background"},
    {"clWindowFrame", 0xFF000006, "Window frame"},
    {"clMenuText", 0xFF000007, "Menu text"},
    {"clWindowText", 0xFF000008, "Window text"},
    {"clCaptionText", 0xFF000009, "Active window title bar text"},
    {"clActiveBorder", 0xFF00000A, "Active window border"},
    {"clInactiveBorder", 0xFF00000B, "Inactive window border"},
    {"clAppWorkSpace", 0xFF00000C, "Application workspace"},
    {"clHighlight", 0xFF00000D, "Selection background"},
    {"clHighlightText", 0xFF00000E, "Selection text"},
    {"clBtnFace", 0xFF00000F, "Button face"},
    {"clBtnShadow", 0xFF000010, "Button shadow"},
    {"clGrayText", 0xFF000011, "Dimmed text"},
    {"clBtnText", 0xFF000012, "Button text"},
    {"clInactiveCaptionText", 0xFF000013, "Inactive window title bar text"},
    {"clBtnHighlight", 0xFF000014, "Button highlight"},
    {"cl3DDkShadow", 0xFF000015, "Dark shadow 3D elements"},
    {"cl3DLight", 0xFF000016, "Highlight 3D elements"},
    {"clInfoText", 0xFF000017, "Tooltip text"},
    {"clInfoBk", 0xFF000018, "Tooltip background"},
    {"clGradientActiveCaption", 0xFF00001B, "Gradient Active Caption"},
    {"clGradientInactiveCaption", 0xFF00001C, "Gradient Inactive Caption"},
    {"clHotLight", 0xFF00001A, "Hot Light"},
    {"clMenuBar", 0xFF00001E, "Menu Bar"},
    {"clMenuHighlight", 0xFF00001D, "Menu Highlight"},
};

template <size_t N>
std::vector<TDefColorItem> MakeTable(const TColorRow (&rows)[N]) {
  std::vector<TDefColorItem> table;
  table.reserve(N);
  // The item takes the value first, unlike the row, which starts with the constant's name.
  for (const TColorRow& r : rows) table.push_back({r.Value, r.Constant, r.Description});
  return table;
}

}  // namespace

std::vector<TDefColorItem> ColorValues;
std::vector<TDefColorItem> StandardColorValues;
std::vector<TDefColorItem> SysColorValues;

// ---- TJvPersistent ----

TJvPersistent::TJvPersistent(rtl::TPersistent* AOwner)
    : TComponent(AOwner && AOwner->Is<rtl::TComponent>() ? static_cast<rtl::TComponent*>(AOwner) : nullptr),
      FOwnerObject(AOwner) {}

void TJvPersistent::Construct() {
  inherited::Construct();
  // GetNamePath looks for this mark on an owner, so option objects nested in one another each add
  // their part to the path.
  SetSubComponent(true);
}

std::string TJvPersistent::GetNamePath() {
  std::string own = inherited::GetNamePath();
  if (!FOwnerObject) return own;
  // An owner that is no component gives null here and can then qualify only by having an owner
  // itself.
  auto* ownerComponent = dynamic_cast<rtl::TComponent*>(FOwnerObject);
  const bool sub = ownerComponent && ownerComponent->ComponentStyle().Contains(rtl::csSubComponent);
  // An owner with the path "Bar" and an own name "Options" give "Bar.Options". An owner that is
  // neither a sub-component nor owned adds nothing.
  if (sub || TOwnerQuery::Of(FOwnerObject) != nullptr) {
    const std::string ownerPath = FOwnerObject->GetNamePath();
    if (!ownerPath.empty()) return ownerPath + "." + own;
  }
  return own;
}

// ---- TJvPersistentProperty ----

void TJvPersistentProperty::DoChanged() {
  // Silent inside a bracket, because EndUpdate reports for all the changes made in it.
  if (FUpdateCount == 0 && OnChanged) OnChanged(this);
}

void TJvPersistentProperty::DoChanging() {
  if (FUpdateCount == 0 && OnChanging) OnChanging(this);
}

void TJvPersistentProperty::DoPropertyChanged(const std::string& name) {
  // Does not look at the update count, so property events arrive even inside a bracket.
  if (OnPropertyChanged) OnPropertyChanged(this, name);
}

void TJvPersistentProperty::DoPropertyChanging(const std::string& name) {
  if (OnPropertyChanging) OnPropertyChanging(this, name);
}

// An override sees only the outermost start (true) and the final end (false), not the nested
// calls.
void TJvPersistentProperty::UpdateStateChanged(bool updating) {
  if (updating)
    DoChanging();
  else
    DoChanged();
}

void TJvPersistentProperty::BeginUpdate() {
  // A bracket the changing handler opens on these options is counted, not
  // told again (which would never end).
  if (FUpdateCount == 0 && !FTellingChanging) {
    // The changing handler may free the options (their owner with them).
    const rtl::TObjectWatch alive(this);
    // The count must still be 0 while the handler runs, or DoChanging would stay silent, so this
    // separate flag is what recognises a nested call.
    FTellingChanging = true;
    // Also resets the flag when the handler throws. The bracket is then not counted, so the caller
    // must not close it with EndUpdate.
    rtl::TFinally told([&] {
      if (alive.Alive()) FTellingChanging = false;
    });
    UpdateStateChanged(true);
    // The object is gone, so not even the count may be touched, and the caller must not go on to
    // EndUpdate.
    if (!alive.Alive()) return;
  }
  // Counted only after the notification; two nested brackets take the count through 1, 2, 1, 0.
  ++FUpdateCount;
}

void TJvPersistentProperty::EndUpdate() {
  // Lowered before reporting, since DoChanged tells nobody unless the count is 0. Each call must
  // match a BeginUpdate that was counted.
  --FUpdateCount;
  if (FUpdateCount == 0) UpdateStateChanged(false);
}

// Assigns whole tables, so a second call rebuilds them instead of adding rows twice; pointers to
// earlier items do not survive it.
void InitializeJvTypes() {
  StandardColorValues = MakeTable(kStandardColors);
  ColorValues = MakeTable(kPaletteColors);
  SysColorValues = MakeTable(kSystemColors);
}

// Items must not be used after this, though the tables themselves remain valid and empty and can
// be filled again.
void FinalizeJvTypes() {
  StandardColorValues.clear();
  ColorValues.clear();
  SysColorValues.clear();
}

}  // namespace controls
