// What the standard controls' source files share (the colours a control
// answers, the items of list windows, owner drawing); for them only.
#pragma once

#include <functional>
#include <string>

#include "platform/framework/StdCtrls.h"

namespace gui::detail {

// The colours a control's window asks its parent for: the control's font
// colour on its brush.
void AnswerCtlColor(TWinControl* c, TMessage& m);
bool IsCtlColor(win::UINT msg);

// Item i's text in a list window, through the messages for its length and
// its text; raises when there is no such item.
std::string ListText(win::HWND h, win::UINT lenMsg, win::UINT textMsg, Integer i);
// A list control's items are its window's when the window exists or can be
// made; otherwise the control keeps them in a list of its own.
bool ItemsInWindow(const TWinControl* c);
// The error that ends a call on a list's items once the control's own
// handlers (run by its window made on demand, or by an item's message)
// freed the control and its items with it.
[[noreturn]] void RaiseListFreed();

// WM_DRAWITEM for an owner-drawn list item: the canvas on the item's DC in
// the control's font and colours (highlighted when selected), `draw` for an
// item, the focus rectangle.
void DrawOwnerItem(TWinControl* control, TCanvas* canvas, TMessage& m,
                   const std::function<void(Integer, TRect, TOwnerDrawState)>& draw);

}  // namespace gui::detail
