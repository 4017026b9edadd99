// Look and feel: the four kinds every painter and control switches on, and
// the process-wide service that turns the system's colour-change message
// into notifications, so that cached colours, glyphs and patterns are
// rebuilt and controls repaint.
#pragma once

#include "platform/rtl/Method.h"
#include "platform/rtl/Object.h"

namespace rtl {
struct TTypeInfo;
}

namespace editors {

enum TcxLookAndFeelKind : uint8_t { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
const rtl::TTypeInfo* TypeInfoOf(TcxLookAndFeelKind);

// Called when the system colours change. Primary notifiers (the painters'
// shared resources) are told before the others.
class TcxSystemPaletteChangedNotifier : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxSystemPaletteChangedNotifier, rtl::TObject)
 public:
  explicit TcxSystemPaletteChangedNotifier(bool AIsPrimary = false) : FIsPrimary(AIsPrimary) {}
  bool IsPrimary() const { return FIsPrimary; }
  rtl::TNotifyEvent OnChanged;

 protected:
  void Construct() override;
  void Destruct() override;
  friend class TcxSystemPaletteChangedListener;
  virtual void DoChanged();

 private:
  bool FIsPrimary;
};

// Whether the shared listener window exists (it does while any notifier
// does).
bool PaletteListenerExists();

}  // namespace editors
