// Skinned faces of push buttons: the adapter of a push-button window (a
// button of a standard dialog or a framework button named in the skin
// manager's ThirdButtons list), the same for buttons with a glyph, and the
// painter of windowless speed buttons, which takes over the control's
// window method instead of a window procedure.
#pragma once

#include "skin/windows/acSBUtils.h"

namespace gui {
class TBitBtn;
class TSpeedButton;
}  // namespace gui

namespace skin {

class TacBtnWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacBtnWnd, TacMainWnd)
 public:
  // An empty section gives "BUTTON".
  TacBtnWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
            TsCommonData* Data);

  void WndProc(rtl::TMessage& Message) override;
  // 0 normal, 1 hot (focused, under the mouse, or the default button), 2
  // pressed.
  rtl::Integer GetState();
  bool IsPushed();

  virtual void PaintCaption();
  virtual void DrawGlyph() {}
  virtual win::SIZE GlyphSize() { return {0, 0}; }
  virtual void DrawCaption(const win::RECT& R, win::UINT Flags);
  virtual win::RECT CaptionRect();
  virtual rtl::Integer MaxCaptionWidth();
  virtual win::SIZE CaptionSize();
  // The whole button into the cache bitmap of the common data.
  virtual void PrepareCache();

 protected:
  void Construct() override;
  // The caption's DrawText flags from the button's styles.
  win::UINT CaptionFlags();
  // Redraws with the window's own redraw held off while the previous
  // handler changes it.
  void Quietly(rtl::TMessage& Message, bool PreviousOnly);
  void Paint(rtl::TMessage& Message);
  void Repaint();
};

class TacBitBtnWnd : public TacBtnWnd {
  RTL_DECLARE_CLASS(TacBitBtnWnd, TacBtnWnd)
 public:
  using TacBtnWnd::TacBtnWnd;
  void DrawGlyph() override;
  win::SIZE GlyphSize() override;
  win::RECT CaptionRect() override;
  rtl::Integer MaxCaptionWidth() override;
  win::RECT GlyphRect();

 private:
  gui::TBitBtn* BitBtn() const;
};

// Draws a button glyph (one frame, or a strip of FrameCount frames) at R's
// top-left of the cache: a strip or a glyph without alpha through the
// state glyph painter, a single 32-bit glyph blended by its own alpha.
void DrawButtonGlyph(gui::TBitmap* Glyph, gui::TBitmap* Cache, const win::RECT& R, rtl::Integer FrameCount,
                     bool Enabled, rtl::Integer State, bool Down);

// The painter of a windowless speed button: its window method is replaced
// until skin command 2 hands it back.
class TacSpeedButtonHandler : public rtl::TObject {
  RTL_DECLARE_CLASS(TacSpeedButtonHandler, rtl::TObject)
 public:
  // The second argument is not used.
  TacSpeedButtonHandler(gui::TControl* Control, bool Unused, const std::string& Section, TsSkinManager* Manager,
                        TsCommonData* Data);
  virtual void WndProc(rtl::TMessage& Message);
  rtl::Integer GetState();
  void PrepareCache();
  // The glyph's and the caption's rectangles in the control.
  win::RECT GlyphRect();
  win::RECT CaptionRect();

  gui::TControl* Control = nullptr;
  win::TWndMethod SavedProc;
  TsSkinManager* Manager = nullptr;
  TsCommonData* CommonData = nullptr;
  bool Destroyed = false;
  // Messages the handler handles now, nested; a handler released
  // meanwhile is freed when the outermost one returns.
  rtl::Integer Dispatching = 0;
  bool ReleasePending = false;
  bool OwnsCommonData = false;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void PassOn(rtl::TMessage& Message);
  void Paint(win::HDC DC);
  void RepaintControl();
  win::SIZE GlyphFrameSize();
  win::SIZE TextSize();
  std::string FSection;
  void HandleMessage(rtl::TMessage& Message);
};

// Frees the handler, now or, while it handles a message of its button (the
// skin turned off from the button's click), once that message returns;
// with Data, the skin state its item gave it, which such a handler takes
// along. Clears the variables.
void FreeSpeedButtonHandler(TacSpeedButtonHandler*& Handler);
void FreeSpeedButtonHandler(TacSpeedButtonHandler*& Handler, TsCommonData*& Data);

}  // namespace skin
