// The class registry: persistent classes registered by their units, found
// by name when objects are read from a stream.
//
// Registered classes fall into class groups. At first there is one group,
// that of TPersistent, always active. StartClassGroup(C) opens a group for C
// and its descendants, GroupDescendentsWith(C, G) puts C's descendants into
// G's group, and ActivateClassGroup(C) makes C's group the one searched
// besides TPersistent's. Names compare without regard to case.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

// Registers the class and its ancestors up to TPersistent, each in the
// group it belongs to. Raises EFilerError "A class named <name> already
// exists" when another class of that name is in the group, and for classes
// that do not descend from TPersistent.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> AClasses);
void UnRegisterClass(TClass AClass);
void UnRegisterClasses(std::initializer_list<TClass> AClasses);
// The registered class of that name in an active group; nullptr when none.
TClass GetClass(std::string_view AClassName);
// As GetClass; raises EClassNotFound "Class <name> not found".
TClass FindClass(std::string_view AClassName);

// Every registered class of every group, active or not: group by group,
// each group's in the order they were registered.
std::vector<TClass> GetRegisteredClasses();

void StartClassGroup(TClass AClass);
void GroupDescendentsWith(TClass AClass, TClass AClassGroup);
// Activates the group AClass belongs to; answers the class that was
// activated before.
TClass ActivateClassGroup(TClass AClass);
TClass ActiveClassGroup();
// The first class of the group AClass belongs to; nullptr when none.
TClass ClassGroupOf(TClass AClass);

}  // namespace rtl
