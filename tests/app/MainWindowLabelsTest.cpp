// The main window's two editor labels (the input file's name, the output
// folder) on the headless display: the outer ring left to the window's
// region, the frame, the fill and the text one pixel in and centred; their
// part of the window's description read and written back to the same
// bytes; file names and paths shown as they are, "&" included.
#include <set>
#include <string>
#include <utility>

#include "WindowsFixture.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/Painting.h"

namespace apptest {
namespace {

class MainWindowLabelsTest : public WindowsTest {
 protected:
  void Shoot() {
    Settle();
    win::RedrawWindow(Main->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    FScreen = Display->ReadScreen();
  }
  uint32_t Pixel(gui::TControl* c, int x, int y) const {
    const win::POINT p = At(c, x, y);
    return FScreen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)] & 0xFFFFFF;
  }
  std::vector<uint32_t> FScreen;
};

// The object block of a component in a description's text.
std::string Block(const std::string& Text, const std::string& Name) {
  const size_t start = Text.find("object " + Name + ":");
  if (start == std::string::npos) return {};
  const size_t line = Text.rfind('\n', start) + 1;
  const std::string indent = Text.substr(line, start - line);
  const size_t end = Text.find("\n" + indent + "end", start);
  return end == std::string::npos ? std::string() : Text.substr(line, end + indent.size() + 4 - line);
}

TEST_F(MainWindowLabelsTest, BothLabelsAreFramedFilledAndTheirTextSitsOnePixelIn) {
  Main->cxLabel1->SetCaption("big.tif");
  Main->cxLabel2->SetCaption("/home/user/tiles/");
  Display->InjectMouseMove(5, 5);
  Shoot();
  for (editors::TcxLabel* label : {Main->cxLabel1, Main->cxLabel2}) {
    SCOPED_TRACE(label->Name());
    const int w = label->Width(), h = label->Height();
    ASSERT_EQ(w, 318);
    ASSERT_EQ(h, 21);
    // Ring 0 shows the form (the region cuts it), ring 1 is the frame.
    const uint32_t form = Pixel(Main, label->Left() - 1, label->Top());
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(Pixel(label, x, 0), form) << x;
      EXPECT_EQ(Pixel(label, x, h - 1), form) << x;
    }
    for (int x = 1; x < w - 1; ++x) {
      EXPECT_EQ(Pixel(label, x, 1), 0x000000u) << x;  // clWindowFrame
      EXPECT_EQ(Pixel(label, x, h - 2), 0x000000u) << x;
    }
    for (int y = 1; y < h - 1; ++y) {
      EXPECT_EQ(Pixel(label, 1, y), 0x000000u) << y;
      EXPECT_EQ(Pixel(label, w - 2, y), 0x000000u) << y;
    }
    // The fill RGB(214, 223, 247) but for the black ink, which starts in
    // from the client area (2) and stays clear of the frame.
    int left = w, top = h, bottom = -1;
    for (int y = 2; y < h - 2; ++y)
      for (int x = 2; x < w - 2; ++x) {
        const uint32_t p = Pixel(label, x, y);
        if (p == 0xD6DFF7u) continue;
        EXPECT_EQ(p, 0x000000u) << x << "," << y;
        left = std::min(left, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    ASSERT_GE(bottom, 0);
    EXPECT_GE(left, 3);
    // Centred vertically: as much room above the ink as below, within a
    // few pixels the descenders and accents take.
    EXPECT_NEAR(top - 2, (h - 3) - bottom, 3);
  }
}

// The pixels of ink, relative to the top left of what they cover.
using TInk = std::set<std::pair<int, int>>;

TInk Normalized(const std::vector<std::pair<int, int>>& Points) {
  int left = INT32_MAX, top = INT32_MAX;
  for (const auto& [x, y] : Points) left = std::min(left, x), top = std::min(top, y);
  TInk ink;
  for (const auto& [x, y] : Points) ink.insert({x - left, y - top});
  return ink;
}

// Text as DrawText draws it, every character shown, in Font.
TInk PlainInk(const std::string& Text, win::HFONT Font) {
  const win::HDC dc = win::CreateCompatibleDC(nullptr);
  const win::HBITMAP bitmap = win::CreateCompatibleBitmap(dc, 600, 40);
  const win::HGDIOBJ oldBitmap = win::SelectObject(dc, bitmap);
  const win::HGDIOBJ oldFont = win::SelectObject(dc, Font);
  win::RECT r{0, 0, 600, 40};
  win::HBRUSH white = win::CreateSolidBrush(0xFFFFFF);
  win::FillRect(dc, &r, white);
  win::DeleteObject(white);
  win::SetBkMode(dc, win::TRANSPARENT);
  win::SetTextColor(dc, 0);
  win::DrawText(dc, Text.c_str(), int(Text.size()), &r, win::DT_SINGLELINE | win::DT_NOPREFIX);
  std::vector<std::pair<int, int>> points;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 600; ++x)
      if ((win::GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) points.push_back({x, y});
  win::SelectObject(dc, oldFont);
  win::SelectObject(dc, oldBitmap);
  win::DeleteObject(bitmap);
  win::DeleteDC(dc);
  return Normalized(points);
}

TEST_F(MainWindowLabelsTest, FileNamesAndFoldersShowEveryAmpersand) {
  // An "&" is part of a name like any other character: none marks a key,
  // "&&" stays two, one at the end stays.
  const std::pair<const char*, const char*> cases[] = {
      {"Tom&Jerry.tif", "/home/user/Tom&Jerry/"},
      {"a&&b.tif", "/tmp/R&&D/"},
      {"end&", "/tmp/end&/"},
      {"Leerzeichen & 'Apostroph'.tif", "/tmp/Leerzeichen & 'Apostroph'/"},
  };
  for (const auto& [name, folder] : cases) {
    SCOPED_TRACE(name);
    Main->cxLabel1->SetCaption(name);
    Main->cxLabel2->SetCaption(folder);
    Shoot();
    for (editors::TcxLabel* label : {Main->cxLabel1, Main->cxLabel2}) {
      std::vector<std::pair<int, int>> points;
      for (int y = 2; y < label->Height() - 2; ++y)
        for (int x = 2; x < label->Width() - 2; ++x)
          if (Pixel(label, x, y) != 0xD6DFF7u) points.push_back({x, y});
      EXPECT_EQ(Normalized(points), PlainInk(label->Caption(), label->Style()->Font()->Handle()))
          << label->Name();
    }
  }
}

TEST_F(MainWindowLabelsTest, TheirDescriptionsWriteBackToTheSameBytes) {
  win::HRSRC res = win::FindResourceA(nullptr, "TForm1", win::RT_RCDATA);
  ASSERT_NE(res, nullptr);
  const std::string embedded(static_cast<const char*>(win::LockResource(win::LoadResource(nullptr, res))),
                             win::SizeofResource(nullptr, res));
  auto* s = rtl::Create<rtl::TMemoryStream>();
  s->WriteComponent(Main);
  const std::string written(static_cast<const char*>(s->Memory()), size_t(s->Size()));
  s->Free();
  const std::string source = rtl::ObjectBinaryToText(embedded), text = rtl::ObjectBinaryToText(written);
  for (const char* name : {"cxLabel1", "cxLabel2"}) {
    const std::string block = Block(source, name);
    ASSERT_FALSE(block.empty()) << name;
    EXPECT_EQ(Block(text, name), block);
  }
}

}  // namespace
}  // namespace apptest
