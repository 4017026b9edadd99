/*
 * Instantiates the extension layer for the framework's status bar and gives TJvExStatusBar its
 * class record and two published properties, which InitializeJvExComCtrls registers; AboutJvLib is
 * marked not stored, its setter keeping nothing.
 */
#include "controls/JvExComCtrls.h"

#include "controls/JvExControlsImpl.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(controls::TJvExStatusBar)

namespace controls {

template class TJvExControl<gui::TStatusBar>;

namespace {
constexpr rtl::TPropInfo kStatusBarProps[] = {
    rtl::Prop<&TJvExStatusBar::AboutJvLib, &TJvExStatusBar::SetAboutJvLib>("AboutJvLib").NotStored(),
    rtl::Prop<&TJvExStatusBar::DotNetHighlighting, &TJvExStatusBar::SetDotNetHighlighting>("DotNetHighlighting",
                                                                                            false),
};
}  // namespace

void InitializeJvExComCtrls() { rtl::RegisterProperties(TJvExStatusBar::StaticClass(), kStatusBarProps); }
void FinalizeJvExComCtrls() {}

}  // namespace controls
