/*
 * Registers one global editor environment with GoogleTest during static initialization, before
 * tests run.
 */
#include "tests/editors/foundation/EditorsEnvironment.h"

namespace {
const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new fdtest::TEditorsEnvironment);
}  // namespace
