// The fake theme library registered before the editor library starts, so
// its theme binding finds it; then the units, as in the program.
#include "tests/editors/foundation/EditorsEnvironment.h"
#include "tests/editors_themed/FakeThemeModule.h"

namespace {
const testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new fdtest::TEditorsEnvironment(&themetest::RegisterFakeThemeModule));
}  // namespace
