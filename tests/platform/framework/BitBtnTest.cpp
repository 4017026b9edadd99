// The bitmap button: a standard kind's caption, role and glyph, the glyph
// placed by layout and margin, moved when pressed and embossed when
// disabled, a Close button closing its form and an OK one setting the
// form's modal result.
#include "FrameworkTestSupport.h"
#include "platform/framework/Buttons.h"
#include "platform/win/controls/Button.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Painting.h"

namespace fwtest {
namespace {

using namespace gui;

class BitBtnTest : public FrameworkTest {
 protected:
  TBitBtn* MakeButton(TForm* form, TBitBtnKind kind) {
    auto* b = rtl::Create<TBitBtn>(form);
    b->SetName("Btn");
    b->SetBounds(10, 10, 100, 30);
    b->SetParent(form);
    b->SetKind(kind);
    return b;
  }

  // The columns of the button's window where a colour shows, as [first, last].
  static std::pair<int, int> ColumnsOf(TBitBtn* b, win::COLORREF colour, int* count = nullptr) {
    win::UpdateWindow(b->Handle());
    win::HDC dc = win::GetDC(b->Handle());
    int first = -1, last = -1, n = 0;
    for (int x = 0; x < b->Width(); ++x)
      for (int y = 0; y < b->Height(); ++y)
        if (win::GetPixel(dc, x, y) == colour) {
          if (first < 0) first = x;
          last = x;
          ++n;
        }
    win::ReleaseDC(b->Handle(), dc);
    if (count) *count = n;
    return {first, last};
  }
  static std::pair<int, int> RowsOf(TBitBtn* b, win::COLORREF colour) {
    win::UpdateWindow(b->Handle());
    win::HDC dc = win::GetDC(b->Handle());
    int first = -1, last = -1;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x)
        if (win::GetPixel(dc, x, y) == colour) {
          if (first < 0) first = y;
          last = y;
        }
    win::ReleaseDC(b->Handle(), dc);
    return {first, last};
  }

  static constexpr win::COLORREF kGreen = win::RGB(0, 128, 0);
  static constexpr win::COLORREF kOlive = win::RGB(128, 128, 0);
};

TEST_F(BitBtnTest, AKindBringsItsCaptionRoleResultAndGlyph) {
  TForm* form = NewForm("Form");
  auto* b = rtl::Create<TBitBtn>(form);
  EXPECT_EQ(b->Kind(), bkCustom);
  EXPECT_TRUE(b->Glyph()->Empty());
  b->SetKind(bkOK);
  EXPECT_EQ(b->Caption(), "OK");
  EXPECT_EQ(b->ModalResult(), mrOk);
  EXPECT_TRUE(b->Default());
  EXPECT_FALSE(b->Cancel());
  EXPECT_EQ(b->Glyph()->Width(), 36);
  EXPECT_EQ(b->Glyph()->Height(), 18);
  EXPECT_EQ(b->NumGlyphs(), 2);
  EXPECT_FALSE(b->IsCustomCaption());
  b->SetKind(bkCancel);
  EXPECT_EQ(b->Caption(), "Cancel");
  EXPECT_EQ(b->ModalResult(), mrCancel);
  EXPECT_FALSE(b->Default());
  EXPECT_TRUE(b->Cancel());
  b->SetKind(bkNo);
  EXPECT_EQ(b->Caption(), "&No");
  EXPECT_EQ(b->ModalResult(), mrNo);
  // A caption of one's own is kept in a description; the kind stays.
  b->SetCaption("Nope");
  EXPECT_TRUE(b->IsCustomCaption());
  EXPECT_EQ(b->Kind(), bkNo);
  // A glyph of one's own makes the button custom.
  auto* bmp = rtl::Create<TBitmap>();
  bmp->SetWidth(32);
  bmp->SetHeight(16);
  b->SetGlyph(bmp);
  bmp->Free();
  EXPECT_EQ(b->Kind(), bkCustom);
  EXPECT_EQ(b->NumGlyphs(), 2);  // two square frames in the strip
  form->Free();
}

TEST_F(BitBtnTest, TheGlyphGoesWhereLayoutAndMarginSayAndMovesWhenPressed) {
  TForm* form = NewForm("Form");
  TBitBtn* b = MakeButton(form, bkOK);
  form->Show();
  Settle();
  ASSERT_TRUE(b->HandleAllocated());
  EXPECT_EQ(win::GetWindowLongA(b->Handle(), win::GWL_STYLE) & win::BS_TYPEMASK, win::BS_OWNERDRAW);
  // Centred with its caption, on the left of it; the olive key never shows.
  int n = 0;
  auto [first, last] = ColumnsOf(b, kGreen, &n);
  EXPECT_GT(n, 10);
  EXPECT_GT(first, 20);
  EXPECT_LT(last, 50);
  ColumnsOf(b, kOlive, &n);
  EXPECT_EQ(n, 0);
  // Margin: that far from the edge (inside the frame and the default outline).
  b->SetMargin(4);
  auto [mFirst, mLast] = ColumnsOf(b, kGreen);
  EXPECT_GE(mFirst, 4 + 3);
  EXPECT_LE(mFirst, 4 + 3 + 4);
  EXPECT_LT(mLast, 4 + 3 + 18);
  // On the right.
  b->SetLayout(blGlyphRight);
  auto [rFirst, rLast] = ColumnsOf(b, kGreen);
  EXPECT_GT(rFirst, 100 - 3 - 4 - 18 - 1);
  EXPECT_LE(rLast, 100 - 3 - 4);
  // Above the caption: the glyph's rows in the upper part.
  b->SetHeight(50);
  b->SetLayout(blGlyphTop);
  b->SetMargin(-1);
  auto [top, bottom] = RowsOf(b, kGreen);
  EXPECT_GT(top, 0);
  EXPECT_LT(bottom, 30);
  // Held down, everything moves a pixel right and down.
  b->SetLayout(blGlyphLeft);
  b->SetHeight(30);
  auto [upFirst, upLast] = ColumnsOf(b, kGreen);
  auto [upTop, upBottom] = RowsOf(b, kGreen);
  const win::POINT p = At(b, 50, 15);
  Display->InjectMouseMove(p.x, p.y);
  Display->InjectMouseDown(p.x, p.y);
  Settle();
  auto [downFirst, downLast] = ColumnsOf(b, kGreen);
  auto [downTop, downBottom] = RowsOf(b, kGreen);
  EXPECT_EQ(downFirst, upFirst + 1);
  EXPECT_EQ(downTop, upTop + 1);
  Display->InjectMouseUp(p.x, p.y);
  Settle();
  EXPECT_EQ(form->ModalResult(), mrOk);
  // Disabled, the second frame: no green, the shape in shadow.
  form->SetModalResult(mrNone);
  b->SetEnabled(false);
  ColumnsOf(b, kGreen, &n);
  EXPECT_EQ(n, 0);
  ColumnsOf(b, win::GetSysColor(win::COLOR_BTNSHADOW), &n);
  EXPECT_GT(n, 10);
  form->Free();
}

TEST_F(BitBtnTest, ACloseButtonClosesItsForm) {
  TForm* form = NewForm("Form");
  TBitBtn* b = MakeButton(form, bkClose);
  EXPECT_EQ(b->Caption(), "&Close");
  EXPECT_EQ(b->ModalResult(), mrNone);
  form->Show();
  Settle();
  ASSERT_TRUE(form->Visible());
  Click(b, 50, 15);
  EXPECT_FALSE(form->Visible());
  form->Free();
}

}  // namespace
}  // namespace fwtest
