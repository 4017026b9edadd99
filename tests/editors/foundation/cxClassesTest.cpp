// The suite's class registries, object links, free notifications and small
// routines.
#include <gtest/gtest.h>

#include <utility>

#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxControls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;
using rtl::TClass;

// A small family of classes for the registries: A <- C <- D, and B beside.
struct TRegA : rtl::TPersistent {
  // The parent named here is what gives the registries their ancestry: D descends from C and C
  // from A, while B shares only TPersistent with them.
  RTL_DECLARE_CLASS(TRegA, rtl::TPersistent)
};
struct TRegB : rtl::TPersistent {
  RTL_DECLARE_CLASS(TRegB, rtl::TPersistent)
};
struct TRegC : TRegA {
  RTL_DECLARE_CLASS(TRegC, TRegA)
};
struct TRegD : TRegC {
  RTL_DECLARE_CLASS(TRegD, TRegC)
};

// A suite component with one fake link to collect.
class TcxTestComponent : public TcxComponent {
  RTL_DECLARE_CLASS(TcxTestComponent, TcxComponent)
 public:
  using TcxComponent::TcxComponent;
  // Stays nil until a test sets it. CollectFakeLinks adds it without a check, so a nil goes into
  // the list as it is.
  rtl::TComponent* Linked = nullptr;

 protected:
  void CollectFakeLinks(rtl::TList* AList) override { AList->Add(Linked); }
};

}  // namespace

// These stand at global scope, between two parts of the unnamed namespace. Its members are still
// found by their plain names from here.
RTL_IMPLEMENT_CLASS(TRegA)
RTL_IMPLEMENT_CLASS(TRegB)
RTL_IMPLEMENT_CLASS(TRegC)
RTL_IMPLEMENT_CLASS(TRegD)
RTL_IMPLEMENT_CLASS(TcxTestComponent)

namespace {

// Short names for the class pointers. The tests compare classes by these addresses, so a name and
// its class must stay paired.
TClass A() { return &TRegA::StaticClass(); }
TClass B() { return &TRegB::StaticClass(); }
TClass C() { return &TRegC::StaticClass(); }
TClass D() { return &TRegD::StaticClass(); }

TEST(cxRegisteredClasses, SortedByTheNameBeforeTheBarWithoutRegardToCase) {
  auto* registry = rtl::Create<TcxRegisteredClasses>();
  registry->SetSorted(true);
  // The three names are chosen so that case matters: by byte value "Beta" and "Zeta" would come
  // before "alpha", but without regard to case the order is alpha, Beta, Zeta.
  registry->Register(A(), "Zeta|z");
  registry->Register(B(), "alpha");
  registry->Register(C(), "Beta|b");
  registry->Register(C(), "Again");  // a class is registered once
  ASSERT_EQ(registry->Count(), 3);
  EXPECT_EQ(registry->Descriptions(0), "alpha");
  EXPECT_EQ(registry->Descriptions(1), "Beta|b");
  EXPECT_EQ(registry->Descriptions(2), "Zeta|z");
  // Descriptions gives the whole registered text, "Beta|b", while GetDescription gives only the
  // part before the bar.
  EXPECT_EQ(registry->GetDescription(1), "Beta");
  // An index outside the list gives an empty text instead of raising. Count() is 3 here, the first
  // index past the end, and the two extremes catch arithmetic on the index that would overflow.
  for (rtl::Integer outside : {-1, registry->Count(), INT32_MIN, INT32_MAX})
    EXPECT_EQ(registry->GetDescription(outside), "") << outside;
  // The class moves with its description: A was registered first, yet stands last because "Zeta"
  // sorts last.
  EXPECT_EQ(registry->Items(2), A());
  EXPECT_EQ(registry->IndexOfClass(C()), 1);
  registry->Unregister(C());
  EXPECT_EQ(registry->IndexOfClass(C()), -1);
  EXPECT_EQ(registry->Count(), 2);
  registry->Free();

  // Unsorted, registration order stands until sorting is switched on.
  registry = rtl::Create<TcxRegisteredClasses>();
  registry->Register(A(), "b");
  registry->Register(B(), "a");
  EXPECT_EQ(registry->Descriptions(0), "b");
  registry->SetSorted(true);
  EXPECT_EQ(registry->Descriptions(0), "a");
  registry->Free();
}

TEST(cxRegisteredClasses, RegistersWithTheStreamingRegistryWhenAsked) {
  // The argument makes Register also enter the class in the global streaming registry, where
  // GetClass finds it by its class name and not by the description "D".
  auto* registry = rtl::Create<TcxRegisteredClasses>(true);
  registry->Register(D(), "D");
  EXPECT_EQ(rtl::GetClass("TRegD"), D());
  // The global registry outlives this test, so D is taken out of it by hand before the list goes.
  rtl::UnRegisterClass(D());
  registry->Free();
}

TEST(cxRegisteredClassList, DescendantsStandAfterTheirAncestorsWhateverTheOrder) {
  // The six possible orders of three classes. The result must be A, C, D for each, including those
  // where D comes first and its ancestors have to be put in front of it.
  const std::vector<std::vector<TClass>> orders = {{A(), D(), C()}, {D(), A(), C()}, {C(), D(), A()},
                                                   {D(), C(), A()}, {A(), C(), D()}, {C(), A(), D()}};
  for (const auto& order : orders) {
    auto* list = rtl::Create<TcxRegisteredClassList>();
    for (TClass c : order) list->Register(c, B());
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Items(0)->SourceClass, A());
    EXPECT_EQ(list->Items(1)->SourceClass, C());
    EXPECT_EQ(list->Items(2)->SourceClass, D());
    // Find uses -1 as an answer of its own, so the index starts at -2 to show that the call really
    // wrote it.
    rtl::Integer index = -2;
    EXPECT_TRUE(list->Find(D(), index));
    EXPECT_EQ(index, 2);
    list->Free();
  }
  auto* list = rtl::Create<TcxRegisteredClassList>();
  list->Register(C(), B());
  // The same source class may be listed twice with different mapped classes; an entry is known by
  // the pair, not by the source alone.
  list->Register(C(), A());
  rtl::Integer index = -2;
  EXPECT_FALSE(list->Find(A(), index));  // only a descendant is there
  // A miss can still give a position: A is not listed, but its descendant C stands at 0, so that
  // index comes back with False. B has no relative in the list and gets -1.
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list->Find(B(), index));
  EXPECT_EQ(index, -1);
  // Only the entry for C and A goes. The entry mapping C to B has the same source class and must
  // stay.
  list->Unregister(C(), A());
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Items(0)->MappedClass, B());
  // A nil class descends from nothing and nothing descends from it.
  EXPECT_FALSE(list->Find(nullptr, index));
  EXPECT_EQ(index, -1);
  // A nil source class is accepted and goes behind C, to index 1. It must not disturb the later
  // search for A, which still stops at C's index 0.
  list->Register(nullptr, B());
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(1)->SourceClass, nullptr);
  EXPECT_FALSE(list->Find(A(), index));
  EXPECT_EQ(index, 0);
  list->Free();
}

TEST(cxObjectLinks, ALinkToleratesItsObjectDyingMeanwhile) {
  auto* a = rtl::Create<TcxTestComponent>(nullptr);
  auto* b = rtl::Create<TcxTestComponent>(nullptr);
  TcxObjectLink* toA = CreateObjectLink(a);
  TcxObjectLink* toB = CreateObjectLink(b);
  // A second link to the same object, made after one to another object: clearing must reach both
  // links to a and pass over the one to b between them.
  TcxObjectLink* toA2 = CreateObjectLink(a);
  a->Free();  // its destructor clears the links
  EXPECT_EQ(toA->LinkedObject, nullptr);
  EXPECT_EQ(toA2->LinkedObject, nullptr);
  EXPECT_EQ(toB->LinkedObject, b);
  ReleaseObjectLink(toA);
  ReleaseObjectLink(toB);
  b->Free();  // no link left to clear
  ReleaseObjectLink(toA2);
  // The controller went with the last link; a new one starts fresh.
  TcxObjectLink* again = CreateObjectLink(nullptr);
  ReleaseObjectLink(again);
}

TEST(cxFreeNotificator, TellsWhenASenderIsFreed) {
  struct TListener : rtl::TObject {
    std::vector<rtl::TComponent*> Freed;
    void OnFreed(rtl::TComponent* C) { Freed.push_back(C); }
  } listener;
  auto* notificator = rtl::Create<TcxFreeNotificator>(nullptr);
  // The event holds a pointer to the listener as well as the method, so the listener must live as
  // long as the event can fire.
  notificator->OnComponentFreed = rtl::TMethod<rtl::TComponent*>(&listener, &TListener::OnFreed);
  auto* watched = rtl::Create<TcxTestComponent>(nullptr);
  auto* dropped = rtl::Create<TcxTestComponent>(nullptr);
  notificator->AddSender(watched);
  notificator->AddSender(dropped);
  // A nil sender is accepted and adds nothing to what the listener hears.
  notificator->AddSender(nullptr);
  // Removed before it is freed, so its end goes unreported; of the two senders only the watched
  // one reaches the list.
  notificator->RemoveSender(dropped);
  dropped->Free();
  watched->Free();
  ASSERT_EQ(listener.Freed.size(), 1u);
  EXPECT_EQ(listener.Freed[0], watched);
  notificator->Free();
}

// A component whose end a listener answers by raising is gone all the same:
// its owner lists it no more, and the owner's end frees the rest.
TEST(cxFreeNotificator, AListenerThatRaisesAtAnEndLeavesNothingListed) {
  struct TListener : rtl::TObject {
    void OnFreed(rtl::TComponent*) { throw rtl::Exception("raised by a listener"); }
  } listener;
  for (const bool bySender : {false, true}) {
    SCOPED_TRACE(bySender ? "told as a sender" : "told by the owner");
    auto* owner = rtl::Create<rtl::TComponent>(nullptr);
    // The two ways of being told: without an owner the notificator hears only of components added
    // as senders, while one sharing the owner hears of its siblings' ends with no AddSender call.
    auto* notificator = rtl::Create<TcxFreeNotificator>(bySender ? nullptr : owner);
    notificator->OnComponentFreed = rtl::TMethod<rtl::TComponent*>(&listener, &TListener::OnFreed);
    auto* freed = rtl::Create<TcxTestComponent>(owner);
    auto* kept = rtl::Create<TcxTestComponent>(owner);
    if (bySender) notificator->AddSender(freed);
    // Made while the objects live, so that later checks can ask about them without touching freed
    // memory.
    const rtl::TObjectWatch freedAlive(freed), keptAlive(kept), notificatorAlive(notificator);
    EXPECT_THROW(freed->Free(), rtl::Exception);
    EXPECT_FALSE(freedAlive.Alive());
    // The owner started with freed and kept, plus the notificator when it owns that too. With
    // freed gone, 1 or 2 remain.
    ASSERT_EQ(owner->ComponentCount(), bySender ? 1 : 2);
    for (rtl::Integer i = 0; i < owner->ComponentCount(); ++i) EXPECT_NE(owner->Components(i), freed);
    // Its owner's end tells no one else of freed memory.
    try {
      // The listener is still attached and may raise again as the remaining components go, so an
      // exception here is expected and dropped. What counts is that they are freed.
      owner->Free();
    } catch (const rtl::Exception&) {
    }
    EXPECT_FALSE(keptAlive.Alive());
    // Only an unowned notificator is freed by hand; the owned one went with the owner, and freeing
    // it again would be a double free.
    if (bySender)
      notificator->Free();
    else
      EXPECT_FALSE(notificatorAlive.Alive());
  }
}

class cxComponentTest : public fdtest::FoundationTest {};

// A listener told of a component's end frees the owner walking its list:
// the walk ends, the component is freed once, the rest with the owner.
TEST_F(cxComponentTest, AnOwnerFreedWhileItTellsOfAnEndFreesNothingTwice) {
  struct TFreer : rtl::TObject {
    rtl::TComponent* Owner = nullptr;
    void OnFreed(rtl::TComponent*) {
      // Owner is set to nil before the call, because freeing the owner ends more components and
      // can bring the listener back here. The second time it finds nil and does nothing.
      if (rtl::TComponent* o = std::exchange(Owner, nullptr)) o->Free();
    }
  } freer;
  for (const bool control : {false, true}) {
    SCOPED_TRACE(control ? "a control of the suite as the owner" : "a component as the owner");
    rtl::TComponent* owner = control ? static_cast<rtl::TComponent*>(rtl::Create<TcxControl>(nullptr))
                                     : rtl::Create<rtl::TComponent>(nullptr);
    auto* notificator = rtl::Create<TcxFreeNotificator>(owner);
    notificator->OnComponentFreed = rtl::TMethod<rtl::TComponent*>(&freer, &TFreer::OnFreed);
    auto* freed = rtl::Create<TcxTestComponent>(owner);
    auto* kept = rtl::Create<TcxTestComponent>(owner);
    // Set only once the components exist, so the first end reported is the one that frees the
    // owner.
    freer.Owner = owner;
    const rtl::TObjectWatch ownerAlive(owner), notificatorAlive(notificator), freedAlive(freed), keptAlive(kept);
    // This one call ends all four objects: the listener frees the owner while freed is still being
    // destroyed. None of the pointers may be used afterwards, only the watches.
    freed->Free();
    EXPECT_FALSE(freedAlive.Alive());
    EXPECT_FALSE(ownerAlive.Alive());
    EXPECT_FALSE(notificatorAlive.Alive());
    EXPECT_FALSE(keptAlive.Alive());
  }
}

// A form whose end a listener answers by raising still frees what it holds
// after its base's end (its scroll bars).
TEST_F(cxComponentTest, AFormWhoseEndAListenerRaisesAtFreesItsBars) {
  struct TListener : rtl::TObject {
    void OnFreed(rtl::TComponent*) { throw rtl::Exception("raised by a listener"); }
  } listener;
  auto* form = rtl::Create<gui::TForm>(nullptr, gui::CreateNew);
  // Created without an owner and told through AddSender, so it outlives the form and is freed
  // separately at the end.
  auto* notificator = rtl::Create<TcxFreeNotificator>(nullptr);
  notificator->OnComponentFreed = rtl::TMethod<rtl::TComponent*>(&listener, &TListener::OnFreed);
  notificator->AddSender(form);
  const rtl::TObjectWatch formAlive(form), horz(form->HorzScrollBar()), vert(form->VertScrollBar());
  EXPECT_THROW(form->Free(), rtl::Exception);
  EXPECT_FALSE(formAlive.Alive());
  EXPECT_FALSE(horz.Alive());
  EXPECT_FALSE(vert.Alive());
  notificator->Free();
}

TEST_F(cxComponentTest, ReadFromAFormAtRunTimeWithItsFakeLinksNil) {
  rtl::RegisterClass(&TcxTestComponent::StaticClass());
  // The suite's components stay readable from form descriptions.
  EXPECT_EQ(rtl::GetClass("TcxTestComponent"), &TcxTestComponent::StaticClass());
  auto* owner = rtl::Create<rtl::TComponent>(nullptr);
  auto* other = rtl::Create<TcxTestComponent>(owner);
  other->SetName("Other");
  auto* c = rtl::Create<TcxTestComponent>(owner);
  // Gives CollectFakeLinks a real component to hand over, so the nil links found after reading do
  // not come from an empty collection.
  c->Linked = other;
  const std::string binary = rtl::ObjectTextToBinary("object Test: TcxTestComponent\nend\n");
  auto* stream = rtl::Create<rtl::TMemoryStream>();
  stream->Write(binary.data(), rtl::Integer(binary.size()));
  // Writing leaves the position at the end of the data; reading has to start from the beginning.
  stream->SetPosition(0);
  stream->ReadComponent(c);
  stream->Free();
  EXPECT_EQ(c->FakeComponentLink1, nullptr);
  EXPECT_EQ(c->FakeComponentLink2, nullptr);
  EXPECT_EQ(c->FakeComponentLink3, nullptr);
  EXPECT_FALSE(rtl::IsStoredProp(c, "FakeComponentLink1"));
  // Frees other and c along with it, as both were created with this owner.
  owner->Free();
  rtl::UnRegisterClass(&TcxTestComponent::StaticClass());
}

TEST(cxClassesRoutines, HalfSumFloorRoundsDown) {
  const struct {
    int A, B, Expected;
  } cases[] = {{-3, 0, -2}, {3, 0, 1}, {-1, 0, -1}, {-2, 0, -1}, {0, 0, 0}, {5, 6, 5}, {-5, -6, -6}};
  for (const auto& c : cases) EXPECT_EQ(HalfSumFloor(c.A, c.B), c.Expected) << c.A << " " << c.B;
}

TEST(cxClassesRoutines, OwnersTextAndPoints) {
  auto* owner = rtl::Create<TcxTestComponent>(nullptr);
  auto* p = rtl::Create<TcxInterfacedPersistent>(owner);
  EXPECT_EQ(GetPersistentOwner(p), owner);
  EXPECT_EQ(GetPersistentOwner(nullptr), nullptr);
  p->Free();
  owner->Free();
  // The byte E9 is a whole character in a single-byte code page. The letter after the escape must
  // not be a hex digit, or the compiler would read it as part of the escape.
  EXPECT_EQ(GetCharByteLength("\xE9t\xE9"), 1);
  EXPECT_EQ(GetCharByteLength(""), 0);
  EXPECT_EQ(CopyCharacters("\xE9t\xE9s", 3), "\xE9t\xE9");
  // A count beyond the end copies what there is, and a count of 0 gives an empty text.
  EXPECT_EQ(CopyCharacters("ab", 5), "ab");
  EXPECT_EQ(CopyCharacters("ab", 0), "");
  EXPECT_FALSE(IsFarEastLocale()) << "the system code page is single-byte";
  std::string s;
  SetLocalizedResString("Scrollbar property out of range", s);
  EXPECT_EQ(s, "Scrollbar property out of range");
  win::POINT pt;
  MakePoint(3, -4, pt);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(pt, (win::POINT{3, -4}));
}

}  // namespace
