// File mappings backed by the paging file: unnamed ones for this process,
// named ones shared by every process of the user that names them. A mapping
// lives while a handle or a view of it is open.
#pragma once

#include "platform/win/kernel/Kernel.h"

namespace win {

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;

constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// File must be INVALID_HANDLE_VALUE (the paging file; file-backed mappings
// are not needed here). A new mapping has the given size, zero-filled, and
// size 0 fails with ERROR_INVALID_PARAMETER; an existing name opens that
// mapping with its own size and sets ERROR_ALREADY_EXISTS.
HANDLE CreateFileMappingA(HANDLE file, const SECURITY_ATTRIBUTES* attributes, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name);
// Opens an existing named mapping; null with ERROR_FILE_NOT_FOUND otherwise.
HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);

// Maps Bytes (0: up to the end) from the offset, which must be a multiple of
// the allocation granularity (ERROR_MAPPED_ALIGNMENT). A view past the end,
// or writable over a read-only mapping, fails with ERROR_ACCESS_DENIED.
// FILE_MAP_COPY gives a private copy-on-write view.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
// Takes the base address MapViewOfFile returned; anything else fails with
// ERROR_INVALID_ADDRESS.
BOOL UnmapViewOfFile(LPCVOID baseAddress);

}  // namespace win
