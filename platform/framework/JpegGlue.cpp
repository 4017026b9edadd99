#include "platform/framework/JpegGlue.h"

namespace gui {

namespace {

extern "C" void TrapErrorExit(j_common_ptr Info) {
  auto* trap = reinterpret_cast<TJpegErrorTrap*>(Info->err);
  (*Info->err->format_message)(Info, trap->Message);
  std::longjmp(trap->Jump, 1);
}

// Warnings are not errors; the library's default prints them to stderr.
extern "C" void TrapOutputMessage(j_common_ptr) {}

}  // namespace

void InstallJpegErrorTrap(j_common_ptr Info, TJpegErrorTrap* Trap) {
  Info->err = jpeg_std_error(&Trap->Manager);
  Trap->Manager.error_exit = TrapErrorExit;
  Trap->Manager.output_message = TrapOutputMessage;
  Trap->Message[0] = '\0';
}

}  // namespace gui
