// Skinned check boxes, radio buttons and group boxes: a check box is drawn
// wholly from its cache (section background, caption, and the box or radio
// glyph of the skin's GLOBALINFO), a group box paints its caption strip
// over the parent's background and its frame from the section, leaving its
// child windows alone.
#pragma once

#include "skin/windows/acSBUtils.h"

namespace skin {

struct TBgRequest;

class TacCheckBoxWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacCheckBoxWnd, TacMainWnd)
 public:
  // An empty section gives "CHECKBOX".
  TacCheckBoxWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
                 TsCommonData* Data);
  void WndProc(rtl::TMessage& Message) override;

  // 0 unchecked, 1 checked, 2 indeterminate.
  rtl::Integer CheckState();
  bool IsRadio();
  // The GLOBALINFO glyph for a check state, -1 when the skin has none.
  rtl::Integer GlyphMask(rtl::Integer State);
  // The glyph's frame: 2 pushed, 1 focused or under the mouse, else 0.
  rtl::Integer GlyphFrame();
  win::SIZE GlyphSize(rtl::Integer Mask);
  win::RECT GlyphRect(rtl::Integer Mask);
  void PrepareCache();

  bool OwnerDraw = false;

 protected:
  void Construct() override;

 private:
  void PaintCaption();
  void Paint(rtl::TMessage& Message);
  void Redraw();
};

class TacGroupBoxWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacGroupBoxWnd, TacMainWnd)
 public:
  // An empty section gives "GROUPBOX".
  TacGroupBoxWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
                 TsCommonData* Data);
  void WndProc(rtl::TMessage& Message) override;
  win::RECT CaptionRect();
  void PrepareCache();

 private:
  // On the message's DC when LParam is 1, else on the window DC.
  void Paint(win::HDC DC, win::LPARAM Flag);
  // The parent's background under the window's rectangle R (window
  // coordinates) into the cache.
  void FillFromParent(const TBgRequest& Background, const win::RECT& R);
  void SelectFont();
  
};

}  // namespace skin
