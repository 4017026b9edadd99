/*
 * Keeps the skin state of one control, form or other owner and answers the skin's questions about
 * it. A TsCommonData turns its section name into indexes into the current manager's tables;
 * colours, the cached background and glows are worked out from those. Skin commands and window
 * messages enter through HandleCommonMessage, which changes flags such as BgChanged and Updating,
 * while painting code asks HoldPainting and copies CacheBitmap with the two PaintCache functions.
 * Transparent sections get their look by asking the parent, up the chain. Such a question runs
 * foreign code that may free the control or reload the skin, so object watches and values copied
 * beforehand guard what follows.
 */
#include "skin/engine/sCommonData.h"

#include <algorithm>
#include <cctype>

#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acMenuSupport.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/engine/sStyleSimply.h"

RTL_IMPLEMENT_CLASS(skin::TsCommonData)

namespace skin {

using rtl::Integer;

// Callbacks for the glow windows. Each one is tested before it is called, so with none set no glow
// appears and the rest still works.
TGlowSeam GlowSeam;
// Finds the form for an owner that is not a control. While it is null, ProviderForm answers null
// and such owners get the fallback colours.
gui::TCustomForm* (*ProviderFormOf)(rtl::TPersistent* Object) = nullptr;
bool EditPending = false;
// Compared with a record's own section name when scSectionEdited arrives, so just the controls
// that use the edited section repaint.
std::string EditedSection;

// A negative id means that no glow is shown. The id is taken by reference and reset to -1, so a
// second call for the same glow does nothing.
void HideGlowEffect(Integer& GlowId) {
  if (GlowId < 0) return;
  if (GlowSeam.Hide)
    GlowSeam.Hide(GlowId);
  GlowId = -1;
}

// ---------------------------------------------------------------- kinds

namespace {

// Both ends of a range count: {2, 18} takes in 2 and 18 but not 19. A single code is written as a
// range with equal ends.
bool InRanges(Integer Code, std::initializer_list<std::pair<Integer, Integer>> Ranges) {
  for (const auto& [low, high] : Ranges)
    if (Code >= low && Code <= high) return true;
  return false;
}

// Null counts as not being destroyed, so callers may pass an owner that is not a control.
bool Destroying(const rtl::TComponent* Component) {
  return Component && Component->ComponentState().Contains(rtl::csDestroying);
}

bool Loading(const rtl::TComponent* Component) {
  return Component && Component->ComponentState().Contains(rtl::csLoading);
}

std::string UpperCase(std::string Text) {
  // The lambda takes an unsigned char because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return Text;
}

// System colours such as clBtnFace are resolved to real RGB values here, so that they can be mixed
// and compared.
Integer RGBOf(gui::TColor Color) { return Integer(gui::ColorToRGB(Color)); }

// The colour a parent shows: a skinned parent's answer to command 21 (its
// own colour when it answers clFuchsia), else its colour.
Integer ParentColor(gui::TControl* Parent) {
  // Its answers run its own code, which may free it.
  const rtl::TObjectWatch alive(Parent);
  // Asking whether the parent is skinned may already free it, so the watch is read before the
  // second command is sent.
  if (ControlSkinCommand(Parent, scIsSkinned) == 1 && alive.Alive()) {
    const Integer answer = Integer(DispatchSkinCommand(Parent, scGetColor, 0));
    if (answer != 0xFF00FF) return answer;
  }
  // A parent that was freed while answering cannot be read any more; the button face colour stands
  // in for it.
  return alive.Alive() ? RGBOf(Parent->Color()) : RGBOf(gui::clBtnFace);
}

}  // namespace

// Kinds whose owner takes the section's colour and font colour in UpdateOwnerColors, and which are
// redrawn when focus or the mouse comes and goes.
bool IsColorKind(Integer K) { return InRanges(K, {{2, 18}, {41, 41}, {76, 84}, {96, 96}, {131, 140}}); }

// For these kinds the mouse does not set MouseAbove. Keyboard focus can still make them hot,
// because ControlIsHot tests it first.
bool IsNoHotKind(Integer K) { return InRanges(K, {{19, 19}, {51, 74}, {110, 110}, {141, 161}}); }

// Separate from the hot test: kinds 92 to 94 are listed here but not in IsNoHotKind, so they turn
// hot under the mouse without a glow.
bool IsNoGlowKind(Integer K) {
  return InRanges(K, {{51, 52}, {54, 54}, {56, 60}, {68, 68}, {73, 74}, {110, 110}, {141, 141}, {143, 143},
                      {151, 151}, {161, 161}, {226, 226}, {92, 94}});
}

// The ranges are tried first, then the table of single codes: 10 gives EDIT, 11 gives COMBOBOX, 19
// gives BAR. A kind found in neither, such as 9, gives an empty string, and ChooseDefaultSection
// then falls back to the class name.
std::string DefaultSectionOfKind(Integer K) {
  if (InRanges(K, {{2, 8}, {10, 10}, {41, 41}, {76, 76}, {78, 78}, {83, 85}, {96, 96}, {131, 131}, {140, 140},
                   {227, 227}}))
    return "EDIT";
  if (InRanges(K, {{11, 18}, {81, 82}})) return "COMBOBOX";
  static const std::pair<Integer, const char*> kSingles[] = {
      {19, "BAR"},          {20, "BARTITLE"},     {32, "CHECKBOX"},    {152, "CHECKBOX"},   {33, "RADIOBUTTON"},
      {51, "PANEL"},        {59, "PANEL"},        {68, "PANEL"},       {73, "PANEL"},       {52, "PANEL_LOW"},
      {58, "PANEL_LOW"},    {53, "TOOLBAR"},      {54, "TOOLBAR"},     {60, "TOOLBAR"},     {56, "DRAGBAR"},
      {57, "TABSHEET"},     {74, "GROUPBOX"},     {226, "GROUPBOX"},   {75, "SPLITTER"},    {92, "SPEEDBUTTON"},
      {95, "SPEEDBUTTON"},  {93, "BUTTON"},       {94, "BUTTON"},      {98, "TOOLBUTTON"},  {141, "PAGECONTROL"},
      {143, "PAGECONTROL"}, {151, "STATUSBAR"},   {161, "GAUGE"},      {165, "TRACKBAR"}};
  for (const auto& [code, name] : kSingles)
    if (code == K) return name;
  return "";
}

namespace {

// Sends the command by direct dispatch to every child control that is not
// being destroyed. A child may free itself or a sibling (the others are
// still told) or the control itself: the walk then ends, and the answer is
// false.
bool TellChildControls(gui::TWinControl* Control, TSkinCommand Command, win::LPARAM LParam, uint16_t Sub) {
  // The walk must be made before the first command goes out, since a child's answer can change the
  // control's list of children. A child that is gone shows up as null and is skipped.
  const TChildWalk walk(Control);
  for (Integer i = 0; i < walk.Count(); ++i) {
    gui::TControl* child = walk.At(i);
    if (child && !Destroying(child)) DispatchSkinCommand(child, Command, LParam, Sub);
    if (!walk.ControlAlive()) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the record

TsCommonData::TsCommonData(rtl::TPersistent* AOwner, bool CreateCacheBmp)
    : OwnerControl(dynamic_cast<gui::TControl*>(AOwner)), OwnerObject(AOwner) {
  // The bitmap starts empty; InitCacheBitmap gives it the owner's size later. Without this flag
  // CacheBitmap stays null until then, and the code below tests for that.
  if (CreateCacheBmp) CacheBitmap = CreateBitmap32(0, 0);
}

// The record owns its cache bitmap and its glow, so both end here. The manager and the owner are
// merely referred to and are left alone.
TsCommonData::~TsCommonData() {
  BorderIndex = SectionIndex = TextureIndex = HotTextureIndex = -1;
  OwnerControl = nullptr;
  OwnerObject = nullptr;
  OwnManager = nullptr;
  rtl::FreeAndNil(CacheBitmap);
  HideGlowEffect(GlowId);
}

gui::TWinControl* TsCommonData::OwnerWinControl() const { return dynamic_cast<gui::TWinControl*>(OwnerControl); }

// Answers null as soon as the owner is a control. Callers therefore test OwnerControl first and
// treat the form as the other case.
gui::TCustomForm* TsCommonData::ProviderForm() const {
  return !OwnerControl && ProviderFormOf && OwnerObject ? ProviderFormOf(OwnerObject) : nullptr;
}

bool TsCommonData::OwnerLoading() const { return Loading(OwnerControl); }
bool TsCommonData::OwnerDestroying() const { return Destroying(OwnerControl); }

// A manager of the control's own may be destroyed before the control. IsLiveManager is asked
// before the pointer is handed out, so a stale one counts as none.
TsSkinManager* TsCommonData::LiveOwnManager() const {
  return OwnManager && IsLiveManager(OwnManager) ? OwnManager : nullptr;
}

// The control's own manager wins while it lives, else the default one is used. The result is null
// when there is neither, which callers have to test.
TsSkinManager* TsCommonData::SkinManager() const {
  TsSkinManager* own = LiveOwnManager();
  return own ? own : DefaultManager;
}

// The manager travels in LParam because HandleSkinCommand compares it with the record's own and
// ignores load, remove and refresh commands from another manager.
void TsCommonData::SendToOwner(TSkinCommand Command) {
  DispatchSkinCommand(OwnerControl, Command, win::LPARAM(SkinManager()));
}

void TsCommonData::SetSkinManager(TsSkinManager* Value) {
  // Setting the current manager again does nothing, with one exception: when the control's own
  // manager is also the default, the call goes on so that the own pointer is cleared and the
  // control follows the default from then on.
  if (SkinManager() == Value && (Value != DefaultManager || !LiveOwnManager())) return;
  // The default manager is stored as null, so that a later change of the default reaches this
  // control by itself.
  OwnManager = Value == DefaultManager ? nullptr : Value;
  // While the owner is loading, its section name may not have been read yet; AfterLoad looks the
  // indexes up later.
  if (OwnerLoading()) return;
  TsSkinManager* manager = SkinManager();
  // An empty section table means that no skin is loaded. The index becomes -1, which makes Skinned
  // answer false.
  if (manager && !manager->gd.empty())
    UpdateIndexes();
  else
    SectionIndex = -1;
  if (OwnerControl && OwnerControl->Parent() && !Destroying(OwnerControl->Parent()))
    SendToOwner(SectionIndex >= 0 ? scSkinRefresh : scSkinRemoved);
}

void TsCommonData::SetSkinSection(const std::string& Value) {
  // An empty name is stored as UNKNOWN, so once this setter has run FSkinSection is not empty and
  // ChooseDefaultSection no longer replaces it. Names are kept in upper case, which makes the
  // comparison below independent of case.
  const std::string name = Value.empty() ? "UNKNOWN" : UpperCase(Value);
  if (name == FSkinSection) return;
  FSkinSection = name;
  TsSkinManager* manager = SkinManager();
  if (manager && !manager->gd.empty())
    UpdateIndexes();
  else
    SectionIndex = -1;
  if (OwnerControl) {
    const auto state = OwnerControl->ComponentState();
    // An owner that is loading, being destroyed or without a parent is not told: it has nothing to
    // repaint yet, or no longer.
    if (!state.Contains(rtl::csLoading) && !state.Contains(rtl::csReading) && !state.Contains(rtl::csDestroying) &&
        OwnerControl->Parent())
      SendToOwner(Skinned() ? scSkinRefresh : scSkinRemoved);
  } else if (ProviderForm()) {
    // A form reached through its provider gets no command here. Its cache is just marked stale and
    // is rebuilt at the next paint.
    BgChanged = true;
  }
}

void TsCommonData::SetCustomColor(bool Value) {
  if (FCustomColor == Value) return;
  FCustomColor = Value;
  // Turning the flag on does not change the owner's present colour; UpdateOwnerColors merely stops
  // overwriting it. Turning it off brings the section's colour back.
  if (!OwnerLoading()) UpdateOwnerColors(true);
}

void TsCommonData::SetCustomFont(bool Value) {
  if (FCustomFont == Value) return;
  FCustomFont = Value;
  if (!OwnerLoading()) UpdateOwnerColors(true);
}

// The gate before gd is indexed with SectionIndex: a true answer means that there is a manager and
// the index is valid. Code that skips this test must check both itself. With ActiveSkin the loaded
// skin must also be active.
bool TsCommonData::Skinned(bool ActiveSkin) const {
  TsSkinManager* manager = SkinManager();
  if (FSkinSection.empty() || !manager || Destroying(manager)) return false;
  if (!manager->IsValidSectionIndex(SectionIndex) || OwnerDestroying()) return false;
  return !ActiveSkin || (manager->SkinData && manager->SkinData->Active);
}

void TsCommonData::UpdateIndexes() {
  BgChanged = true;
  TsSkinManager* manager = SkinManager();
  // An inactive manager gives -1 even if it still holds sections, so the control is treated as
  // unskinned.
  SectionIndex = manager && manager->Active() ? manager->GetSectionIndex(FSkinSection) : -1;
  UpdateBgKind();
  // Clears the updating and printing bits as well as ssUniformBg. Only the last is worked out
  // again, by UpdateTransparency below.
  SkinState = 0;
  if (manager && manager->IsValidSectionIndex(SectionIndex)) {
    BorderIndex = manager->gd[size_t(SectionIndex)].BorderIndex;
    TextureIndex = manager->GetTextureIndex(SectionIndex, FSkinSection, "PATTERN");
    HotTextureIndex = manager->GetTextureIndex(SectionIndex, FSkinSection, "HOTPATTERN");
    // Comes last because it may ask the parent, whose code can free this record. No member may be
    // touched after it.
    UpdateTransparency(false);
  } else {
    TextureIndex = HotTextureIndex = -1;
  }
}

void TsCommonData::ChooseDefaultSection() {
  // A name that is already set is kept and just looked up again, because the indexes belong to the
  // skin loaded at the moment.
  if (!FSkinSection.empty()) {
    UpdateIndexes();
    return;
  }
  std::string name = DefaultSectionOfKind(KindCode);
  // The class name serves as the section name when the kind has none; SetSkinSection turns it into
  // upper case.
  if (name.empty() && OwnerObject) name = OwnerObject->ClassName();
  SetSkinSection(name);
}

// Reached from HandleCommonMessage when a visible owner is about to show. It may run many times;
// with a section already set it merely refreshes indexes and colours.
void TsCommonData::AfterLoad() {
  ChooseDefaultSection();
  if (Skinned() && OwnerControl && OwnerControl->Parent() && !OwnerLoading()) {
    if (OwnerWinControl()) NotifyParentFormLoaded(OwnerControl);
    UpdateOwnerColors(false);
  }
}

// Copies the section's colour and font colour to the owner, shifted by the control's own hue and
// saturation, unless the matching custom flag is set.
void TsCommonData::UpdateOwnerColors(bool Repaint) {
  if (!Skinned() || !IsColorKind(KindCode) || !OwnerControl) return;
  const TsGeneralData& section = SkinManager()->gd[size_t(SectionIndex)];
  auto adjust = [this](Integer Color) {
    uint32_t c = uint32_t(Color);
    if (HueOffset != 0) c = ChangeColorHue(HueOffset, c);
    if (Saturation != 0) c = ApplySaturation(c, Saturation);
    return gui::TColor(c);
  };
  // Both read first: the owner's handlers of a new colour may read the skin
  // anew or free the owner with this state.
  const gui::TColor color = adjust(section.Color), fontColor = adjust(section.Props[0].FontColor[1]);
  const rtl::TObjectWatch alive(this);
  // An equal colour is not assigned again, which spares the owner's change handlers and a needless
  // repaint.
  if (!FCustomColor && OwnerControl->Color() != color) OwnerControl->SetColor(color);
  // The handlers that just ran may have destroyed the record, so the watch is read before any
  // member.
  if (!alive.Alive() || !OwnerControl) return;
  if (!FCustomFont && OwnerControl->Font()->Color() != fontColor) OwnerControl->Font()->SetColor(fontColor);
  if (Repaint && alive.Alive() && OwnerControl) Invalidate();
}

// Notes which changes of size alter the background. Only the first entry of the gradient decides:
// mode 0 depends on height, mode 1 on width, mode 2 on both; other modes set no bit.
void TsCommonData::UpdateBgKind() {
  BgKind = 0;
  TsSkinManager* manager = SkinManager();
  if (!manager || !manager->IsValidSectionIndex(SectionIndex)) return;
  const TsGeneralData& section = manager->gd[size_t(SectionIndex)];
  if (section.ImagePercent != 0) BgKind |= bkTexture;
  if (section.GradientPercent != 0 && !section.GradientArray.empty()) {
    switch (section.GradientArray[0].Mode) {
      case 0: BgKind |= bkHeightVaries; break;
      case 1: BgKind |= bkWidthVaries; break;
      case 2: BgKind |= bkWidthVaries | bkHeightVaries; break;
      default: break;
    }
  }
}

// True when the background cannot be treated as one plain surface, so the control needs its own
// cache. An invalid section counts as plain. The question to the parent may free this record,
// hence the watch in UpdateTransparency.
bool TsCommonData::BackgroundIsComplex() {
  TsSkinManager* manager = SkinManager();
  if (!manager || !manager->IsValidSectionIndex(SectionIndex)) return false;
  const TsGeneralData& section = manager->gd[size_t(SectionIndex)];
  if (manager->IsValidMaskIndex(BorderIndex)) {
    const TsMaskData& mask = manager->ma[size_t(BorderIndex)];
    // Wide borders count as complex. Opposite sides are added: 10 + 10 = 20 is still plain, 11 +
    // 10 = 21 is not.
    if (MaskBorderLeft(mask) + MaskBorderRight(mask) > 20 || MaskBorderTop(mask) + MaskBorderBottom(mask) > 20)
      return true;
  }
  // The parent's answer below may read the skin anew, freeing the section.
  const Integer imagePercent = section.ImagePercent, gradientPercent = section.GradientPercent;
  // A fully transparent control looks like its parent, so it is plain only if the parent reports a
  // uniform background. Partial transparency counts as complex without asking, because the result
  // is a mix.
  if (section.Transparency == 100) {
    if (!OwnerControl || !OwnerControl->Parent()) return true;
    if (!(DispatchSkinCommand(OwnerControl->Parent(), scSkinState, 0) & ssUniformBg)) return true;
  } else if (section.Transparency != 0) {
    return true;
  }
  // A gradient counts only while no texture is set; a texture alone does not make the background
  // complex.
  return imagePercent == 0 && gradientPercent != 0;
}

void TsCommonData::UpdateTransparency(bool TellChildren) {
  // The bit is cleared first and set again only on proof, so leaving early keeps the cautious
  // answer. The cast is needed because ~ gives an int while SkinState has 16 bits.
  SkinState &= uint16_t(~ssUniformBg);
  if (OwnerControl) {
    // Only panels and scrolling containers can get the bit. Other controls keep it clear, so
    // DrawsOwnBackground is true for them.
    const bool container = dynamic_cast<gui::TCustomPanel*>(OwnerControl) ||
                           dynamic_cast<gui::TScrollingWinControl*>(OwnerControl);
    // The parent, asked inside, may free this control with its state.
    const rtl::TObjectWatch alive(this);
    if (container && !BackgroundIsComplex() && alive.Alive()) SkinState |= ssUniformBg;
    if (!alive.Alive()) return;
    // Children answer scSkinState with LParam 1 by calling this method with TellChildren set, so
    // the update runs down the whole tree of skinned controls.
    if (TellChildren)
      if (auto* windowed = OwnerWinControl())
        TellChildControls(windowed, scSkinState, 1, 0);
  } else if (gui::TCustomForm* form = ProviderForm()) {
    // An MDI form is left out and so counts as drawing its own background.
    if (form->FormStyle() != gui::fsMDIForm && !BackgroundIsComplex()) SkinState |= ssUniformBg;
  }
}

// Works out the plain colour for a state: the section's own when opaque, the parent's when fully
// transparent, a mix between. Unskinned owners give their own colour.
Integer TsCommonData::GetStateColor(Integer State, win::HWND Wnd) {
  if (Skinned()) {
    const TsGeneralData& section = SkinManager()->gd[size_t(SectionIndex)];
    // A positive state picks the second look only if the section has more than one; otherwise the
    // normal look serves for every state.
    const TsGenState& look = section.Props[State > 0 && section.States > 1 ? 1 : 0];
    const Integer t = look.Transparency;
    // The parent's answer below may read the skin anew, freeing the section.
    const Integer color = look.Color;
    // An opaque section with a custom colour skips both branches and ends at the owner's own
    // colour below.
    if (t == 0 && !FCustomColor) return color;
    if (t > 0) {
      Integer parent = RGBOf(gui::clBtnFace);
      if (OwnerControl && OwnerControl->Parent())
        parent = ParentColor(OwnerControl->Parent());
      else if (Wnd && win::GetParent(Wnd))
        parent = GetWindowSkinColor(win::GetParent(Wnd));
      if (t >= 100) return parent;
      // Transparency goes in as a fraction: 30 percent becomes 0.3. At 100 the parent's colour has
      // already been returned unmixed.
      return Integer(MixColors(uint32_t(parent), uint32_t(color), t / 100.0));
    }
  }
  if (OwnerControl) return RGBOf(OwnerControl->Color());
  if (gui::TCustomForm* form = ProviderForm()) return RGBOf(form->Color());
  return RGBOf(gui::clBtnFace);
}

// Focus counts as hot even for kinds that ignore the mouse. Disabled, dying and design-time
// controls are not hot.
bool TsCommonData::ControlIsHot() {
  if (!OwnerControl || OwnerDestroying() || !OwnerControl->Enabled() ||
      OwnerControl->ComponentState().Contains(rtl::csDesigning))
    return false;
  if (Focused) return true;
  // The Focused flag is set from messages and may lag behind, so the system is asked too.
  // HandleAllocated is tested first, because reading Handle would otherwise create the window.
  // Panels are left out.
  if (auto* windowed = OwnerWinControl(); windowed && !dynamic_cast<gui::TCustomPanel*>(windowed) &&
                                          windowed->HandleAllocated() && win::GetFocus() == windowed->Handle())
    return true;
  return MouseAbove && !IsNoHotKind(KindCode);
}

// False only for a uniform container that is neither hot nor animated. Such a control can show its
// parent's or a plain background without a cache of its own.
bool TsCommonData::DrawsOwnBackground() {
  return AnimationRunning || !(SkinState & ssUniformBg) || ControlIsHot();
}

// Tells whether painting must wait. A control with its own background also waits while its parent
// is busy, since it would copy a parent image that is out of date. The parent's answer may free
// this record, so callers keep a watch.
bool TsCommonData::PaintingSuspended() {
  TsSkinManager* manager = SkinManager();
  if (!manager || manager->ComponentState().Contains(rtl::csDesigning)) return false;
  if (!DrawsOwnBackground()) return Updating;
  if (OwnerControl) {
    if (OwnerDestroying() || Updating) return Updating;
    return OwnerControl->Parent() && DispatchSkinCommand(OwnerControl->Parent(), scIsBusy, 0) != 0;
  }
  if (gui::TCustomForm* form = ProviderForm(); form && form->Parent())
    return DispatchSkinCommand(form->Parent(), scIsBusy, 0) != 0;
  return false;
}

// Asked before painting. The answer is stored in Updating, so a control once held stays held even
// after its parent is ready, until ResumePainting, EndUpdate or a refresh clears the flag. A freed
// record answers true, so that the caller paints nothing.
bool TsCommonData::HoldPainting() {
  const rtl::TObjectWatch alive(this);
  const bool suspended = PaintingSuspended();
  if (!alive.Alive()) return true;
  Updating = suspended;
  return suspended;
}

// The counterpart of HoldPainting: true when painting was held and has now been released, which
// tells the caller to paint. Gone must be read first, because a false answer also covers a record
// that was freed.
bool TsCommonData::ResumePainting(bool& Gone) {
  const rtl::TObjectWatch alive(this);
  const bool held = PaintingSuspended();
  Gone = !alive.Alive();
  if (Gone || !held) return false;
  Updating = false;
  return true;
}

void TsCommonData::SetFrameUpdating(bool Value) {
  Updating = Value;
  const rtl::TObjectWatch alive(this);
  // If painting still has to wait, the cache would be out of date by the time it resumes, so it is
  // marked for rebuilding.
  if (PaintingSuspended() && alive.Alive()) BgChanged = true;
}

// Unskinned, disabled and urgent cases may repaint at once. A transparent section leaves the
// choice to its parent, which may pass the question further up; an opaque one answers false, as
// the parent does not show through.
bool TsCommonData::RepaintAllowed() {
  if (UrgentPaint || !Skinned() || !OwnerControl || !OwnerControl->Enabled()) return true;
  const TsGeneralData& section = SkinManager()->gd[size_t(SectionIndex)];
  gui::TWinControl* parent = OwnerControl->Parent();
  if (section.Transparency > 0 && parent && parent->HandleAllocated())
    return SendSkinCommand(parent->Handle(), scNeedsChildRepaint, 0) != 0;
  return false;
}

// Sets both the Updating flag, which painting code reads, and the ssUpdating bit, which others see
// through scSkinState. EndUpdate clears both; the calls are not counted, so one EndUpdate ends any
// number of BeginUpdates.
void TsCommonData::BeginUpdate() {
  Updating = true;
  SkinState |= ssUpdating;
  if (OwnerControl)
    DispatchSkinCommand(OwnerControl, scBeginUpdate, 0);
  else if (gui::TCustomForm* form = ProviderForm(); form && form->HandleAllocated())
    SendSkinCommand(form->Handle(), scBeginUpdate, 0);
}

void TsCommonData::EndUpdate(bool Repaint) {
  Updating = false;
  SkinState &= uint16_t(~ssUpdating);
  if (OwnerControl)
    DispatchSkinCommand(OwnerControl, scEndUpdate, 0);
  else if (gui::TCustomForm* form = ProviderForm(); form && form->HandleAllocated())
    SendSkinCommand(form->Handle(), scEndUpdate, 0);
  // The flag is cleared and the owner told before this, since a repaint while Updating is set
  // would be held back.
  if (Repaint) Invalidate();
}

void TsCommonData::Invalidate() {
  constexpr win::UINT kFlags = win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_ERASE | win::RDW_INVALIDATE;
  if (OwnerControl) {
    if (OwnerDestroying() || OwnerLoading()) return;
    // Marked stale before the visibility test, so that a hidden control rebuilds its cache when it
    // is next shown.
    BgChanged = true;
    if (!OwnerControl->Parent() || !OwnerControl->Visible()) return;
    if (auto* windowed = OwnerWinControl()) {
      if (windowed->HandleAllocated()) win::RedrawWindow(windowed->Handle(), nullptr, nullptr, kFlags);
    } else {
      // A graphic control has no window of its own to redraw, so it is asked to repaint itself.
      OwnerControl->Repaint();
    }
  } else if (gui::TCustomForm* form = ProviderForm()) {
    BgChanged = true;
    if (form->HandleAllocated()) win::RedrawWindow(form->Handle(), nullptr, nullptr, kFlags);
  }
}

// A null DC ends printing. The bit and the DC change together, so other code can rely on the bit
// alone.
void TsCommonData::SetPrintDC(win::HDC DC) {
  if (DC)
    SkinState |= ssPrinting;
  else
    SkinState &= uint16_t(~ssPrinting);
  PrintDC = DC;
}

void TsCommonData::InitCacheBitmap() {
  if (!CacheBitmap) CacheBitmap = CreateBitmap32(0, 0);
  // The blending and pixel routines work on four bytes per pixel, so another format is converted
  // before use.
  if (CacheBitmap->PixelFormat() != gui::pf32bit) CacheBitmap->SetPixelFormat(gui::pf32bit);
  if (OwnerControl) {
    // A negative width or height is raised to 0, and an unchanged size is not set again, which
    // keeps the pixels already drawn.
    const Integer w = std::max<Integer>(OwnerControl->Width(), 0), h = std::max<Integer>(OwnerControl->Height(), 0);
    if (CacheBitmap->Width() != w || CacheBitmap->Height() != h) CacheBitmap->SetSize(w, h);
  }
}

// Shows or hides the glow around the owner. With HideOnly, used after moves and resizes, a
// control's glow is taken away but no new one is made. Sections with a glow level below 1 are left
// alone.
void TsCommonData::UpdateGlow(bool HideOnly, win::HWND Wnd) {
  TsSkinManager* manager = SkinManager();
  if (!manager || !manager->Effects() || !manager->Effects()->AllowGlowing()) return;
  if (!manager->IsValidSectionIndex(SectionIndex)) return;
  const TsGeneralData& section = manager->gd[size_t(SectionIndex)];
  if (section.GlowLevel < 1) return;
  win::RECT area{}, visible{};
  win::HWND parent = nullptr;
  if (OwnerControl) {
    const bool leftDown = OwnerControl->ControlState().Contains(gui::csLButtonDown);
    // The glow goes when the mouse is not over the control, when the left button is held down on
    // it, or when the caller wants it hidden and one is showing.
    if (!MouseAbove || leftDown || (HideOnly && GlowId >= 0)) {
      HideGlowEffect(GlowId);
      return;
    }
    if (HideOnly) return;
    gui::TCustomForm* form = ParentFormOf(OwnerControl);
    if (!form || !form->HandleAllocated()) return;
    // A form embedded in another control gives that control's window, since the form is then not
    // at the top.
    parent = form->Parent() && form->Parent()->HandleAllocated() ? form->Parent()->Handle() : form->Handle();
    if (auto* windowed = OwnerWinControl()) {
      if (!windowed->HandleAllocated()) return;
      win::GetWindowRect(windowed->Handle(), &area);
      win::HDC dc = win::GetWindowDC(windowed->Handle());
      win::GetClipBox(dc, &visible);
      win::ReleaseDC(windowed->Handle(), dc);
      // GetClipBox measures from the window's own corner, so the box is moved to screen
      // coordinates: with the window at (300, 200), a box of (0, 0, 80, 25) becomes (300, 200,
      // 380, 225).
      win::OffsetRect(&visible, area.left, area.top);
    } else {
      const gui::TPoint origin = OwnerControl->ClientOrigin();
      area = {origin.x, origin.y, origin.x + OwnerControl->Width(), origin.y + OwnerControl->Height()};
      visible = area;
      if (gui::TWinControl* owner = OwnerControl->Parent(); owner && owner->HandleAllocated()) {
        win::RECT client{};
        win::GetClientRect(owner->Handle(), &client);
        const gui::TPoint parentOrigin = owner->ClientOrigin();
        win::OffsetRect(&client, parentOrigin.x, parentOrigin.y);
        // A graphic control has no clip box of its own; its visible part is what lies within the
        // parent's client area.
        win::IntersectRect(&visible, &visible, &client);
      }
    }
  } else {
    if (!Wnd) return;
    win::GetWindowRect(Wnd, &area);
    win::HDC dc = win::GetWindowDC(Wnd);
    win::GetClipBox(dc, &visible);
    win::ReleaseDC(Wnd, dc);
    win::OffsetRect(&visible, area.left, area.top);
    parent = GetTopParentWindow(Wnd);
  }
  if (GlowSeam.Show)
    GlowId = GlowSeam.Show(area, visible, FSkinSection, manager, parent, 255, section.GlowMargin, "GLOW");
}

// Answers what background lies behind a child. Kind 1 is a plain colour, kind 2 a picture: painted
// straight into the request's DC when Fill is set, else handed over as a bitmap with an offset.
// State other than 0 picks the hot values of the section.
void TsCommonData::AnswerBgRequest(TBgRequest& Request, Integer State, win::HWND Wnd) {
  if (!Skinned() || FCustomColor) {
    Request.Kind = 1;
    if (OwnerControl)
      Request.Color = RGBOf(OwnerControl->Color());
    else if (gui::TCustomForm* form = ProviderForm())
      Request.Color = RGBOf(form->Color());
    else
      Request.Color = RGBOf(gui::clBtnFace);
    return;
  }
  TsSkinManager* manager = SkinManager();
  const TsGeneralData& section = manager->gd[size_t(SectionIndex)];
  const bool hot = State != 0;
  const Integer t = hot ? section.HotTransparency : section.Transparency;
  const Integer g = hot ? section.HotGradientPercent : section.GradientPercent;
  const Integer i = hot ? section.HotImagePercent : section.ImagePercent;
  auto copyCache = [&]() {
    Request.Kind = 2;
    if (Request.Fill) {
      win::HDC dc = CacheBitmap->Canvas()->Handle();
      win::BitBlt(Request.DC, Request.Rect.left, Request.Rect.top, Request.Rect.right - Request.Rect.left,
                  Request.Rect.bottom - Request.Rect.top, dc, Request.X, Request.Y, win::SRCCOPY);
      return;
    }
    // The bitmap is lent, not copied: it still belongs to this record, and the caller must not
    // free it or keep it past the next resize.
    Request.Bmp = CacheBitmap;
    Request.X = 0;
    Request.Y = 0;
  };
  // A fully transparent control passes the question to its parent when it has no usable cache or
  // is uniform. With a current cache of its own it falls through to the next case and gives that.
  if (t == 100 && ((SkinState & ssUniformBg) || !CacheBitmap || BgChanged)) {
    gui::TWinControl* parent = nullptr;
    win::POINT position{};
    if (OwnerControl) {
      parent = OwnerControl->Parent();
      position = {OwnerControl->Left(), OwnerControl->Top()};
    } else if (gui::TCustomForm* form = ProviderForm()) {
      parent = form->Parent();
      position = {form->Left(), form->Top()};
    }
    if (parent) {
      GetControlBackground(Request, parent, Request.Fill);
      // A plain colour is the same everywhere, so only a picture needs its offset moved.
      if (Request.Kind != 2) return;
    } else if (!Wnd) {
      Request.Kind = 1;
      Request.Color = DefaultManager ? DefaultManager->GetGlobalColor() : RGBOf(gui::clBtnFace);
      return;
    } else {
      win::HWND parentWnd = win::GetParent(Wnd);
      GetWindowBackground(Request, parentWnd, Request.Fill);
      if (Request.Kind != 2) return;
      win::RECT r{};
      win::GetWindowRect(Wnd, &r);
      position = {r.left, r.top};
      // GetWindowRect gives screen coordinates, while the offset is counted in the parent's client
      // area.
      if (parentWnd) win::ScreenToClient(parentWnd, &position);
    }
    // The parent answered for its own corner; adding this control's position gives the place
    // behind it. A control at (10, 20) whose parent gave (5, 5) answers (15, 25).
    Request.X += position.x;
    Request.Y += position.y;
    return;
  }
  if (t > 0) {
    // Without a cache there is no picture to give, so the key colour is returned as a plain
    // answer.
    if (!CacheBitmap) {
      Request.Kind = 1;
      Request.Color = 0xFF00FF;
      return;
    }
    copyCache();
    return;
  }
  // An opaque section with neither gradient nor texture is one colour, so no cache is needed to
  // answer.
  if (g <= 0 && i < 1) {
    Request.Kind = 1;
    Request.Bmp = CacheBitmap;
    Request.Color = GetStateColor(State);
    if (Request.Fill) {
      win::HBRUSH brush = win::CreateSolidBrush(win::COLORREF(Request.Color));
      win::FillRect(Request.DC, &Request.Rect, brush);
      win::DeleteObject(brush);
    }
    return;
  }
  Request.Color = manager->GetGlobalColor();
  if (!CacheBitmap) {
    Request.Color = 0xFF00FF;
    Request.Kind = 1;
    return;
  }
  copyCache();
}

// Asks with Fill 0, so nothing is painted and the parent hands back its bitmap or colour. An owner
// without a parent control tries the parent window; if that fails too, the record carries just
// this control's normal colour.
void TsCommonData::GetParentBgInfo(TParentBgInfo& Info) {
  if (Skinned() && OwnerControl) {
    TBgRequest request;
    if (OwnerControl->Parent()) {
      GetControlBackground(request, OwnerControl->Parent(), 0);
      BgRequestToInfo(request, Info);
      return;
    }
    if (auto* windowed = OwnerWinControl(); windowed && windowed->HandleAllocated()) {
      GetWindowBackground(request, win::GetParent(windowed->Handle()), 0);
      BgRequestToInfo(request, Info);
      return;
    }
  }
  Info = TParentBgInfo{nullptr, 0, 0, GetStateColor(0), false};
}

void GetWindowParentBgInfo(win::HWND Wnd, TParentBgInfo& Info) {
  // Cleared before the question, so that an unanswered record is not taken for a valid one.
  Info.Ready = false;
  if (win::HWND parent = Wnd ? win::GetParent(Wnd) : nullptr) {
    TBgRequest request;
    GetWindowBackground(request, parent, 0);
    BgRequestToInfo(request, Info);
    return;
  }
  Info = EmptyBgInfo;
}

// Looks for the section whose font settings a transparent child should take over, walking up past
// parents it can see through. Default is the answer for any doubt on the way.
Integer FindParentSectionIndex(gui::TControl* Control, Integer Default, TsSkinManager* Manager) {
  if (!Control) return Default;
  for (gui::TWinControl* parent = Control->Parent(); parent; parent = parent->Parent()) {
    TacSectionInfo info;
    // The parent answers with its own code, which may free it or the manager.
    const rtl::TObjectWatch parentAlive(parent), managerAlive(Manager);
    // With a window the command is sent as a message; a parent without one is dispatched to
    // directly, since reading Handle would create the window.
    if (parent->HandleAllocated())
      SendSkinCommand(parent->Handle(), scGetSectionIndex, win::LPARAM(&info));
    else
      DispatchSkinCommand(parent, scGetSectionIndex, win::LPARAM(&info));
    if (!parentAlive.Alive() || !Manager || !managerAlive.Alive()) return Default;
    if (!Manager->IsValidSectionIndex(info.SectionIndex)) return Default;
    const TsGeneralData& section = Manager->gd[size_t(info.SectionIndex)];
    // Transparency 51 and up lets the parent behind decide, 50 stops here. The topmost parent is
    // taken whatever its transparency.
    if (section.Transparency > 50 && parent->Parent()) continue;
    return section.GiveOwnFont ? info.SectionIndex : Default;
  }
  return Default;
}

// ---------------------------------------------------------------- commands

bool HandleSkinCommand(rtl::TMessage& Message, TsCommonData* Data) {
  // True from this function means that the command has been fully answered; false lets the caller
  // go on with its own handling, even where state was changed here.
  if (!Data || Message.Msg != SkinCommandMessage) return false;
  // Several managers can be at work at once, so a broadcast counts only when its LParam is the
  // manager this control uses.
  auto fromOurManager = [&] { return Message.LParam == win::LPARAM(Data->SkinManager()); };
  const uint16_t sub = uint16_t(Message.WParam);
  switch (SkinCommandOf(Message.WParam)) {
    case scSkinLoaded:
      if (fromOurManager()) {
        // The parent, asked while the indexes are read, may free the control.
        const rtl::TObjectWatch alive(Data);
        Data->UpdateIndexes();
        if (alive.Alive()) Data->UpdateTransparency(false);
        EditPending = false;
      }
      return false;
    case scSkinRemoved:
      if (fromOurManager()) {
        TsSkinManager* manager = Data->SkinManager();
        // A manager sends this while it is being destroyed; dropping the pointer now makes the
        // control follow the default one.
        if (manager && Destroying(manager)) Data->OwnManager = nullptr;
        Data->BorderIndex = Data->SectionIndex = Data->TextureIndex = Data->HotTextureIndex = -1;
        // Holds painting until a refresh or the end of an update clears the flag, so nothing is
        // drawn with the indexes just reset.
        Data->Updating = true;
        // The record keeps the bitmap object but gives back its pixels; InitCacheBitmap sizes it
        // again.
        if (Data->CacheBitmap) Data->CacheBitmap->SetSize(0, 0);
        // The colours given back run the controls' own handlers, which may
        // free the owner with this state, or a label its parent.
        const rtl::TObjectWatch alive(Data);
        if (auto* edit = dynamic_cast<gui::TCustomEdit*>(Data->OwnerControl)) {
          if (!Data->CustomColor()) edit->SetColor(gui::clWindow);
          if (!alive.Alive()) return false;
          if (!Data->CustomFont()) edit->Font()->SetColor(gui::clWindowText);
          if (!alive.Alive()) return false;
          if (edit->HandleAllocated())
            win::RedrawWindow(edit->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
        } else if (auto* windowed = Data->OwnerWinControl()) {
          const TChildWalk children(windowed);
          for (Integer i = 0; children.ControlAlive() && i < children.Count(); ++i)
            if (auto* label = dynamic_cast<gui::TLabel*>(children.At(i))) label->Font()->SetColor(gui::clWindowText);
        }
      }
      return false;
    case scSkinRefresh:
      if (fromOurManager()) {
        Data->BgChanged = true;
        Data->Updating = false;
        const rtl::TObjectWatch alive(Data);
        Data->UpdateOwnerColors(true);
        if (alive.Alive()) Data->UpdateTransparency(false);
      }
      return false;
    case scIsSkinned:
      Message.Result = 1;
      return true;
    case scSetUpdating:
      Data->Updating = sub == 1;
      return false;
    case scSetUrgentPaint:
      Data->UrgentPaint = sub == 1;
      return false;
    case scIsBusy:
      // A stale cache counts as busy too: children must not copy from it until it has been
      // redrawn.
      Message.Result = Data->BgChanged || Data->Updating ? 1 : 0;
      return true;
    case scIsHalfVisible:
      Message.Result = Data->HalfVisible;
      return true;
    case scSectionEdited:
      if (Data->SkinSection() == EditedSection) {
        EditPending = false;
        Data->Invalidate();
      }
      return false;
    case scSetSection:
      if (Message.LParam) Data->SetSkinSection(reinterpret_cast<TacSectionInfo*>(Message.LParam)->SectionName);
      return false;
    case scSetBgChanged:
      Data->BgChanged = true;
      return false;
    case scNeedsChildRepaint: {
      if (Data->SectionIndex < 0) return false;
      TsSkinManager* manager = Data->SkinManager();
      if (!manager || !manager->IsValidSectionIndex(Data->SectionIndex)) return false;
      const TsGeneralData& section = manager->gd[size_t(Data->SectionIndex)];
      // A fully transparent control has no background of its own to judge by, so the question
      // climbs to the parent. Otherwise a gradient or texture is enough for a yes, and
      // RepaintAllowed decides the rest.
      if (section.Transparency == 100 && Data->OwnerControl && Data->OwnerControl->Parent())
        Message.Result = DispatchSkinCommand(Data->OwnerControl->Parent(), scNeedsChildRepaint, 0) & 0x7F;
      else
        Message.Result = section.GradientPercent + section.ImagePercent > 0 || Data->RepaintAllowed() ? 1 : 0;
      // The answer is given in LParam as well as in Result, for senders that read it there.
      Message.LParam = Message.Result;
      return true;
    }
    case scBgChanged: {
      const rtl::TObjectWatch alive(Data);
      const bool allowed = Data->RepaintAllowed();
      if (!alive.Alive()) return true;
      // The flag is only ever raised here; a stale cache must stay stale even when repainting is
      // not allowed.
      Data->BgChanged = Data->BgChanged || allowed;
      if (auto* windowed = Data->OwnerWinControl()) {
        if (sub == 1 && windowed->HandleAllocated())
          win::RedrawWindow(windowed->Handle(), nullptr, nullptr,
                            win::RDW_ALLCHILDREN | win::RDW_NOERASE | win::RDW_NOINTERNALPAINT | win::RDW_INVALIDATE);
        // Children get Sub 0, so they mark their caches but do not redraw: the redraw above
        // already covers them through RDW_ALLCHILDREN.
        if (allowed) TellChildControls(windowed, scBgChanged, 0, 0);
      }
      return false;
    }
    case scGetColor: {
      gui::TControl* owner = Data->OwnerControl;
      if (!owner) return false;
      if (!Data->Skinned() || Data->CustomColor()) {
        Message.Result = RGBOf(owner->Color());
        return true;
      }
      const TsGeneralData& section = Data->SkinManager()->gd[size_t(Data->SectionIndex)];
      const Integer t = section.Transparency;
      // The parent's answer may read the skin anew, freeing the section.
      const Integer color = section.Color;
      if (t == 0) {
        Message.Result = color;
      } else {
        // Without a parent the owner's own colour takes the parent's place in the mix.
        const Integer parent = owner->Parent() ? ParentColor(owner->Parent()) : RGBOf(owner->Color());
        Message.Result = t >= 100 ? parent : Integer(MixColors(uint32_t(parent), uint32_t(color), t / 100.0));
      }
      return true;
    }
    case scSetHalfVisible:
      Data->HalfVisible = 1;
      return false;
    case scGetSectionIndex:
      if (Message.LParam) reinterpret_cast<TacSectionInfo*>(Message.LParam)->SectionIndex = Data->SectionIndex;
      return true;
    case scGetBackground:
      if (auto* request = reinterpret_cast<TBgRequest*>(Message.LParam)) Data->AnswerBgRequest(*request, 0, nullptr);
      return true;
    case scSkinState:
      // One command with two uses: LParam 1 orders a recalculation down the tree, any other value
      // reads the state bits.
      if (Message.LParam == 1)
        Data->UpdateTransparency(true);
      else
        Message.Result = Data->SkinState;
      return true;
    case scPrinting:
      Data->SetPrintDC(reinterpret_cast<win::HDC>(Message.LParam));
      return true;
    case scGetApplication:
      Message.Result = win::LRESULT(gui::Application);
      return false;
    default:
      return false;
  }
}

void AttachOwnerPopup(TsCommonData* Data) {
  // The control's own popup menu is drawn skinned while the skin is
  // active, and plain again once it is not.
  TsSkinManager* manager = Data ? Data->SkinManager() : nullptr;
  if (!manager || !manager->SkinableMenus || !Data->OwnerControl) return;
  if (gui::TPopupMenu* popup = Data->OwnerControl->PopupMenu()) manager->SkinableMenus->AttachToMenu(popup, manager->Active());
}

// Handles the messages that matter to every skinned control. The result is 0 except for answered
// skin commands and WM_UPDATEUISTATE on a skinned control, which gives 1.
win::LRESULT HandleCommonMessage(rtl::TMessage& Message, TsCommonData* Data) {
  if (!Data) return 0;
  if (Message.Msg == SkinCommandMessage) return HandleSkinCommand(Message, Data) ? Message.Result : 0;
  gui::TControl* owner = Data->OwnerControl;
  gui::TWinControl* windowed = Data->OwnerWinControl();
  const bool designing = owner && owner->ComponentState().Contains(rtl::csDesigning);
  // Focus is followed only for controls that take part in tabbing; the others never get their
  // Focused flag set by these messages.
  auto canFocusWithTab = [&] { return windowed && windowed->TabStop() && windowed->CanFocus(); };
  auto ncPaint = [&] {
    if (windowed && windowed->HandleAllocated()) win::SendMessageA(windowed->Handle(), win::WM_NCPAINT, 0, 0);
  };
  switch (Message.Msg) {
    case win::WM_MOVE: {
      const rtl::TObjectWatch dataAlive(Data);
      if (Data->RepaintAllowed() && dataAlive.Alive()) {
        Data->BgChanged = true;
        // The owner tells its children, which may free it (and the data).
        if (owner) {
          const rtl::TObjectWatch alive(owner);
          // Sub 1 makes the owner redraw its window along with the children, not just mark the
          // cache.
          DispatchSkinCommand(owner, scBgChanged, 0, 1);
          if (!alive.Alive()) break;
        }
        Data->UpdateGlow(true);
      }
      break;
    }
    case win::WM_SIZE:
      if (Data->Skinned()) {
        Data->BgChanged = true;
        TsSkinManager* manager = Data->SkinManager();
        // A gradient is fitted to the size, so every child that shows part of it is out of date
        // after a resize. A false answer means the control is gone, and nothing of it may be
        // touched.
        if (windowed && manager->gd[size_t(Data->SectionIndex)].GradientPercent > 0 &&
            !TellChildControls(windowed, scBgChanged, 0, 1))
          break;
        Data->UpdateGlow(true);
      }
      break;
    case win::WM_SETFOCUS:
      if (canFocusWithTab()) {
        Data->BgChanged = true;
        Data->Focused = true;
        if (Data->Skinned() && IsColorKind(Data->KindCode) &&
            Data->SkinManager()->gd[size_t(Data->SectionIndex)].States > 1 && windowed->HandleAllocated())
          win::RedrawWindow(windowed->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
      }
      break;
    case win::WM_KILLFOCUS:
      if (canFocusWithTab()) {
        Data->BgChanged = true;
        Data->Focused = false;
        if (windowed->Visible() && IsColorKind(Data->KindCode) && windowed->HandleAllocated())
          win::RedrawWindow(windowed->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
      }
      break;
    case 0x1D:
    case win::CM_ENABLEDCHANGED:
      // A disabled control gets no further mouse or focus messages to clear these flags, so they
      // are cleared at once.
      Data->MouseAbove = false;
      Data->Focused = false;
      if (owner && !owner->Enabled()) HideGlowEffect(Data->GlowId);
      break;
    case win::WM_UPDATEUISTATE:
      if (Data->Skinned()) return 1;
      // Null names give the window back its standard theme. The function is looked up at run time
      // and may be missing.
      if (windowed && windowed->HandleAllocated() && SetWindowThemeProc)
        SetWindowThemeProc(windowed->Handle(), nullptr, nullptr);
      break;
    case win::WM_PARENTNOTIFY:
      // The low word of wParam names the child's event; only the creation of a child matters here.
      if (uint16_t(Message.WParam) == win::WM_CREATE && windowed) NotifyParentFormLoaded(windowed);
      break;
    case win::WM_CONTEXTMENU:
      AttachOwnerPopup(Data);
      break;
    case win::CM_VISIBLECHANGED:
      // wParam carries the new visibility.
      if (Data->CacheBitmap) {
        if (Message.WParam != 0) {
          // A control being shown starts afresh with a new cache; one being hidden gives up its
          // pixels to save memory.
          Data->Updating = false;
          Data->BgChanged = true;
        } else {
          Data->CacheBitmap->SetSize(0, 0);
        }
      }
      break;
    case win::CM_MOUSEENTER:
      if (designing || !Data->Skinned()) break;
      // Graphic controls, and all controls while there is no default manager, take the other
      // branch and merely note the mouse.
      if (windowed && DefaultManager) {
        if (!IsNoHotKind(Data->KindCode)) Data->MouseAbove = true;
        if (windowed->HandleAllocated()) {
          // The control the mouse left hears it first, and may free this one.
          const rtl::TObjectWatch alive(Data);
          DefaultManager->SetActiveControl(windowed->Handle());
          if (!alive.Alive()) break;
        }
        // MouseAbove must already be set at this point, since UpdateGlow hides the glow without
        // it.
        if (!IsNoGlowKind(Data->KindCode)) Data->UpdateGlow(false);
        if (IsColorKind(Data->KindCode) && Data->SkinManager()->gd[size_t(Data->SectionIndex)].States > 1) {
          Data->BgChanged = true;
          ncPaint();
        }
      } else if (!IsNoHotKind(Data->KindCode)) {
        Data->MouseAbove = true;
      }
      break;
    case win::CM_MOUSELEAVE:
      if (designing || !Data->Skinned()) break;
      if (!IsNoHotKind(Data->KindCode)) Data->MouseAbove = false;
      // Hides all glows rather than just this one, so none is left behind when the mouse moves on
      // quickly.
      if (!IsNoGlowKind(Data->KindCode) && GlowSeam.HideAll) GlowSeam.HideAll();
      if (owner && owner->Visible() && IsColorKind(Data->KindCode)) {
        Data->BgChanged = true;
        ncPaint();
      }
      break;
    case win::CM_SHOWINGCHANGED:
      if (owner && owner->Visible()) Data->AfterLoad();
      break;
    default:
      break;
  }
  return 0;
}

// ---------------------------------------------------------------- cache copies

namespace {

// Refills the cache's transparent corners from the parent, whose answer
// may free the control: false when the data went with it.
bool RefilledCorners(TsCommonData* Data) {
  const rtl::TObjectWatch alive(Data);
  FillTransparentCorners(Data, 0);
  return alive.Alive() && Data->CacheBitmap;
}

// Clip is in the coordinates of the DC, and Source gives just the cache position of its origin:
// Source.left 5 with Clip.left 10 reads from x = 15. The size comes from Clip; Source's right and
// bottom are not used.
void CopyClipped(TsCommonData* Data, const win::RECT& Source, win::HDC DC, const win::RECT& Clip) {
  win::HDC src = Data->CacheBitmap->Canvas()->Handle();
  win::BitBlt(DC, Clip.left, Clip.top, Clip.right - Clip.left, Clip.bottom - Clip.top, src,
              Source.left + Clip.left, Source.top + Clip.top, win::SRCCOPY);
}

}  // namespace

// Copies the cached background to the DC but cuts out children that cover their own area, which
// avoids flicker. Nothing happens without a cache.
void PaintCacheExcludingControls(gui::TWinControl* Control, TsCommonData* Data, const win::RECT& Source,
                                 Integer OffsetY, Integer OffsetX, bool RefillCorners, win::HDC DC,
                                 const win::RECT& Clip) {
  if (!Data || !Data->CacheBitmap) return;
  if (RefillCorners && !RefilledCorners(Data)) return;
  const Integer saved = win::SaveDC(DC);
  // The exclusions below would otherwise stay in the caller's DC; the clip region is restored on
  // every way out.
  rtl::TFinally restore([&] { win::RestoreDC(DC, saved); });
  win::IntersectClipRect(DC, Clip.left, Clip.top, Clip.right, Clip.bottom);
  if (Control)
    for (Integer i = 0; i < Control->ControlCount(); ++i) {
      gui::TControl* child = Control->Controls(i);
      if (!child->Visible()) continue;
      win::RECT bounds = child->BoundsRect();
      win::RECT overlap{};
      // Compared in the control's own coordinates, before the offset is added, so children outside
      // the clip are dropped early.
      if (!win::IntersectRect(&overlap, &bounds, &Clip)) continue;
      const bool graphic = !dynamic_cast<gui::TWinControl*>(child);
      // Children that are not cut out, such as a windowed control without csOpaque, get the
      // background painted beneath them. Graphic controls are cut out unless they are set to paint
      // themselves.
      const bool exclude = (graphic && !GraphicControlsPaintThemselves) ||
                           child->ComponentState().Contains(rtl::csDesigning) ||
                           child->ControlStyle().Contains(gui::csOpaque);
      if (!exclude) continue;
      if (!MovedWithinReach(bounds, OffsetX, OffsetY, bounds)) continue;
      win::ExcludeClipRect(DC, bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
  CopyClipped(Data, Source, DC, Clip);
}

// The same copy for a window whose children are known only to the system. Siblings are visited in
// z-order and the hidden ones are skipped.
void PaintCacheExcludingWindows(win::HWND Wnd, TsCommonData* Data, const win::RECT& Source, Integer OffsetY,
                                Integer OffsetX, bool RefillCorners, win::HDC DC, const win::RECT& Clip) {
  if (!Data || !Data->CacheBitmap) return;
  if (RefillCorners && !RefilledCorners(Data)) return;
  const Integer saved = win::SaveDC(DC);
  rtl::TFinally restore([&] { win::RestoreDC(DC, saved); });
  win::IntersectClipRect(DC, Clip.left, Clip.top, Clip.right, Clip.bottom);
  win::RECT parentRect{};
  win::GetWindowRect(Wnd, &parentRect);
  for (win::HWND child = win::GetTopWindow(Wnd); child; child = win::GetWindow(child, win::GW_HWNDNEXT)) {
    if (!win::IsWindowVisible(child)) continue;
    win::RECT r{};
    win::GetWindowRect(child, &r);
    // Screen coordinates are turned into the parent's, less the offset: a child at (130, 90) in a
    // parent at (100, 50) with both offsets 3 lands at (27, 37). A child out of reach is skipped,
    // as its sums could overflow.
    if (!MovedWithinReach(r, -int64_t(parentRect.left) - OffsetX, -int64_t(parentRect.top) - OffsetY, r)) continue;
    const win::DWORD style = win::DWORD(win::GetWindowLongA(child, win::GWL_STYLE));
    const win::DWORD exStyle = win::DWORD(win::GetWindowLongA(child, win::GWL_EXSTYLE));
    char className[16] = {};
    win::GetClassNameA(child, className, sizeof className);
    // A group box is a Button window with 7 in the low four bits of its style. The buffer cuts off
    // longer class names, which cannot match anyway.
    const bool groupBox = std::string(className) == "Button" && (style & 0xF) == 7;
    // Ordinary children are cut out whole. A group box shows the background inside its frame, so
    // only its caption and borders are cut out below.
    if (!groupBox || (exStyle & win::WS_EX_CLIENTEDGE)) {
      win::ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
    } else if (DefaultManager) {
      // The group box answers with its own code, which may free the control,
      // its windows or the manager: then there is nothing left to copy.
      const rtl::TObjectWatch alive(Data);
      const Integer answer = Integer(SendSkinCommand(child, scQueryParentInfo, 0));
      if (!alive.Alive() || !Data->CacheBitmap || !win::IsWindow(Wnd) || !win::IsWindow(child) || !DefaultManager)
        return;
      const Integer mask = DefaultManager->GetMaskIndex(DefaultManager->GetSectionIndex("GROUPBOX"), "GROUPBOX",
                                                        "BORDERSMASK");
      // The answer and the skin's borders are any int: kept within reach
      // of the (reachable) rectangle so its strips' sums stay within 32 bits.
      const auto near = [](Integer V) { return std::clamp<Integer>(V, 0, Integer(1) << 29); };
      const Integer left = near(DefaultManager->MaskBorderLeft(mask)), right = near(DefaultManager->MaskBorderRight(mask)),
                    bottom = near(DefaultManager->MaskBorderBottom(mask));
      const Integer caption = near(answer);
      // Four strips leave the inside free: for a box of 200 by 100 with caption 13 and borders of
      // 2, the background is copied from (2, 13) to (198, 98).
      win::ExcludeClipRect(DC, r.left, r.top, r.right, r.top + caption);
      win::ExcludeClipRect(DC, r.left, r.top, r.left + left, r.bottom);
      win::ExcludeClipRect(DC, r.right - right, r.top, r.right, r.bottom);
      win::ExcludeClipRect(DC, r.left, r.bottom - bottom, r.right, r.bottom);
    }
  }
  CopyClipped(Data, Source, DC, Clip);
}

// ---------------------------------------------------------------- published

namespace {

using C = TsCommonData;
// The setters named here also run when a form is loaded, which is why they hold back colours and
// commands while the owner is loading.
constexpr rtl::TPropInfo kCommonDataProps[] = {
    rtl::Prop<&C::SkinSection, &C::SetSkinSection>("SkinSection"),
    // The default manager is never written: a control without a manager of
    // its own follows whichever manager is the default when it is read.
    rtl::Prop<&C::SkinManager, &C::SetSkinManager>("SkinManager").StoredIf<&C::IsSkinManagerStored>(),
    rtl::Prop<&C::CustomColor, &C::SetCustomColor>("CustomColor", false),
    rtl::Prop<&C::CustomFont, &C::SetCustomFont>("CustomFont", false),
};

}  // namespace

void InitializesCommonData() { rtl::RegisterProperties(TsCommonData::StaticClass(), kCommonDataProps); }

}  // namespace skin
