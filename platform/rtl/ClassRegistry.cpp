/*
 * Keeps persistent classes in groups so that a class can be found from its name alone. One shared
 * registry, made on first use, holds the groups, and the public functions work under its lock.
 * Registering puts a class and its unregistered ancestors each into the group whose group class
 * lies nearest above it. Lookup by name sees active groups only, so its answer also depends on
 * which class was activated last.
 */
#include "platform/rtl/ClassRegistry.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"

namespace rtl {

namespace {

// GroupClasses decides which classes belong to the group; Classes holds those registered in it.
// Active matters to lookup by name alone.
struct TRegGroup {
  std::vector<TClass> GroupClasses;  // the first one names the group
  std::vector<TClass> Classes;
  bool Active = false;

  // The most derived of the group's classes that AClass descends from.
  TClass BestClass(TClass AClass) const {
    TClass best = nullptr;
    for (TClass c : GroupClasses)
      if (AClass->InheritsFrom(c) && (!best || c->InheritsFrom(best))) best = c;
    return best;
  }
  bool InGroup(TClass AClass) const { return BestClass(AClass) != nullptr; }
  TClass Find(std::string_view name) const {
    for (TClass c : Classes)
      if (detail::SameName(c->ClassName(), name)) return c;
    return nullptr;
  }
  bool Registered(TClass AClass) const { return std::find(Classes.begin(), Classes.end(), AClass) != Classes.end(); }
};

struct TRegGroups {
  std::recursive_mutex Lock;
  std::vector<std::unique_ptr<TRegGroup>> Groups;
  TClass ActiveClass;

  TRegGroups() {
    auto root = std::make_unique<TRegGroup>();
    root->GroupClasses.push_back(&TPersistent::StaticClass());
    root->Active = true;
    Groups.push_back(std::move(root));
    ActiveClass = &TPersistent::StaticClass();
  }

  // The group with the most derived group class AClass descends from.
  TRegGroup* FindGroup(TClass AClass) const {
    TRegGroup* result = nullptr;
    TClass resultBest = nullptr;
    for (const auto& g : Groups) {
      TClass best = g->BestClass(AClass);
      // With groups for TPersistent and for a descendant TA, a class below TA first matches the
      // TPersistent group; TA inherits from TPersistent, so TA's group then takes over.
      if (best && (!result || best->InheritsFrom(resultBest))) {
        result = g.get();
        resultBest = best;
      }
    }
    return result;
  }

  bool Registered(TClass AClass) const {
    return std::any_of(Groups.begin(), Groups.end(), [&](const auto& g) { return g->Registered(AClass); });
  }
};

TRegGroups& Registry() {
  // A local static is built on the first call, so other units' static initialisers can register
  // classes in whatever order they run.
  static TRegGroups groups;
  return groups;
}

}  // namespace

void RegisterClass(TClass AClass) {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  const TClass persistent = &TPersistent::StaticClass();
  if (!AClass || !AClass->InheritsFrom(persistent))
    throw EFilerError(std::string(AClass ? AClass->ClassName() : "nil") + " is not a persistent class");
  // Climbs to the first ancestor already registered. If TB descends from TA and TA from
  // TPersistent, the first RegisterClass(TB) adds TB, TA and TPersistent in that order; a later
  // sibling of TB adds itself and stops at TA.
  for (TClass c = AClass; !reg.Registered(c); c = c->ClassParent()) {
    // Not nullptr here: c descends from TPersistent, whose group is made with the registry.
    TRegGroup* group = reg.FindGroup(c);
    TClass same = group->Find(c->ClassName());
    if (same && same != c) throw EFilerError(std::string("A class named ") + c->ClassName() + " already exists");
    group->Classes.push_back(c);
    if (c == persistent) break;
  }
}

void RegisterClasses(std::initializer_list<TClass> AClasses) {
  for (TClass c : AClasses) RegisterClass(c);
}

void UnRegisterClass(TClass AClass) {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  for (auto& g : reg.Groups) std::erase(g->Classes, AClass);
}

void UnRegisterClasses(std::initializer_list<TClass> AClasses) {
  for (TClass c : AClasses) UnRegisterClass(c);
}

TClass GetClass(std::string_view AClassName) {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  // Newest group first, so a later active group wins over TPersistent's, which was made first,
  // when both know the name.
  for (auto it = reg.Groups.rbegin(); it != reg.Groups.rend(); ++it)
    if ((*it)->Active)
      if (TClass c = (*it)->Find(AClassName)) return c;
  return nullptr;
}

TClass FindClass(std::string_view AClassName) {
  TClass c = GetClass(AClassName);
  if (!c) throw EClassNotFound("Class " + std::string(AClassName) + " not found");
  return c;
}

std::vector<TClass> GetRegisteredClasses() {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  std::vector<TClass> classes;
  for (const auto& g : reg.Groups) classes.insert(classes.end(), g->Classes.begin(), g->Classes.end());
  return classes;
}

void StartClassGroup(TClass AClass) {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  for (const auto& g : reg.Groups)
    if (std::find(g->GroupClasses.begin(), g->GroupClasses.end(), AClass) != g->GroupClasses.end()) return;
  auto group = std::make_unique<TRegGroup>();
  group->GroupClasses.push_back(AClass);
  // Starts active when the class activated last already descends from AClass; otherwise it waits
  // for ActivateClassGroup.
  group->Active = reg.ActiveClass && reg.ActiveClass->InheritsFrom(AClass);
  reg.Groups.push_back(std::move(group));
}

void GroupDescendentsWith(TClass AClass, TClass AClassGroup) {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  TRegGroup* group = reg.FindGroup(AClassGroup);
  if (!group) throw EFilerError(std::string(AClassGroup->ClassName()) + " is not in a class registration group");
  group->GroupClasses.push_back(AClass);
  // Descendants registered before now belong here.
  for (auto& g : reg.Groups) {
    if (g.get() == group) continue;
    // Counting down keeps the indices still to visit valid: erasing 2 shifts nothing at 1 or 0.
    for (size_t i = g->Classes.size(); i-- > 0;) {
      TClass c = g->Classes[i];
      // A class with a nearer group class in another group stays where it is.
      if (c->InheritsFrom(AClass) && reg.FindGroup(c) == group) {
        g->Classes.erase(g->Classes.begin() + i);
        group->Classes.push_back(c);
      }
    }
  }
}

TClass ActivateClassGroup(TClass AClass) {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  const TClass previous = reg.ActiveClass;
  if (AClass != previous) {
    reg.ActiveClass = AClass;
    // More than one group can come out active: each with a group class that AClass descends from,
    // and TPersistent's in any case.
    for (auto& g : reg.Groups)
      g->Active = g->InGroup(AClass) || g->GroupClasses.front() == &TPersistent::StaticClass();
  }
  return previous;
}

TClass ActiveClassGroup() {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  return reg.ActiveClass;
}

TClass ClassGroupOf(TClass AClass) {
  TRegGroups& reg = Registry();
  std::lock_guard lock(reg.Lock);
  TRegGroup* group = reg.FindGroup(AClass);
  // This need not be the class AClass matched: one added by GroupDescendentsWith stands later in
  // the list.
  return group ? group->GroupClasses.front() : nullptr;
}

}  // namespace rtl
