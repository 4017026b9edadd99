/*
 * Checks the life of an object from Create to Free, the watches that tell whether an object still
 * exists, class information, exceptions, and the order in which units start and finish. Create
 * runs the C++ constructor, then Construct, then AfterConstruction; Free runs BeforeDestruction
 * and then Destruct. The test classes write each step to a shared log or run a given function
 * inside it, and the tests compare the log with the expected order. Units are checked in the same
 * way, with logs of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/UnitRunner.h"

namespace {

std::vector<std::string> gLog;

class TBase : public rtl::TObject {
  RTL_DECLARE_CLASS(TBase, rtl::TObject)
 public:
  explicit TBase(int value = 0) : FValue(value) {}
  int Value() const { return FValue; }

 protected:
  // Construct runs once the C++ constructors are done, so Kind already answers for the most
  // derived class. Called from the constructor of TBase, it would say base.
  void Construct() override {
    inherited::Construct();
    gLog.push_back("base construct sees " + Kind());
  }
  // Logs before going on to the base, so the log shows the derived step ahead of this one. Kind
  // still says derived, as no C++ destructor has run yet.
  void Destruct() override {
    gLog.push_back("base destruct sees " + Kind());
    inherited::Destruct();
  }
  virtual std::string Kind() const { return "base"; }

 private:
  int FValue;
};

class TDerived : public TBase {
  RTL_DECLARE_CLASS(TDerived, TBase)
 public:
  using TBase::TBase;
  // Has to be set in a C++ constructor, as TFailing does; once Create returns, Construct is
  // already over.
  bool FailInConstruct = false;
  void AfterConstruction() override { gLog.push_back("after construction"); }
  void BeforeDestruction() override { gLog.push_back("before destruction"); }

 protected:
  void Construct() override {
    inherited::Construct();
    gLog.push_back("derived construct");
    // Raised after the base part is constructed and the step is logged, so the undoing has both
    // levels to go through.
    if (FailInConstruct) throw rtl::EInvalidOperation("no");
  }
  void Destruct() override {
    gLog.push_back("derived destruct");
    inherited::Destruct();
  }
  std::string Kind() const override { return "derived"; }
};

// Runs what it is given while it is destroyed.
class TWatched : public rtl::TObject {
  RTL_DECLARE_CLASS(TWatched, rtl::TObject)
 public:
  std::function<void(TWatched*)> OnDestruct;

 protected:
  void Destruct() override {
    // Runs before the inherited step, while the object is still whole.
    if (OnDestruct) OnDestruct(this);
    inherited::Destruct();
  }
};

// Runs what it is given while it is made: in Construct, then in
// AfterConstruction, and raises in Construct after it when told to.
class TFreedWhileMade : public rtl::TObject {
  RTL_DECLARE_CLASS(TFreedWhileMade, rtl::TObject)
 public:
  // Static because the object can't be reached from outside before Create returns. They keep their
  // values from one Create to the next.
  static inline std::function<void(TFreedWhileMade*)> InConstruct, InAfterConstruction;
  static inline bool RaiseAfter = false;
  void AfterConstruction() override {
    gLog.push_back("after construction");
    if (InAfterConstruction) InAfterConstruction(this);
  }
  void BeforeDestruction() override { gLog.push_back("before destruction"); }

 protected:
  void Construct() override {
    inherited::Construct();
    // Taken before the function runs, since that may free the object. The watch is a local and can
    // be asked afterwards, and from here on only statics and the log are touched, no field of the
    // object.
    const rtl::TObjectWatch alive(this);
    if (InConstruct) InConstruct(this);
    gLog.push_back(alive.Alive() ? "construct goes on" : "construct sees it freed");
    if (RaiseAfter) throw std::runtime_error("raised after");
  }
  void Destruct() override {
    gLog.push_back("destruct");
    inherited::Destruct();
  }
};

class TFailing : public TDerived {
  RTL_DECLARE_CLASS(TFailing, TDerived)
 public:
  TFailing() { FailInConstruct = true; }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TBase)
RTL_IMPLEMENT_CLASS(TDerived)
RTL_IMPLEMENT_CLASS(TFailing)
RTL_IMPLEMENT_CLASS(TWatched)
RTL_IMPLEMENT_CLASS(TFreedWhileMade)

TEST(ObjectTest, ConstructAndDestructReachTheMostDerivedClass) {
  gLog.clear();
  TDerived* obj = rtl::Create<TDerived>(7);
  EXPECT_EQ(obj->Value(), 7);
  obj->Free();
  const std::vector<std::string> want = {
      "base construct sees derived", "derived construct", "after construction",
      "before destruction",          "derived destruct",  "base destruct sees derived"};
  EXPECT_EQ(gLog, want);
}

TEST(ObjectTest, FailedConstructionDestroysTheObject) {
  gLog.clear();
  EXPECT_THROW(rtl::Create<TFailing>(), rtl::EInvalidOperation);
  // Neither after construction nor before destruction appears: an object that fails in Construct
  // goes straight to Destruct.
  const std::vector<std::string> want = {"base construct sees derived", "derived construct",
                                         "derived destruct", "base destruct sees derived"};
  EXPECT_EQ(gLog, want);
}

// A handler run while an object is made may free it (its owner or its
// collection, freed by the handler, frees what it holds). It is destroyed
// there, once, its watches ended, but its memory lasts until the making
// returns: Create then frees it and raises instead of handing it back.
TEST(ObjectTest, AnObjectFreedWhileItIsMadeIsDestroyedOnceAndNotHandedBack) {
  // The second Free must do nothing, so each wanted log has the destruction steps once.
  const auto freeTwice = [](TFreedWhileMade* obj) {
    obj->Free();
    obj->Free();
  };
  const struct {
    const char* Name;
    std::function<void(TFreedWhileMade*)> InConstruct, InAfterConstruction;
    bool RaiseAfter;
    std::vector<std::string> Want;
  } cases[] = {
      {"freed in Construct", freeTwice, nullptr, false,
       {"before destruction", "destruct", "construct sees it freed"}},
      {"freed in Construct, which raises after", freeTwice, nullptr, true,
       {"before destruction", "destruct", "construct sees it freed"}},
      {"freed in AfterConstruction", nullptr, freeTwice, false,
       {"construct goes on", "after construction", "before destruction", "destruct"}},
  };
  for (const auto& c : cases) {
    gLog.clear();
    TFreedWhileMade::InConstruct = c.InConstruct;
    TFreedWhileMade::InAfterConstruction = c.InAfterConstruction;
    TFreedWhileMade::RaiseAfter = c.RaiseAfter;
    // An exception raised by Construct itself reaches the caller; the EInvalidOperation of Create
    // is for a making that ended normally with the object already freed.
    if (c.RaiseAfter)
      EXPECT_THROW(rtl::Create<TFreedWhileMade>(), std::runtime_error) << c.Name;
    else
      EXPECT_THROW(rtl::Create<TFreedWhileMade>(), rtl::EInvalidOperation) << c.Name;
    EXPECT_EQ(gLog, c.Want) << c.Name;
  }
  // Made and freed as usual afterwards.
  TFreedWhileMade::InConstruct = TFreedWhileMade::InAfterConstruction = nullptr;
  // The statics would otherwise free or fail the plain object made next.
  TFreedWhileMade::RaiseAfter = false;
  gLog.clear();
  rtl::Create<TFreedWhileMade>()->Free();
  const std::vector<std::string> want = {"construct goes on", "after construction",
                                         "before destruction", "destruct"};
  EXPECT_EQ(gLog, want);
}

TEST(ObjectTest, ClassInformation) {
  gLog.clear();
  TBase* obj = rtl::Create<TDerived>();
  EXPECT_EQ(obj->ClassName(), "TDerived");
  EXPECT_TRUE(obj->Is<TBase>());
  EXPECT_TRUE(obj->Is<rtl::TObject>());
  // Is looks from the actual class up through its parents; TFailing lies below TDerived.
  EXPECT_FALSE(obj->Is<TFailing>());
  // Compared by address, so each class must have a single class record.
  EXPECT_EQ(TDerived::StaticClass().ClassParent(), &TBase::StaticClass());
  // Makes an object from the class record alone, without naming the type.
  rtl::TObject* made = TDerived::StaticClass().NewInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassType(), &TDerived::StaticClass());
  rtl::FreeAndNil(made);
  EXPECT_EQ(made, nullptr);
  obj->Free();
}

TEST(ObjectWatchTest, FreeEndsTheWatchesOfItsObjectAlone) {
  auto* a = rtl::Create<TWatched>();
  auto* b = rtl::Create<TWatched>();
  rtl::TObjectWatch first(a), onB(b);
  auto dropped = std::make_unique<rtl::TObjectWatch>(a);  // leaves the middle of a's list
  rtl::TObjectWatch copy(first), last(a), assigned;
  // Assigning moves the watch: it follows b first and then a, so freeing a has to end it while onB
  // lives on.
  assigned = onB;
  assigned = copy;
  // Taking a watch out of the middle must leave its neighbours linked, or Free would miss some of
  // them.
  dropped.reset();
  EXPECT_TRUE(first.Alive() && copy.Alive() && last.Alive() && assigned.Alive());
  a->Free();
  EXPECT_FALSE(first.Alive() || copy.Alive() || last.Alive() || assigned.Alive());
  EXPECT_TRUE(onB.Alive());
  // A copy of an ended watch is ended too and does not touch the freed object.
  rtl::TObjectWatch ofGone(first);
  EXPECT_FALSE(ofGone.Alive());
  EXPECT_FALSE(rtl::TObjectWatch(nullptr).Alive());
  EXPECT_FALSE(rtl::TObjectWatch().Alive());
  b->Free();
  EXPECT_FALSE(onB.Alive());
}

// Code that runs while its object is destroyed asks the same question of
// it: a watch taken before Free ended with it, one taken during the
// destruction lasts while the object's memory does.
TEST(ObjectWatchTest, AWatchTakenDuringTheDestructionLastsUntilTheMemoryGoes) {
  auto* obj = rtl::Create<TWatched>();
  rtl::TObjectWatch before(obj);
  // Kept outside the object, so it can still be asked after the memory is gone.
  auto during = std::make_unique<rtl::TObjectWatch>();
  // Both start as the opposite of what is expected, so the test fails if OnDestruct never runs.
  bool beforeSeen = true, duringSeen = false;
  obj->OnDestruct = [&](TWatched* self) {
    beforeSeen = before.Alive();
    *during = rtl::TObjectWatch(self);
    duringSeen = during->Alive();
  };
  obj->Free();
  EXPECT_FALSE(beforeSeen);
  EXPECT_TRUE(duringSeen);
  EXPECT_FALSE(during->Alive());
}

// Workers free objects while others watch theirs and one shared object.
TEST(ObjectWatchTest, WatchesMayBeTakenAndObjectsFreedOnAnyThread) {
  auto* shared = rtl::Create<TWatched>();
  std::vector<std::thread> workers;
  // One counter for each thread, so the workers never write to the same element.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        auto* own = rtl::Create<TWatched>();
        // While own is private to the thread, theirs joins and leaves the watches of an object
        // that all four threads use at once.
        rtl::TObjectWatch mine(own), theirs(shared), copy(mine);
        own->Free();
        if (mine.Alive() || copy.Alive() || !theirs.Alive()) ++wrong[size_t(t)];
      }
    });
  // All workers must be done before shared is freed, as they expect it to be alive throughout.
  for (auto& w : workers) w.join();
  rtl::TObjectWatch kept(shared);
  shared->Free();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  EXPECT_FALSE(kept.Alive());
}

TEST(ExceptionTest, ContextKeepsTheClassAndPrefixesTheText) {
  try {
    try {
      throw rtl::EReadError("bad data");
    } catch (rtl::Exception& e) {
      e.Prepend("Loading x: ");
      // A bare throw passes on the same object, with its class EReadError and the longer text.
      // Throwing e by name would copy it as a plain Exception.
      throw;
    }
  } catch (rtl::EFilerError& e) {
    EXPECT_STREQ(e.ClassName(), "EReadError");
    EXPECT_EQ(e.Message, "Loading x: bad data");
  }
}

TEST(UnitRunnerTest, FinalizesStartedUnitsInReverse) {
  // Static, so the lambdas can use it without capturing anything.
  static std::vector<std::string> log;
  log.clear();
  {
    rtl::TUnitRunner runner({{"A", [] { log.push_back("+A"); }, [] { log.push_back("-A"); }},
                             {"B", [] { log.push_back("+B"); }, nullptr},
                             {"C", [] { log.push_back("+C"); }, [] { log.push_back("-C"); }}});
    runner.Initialize();
  }
  // The runner finishes its units when it goes out of scope. B has no finishing function and is
  // passed over.
  EXPECT_EQ(log, (std::vector<std::string>{"+A", "+B", "+C", "-C", "-A"}));

  log.clear();
  rtl::TUnitRunner failing({{"A", [] { log.push_back("+A"); }, [] { log.push_back("-A"); }},
                            {"B", [] { throw std::runtime_error("x"); }, [] { log.push_back("-B"); }}});
  EXPECT_THROW(failing.Initialize(), std::runtime_error);
  // B never started, so its finishing function is not called. A is undone by Initialize itself, as
  // the runner still exists here.
  EXPECT_EQ(log, (std::vector<std::string>{"+A", "-A"}));
}

// Shutdown begins with the exit procedures, newest first and each once,
// while every unit of every runner still runs; one removed (its unit
// finished on its own) never runs.
TEST(UnitRunnerTest, ExitProceduresRunBeforeAnyUnitFinishes) {
  static std::vector<std::string> log;
  log.clear();
  // Kept in variables so that adding twice and removing refer to the same function pointer.
  static void (*const exitA)() = [] { log.push_back("exit A"); };
  static void (*const exitB)() = [] { log.push_back("exit B"); };
  static void (*const removed)() = [] { log.push_back("removed"); };
  rtl::TUnitRunner first({{"A",
                           [] {
                             rtl::AddExitProc(exitA);
                             rtl::AddExitProc(exitA);  // already there
                           },
                           [] { log.push_back("-A"); }}});
  rtl::TUnitRunner second({{"B", [] { rtl::AddExitProc(exitB); }, [] { log.push_back("-B"); }}});
  first.Initialize();
  second.Initialize();
  rtl::AddExitProc(removed);
  rtl::RemoveExitProc(removed);
  // The first Finalize runs the exit procedures of both runners, newest first, before it finishes
  // B. None are left for the second call, which only finishes A.
  second.Finalize();
  first.Finalize();
  EXPECT_EQ(log, (std::vector<std::string>{"exit B", "exit A", "-B", "-A"}));
}
