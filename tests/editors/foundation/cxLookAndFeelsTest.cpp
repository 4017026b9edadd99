// Look and feel: defaults that are not streamed, local values against the
// master's, the chain's end at the root when a master goes, the controller
// that sets the root and the painter each setting chooses.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/SysColors.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace fdtest {

// A component publishing a look and feel, as controls do.
class TLookAndFeelHolder : public rtl::TComponent {
  RTL_DECLARE_CLASS(TLookAndFeelHolder, rtl::TComponent)
 public:
  explicit TLookAndFeelHolder(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  editors::TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(editors::TcxLookAndFeel* Value) { FLookAndFeel->Assign(Value); }

 protected:
  void Construct() override {
    inherited::Construct();
    FLookAndFeel = rtl::Create<editors::TcxLookAndFeel>(this);
  }
  void Destruct() override {
    rtl::FreeAndNil(FLookAndFeel);
    inherited::Destruct();
  }

 private:
  editors::TcxLookAndFeel* FLookAndFeel = nullptr;
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TLookAndFeelHolder)

namespace {

using namespace editors;

constexpr rtl::TPropInfo kHolderProps[] = {
    rtl::Prop<&fdtest::TLookAndFeelHolder::LookAndFeel, &fdtest::TLookAndFeelHolder::SetLookAndFeel>("LookAndFeel"),
};

// Every change a look and feel reports, in order.
struct TChanges : rtl::TObject {
  std::vector<TcxLookAndFeelValues> Seen;
  void Changed(TcxLookAndFeel*, TcxLookAndFeelValues Values) { Seen.push_back(Values); }
  void Watch(TcxLookAndFeel* L) { L->OnChanged = TcxLookAndFeelChangedEvent(this, &TChanges::Changed); }
};

class LookAndFeelTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    rtl::RegisterProperties(fdtest::TLookAndFeelHolder::StaticClass(), kHolderProps);
    rtl::RegisterClass(&fdtest::TLookAndFeelHolder::StaticClass());
  }
  void TearDown() override {
    GetRootLookAndFeel()->Reset();
    FoundationTest::TearDown();
  }

  static std::string Text(rtl::TComponent* c) {
    auto s = rtl::CreateOwned<rtl::TMemoryStream>();
    s->WriteComponent(c);
    return rtl::ObjectBinaryToText(std::string_view(static_cast<const char*>(s->Memory()), size_t(s->Size())));
  }
};

// A look and feel made for an owner that a program frees first: it has no
// owner then, and its interface references are counted by nobody.
TEST_F(LookAndFeelTest, ALookAndFeelOutlivingItsOwnerAnswersWithoutIt) {
  auto* owner = rtl::Create<fdtest::TLookAndFeelHolder>(nullptr);
  rtl::TOwnedPtr<TcxLookAndFeel> look(rtl::Create<TcxLookAndFeel>(owner));
  EXPECT_EQ(GetPersistentOwner(look.get()), owner);
  owner->Free();
  EXPECT_EQ(GetPersistentOwner(look.get()), nullptr);
  rtl::IPtr<IcxLookAndFeelListener> listener;
  ASSERT_TRUE(rtl::Supports(look.get(), listener));
  EXPECT_EQ(listener->GetListener(), look.get());
}

TEST_F(LookAndFeelTest, DefaultsComeFromTheRootAndAreNotStreamed) {
  auto holder = rtl::CreateOwned<fdtest::TLookAndFeelHolder>(nullptr);
  holder->SetName("Holder");
  TcxLookAndFeel* l = holder->LookAndFeel();
  EXPECT_EQ(l->Kind(), lfUltraFlat);
  EXPECT_FALSE(l->NativeStyle());
  EXPECT_EQ(l->Master(), GetRootLookAndFeel());
  EXPECT_EQ(Text(holder.get()).find("LookAndFeel."), std::string::npos) << Text(holder.get());

  // Setting the value it already has makes it local without a change.
  TChanges changes;
  changes.Watch(l);
  l->SetKind(lfUltraFlat);
  EXPECT_TRUE(changes.Seen.empty());
  EXPECT_EQ(l->AssignedValues(), TcxLookAndFeelValues{lfvKind});
  l->SetNativeStyle(true);
  ASSERT_EQ(changes.Seen.size(), 1u);
  EXPECT_EQ(changes.Seen[0], TcxLookAndFeelValues{lfvNativeStyle});
  const std::string text = Text(holder.get());
  EXPECT_NE(text.find("LookAndFeel.Kind = lfUltraFlat"), std::string::npos) << text;
  EXPECT_NE(text.find("LookAndFeel.NativeStyle = True"), std::string::npos) << text;
  EXPECT_EQ(text.find("AssignedValues"), std::string::npos) << text;

  // Anything but a look and feel cannot be assigned.
  auto other = rtl::CreateOwned<rtl::TComponent>(nullptr);
  EXPECT_THROW(l->Assign(other.get()), rtl::EConvertError);
}

TEST_F(LookAndFeelTest, LocalValuesStandAgainstTheMasters) {
  auto master = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  auto dependent = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  dependent->SetMaster(master.get());
  dependent->SetKind(lfStandard);
  TChanges changes;
  changes.Watch(dependent.get());

  master->SetKind(lfFlat);  // the dependent's Kind is its own
  EXPECT_EQ(dependent->Kind(), lfStandard);
  EXPECT_TRUE(changes.Seen.empty());
  master->SetNativeStyle(true);  // but NativeStyle comes from the master
  EXPECT_TRUE(dependent->NativeStyle());
  ASSERT_EQ(changes.Seen.size(), 1u);
  EXPECT_EQ(changes.Seen[0], TcxLookAndFeelValues{lfvNativeStyle});

  // Unassigning takes the master's values again and reports the difference.
  changes.Seen.clear();
  dependent->Reset();
  EXPECT_EQ(dependent->Kind(), lfFlat);
  ASSERT_EQ(changes.Seen.size(), 1u);
  EXPECT_EQ(changes.Seen[0], TcxLookAndFeelValues{lfvKind});

  // Neither itself nor the root's master can be set.
  dependent->SetMaster(dependent.get());
  EXPECT_EQ(dependent->Master(), master.get());
  GetRootLookAndFeel()->SetMaster(master.get());
  EXPECT_EQ(GetRootLookAndFeel()->Master(), nullptr);

  // Assign copies the own values, what is assigned and the master.
  auto copy = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  dependent->SetKind(lfOffice11);
  copy->Assign(dependent.get());
  EXPECT_EQ(copy->Master(), master.get());
  EXPECT_EQ(copy->Kind(), lfOffice11);
  EXPECT_EQ(copy->AssignedValues(), TcxLookAndFeelValues{lfvKind});
  EXPECT_TRUE(copy->NativeStyle());
}

TEST_F(LookAndFeelTest, ADestroyedMasterHandsItsDependentsToTheRoot) {
  auto master = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  master->SetKind(lfStandard);
  master->SetNativeStyle(true);
  auto plain = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  auto own = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  plain->SetMaster(master.get());
  own->SetMaster(master.get());
  own->SetKind(lfFlat);
  EXPECT_EQ(plain->Kind(), lfStandard);
  TChanges plainChanges, ownChanges;
  plainChanges.Watch(plain.get());
  ownChanges.Watch(own.get());

  master.reset();
  EXPECT_EQ(plain->Master(), GetRootLookAndFeel());
  EXPECT_EQ(own->Master(), GetRootLookAndFeel());
  EXPECT_EQ(plain->Kind(), lfUltraFlat);
  EXPECT_FALSE(plain->NativeStyle());
  ASSERT_EQ(plainChanges.Seen.size(), 1u);
  EXPECT_EQ(plainChanges.Seen[0], (TcxLookAndFeelValues{lfvKind, lfvNativeStyle}));
  EXPECT_EQ(own->Kind(), lfFlat);
  ASSERT_EQ(ownChanges.Seen.size(), 1u);
  EXPECT_EQ(ownChanges.Seen[0], TcxLookAndFeelValues{lfvNativeStyle});

  // The root now tells them its changes.
  plainChanges.Seen.clear();
  GetRootLookAndFeel()->SetKind(lfOffice11);
  EXPECT_EQ(plain->Kind(), lfOffice11);
  EXPECT_EQ(plainChanges.Seen.size(), 1u);
}

// A dependent's handler may free another dependent while the master is
// destroyed, or while it tells them of a change: the freed one is not
// told.
TEST_F(LookAndFeelTest, ADependentFreedByAnothersHandlerIsNotTold) {
  struct TFreeing : rtl::TObject {
    TcxLookAndFeel* Victim = nullptr;
    void Changed(TcxLookAndFeel*, TcxLookAndFeelValues) {
      if (TcxLookAndFeel* v = std::exchange(Victim, nullptr)) v->Free();
    }
  };
  for (const bool destroying : {true, false}) {
    auto* master = rtl::Create<TcxLookAndFeel>(nullptr);
    master->SetKind(lfStandard);
    auto first = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
    auto* second = rtl::Create<TcxLookAndFeel>(nullptr);
    first->SetMaster(master);
    second->SetMaster(master);
    TFreeing freeing;
    freeing.Victim = second;
    first->OnChanged = TcxLookAndFeelChangedEvent(&freeing, &TFreeing::Changed);
    if (destroying) {
      master->Free();
    } else {
      master->SetKind(lfFlat);
      master->Free();
    }
    EXPECT_EQ(freeing.Victim, nullptr) << destroying;
    EXPECT_EQ(first->Master(), GetRootLookAndFeel()) << destroying;
  }
}

// A dependent's handler that raises as the master goes stops neither the
// others being told nor the master's end: the error comes out of Free, and
// the owner no longer lists the freed master. A look and feel freed by its
// own handler while it takes another's values (Assign) is left alone.
TEST_F(LookAndFeelTest, HandlersThatRaiseOrFreeDuringAnEndOrAnAssignLeaveNothingBehind) {
  struct THandlers : rtl::TObject {
    TcxLookAndFeel* Victim = nullptr;
    void Raise(TcxLookAndFeel*, TcxLookAndFeelValues) { throw rtl::Exception("raised by a dependent"); }
    void FreeVictim(TcxLookAndFeel*, TcxLookAndFeelValues) {
      if (TcxLookAndFeel* v = std::exchange(Victim, nullptr)) v->Free();
    }
  } handlers;
  auto owner = rtl::CreateOwned<rtl::TComponent>(nullptr);
  auto* master = rtl::Create<TcxLookAndFeel>(owner.get());
  master->SetKind(lfStandard);
  auto raising = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  auto quiet = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  raising->SetMaster(master);
  quiet->SetMaster(master);
  raising->OnChanged = TcxLookAndFeelChangedEvent(&handlers, &THandlers::Raise);
  TChanges changes;
  changes.Watch(quiet.get());
  EXPECT_THROW(master->Free(), rtl::Exception);
  EXPECT_EQ(owner->ComponentCount(), 0);
  EXPECT_EQ(raising->Master(), GetRootLookAndFeel());
  EXPECT_EQ(quiet->Master(), GetRootLookAndFeel());
  EXPECT_EQ(changes.Seen.size(), 1u);

  auto source = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  source->SetMaster(quiet.get());
  quiet->SetKind(lfFlat);
  auto* taking = rtl::Create<TcxLookAndFeel>(nullptr);
  handlers.Victim = taking;
  taking->OnChanged = TcxLookAndFeelChangedEvent(&handlers, &THandlers::FreeVictim);
  taking->Assign(source.get());
  EXPECT_EQ(handlers.Victim, nullptr);
}

// A master whose chain leads back to the look and feel is refused: a ring
// would pass every change around it for ever.
TEST_F(LookAndFeelTest, AMasterWhoseChainLeadsBackIsRefused) {
  auto a = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  auto b = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  auto c = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  b->SetMaster(a.get());
  c->SetMaster(b.get());
  a->SetMaster(b.get());
  EXPECT_EQ(a->Master(), GetRootLookAndFeel());
  a->SetMaster(c.get());
  EXPECT_EQ(a->Master(), GetRootLookAndFeel());
  // Nor through Assign, which takes the source's master.
  a->Assign(c.get());
  EXPECT_EQ(a->Master(), GetRootLookAndFeel());
  TChanges changes;
  changes.Watch(c.get());
  {
    fdtest::TSysColorScope colours;
    colours.Set(win::COLOR_BTNFACE, 0x123456);
  }
  // Each of the two broadcasts reaches c once from the root, a, b and
  // itself.
  EXPECT_EQ(changes.Seen.size(), 8u);
  a->SetKind(lfOffice11);
  EXPECT_EQ(c->Kind(), lfOffice11);
}

TEST_F(LookAndFeelTest, RemovingTheLastControllerResetsTheRoot) {
  auto holder = rtl::CreateOwned<fdtest::TLookAndFeelHolder>(nullptr);
  auto first = rtl::CreateOwned<TcxLookAndFeelController>(nullptr);
  auto second = rtl::CreateOwned<TcxLookAndFeelController>(nullptr);
  first->SetKind(lfOffice11);
  EXPECT_EQ(GetRootLookAndFeel()->Kind(), lfOffice11);
  EXPECT_EQ(second->Kind(), lfOffice11);
  EXPECT_EQ(holder->LookAndFeel()->Kind(), lfOffice11);
  // A controller listens only to the root.
  auto other = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  other->AddChangeListener(first.get());
  second->SetNativeStyle(true);
  EXPECT_TRUE(holder->LookAndFeel()->NativeStyle());

  first.reset();
  EXPECT_EQ(GetRootLookAndFeel()->Kind(), lfOffice11);
  second.reset();
  EXPECT_EQ(GetRootLookAndFeel()->AssignedValues(), TcxLookAndFeelValues{});
  EXPECT_EQ(holder->LookAndFeel()->Kind(), lfUltraFlat);
  EXPECT_FALSE(holder->LookAndFeel()->NativeStyle());
}

TEST_F(LookAndFeelTest, TheKindChoosesThePainterWhenThemesCannot) {
  auto l = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  const struct {
    TcxLookAndFeelKind Kind;
    TcxCustomLookAndFeelPainterClass Painter;
  } cases[] = {
      {lfFlat, cxPainterClass<TcxFlatLookAndFeelPainter>()},
      {lfStandard, cxPainterClass<TcxStandardLookAndFeelPainter>()},
      {lfUltraFlat, cxPainterClass<TcxUltraFlatLookAndFeelPainter>()},
      {lfOffice11, cxPainterClass<TcxOffice11LookAndFeelPainter>()},
  };
  // No theme library here: NativeStyle changes nothing.
  l->SetNativeStyle(true);
  for (const auto& c : cases) {
    l->SetKind(c.Kind);
    EXPECT_EQ(l->PainterClass(), c.Painter) << int(c.Kind);
    EXPECT_EQ(l->SelectPainter(tcButton), c.Painter) << int(c.Kind);
  }
}

TEST_F(LookAndFeelTest, ASystemColourChangeReachesEveryLookAndFeel) {
  auto l = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  TChanges changes;
  changes.Watch(l.get());
  fdtest::TSysColorScope colours;
  colours.Set(win::COLOR_BTNFACE, 0x123456);
  ASSERT_FALSE(changes.Seen.empty());
  EXPECT_EQ(changes.Seen.back(), TcxLookAndFeelValues{lfvNativeStyle});
}

}  // namespace
