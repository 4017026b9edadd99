// Compares what a class publishes, through its property tables and those
// of its ancestors, with the list its description gives: every listed name
// published (and writable, so a form description can set it), with the
// listed default and "never stored" where the list gives them; and nothing
// published beyond the list, the framework base's own properties and the
// names kept on purpose.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

namespace published {

struct TName {
  std::string Name;
  std::optional<rtl::Int64> Default;
  bool NeverStored = false;
};

// A published name without a default of its own.
inline TName P(const char* Name) { return {Name, std::nullopt, false}; }
// A published name with a default: a value equal to it is not written.
template <class D>
TName P(const char* Name, D Default) {
  if constexpr (requires { Default.Bits(); }) return {Name, rtl::Int64(Default.Bits()), false};
  else return {Name, rtl::Int64(Default), false};
}
// A published name that is never written.
inline TName NotStored(const char* Name) { return {Name, std::nullopt, true}; }

// Names joined into one list.
inline std::vector<TName> operator+(std::vector<TName> A, const std::vector<TName>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Every name a framework class publishes (its own and its ancestors'),
// without Except: for descriptions that take over "the framework's set".
inline std::vector<TName> PublishedBy(const rtl::TClassInfo& Class, const std::vector<std::string>& Except = {}) {
  std::vector<TName> names;
  for (const rtl::TPropInfo* p : rtl::GetPropList(&Class)) {
    bool skip = false;
    for (const std::string& e : Except) skip = skip || rtl::SameText(e, p->Name);
    if (!skip) names.push_back(P(p->Name));
  }
  return names;
}

struct TPublishedList {
  const rtl::TClassInfo* Class;
  // The framework class it builds on: what that publishes may be published
  // again without being listed.
  const rtl::TClassInfo* Base;
  std::vector<TName> Names;
  // Published beyond the description, on purpose.
  std::vector<std::string> Kept = {};
};

// The differences, one line each; empty when the class publishes what the
// list says.
inline std::vector<std::string> Differences(const TPublishedList& List) {
  std::vector<std::string> out;
  auto listed = [&](const std::string& name) {
    for (const TName& n : List.Names)
      if (rtl::SameText(n.Name, name)) return true;
    return false;
  };
  auto kept = [&](const std::string& name) {
    for (const std::string& k : List.Kept)
      if (rtl::SameText(k, name)) return true;
    return false;
  };
  for (const TName& n : List.Names) {
    const rtl::TPropInfo* p = rtl::GetPropInfo(List.Class, n.Name);
    if (!p) {
      out.push_back("not published: " + n.Name);
      continue;
    }
    // An object property is read in place, and one never stored may be
    // shown only; any other must take a value.
    if (!p->IsWritable() && p->Kind != rtl::tkClass && !n.NeverStored) out.push_back("read-only: " + n.Name);
    if (n.Default && (!p->HasDefault || p->Default != *n.Default))
      out.push_back("default of " + n.Name + ": " + (p->HasDefault ? std::to_string(p->Default) : "none") +
                    ", listed " + std::to_string(*n.Default));
    if (n.NeverStored && (p->StoredFn || p->StoredValue)) out.push_back("stored, listed never stored: " + n.Name);
  }
  for (const rtl::TPropInfo* p : rtl::GetPropList(List.Class)) {
    if (listed(p->Name) || kept(p->Name)) continue;
    if (List.Base && rtl::IsPublishedProp(List.Base, p->Name)) continue;
    out.push_back("published, not listed: " + std::string(p->Name));
  }
  for (const std::string& k : List.Kept) {
    if (!rtl::IsPublishedProp(List.Class, k)) out.push_back("kept, not published: " + k);
    if (listed(k)) out.push_back("kept and listed: " + k);
  }
  return out;
}

// The published ordinal properties of Instance, and of the parts its
// object properties hold, whose value differs from their default.
inline std::vector<std::string> DefaultsMissed(rtl::TObject* Instance, const std::string& Path = "") {
  std::vector<std::string> out;
  for (const rtl::TPropInfo* p : rtl::GetPropList(Instance)) {
    if (rtl::tkOrdinals.Contains(p->Kind) && p->HasDefault && rtl::GetOrdProp(Instance, p) != p->Default)
      out.push_back(Path + p->Name + " = " + std::to_string(rtl::GetOrdProp(Instance, p)) + ", default " +
                    std::to_string(p->Default));
    if (p->Kind != rtl::tkClass) continue;
    // Another component is only referred to; the object's own parts are
    // written within it.
    if (rtl::TObject* sub = rtl::GetObjectProp(Instance, p); sub && !sub->InheritsFrom(&rtl::TComponent::StaticClass()))
        for (std::string& s : DefaultsMissed(sub, Path + p->Name + ".")) out.push_back(std::move(s));
  }
  return out;
}

inline std::string Lines(const std::vector<std::string>& Items) {
  std::string text;
  for (const std::string& s : Items) text += "  " + s + "\n";
  return text;
}

}  // namespace published
