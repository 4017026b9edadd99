// The I/O callback tables codecs read and write through (files, framework
// streams, memory blocks), the buffered file window under the file table,
// and line and size routines over any table.
#pragma once

#include <string>

#include "imaging/ImagingTypes.h"

namespace imaging {

// The three tables; constant after start-up.
const TIOCallbacks& FileIO();
const TIOCallbacks& StreamIO();
const TIOCallbacks& MemoryIO();

// The size of the data behind Handle; the position is left where it was.
Integer GetInputSize(const TIOCallbacks& IO, TImagingHandle Handle);

// Reads one line ended by CR or LF (at most 1024 bytes). On success the
// handle stands just after the first line-end byte. When no further byte
// follows the line end, when the data ends first, on 1024 bytes without a
// line end, or (with FailOnControl) on a control byte other than CR and LF,
// the handle goes back to where it stood and the result is false.
Boolean ReadLine(const TIOCallbacks& IO, TImagingHandle Handle, std::string& Line,
                 Boolean FailOnControl);
// Writes Text followed by LineEnding in one Write.
void WriteLine(const TIOCallbacks& IO, TImagingHandle Handle, const std::string& Text,
               const std::string& LineEnding);

// Unit start-up: the tables, and the file table handed to the core.
void InitializeImagingIO();
void FinalizeImagingIO();

}  // namespace imaging
