// The sweep of the foundation's canvas and painters at an offset: each
// drawing paints a rectangle at the origin of a bitmap, then the same
// rectangle at odd offsets of a larger bitmap whose rectangle holds the
// same pixels. Inside the rectangle the pixels must be the same, outside
// it nothing may change. Every painter class, every button state, every
// operation that draws into a rectangle; what it leaves out, or draws at
// other offsets only, has a row in kLeftOut with the reason.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/gdi/Gdi.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace fdtest {

// A parent whose every pixel tells where it lies, so that what it shows
// through a control painted at another place can be told apart.
class TSweepParent : public fwtest::TTestControl {
  RTL_DECLARE_CLASS(TSweepParent, fwtest::TTestControl)
 public:
  explicit TSweepParent(rtl::TComponent* AOwner) : fwtest::TTestControl(AOwner) {}

 protected:
  // Each pixel is set from its own place, red from x * 7 and green from y * 11, modulo 256. Both
  // factors are odd, so neither value repeats within 256 columns or rows, and the parent in
  // ParentBackground is only 100 by 60. A background shifted by even one pixel therefore shows a
  // different colour.
  void Paint() override {
    win::HDC dc = Canvas()->Handle();
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) win::SetPixel(dc, x, y, win::RGB(x * 7 & 0xFF, y * 11 & 0xFF, 0x80));
  }
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TSweepParent)

namespace {

using namespace editors;
using gui::TColor;
using gui::TPoint;
using gui::TRect;

// Before painting: inside the rectangle a pattern of its own coordinates,
// outside it another.
uint32_t Before(int X, int Y) {
  // Coordinates count from the rectangle's corner: (2, 3) gives red 0x28, green 0x34 and blue
  // 0x5A. The masks make the pattern repeat every 16 columns or rows. Red ends in the hex digit 8
  // at every X, so no pixel of this pattern can equal one of Outside, whose red is 0x20
  // throughout.
  return 0xFF000000u | uint32_t((X * 16 + 8) & 0xFF) << 16 | uint32_t((Y * 16 + 4) & 0xFF) << 8 | 0x5A;
}
// Takes coordinates of the whole bitmap, not of the rectangle, so that Sweep can work out again
// what a pixel held before the drawing without keeping a copy.
uint32_t Outside(int X, int Y) { return 0xFF200000u | uint32_t(X * 5 & 0xFF) << 8 | uint32_t(Y * 9 & 0xFF); }

// The cast holds only for a bitmap of 32 bits a pixel, so SetPixelFormat(pf32bit) must come before
// the first call. X and Y are not checked against the bitmap's size.
uint32_t& PixelAt(gui::TBitmap* Bmp, int X, int Y) { return reinterpret_cast<uint32_t*>(Bmp->ScanLine(Y))[X]; }

using TDraw = std::function<void(TcxCanvas* Canvas, const TRect& R)>;

// One case of the sweep. Draw runs twice for each offset, on a new canvas each time, so it must
// set every colour it needs itself and take every position from R.
struct TDrawing {
  // Printed in the report and also searched for the texts of kLeftOut, so changing a name can
  // change the offsets at which its drawing is swept.
  std::string Name;
  TDraw Draw;
  // Drawings that give no size of their own get 21 by 17. Text and the painters' drawings give
  // larger ones.
  win::SIZE Size{21, 17};
};

// The drawings the sweep leaves out or draws at other offsets only, by a
// text their names hold, and why; and the operations it does not reach.
struct TLeftOut {
  // Found anywhere in a drawing's name, with case counted, so one row can cover the same operation
  // for all painters, states and directions.
  const char* Names;
  const char* Why;
  // Replaces kOffsets for the drawings the row matches; the two lists are never joined.
  std::vector<win::POINT> OnlyAt;  // none: left out
};

// The offsets (8, 8) and (16, 0) are whole multiples of 8, so an 8 x 8 pattern anchored at the
// canvas origin meets the rectangle in the same phase as at (0, 0). They are even as well, which
// keeps the dots of the focus frame in step. The last three rows hold texts that no drawing's name
// contains: they only record what is not swept.
const TLeftOut kLeftOut[] = {
    {"FillArea with a bitmap", "tiles on a grid anchored at the canvas origin by design, so that separately "
                               "filled rectangles line up",
     {{8, 8}, {16, 0}}},
    {"PaintScrollBarPart 4", "a page area is filled with an 8 x 8 pattern brush, anchored at the canvas origin as "
                             "brushes are, so that the areas on both sides of the thumb line up",
     {{8, 8}, {16, 0}}},
    {"PaintScrollBarPart 5", "the same as the page area before the thumb", {{8, 8}, {16, 0}}},
    {"DrawFocusFrame", "the system's dotted frame, whose dots keep to the device's even and odd pixels",
     {{8, 8}, {16, 0}}},
    {"the themed painter with visual styles", "draws through the theme library, which this program does not load: "
                                              "swept as it draws without one, as the standard painter does",
     {}},
    {"TurnBitmap", "turns a whole bitmap", {}},
    {"CopyClipRegion, ApplyClipRegion", "change the clip only; swept through the fills drawn under them", {}},
};

// No coordinate here is a multiple of 8, so a drawing that anchors an 8 x 8 pattern at the canvas
// origin comes out shifted both across and down. Odd and even values are mixed between the two
// axes.
const std::vector<win::POINT> kOffsets = {{3, 2}, {1, 5}, {6, 1}};

// The first row whose text occurs in Name decides. A row with no offsets gives an empty list, and
// Sweep then passes over the drawing without a word in its report.
std::vector<win::POINT> OffsetsOf(const std::string& Name) {
  for (const TLeftOut& row : kLeftOut)
    if (Name.find(row.Names) != std::string::npos) return row.OnlyAt;
  return kOffsets;
}

// A 32-bit bitmap whose rectangle R holds Before and the rest Outside, and
// the suite's canvas over it.
struct TTarget {
  // The rectangle's right and bottom edges are outside it. Before gets coordinates less R's
  // corner, so with R at (3, 2) the pixel (5, 5) holds Before(2, 3), just as pixel (2, 3) does
  // when R is at the origin. That is what makes the two bitmaps of Sweep comparable.
  TTarget(const TRect& R, int Width, int Height) {
    Bmp = rtl::Create<gui::TBitmap>();
    Bmp->SetPixelFormat(gui::pf32bit);
    Bmp->SetSize(Width, Height);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        PixelAt(Bmp, x, y) = x >= R.left && x < R.right && y >= R.top && y < R.bottom ? Before(x - R.left, y - R.top)
                                                                                      : Outside(x, y);
    Canvas = rtl::Create<TcxCanvas>(Bmp->Canvas());
  }
  // The canvas draws through the bitmap's own canvas, so it goes first, while that one still
  // exists.
  ~TTarget() {
    Canvas->Free();
    Bmp->Free();
  }
  // Both pointers are owned and freed by the destructor; a copy would free them a second time.
  TTarget(const TTarget&) = delete;
  TTarget& operator=(const TTarget&) = delete;
  gui::TBitmap* Bmp;
  TcxCanvas* Canvas;
};

// The cases that differ, one line each.
std::string Sweep(const std::vector<TDrawing>& Drawings) {
  // Stays empty when every drawing matches at all of its offsets, which is what the tests compare
  // with. Otherwise one failure lists every case that differs, instead of stopping at the first.
  std::ostringstream faults;
  for (const TDrawing& d : Drawings)
    for (const win::POINT& at : OffsetsOf(d.Name)) {
      const int w = d.Size.cx, h = d.Size.cy;
      const TRect origin{0, 0, w, h}, moved{at.x, at.y, at.x + w, at.y + h};
      // Both bitmaps leave 5 columns to the right and 4 rows below the rectangle. At (3, 2) a 21
      // by 17 drawing gets bitmaps of 26 by 21 and 29 by 23. Only the second has room to the left
      // and above, so paint that spills that way is cut off in the first and counted in the
      // second. New targets for each offset keep brushes, pens and clips of one case out of the
      // next.
      TTarget first(origin, w + 5, h + 4), second(moved, at.x + w + 5, at.y + h + 4);
      d.Draw(first.Canvas, origin);
      d.Draw(second.Canvas, moved);
      // The first number counts pixels of the rectangle that differ between the two bitmaps, the
      // second those around it that no longer hold Outside, in both bitmaps together.
      int inside = 0, outside = 0;
      // Only the colour: the framework's drawing leaves the alpha byte as
      // its own.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          inside += (PixelAt(first.Bmp, x, y) & 0xFFFFFF) != (PixelAt(second.Bmp, at.x + x, at.y + y) & 0xFFFFFF);
      // Each bitmap is held against Outside by itself. A line drawn one pixel too far to the right
      // would be the same in both, and comparing them with each other would miss it.
      for (const TTarget* t : {&first, &second}) {
        const TRect& r = t == &first ? origin : moved;
        for (int y = 0; y < t->Bmp->Height(); ++y)
          for (int x = 0; x < t->Bmp->Width(); ++x)
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
              outside += (PixelAt(t->Bmp, x, y) & 0xFFFFFF) != (Outside(x, y) & 0xFFFFFF);
      }
      if (inside != 0 || outside != 0)
        faults << d.Name << " at (" << at.x << ", " << at.y << "): " << inside << " pixels differ, " << outside
               << " changed outside the rectangle\n";
    }
  return faults.str();
}

// Takes D off every side, so both measures shrink by twice D: 36 by 22 with D of 2 becomes 32 by
// 18. Nothing guards against a rectangle smaller than that.
TRect Inset(const TRect& R, int D) { return {R.left + D, R.top + D, R.right - D, R.bottom - D}; }

// An expander's square box in R, 11 pixels as the painters make them.
TRect Box(const TRect& R) { return {R.left + 3, R.top + 3, R.left + 14, R.top + 14}; }

// The bounds of a header or caption cell in R: a hot Office11 cell's
// underline reaches a column left of them and a row below them.
TRect Cell(const TRect& R) { return {R.left + 1, R.top, R.right, R.bottom - 1}; }

class PaintAtOffsetSweep : public fdtest::DistinctColoursTest {};

// ------------------------------------------------------------------ canvas

TEST_F(PaintAtOffsetSweep, Canvas) {
  std::vector<TDrawing> d;
  // Leaves Size out, so these drawings use the default 21 by 17; those that need more room push to
  // the list directly.
  const auto add = [&](std::string Name, TDraw Draw) { d.push_back({std::move(Name), std::move(Draw)}); };
  add("FillArea with the brush", [](TcxCanvas* C, const TRect& R) {
    C->SetBrushColor(TColor(0x3080C0));
    C->FillArea(R);
  });
  // The drawings keep only the bare pointer and run inside Sweep at the end of the test, so the
  // owner has to live in the test's own scope. The 8 by 8 size is what the offsets of the matching
  // row in kLeftOut rely on.
  auto tile = rtl::CreateOwned<gui::TBitmap>();
  tile->SetPixelFormat(gui::pf32bit);
  tile->SetSize(8, 8);
  // Red grows with x and blue with y, up to 210, so all 64 pixels differ and a tile that starts at
  // the wrong pixel shows.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) PixelAt(tile.get(), x, y) = 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 30);
  gui::TBitmap* pattern = tile.get();
  add("FillArea with a bitmap", [pattern](TcxCanvas* C, const TRect& R) { C->FillArea(R, pattern); });
  for (int width : {1, 3})
    add("FrameSides of width " + std::to_string(width), [width](TcxCanvas* C, const TRect& R) {
      // The right side is left out, so the top and bottom lines end there without a side to meet,
      // while at the left they form corners.
      C->FrameSides(R, TColor(0x0000C0), width, {bLeft, bTop, bBottom});
    });
  add("FillFramedArea", [](TcxCanvas* C, const TRect& R) {
    TcxViewParams params;
    params.Color = TColor(0x20E020);
    C->FillFramedArea(R, params, cxBordersAll, TColor(0xC00000), 2);
  });
  add("DrawBorderSides", [](TcxCanvas* C, const TRect& R) {
    C->DrawBorderSides(R, TColor(0x0000FF), TColor(0xFF0000), cxBordersAll, 2);
  });
  for (bool sunken : {false, true})
    for (bool outer : {false, true})
      add(std::string("Draw3DEdge") + (sunken ? " sunken" : "") + (outer ? " outer" : ""),
          [sunken, outer](TcxCanvas* C, const TRect& R) { C->Draw3DEdge(R, sunken, outer); });
  // With the inset the frame lies one pixel within R. Its name matches a row of kLeftOut, so it is
  // drawn at (8, 8) and (16, 0) only.
  add("DrawFocusFrame", [](TcxCanvas* C, const TRect& R) { C->DrawFocusFrame(Inset(R, 1)); });
  // Eight drawings, each pushed with a 32 by 40 rectangle that leaves height for the word-broken
  // text. The flags go into the name as a number, which tells the cases apart in the report.
  for (bool enabled : {true, false})
    for (TcxDrawTextFlags flags : {dtfAlignLeft | dtfAlignTop | dtfSingleLine,
                                   dtfAlignRight | dtfAlignBottom | dtfSingleLine,
                                   dtfAlignHCenter | dtfAlignVCenter | dtfWordBreak,
                                   dtfAlignLeft | dtfSingleLine | dtfEndEllipsis | dtfShowPrefix})
      d.push_back({"DrawTextInRect flags " + std::to_string(flags) + (enabled ? "" : " disabled"),
                   [flags, enabled](TcxCanvas* C, const TRect& R) { C->DrawTextInRect("W&g Wg", R, flags, enabled); },
                   {32, 40}});
  // The result depends on the pixels already there. It can be compared because Before gives the
  // rectangle the same content in both bitmaps.
  add("InvertArea", [](TcxCanvas* C, const TRect& R) { C->InvertArea(Inset(R, 2)); });
  add("Polygon and Polyline", [](TcxCanvas* C, const TRect& R) {
    C->Brush()->SetColor(TColor(0x808000));
    C->Pen()->SetColor(TColor(0x000080));
    // Every point hangs on an edge of R, so the shapes move with it. In 21 by 17 at the origin the
    // triangle is (1, 2), (18, 5), (6, 15) and the line below runs (0, 16), (8, 0), (20, 13), all
    // within the rectangle.
    const TPoint triangle[3] = {{R.left + 1, R.top + 2}, {R.right - 3, R.top + 5}, {R.left + 6, R.bottom - 2}};
    C->Polygon(triangle, 2);
    const TPoint line[3] = {{R.left, R.bottom - 1}, {R.left + 8, R.top}, {R.right - 1, R.bottom - 4}};
    C->Polyline(line, 2);
    C->MoveTo(R.left + 2, R.top + 1);
    C->LineTo(R.right - 2, R.bottom - 3);
    C->SetPixel(R.left + 4, R.top + 3, TColor(0x00FFFF));
  });
  add("ExcludeFromClip and IntersectWithClip", [](TcxCanvas* C, const TRect& R) {
    // The saved state includes the clip, so the restore at the end lifts both clip changes from
    // the context again.
    const int saved = win::SaveDC(C->Handle());
    // At the origin the clip becomes (1, 1) to (20, 16), 285 pixels, and the exclusion takes a 4
    // by 6 hole out of it. The fill of all of R then colours 261 pixels and must leave the edge
    // and the hole as they were. A clip placed without the offset would show up in the comparison.
    C->IntersectWithClip(Inset(R, 1));
    C->ExcludeFromClip({R.left + 3, R.top + 3, R.left + 7, R.top + 9});
    C->SetBrushColor(TColor(0x4040F0));
    C->FillArea(R);
    win::RestoreDC(C->Handle(), saved);
  });
  add("CopyArea and DrawGraphic", [pattern](TcxCanvas* C, const TRect& R) {
    // Source and destination are both 8 by 6, so nothing is stretched. The whole tile drawn next
    // ends at (18, 16) from R's corner, still inside 21 by 17.
    C->CopyArea({R.left + 1, R.top + 1, R.left + 9, R.top + 7}, pattern->Canvas(), {0, 0, 8, 6});
    C->DrawGraphic(R.left + 10, R.top + 8, pattern);
  });
  EXPECT_EQ(Sweep(d), "");
}

// A control's parent painted under it: the control stands where the
// parent's point under the rectangle's corner is the same at every offset.
TEST_F(PaintAtOffsetSweep, ParentBackground) {
  gui::TForm* form = NewForm("ParentSweep");
  auto* parent = rtl::Create<fdtest::TSweepParent>(form);
  parent->SetBoundsRect({10, 10, 110, 70});
  parent->SetParent(form);
  // Overlaps the spot of the parent that the drawings show, so that painting with siblings has
  // something to add to the parent's own pattern.
  NewControl(parent, "Sibling", {15, 10, 30, 25})->SetColor(gui::clBlue);
  fwtest::TTestControl* target = NewControl(parent, "Target", {0, 0, 40, 30});
  form->Show();
  Settle();
  // R's corner falls on the parent's point (20, 12) whatever the offset: for (3, 2) the control
  // moves to (17, 10), and 17 + 3 and 10 + 2 give that point again. The 40 by 30 control holds the
  // rectangle at every offset, the widest reach being 27 columns and 22 rows.
  const auto place = [target](const TRect& R) { target->SetBounds(20 - R.left, 12 - R.top, 40, 30); };
  std::vector<TDrawing> d;
  for (bool siblings : {false, true})
    d.push_back({std::string("PaintParentInto") + (siblings ? " with siblings" : ""),
                 [target, place, siblings](TcxCanvas* C, const TRect& R) {
                   // The move must come before the painting, because what of the parent lies under
                   // R follows from where the control stands at that moment.
                   place(R);
                   PaintParentInto(target, C, R, siblings);
                 }});
  d.push_back({"DrawParentBackground", [target, place](TcxCanvas* C, const TRect& R) {
                 place(R);
                 DrawParentBackground(target, C, R);
               }});
  // The drawings hold the bare pointer to the target, so the sweep has to be over before the form
  // is freed.
  EXPECT_EQ(Sweep(d), "");
  form->Free();
}

// ---------------------------------------------------------------- painters

std::vector<std::pair<const char*, TcxCustomLookAndFeelPainterClass>> Painters() {
  // The labels end the names of the drawings. The row of kLeftOut for the themed painter asks for
  // the words "with visual styles" too, which no name has, so that painter is swept like the
  // others.
  return {{"default", cxPainterClass<TcxCustomLookAndFeelPainter>()},
          {"standard", cxPainterClass<TcxStandardLookAndFeelPainter>()},
          {"flat", cxPainterClass<TcxFlatLookAndFeelPainter>()},
          {"ultra-flat", cxPainterClass<TcxUltraFlatLookAndFeelPainter>()},
          {"Office11", cxPainterClass<TcxOffice11LookAndFeelPainter>()},
          {"themed", cxPainterClass<TcxWinXPLookAndFeelPainter>()}};
}

// Names carry the enumerator's value, not its index in this list, so reordering the list leaves
// the report's numbers as they are.
const TcxPainterButtonState kStates[] = {pbsDefault, pbsNormal, pbsHot, pbsPressed, pbsDisabled};

TEST_F(PaintAtOffsetSweep, Painters) {
  std::vector<TDrawing> d;
  // One font serves all drawings with text. They hold the bare pointer, and the owner lives until
  // the sweep at the end of the test is done.
  auto font = rtl::CreateOwned<gui::TFont>();
  gui::TFont* f = font.get();
  for (const auto& painter : Painters()) {
    const TcxCustomLookAndFeelPainterClass P = painter.second;
    const std::string of = std::string(" of the ") + painter.first + " painter";
    // This helper refers to locals of the current pass and is used only within it. The drawings it
    // stores outlive the pass, so they must capture the painter, state and other loop values by
    // copy. The rectangle is 36 by 22 for all of them.
    const auto add = [&](std::string Name, TDraw Draw) { d.push_back({Name + of, std::move(Draw), {36, 22}}); };
    for (const TcxPainterButtonState s : kStates) {
      const std::string in = " in state " + std::to_string(int(s));
      for (const TcxPainterArrowDirection dir : {padUp, padDown, padLeft, padRight}) {
        const std::string to = in + " to " + std::to_string(int(dir));
        add("FillArrow" + to, [P, dir](TcxCanvas* C, const TRect& R) { P->FillArrow(C, R, dir, TColor(0x0000C0)); });
        for (bool framed : {false, true})
          add("DrawArrowInRect" + to + (framed ? " framed" : ""),
              [P, s, dir, framed](TcxCanvas* C, const TRect& R) { P->DrawArrowInRect(C, R, s, dir, framed); });
        add("DrawButtonSymbol" + to, [P, s, dir](TcxCanvas* C, const TRect& R) { P->DrawButtonSymbol(C, R, s, dir); });
      }
      add("FillButtonFace" + in, [P, s](TcxCanvas* C, const TRect& R) { P->FillButtonFace(C, R, s); });
      add("PaintButton" + in, [P, s](TcxCanvas* C, const TRect& R) { P->PaintButton(C, R, "Wg", s); });
      add("PaintButton without border" + in,
          [P, s](TcxCanvas* C, const TRect& R) { P->PaintButton(C, R, "&Ab", s, false, TColor(0x60A0E0)); });
      // In a group of three, the indexes give the first button, one with neighbours on both sides,
      // and the last.
      for (int index : {0, 1, 2})
        add("PaintGroupButton " + std::to_string(index) + in, [P, s, index](TcxCanvas* C, const TRect& R) {
          P->PaintGroupButton(C, R, s, 3, index, TColor(0x303030));
        });
      add("PaintButtonEdge" + in, [P, s](TcxCanvas* C, const TRect& R) { P->PaintButtonEdge(C, R, s); });
      for (bool expanded : {false, true})
        add("PaintGroupExpander" + in + (expanded ? " expanded" : ""),
            [P, s, expanded](TcxCanvas* C, const TRect& R) { P->PaintGroupExpander(C, R, expanded, s); });
      for (bool checked : {false, true}) {
        const std::string ch = checked ? " checked" : "";
        add("PaintCheckGlyph" + in + ch,
            [P, s, checked](TcxCanvas* C, const TRect& R) { P->PaintCheckGlyph(C, R, s, checked, TColor(0x101080)); });
        add("PaintCheckBox" + in + ch, [P, s, checked](TcxCanvas* C, const TRect& R) {
          P->PaintCheckBox(C, Inset(R, 2), s, checked);
        });
        // The radio button is given a point instead of a rectangle and chooses its own size.
        // Whatever reaches beyond R from there is counted as a change outside.
        for (bool focused : {false, true})
          add("PaintRadioButton" + in + ch + (focused ? " focused" : ""),
              [P, s, checked, focused](TcxCanvas* C, const TRect& R) {
                P->PaintRadioButton(C, R.left + 2, R.top + 1, s, checked, focused, TColor(0xE0E0A0));
              });
        add("PaintFilterActivateButton" + in + ch, [P, s, checked](TcxCanvas* C, const TRect& R) {
          P->PaintFilterActivateButton(C, R, s, checked);
        });
        add("PaintFilterDropDownButton" + in + ch, [P, s, checked](TcxCanvas* C, const TRect& R) {
          P->PaintFilterDropDownButton(C, R, s, checked);
        });
      }
      add("PaintCheckFrame" + in, [P, s](TcxCanvas* C, const TRect& R) { P->PaintCheckFrame(C, R, s); });
      add("PaintFilterCloseButton" + in, [P, s](TcxCanvas* C, const TRect& R) { P->PaintFilterCloseButton(C, R, s); });
      add("PaintToolButton" + in, [P, s](TcxCanvas* C, const TRect& R) { P->PaintToolButton(C, R, s); });
      // The part's number comes straight after the operation's name because kLeftOut finds the
      // page areas by that text. Changing the name or the values of the enumeration would send
      // them back to kOffsets, where their pattern differs.
      for (bool horizontal : {false, true})
        for (const TcxScrollBarPart part : {sbpLineUp, sbpLineDown, sbpThumb, sbpPageUp, sbpPageDown})
          add("PaintScrollBarPart " + std::to_string(int(part)) + (horizontal ? " across" : " down") + in,
              [P, s, horizontal, part](TcxCanvas* C, const TRect& R) {
                P->PaintScrollBarPart(C, horizontal, R, part, s);
              });
      for (bool vertical : {false, true})
        add(std::string("PaintTab") + (vertical ? " upright" : "") + in, [P, s, vertical, f](TcxCanvas* C,
                                                                                            const TRect& R) {
          P->PaintTab(C, R, {bLeft, bTop, bRight}, "Wg", s, vertical, f, TColor(0x000080), TColor(0xC0E0C0), true);
        });
      // The cell's bounds are (1, 0) to (36, 21) and its text rectangle, taken from R itself, is
      // (2, 2) to (34, 20), so the text lies inside the cell. This drawing and the next two take
      // centred, right and bottom, and left and top alignment in turn, each with other neighbours.
      add("PaintHeader" + in, [P, s, f](TcxCanvas* C, const TRect& R) {
        P->PaintHeader(C, Cell(R), Inset(R, 2), {bLeft}, cxBordersAll, s, gui::taCenter, vaCenter, false, true, "Wg", f,
                       TColor(0x000080), TColor(0xC0C0E0), nullptr);
      });
      add("PaintHeaderInset" + in, [P, s, f](TcxCanvas* C, const TRect& R) {
        P->PaintHeaderInset(C, Cell(R), Inset(R, 2), {}, {bRight, bBottom}, s, gui::taRightJustify, vaBottom, true,
                            false, "Wg", f, TColor(0x008000), TColor(0xE0C0C0), nullptr);
      });
      add("PaintHeaderSection" + in, [P, s, f](TcxCanvas* C, const TRect& R) {
        P->PaintHeaderSection(C, Cell(R), Inset(R, 3), {bTop}, cxBordersAll, s, gui::taLeftJustify, vaTop, false, false,
                              "Wg", f, TColor(0x800000), TColor(0xC0C0C0));
      });
      add("PaintHeaderSectionBorder" + in,
          [P, s](TcxCanvas* C, const TRect& R) { P->PaintHeaderSectionBorder(C, R, cxBordersAll, s); });
      // The last argument is true in the hot state only; the other four states draw the cell with
      // it off.
      add("DrawCaptionCell" + in, [P, s, f](TcxCanvas* C, const TRect& R) {
        P->DrawCaptionCell(C, Cell(R), Inset(R, 2), s, gui::taCenter, vaCenter, false, true, "Wg", f, TColor(0x000080),
                           TColor(0xA0C0E0), nullptr, s == pbsHot);
      });
      add("DrawCross" + in,
          [P, s](TcxCanvas* C, const TRect& R) { P->DrawCross(C, Inset(R, 2), TColor(0x202020), s); });
      for (bool expanded : {false, true})
        add("DrawGroupChevrons" + in + (expanded ? " expanded" : ""),
            [P, s, expanded](TcxCanvas* C, const TRect& R) { P->DrawGroupChevrons(C, R, expanded, s); });
    }
    // From here on the drawings take no button state, so they stand outside the loop over the
    // states and are added once for each painter.
    add("DrawArrowGlyph", [P](TcxCanvas* C, const TRect& R) { P->DrawArrowGlyph(C, R, TColor(0x0000A0)); });
    add("PaintFrame", [P](TcxCanvas* C, const TRect& R) { P->PaintFrame(C, R); });
    for (bool emphasised : {false, true})
      for (bool highlighted : {false, true})
        add(std::string("PaintGroupFrame") + (emphasised ? " emphasised" : "") + (highlighted ? " highlighted" : ""),
            [P, emphasised, highlighted](TcxCanvas* C, const TRect& R) {
              P->PaintGroupFrame(C, R, emphasised, highlighted);
            });
    for (bool expanded : {false, true}) {
      const std::string ex = expanded ? " expanded" : "";
      // The box is (3, 3) to (14, 14) from R's corner, which leaves room on all sides for anything
      // the painter draws around it.
      add("PaintTreeExpander" + ex, [P, expanded](TcxCanvas* C, const TRect& R) {
        P->PaintTreeExpander(C, Box(R), expanded, TColor(0x404040));
      });
      add("PaintExpandBox" + ex, [P, expanded](TcxCanvas* C, const TRect& R) {
        P->PaintExpandBox(C, Box(R), expanded, TColor(0x800080), TColor(0xF0F0F0));
      });
      // Called on the base class by name, not through the painter at hand, as DrawIndicatorGlyph
      // is further down.
      add("DrawExpandCross" + ex, [expanded](TcxCanvas* C, const TRect& R) {
        TcxCustomLookAndFeelPainter::DrawExpandCross(C, Box(R), expanded, TColor(0x008080));
      });
    }
    add("PaintHeaderBorder", [P](TcxCanvas* C, const TRect& R) { P->PaintHeaderBorder(C, R, {bRight}, cxBordersAll); });
    // Like InvertArea, this works on the pixels already there and needs the same content under
    // both rectangles.
    add("InvertPressedArea", [P](TcxCanvas* C, const TRect& R) { P->InvertPressedArea(C, R); });
    for (bool ascending : {false, true}) {
      add(std::string("PaintSortArrow") + (ascending ? " ascending" : ""),
          [P, ascending](TcxCanvas* C, const TRect& R) { P->PaintSortArrow(C, R, ascending); });
      add(std::string("DrawSortTriangle") + (ascending ? " ascending" : ""),
          [P, ascending](TcxCanvas* C, const TRect& R) {
            P->DrawSortTriangle(C, Inset(R, 4), TColor(0x404040), TColor(0xF0F0F0), ascending);
          });
    }
    add("PaintFooterCell", [P, f](TcxCanvas* C, const TRect& R) {
      P->PaintFooterCell(C, R, gui::taRightJustify, vaCenter, false, "Wg", f, TColor(0x000080), TColor(0xE0E0C0),
                         nullptr);
    });
    add("PaintFooterBorder", [P](TcxCanvas* C, const TRect& R) { P->PaintFooterBorder(C, R); });
    add("PaintFooterCellBorder", [P](TcxCanvas* C, const TRect& R) { P->PaintFooterCellBorder(C, R); });
    add("PaintFooterSeparator", [P](TcxCanvas* C, const TRect& R) { P->PaintFooterSeparator(C, R); });
    for (bool vertical : {false, true}) {
      add(std::string("PaintTabsRoot") + (vertical ? " upright" : ""),
          [P, vertical](TcxCanvas* C, const TRect& R) { P->PaintTabsRoot(C, R, {bLeft, bBottom}, vertical); });
      for (const TcxBorder side : {bLeft, bTop, bRight, bBottom})
        add("PaintTabBorder " + std::to_string(int(side)) + (vertical ? " upright" : ""),
            [P, vertical, side](TcxCanvas* C, const TRect& R) {
              P->PaintTabBorder(C, R, side, cxBordersAll, vertical);
            });
    }
    for (const TcxIndicatorKind kind : {ikNone, ikArrow, ikEdit, ikInsert, ikMultiDot, ikMultiArrow, ikFilter}) {
      const std::string k = " " + std::to_string(int(kind));
      add("PaintIndicatorHeader" + k,
          [P, kind](TcxCanvas* C, const TRect& R) { P->PaintIndicatorHeader(C, R, kind, TColor(0xC0C0C0), nullptr); });
      add("PaintIndicatorItem" + k,
          [P, kind](TcxCanvas* C, const TRect& R) { P->PaintIndicatorItem(C, R, kind, TColor(0xD0D0F0), nullptr); });
      add("DrawIndicatorGlyph" + k,
          [kind](TcxCanvas* C, const TRect& R) { TcxCustomLookAndFeelPainter::DrawIndicatorGlyph(C, R, kind); });
    }
    for (const TcxHeaderArrows arrows : {haNone, haLeft, haRight, haBoth}) {
      add("PaintMonthHeader with arrows " + std::to_string(int(arrows)), [P, arrows](TcxCanvas* C, const TRect& R) {
        TcxViewParams params;
        params.Color = TColor(0xE0C0A0);
        params.TextColor = TColor(0x000040);
        P->PaintMonthHeader(C, R, "Wg", {bRight}, params, arrows, 8, nullptr);
      });
      add("DrawMonthArrows " + std::to_string(int(arrows)), [P, arrows](TcxCanvas* C, const TRect& R) {
        P->DrawMonthArrows(C, R, arrows, 8, TColor(0x000000));
      });
    }
    add("PaintFrameRect", [P](TcxCanvas* C, const TRect& R) { P->PaintFrameRect(C, R); });
    // Across, the rectangle handed over is (2, 0) to (34, 22), and down it is (0, 2) to (36, 20).
    // Two pixels of growth at each end bring it back to R's edges and not past them.
    for (bool horizontal : {false, true})
      add(std::string("PaintSplitter") + (horizontal ? " across" : " down"), [P, horizontal](TcxCanvas* C,
                                                                                              const TRect& R) {
        TcxViewParams params;
        params.Color = TColor(0xB0B0E0);
        // It grows its rectangle at both ends along the splitter, by two
        // pixels at the most.
        P->PaintSplitter(C, horizontal ? TRect{R.left + 2, R.top, R.right - 2, R.bottom}
                                       : TRect{R.left, R.top + 2, R.right, R.bottom - 2},
                         horizontal, params);
      });
  }
  // The routines all painters share.
  for (const TcxPainterArrowDirection dir : {padUp, padDown, padLeft, padRight})
    d.push_back({"DrawPolygon of an arrow to " + std::to_string(int(dir)), [dir](TcxCanvas* C, const TRect& R) {
                   // The three points are filled in from the inset rectangle and must be there
                   // before the polygon is drawn. No size is given here, so the arrow is computed
                   // within (2, 2) to (19, 15) of a 21 by 17 rectangle.
                   TPoint p[3];
                   TcxCustomLookAndFeelPainter::CalcArrowPoints(Inset(R, 2), p, dir, true);
                   TcxCustomLookAndFeelPainter::DrawPolygon(C, p, TColor(0x206020));
                 }});
  // The flags are made from the alignments by the painter's own helper, so the text is placed by
  // the same rules as a caption with these settings.
  d.push_back({"DrawCaptionText", [f](TcxCanvas* C, const TRect& R) {
                 TcxCustomLookAndFeelPainter::DrawCaptionText(
                     C, R, "Wg", f, TColor(0x800000),
                     TcxCustomLookAndFeelPainter::CaptionTextFlags(gui::taCenter, vaCenter, false, true));
               }});
  // All painters are swept in one call, so a single failure names every painter, state and offset
  // that differs.
  EXPECT_EQ(Sweep(d), "");
}

}  // namespace
