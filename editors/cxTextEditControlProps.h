// The published members the text editor controls share (the text edit,
// the mask edit, the popup edit and the combo box): one table per control
// class, made from the same list, so a form description sets each of them
// up by the same names.
#pragma once

#include "editors/cxEdit.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"

namespace editors {

// Builds, at compile time, the table of members through which a form description sets up a text
// editor control, and hands that table to the class registry. Each control class E gets its own
// instance, made from E's getters and setters, so E must offer members of these exact names or the
// instantiation does not compile. The quoted names are the ones a description uses, so renaming
// one breaks descriptions written with the old name. Some entries carry a value beside the name or
// a StoredIf condition asked of E, and OnEditing is listed without a setter.
template <class E>
inline constexpr rtl::TPropInfo kTextEditorControlProps[] = {
    rtl::Prop<&E::Anchors, &E::SetAnchors>("Anchors").template StoredIf<&E::IsAnchorsStored>(),
    rtl::Prop<&E::AutoSize, &E::SetAutoSize>("AutoSize", true),
    rtl::Prop<&E::BeepOnEnter, &E::SetBeepOnEnter>("BeepOnEnter", true),
    rtl::Prop<&E::Constraints, &E::SetConstraints>("Constraints"),
    rtl::Prop<&E::DragCursor, &E::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&E::DragKind, &E::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&E::DragMode, &E::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&E::Enabled, &E::SetEnabled>("Enabled", true),
    rtl::Prop<&E::ImeMode, &E::SetImeMode>("ImeMode", gui::imDontCare),
    rtl::Prop<&E::ImeName, &E::SetImeName>("ImeName"),
    rtl::Prop<&E::ParentColor, &E::SetParentColor>("ParentColor", false),
    rtl::Prop<&E::ParentFont, &E::SetParentFont>("ParentFont", true),
    rtl::Prop<&E::ParentShowHint, &E::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&E::PopupMenu, &E::SetPopupMenu>("PopupMenu"),
    rtl::Prop<&E::Properties, &E::SetProperties>("Properties"),
    rtl::Prop<&E::ShowHint, &E::SetShowHint>("ShowHint").template StoredIf<&E::IsShowHintStored>(),
    rtl::Prop<&E::Style, &E::SetStyle>("Style"),
    rtl::Prop<&E::StyleDisabled, &E::SetStyleDisabled>("StyleDisabled"),
    rtl::Prop<&E::StyleFocused, &E::SetStyleFocused>("StyleFocused"),
    rtl::Prop<&E::StyleHot, &E::SetStyleHot>("StyleHot"),
    rtl::Prop<&E::TabOrder, &E::SetTabOrder>("TabOrder"),
    rtl::Prop<&E::TabStop, &E::SetTabStop>("TabStop", true),
    rtl::Prop<&E::Text, &E::SetText>("Text").template StoredIf<&E::IsTextStored>(),
    rtl::Prop<&E::Visible, &E::SetVisible>("Visible", true),
    rtl::Prop<&E::OnClick, &E::SetOnClick>("OnClick"),
    rtl::Prop<&E::OnContextPopup, &E::SetOnContextPopup>("OnContextPopup"),
    rtl::Prop<&E::OnDblClick, &E::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&E::OnDragDrop, &E::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&E::OnDragOver, &E::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&E::OnEditing>("OnEditing"),
    rtl::Prop<&E::OnEndDock, &E::SetOnEndDock>("OnEndDock"),
    rtl::Prop<&E::OnEndDrag, &E::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&E::OnEnter, &E::SetOnEnter>("OnEnter"),
    rtl::Prop<&E::OnExit, &E::SetOnExit>("OnExit"),
    rtl::Prop<&E::OnKeyDown, &E::SetOnKeyDown>("OnKeyDown"),
    rtl::Prop<&E::OnKeyPress, &E::SetOnKeyPress>("OnKeyPress"),
    rtl::Prop<&E::OnKeyUp, &E::SetOnKeyUp>("OnKeyUp"),
    rtl::Prop<&E::OnMouseDown, &E::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&E::OnMouseEnter, &E::SetOnMouseEnter>("OnMouseEnter"),
    rtl::Prop<&E::OnMouseLeave, &E::SetOnMouseLeave>("OnMouseLeave"),
    rtl::Prop<&E::OnMouseMove, &E::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&E::OnMouseUp, &E::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&E::OnStartDock, &E::SetOnStartDock>("OnStartDock"),
    rtl::Prop<&E::OnStartDrag, &E::SetOnStartDrag>("OnStartDrag"),
};

// Publishes E's members and registers the class for form descriptions.
template <class E>
void RegisterTextEditorControlProperties() {
  // Naming the table with E here instantiates it, so a getter or setter that E lacks shows up as a
  // compile error at this call. The table is an inline constexpr variable with static storage, so
  // it outlives the call even if the registry keeps a pointer into it.
  rtl::RegisterProperties(E::StaticClass(), kTextEditorControlProps<E>);
  // The address of what StaticClass returns is passed, so it has to return a reference to a
  // lasting class descriptor and not a temporary.
  rtl::RegisterClasses({&E::StaticClass()});
}

}  // namespace editors
