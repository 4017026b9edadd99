// The buttons of a skinned caption: the record every title button keeps
// (its image, place and state), and the user's own buttons a provider
// publishes as a collection beside the system ones.
#pragma once

#include <string>

#include "platform/framework/Controls.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Collection.h"
#include "platform/win/kernel/WinTypes.h"
#include "platform/win/user/Messages.h"

namespace gui {
class THintWindow;
}

namespace skin {

class TsSkinProvider;
class TacSBAnimation;

// Hit codes of the provider's own buttons besides the system's: the
// buttons of a maximized MDI child in its parent's menu line, and user
// button i as UserButtonHitCode + i.
constexpr rtl::Integer HTMDICLOSE = 101, HTMDIRESTORE = 102, HTMDIMINIMIZE = 103;
constexpr rtl::Integer UserButtonHitCode = 1000;

// A hit code of a title button: the system's, a maximized MDI child's in
// the menu line, or a user button's. A second press on one of them soon
// after the first arrives as a double click and still counts as a press.
constexpr bool IsTitleButtonHitCode(rtl::Integer Code) {
  return Code == win::HTMINBUTTON || Code == win::HTMAXBUTTON || Code == win::HTCLOSE || Code == win::HTHELP ||
         Code == HTMDICLOSE || Code == HTMDIRESTORE || Code == HTMDIMINIMIZE || Code >= UserButtonHitCode;
}

// One title button: its state (0 normal, 1 hot, 2 pressed, -1 not in use),
// its image in the skin's mask list, its rectangle in form image
// coordinates, whether the image is of the large set, its glow and its
// hit code.
struct TacTitleButtonData {
  rtl::Integer State = -1;
  rtl::Integer ImageIndex = -1;
  win::RECT Rect{};
  bool BigSet = false;
  rtl::Integer GlowID = -1;
  rtl::Integer HitCode = 0;
  // The button's hover animation (owned by the provider or the dialog's
  // application), nil when none runs.
  TacSBAnimation* Animation = nullptr;
};

// A user title button.
class TsTitleButton : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TsTitleButton, rtl::TCollectionItem)
 public:
  // A user button is always in use: it starts in the normal state.
  explicit TsTitleButton(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) { Data.State = 0; }
  ~TsTitleButton() override;
  // Into another title button: everything but Visible.
  void Assign(rtl::TPersistent* Source) override;

  bool Enabled() const { return FEnabled; }
  // A button disabled while hot or pressed lets go at once.
  void SetEnabled(bool Value);
  gui::TBitmap* Glyph() const;
  void SetGlyph(gui::TBitmap* Value) { Glyph()->Assign(Value); }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  bool UseSkinData() const { return FUseSkinData; }
  void SetUseSkinData(bool Value);
  bool Visible() const { return FVisible; }
  // Repaints the provider's frame when it changes; a button hidden while
  // hot or pressed lets go at once.
  void SetVisible(bool Value);
  const gui::TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(const gui::TMouseEvent& Value) { FOnMouseDown = Value; }
  const gui::TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(const gui::TMouseEvent& Value) { FOnMouseUp = Value; }

  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y);
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y);

  TacTitleButtonData Data;
  // The hint window while the button is hot and has a hint.
  gui::THintWindow* HintWnd = nullptr;

 protected:
  std::string GetDisplayName() override { return FName; }

 private:
  bool FUseSkinData = true;
  std::string FName = "TsTitleButton";
  mutable gui::TBitmap* FGlyph = nullptr;
  // A new glyph is drawn anew by the next animation.
  void GlyphChanged(rtl::TObject*);
  void RepaintCaption();
  gui::TMouseEvent FOnMouseUp, FOnMouseDown;
  bool FEnabled = true;
  std::string FHint;
  bool FVisible = true;
  // The provider forgets this button as its hot or pressed one.
  void LetGo();
};

// The user title buttons of a provider.
class TsTitleButtons : public rtl::TCollection {
  RTL_DECLARE_CLASS(TsTitleButtons, rtl::TCollection)
 public:
  explicit TsTitleButtons(TsSkinProvider* Provider = nullptr)
      : rtl::TCollection(&TsTitleButton::StaticClass()), FProvider(Provider) {}
  TsTitleButton* Items(rtl::Integer Index) const { return static_cast<TsTitleButton*>(rtl::TCollection::Items(Index)); }
  TsTitleButton* Add() { return static_cast<TsTitleButton*>(rtl::TCollection::Add()); }
  TsSkinProvider* Provider() const { return FProvider; }

 protected:
  void Destruct() override;
  rtl::TPersistent* GetOwner() override;

 private:
  TsSkinProvider* FProvider;
};

// The hint of a hot user button: shown near the cursor, faded in when
// the system fades tooltips; hidden frees it.
void ShowTitleButtonHint(TsTitleButton* Button);
void HideTitleButtonHint(TsTitleButton* Button);

void InitializesTitleButtons();

}  // namespace skin
