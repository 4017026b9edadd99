// The sweep of a control shared between two owners: every control the
// libraries register that links another component it may share with others
// (a popup edit's popup control, an image list, a style controller or
// style manager; found through its published properties and those of the
// objects it holds) is put on a form with one of the same class, and with
// one of another class that links the same kind, both linking one shared
// component.
//
// Each is used while the other holds it: the other drops its popup down
// while the first one's popup holds the control (shows the shared popup
// menu), draws, lets go of the shared component (a popup menu or an action
// it keeps) and is freed; then the first is used as it would be alone (its
// popup dropped down and closed, its popup menu shown, the shared component
// changed). It must end as it ends alone: the same pixels, a popup control
// back home with its own parent, bounds, alignment and visibility, and the
// popup menu shown for it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"

namespace sharesweep {

// A popup menu and an action are linked by nearly every control: their
// owners are one control for each way the link is made (the class that
// keeps a popup menu; each class of action link a control makes), and the
// other owner is freed while it still links them.
enum TKind { kdPopupControl, kdImageList, kdStyle, kdPopupMenu, kdAction, KindCount };

const char* KindName(TKind Kind);

struct TTarget {
  rtl::TClass Class = nullptr;    // the control that is checked
  std::string Path;               // its link: "Properties.PopupControl", "Images"
  rtl::TClass Partner = nullptr;  // the other owner
  std::string PartnerPath;
  TKind Kind = kdImageList;
  // "TcxPopupEdit_Properties_PopupControl_with_TcxPopupEdit".
  std::string Name() const;
};

void PrintTo(const TTarget& Target, std::ostream* Out);

std::vector<TTarget> Targets();

// A finding is a failure of the running test.
void SweepTarget(const TTarget& Target);

// Kinds of sharing the sweep leaves out, and why.
struct TExclusion {
  const char* What;
  const char* Why;
};
const std::vector<TExclusion>& Exclusions();

}  // namespace sharesweep
