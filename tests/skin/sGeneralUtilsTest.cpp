// The general utilities: words, INI text, numbers and rectangles, system
// settings, properties by name, paths and the start-up look-up; and the
// skin command message's numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/dialogs/Shell.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sSkinCommands.h"
#include "tests/skin/SkinTestSupport.h"
#include "support/ExternalTool.h"

namespace utilstest {

// Options of another maker's tree, one named inside another.
enum TTreeOption : uint8_t { toAutoScrollOnExpand, toAutoScroll, toAutoSort };
using TTreeOptions = rtl::Set<TTreeOption>;
const rtl::TTypeInfo* TypeInfoOf(TTreeOption) {
  static constexpr const char* kNames[] = {"toAutoScrollOnExpand", "toAutoScroll", "toAutoSort"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTreeOption", kNames);
  return &kInfo;
}

class TTestTreeLook : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTestTreeLook, rtl::TPersistent)
 public:
  TTreeOptions Options;
  TTreeOptions GetOptions() const { return Options; }
  void SetOptions(TTreeOptions V) { Options = V; }
};

}  // namespace utilstest

RTL_IMPLEMENT_CLASS_NAMED(utilstest::TTestTreeLook, "TTestTreeLook")

namespace {

using namespace skin;
using utilstest::TTestTreeLook;

constexpr rtl::TPropInfo kTreeLookProps[] = {
    rtl::Prop<&TTestTreeLook::GetOptions, &TTestTreeLook::SetOptions>("Options"),
};
const bool Registered = [] {
  rtl::RegisterProperties(TTestTreeLook::StaticClass(), kTreeLookProps);
  return true;
}();

TEST(GeneralUtils, Words) {
  const TCharSet semicolon = CharSetOf(";");
  EXPECT_TRUE(InCharSet(';', semicolon));
  EXPECT_FALSE(InCharSet('a', semicolon));
  EXPECT_TRUE(InCharSet('\xFF', CharSetOf("\xFF")));
  const std::string text = ";;a;;b;";
  EXPECT_EQ(CountWords(text, semicolon), 2);
  EXPECT_EQ(NthWordPos(2, text, semicolon), 6);
  EXPECT_EQ(NthWordPos(3, text, semicolon), 0);
  EXPECT_EQ(ExtractNthWord(1, text, semicolon), "a");
  EXPECT_EQ(ExtractNthWord(3, text, semicolon), "");
  EXPECT_EQ(ExtractNthWord(2, "one, two,three", CharSetOf(", ")), "two");
  EXPECT_EQ(CountWords("", semicolon), 0);
  EXPECT_EQ(RemoveChar("a-b--c", '-'), "abc");
  EXPECT_EQ(ReplaceAllText("aXbXXc", "X", "XX"), "aXXbXXXXc");  // replaced text is not searched again
  EXPECT_EQ(ReplaceAllText("Abab", "ab", "-"), "Ab-");            // case-sensitive
}

TEST(GeneralUtils, IniText) {
  auto lines = rtl::CreateOwned<rtl::TStringList>();
  lines->SetText("dropped=1\n[GLOBALINFO]\n; a comment\n\nVERSION=0x1F\nNAME=Skin=One\n[BUTTON\nBAD=12ab\n[EDIT]\nX=5");
  auto sections = rtl::CreateOwned<rtl::TStringList>();
  SplitIniSections(lines.get(), sections.get());
  ASSERT_EQ(sections->Count(), 2);
  EXPECT_EQ(sections->Strings(0), "GLOBALINFO");
  // "[BUTTON" does not end with "]": an ordinary line of the section.
  EXPECT_EQ(static_cast<rtl::TStringList*>(sections->Objects(0))->Count(), 4);
  EXPECT_EQ(ReadIniString(sections.get(), "GLOBALINFO", "-", "NAME"), "Skin=One");
  EXPECT_EQ(ReadIniString(sections.get(), "GLOBALINFO", "-", "MISSING"), "-");
  EXPECT_EQ(ReadIniString(sections.get(), "NOSECTION", "-", "NAME"), "-");
  EXPECT_EQ(ReadIniInteger(sections.get(), "GLOBALINFO", 7, "VERSION"), 31);
  EXPECT_EQ(ReadIniInteger(sections.get(), "GLOBALINFO", 7, "BAD"), 7);
  EXPECT_EQ(ReadIniInteger(sections.get(), "EDIT", 7, "X"), 5);
  EXPECT_EQ(ReadIniInteger(sections.get(), "EDIT", 7, "Y"), 7);
  // Splitting again frees the earlier sections (LeakSanitizer watches).
  SplitIniSections(lines.get(), sections.get());
  ClearIniSections(sections.get());
  EXPECT_EQ(sections->Count(), 0);
  // Split in place, the lines' own list becomes the sections; no list at
  // all reads as an empty one.
  SplitIniSections(lines.get(), lines.get());
  ASSERT_EQ(lines->Count(), 2);
  EXPECT_EQ(ReadIniInteger(lines.get(), "EDIT", 7, "X"), 5);
  ClearIniSections(lines.get());
  SplitIniSections(nullptr, sections.get());
  EXPECT_EQ(sections->Count(), 0);
  SplitIniSections(lines.get(), nullptr);
  EXPECT_EQ(ReadIniString(nullptr, "EDIT", "-", "X"), "-");
  EXPECT_EQ(ReadIniInteger(nullptr, "EDIT", 7, "X"), 7);
}

TEST(GeneralUtils, NumbersAndRectangles) {
  EXPECT_EQ(LimitToByte(-3), 0);
  EXPECT_EQ(LimitToByte(300), 255);
  EXPECT_EQ(LimitToByte(17), 17);
  EXPECT_TRUE(ValueBetween(5, 10, 0));
  EXPECT_FALSE(ValueBetween(11, 10, 0));
  EXPECT_TRUE(ValueBetween(10, 10, 0));
  EXPECT_EQ(ChooseStr(true, "a", "b"), "a");
  EXPECT_EQ(ChooseInt(false, 1, 2), 2);
  EXPECT_EQ(LargerOf(-2, 3), 3);
  EXPECT_EQ(SmallerOf(-2, 3), -2);
  rtl::Integer a = 1, b = 2;
  ExchangeInt(a, b);
  EXPECT_EQ(a * 10 + b, 21);
  EXPECT_TRUE(RectsOverlap({0, 0, 10, 10}, {9, 9, 12, 12}));
  EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {10, 0, 12, 5}));
  EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {2, 2, 2, 8}));  // empty second rectangle
  EXPECT_EQ(ClampedRectWidth({5, 0, 2, 0}, false), -3);
  EXPECT_EQ(ClampedRectWidth({5, 0, 2, 0}, true), 0);
  EXPECT_EQ(ClampedRectHeight({0, 1, 0, 4}, true), 3);
  // Edges further apart than an integer reaches: the nearest size, not a
  // wrapped one.
  constexpr rtl::Integer kMin = std::numeric_limits<rtl::Integer>::min(), kMax = std::numeric_limits<rtl::Integer>::max();
  EXPECT_EQ(ClampedRectWidth({kMin, 0, kMax, 0}, false), kMax);
  EXPECT_EQ(ClampedRectWidth({kMax, 0, kMin, 0}, false), kMin);
  EXPECT_EQ(ClampedRectWidth({kMax, 0, kMin, 0}, true), 0);
  EXPECT_EQ(ClampedRectHeight({0, -2, 0, kMax}, true), kMax);
  rtl::TMessage m;
  MakeCommandMessage(SM_SKINCOMMAND, SkinCommandWParam(scGetColor), 7, m);
  EXPECT_EQ(m.Msg, 0xA100u);
  EXPECT_EQ(m.WParam, 21u << 16);
  EXPECT_EQ(m.LParam, 7);
  EXPECT_EQ(m.Result, 0);
  TParentBgInfo info;
  EXPECT_EQ(info.X, -99);
  EXPECT_EQ(info.Color, 0xFF00FF);
  EXPECT_FALSE(info.Ready);
  auto bmp = rtl::CreateOwned<gui::TBitmap>();
  MakeParentBgInfo(bmp.get(), 3, 4, info);
  EXPECT_EQ(info.Bmp, bmp.get());
  EXPECT_EQ(info.Y, 4);
  EXPECT_TRUE(info.Ready);
}

TEST(GeneralUtils, SystemSettings) {
  EXPECT_NE(GetCaptionFontHeight(), 0);
  win::HFONT font = CreateCaptionFont();
  EXPECT_NE(font, nullptr);
  win::DeleteObject(font);
  const bool before = GetMinimizeAnimation();
  SetMinimizeAnimation(!before);
  EXPECT_EQ(GetMinimizeAnimation(), !before);
  SetMinimizeAnimation(before);
  EXPECT_EQ(GetMinimizeAnimation(), before);
  // A 64-bit process: no WOW64, so the flag stays off.
  EXPECT_FALSE(IsWow64());
  EXPECT_FALSE(Wow64NoComposition);
}

TEST(GeneralUtils, PropertiesOfForeignObjectsByName) {
  auto label = rtl::TOwnedPtr<gui::TLabel>(rtl::Create<gui::TLabel>(nullptr));
  EXPECT_TRUE(HasPublishedProp(label.get(), "Caption"));
  EXPECT_FALSE(HasPublishedProp(label.get(), "NoSuchThing"));
  EXPECT_EQ(GetObjectPropByName(label.get(), "Font"), label->Font());
  EXPECT_EQ(GetObjectPropByName(label.get(), "NoSuchThing"), nullptr);
  SetOrdPropByName(label.get(), "Tag", 42);
  EXPECT_EQ(GetOrdPropByName(label.get(), "Tag"), 42);
  EXPECT_EQ(GetOrdPropByName(label.get(), "NoSuchThing"), -1);
  SetOrdPropByName(label.get(), "NoSuchThing", 1);

  gui::TFont* font = label->Font();
  EXPECT_FALSE(SetPropContains(font, "Style", "fsBold"));
  EXPECT_FALSE(ChangeSetProp(font, "Style", "fsBold", true));  // always false
  EXPECT_TRUE(font->Style().Contains(gui::fsBold));
  ChangeSetProp(font, "Style", "fsItalic", true);
  EXPECT_TRUE(SetPropContains(font, "Style", "fsItalic"));
  EXPECT_FALSE(SetPropContains(font, "Style", "fsitalic"));
  ChangeSetProp(font, "Style", "fsBold", false);
  EXPECT_EQ(font->Style(), gui::TFontStyles{gui::fsItalic});
  ChangeSetProp(font, "Style", "fsItalic", false);
  EXPECT_TRUE(font->Style().Empty());
  EXPECT_FALSE(SetPropContains(font, "NoSuchSet", "fsBold"));

  // A property of another kind than asked for (a foreign control's
  // "FocusColor" may be text) reads as missing and is not written; nothing
  // raises.
  label->SetCaption("text");
  EXPECT_EQ(GetOrdPropByName(label.get(), "Caption"), -1);
  EXPECT_EQ(GetObjectPropByName(label.get(), "Tag"), nullptr);
  EXPECT_FALSE(SetPropContains(label.get(), "Tag", "fsBold"));
  SetOrdPropByName(label.get(), "Font", 5);
  EXPECT_EQ(GetObjectPropByName(label.get(), "Font"), label->Font());
  SetOrdPropByName(label.get(), "Caption", 5);
  EXPECT_FALSE(ChangeSetProp(label.get(), "Caption", "fsBold", true));
  EXPECT_FALSE(ChangeSetProp(label.get(), "Font", "fsBold", false));
  EXPECT_EQ(label->Caption(), "text");

  // Elements are whole names: one named inside another is neither taken
  // for it when included nor cut out of it when excluded.
  using namespace utilstest;
  auto look = rtl::CreateOwned<TTestTreeLook>();
  const struct {
    TTreeOptions Before;
    const char* Element;
    bool Include;
    TTreeOptions After;
  } cases[] = {
      {{toAutoScrollOnExpand}, "toAutoScroll", true, {toAutoScrollOnExpand, toAutoScroll}},
      {{toAutoScrollOnExpand, toAutoScroll}, "toAutoScroll", false, {toAutoScrollOnExpand}},
      {{toAutoScroll, toAutoScrollOnExpand}, "toAutoScrollOnExpand", false, {toAutoScroll}},
      {{toAutoScrollOnExpand, toAutoSort}, "toAutoScroll", false, {toAutoScrollOnExpand, toAutoSort}},
      {{toAutoSort}, "toAutoSort", false, {}},
      {{}, "toAutoSort", true, {toAutoSort}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Include ? "+" : "-") + c.Element);
    look->Options = c.Before;
    ChangeSetProp(look.get(), "Options", c.Element, c.Include);
    EXPECT_EQ(look->Options, c.After);
    EXPECT_EQ(SetPropContains(look.get(), "Options", c.Element), c.Include);
  }
}

TEST(GeneralUtils, PathsAndFiles) {
  EXPECT_EQ(PathWithSeparator(""), "");
  EXPECT_EQ(PathWithSeparator("/skins/"), "/skins/");
  EXPECT_EQ(PathWithSeparator("/skins"), "/skins/");
  EXPECT_EQ(PathWithSeparator("skins\\"), "skins/");
  EXPECT_EQ(PathWithSeparator("a"), "a/");
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "skin_tests"));

  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "b.txt", "x");
  testsupport::WriteFileBytes(dir / "a.txt", "x");
  rtl::TSearchRec found;
  ASSERT_EQ(BeginFileSearch(dir / "*.txt", 0, found), 0);
  EXPECT_EQ(found.Name, "a.txt");
  EXPECT_EQ(NextFileSearch(found), 0);
  EXPECT_EQ(found.Name, "b.txt");
  EXPECT_NE(NextFileSearch(found), 0);
  CloseFileSearch(found);
  // No icon for a file the shell has none for, nor for a missing one.
  EXPECT_EQ(GetFileIcon(dir / "a.txt", 0), nullptr);
  EXPECT_EQ(GetFileIcon(dir / "missing.exe", 0), nullptr);
  // The program file's icon comes from its icon resource.
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick", "-size 16x16 xc:red -size 32x32 xc:blue " + dir / "p.ico"));
  static const std::string ico = testsupport::ReadFileBytes(dir / "p.ico");
  const win::TEmbeddedResource icon[] = {{"ICO", "MAINICON", reinterpret_cast<const unsigned char*>(ico.data()), ico.size()}};
  win::RegisterEmbeddedResources(icon, 1);
  auto small = rtl::TOwnedPtr<gui::TIcon>(GetFileIcon(folder + "skin_tests", win::SHGFI_SMALLICON));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->Width(), 16);
}

TEST(SkinCommands, TheFixedNumberReplacesTheRegisteredOne) {
  const win::UINT registered = win::RegisterWindowMessageA("VA_RIZADIVO");
  EXPECT_NE(registered, SM_SKINCOMMAND);
  EXPECT_EQ(SkinCommandMessage, SM_SKINCOMMAND);
  EXPECT_EQ(SM_SKINCOMMAND, 0xA100u);
  // The command in the high word, the flag in the low word.
  const win::WPARAM on = SkinCommandWParam(scSetUpdating, 1), off = SkinCommandWParam(scSetUpdating, 2);
  EXPECT_EQ(SkinCommandOf(on), scSetUpdating);
  EXPECT_TRUE(SkinCommandFlag(on));
  EXPECT_FALSE(SkinCommandFlag(off));  // only 1 means on
  EXPECT_EQ(SkinCommandOf(SkinCommandWParam(scGetClientOffset)), 61);
  EXPECT_EQ(scLastCommand, 61);
  TacSectionInfo section;
  EXPECT_EQ(section.SectionIndex, -1);
}

// The pixels of the icon a message form shows.
std::vector<uint32_t> IconPixels(gui::TForm* Form) {
  std::vector<uint32_t> pixels;
  auto* image = Form ? static_cast<gui::TImage*>(Form->FindComponent("Image")) : nullptr;
  gui::TBitmap* bmp = image ? image->Picture()->Bitmap() : nullptr;
  if (!bmp) return pixels;
  for (int y = 0; y < bmp->Height(); ++y)
    for (int x = 0; x < bmp->Width(); ++x) pixels.push_back(bmp->Canvas()->Pixels(x, y));
  return pixels;
}

// The error box: the text, the caption "Error", the error icon (the one
// the framework's error form shows, not the warning's nor the
// information's) and one button, OK, which closes it.
TEST(GeneralUtils, ErrorMessageShowsTheTextWithTheErrorIconAndOneOkButton) {
  const auto formIcon = [](gui::TMsgDlgType Type) {
    rtl::TOwnedPtr<gui::TForm> form(gui::CreateMessageDialog("x", Type, {gui::mbOK}));
    return IconPixels(form.get());
  };
  const std::vector<uint32_t> error = formIcon(gui::mtError);
  ASSERT_FALSE(error.empty());
  EXPECT_NE(error, formIcon(gui::mtWarning));
  EXPECT_NE(error, formIcon(gui::mtInformation));
  struct TShown {
    std::string Caption, Text;
    std::vector<std::string> Buttons;
    std::vector<uint32_t> Icon;
  };
  std::vector<TShown> shown;
  win::display::Headless().SetShowHook([&](win::display::TSurfaceId Id, const std::string& Class, const std::string&) {
    if (Class != "TMessageForm") return;
    auto* form = static_cast<gui::TForm*>(gui::FindControl(reinterpret_cast<win::HWND>(Id)));
    if (!form) return;
    TShown s;
    s.Caption = form->Caption();
    if (auto* label = static_cast<gui::TLabel*>(form->FindComponent("Message"))) s.Text = label->Caption();
    for (rtl::Integer i = 0; i < form->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<gui::TButton*>(form->Components(i))) s.Buttons.push_back(b->Name());
    s.Icon = IconPixels(form);
    shown.push_back(s);
    win::display::Headless().InjectKey(win::VK_RETURN);
  });
  rtl::TFinally unhook([] { win::display::Headless().SetShowHook(nullptr); });
  for (const std::string text : {"The skin could not be loaded", ""}) {
    shown.clear();
    skin::ShowErrorMessage(text);
    ASSERT_EQ(shown.size(), 1u) << text;
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Text, text);
    EXPECT_EQ(shown[0].Buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(shown[0].Icon, error);
  }
}

// Records the forms closed; a closed form frees itself, after waiting in
// turn when Nested is set.
struct TCloseLog : rtl::TObject {
  int Closed = 0;
  win::DWORD Nested = 0;
  void Close(rtl::TObject*, gui::TCloseAction& Action) {
    ++Closed;
    if (Nested) skin::DelayWithMessages(Nested);
    Action = gui::caFree;
  }
};

// Waiting serves the queue at least once, even for no time, and keeps
// serving it until the time has passed; a message served meanwhile may
// free the form it was sent to, or wait in turn, and what it posts is
// served too.
TEST(GeneralUtils, DelayWithMessagesServesTheQueueUntilTheTimeHasPassed) {
  rtl::TOwnedPtr<TCloseLog> log(rtl::Create<TCloseLog>());
  const struct {
    win::DWORD Wait, Nested;
  } cases[] = {{0, 0}, {40, 0}, {0, 25}, {40, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Wait << " " << c.Nested);
    const win::DWORD wait = c.Wait;
    log->Nested = c.Nested;
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetOnClose(gui::TCloseEvent(log.get(), &TCloseLog::Close));
    form->Show();
    const rtl::TObjectWatch alive(form);
    const int closed = log->Closed;
    win::PostMessageA(form->Handle(), win::WM_CLOSE, 0, 0);
    const win::DWORD start = win::GetTickCount();
    skin::DelayWithMessages(wait);
    EXPECT_GE(win::GetTickCount() - start, std::max(wait, c.Nested));
    EXPECT_EQ(log->Closed, closed + 1);
    EXPECT_FALSE(alive.Alive());  // its release, posted by the close, was served as well
    if (alive.Alive()) form->Free();
  }
}

}  // namespace
