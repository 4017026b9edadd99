// libjpeg's error handling for C++ callers: an error formats the library's
// message and jumps back to the caller's setjmp, so no exception ever
// crosses libjpeg's C frames. The JPEG picture class and the imaging
// library's JPEG codec share it. Include it in .cpp files only: jpeglib.h
// brings C macros and types.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace gui {

struct TJpegErrorTrap {
  jpeg_error_mgr Manager;  // first member: the trap is found through cinfo->err
  std::jmp_buf Jump;       // set by the caller with setjmp before any library call
  char Message[JMSG_LENGTH_MAX];
};

// Makes Trap the error manager of Info: the library's standard manager with
// error_exit replaced by the jump to Trap->Jump (Message then holds the
// library's formatted text), and warnings and trace messages dropped.
void InstallJpegErrorTrap(j_common_ptr Info, TJpegErrorTrap* Trap);

// A compressor's destination: an open file written through the runtime's
// file layer (rtl::FileWrite), Size bytes at a time from the caller's
// Buffer. A write the system refuses ends the compression with libjpeg's
// file-write error, Error holding the system's last error code.
struct TJpegFileDest {
  jpeg_destination_mgr Manager;  // first member: found through cinfo->dest
  int Handle;
  JOCTET* Buffer;
  size_t Size;
  int Error;
};
void JpegFileDest(j_compress_ptr Info, TJpegFileDest* Dest, int Handle, JOCTET* Buffer, size_t Size);

}  // namespace gui
