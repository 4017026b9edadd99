#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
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
  void Construct() override {
    inherited::Construct();
    gLog.push_back("base construct sees " + Kind());
  }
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
  bool FailInConstruct = false;
  void AfterConstruction() override { gLog.push_back("after construction"); }
  void BeforeDestruction() override { gLog.push_back("before destruction"); }

 protected:
  void Construct() override {
    inherited::Construct();
    gLog.push_back("derived construct");
    if (FailInConstruct) throw rtl::EInvalidOperation("no");
  }
  void Destruct() override {
    gLog.push_back("derived destruct");
    inherited::Destruct();
  }
  std::string Kind() const override { return "derived"; }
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
  const std::vector<std::string> want = {"base construct sees derived", "derived construct",
                                         "derived destruct", "base destruct sees derived"};
  EXPECT_EQ(gLog, want);
}

TEST(ObjectTest, ClassInformation) {
  gLog.clear();
  TBase* obj = rtl::Create<TDerived>();
  EXPECT_EQ(obj->ClassName(), "TDerived");
  EXPECT_TRUE(obj->Is<TBase>());
  EXPECT_TRUE(obj->Is<rtl::TObject>());
  EXPECT_FALSE(obj->Is<TFailing>());
  EXPECT_EQ(TDerived::StaticClass().ClassParent(), &TBase::StaticClass());
  rtl::TObject* made = TDerived::StaticClass().NewInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassType(), &TDerived::StaticClass());
  rtl::FreeAndNil(made);
  EXPECT_EQ(made, nullptr);
  obj->Free();
}

TEST(ExceptionTest, ContextKeepsTheClassAndPrefixesTheText) {
  try {
    try {
      throw rtl::EReadError("bad data");
    } catch (rtl::Exception& e) {
      e.Prepend("Loading x: ");
      throw;
    }
  } catch (rtl::EFilerError& e) {
    EXPECT_STREQ(e.ClassName(), "EReadError");
    EXPECT_EQ(e.Message, "Loading x: bad data");
  }
}

TEST(UnitRunnerTest, FinalizesStartedUnitsInReverse) {
  static std::vector<std::string> log;
  log.clear();
  {
    rtl::TUnitRunner runner({{"A", [] { log.push_back("+A"); }, [] { log.push_back("-A"); }},
                             {"B", [] { log.push_back("+B"); }, nullptr},
                             {"C", [] { log.push_back("+C"); }, [] { log.push_back("-C"); }}});
    runner.Initialize();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"+A", "+B", "+C", "-C", "-A"}));

  log.clear();
  rtl::TUnitRunner failing({{"A", [] { log.push_back("+A"); }, [] { log.push_back("-A"); }},
                            {"B", [] { throw std::runtime_error("x"); }, [] { log.push_back("-B"); }}});
  EXPECT_THROW(failing.Initialize(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"+A", "-A"}));
}

// Shutdown begins with the exit procedures, newest first and each once,
// while every unit of every runner still runs; one removed (its unit
// finished on its own) never runs.
TEST(UnitRunnerTest, ExitProceduresRunBeforeAnyUnitFinishes) {
  static std::vector<std::string> log;
  log.clear();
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
  second.Finalize();
  first.Finalize();
  EXPECT_EQ(log, (std::vector<std::string>{"exit B", "exit A", "-B", "-A"}));
}
