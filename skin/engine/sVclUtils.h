// The form-change unit: the program's own icons, the list of forms with a
// skin provider, and the routines that tell every form of a skin change.
#pragma once

#include <vector>

#include "platform/rtl/Object.h"

namespace gui {
class TForm;
class TIcon;
}  // namespace gui

namespace skin {

class TsSkinManager;

// The program file's small and large icons, taken at start-up; nil when it
// has none.
extern gui::TIcon* AppIconSmall;
extern gui::TIcon* AppIconLarge;

// The forms with a skin provider, which adds and removes its form.
extern std::vector<gui::TForm*> SkinnedForms;
void RegisterSkinnedForm(gui::TForm* Form);
void UnregisterSkinnedForm(gui::TForm* Form);

// A skin change across the forms. Forms, their controls and their windows
// hear of it once they keep skin state of their own; until then these tell
// no one.
void PrepareSkinChangingAnimation(TsSkinManager* Manager);
void FreezeFormsForSkinChange(TsSkinManager* Manager);
void ReleaseFormsAfterSkinChange(TsSkinManager* Manager, bool Animate);
void BroadcastToAllForms(rtl::TMessage& Message);

void InitializesVclUtils();
void FinalizesVclUtils();

}  // namespace skin
