// Text edit view data and view info painted without a control: the
// text-output flags by alignment, the text rectangle and its one-line
// minimum, the highlight colours, the text painted inside the frame, and
// the text-cut test for hints.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "editors/cxTextEdit.h"
#include "platform/rtl/Scope.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace textviewtest {

using namespace editors;

class TextEditViewDataTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Properties = rtl::Create<TcxTextEditProperties>(nullptr);
    Styles = rtl::Create<TcxContainerStyles>(nullptr, Properties->PropertiesClass()->StyleClassOf());
    ViewInfo = static_cast<TcxCustomTextEditViewInfo*>(Properties->PropertiesClass()->GetViewInfoClass()());
    Bitmap = new fdtest::TPixelBitmap(200, 40);
  }
  void TearDown() override {
    delete Bitmap;
    ViewInfo->Free();
    Styles->Free();
    Properties->Free();
    FoundationTest::TearDown();
  }
  TcxEditStyle* Style() { return static_cast<TcxEditStyle*>(Styles->NormalStyle()); }
  // Calculates for Bounds and takes Value as the display value; the view
  // data is handed to Use before it goes.
  template <class F>
  void Calculate(const TRect& Bounds, const rtl::Variant& Value, F Use, bool Focused = false) {
    auto* data = static_cast<TcxCustomTextEditViewData*>(Properties->CreateViewData(Style(), false));
    rtl::TFinally free([&] { data->Free(); });
    data->Focused = Focused;
    Use(data);
    data->Calculate(Bitmap->Canvas(), Bounds, {-1, -1}, 0, {}, ViewInfo, false);
    data->PrepareDrawValue(Bitmap->Canvas(), Value, ViewInfo);
  }
  void Calculate(const TRect& Bounds, const rtl::Variant& Value) {
    Calculate(Bounds, Value, [](TcxCustomTextEditViewData*) {});
  }
  // The bounding box of pixels in Colour inside R; empty when none.
  TRect InkBox(const TRect& R, win::COLORREF Colour) {
    TRect box{R.right, R.bottom, R.left, R.top};
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x)
        if (Bitmap->At(x, y) == Colour) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }

  TcxTextEditProperties* Properties = nullptr;
  TcxContainerStyles* Styles = nullptr;
  TcxCustomTextEditViewInfo* ViewInfo = nullptr;
  fdtest::TPixelBitmap* Bitmap = nullptr;
};

TEST_F(TextEditViewDataTest, DrawTextFlagsByAlignment) {
  constexpr TcxTextOutFlags kAlways = tfSingleLine | tfKeepTopInside | tfKeepLeftInside;
  const struct {
    gui::TAlignment Horz;
    TcxEditVertAlignment Vert;
    TcxTextOutFlags Flags;
  } kCases[] = {{gui::taLeftJustify, taTopJustify, tfLeft | tfTop},
                {gui::taRightJustify, taTopJustify, tfRight | tfTop},
                {gui::taCenter, taVCenter, tfCenterHorz | tfCenterVert},
                {gui::taLeftJustify, taBottomJustify, tfLeft | tfBottom}};
  for (const auto& c : kCases) {
    Properties->Alignment()->SetHorz(c.Horz);
    Properties->Alignment()->SetVert(c.Vert);
    Calculate({0, 0, 120, 21}, rtl::Variant(std::string("x")));
    EXPECT_EQ(ViewInfo->DrawTextFlags, c.Flags | kAlways) << int(c.Horz) << " " << int(c.Vert);
  }
  // End ellipsis with the paint option.
  Calculate({0, 0, 120, 21}, rtl::Variant(std::string("x")), [](TcxCustomTextEditViewData* d) { d->PaintOptions = 8; });
  EXPECT_TRUE(ViewInfo->DrawTextFlags & tfEndEllipsis);
}

// In a cell of automatic height (a grid's option) a text wider than the
// cell wraps; rows taller than the text rectangle start at its top.
TEST_F(TextEditViewDataTest, InACellOfAutomaticHeightALongTextWraps) {
  Properties->Alignment()->SetVert(taVCenter);
  const auto flagsFor = [&](const char* Text, const TRect& R) {
    const rtl::Variant v{std::string(Text)};
    const auto autoHeight = [](TcxCustomTextEditViewData* d) { d->PaintOptions = 2; };
    Calculate(R, v, autoHeight);  // the text is the view info's from here on
    Calculate(R, v, autoHeight);
    return ViewInfo->DrawTextFlags;
  };
  const char* kLong = "many words that cannot fit on one line of the cell";
  TcxTextOutFlags f = flagsFor("short", {0, 0, 120, 21});
  EXPECT_TRUE(f & tfSingleLine);
  EXPECT_FALSE(f & tfWordBreak);
  f = flagsFor(kLong, {0, 0, 60, 200});
  EXPECT_FALSE(f & tfSingleLine);
  EXPECT_TRUE(f & tfWordBreak);
  EXPECT_EQ(f & 0x30, tfCenterVert) << "the rows fit: centred";
  f = flagsFor(kLong, {0, 0, 60, 21});
  EXPECT_TRUE(f & tfWordBreak);
  EXPECT_EQ(f & 0x30, tfTop) << "taller than the cell: from its top";
}

TEST_F(TextEditViewDataTest, TextRectInsideClientAndOneLineHigh) {
  Calculate({0, 0, 120, 21}, rtl::Variant(std::string("abc")));
  const TRect& client = ViewInfo->ClientArea;
  EXPECT_EQ(ViewInfo->TextRect, (TRect{client.left + 1, client.top + 1, client.right - 1, client.bottom - 3}));
  // A text rectangle lower than one line grows to one, within the client.
  const rtl::Integer line = Bitmap->Canvas()->TextHeight("Zg");
  Calculate({0, 0, 120, 8}, rtl::Variant(std::string("abc")));
  EXPECT_EQ(ViewInfo->TextRect.bottom, ViewInfo->ClientArea.bottom);
  Calculate({0, 0, 120, line + 2}, rtl::Variant(std::string("abc")));
  EXPECT_EQ(ViewInfo->TextRect.bottom, std::min(ViewInfo->TextRect.top + line, ViewInfo->ClientArea.bottom));
  // The list modes move the text one pixel in.
  Properties->SetHideCursor(true);
  Calculate({0, 0, 120, 21}, rtl::Variant(std::string("abc")));
  EXPECT_EQ(ViewInfo->TextRect.left, ViewInfo->ClientArea.left + 2);
  EXPECT_EQ(ViewInfo->TextRect.top, ViewInfo->ClientArea.top + 2);
}

TEST_F(TextEditViewDataTest, HighlightColours) {
  const TColor kDefault = gui::clDefault;
  const struct {
    TColor StyleColor, SelText, SelBk;
    TColor WantText, WantBk;
  } kCases[] = {
      {gui::clWindow, kDefault, TColor(0x0000FF), TColor(0xFFFF00), TColor(0x0000FF)},
      {gui::clWindow, TColor(0x00FF00), TColor(0x0000FF), TColor(0x00FF00), TColor(0x0000FF)},
      {gui::clWindow, TColor(0x00FF00), kDefault, TColor(0x00FF00), TColor(0xFF00FF)},
      {gui::clWindow, kDefault, kDefault, gui::clHighlightText, gui::clHighlight},
      {gui::clHighlight, kDefault, kDefault, TColor(0xFFFFFF), TColor(0)},
  };
  for (const auto& c : kCases) {
    Style()->SetColor(c.StyleColor);
    Calculate({0, 0, 120, 21}, rtl::Variant(std::string("abcdef")), [&](TcxCustomTextEditViewData* d) {
      d->SelStart = 1;
      d->SelLength = 2;
      d->SelTextColor = c.SelText;
      d->SelBkColor = c.SelBk;
    });
    EXPECT_EQ(ViewInfo->SelTextColor, c.WantText);
    EXPECT_EQ(ViewInfo->SelBkColor, c.WantBk);
    EXPECT_EQ(ViewInfo->SelStart, 1);
    EXPECT_EQ(ViewInfo->SelLength, 2);
  }
}

TEST_F(TextEditViewDataTest, PaintsTextInsideTheFrame) {
  Style()->SetColor(TColor(0xF7DFD6));
  Style()->SetTextColor(TColor(0x000080));
  Style()->SetBorderStyle(ebsSingle);
  Properties->Alignment()->SetHorz(gui::taRightJustify);
  const TRect bounds{0, 0, 120, 21};
  Calculate(bounds, rtl::Variant(std::string("Wide")));
  ViewInfo->Paint(Bitmap->Canvas());
  const TRect ink = InkBox(bounds, 0x000080);
  ASSERT_LT(ink.left, ink.right) << "no text";
  EXPECT_GE(ink.left, ViewInfo->TextRect.left);
  EXPECT_LE(ink.right, ViewInfo->TextRect.right);
  EXPECT_GT(ink.left, 60) << "right-aligned";
  EXPECT_GE(ink.top, ViewInfo->TextRect.top);
  EXPECT_EQ(Bitmap->At(5, 10), 0xF7DFD6u);

  // The echo reaches the painted text; an empty text paints no rows.
  Properties->SetEchoMode(eemPassword);
  Calculate(bounds, rtl::Variant(std::string("Wide")));
  EXPECT_EQ(ViewInfo->Text, "****");
  Bitmap->Fill(fdtest::kSentinel);
  Calculate(bounds, rtl::Variant(std::string()));
  ViewInfo->Paint(Bitmap->Canvas());
  EXPECT_EQ(ViewInfo->TextOutData.RowCount, 0);
  EXPECT_GE(InkBox(bounds, 0x000080).left, InkBox(bounds, 0x000080).right);
}

TEST_F(TextEditViewDataTest, TextHintOnlyWhenCut) {
  const TRect bounds{0, 0, 60, 21};
  bool multiLine = true;
  std::string text;
  TRect textRect;
  Calculate(bounds, rtl::Variant(std::string("ab")));
  EXPECT_FALSE(ViewInfo->NeedsTextHint(Bitmap->Canvas(), {10, 8}, textRect, multiLine, text, TRect{}));
  Calculate(bounds, rtl::Variant(std::string("a rather long text for sixty pixels")));
  EXPECT_TRUE(ViewInfo->NeedsTextHint(Bitmap->Canvas(), {10, 8}, textRect, multiLine, text, TRect{}));
  EXPECT_FALSE(multiLine);
  EXPECT_EQ(text, "a rather long text for sixty pixels");
  EXPECT_EQ(textRect, ViewInfo->TextRect);
  // Outside the text area: no hint.
  EXPECT_FALSE(ViewInfo->NeedsTextHint(Bitmap->Canvas(), {100, 8}, textRect, multiLine, text, TRect{}));

  // A right-aligned or centred text is cut as a left-aligned one is, away
  // from the origin too, and within visible bounds of the whole editor.
  for (gui::TAlignment h : {gui::taRightJustify, gui::taCenter})
    for (const int dx : {0, 13}) {
      Properties->Alignment()->SetHorz(h);
      const TRect moved{dx, 0, dx + 60, 21};
      const TPoint p{dx + 30, 8};
      Calculate(moved, rtl::Variant(std::string("ab")));
      EXPECT_FALSE(ViewInfo->NeedsTextHint(Bitmap->Canvas(), p, textRect, multiLine, text, TRect{})) << int(h) << dx;
      EXPECT_FALSE(ViewInfo->NeedsTextHint(Bitmap->Canvas(), p, textRect, multiLine, text, moved)) << int(h) << dx;
      Calculate(moved, rtl::Variant(std::string("a rather long text for sixty pixels")));
      EXPECT_TRUE(ViewInfo->NeedsTextHint(Bitmap->Canvas(), p, textRect, multiLine, text, TRect{})) << int(h) << dx;
    }
}

// A view info moved as a grid moves a cell's: its text rectangle and rows
// go with the rest, and one that would pass the limits of int stays where
// it is, as the other rectangles do (it wrapped round).
TEST_F(TextEditViewDataTest, AViewInfoMovedPastTheLimitsOfIntStaysWhereItWas) {
  constexpr int kMin = std::numeric_limits<int>::min();
  Calculate({kMin + 8, kMin + 8, kMin + 128, kMin + 29}, rtl::Variant(std::string("abc")));
  ViewInfo->Paint(Bitmap->Canvas());  // lays out the rows
  const TRect text = ViewInfo->TextRect, content = ViewInfo->ContentRect;
  ASSERT_TRUE(ViewInfo->TextOutData.Calculated);
  ASSERT_FALSE(ViewInfo->TextOutData.Rows.empty());
  const auto rowsFollowTheirRect = [this](const TRect& before, int rowXBefore) {
    EXPECT_EQ(ViewInfo->TextOutData.Rows[0].X - rowXBefore, ViewInfo->TextOutData.TextRect.left - before.left);
  };
  for (const auto& [dx, dy] : {std::pair{-32768, -32768}, std::pair{5, 7}}) {
    const TRect outRect = ViewInfo->TextOutData.TextRect;
    const int rowX = ViewInfo->TextOutData.Rows[0].X;
    ViewInfo->MoveBy(dx, dy);
    rowsFollowTheirRect(outRect, rowX);
  }
  EXPECT_EQ(ViewInfo->TextRect, (TRect{text.left + 5, text.top + 7, text.right + 5, text.bottom + 7}));
  EXPECT_EQ(ViewInfo->ContentRect, (TRect{content.left + 5, content.top + 7, content.right + 5, content.bottom + 7}));
}

TEST_F(TextEditViewDataTest, ContentSizeOfText) {
  auto* data = static_cast<TcxCustomTextEditViewData*>(Properties->CreateViewData(Style(), false));
  rtl::TFinally free([&] { data->Free(); });
  const rtl::Integer line = Bitmap->Canvas()->TextHeight("Zg");
  const rtl::Integer width = Bitmap->Canvas()->TextWidth("hello world");
  win::SIZE free1 = data->GetContentSize(Bitmap->Canvas(), rtl::Variant(std::string("hello world")), -1, 0);
  EXPECT_EQ(free1.cx, width + 2);  // the text offsets left and right
  EXPECT_EQ(free1.cy, line + 4);   // and top and bottom
  // A given width wraps at word breaks.
  win::SIZE wrapped = data->GetContentSize(Bitmap->Canvas(), rtl::Variant(std::string("hello world")),
                                           Bitmap->Canvas()->TextWidth("hello") + 2, 0);
  EXPECT_EQ(wrapped.cy, 2 * line + 4);
  win::SIZE limited = data->GetContentSize(Bitmap->Canvas(), rtl::Variant(std::string("hello world")),
                                           Bitmap->Canvas()->TextWidth("hello") + 2, 1);
  EXPECT_EQ(limited.cy, line + 4);
}

// A text of any length is measured whole: rows past 30000 pixels down
// count as the others.
TEST_F(TextEditViewDataTest, ContentSizeOfALongText) {
  auto* data = static_cast<TcxCustomTextEditViewData*>(Properties->CreateViewData(Style(), false));
  rtl::TFinally free([&] { data->Free(); });
  TcxCanvas* canvas = Bitmap->Canvas();
  const rtl::Integer line = canvas->TextHeight("Zg");
  std::string rows;
  for (int i = 0; i < 4000; ++i) rows += "row\r\n";
  const win::SIZE tall = data->GetContentSize(canvas, rtl::Variant(rows), canvas->TextWidth("row") + 2, 0);
  EXPECT_EQ(tall.cy, 4000 * line + 4);
}

// An editor's size asked for a given width: the content wraps in the width
// the frame leaves it, up to the line limit.
TEST_F(TextEditViewDataTest, AnEditorsSizeInAGivenWidthWrapsItsText) {
  auto* data = static_cast<TcxCustomTextEditViewData*>(Properties->CreateViewData(Style(), false));
  rtl::TFinally free([&] { data->Free(); });
  TcxCanvas* canvas = Bitmap->Canvas();
  const rtl::Variant value(std::string("hello world again"));
  win::SIZE frame{0, 0}, minContent{0, 0};
  data->GetEditConstantPartSize(canvas, minContent, frame);
  const rtl::Integer line = canvas->TextHeight("Zg");
  TcxEditSizeProperties request;
  request.Width = frame.cx + canvas->TextWidth("hello") + 2;
  win::SIZE size{0, 0};
  data->GetEditSize(canvas, value, request, size);
  EXPECT_EQ(size.cx, request.Width);
  EXPECT_EQ(size.cy, frame.cy + 3 * line + 4);
  request.MaxLineCount = 2;
  data->GetEditSize(canvas, value, request, size);
  EXPECT_EQ(size.cy, frame.cy + 2 * line + 4);
  // No width given: one line as wide as the text.
  data->GetEditSize(canvas, value, TcxEditSizeProperties{}, size);
  EXPECT_EQ(size.cx, frame.cx + canvas->TextWidth("hello world again") + 2);
  EXPECT_EQ(size.cy, frame.cy + line + 4);
}

}  // namespace textviewtest
