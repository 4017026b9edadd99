// The skin engine driven as a program by hostile callers: see ApiSkinFuzz.h.
#include "ApiSkinFuzz.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ApiProgram.h"
#include "tests/fuzz/api-skin/ApiSkinCommand.h"
#include "tests/fuzz/support/FuzzStart.h"
#include "tests/skin/SkinStatePanel.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Threads.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acGlow.h"
#include "skin/engine/acMenuSupport.h"
#include "skin/engine/acThdTimer.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sGradients.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acSBUtils.h"

#ifndef TESSELOR_SOURCE_DIR
#error "TESSELOR_SOURCE_DIR names the sources (for the default skin)"
#endif

namespace fuzz {

namespace {

using api::THostile;
using api::THostileWorld;
using api::TProgram;
using api::TSlots;
using rtl::Integer;

// Non-null only while ApiSkin's step loop runs. It is set after the starting world is built and
// cleared before the invariants and the frees, so events fired in those phases change nothing and
// take no bytes from the program.
THostile* gHostile = nullptr;

void Hostile(rtl::TObject* Sender) {
  if (gHostile) gHostile->Call(Sender);
}

// A windowed child with skin state: skin commands and common messages go
// through the engine's handlers, after the hostile caller has had its say.
class THostilePanel : public skintest::TSkinStatePanel {
 public:
  using TSkinStatePanel::TSkinStatePanel;

 protected:
  void Heard(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage || Message.Msg == win::WM_PAINT || Message.Msg == win::WM_SIZE)
      Hostile(this);
  }
};

// A graphic child, painted flat in the colour of its Tag, that lets the
// hostile caller act whenever it is told a skin command or painted.
class THostileGraphic : public gui::TGraphicControl {
 public:
  explicit THostileGraphic(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}

  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage || Message.Msg == win::WM_PAINT) {
      // The hostile call may free this control, by itself, with its parent or in a cleared list.
      // The watch sits on the stack, so it can still be asked afterwards; once it reads dead no
      // member may be touched, and the inherited handler is skipped.
      const rtl::TObjectWatch alive(this);
      Hostile(this);
      if (!alive.Alive()) return;
    }
    inherited::WndProc(Message);
  }

 protected:
  void Paint() override {
    // The mask keeps 24 bits, so a Tag of -1 paints as 0xFFFFFF. The picture depends on the Tag
    // and the size alone, which is what lets CheckPaintTwice expect equal pixels from two paints.
    Canvas()->Brush()->SetColor(gui::TColor(Tag() & 0xFFFFFF));
    Canvas()->FillRect({0, 0, Width(), Height()});
  }
};

// Receives the manager's, timers' and menus' events.
class TReceiver : public rtl::TObject {
 public:
  void Notify(rtl::TObject* Sender) { Hostile(Sender); }
  // With a null sender, FreeSender and ChangeProperty do nothing, FreeOwner and Clear pick their
  // target from the world, and Capture releases the mouse. The results are filled in after the
  // call, so a raise leaves them as they were passed in.
  void ExtraLine(gui::TMenuItem*, std::string& Section, std::string& Caption, gui::TBitmap*&, bool& Visible) {
    Hostile(nullptr);
    Section = "EXTRALINE";
    Caption = "x";
    Visible = true;
  }
};

// The state of one input's run. The slots only watch their objects and own none of them, so
// ApiSkin frees what is left at the end; the bitmaps are owned. Events hold the address of
// Receiver, so the objects they are set on have to be gone before the world is.
struct TWorld {
  explicit TWorld(TProgram& Program) : P(Program) {}
  TProgram& P;
  TSlots<skin::TsSkinManager> Managers{2};
  TSlots<gui::TForm> Forms{2};
  TSlots<gui::TControl> Controls{10};
  TSlots<skin::TsCommonData> Data{2};
  TSlots<skin::TacThreadedTimer> Timers{2};
  std::vector<rtl::TOwnedPtr<gui::TBitmap>> Bitmaps;
  TReceiver Receiver;
  // The entry running now, for a hostile caller that calls it again.
  void (*Current)(TWorld&) = nullptr;

  // A pick costs one byte and wraps: with two slots, byte 3 reads slot 1. It gives null for a slot
  // that was never filled or whose object is gone, so the result needs a test before use; the same
  // holds for Form and Control.
  skin::TsSkinManager* Manager() { return Managers.At(P.Byte()); }
  gui::TForm* Form() { return Forms.At(P.Byte()); }
  gui::TControl* Control() { return Controls.At(P.Byte()); }
  // A windowed control of the world, or a form.
  gui::TWinControl* Container() {
    if (P.Bool()) return Form();
    return dynamic_cast<gui::TWinControl*>(Control());
  }
  // Never null, since ApiSkin adds three bitmaps before the first step and no entry removes one.
  // Two picks in one entry can give the same bitmap, so source and target may be one.
  gui::TBitmap* Bitmap() { return Bitmaps[P.Index(Bitmaps.size())].get(); }
  win::RECT Rect() {
    const Integer l = P.Coord(), t = P.Coord();
    // One selector byte in eight gives free corners, which may be inverted or sit at the limits.
    // Otherwise the sizes are added with saturation: coordinate bytes 20 and 60 read as 20 and
    // 100, so left 20 gets right 120. The braces fix the order of the reads.
    if (P.Byte() < 32) return {l, t, P.Int(), P.Int()};
    return {l, t, api::SaturatingAdd(l, P.Coord()), api::SaturatingAdd(t, P.Coord())};
  }
  std::string Section() {
    static const char* const names[] = {"FORM", "BUTTON", "EDIT", "PANEL", "SOLID", "MAINMENU", "MENUITEM",
                                        "CHECKBOX", "PAGECONTROL", "MDIAREA", "SCROLLBTNLEFT", "SCROLLSLIDERH",
                                        "EXTRALINE", "ICOLINE", "DIVIDERV", "TOOLBAR", "GLOBALINFO", "CAPTION",
                                        "NOSUCHSECTION", ""};
    // The 20 names share the bytes below 240 evenly, 12 each: byte 41 gives BUTTON, byte 38
    // NOSUCHSECTION. The rest take a free text. A change in the number of names changes what
    // existing inputs pick.
    const uint8_t b = P.Byte();
    if (b >= 240) return P.Text();
    return names[b % std::size(names)];
  }
  // Two kinds of data come from here: a free-standing one from the slots, or the one that belongs
  // to a panel. Null comes back for an empty slot and for a control that is no THostilePanel, so
  // the entries test it.
  skin::TsCommonData* CommonData() {
    if (P.Bool()) return Data.At(P.Byte());
    auto* panel = dynamic_cast<THostilePanel*>(Control());
    return panel ? panel->SkinData : nullptr;
  }
};

TWorld* gWorld = nullptr;

const std::string& SkinsFolder() {
  static const std::string folder = TESSELOR_SOURCE_DIR "/skin/skins/";
  return folder;
}

// Frees an object of the world unless it is already going.
void FreeObject(rtl::TObject* Object) {
  auto* component = dynamic_cast<rtl::TComponent*>(Object);
  if (!component) return;
  // A callback can arrive from inside the object's own destructor; a second Free there would
  // destroy it twice.
  if (component->ComponentState().Contains(rtl::csDestroying)) return;
  component->Free();
}

// Returns as soon as the queue is empty, as PeekMessageA does not wait, and after Count messages
// even if handlers keep posting more. A dispatched message can reach a hostile callback that
// serves messages again; THostile's depth limit of 3 ends that nesting.
void ServeMessages(int Count) {
  win::MSG m;
  for (int i = 0; i < Count && win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE); ++i) {
    win::TranslateMessage(&m);
    win::DispatchMessageA(&m);
  }
}

// The actions hold W by reference and draw their own arguments from W.P, the same program the
// running entry reads. A callback in the middle of an entry therefore takes bytes the entry would
// have read next, and the world must outlive the returned hooks.
THostileWorld MakeHostileWorld(TWorld& W) {
  THostileWorld h;
  h.FreeSender = [](rtl::TObject* Sender) { FreeObject(Sender); };
  h.FreeOwner = [&W](rtl::TObject* Sender) {
    if (auto* control = dynamic_cast<gui::TControl*>(Sender)) {
      if (control->Parent()) FreeObject(control->Parent());
    } else {
      FreeObject(W.Forms.At(W.P.Byte()));
    }
  };
  h.FreeSibling = [&W](rtl::TObject*) {
    switch (W.P.Byte() % 4) {
      case 0: FreeObject(W.Managers.At(W.P.Byte())); break;
      case 1: FreeObject(W.Forms.At(W.P.Byte())); break;
      case 2: FreeObject(W.Timers.At(W.P.Byte())); break;
      default: FreeObject(W.Controls.At(W.P.Byte())); break;
    }
  };
  h.Clear = [&W](rtl::TObject* Sender) {
    auto* control = dynamic_cast<gui::TControl*>(Sender);
    gui::TWinControl* parent = control ? control->Parent() : W.Container();
    if (!parent) return;
    // Freeing a child can set off callbacks that free the parent too, so the watch is asked before
    // each look at the list. The count is read afresh each time and the last child taken, since
    // the list may shrink by more than one.
    const rtl::TObjectWatch alive(parent);
    while (alive.Alive() && parent->ControlCount() > 0) {
      gui::TControl* last = parent->Controls(parent->ControlCount() - 1);
      // A child already being destroyed may still be listed; freeing it again would destroy it
      // twice, and looping on without freeing it would never end.
      if (last->ComponentState().Contains(rtl::csDestroying)) break;
      last->Free();
    }
  };
  h.Reenter = [&W](rtl::TObject*) {
    // Current is the entry ApiSkin started, also when the call comes from a nested run. The nested
    // run reads its arguments from the program's present position. The depth limit in THostile
    // keeps this from recursing without end.
    if (W.Current) W.Current(W);
  };
  h.ChangeProperty = [&W](rtl::TObject* Sender) {
    auto* control = dynamic_cast<gui::TControl*>(Sender);
    if (!control) {
      // The remainder keeps the sign, so offsets lie from -359 to 359: the lowest 32-bit value
      // gives -128. The SetHueOffset entry passes its number unreduced.
      if (auto* manager = dynamic_cast<skin::TsSkinManager*>(Sender)) manager->SetHueOffset(W.P.Int() % 360);
      return;
    }
    switch (W.P.Byte() % 5) {
      case 0: control->SetVisible(!control->Visible()); break;
      case 1: control->SetBounds(W.P.Coord(), W.P.Coord(), W.P.Coord(), W.P.Coord()); break;
      case 2: {
        // The container is any the program names: null takes the control out of its parent, and
        // the control itself or one of its own children can come up as its new parent.
        control->SetParent(W.Container());
        break;
      }
      case 3: control->SetTag(W.P.Int()); break;
      default: control->SetColor(gui::TColor(W.P.Long() & 0xFFFFFF)); break;
    }
  };
  h.Capture = [](rtl::TObject* Sender) {
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Sender); windowed && windowed->HandleAllocated())
      win::SetCapture(windowed->Handle());
    else
      win::ReleaseCapture();
  };
  h.ModalLoop = [](rtl::TObject*) { ServeMessages(8); };
  h.SkinChange = [&W](rtl::TObject*) {
    if (skin::TsSkinManager* manager = W.Manager()) manager->SetActive(!manager->Active());
  };
  return h;
}

// ---------------------------------------------------------------- the vocabulary

struct TEntry {
  const char* Name;
  void (*Run)(TWorld&);
};

void NewManager(TWorld& W) {
  // Tested before the manager is made: it has no owner, and Put drops what finds no slot, so an
  // extra one would never be freed.
  if (W.Managers.Full()) return;
  auto* manager = rtl::Create<skin::TsSkinManager>(nullptr);
  manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
  manager->SetOnBeforeChange(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  manager->SetOnAfterChange(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  manager->SetOnGetMenuExtraLineData(skin::TacGetExtraLineData(&W.Receiver, &TReceiver::ExtraLine));
  // The events and the slot are in place before the directory and the skin are set, so a hostile
  // caller that acts during the load can pick this very manager.
  W.Managers.Put(W.Managers.Free(), manager);
  manager->SetSkinDirectory(SkinsFolder());
  if (W.P.Byte() < 200) manager->SetSkinName("Default");
}

void NewControl(TWorld& W) {
  gui::TWinControl* parent = W.Container();
  if (!parent) return;
  gui::TControl* control = nullptr;
  switch (W.P.Byte() % 3) {
    case 0: {
      auto* panel = rtl::Create<THostilePanel>(parent);
      panel->SkinData->SetSkinSection(W.Section());
      if (skin::TsSkinManager* m = W.Manager()) panel->SkinData->SetSkinManager(m);
      control = panel;
      break;
    }
    case 1: control = rtl::Create<THostileGraphic>(parent); break;
    default: {
      auto* label = rtl::Create<gui::TLabel>(parent);
      label->SetCaption(W.P.Text());
      control = label;
      break;
    }
  }
  control->SetTag(Integer(W.P.Long() & 0xFFFFFF));
  // Free ignores its argument, so the byte read here has no say in the slot; it still moves the
  // program on, and without it later bytes would be read differently. With all ten slots taken the
  // result is 10, Put ignores it, and the control lives untracked until its owner frees it.
  const size_t slot = W.Controls.Free(W.P.Byte());
  W.Controls.Put(slot, control);
  // Joining the parent can reach hostile callbacks that free the new control, so its bounds are
  // set only if it is still there. Sizes start at 1: byte 255 gives 16 for the width and for the
  // height.
  const rtl::TObjectWatch alive(control);
  control->SetParent(parent);
  if (alive.Alive()) control->SetBounds(W.P.Coord(), W.P.Coord(), 1 + W.P.Byte() % 80, 1 + W.P.Byte() % 60);
}

void NewForm(TWorld& W) {
  if (W.Forms.Full()) return;
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  W.Forms.Put(W.Forms.Free(), form);
  form->SetBounds(20, 20, 200 + W.P.Byte(), 150 + W.P.Byte());
  form->SetOnPaint(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  form->SetOnResize(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  const rtl::TObjectWatch alive(form);
  // Show can run the paint and resize events, whose hostile caller may free the form. HandleNeeded
  // then gives a form that was not shown its window, so entries that need a handle can use it.
  if (W.P.Bool()) form->Show();
  if (alive.Alive()) form->HandleNeeded();
}

// The program's vocabulary: ApiSkin takes a byte modulo the table's size as the entry to run.
// Adding, removing or moving an entry changes what existing inputs do. An entry that picks an
// object does so by slot and has to cope with null.
const TEntry kEntries[] = {
    // ---- the world
    {"new manager", NewManager},
    {"new form", NewForm},
    {"new control", NewControl},
    {"new common data",
     [](TWorld& W) {
       if (W.Data.Full()) return;
       auto* data = rtl::Create<skin::TsCommonData>(nullptr, W.P.Bool());
       W.Data.Put(W.Data.Free(), data);
       data->SetSkinManager(W.Manager());
       data->SetSkinSection(W.Section());
     }},
    {"free",
     [](TWorld& W) {
       switch (W.P.Byte() % 5) {
         case 0: FreeObject(W.Managers.At(W.P.Byte())); break;
         case 1: FreeObject(W.Forms.At(W.P.Byte())); break;
         case 2: FreeObject(W.Timers.At(W.P.Byte())); break;
         case 3: if (auto* d = W.Data.At(W.P.Byte())) d->Free(); break;
         default: FreeObject(W.Controls.At(W.P.Byte())); break;
       }
     }},
    {"serve messages", [](TWorld& W) { ServeMessages(1 + W.P.Byte() % 16); }},
    // ---- the manager and its settings
    {"SetSkinName",
     [](TWorld& W) {
       if (auto* m = W.Manager()) m->SetSkinName(W.P.Byte() < 200 ? "Default" : W.P.Text());
     }},
    {"SetSkinDirectory",
     [](TWorld& W) {
       if (auto* m = W.Manager()) m->SetSkinDirectory(W.P.Bool() ? SkinsFolder() : W.P.Text());
     }},
    {"SetActive", [](TWorld& W) { if (auto* m = W.Manager()) m->SetActive(W.P.Bool()); }},
    {"SetHueOffset", [](TWorld& W) { if (auto* m = W.Manager()) m->SetHueOffset(W.P.Int()); }},
    {"SetSaturation", [](TWorld& W) { if (auto* m = W.Manager()) m->SetSaturation(W.P.Int()); }},
    {"SetExtendedBorders", [](TWorld& W) { if (auto* m = W.Manager()) m->SetExtendedBorders(W.P.Bool()); }},
    {"SetSkinnedPopups", [](TWorld& W) { if (auto* m = W.Manager()) m->SetSkinnedPopups(W.P.Bool()); }},
    {"SetIsDefault", [](TWorld& W) { if (auto* m = W.Manager()) m->SetIsDefault(W.P.Bool()); }},
    {"SetSkinningRules",
     [](TWorld& W) {
       if (auto* m = W.Manager()) m->SetSkinningRules(skin::TacSkinningRules::FromBits(W.P.Byte() & 7));
     }},
    {"SetCommonSections",
     [](TWorld& W) {
       if (auto* m = W.Manager()) {
         rtl::TOwnedPtr<rtl::TStringList> lines(rtl::Create<rtl::TStringList>());
         lines->SetText(W.P.Bool() ? "[BUTTON]\nCOLOR=255\n" : W.P.Text());
         m->SetCommonSections(lines.get());
       }
     }},
    {"GetSkinNames",
     [](TWorld& W) {
       if (auto* m = W.Manager()) {
         rtl::TOwnedPtr<rtl::TStringList> names(rtl::Create<rtl::TStringList>());
         std::string first;
         m->GetSkinNames(names.get(), skin::TacSkinTypes(W.P.Byte() % 3), first);
       }
     }},
    {"BeginUpdate", [](TWorld& W) { if (auto* m = W.Manager()) m->BeginUpdate(); }},
    {"EndUpdate", [](TWorld& W) { if (auto* m = W.Manager()) m->EndUpdate(W.P.Bool(), W.P.Bool()); }},
    {"UpdateSkin", [](TWorld& W) { if (auto* m = W.Manager()) m->UpdateSkin(W.P.Bool()); }},
    {"SendNewSkin", [](TWorld& W) { if (auto* m = W.Manager()) m->SendNewSkin(W.P.Bool()); }},
    {"SendRemoveSkin", [](TWorld& W) { if (auto* m = W.Manager()) m->SendRemoveSkin(); }},
    {"RepaintForms", [](TWorld& W) { if (auto* m = W.Manager()) m->RepaintForms(W.P.Bool()); }},
    {"UpdateShadows", [](TWorld& W) { if (auto* m = W.Manager()) m->UpdateShadows(); }},
    {"InstallHook / RemoveHook",
     [](TWorld& W) {
       if (auto* m = W.Manager()) W.P.Bool() ? m->InstallHook() : m->RemoveHook();
     }},
    {"UpdateThirdPartyLists", [](TWorld& W) { if (auto* m = W.Manager()) m->UpdateThirdPartyLists(W.P.Bool()); }},
    {"UpdateCommonIndexes", [](TWorld& W) { if (auto* m = W.Manager()) m->UpdateCommonIndexes(); }},
    {"SetActiveControl",
     [](TWorld& W) {
       auto* m = W.Manager();
       auto* c = dynamic_cast<gui::TWinControl*>(W.Control());
       if (m) m->SetActiveControl(c && c->HandleAllocated() ? c->Handle() : nullptr);
     }},
    {"colours",
     [](TWorld& W) {
       if (auto* m = W.Manager()) {
         // Nothing looks at the value. The volatile variable keeps the compiler from dropping the
         // calls whose results would otherwise go unused; the other sinks in the table serve the
         // same end.
         volatile Integer sink = m->GetGlobalColor() ^ m->GetGlobalFontColor() ^ m->GetGlobalHotColor() ^
                                 m->GetEditFontColor() ^ m->GetHighlightColor(W.P.Bool()) ^
                                 m->GetHighlightFontColor(W.P.Bool());
         (void)sink;
       }
     }},
    {"indexes",
     [](TWorld& W) {
       if (auto* m = W.Manager()) {
         const std::string section = W.Section();
         // Half the runs use an index the manager looked up, half any number, so the queries also
         // meet indexes outside its lists: program bytes 10 and 5 give 65540. The mask index below
         // is chosen the same way.
         const Integer index = W.P.Bool() ? m->GetSectionIndex(section) : W.P.Int();
         volatile Integer sink = m->FindMaskIndex(section, "BORDERSMASK") ^
                                 m->GetMaskIndex(index, section, W.P.Bool() ? "BORDERSMASK" : W.P.Text()) ^
                                 m->GetTextureIndex(index, section, "TEXTURE") ^
                                 m->GetPatternIndex(index, section, "PATTERN") ^ m->IsValidSectionIndex(index) ^
                                 m->IsValidMaskIndex(index);
         const Integer mask = W.P.Bool() ? m->FindMaskIndex(section, "BORDERSMASK") : W.P.Int();
         sink = sink ^ m->MaskBorderLeft(mask) ^ m->MaskBorderTop(mask) ^ m->MaskBorderRight(mask) ^
                m->MaskBorderBottom(mask);
         (void)sink;
       }
     }},
    {"SkinInfo / ExtendedBorders / IsDefault",
     [](TWorld& W) {
       if (auto* m = W.Manager()) {
         volatile size_t sink = m->SkinInfo().size() + m->ExtendedBorders() + m->IsDefault();
         (void)sink;
       }
     }},
    {"effects and menu support",
     [](TWorld& W) {
       if (auto* m = W.Manager()) {
         m->Effects()->SetAllowGlowing(W.P.Bool());
         m->AnimEffects()->FormShow()->SetActive(W.P.Bool());
         m->AnimEffects()->FormShow()->SetTime(uint16_t(W.P.Int()));
         m->AnimEffects()->SkinChanging()->SetActive(W.P.Bool());
         m->MenuSupport()->SetUseExtraLine(W.P.Bool());
         m->MenuSupport()->SetExtraLineWidth(W.P.Int());
         m->MenuSupport()->SetIcoLineSkin(W.Section());
       }
     }},
    // ---- common data
    {"TsCommonData sections and manager",
     [](TWorld& W) {
       if (auto* d = W.CommonData()) {
         switch (W.P.Byte() % 6) {
           case 0: d->SetSkinSection(W.Section()); break;
           case 1: d->SetSkinManager(W.Manager()); break;
           case 2: d->SetCustomColor(W.P.Bool()); break;
           case 3: d->SetCustomFont(W.P.Bool()); break;
           case 4: d->UpdateIndexes(); break;
           default: d->ChooseDefaultSection(); break;
         }
       }
     }},
    {"TsCommonData updates",
     [](TWorld& W) {
       if (auto* d = W.CommonData()) {
         // One call to a run, and d is not touched after it, so no watch is needed even if the
         // call ends in freeing the data. BeginUpdate and EndUpdate are not paired: an update may
         // stay open, or be ended without a start.
         switch (W.P.Byte() % 8) {
           case 0: d->BeginUpdate(); break;
           case 1: d->EndUpdate(W.P.Bool()); break;
           case 2: d->Invalidate(); break;
           case 3: d->UpdateOwnerColors(W.P.Bool()); break;
           case 4: d->UpdateTransparency(W.P.Bool()); break;
           case 5: d->UpdateBgKind(); break;
           case 6: d->AfterLoad(); break;
           default: d->InitCacheBitmap(); break;
         }
       }
     }},
    {"TsCommonData questions",
     [](TWorld& W) {
       if (auto* d = W.CommonData()) {
         // A question may reach the owner's handlers, which may free it and
         // its data.
         const rtl::TObjectWatch alive(d);
         volatile Integer sink = d->Skinned(W.P.Bool());
         if (alive.Alive()) sink = sink + d->BackgroundIsComplex();
         if (alive.Alive()) sink = sink + d->ControlIsHot() + d->DrawsOwnBackground();
         if (alive.Alive()) sink = sink + d->PaintingSuspended() + d->RepaintAllowed();
         if (alive.Alive()) sink = sink + d->GetStateColor(W.P.Int(), nullptr);
         (void)sink;
         skin::TParentBgInfo info;
         if (alive.Alive()) d->GetParentBgInfo(info);
         skin::TBgRequest request;
         // Masking with 3 gives 0 to 3 for negative numbers too, as -1 & 3 is 3.
         if (alive.Alive()) d->AnswerBgRequest(request, W.P.Int() & 3, nullptr);
       }
     }},
    {"TsCommonData glow",
     [](TWorld& W) {
       if (auto* d = W.CommonData()) d->UpdateGlow(W.P.Bool(), nullptr);
     }},
    {"HandleSkinCommand",
     [](TWorld& W) {
       if (auto* c = W.Control()) {
         const auto command = skin::TSkinCommand(W.P.Byte() % 64);
         // The message's lParam may be the address of one of these records, so they have to live
         // until the message has been handled.
         api::TSkinCommandRecords records;
         rtl::TMessage m{skin::SkinCommandMessage, skin::SkinCommandWParam(command),
                         api::SkinCommandLParam(W.P, command, records), 0};
         if (W.P.Bool()) {
           skin::DispatchToControl(c, m);
         } else if (auto* d = W.CommonData()) {
           skin::HandleSkinCommand(m, d);
         }
       }
     }},
    // ---- the message utilities
    {"SendSkinCommandToControl",
     [](TWorld& W) {
       if (auto* c = W.Control()) skin::SendSkinCommandToControl(c, skin::TSkinCommand(W.P.Byte() % 64), 0);
     }},
    {"RepaintChildControls", [](TWorld& W) { skin::RepaintChildControls(W.Container()); }},
    {"RepaintChildWindows",
     [](TWorld& W) {
       if (auto* c = W.Container(); c && c->HandleAllocated()) skin::RepaintChildWindows(c->Handle());
     }},
    {"BroadcastToChildControls",
     [](TWorld& W) {
       rtl::TMessage m{skin::SkinCommandMessage, skin::SkinCommandWParam(skin::TSkinCommand(W.P.Byte() % 64)), 0, 0};
       skin::BroadcastToChildControls(W.Container(), m);
     }},
    {"BroadcastToChildWindows",
     [](TWorld& W) {
       if (auto* c = W.Container(); c && c->HandleAllocated()) {
         rtl::TMessage m{skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scRepaint), 0, 0};
         skin::BroadcastToChildWindows(c->Handle(), m);
       }
     }},
    {"GetControlSkinColor", [](TWorld& W) { skin::GetControlSkinColor(W.Control()); }},
    {"NotifyParentFormLoaded", [](TWorld& W) { skin::NotifyParentFormLoaded(W.Control()); }},
    {"control queries",
     [](TWorld& W) {
       gui::TControl* c = W.Control();
       // Asked a skin command, the control may go.
       const rtl::TObjectWatch alive(c);
       volatile Integer sink = skin::ControlReadyForPaint(c);
       if (alive.Alive()) sink = sink + skin::ControlIsSkinned(c);
       if (alive.Alive()) sink = sink + (skin::ParentFormOf(c) != nullptr) + (skin::FindOwnerForm(c) != nullptr);
       if (alive.Alive()) sink = sink + Integer(skin::TextAlignmentFlags(c, W.P.Int()));
       sink = sink + skin::SumAlignedControlsSize(W.Container(), W.P.Int(), W.P.Bool());
       (void)sink;
     }},
    {"PaintGraphicControls",
     [](TWorld& W) {
       gui::TWinControl* c = W.Container();
       gui::TBitmap* target = W.Bitmap();
       skin::PaintGraphicControls(target->Canvas()->Handle(), c, {W.P.Coord(), W.P.Coord()}, W.P.Bool());
     }},
    {"GetControlBackground",
     [](TWorld& W) {
       skin::TBgRequest request;
       skin::GetControlBackground(request, W.Control(), W.P.Byte());
     }},
    {"ExcludeGraphicChildren",
     [](TWorld& W) { skin::ExcludeGraphicChildren(W.Bitmap()->Canvas()->Handle(), W.Container(), W.P.Coord(), W.P.Coord()); }},
    {"BroadcastToAllForms",
     [](TWorld& W) {
       rtl::TMessage m{skin::SkinCommandMessage, skin::SkinCommandWParam(skin::TSkinCommand(W.P.Byte() % 64)), 0, 0};
       W.P.Bool() ? skin::BroadcastToAllForms(m) : skin::BroadcastToProviderForms(m);
     }},
    // ---- painting
    {"PaintSectionItem",
     [](TWorld& W) {
       if (auto* m = W.Manager()) {
         gui::TBitmap* bmp = W.Bitmap();
         gui::TBitmap* parent = W.Bitmap();
         skin::TParentBgInfo bg;
         if (W.P.Bool()) skin::MakeParentBgInfo(parent, W.P.Coord(), W.P.Coord(), bg);
         const std::string section = W.Section();
         skin::PaintSectionItem(m->GetSectionIndex(section), section, bg, 0, W.P.Int() & 3, W.Rect(),
                                {W.P.Coord(), W.P.Coord()}, bmp, m);
       }
     }},
    {"PaintSectionBackground",
     [](TWorld& W) {
       if (auto* m = W.Manager()) {
         skin::TParentBgInfo bg;
         const std::string section = W.Section();
         skin::PaintSectionBackground(m->GetSectionIndex(section), section, bg, W.P.Int(), W.Rect(),
                                      {W.P.Coord(), W.P.Coord()}, W.Bitmap(), m, -1, -1,
                                      W.P.Bool() ? 0xFF00FF : Integer(W.P.Long() & 0xFFFFFF));
       }
     }},
    {"PaintSectionByName",
     [](TWorld& W) {
       if (auto* m = W.Manager()) skin::PaintSectionByName(W.Bitmap(), W.Section(), W.Section(), W.P.Int() & 3, m, W.Rect(), 0);
     }},
    {"PaintSkinMask",
     [](TWorld& W) {
       auto* m = W.Manager();
       // Index gives 0 for an empty list, and there is no element 0 to refer to then. Index reads
       // one byte, so masks past the 256th are never picked.
       if (!m || m->ma.empty()) return;
       skin::TParentBgInfo bg;
       skin::PaintSkinMask(W.Bitmap(), W.Rect(), 0, bg, m->ma[W.P.Index(m->ma.size())], W.P.Int() & 7, W.P.Bool());
     }},
    {"PaintControlItem",
     [](TWorld& W) {
       if (auto* d = W.CommonData()) {
         skin::TParentBgInfo bg;
         skin::PaintControlItem(d, bg, 0, W.P.Int() & 3, W.Rect(), {W.P.Coord(), W.P.Coord()}, W.Bitmap(), W.P.Bool());
       }
     }},
    {"gradients",
     [](TWorld& W) {
       skin::TsGradArray grad;
       skin::ParseGradientData(W.P.Bool() ? "255;16711680;50;0;0;65280;100;0;0" : W.P.Text(), grad);
       skin::PaintGradient(W.Bitmap(), W.Rect(), grad, W.P.Int());
     }},
    {"blending",
     [](TWorld& W) {
       gui::TBitmap* bmp = W.Bitmap();
       // The first six routines keep the selector bytes below 192 they had
       // before the rest came.
       const uint8_t kind = W.P.Byte();
       // The first six get 32 byte values each. The 64 above are spread over 16 cases, four values
       // each: 200 less 192 is 8, which tiles a bitmap.
       if (kind < 192) {
         switch (kind % 6) {
           case 0: skin::BlendRectToColor(bmp, W.Rect(), W.P.Int(), Integer(W.P.Long())); break;
           case 1: skin::ChangeBitmapHue(bmp, W.Rect(), W.P.Int()); break;
           case 2: skin::ChangeBitmapSaturation(bmp, W.Rect(), W.P.Int()); break;
           case 3: skin::FillColorRect(bmp, W.Rect(), Integer(W.P.Long())); break;
           case 4: skin::CopyBitmapRect(bmp, W.Rect(), W.Bitmap(), W.P.Coord(), W.P.Coord()); break;
           default: skin::StretchBitmapRect(bmp, W.Rect(), W.Bitmap(), W.Rect()); break;
         }
         return;
       }
       // Beside usable fractions there are factors out of range and the special values. A NaN
       // fails every ordered comparison, so a range test written as below 0 or above 1 lets it
       // through, while it does stop an infinity.
       static const double kFactors[] = {0.0, 0.5, 1.0, -1.0, 2.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()};
       const auto factor = [&] { return kFactors[W.P.Index(std::size(kFactors))]; };
       switch ((kind - 192) % 16) {
         case 0: skin::BlendBitmaps(bmp, W.Bitmap(), W.Bitmap(), W.P.Bool() ? W.Bitmap() : nullptr, W.P.Byte()); break;
         case 1: skin::TintBitmap(bmp, Integer(W.P.Long()), factor()); break;
         case 2: skin::GrayscaleBitmap(bmp); break;
         case 3: skin::ApplyMaskColor(bmp, W.Bitmap(), Integer(W.P.Long())); break;
         case 4: skin::PaintSoftRoundShadow(bmp, W.Rect(), W.P.Int(), Integer(W.P.Long()), W.P.Int(), W.P.Int()); break;
         case 5: skin::GaussianBlurMask(bmp, factor()); break;
         case 6: {
           const win::RECT src = W.Rect();
           skin::BlendRectKeyed(bmp, W.P.Coord(), W.P.Coord(), W.Bitmap(), src, factor(), Integer(W.P.Long()));
           break;
         }
         case 7: {
           const win::RECT src = W.Rect();
           skin::BlendBitmapAt(bmp, W.Bitmap(), W.P.Byte(), src, win::POINT{W.P.Coord(), W.P.Coord()});
           break;
         }
         case 8: {
           const win::RECT d = W.Rect();
           skin::TileBitmapRect(bmp, d, W.Bitmap(), W.Rect());
           break;
         }
         case 9: {
           const win::RECT r = W.Rect();
           skin::FillBitmapFrame(bmp, r, W.P.Int(), W.P.Int(), W.P.Int(), W.P.Int(), Integer(W.P.Long()));
           break;
         }
         case 10: {
           const win::RECT r = W.Rect();
           skin::DrawDottedFrame(bmp->Canvas(), r, Integer(W.P.Long()), Integer(W.P.Long()));
           break;
         }
         case 11: {
           // Sizes within a byte: the result is a bitmap of them.
           gui::TBitmap* dst = W.Bitmap();
           skin::ResampleBitmap(bmp, dst, W.P.Byte(), W.P.Byte(), skin::TacResampleFilter(W.P.Byte() % 7));
           break;
         }
         case 12: skin::CopyChannel(bmp, W.Bitmap(), W.P.Int(), W.P.Bool()); break;
         case 13: skin::MakeAlphaFromCorner(bmp); break;
         case 14: {
           const win::RECT d = W.Rect(), src = W.Rect(), borders = W.Rect(), limits = W.Rect(), modes = W.Rect();
           skin::StretchNinePart(bmp, W.Bitmap(), d, src, borders, limits, modes, W.P.Int(), W.P.Bool());
           break;
         }
         default: {
           win::RECT r = W.Rect();
           Integer count = W.P.Byte() % 8;
           skin::DrawFrameLines(bmp->Canvas()->Handle(), r, Integer(W.P.Long()), Integer(W.P.Long()), count);
           break;
         }
       }
     }},
    {"text",
     [](TWorld& W) {
       gui::TBitmap* bmp = W.Bitmap();
       const std::string text = W.P.Text();
       std::string cut;
       skin::CutTextToWidth(bmp->Canvas(), text, W.P.Int(), cut);
       // Within the display's coordinates: the text painter's own limits
       // are the platform's.
       win::RECT r = W.Rect();
       // Each edge is limited by itself, so an inverted rectangle stays inverted: left 70000 with
       // right 5 becomes 30000 and 5.
       for (auto* v : {&r.left, &r.top, &r.right, &r.bottom}) *v = std::clamp<win::LONG>(*v, -30000, 30000);
       skin::DrawTextInRect(bmp->Canvas()->Handle(), text, r, win::UINT(W.P.Long()) & 0xFFFF);
       win::SIZE size{};
       skin::CanvasTextSize(bmp->Canvas(), text, size);
     }},
    {"bitmap size", [](TWorld& W) { W.Bitmap()->SetSize(W.P.Byte(), W.P.Byte()); }},
    // ---- timers and glow
    {"threaded timer",
     [](TWorld& W) {
       skin::TacThreadedTimer* t = W.Timers.At(W.P.Byte());
       // Only a pick that finds an empty slot makes a timer, and the new one goes to the first
       // empty slot, which need not be the one picked.
       if (!t) {
         if (W.Timers.Full()) return;
         t = skin::TacThreadedTimer::CreateOwned(nullptr, false);
         W.Timers.Put(W.Timers.Free(0), t);
         t->SetOnTimer(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
       }
       switch (W.P.Byte() % 6) {
         case 0: t->SetEnabled(W.P.Bool()); break;
         case 1: t->SetInterval(1 + W.P.Byte() % 50); break;
         case 2: t->SetThreadPriority(gui::TThreadPriority(W.P.Byte() % 7)); break;
         // Ticks at once, by a direct call from the thread that runs the program, without waiting
         // for the worker. The event may free the timer; t is not used after it.
         case 3: t->DoTick(); break;
         case 4: {
           volatile size_t sink = size_t(t->ThreadPriority()) + t->HasWorker() + t->Busy() + t->Enabled() +
                                  t->Interval() + bool(t->OnTimer());
           (void)sink;
           break;
         }
         default: t->SetOnTimer(W.P.Bool() ? rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify) : rtl::TNotifyEvent()); break;
       }
     }},
    // The timers' workers wait on the display's clock: moved on, their
    // ticks come to the GUI thread.
    {"advance the clock",
     [](TWorld& W) {
       // Messages served (and the workers' ticks taken) until a timer of the
       // display's clock fires: waiting moves the clock on.
       static bool done;
       // The timer's callback is a plain function and can capture nothing, hence the static flag;
       // being static it keeps the true of an earlier run and has to be cleared first.
       done = false;
       // With no window given, SetTimer makes up its own identifier, so its return value is what
       // KillTimer needs below.
       const win::UINT_PTR bound = win::SetTimer(nullptr, 0, 1 + W.P.Byte() % 64,
                                                 [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { done = true; });
       win::MSG m;
       // The turn limit ends the loop even if a flood of messages keeps the timer from firing.
       // CheckSynchronize runs what the workers have handed to this thread, and waiting happens
       // only with an empty queue, where the bound timer can end the wait.
       for (int turn = 0; !done && turn < 256; ++turn) {
         gui::CheckSynchronize();
         if (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE))
           win::DispatchMessageA(&m);
         else
           win::WaitMessage();
       }
       // The timer is periodic, so it is removed on both ways out of the loop; left alone it would
       // go on firing during later entries.
       win::KillTimer(nullptr, bound);
     }},
    {"HandleCommonMessage",
     [](TWorld& W) {
       skin::TsCommonData* d = W.CommonData();
       if (!d) return;
       static const win::UINT messages[] = {win::WM_MOVE,           win::WM_SIZE,           win::WM_SETFOCUS,
                                            win::WM_KILLFOCUS,      0x1D,                   win::CM_ENABLEDCHANGED,
                                            win::WM_UPDATEUISTATE,  win::WM_PARENTNOTIFY,   win::WM_CONTEXTMENU,
                                            win::CM_VISIBLECHANGED, win::CM_MOUSEENTER,     win::CM_MOUSELEAVE,
                                            win::CM_SHOWINGCHANGED, win::WM_PAINT,          win::WM_ERASEBKGND,
                                            skin::SkinCommandMessage};
       const win::UINT msg = messages[W.P.Index(std::size(messages))];
       const auto command = skin::TSkinCommand(msg == skin::SkinCommandMessage ? W.P.Byte() % 64 : 0);
       const win::WPARAM wParam = msg == skin::SkinCommandMessage
                                      ? skin::SkinCommandWParam(command)
                                      : win::WPARAM(W.P.Bool() ? win::WM_CREATE : win::WPARAM(W.P.Int()));
       api::TSkinCommandRecords records;
       rtl::TMessage m{msg, wParam,
                       msg == skin::SkinCommandMessage ? api::SkinCommandLParam(W.P, command, records)
                                                       : win::LPARAM(W.P.Bool() ? 0 : W.P.Int()),
                       0};
       // These two take a device context in wParam, and a number is no live one. 0 stands for none
       // given.
       if (msg == win::WM_PAINT || msg == win::WM_ERASEBKGND) m.WParam = 0;
       skin::HandleCommonMessage(m, d);
     }},
    {"MoveAfterSibling",
     [](TWorld& W) {
       gui::TControl* a = W.Control();
       gui::TControl* b = W.Control();
       // Siblings need one and the same parent. The test of a's parent comes first since two
       // controls without any parent would compare equal, null to null.
       if (a && b && a != b && a->Parent() && a->Parent() == b->Parent()) skin::MoveAfterSibling(a, b);
     }},
    {"ClearGlowEffects", [](TWorld&) { skin::ClearGlowEffects(); }},
    {"canvas text, top windows, fast pixels",
     [](TWorld& W) {
       gui::TBitmap* bmp = W.Bitmap();
       switch (W.P.Byte() % 7) {
         case 0: skin::CanvasTextWidth(bmp->Canvas(), W.P.Text()); break;
         case 1: {
           win::RECT r = W.Rect();
           for (auto* v : {&r.left, &r.top, &r.right, &r.bottom}) *v = std::clamp<win::LONG>(*v, -30000, 30000);
           const Integer x = W.P.Coord(), y = W.P.Coord();
           skin::CanvasTextRect(bmp->Canvas(), r, x, y, W.P.Text());
           break;
         }
         case 2: {
           // Any control's top window has no parent.
           gui::TWinControl* c = W.Container();
           if (!c || !c->HandleAllocated()) break;
           const win::HWND top = skin::GetTopParentWindow(c->Handle());
           if (!top || win::GetParent(top)) __builtin_trap();
           if (W.P.Bool()) skin::SendLoadedToTopWindow(c->Handle());
           break;
         }
         case 3: {
           win::POINT p{};
           skin::GetMousePos(p);
           break;
         }
         case 4: {
           rtl::TOwnedPtr<skin::TacFast32> fast(rtl::Create<skin::TacFast32>());
           // A refused Attach is a valid outcome. After a successful one the accessors have to
           // name this bitmap and its first row.
           if (fast->Attach(bmp) && (fast->Bitmap() != bmp || fast->Origin() != bmp->ScanLine(0))) __builtin_trap();
           break;
         }
         case 5: {
           gui::TBitmap* dst = W.Bitmap();
           rtl::TOwnedPtr<skin::TacFastSum32> sum(rtl::Create<skin::TacFastSum32>());
           if (sum->Attach(bmp, dst) && (sum->SrcBitmap() != bmp || sum->DstBitmap() != dst)) __builtin_trap();
           break;
         }
         default: {
           skin::TsCommonData* d = W.Data.At(W.P.Byte());
           win::RECT r = W.Rect();
           for (auto* v : {&r.left, &r.top, &r.right, &r.bottom}) *v = std::clamp<win::LONG>(*v, -30000, 30000);
           const bool enabled = W.P.Bool(), hot = W.P.Bool();
           const win::UINT format = win::UINT(W.P.Long()) & 0xFFFF;
           const std::string text = W.P.Text();
           skin::DrawControlTextBuf(bmp->Canvas(), text.c_str(), enabled, r, format, d, hot);
           break;
         }
       }
     }},
};

// ---------------------------------------------------------------- invariants

// Every child in a live parent's list is live and names that parent.
void CheckLists(TWorld& W) {
  // The check traps instead of throwing: ApiSkin catches std::exception around it, so a broken
  // rule reported by an exception would be swallowed.
  const auto check = [](gui::TWinControl* Parent) {
    for (Integer i = 0; i < Parent->ControlCount(); ++i)
      if (Parent->Controls(i)->Parent() != Parent) __builtin_trap();
  };
  W.Forms.Each([&](gui::TForm* f) { check(f); });
  W.Controls.Each([&](gui::TControl* c) {
    if (auto* w = dynamic_cast<gui::TWinControl*>(c)) check(w);
  });
}

// The graphic children painted twice give the same pixels.
void CheckPaintTwice(TWorld& W) {
  W.Forms.Each([&](gui::TForm* f) {
    rtl::TOwnedPtr<gui::TBitmap> a(skin::CreateBitmap32(f->Width(), f->Height()));
    rtl::TOwnedPtr<gui::TBitmap> b(skin::CreateBitmap32(f->Width(), f->Height()));
    skin::PaintGraphicControls(a->Canvas()->Handle(), f, {0, 0}, false);
    skin::PaintGraphicControls(b->Canvas()->Handle(), f, {0, 0}, false);
    // Rows are compared whole, parts no child covered included, so both bitmaps must start out
    // alike. At 4 bytes a pixel a form 240 wide compares 960 bytes a row.
    for (Integer y = 0; y < a->Height(); ++y)
      if (std::memcmp(a->ScanLine(y), b->ScanLine(y), size_t(a->Width()) * 4) != 0) __builtin_trap();
  });
}

}  // namespace

// Runs one input in four phases: a fixed starting world that costs no bytes, up to 64 steps with
// hostile callers, the invariants with the callers quiet, and the frees. A failure shows as a trap
// or a crash, not in the return value, which is 0.
int ApiSkin(const uint8_t* data, size_t size) {
  TProgram program(data, size);
  // The order of these locals matters: the hooks refer to world, and hostile refers to program and
  // hostileWorld. Destroyed in reverse, none of them outlives what it refers to.
  TWorld world(program);
  gWorld = &world;
  THostileWorld hostileWorld = MakeHostileWorld(world);
  THostile hostile(program, hostileWorld);
  // Message forms (a failed load) are answered at once.
  CloseMessageFormsAsTheyShow(win::VK_RETURN);
  for (int i = 0; i < 3; ++i) world.Bitmaps.emplace_back(skin::CreateBitmap32(64 + 32 * i, 48 + 16 * i));
  // The world every program starts from: a manager with the default skin
  // and a form with three children.
  {
    auto* manager = rtl::Create<skin::TsSkinManager>(nullptr);
    manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
    manager->SetOnBeforeChange(rtl::TNotifyEvent(&world.Receiver, &TReceiver::Notify));
    manager->SetOnAfterChange(rtl::TNotifyEvent(&world.Receiver, &TReceiver::Notify));
    manager->SetSkinDirectory(SkinsFolder());
    manager->SetSkinName("Default");
    world.Managers.Put(0, manager);
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetBounds(20, 20, 240, 160);
    form->HandleNeeded();
    // No control is put in a slot here, so control picks read null until the new control entry has
    // run.
    world.Forms.Put(0, form);
  }
  gHostile = &hostile;
  // The step limit bounds the work an input can ask for. The loop tests for the end only between
  // steps, so an entry that runs past the input's end finishes with zero bytes for its arguments.
  for (int step = 0; step < 64 && !program.Done(); ++step) {
    const TEntry& entry = kEntries[program.Byte() % std::size(kEntries)];
    world.Current = entry.Run;
    // The try sits inside the loop, so a raise ends one step alone and the next goes on with the
    // world as the broken-off call left it.
    try {
      entry.Run(world);
    } catch (const std::exception&) {
      // A hostile caller raised: the library lets it through or handles it.
    }
  }
  // The invariants, with the callers quiet.
  gHostile = nullptr;
  world.Current = nullptr;
  try {
    CheckLists(world);
    CheckPaintTwice(world);
  } catch (const std::exception&) {
  }
  // Each asks every object's watch as it goes, so objects that went along with an earlier one are
  // passed over. Forms go before the managers their controls may point to. Controls need no line
  // of their own: each was made with a container as its owner, which frees it.
  world.Timers.Each([](skin::TacThreadedTimer* t) { t->Free(); });
  world.Data.Each([](skin::TsCommonData* d) { d->Free(); });
  world.Forms.Each([](gui::TForm* f) { f->Free(); });
  world.Managers.Each([](skin::TsSkinManager* m) { m->Free(); });
  // Messages the frees left in the queue would otherwise turn up in the next input's run, as would
  // a captured mouse. Up to 64 are served.
  ServeMessages(64);
  win::ReleaseCapture();
  CloseMessageFormsAsTheyShow(0);
  gWorld = nullptr;
  return 0;
}

}  // namespace fuzz
