// A panel with skin state, for the skin tests and the skin engine's API
// fuzz target (header only): skin commands and common messages go through
// the engine's handlers before the panel's own. A descendant hears every
// message first in Heard (and may free the panel there).
#pragma once

#include "platform/framework/ExtCtrls.h"
#include "platform/rtl/Object.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinCommands.h"

namespace skintest {

class TSkinStatePanel : public gui::TCustomPanel {
 public:
  explicit TSkinStatePanel(rtl::TComponent* AOwner) : gui::TCustomPanel(AOwner) {}
  skin::TsCommonData* SkinData = nullptr;

  void WndProc(rtl::TMessage& Message) override {
    // The handlers tell children, which may free this panel.
    const rtl::TObjectWatch alive(this);
    Heard(Message);
    if (!alive.Alive()) return;
    if (Message.Msg == skin::SkinCommandMessage) {
      if (skin::HandleSkinCommand(Message, SkinData) || !alive.Alive()) return;
    } else if (SkinData && skin::HandleCommonMessage(Message, SkinData) == 1) {
      Message.Result = 1;
      return;
    }
    if (alive.Alive()) gui::TCustomPanel::WndProc(Message);
  }

 protected:
  virtual void Heard(rtl::TMessage&) {}
  void Construct() override {
    gui::TCustomPanel::Construct();
    SkinData = rtl::Create<skin::TsCommonData>(this, true);
  }
  void Destruct() override {
    rtl::FreeAndNil(SkinData);
    gui::TCustomPanel::Destruct();
  }
};

}  // namespace skintest
