// A component told that another leaves its owner tells what it owns first,
// and a handler there may free it: the extended controls go on only while
// they live (run it under the sanitizer).
#include <gtest/gtest.h>

#include <functional>

#include "ExtControlsTestSupport.h"
#include "controls/JvSpeedButton.h"
#include "controls/JvXPButtons.h"
#include "controls/JvXPCore.h"
#include "controls/JvgSpeedButton.h"

namespace exttest {
namespace {

using namespace controls;

// Told that another component leaves its owner, frees the owner (and
// itself with it).
struct TFreesItsOwner : rtl::TComponent {
  using rtl::TComponent::TComponent;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent != this && Owner()) Owner()->Free();  // nothing after
  }
};

class FreedWhileToldTest : public ExtControlsTest {};

TEST_F(FreedWhileToldTest, AnOwnerFreedByAComponentItTellsOfAnotherIsNotReadAfter) {
  struct TCase {
    const char* Name;
    std::function<rtl::TComponent*()> Make;
  };
  const TCase cases[] = {
      {"speed button", [] { return rtl::Create<TJvSpeedButton>(nullptr); }},
      {"framed speed button", [] { return rtl::Create<TJvgSpeedButton>(nullptr); }},
      {"XP style manager", [] { return rtl::Create<TJvXPStyleManager>(nullptr); }},
      {"XP button", [] { return rtl::Create<TJvXPButton>(nullptr); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    rtl::TComponent* owner = c.Make();
    auto* leaving = rtl::Create<rtl::TComponent>(owner);
    (void)rtl::Create<TFreesItsOwner>(owner);
    const rtl::TObjectWatch alive(owner);
    owner->RemoveComponent(leaving);
    EXPECT_FALSE(alive.Alive());
  }
}

}  // namespace
}  // namespace exttest
