// Skinned edit-like windows: edits, memos and list boxes get their border
// from the skin (section "EDIT" unless told otherwise) around the
// control's own painting of its text, and the section's colours while the
// skin lasts; combo boxes also get a skinned drop-down button ("COMBOBTN"
// with the "COMBOBOX" arrow) and their drop-down list adapted in turn.
#pragma once

#include "platform/win/gdi/Gdi.h"
#include "skin/windows/acSBUtils.h"

namespace skin {

// The common procedure of adapters of windows with scroll bars and a
// skinned border.
class TacBaseWnd : public TacScrollWnd {
  RTL_DECLARE_CLASS(TacBaseWnd, TacScrollWnd)
 public:
  using TacScrollWnd::TacScrollWnd;
  void WndProc(rtl::TMessage& Message) override;
};

class TacEditWnd : public TacBaseWnd {
  RTL_DECLARE_CLASS(TacEditWnd, TacBaseWnd)
 public:
  // An empty section gives "EDIT".
  TacEditWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
             TsCommonData* Data);

  void SaveStdColors() override;
  void RestoreStdColors() override;
  void ApplySkinColors() override;
  void WndProc(rtl::TMessage& Message) override;

  // Without an owner control: the fill and the one-pixel outline.
  gui::TColor FillColor = gui::clWindow;
  gui::TColor SavedFocusColor = gui::clNone;
  gui::TColor BorderPenColor = gui::clBlack;

 protected:
  void ApplyColorsOnce() {
    if (!ColorsApplied) ApplySkinColors();
  }
  // The skin's colours go on the control after its own were given back
  // (the skin went and came back): its own are those it has now, which
  // the program may have changed meanwhile.
  void SaveStdColorsAgain() {
    if (!FStdColorsGivenBack) return;
    FStdColorsGivenBack = false;
    SaveStdColors();
  }
  // A DC worth painting on: the print DC, or one whose clip box is not
  // empty.
  bool UsableDC(win::HDC DC);
  // Also skin state of the kind 10 while the desktop is composed.
  bool KeepsVisualStyle() const override;

 private:
  void Continue(rtl::TMessage& Message);
  void PaintBorder(rtl::TMessage& Message);
  bool FStdColorsGivenBack = false;
  void Print(rtl::TMessage& Message);
};

class TacComboListWnd;

class TacComboBoxWnd : public TacEditWnd {
  RTL_DECLARE_CLASS(TacComboBoxWnd, TacEditWnd)
 public:
  using TacEditWnd::TacEditWnd;
  void WndProc(rtl::TMessage& Message) override;
  // The drop-down button in window coordinates.
  virtual win::RECT ButtonRect();

  // The button for its state onto the DC (nil: the window's DC).
  void PaintButton(win::HDC DC);
  void RepaintButton() { PaintButton(nullptr); }
  // The selected item's text (or the window text) into the cached image.
  void PaintText();
  // The text the field shows, read at its real length.
  std::string FieldText();
  void PaintSimpleCache();
  void RefreshWindow();
  rtl::Integer GlyphHeight();

  win::HWND DropListHandle = nullptr;
  TacComboListWnd* ListAdapter = nullptr;
  bool OpeningList = false;
  // The one brush that answers the list's colour requests; made on the
  // first request and freed when the skin changes or goes and with the
  // adapter.
  win::HBRUSH ListBrush = nullptr;

 protected:
  void Destruct() override;

 private:
  void ForgetList();
  void FreeListBrush();
  void CtlColorListBox(rtl::TMessage& Message);
  void Paint(rtl::TMessage& Message);
  void PrintCombo(rtl::TMessage& Message);
};

class TacComboListWnd : public TacEditWnd {
  RTL_DECLARE_CLASS(TacComboListWnd, TacEditWnd)
 public:
  TacComboListWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
                  TsCommonData* Data, bool Simple = false);
  // The adapter of a combo box's list: a list with items has its frame
  // recomputed at once.
  static TacComboListWnd* CreateForCombo(win::HWND List, bool Simple, bool HasItems, const std::string& Section,
                                         TsSkinManager* Manager, TsCommonData* Data);
  void WndProc(rtl::TMessage& Message) override;
  void PrepareCache();

  bool ListShown = false;
  bool SimpleStyle = false;

 protected:
  void Construct() override;
  void Destruct() override;
  bool KeepsCapture() const override { return !SimpleStyle; }
  // A list adapted without its frame recomputed keeps its style too.
  bool KeepsVisualStyle() const override { return TacEditWnd::KeepsVisualStyle() || !RefreshesFrame(); }

 private:
  void PaintFrame();
  void WMLButtonUp(rtl::TMessage& Message);
};

// Keeps an edit adapter on the data's control while it is skinned, and
// none while it is not.
void SyncEditAdapter(TsCommonData* Data, TacEditWnd*& Adapter);

}  // namespace skin
