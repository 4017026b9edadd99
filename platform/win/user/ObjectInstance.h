// Window procedures bound to objects. A WNDPROC is a plain function
// pointer; MakeObjectInstance hands out a distinct one from a fixed pool of
// trampolines, each bound at run time to an object's method, so subclass
// chains can compare procedures and restore only their own.
#pragma once

#include "platform/rtl/Method.h"
#include "platform/win/user/Messages.h"

namespace win {

// The framework's window method: the message record in, its Result out.
using TWndMethod = rtl::TMethod<TMessage&>;

// Raises rtl::Exception when every trampoline is in use.
WNDPROC MakeObjectInstance(TWndMethod method);
// Returns the trampoline to the pool; other procedures are ignored.
void FreeObjectInstance(WNDPROC proc);
// The method a trampoline calls (empty for other procedures).
TWndMethod ObjectInstanceMethod(WNDPROC proc);
// Trampolines in use, and the pool's size.
size_t ObjectInstancesInUse();
size_t ObjectInstanceCapacity();

}  // namespace win
