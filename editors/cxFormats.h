// The format controller: reads the locale's date, time and currency
// settings, turns the date and time formats into item lists, derives the
// masks and display formats date editors use (a standard mask and a
// regular-expression mask with the smart date words), and tells its
// listeners when the international settings or the system time change.
// One controller exists per process, made on first use.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Object.h"
#include "platform/win/user/Messages.h"

namespace editors {

enum TcxFormatItemKind : uint8_t {
  fikText,
  fikYear,
  fikMonth,
  fikDay,
  fikHour,
  fikMinute,
  fikSecond,
  fikMillisecond,
  fikAmPm,
  fikDateSeparator,
  fikTimeSeparator
};
constexpr int cxFormatItemKindCount = fikTimeSeparator + 1;

// Data by kind: the literal text; YY or YYYY; M x1..4; D x1..4; "12" or
// "24" then H or HH; N or NN; S or SS; Z x1..3; the designator as written
// (AM/PM, A/P) or "AMPM"; nothing for separators.
struct TcxDateTimeFormatItem {
  TcxFormatItemKind Kind = fikText;
  std::string Data;
};

struct TcxDateTimeFormatInfo {
  bool DefinedItems[cxFormatItemKindCount] = {};
  std::vector<TcxDateTimeFormatItem> Items;
};

// Parses a date-time format into items; references to other formats (c,
// ddddd, dddddd, t, tt) expand two levels deep at most. An era (g) fails
// the parse and leaves Info empty; an empty format reads as "c".
bool BuildFormatInfo(const std::string& Format, TcxDateTimeFormatInfo& Info);

class IcxFormatControllerListener : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{A6C7BC1D-4A49-4C0E-9B52-83E3E3C1C7F0}");
  virtual void FormatChanged() = 0;
};

// Listeners that also want to hear of system time changes.
class IcxFormatControllerListener2 : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{5E33A2A7-0C77-415F-A359-112103E54937}");
  virtual void TimeChanged() = 0;
};

class TcxFormatController : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxFormatController, rtl::TObject)
 public:
  virtual void AddListener(IcxFormatControllerListener* Listener);
  virtual void RemoveListener(IcxFormatControllerListener* Listener);
  // Derives every format and mask again from the current format settings.
  void RefreshFormats();

  const std::string& CurrencyDisplayFormat() const { return FCurrencyDisplayFormat; }
  rtl::Byte WeekStartDay() const { return FWeekStartDay; }  // 0 Sunday .. 6 Saturday
  const TcxDateTimeFormatInfo& DateItems() const { return FDateItems; }
  const TcxDateTimeFormatInfo& TimeItems() const { return FTimeItems; }
  const TcxDateTimeFormatInfo& DateTimeItems() const { return FDateTimeItems; }
  const std::string& DateInputFormat() const { return FDateInputFormat; }
  const std::string& DateMaskStandard() const { return FDateMaskStandard; }
  const std::string& DateMaskRegExpr() const { return FDateMaskRegExpr; }
  const std::string& DateTimeMaskRegExpr() const { return FDateTimeMaskRegExpr; }
  const std::string& DateTimeMaskStandard() const { return FDateTimeMaskStandard; }
  const std::string& DateDisplayFormat() const { return FDateDisplayFormat; }
  const std::string& DateTimeDisplayFormat() const { return FDateTimeDisplayFormat; }

  int ListenerCount() const { return int(FListeners.size()); }
  // The hidden window that hears the system's notifications; it exists
  // while there is a listener.
  win::HWND WindowHandle() const { return FWindow; }

 protected:
  void Construct() override;
  void Destruct() override;
  virtual void WndProc(win::TMessage& Message);

 private:
  void GuardedWndProc(win::TMessage& Message);
  void BuildDateTimeMasks(bool WithSmartWords);

  std::vector<IcxFormatControllerListener*> FListeners;
  win::HWND FWindow = nullptr;
  std::string FCurrencyDisplayFormat;
  rtl::Byte FWeekStartDay = 0;
  TcxDateTimeFormatInfo FDateItems, FTimeItems, FDateTimeItems;
  std::string FDateInputFormat;
  std::string FDateMaskStandard;
  std::string FDateMaskRegExpr;
  std::string FDateTimeMaskRegExpr;
  std::string FDateTimeMaskStandard;
  std::string FDateDisplayFormat;
  std::string FDateTimeDisplayFormat;
};

// The process's controller, made on the first call.
TcxFormatController* GetFormatController();
// The controller when one exists, without making it (listeners leaving
// after the unit's shutdown).
TcxFormatController* FindFormatController();

void FinalizecxFormats();

}  // namespace editors
