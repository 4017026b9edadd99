// A gallery of the look-and-feel painters on the X11 display: one row per
// painter (standard, flat, ultra-flat, Office11, and the themed painter,
// which falls back without a theme library), each with push buttons, check
// boxes and radio buttons in every state, scroll-bar parts, header cells,
// tree expanders, frames, arrows, group buttons and indicator glyphs; and
// below them a row of containers, one of each border style, a shadowed
// one, a focused one and one the test hovers over; and below those the
// editors: check boxes (checked, grayed, unchecked), a group box and a
// radio group. Once it is shown and
// painted it writes, one per line,
//
//   AT <name> <x> <y>      screen points the test looks at in a screenshot
//   READY
//
// and then runs until it is closed (or for ten minutes at most).
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "editors/EditorsUnits.h"
#include "editors/cxCheckBox.h"
#include "editors/cxGroupBox.h"
#include "editors/cxRadioGroup.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "platform/display/x11/X11Display.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"

namespace demo {

using namespace editors;
using gui::TColor;

// Where each row's elements lie, in the gallery's client coordinates.
constexpr int kRowHeight = 74, kTop = 8;
constexpr int kButtonX = 120, kButtonW = 56, kButtonH = 22, kButtonStep = 60;
constexpr int kCheckX = 430, kRadioX = 570, kGlyphStep = 17;
constexpr int kScrollX = 120, kHeaderX = 240, kExpanderX = 500, kFrameX = 540, kArrowX = 600, kGroupX = 680,
              kIndicatorX = 760;

int RowTop(int row) { return kTop + row * kRowHeight; }

// The containers' row, in the form's client coordinates.
constexpr int kBoxTop = 390, kBoxW = 60, kBoxH = 24, kBoxStep = 74;
// The editors' row.
constexpr int kEditorsTop = 430;

struct TRow {
  const char* Name;
  TcxCustomLookAndFeelPainterClass Painter;
};

std::vector<TRow> Rows() {
  return {{"Standard", cxPainterClass<TcxStandardLookAndFeelPainter>()},
          {"Flat", cxPainterClass<TcxFlatLookAndFeelPainter>()},
          {"Ultra-flat", cxPainterClass<TcxUltraFlatLookAndFeelPainter>()},
          {"Office11", cxPainterClass<TcxOffice11LookAndFeelPainter>()},
          {"Themed (no theme)", cxPainterClass<TcxWinXPLookAndFeelPainter>()}};
}

constexpr TcxPainterButtonState kStates[] = {pbsDefault, pbsNormal, pbsHot, pbsPressed, pbsDisabled};
constexpr TcxPainterButtonState kGlyphStates[] = {pbsNormal, pbsHot, pbsPressed, pbsDisabled};

class TGallery : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TGallery, gui::TCustomControl)
 public:
  explicit TGallery(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}

 protected:
  void Paint() override {
    auto* canvas = rtl::Create<TcxCanvas>(Canvas());
    canvas->SetBrushColor(gui::clBtnFace);
    canvas->FillArea(ClientRect());
    const auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) PaintRow(canvas, int(i), rows[i]);
    canvas->Free();
  }

 private:
  static void PaintRow(TcxCanvas* C, int Row, const TRow& R) {
    const TcxCustomLookAndFeelPainterClass p = R.Painter;
    const int y = RowTop(Row), y2 = y + 34;
    C->Font()->SetColor(gui::clBtnText);
    C->Brush()->SetStyle(gui::bsClear);
    C->DrawTextInRect(R.Name, {8, y, kButtonX - 4, y + kButtonH}, dtfAlignLeft | dtfAlignVCenter | dtfSingleLine);
    C->Brush()->SetStyle(gui::bsSolid);
    static const char* const kCaptions[] = {"Default", "Normal", "Hot", "Pressed", "Disabled"};
    for (int j = 0; j < 5; ++j) {
      const int x = kButtonX + j * kButtonStep;
      p->PaintButton(C, {x, y, x + kButtonW, y + kButtonH}, kCaptions[j], kStates[j]);
    }
    for (int k = 0; k < 8; ++k) {
      const TcxPainterButtonState s = kGlyphStates[k % 4];
      const bool checked = k >= 4;
      const int x = kCheckX + k * kGlyphStep;
      p->PaintCheckBox(C, {x, y + 4, x + 13, y + 17}, s, checked);
      p->PaintRadioButton(C, kRadioX + k * kGlyphStep, y + 4, s, checked, false, gui::clDefault);
    }
    // Scroll-bar parts of a vertical bar: arrows, thumb and page areas.
    p->PaintScrollBarPart(C, false, {kScrollX, y2, kScrollX + 17, y2 + 17}, sbpLineUp, pbsNormal);
    p->PaintScrollBarPart(C, false, {kScrollX + 19, y2, kScrollX + 36, y2 + 30}, sbpThumb, pbsNormal);
    p->PaintScrollBarPart(C, false, {kScrollX + 38, y2, kScrollX + 55, y2 + 30}, sbpPageUp, pbsNormal);
    p->PaintScrollBarPart(C, false, {kScrollX + 57, y2, kScrollX + 74, y2 + 30}, sbpPageDown, pbsPressed);
    p->PaintScrollBarPart(C, false, {kScrollX + 76, y2, kScrollX + 93, y2 + 17}, sbpLineDown, pbsPressed);
    p->PaintScrollBarPart(C, true, {kScrollX + 76, y2 + 19, kScrollX + 93, y2 + 36}, sbpLineDown, pbsDisabled);
    // Header cells: normal, hot, pressed.
    static const char* const kHeaders[] = {"Level", "Tiles", "Size"};
    const TcxPainterButtonState headerStates[] = {pbsNormal, pbsHot, pbsPressed};
    for (int j = 0; j < 3; ++j) {
      const int x = kHeaderX + j * 84;
      p->PaintHeader(C, {x, y2, x + 82, y2 + 20}, {x + 4, y2, x + 78, y2 + 20}, {}, cxBordersAll, headerStates[j],
                     gui::taLeftJustify, vaCenter, false, false, kHeaders[j], nullptr, gui::clBtnText,
                     gui::clBtnFace, nullptr, j == 2);
    }
    // Tree expanders, collapsed and expanded (they leave the clip region).
    const int e = p->TreeExpanderSize() > 0 ? p->TreeExpanderSize() : 9;
    const int saved = win::SaveDC(C->Handle());
    p->PaintTreeExpander(C, {kExpanderX, y2, kExpanderX + e, y2 + e}, false, gui::clDefault);
    p->PaintTreeExpander(C, {kExpanderX + 16, y2, kExpanderX + 16 + e, y2 + e}, true, gui::clDefault);
    win::RestoreDC(C->Handle(), saved);
    p->PaintExpandBox(C, {kExpanderX, y2 + 16, kExpanderX + 9, y2 + 25}, false, gui::clBtnShadow, gui::clWindow);
    // A frame and the four arrows.
    p->PaintFrame(C, {kFrameX, y2, kFrameX + 40, y2 + 20});
    for (int d = 0; d < 4; ++d)
      p->FillArrow(C, {kArrowX + d * 16, y2, kArrowX + d * 16 + 13, y2 + 13}, TcxPainterArrowDirection(d),
                   gui::clBtnText);
    // A group of three buttons and two indicator cells.
    for (int j = 0; j < 3; ++j)
      p->PaintGroupButton(C, {kGroupX + j * 22, y2, kGroupX + j * 22 + 22, y2 + 22}, kGlyphStates[j], 3, j,
                          gui::clBtnShadow);
    p->PaintIndicatorItem(C, {kIndicatorX, y2, kIndicatorX + 15, y2 + 20}, ikArrow, gui::clBtnFace, nullptr);
    p->PaintIndicatorItem(C, {kIndicatorX + 17, y2, kIndicatorX + 32, y2 + 20}, ikEdit, gui::clBtnFace, nullptr);
  }
};

}  // namespace demo

RTL_IMPLEMENT_CLASS(demo::TGallery)

namespace {

void At(const char* name, gui::TControl* c, int x, int y) {
  const gui::TPoint p = c->ClientToScreen({x, y});
  std::printf("AT %s %d %d\n", name, int(p.x), int(p.y));
}

}  // namespace

int main() {
  try {
    win::display::UseX11Display();
  } catch (const win::display::EDisplayUnavailable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  rtl::TUnitRunner rtlUnits(rtl::RtlUnits());
  rtl::TUnitRunner frameworkUnits(gui::FrameworkUnits());
  rtl::TUnitRunner editorUnits(editors::EditorsUnits());
  rtlUnits.Initialize();
  frameworkUnits.Initialize();
  editorUnits.Initialize();
  gui::Application->Initialize();

  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetCaption("Look-and-feel painters");
  form->SetBounds(20, 20, 860, 580);
  form->SetColor(gui::clBtnFace);
  auto* gallery = rtl::Create<demo::TGallery>(form);
  gallery->SetBounds(0, 0, 860, demo::kBoxTop - 8);
  gallery->SetParent(form);
  // The containers: each border style, then shadowed, focused and hot.
  struct TBox {
    const char* Name;
    int Style;  // a border style, or -1 for the look and feel's
    editors::TcxLookAndFeelKind Kind;
    bool Shadow;
  };
  const TBox boxes[] = {
      {"none", editors::cbsNone, editors::lfUltraFlat, false},
      {"single", editors::cbsSingle, editors::lfUltraFlat, false},
      {"thick", editors::cbsThick, editors::lfUltraFlat, false},
      {"flat", editors::cbsFlat, editors::lfUltraFlat, false},
      {"3d", editors::cbs3D, editors::lfUltraFlat, false},
      {"ultraflat", -1, editors::lfUltraFlat, false},
      {"office11", -1, editors::lfOffice11, false},
      {"shadow", editors::cbsSingle, editors::lfUltraFlat, true},
      {"focused", editors::cbsSingle, editors::lfUltraFlat, false},
      {"hot", -1, editors::lfUltraFlat, false},
  };
  std::vector<editors::TcxContainer*> containers;
  for (int i = 0; i < int(std::size(boxes)); ++i) {
    auto* c = rtl::Create<editors::TcxContainer>(form);
    c->SetBounds(8 + i * demo::kBoxStep, demo::kBoxTop, demo::kBoxW, demo::kBoxH);
    editors::TcxContainerStyle* style = c->Style();
    if (boxes[i].Style >= 0) style->SetBorderStyle(editors::TcxContainerBorderStyle(boxes[i].Style));
    style->LookAndFeel()->SetKind(boxes[i].Kind);
    style->SetShadow(boxes[i].Shadow);
    c->SetParent(form);
    containers.push_back(c);
  }

  // The editors: three check boxes, a group box and a radio group.
  std::vector<editors::TcxCheckBox*> checks;
  const char* const checkCaptions[] = {"&Tiles", "&Grayed", "&Unchecked"};
  for (int i = 0; i < 3; ++i) {
    auto* c = rtl::Create<editors::TcxCheckBox>(form);
    c->SetCaption(checkCaptions[i]);
    c->SetBounds(8, demo::kEditorsTop + i * 24, 121, 21);
    c->Style()->SetBorderStyle(editors::ebsUltraFlat);
    c->Style()->SetHotTrack(false);
    c->Properties()->SetAllowGrayed(true);
    c->SetParent(form);
    checks.push_back(c);
  }
  checks[0]->SetChecked(true);
  checks[1]->SetState(editors::cbsGrayed);
  auto* groupBox = rtl::Create<editors::TcxCustomGroupBox>(form);
  groupBox->SetCaption("&Output");
  groupBox->SetBounds(150, demo::kEditorsTop, 200, 100);
  groupBox->Style()->SetBorderStyle(editors::ebsSingle);
  groupBox->SetParent(form);
  auto* inside = rtl::Create<gui::TButton>(form);
  inside->SetCaption("Inside");
  inside->SetBounds(20, 30, 80, 24);
  inside->SetParent(groupBox);
  auto* sideBox = rtl::Create<editors::TcxCustomGroupBox>(form);
  sideBox->SetCaption("Side");
  sideBox->SetAlignment(editors::alLeftCenter);
  sideBox->SetBounds(360, demo::kEditorsTop, 100, 100);
  sideBox->Style()->SetBorderStyle(editors::ebsSingle);
  sideBox->SetParent(form);
  auto* radio = rtl::Create<editors::TcxRadioGroup>(form);
  radio->SetCaption("&Format");
  radio->SetBounds(470, demo::kEditorsTop, 200, 100);
  for (const char* item : {"JPG", "PNG", "RAW", "TIFF"})
    radio->Properties()->Items()->Add()->SetCaption(item);
  radio->Properties()->SetColumns(2);
  radio->SetParent(form);
  radio->SetItemIndex(1);

  form->Show();
  for (int i = 0; i < 20; ++i) gui::Application->ProcessMessages();
  containers[8]->SetFocus();
  win::RedrawWindow(form->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
  for (int i = 0; i < 20; ++i) gui::Application->ProcessMessages();

  auto* timer = rtl::Create<gui::TTimer>(form);
  struct TQuit : rtl::TObject {
    void Tick(rtl::TObject*) { gui::Application->Terminate(); }
  } quit;
  // Ends a demo its test left running (the test ends it itself): long enough
  // for any test on any machine.
  timer->SetInterval(600000);
  timer->SetOnTimer(rtl::TNotifyEvent(&quit, &TQuit::Tick));
  bool announced = false;
  while (!gui::Application->Terminated()) {
    win::MSG m;
    if (!announced && !win::PeekMessageA(&m, nullptr, 0, 0, win::PM_NOREMOVE)) {
      announced = true;
      using namespace demo;
      const int standard = RowTop(0), ultra = RowTop(2), office = RowTop(3);
      At("standard-normal-left", gallery, kButtonX + kButtonStep, standard + 5);
      At("standard-normal-right", gallery, kButtonX + kButtonStep + kButtonW - 1, standard + 5);
      At("ultraflat-pressed-border", gallery, kButtonX + 3 * kButtonStep, ultra + 10);
      At("ultraflat-hot-face", gallery, kButtonX + 2 * kButtonStep + 3, ultra + 3);
      At("ultraflat-radio-ring", gallery, kRadioX, ultra + 4 + 6);
      At("ultraflat-radio-dot", gallery, kRadioX + 4 * kGlyphStep + 6, ultra + 4 + 6);
      At("office11-check-hot-face", gallery, kCheckX + kGlyphStep + 3, office + 4 + 3);
      // Page areas: the pattern's parity is the gallery's (the window's
      // device origin).
      const int px = kScrollX + 40, py = ultra + 34 + 2;
      At((px + py) % 2 == 0 ? "page-even" : "page-odd", gallery, px, py);
      At((px + 1 + py) % 2 == 0 ? "page-even" : "page-odd", gallery, px + 1, py);
      At("standard-thumb-right", gallery, kScrollX + 19 + 16, standard + 34 + 10);
      // Each container's outer ring, the ring inside it and its middle.
      for (size_t i = 0; i < containers.size(); ++i) {
        const std::string name = std::string("box-") + boxes[i].Name;
        At((name + "-ring0").c_str(), containers[i], 0, kBoxH / 2);
        At((name + "-ring1").c_str(), containers[i], 1, kBoxH / 2);
        At((name + "-inside").c_str(), containers[i], kBoxW / 2, kBoxH / 2);
      }
      // The shadow's band below the box, and its corner left to the form.
      At("box-shadow-band", containers[7], kBoxW / 2, kBoxH - 2);
      At("box-shadow-corner", containers[7], kBoxW - 2, 2);
      // The editors: the check boxes' glyph frames and middles, the group
      // box's line and caption, the radio group's buttons.
      for (size_t i = 0; i < checks.size(); ++i) {
        const gui::TRect g = checks[i]->ViewInfo()->CheckBoxRect;
        const std::string name = "check" + std::to_string(i);
        // The frame lies inside a band of the background one pixel wide.
        At((name + "-frame").c_str(), checks[i], g.left + 1, (g.top + g.bottom) / 2);
        At((name + "-inside").c_str(), checks[i], g.left + 3, g.top + 3);
      }
      const gui::TRect caption = groupBox->ViewInfo()->CaptionRect;
      At("group-line", groupBox, groupBox->Width() - 10, (caption.top + caption.bottom) / 2);
      At("group-left-line", groupBox, groupBox->ViewInfo()->InnerRect.left - 1, 60);
      At("group-inside", groupBox, groupBox->Width() / 2, 80);
      const gui::TRect side = sideBox->ViewInfo()->CaptionRect;
      std::printf("RECT side-caption %d %d %d %d\n", int(sideBox->ClientToScreen({side.left, side.top}).x),
                  int(sideBox->ClientToScreen({side.left, side.top}).y),
                  int(sideBox->ClientToScreen({side.right, side.bottom}).x),
                  int(sideBox->ClientToScreen({side.right, side.bottom}).y));
      for (int i = 0; i < radio->ButtonCount(); ++i) {
        const gui::TRect g = radio->RadioButton(i)->GlyphRect();
        const std::string name = "radio" + std::to_string(i);
        At((name + "-middle").c_str(), radio->RadioButton(i), (g.left + g.right) / 2, (g.top + g.bottom) / 2);
      }
      std::printf("READY\n");
      std::fflush(stdout);
    }
    gui::Application->HandleMessage();
  }
  editorUnits.Finalize();
  frameworkUnits.Finalize();
  rtlUnits.Finalize();
  return 0;
}
