#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"

namespace {

std::vector<std::string> gLog;

// Says when it is freed the proper way: Free runs BeforeDestruction and
// Destruct, which a plain delete would skip.
class TLogged : public rtl::TObject {
  RTL_DECLARE_CLASS(TLogged, rtl::TObject)
 public:
  explicit TLogged(std::string name, bool failFree = false) : FName(std::move(name)), FFailFree(failFree) {}
  void BeforeDestruction() override { gLog.push_back("before " + FName); }

 protected:
  void Destruct() override {
    gLog.push_back("free " + FName);
    inherited::Destruct();
    if (FFailFree) throw rtl::EWriteError("free fails");
  }

 private:
  std::string FName;
  bool FFailFree;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TLogged)

TEST(ScopeTest, AnOwnedObjectIsFreedHoweverTheScopeEnds) {
  gLog.clear();
  { auto a = rtl::CreateOwned<TLogged>("a"); }
  EXPECT_THROW(
      {
        rtl::TOwnedPtr<TLogged> b(rtl::Create<TLogged>("b"));
        throw std::runtime_error("fails");
      },
      std::runtime_error);
  // Given up, it lives on with whoever took it.
  TLogged* kept = nullptr;
  {
    auto c = rtl::CreateOwned<TLogged>("c");
    kept = c.release();
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"before a", "free a", "before b", "free b"}));
  kept->Free();
}

TEST(ScopeTest, AGuardRunsOnEveryWayOutUnlessDismissed) {
  gLog.clear();
  { rtl::TFinally done([] { gLog.push_back("done 1"); }); }
  EXPECT_THROW(
      {
        rtl::TFinally done([] { gLog.push_back("done 2"); });
        throw rtl::EInvalidOperation("fails");
      },
      rtl::EInvalidOperation);
  {
    rtl::TFinally undo([] { gLog.push_back("undone"); });
    undo.Dismiss();
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"done 1", "done 2"}));
}

// A clean-up that fails reports its error when nothing else went wrong;
// after an earlier error it still runs, and the earlier error goes on.
TEST(ScopeTest, TheFirstErrorGoesOn) {
  int runs = 0;
  const auto failingCleanUp = [&] {
    ++runs;
    throw rtl::EWriteError("clean-up fails");
  };
  EXPECT_THROW({ rtl::TFinally done(failingCleanUp); }, rtl::EWriteError);
  try {
    rtl::TFinally done(failingCleanUp);
    throw rtl::EReadError("work fails");
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "work fails");
  }
  EXPECT_EQ(runs, 2);

  gLog.clear();
  try {
    auto owned = rtl::CreateOwned<TLogged>("owned", true);
    throw rtl::EReadError("work fails");
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "work fails");
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"before owned", "free owned"}));
}
