// Reading components from the resources the build embedded: a form's
// description is an RCDATA resource named after its class (the text form in
// <library>/resources/<ClassName>.form, converted to the binary form at build
// time), and a form class derived from another reads its ancestors'
// descriptions first.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/Component.h"
#include "platform/rtl/Streams.h"
#include "platform/win/kernel/WinTypes.h"

namespace rtl {

// A read-only stream over the bytes of a resource. Raises EResNotFound
// "Resource <name> not found".
class TResourceStream : public TCustomMemoryStream {
  RTL_DECLARE_CLASS(TResourceStream, TCustomMemoryStream)
 public:
  TResourceStream(win::HINSTANCE Instance, const std::string& ResName, win::LPCSTR ResType);
};

// Reads the descriptions of Instance's class and of its ancestors up to (not
// including) RootAncestor, the furthest ancestor first, into Instance; Loaded
// runs once for every component read, after the last description. False
// when no class on the way has a description.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);
// Reads the description named ResName into Instance; false when there is no
// such resource.
bool InitComponentRes(const std::string& ResName, TComponent* Instance);
// As InitComponentRes, raising EResNotFound when the resource is missing.
TComponent* ReadComponentRes(const std::string& ResName, TComponent* Instance);

// Files holding one component with a resource header.
TComponent* ReadComponentResFile(std::string_view FileName, TComponent* Instance);
void WriteComponentResFile(std::string_view FileName, TComponent* Instance);

}  // namespace rtl
