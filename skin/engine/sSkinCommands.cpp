#include "skin/engine/sSkinCommands.h"

#include "platform/win/user/MessageLoop.h"

namespace skin {

win::UINT SkinCommandMessage = SM_SKINCOMMAND;

void InitializesSkinCommands() {
  // The name stays registered for outside tools that look for it; the
  // library itself always uses the fixed number.
  win::RegisterWindowMessageA("VA_RIZADIVO");
  SkinCommandMessage = SM_SKINCOMMAND;
}

}  // namespace skin
