/*
 * Cancels the running operation by stack unwinding.
 */
#include "platform/rtl/Exceptions.h"

namespace rtl {

// Handlers for Exception catch this too.
void Abort() { throw EAbort("Operation aborted"); }

}  // namespace rtl
