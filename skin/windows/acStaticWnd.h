// Skinned statics of dialogs: text statics write their text in their
// section's font colour over the skin's background, icon and bitmap
// statics draw their image over it, statics with a static edge keep their
// own painting inside a skinned 2-pixel rim, and link controls are drawn
// whole, tags left out and underlined, while their background is erased.
#pragma once

#include <string>

#include "platform/framework/Graphics.h"
#include "skin/windows/acSBUtils.h"

namespace skin {

class TacStaticWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacStaticWnd, TacMainWnd)
 public:
  using TacMainWnd::TacMainWnd;
  void WndProc(rtl::TMessage& Message) override;
  // The window onto the message's DC (wParam; 0: the window's own).
  virtual void PaintWindow(rtl::TMessage& Message);
  // The window's content into the cache; true when the cache is to be
  // copied onto the window.
  virtual bool DrawCaption();

 protected:
  // Geometry read, the DC taken and the section's background under the
  // window painted into the cache: then Paint runs on the DC.
  template <class TPaint>
  void WithPreparedCache(rtl::TMessage& Message, TPaint Paint);
  // RedrawWindow with invalidate, erase and update now.
  void RedrawNow();
  bool Skinned();
};

// Icon and bitmap statics with a static edge: the control paints itself,
// the skin gives the rim.
class TacEdgeWnd : public TacStaticWnd {
  RTL_DECLARE_CLASS(TacEdgeWnd, TacStaticWnd)
 public:
  using TacStaticWnd::TacStaticWnd;
  void WndProc(rtl::TMessage& Message) override;
  void PaintWindow(rtl::TMessage& Message) override;
};

class TacIconWnd : public TacStaticWnd {
  RTL_DECLARE_CLASS(TacIconWnd, TacStaticWnd)
 public:
  TacIconWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
             TsCommonData* Data);
  bool DrawCaption() override;

  // Not an SS_ICON static: it shows a bitmap.
  bool BitmapMode = false;
  // A copy of the static's bitmap, made on the first paint that finds one
  // and again once the static is given another.
  gui::TBitmap* Bitmap = nullptr;
  win::HBITMAP BitmapSource = nullptr;

 protected:
  void Destruct() override;
};

class TacLinkWnd : public TacStaticWnd {
  RTL_DECLARE_CLASS(TacLinkWnd, TacStaticWnd)
 public:
  using TacStaticWnd::TacStaticWnd;
  void WndProc(rtl::TMessage& Message) override;
  bool DrawCaption() override;
};

// A link's text as the link adapter draws it: every "<A>" and "</A>"
// (upper case only) left out.
std::string LinkDisplayText(const std::string& Text);

// The adapter a dialog's child of the class (lower case) gets from this
// unit, with its section: "static" by its style bits (an edge, icon or
// plain static, or none for owner-drawn and simple statics and filled
// rectangles),
// "syslink" and "link window" a link. Nil for any other class and for
// statics that stay as they are.
TacMainWnd* CreateStaticAdapter(win::HWND Handle, const std::string& ClassName, TsSkinManager* Manager);

}  // namespace skin
