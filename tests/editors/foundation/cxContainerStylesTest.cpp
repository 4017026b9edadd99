// Container styles without a window: values falling back to the normal
// style and along chains of style controllers, defaults by state, cycles
// refused, one notification per real change and per batch, a freed
// controller handing its styles to the default one, "IsFontAssigned" read
// back, and a container's styles streamed out and back to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "editors/foundation/cxContainer.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace fdtest {

// A container that publishes its four styles, as the editors do.
class TStyledContainer : public editors::TcxContainer {
  RTL_DECLARE_CLASS(TStyledContainer, editors::TcxContainer)
 public:
  explicit TStyledContainer(rtl::TComponent* AOwner) : editors::TcxContainer(AOwner) {}
  editors::TcxContainerStyle* StyleNormal() const { return Styles()->NormalStyle(); }
  void SetStyleNormal(editors::TcxContainerStyle* Value) { Styles()->AssignNormalStyle(Value); }
  editors::TcxContainerStyle* StyleDisabled() const { return Styles()->DisabledStyle(); }
  void SetStyleDisabled(editors::TcxContainerStyle* Value) { Styles()->AssignDisabledStyle(Value); }
  editors::TcxContainerStyle* StyleFocused() const { return Styles()->FocusedStyle(); }
  void SetStyleFocused(editors::TcxContainerStyle* Value) { Styles()->AssignFocusedStyle(Value); }
  editors::TcxContainerStyle* StyleHot() const { return Styles()->HotStyle(); }
  void SetStyleHot(editors::TcxContainerStyle* Value) { Styles()->AssignHotStyle(Value); }
};

void RegisterStyledContainer() {
  static constexpr rtl::TPropInfo kProps[] = {
      rtl::Prop<&TStyledContainer::StyleNormal, &TStyledContainer::SetStyleNormal>("Style"),
      rtl::Prop<&TStyledContainer::StyleDisabled, &TStyledContainer::SetStyleDisabled>("StyleDisabled"),
      rtl::Prop<&TStyledContainer::StyleFocused, &TStyledContainer::SetStyleFocused>("StyleFocused"),
      rtl::Prop<&TStyledContainer::StyleHot, &TStyledContainer::SetStyleHot>("StyleHot"),
  };
  static bool done = false;
  if (done) return;
  done = true;
  rtl::RegisterProperties(TStyledContainer::StaticClass(), kProps);
  rtl::RegisterClass(&TStyledContainer::StaticClass());
}

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TStyledContainer)

namespace {

using namespace editors;
using fdtest::TStyledContainer;

struct TCounter : rtl::TObject {
  int Count = 0;
  void Changed(rtl::TObject*) { ++Count; }
};

class ContainerStylesTest : public fdtest::FoundationTest {
 protected:
  // The editors' start-up sets a default controller; each test starts
  // without one and puts it back.
  void SetUp() override {
    fdtest::FoundationTest::SetUp();
    FSavedDefault = GetDefaultContainerStyleController();
    SetDefaultContainerStyleController(nullptr);
  }
  void TearDown() override {
    SetDefaultContainerStyleController(FSavedDefault);
    fdtest::FoundationTest::TearDown();
  }
  TcxStyleController* FSavedDefault = nullptr;
  // A style set owned by nothing, as a painting routine holds one.
  rtl::TOwnedPtr<TcxContainerStyles> NewStyles() {
    return rtl::CreateOwned<TcxContainerStyles>(nullptr, &cxMakeStyle<TcxContainerStyle>);
  }
  rtl::TOwnedPtr<TcxStyleController> NewController() { return rtl::CreateOwned<TcxStyleController>(nullptr); }
};

TEST_F(ContainerStylesTest, StateStylesFallBackToTheNormalStyleAndTheirDefaults) {
  auto styles = NewStyles();
  TcxContainerStyle* normal = styles->NormalStyle();
  TcxContainerStyle* focused = styles->FocusedStyle();
  TcxContainerStyle* disabled = styles->DisabledStyle();
  // The root look and feel is ultra-flat.
  EXPECT_EQ(normal->BorderStyle(), cbsUltraFlat);
  EXPECT_EQ(normal->BorderColor(), gui::clWindowFrame);
  EXPECT_EQ(normal->Color(), gui::clBtnFace);  // no container owns it
  EXPECT_EQ(disabled->TextColor(), gui::clBtnShadow);
  EXPECT_EQ(disabled->BorderColor(), gui::clBtnShadow);
  normal->SetTextColor(gui::clRed);
  normal->SetBorderColor(gui::clBlue);
  EXPECT_EQ(focused->TextColor(), gui::clRed);
  EXPECT_EQ(focused->BorderColor(), gui::clBlue);
  EXPECT_EQ(disabled->TextColor(), gui::clBtnShadow);  // its own default, not the normal style's
  disabled->SetTextColor(gui::clGreen);
  EXPECT_EQ(disabled->TextColor(), gui::clGreen);

  // A hot-tracked focused style thickens the normal border, unless it
  // assigns its own; base-only values come from the normal style.
  const struct {
    TcxContainerBorderStyle Normal;
    bool HotTrack;
    TcxContainerBorderStyle Focused;
  } cases[] = {
      {cbsNone, true, cbsFlat},       {cbsSingle, true, cbsThick},          {cbsThick, true, cbsThick},
      {cbsFlat, true, cbs3D},         {cbs3D, true, cbs3D},                 {cbsUltraFlat, true, cbsUltraFlat},
      {cbsOffice11, true, cbsOffice11}, {cbsSingle, false, cbsSingle},    {cbsFlat, false, cbsFlat},
  };
  for (const auto& c : cases) {
    normal->SetBorderStyle(c.Normal);
    focused->SetHotTrack(c.HotTrack);  // kept by the normal style
    EXPECT_EQ(normal->HotTrack(), c.HotTrack);
    EXPECT_EQ(focused->BorderStyle(), c.Focused) << int(c.Normal) << " hot track " << c.HotTrack;
    EXPECT_EQ(disabled->BorderStyle(), c.Normal);
  }
  EXPECT_FALSE(focused->AssignedValues().Contains(csvHotTrack));
  focused->SetBorderStyle(cbsSingle);
  EXPECT_EQ(focused->BorderStyle(), cbsSingle);
}

TEST_F(ContainerStylesTest, ValuesAreLentAlongControllerChainsWithoutCycles) {
  auto a = NewController(), b = NewController();
  auto styles = NewStyles();
  TcxContainerStyle* normal = styles->NormalStyle();
  b->Style()->SetBorderColor(gui::clRed);
  b->Style()->SetTransparentBorder(false);
  b->Styles()->DisabledStyle()->SetTextColor(gui::clGreen);
  a->Style()->SetStyleController(b.get());
  normal->SetStyleController(a.get());
  EXPECT_EQ(normal->StyleController(), a.get());
  EXPECT_EQ(normal->BorderColor(), gui::clRed);
  EXPECT_TRUE(normal->IsValueDefined(csvBorderColor));
  EXPECT_EQ(styles->DisabledStyle()->TextColor(), gui::clGreen);
  // The controller's TransparentBorder never reaches its styles, and the
  // test for it says no even where it is assigned.
  EXPECT_TRUE(normal->TransparentBorder());
  EXPECT_FALSE(b->Style()->IsValueDefined(csvTransparentBorder));
  // A's own value wins over B's.
  a->Style()->SetBorderColor(gui::clBlue);
  EXPECT_EQ(normal->BorderColor(), gui::clBlue);
  // Linking B to A would close a cycle: refused, B keeps no controller.
  b->Style()->SetStyleController(a.get());
  EXPECT_EQ(b->Style()->StyleController(), nullptr);
  // So is a style linking to the controller that owns it.
  a->Style()->SetStyleController(a.get());
  EXPECT_EQ(a->Style()->StyleController(), b.get());
  // The chain's look and feel is the master of the linked style's.
  a->Style()->LookAndFeel()->SetKind(lfFlat);
  EXPECT_EQ(normal->LookAndFeel()->Kind(), lfFlat);
  EXPECT_EQ(normal->BorderStyle(), cbsFlat);
}

TEST_F(ContainerStylesTest, OneNotificationPerRealChangeAndPerBatch) {
  auto styles = NewStyles();
  TcxContainerStyle* normal = styles->NormalStyle();
  TCounter counter;
  styles->SetOnChanged(rtl::TNotifyEvent(&counter, &TCounter::Changed));
  normal->SetBorderColor(gui::clRed);
  normal->SetBorderColor(gui::clRed);
  EXPECT_EQ(counter.Count, 1);
  normal->BeginUpdate();
  normal->SetColor(gui::clYellow);
  normal->SetEdges({bLeft});
  normal->SetShadow(true);
  normal->SetTextColor(gui::clGreen);
  normal->SetBorderStyle(cbsThick);
  EXPECT_EQ(counter.Count, 1);
  normal->EndUpdate();
  EXPECT_EQ(counter.Count, 2);
  // A font assigned is one change too.
  auto font = rtl::CreateOwned<gui::TFont>();
  font->SetSize(14);
  normal->SetFont(font.get());
  EXPECT_EQ(counter.Count, 3);
  EXPECT_TRUE(normal->AssignedValues().Contains(csvFont));
  // A controller's change reaches its styles' owners.
  auto controller = NewController();
  normal->SetStyleController(controller.get());
  const int linked = counter.Count;
  controller->Style()->SetColor(gui::clAqua);
  EXPECT_EQ(counter.Count, linked + 1);
  EXPECT_EQ(styles->FocusedStyle()->Color(), gui::clYellow);  // the normal style's own colour
}

TEST_F(ContainerStylesTest, AFreedControllerHandsItsStylesToTheDefaultOne) {
  auto fallback = NewController();
  fallback->Style()->SetColor(gui::clTeal);
  SetDefaultContainerStyleController(fallback.get());
  auto styles = NewStyles();
  TcxContainerStyle* normal = styles->NormalStyle();
  // Linked to the default controller from the start, which reads as none.
  EXPECT_EQ(normal->StyleController(), nullptr);
  EXPECT_EQ(normal->StoredStyleController(), fallback.get());
  EXPECT_EQ(normal->Color(), gui::clTeal);
  const auto listens = [&](TcxContainerStyle* s) {
    const auto& l = fallback->Listeners();
    return std::find(l.begin(), l.end(), s) != l.end();
  };
  EXPECT_TRUE(listens(normal));
  // Another controller's styles link to the default one too.
  auto* controller = rtl::Create<TcxStyleController>(nullptr);
  EXPECT_TRUE(listens(controller->Style()));
  controller->Style()->SetColor(gui::clMaroon);
  normal->SetStyleController(controller);
  EXPECT_EQ(normal->Color(), gui::clMaroon);
  EXPECT_FALSE(listens(normal));
  controller->Free();
  EXPECT_EQ(normal->StyleController(), nullptr);
  EXPECT_EQ(normal->StoredStyleController(), fallback.get());
  EXPECT_EQ(normal->Color(), gui::clTeal);
  ASSERT_EQ(fallback->Listeners().size(), 1u);
  EXPECT_TRUE(listens(normal));
  EXPECT_EQ(normal->LookAndFeel()->Master(), fallback->Style()->LookAndFeel());
  // The default controller's own styles link to nothing.
  fallback->Style()->SetStyleController(controller);
  EXPECT_EQ(fallback->Style()->StoredStyleController(), nullptr);
  styles.reset();
  EXPECT_EQ(fallback->Listeners().size(), 0u);

  // The default controller itself freed: its styles link to none, and the
  // default is none from then on.
  auto* doomed = rtl::Create<TcxStyleController>(nullptr);
  doomed->Style()->SetColor(gui::clNavy);
  SetDefaultContainerStyleController(doomed);
  auto linked = NewStyles();
  ASSERT_EQ(linked->NormalStyle()->Color(), gui::clNavy);
  doomed->Free();
  EXPECT_EQ(GetDefaultContainerStyleController(), nullptr);
  EXPECT_EQ(linked->NormalStyle()->StoredStyleController(), nullptr);
  EXPECT_EQ(linked->NormalStyle()->Color(), gui::clBtnFace);
}

// Handlers may free what told them: a controller freed by its own
// OnStyleChanged, or a style set freed by another listener's handler, is
// neither read nor told again, whether the controller is changing or being
// destroyed. (A style set stands for a container here; sanitizers see the
// freed reads, and a freed style told again would call through a dead
// object.)
struct TFreer : rtl::TObject {
  rtl::TObject* Victim = nullptr;
  int Calls = 0;
  void Free(rtl::TObject*) {
    ++Calls;
    if (rtl::TObject* v = std::exchange(Victim, nullptr)) v->Free();
  }
};

TEST_F(ContainerStylesTest, HandlersMayFreeTheControllerOrAnotherListener) {
  {
    // The controller's own event frees it, and a controller whose style
    // follows another's font frees itself when that font changes.
    auto* source = rtl::Create<TcxStyleController>(nullptr);
    rtl::TFinally freeSource([&] { source->Free(); });
    source->Style()->Font()->SetSize(11);
    for (const bool fromFont : {false, true}) {
      auto* controller = rtl::Create<TcxStyleController>(nullptr);
      auto styles = NewStyles();
      styles->NormalStyle()->SetStyleController(controller);
      if (fromFont) controller->Style()->SetStyleController(source);
      TFreer freer;
      freer.Victim = controller;
      controller->SetOnStyleChanged(rtl::TNotifyEvent(&freer, &TFreer::Free));
      if (fromFont)
        source->Style()->Font()->SetSize(13);
      else
        controller->Style()->SetColor(gui::clRed);
      EXPECT_EQ(freer.Victim, nullptr) << fromFont;
      EXPECT_EQ(styles->NormalStyle()->StyleController(), nullptr) << fromFont;
    }
  }
  // The first listener's handler frees the second, while the controller
  // tells them of a change and while it is destroyed.
  for (const bool destroying : {false, true}) {
    auto* controller = rtl::Create<TcxStyleController>(nullptr);
    auto* first = rtl::Create<TcxContainerStyles>(nullptr, &cxMakeStyle<TcxContainerStyle>);
    auto* second = rtl::Create<TcxContainerStyles>(nullptr, &cxMakeStyle<TcxContainerStyle>);
    first->NormalStyle()->SetStyleController(controller);
    second->NormalStyle()->SetStyleController(controller);
    TFreer freer;
    freer.Victim = second;
    TCounter told;
    first->SetOnChanged(rtl::TNotifyEvent(&freer, &TFreer::Free));
    second->SetOnChanged(rtl::TNotifyEvent(&told, &TCounter::Changed));
    if (destroying) {
      controller->Free();
    } else {
      controller->Style()->SetColor(gui::clRed);
      EXPECT_EQ(controller->Listeners().size(), 1u);
      controller->Free();
    }
    EXPECT_EQ(freer.Victim, nullptr) << destroying;
    EXPECT_EQ(told.Count, 0) << destroying;
    EXPECT_EQ(first->NormalStyle()->StoredStyleController(), nullptr) << destroying;
    first->Free();
  }
}

// The container's own font goes to its style without counting as assigned
// there, and is kept; once the style assigns a font, the container's
// changes stay assigned.
TEST_F(ContainerStylesTest, TheContainersFontGoesToItsStyle) {
  auto c = rtl::CreateOwned<TStyledContainer>(nullptr);
  c->Font()->SetSize(14);
  EXPECT_EQ(c->Style()->Font()->Size(), 14);
  EXPECT_EQ(c->Font()->Size(), 14);
  EXPECT_FALSE(c->Style()->AssignedValues().Contains(csvFont));
  c->Style()->Font()->SetName("Courier New");
  EXPECT_TRUE(c->Style()->AssignedValues().Contains(csvFont));
  EXPECT_EQ(c->Font()->Name(), "Courier New");
  c->Font()->SetSize(9);
  EXPECT_TRUE(c->Style()->AssignedValues().Contains(csvFont));
  EXPECT_EQ(c->Style()->Font()->Size(), 9);
}

class ContainerStreamingTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    fdtest::FoundationTest::SetUp();
    fdtest::RegisterStyledContainer();
  }
  static std::string Text(rtl::TComponent* c) { return rtl::ObjectBinaryToText(fwtest::WrittenComponent(c)); }
};

TEST_F(ContainerStreamingTest, IsFontAssignedMarksTheFontWhenRead) {
  auto c = rtl::CreateOwned<TStyledContainer>(nullptr);
  const std::string binary = rtl::ObjectTextToBinary(
      "object Box: TStyledContainer\n"
      "  Style.IsFontAssigned = False\n"
      "end\n");
  auto in = rtl::CreateOwned<rtl::TMemoryStream>();
  in->Write(binary.data(), rtl::Integer(binary.size()));
  in->SetPosition(0);
  in->ReadComponent(c.get());
  EXPECT_TRUE(c->Style()->AssignedValues().Contains(csvFont));
  // Written back with the font, and the marker after it.
  const std::string text = Text(c.get());
  const size_t font = text.find("Style.Font."), marker = text.find("Style.IsFontAssigned = True");
  EXPECT_NE(font, std::string::npos) << text;
  EXPECT_NE(marker, std::string::npos) << text;
  EXPECT_LT(font, marker) << text;
}

TEST_F(ContainerStreamingTest, StylesStreamOutAndBackToTheSameBytes) {
  auto controller = rtl::CreateOwned<TcxStyleController>(nullptr);
  auto a = rtl::CreateOwned<TStyledContainer>(nullptr);
  a->SetName("Box");
  // Nothing assigned: nothing of the styles is written.
  EXPECT_EQ(Text(a.get()).find("Style."), std::string::npos) << Text(a.get());
  TcxContainerStyle* normal = a->Style();
  normal->SetBorderStyle(cbsSingle);
  normal->SetBorderColor(gui::clNavy);
  normal->SetColor(TColor(0xF7DFD6));
  normal->SetEdges({bLeft, bTop});
  normal->SetShadow(true);
  normal->SetTransparentBorder(false);
  normal->SetTextStyle({gui::fsBold});
  normal->LookAndFeel()->SetKind(lfFlat);
  a->StyleFocused()->SetBorderColor(gui::clRed);
  a->StyleFocused()->SetEdges({bLeft});  // a base-only value: kept by the normal style
  a->StyleDisabled()->SetTextColor(gui::clGray);
  a->StyleHot()->SetBorderStyle(cbs3D);
  const std::string first = fwtest::WrittenComponent(a.get());
  const std::string text = rtl::ObjectBinaryToText(first);
  for (const char* line : {"Style.BorderColor = clNavy", "Style.BorderStyle = cbsSingle", "Style.Edges = [bLeft]",
                           "Style.LookAndFeel.Kind = lfFlat", "Style.Shadow = True", "Style.TextStyle = [fsBold]",
                           "Style.TransparentBorder = False", "StyleDisabled.TextColor = clGray",
                           "StyleFocused.BorderColor = clRed", "StyleHot.BorderStyle = cbs3D"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("StyleFocused.Edges"), std::string::npos) << text;
  EXPECT_EQ(text.find("StyleFocused.LookAndFeel"), std::string::npos) << text;

  auto b = rtl::CreateOwned<TStyledContainer>(nullptr);
  auto in = rtl::CreateOwned<rtl::TMemoryStream>();
  in->Write(first.data(), rtl::Integer(first.size()));
  in->SetPosition(0);
  in->ReadComponent(b.get());
  EXPECT_EQ(fwtest::WrittenComponent(b.get()), first);
  EXPECT_EQ(b->Style()->BorderColor(), gui::clNavy);
  EXPECT_EQ(b->StyleHot()->BorderStyle(), cbs3D);
  EXPECT_EQ(b->Style()->LookAndFeel()->Kind(), lfFlat);
}

}  // namespace
