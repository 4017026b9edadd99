/*
 * Turns libjpeg's fatal errors into a longjmp to the caller and writes compressed output to an
 * open file handle through the caller's buffer. The library calls the three destination functions
 * itself: one sets the buffer up, one writes it out when full, and one writes the rest at the end.
 * A failed write records the system's code and then takes the same error exit.
 */
#include "platform/framework/JpegGlue.h"

#include <jerror.h>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace gui {

namespace {

extern "C" void TrapErrorExit(j_common_ptr Info) {
  auto* trap = reinterpret_cast<TJpegErrorTrap*>(Info->err);
  (*Info->err->format_message)(Info, trap->Message);
  std::longjmp(trap->Jump, 1);
}

// Warnings are not errors; the library's default prints them to stderr.
extern "C" void TrapOutputMessage(j_common_ptr) {}

extern "C" void FileDestInit(j_compress_ptr Info) {
  auto* dest = reinterpret_cast<TJpegFileDest*>(Info->dest);
  dest->Manager.next_output_byte = dest->Buffer;
  dest->Manager.free_in_buffer = dest->Size;
}

// A short write counts as a failure too. The system's code is saved before ERREXIT, which does not
// return.
void FileDestWrite(j_compress_ptr Info, size_t Count) {
  auto* dest = reinterpret_cast<TJpegFileDest*>(Info->dest);
  if (Count == 0) return;
  if (rtl::FileWrite(dest->Handle, dest->Buffer, rtl::Integer(Count)) != rtl::Integer(Count)) {
    dest->Error = rtl::GetLastOSError();
    ERREXIT(Info, JERR_FILE_WRITE);
  }
}

extern "C" boolean FileDestEmpty(j_compress_ptr Info) {
  auto* dest = reinterpret_cast<TJpegFileDest*>(Info->dest);
  // The whole buffer is written whatever free_in_buffer says, as libjpeg's contract for this call
  // asks.
  FileDestWrite(Info, dest->Size);
  FileDestInit(Info);
  return TRUE;
}

extern "C" void FileDestTerm(j_compress_ptr Info) {
  auto* dest = reinterpret_cast<TJpegFileDest*>(Info->dest);
  // Writes just the filled part: with 65536 bytes of buffer and 65000 free, 536 go out.
  FileDestWrite(Info, dest->Size - dest->Manager.free_in_buffer);
}

}  // namespace

void JpegFileDest(j_compress_ptr Info, TJpegFileDest* Dest, int Handle, JOCTET* Buffer, size_t Size) {
  Dest->Manager.init_destination = FileDestInit;
  Dest->Manager.empty_output_buffer = FileDestEmpty;
  Dest->Manager.term_destination = FileDestTerm;
  Dest->Handle = Handle;
  Dest->Buffer = Buffer;
  Dest->Size = Size;
  Dest->Error = 0;
  Info->dest = &Dest->Manager;
}

void InstallJpegErrorTrap(j_common_ptr Info, TJpegErrorTrap* Trap) {
  Info->err = jpeg_std_error(&Trap->Manager);
  Trap->Manager.error_exit = TrapErrorExit;
  Trap->Manager.output_message = TrapOutputMessage;
  Trap->Message[0] = '\0';
}

}  // namespace gui
