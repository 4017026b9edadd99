#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"

namespace {

std::vector<std::string> gLog;

// Logs what it hears, under its name.
class TLogged : public rtl::TComponent {
  RTL_DECLARE_CLASS(TLogged, rtl::TComponent)
 public:
  using TComponent::TComponent;
  rtl::TComponent* Watched = nullptr;  // cleared when it goes

  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    gLog.push_back(Label() + (Operation == rtl::opInsert ? " +" : " -") + Label(AComponent));
    if (Operation == rtl::opRemove && AComponent == Watched) Watched = nullptr;
  }

 protected:
  void Destruct() override {
    // Runs before delete: the owner is still whole, down to its own class.
    gLog.push_back("destruct " + Label() + (Owner() ? " of " + Owner()->ClassName() : ""));
    inherited::Destruct();
  }

 private:
  std::string Label(rtl::TComponent* c = nullptr) const {
    if (!c) c = const_cast<TLogged*>(this);
    return c->Name().empty() ? "?" : c->Name();
  }
};

class TButtonLike : public TLogged {
  RTL_DECLARE_CLASS(TButtonLike, TLogged)
 public:
  using TLogged::TLogged;
};

class TFormLike : public TLogged {
  RTL_DECLARE_CLASS(TFormLike, TLogged)
 public:
  using TLogged::TLogged;
  TButtonLike* btnTile = nullptr;
};

// Names itself in Construct(), after its owner took it: the owner's
// notification and its own reach the most derived classes.
class TSelfNamed : public TLogged {
  RTL_DECLARE_CLASS(TSelfNamed, TLogged)
 public:
  using TLogged::TLogged;

 protected:
  void Construct() override {
    gLog.push_back("construct sees owner " + (Owner() ? Owner()->ClassName() : std::string("none")));
    inherited::Construct();
    gLog.push_back("construct sees owner " + (Owner() ? Owner()->ClassName() : std::string("none")));
  }
};

constexpr rtl::TFieldEntry kFormFields[] = {rtl::Field<&TFormLike::btnTile>("btnTile")};

template <class T = TLogged>
T* Make(rtl::TComponent* owner, const std::string& name) {
  T* c = rtl::Create<T>(owner);
  c->SetName(name);
  return c;
}

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::InitializeClasses();
    rtl::RegisterFields(TFormLike::StaticClass(), kFormFields);
    gLog.clear();
  }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TLogged)
RTL_IMPLEMENT_CLASS(TButtonLike)
RTL_IMPLEMENT_CLASS(TFormLike)
RTL_IMPLEMENT_CLASS(TSelfNamed)

TEST_F(ComponentTest, OwnerTakesTheComponentInConstructReachingTheOverrides) {
  TFormLike* form = Make<TFormLike>(nullptr, "Form");
  Make(form, "A");
  gLog.clear();
  rtl::Create<TSelfNamed>(form);
  // Both the owner's override and the new component's own hear of it.
  EXPECT_EQ(gLog, (std::vector<std::string>{"construct sees owner none", "? +?", "A +?", "Form +?",
                                            "construct sees owner TFormLike"}));
  EXPECT_EQ(form->ComponentCount(), 2);
  form->Free();
}

TEST_F(ComponentTest, OwnerFreesItsComponentsLastFirstBeforeItIsDeleted) {
  TFormLike* form = Make<TFormLike>(nullptr, "Form");
  TLogged* a = Make(form, "A");
  Make(a, "A1");
  Make(form, "B");
  gLog.clear();
  form->Free();
  EXPECT_EQ(gLog, (std::vector<std::string>{"destruct Form", "destruct B", "destruct A", "destruct A1"}));
}

// A component whose going is heard by a handler before it leaves its owner.
class TTellsOfItsGoing : public TLogged {
  RTL_DECLARE_CLASS(TTellsOfItsGoing, TLogged)
 public:
  using TLogged::TLogged;
  std::function<void()> OnGoing;

 protected:
  void Destruct() override {
    if (OnGoing) OnGoing();
    inherited::Destruct();
  }
};
RTL_IMPLEMENT_CLASS(TTellsOfItsGoing)

TEST_F(ComponentTest, AComponentWhoseGoingFreesItsOwnerIsFreedOnce) {
  // The handler frees the owner, which frees what it owns: the component
  // already going is left to the Free that began it.
  for (bool byOwner : {false, true}) {
    SCOPED_TRACE(byOwner ? "the owner freed" : "the component freed");
    TFormLike* form = Make<TFormLike>(nullptr, "Form");
    auto* going = Make<TTellsOfItsGoing>(form, "Going");
    TLogged* sibling = Make(form, "Sibling");
    const rtl::TObjectWatch formAlive(form), goingAlive(going), siblingAlive(sibling);
    int told = 0;
    going->OnGoing = [&] {
      ++told;
      if (formAlive.Alive()) form->Free();
    };
    (byOwner ? static_cast<rtl::TObject*>(form) : going)->Free();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(formAlive.Alive());
    EXPECT_FALSE(goingAlive.Alive());
    EXPECT_FALSE(siblingAlive.Alive());
  }
}

// Told that a component leaves its owner, does what the test asks, once.
class TActsOnRemoval : public TLogged {
  RTL_DECLARE_CLASS(TActsOnRemoval, TLogged)
 public:
  using TLogged::TLogged;
  std::function<void(rtl::TComponent*)> OnRemoval;

  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
    const rtl::TObjectWatch self(this);
    inherited::Notification(AComponent, Operation);
    if (!self.Alive() || Operation != rtl::opRemove || !OnRemoval) return;
    const auto act = std::move(OnRemoval);
    OnRemoval = nullptr;
    act(AComponent);
  }
};
RTL_IMPLEMENT_CLASS(TActsOnRemoval)

// The owner being freed tells its components that the first it frees
// leaves it; a handler told so frees that component (its own handler, or a
// sibling's), frees another sibling, or moves it to another owner. Each
// component is destroyed once and no owner lists a freed one (the owner
// freed the component a handler had freed already).
TEST_F(ComponentTest, AHandlerToldOfAComponentsRemovalWhileTheOwnerGoesMayFreeOrMoveIt) {
  enum TAct { FreesItself, SiblingFreesIt, FreesAnotherSibling, MovesIt };
  for (const TAct act : {FreesItself, SiblingFreesIt, FreesAnotherSibling, MovesIt}) {
    SCOPED_TRACE(int(act));
    // A plain owner: an override's own work after the walk would read the
    // component freed in it.
    auto* form = rtl::Create<rtl::TComponent>(nullptr);
    TLogged* away = Make(nullptr, "Away");
    auto* c = Make<TActsOnRemoval>(form, "C");
    auto* b = Make<TActsOnRemoval>(form, "B");
    auto* a = Make<TActsOnRemoval>(form, "A");  // the last: freed first
    a->FreeNotification(b);                     // siblings: A is told through RemoveComponent
    const rtl::TObjectWatch aAlive(a), bAlive(b), cAlive(c);
    switch (act) {
      case FreesItself: a->OnRemoval = [a](rtl::TComponent* r) { if (r == a) a->Free(); }; break;
      case SiblingFreesIt: b->OnRemoval = [a](rtl::TComponent* r) { if (r == a) a->Free(); }; break;
      case FreesAnotherSibling: b->OnRemoval = [c](rtl::TComponent*) { c->Free(); }; break;
      case MovesIt: b->OnRemoval = [away](rtl::TComponent* r) { away->InsertComponent(r); }; break;
    }
    gLog.clear();
    form->Free();
    EXPECT_FALSE(aAlive.Alive());
    EXPECT_FALSE(bAlive.Alive());
    EXPECT_FALSE(cAlive.Alive());
    for (const std::string name : {"A", "B", "C"})
      EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                              [&](const std::string& l) {
                                return l == "destruct " + name || l.rfind("destruct " + name + " of ", 0) == 0;
                              }),
                1)
          << name;
    EXPECT_EQ(away->ComponentCount(), 0);
    away->Free();
  }
}

TEST_F(ComponentTest, FreeingAComponentTakesItFromItsOwner) {
  TFormLike* form = Make<TFormLike>(nullptr, "Form");
  TLogged* a = Make(form, "A");
  TLogged* b = Make(form, "B");
  gLog.clear();
  a->Free();
  // Its owner tells every component, the last first, and then itself.
  EXPECT_EQ(gLog, (std::vector<std::string>{"destruct A of TFormLike", "B -A", "A -A", "Form -A"}));
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(form->Components(0), b);
  EXPECT_EQ(b->ComponentIndex(), 0);
  EXPECT_THROW(form->Components(1), rtl::EListError);
  form->Free();
}

TEST_F(ComponentTest, FreeNotificationAcrossOwners) {
  TLogged* watcher = Make(nullptr, "Watcher");
  TLogged* target = Make(nullptr, "Target");
  target->FreeNotification(watcher);
  watcher->Watched = target;
  EXPECT_TRUE(target->ComponentState().Contains(rtl::csFreeNotification));
  gLog.clear();
  target->Free();
  EXPECT_EQ(gLog, (std::vector<std::string>{"destruct Target", "Watcher -Target"}));
  EXPECT_EQ(watcher->Watched, nullptr);

  // The link goes both ways: freeing the watcher first leaves nothing
  // behind that would reach it later.
  TLogged* other = Make(nullptr, "Other");
  other->FreeNotification(watcher);
  watcher->Free();
  gLog.clear();
  other->Free();
  EXPECT_EQ(gLog, (std::vector<std::string>{"destruct Other"}));

  // RemoveFreeNotification undoes it.
  TLogged* w = Make(nullptr, "W");
  TLogged* t = Make(nullptr, "T");
  t->FreeNotification(w);
  t->RemoveFreeNotification(w);
  gLog.clear();
  t->Free();
  EXPECT_EQ(gLog, (std::vector<std::string>{"destruct T"}));
  w->Free();
}

TEST_F(ComponentTest, SiblingsThatAskedHearOfEachOtherWhenTheOwnerGoes) {
  TFormLike* form = Make<TFormLike>(nullptr, "Form");
  TLogged* watcher = Make(form, "Watcher");
  TLogged* target = Make(form, "Target");
  target->FreeNotification(watcher);
  watcher->Watched = target;
  gLog.clear();
  form->Free();
  // Target goes first (it is last) and, having asked for it, is removed
  // with notification; the watcher drops its reference before its turn.
  EXPECT_EQ(gLog, (std::vector<std::string>{"destruct Form", "Target -Target", "Watcher -Target",
                                            "Form -Target", "destruct Target", "destruct Watcher"}));
}

TEST_F(ComponentTest, NamesAreIdentifiersUniquePerOwnerWithoutRegardToCase) {
  TFormLike* form = Make<TFormLike>(nullptr, "Form");
  TLogged* a = Make(form, "Alpha");
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"_x1", true}, {"x_Y9", true}, {"", true}, {"1abc", false}, {"a b", false}, {"a.b", false},
               {"é", false},  {"alpha", false}};
  TLogged* b = Make(form, "Beta");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.valid) {
      EXPECT_NO_THROW(b->SetName(c.name));
      EXPECT_EQ(b->Name(), c.name);
    } else {
      EXPECT_THROW(b->SetName(c.name), rtl::EComponentError);
    }
  }
  try {
    b->SetName("ALPHA");
    FAIL();
  } catch (const rtl::EComponentError& e) {
    EXPECT_EQ(e.Message, "A component named ALPHA already exists");
  }
  try {
    b->SetName("9");
    FAIL();
  } catch (const rtl::EComponentError& e) {
    EXPECT_EQ(e.Message, "'9' is not a valid component name");
  }
  a->SetName("ALPHA");  // its own name in another case
  EXPECT_EQ(form->FindComponent("alpha"), a);
  EXPECT_EQ(form->FindComponent(""), nullptr);
  Make(form, "");  // unnamed components do not collide
  EXPECT_EQ(form->ComponentCount(), 3);

  // A named component cannot move into an owner that has its name.
  TLogged* stray = Make(nullptr, "Alpha");
  EXPECT_THROW(form->InsertComponent(stray), rtl::EComponentError);
  EXPECT_EQ(stray->Owner(), nullptr);
  stray->Free();
  form->Free();
}

TEST_F(ComponentTest, ComponentMovesBetweenOwners) {
  TFormLike* one = Make<TFormLike>(nullptr, "One");
  TFormLike* two = Make<TFormLike>(nullptr, "Two");
  TLogged* a = Make(one, "A");
  Make(two, "B");
  Make(two, "C");
  two->InsertComponent(a);
  EXPECT_EQ(a->Owner(), two);
  EXPECT_EQ(one->ComponentCount(), 0);
  EXPECT_EQ(a->ComponentIndex(), 2);
  a->SetComponentIndex(-5);
  EXPECT_EQ(two->Components(0), a);
  a->SetComponentIndex(99);
  EXPECT_EQ(two->Components(2), a);
  // No ring of owners: a component owns neither itself nor what owns it.
  TLogged* inner = Make(a, "Inner");
  for (rtl::TComponent* owner : std::initializer_list<rtl::TComponent*>{a, inner}) {
    EXPECT_THROW(owner->InsertComponent(a), rtl::EComponentError);
    EXPECT_THROW(owner->InsertComponent(two), rtl::EComponentError);
  }
  EXPECT_EQ(a->Owner(), two);
  EXPECT_EQ(two->Owner(), nullptr);
  EXPECT_EQ(inner->Owner(), a);
  one->Free();
  two->Free();
}

// An owner whose handler, told that a component leaves it, moves that
// component to a third owner.
class TMovesAway : public TLogged {
  RTL_DECLARE_CLASS(TMovesAway, TLogged)
 public:
  using TLogged::TLogged;
  rtl::TComponent* Moved = nullptr;
  rtl::TComponent* Away = nullptr;

  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == Moved) {
      Moved = nullptr;
      Away->InsertComponent(AComponent);
    }
  }
};
RTL_IMPLEMENT_CLASS(TMovesAway)

// The component moved by the handler while it is moved on, taken off or
// freed is listed by the owner it names, once, and a freed one by none (the
// first owner's removal went on and cleared the owner of a component the
// third listed, which kept it after it was freed).
TEST_F(ComponentTest, AComponentMovedByAHandlerWhileItLeavesItsOwnerIsListedOnceWhereItIs) {
  enum TAction { MoveOn, TakeOff, Free };
  for (const TAction action : {MoveOn, TakeOff, Free}) {
    SCOPED_TRACE(action == MoveOn ? "moved on" : action == TakeOff ? "taken off" : "freed");
    auto* from = Make<TMovesAway>(nullptr, "From");
    TLogged* to = Make(nullptr, "To");
    TLogged* away = Make(nullptr, "Away");
    TLogged* moved = Make(from, "Moved");
    from->Moved = moved;
    from->Away = away;
    const rtl::TObjectWatch movedAlive(moved);
    if (action == MoveOn) to->InsertComponent(moved);
    if (action == TakeOff) from->RemoveComponent(moved);
    if (action == Free) moved->Free();
    EXPECT_EQ(from->Moved, nullptr);
    // The moved component is compared, not read: it may be freed.
    std::vector<rtl::TComponent*> listing;
    for (rtl::TComponent* owner : std::initializer_list<rtl::TComponent*>{from, to, away})
      for (rtl::Integer i = 0; i < owner->ComponentCount(); ++i) {
        if (owner->Components(i) == moved) listing.push_back(owner);
        else EXPECT_EQ(owner->Components(i)->Owner(), owner);
      }
    if (!movedAlive.Alive() || !moved->Owner()) EXPECT_TRUE(listing.empty());
    else EXPECT_EQ(listing, std::vector<rtl::TComponent*>{moved->Owner()});
    if (movedAlive.Alive() && !moved->Owner()) moved->Free();
    for (rtl::TComponent* owner : std::initializer_list<rtl::TComponent*>{from, to, away}) owner->Free();
  }
}

TEST_F(ComponentTest, PublishedFieldFollowsTheComponentOfItsName) {
  TFormLike* form = Make<TFormLike>(nullptr, "Form");
  auto* button = Make<TButtonLike>(form, "btnTile");
  EXPECT_EQ(form->btnTile, button);
  button->SetName("btnOther");
  EXPECT_EQ(form->btnTile, nullptr);
  button->SetName("BTNTILE");
  EXPECT_EQ(form->btnTile, button);
  button->Free();
  EXPECT_EQ(form->btnTile, nullptr);

  // A component of another class cannot take the field's name.
  TLogged* plain = Make(form, "plain");
  EXPECT_THROW(plain->SetName("btnTile"), rtl::EComponentError);
  EXPECT_EQ(plain->Name(), "plain");
  EXPECT_EQ(form->btnTile, nullptr);
  form->Free();
}

TEST_F(ComponentTest, StateStyleAndNamePath) {
  TFormLike* form = Make<TFormLike>(nullptr, "Form");
  TLogged* a = Make(form, "A");
  TLogged* a1 = Make(a, "A1");
  EXPECT_EQ(a->ComponentStyle(), rtl::TComponentStyle{rtl::csInheritable});
  a->SetSubComponent(true);
  EXPECT_TRUE(a->ComponentStyle().Contains(rtl::csSubComponent));

  form->SetDesigning(true);
  EXPECT_TRUE(a1->ComponentState().Contains(rtl::csDesigning));
  TLogged* late = Make(form, "Late");  // joins a designing owner
  EXPECT_TRUE(late->ComponentState().Contains(rtl::csDesigning));
  form->SetDesigning(false, false);
  EXPECT_FALSE(form->ComponentState().Contains(rtl::csDesigning));
  EXPECT_TRUE(a->ComponentState().Contains(rtl::csDesigning));

  a->Updating();
  EXPECT_TRUE(a->ComponentState().Contains(rtl::csUpdating));
  a->Updated();
  EXPECT_FALSE(a->ComponentState().Contains(rtl::csUpdating));

  EXPECT_EQ(a1->GetNamePath(), "A1");
  // Name is published but written by the streaming header, not as a property;
  // Tag is stored unless 0.
  EXPECT_FALSE(rtl::IsStoredProp(a, "Name"));
  EXPECT_TRUE(rtl::IsDefaultPropValue(a, rtl::GetPropInfo(a, "Tag")));
  rtl::SetOrdProp(a, "Tag", -7);
  EXPECT_EQ(a->Tag(), -7);
  rtl::SetStrProp(a, "Name", "Renamed");
  EXPECT_EQ(form->FindComponent("renamed"), a);
  form->Free();
}

TEST_F(ComponentTest, ComponentsAnswerIInterfaceWithoutCounting) {
  TLogged* a = Make(nullptr, "A");
  rtl::IPtr<rtl::IInterface> intf;
  ASSERT_TRUE(rtl::Supports(a, intf));
  EXPECT_EQ(intf->AddRef(), -1);
  EXPECT_EQ(intf->Release(), -1);
  intf.Reset();
  a->Free();  // still its owner's to free
}
