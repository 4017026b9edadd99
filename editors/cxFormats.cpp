/*
 * Turns the date, time and currency settings in FormatSettings into the strings that editors work
 * with. BuildFormatInfo parses a format into an item list and marks its hour as 12- or 24-hour;
 * the small builders then walk that list to write a regular-expression mask, a standard mask and a
 * display format. The controller keeps the results and derives them again when its hidden window
 * hears of changed international settings, before it tells the listeners. The listener list
 * decides how long that window lives, and a listener may leave, or free the controller, in the
 * middle of a notification.
 */
#include "editors/cxFormats.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "editors/cxDateUtils.h"
#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxHeldInterface.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(editors::TcxFormatController)

namespace editors {

using rtl::FormatSettings;

namespace {

// Construct stores the first controller made here and Destruct takes it out again, so a null means
// that none exists at the moment.
TcxFormatController* gFormatController = nullptr;

// Plain ASCII, whatever the locale: format letters compare the same everywhere, and bytes above
// 127 pass through unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
std::string UpperText(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}
std::string LowerText(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// The parse of one format into the items of one info. Each level of
// nesting keeps its own record of the hour and AM/PM it saw.
class TFormatParser {
 public:
  explicit TFormatParser(TcxDateTimeFormatInfo& info) : FInfo(info) {}

  // Depth 0 is the caller's format and depth 1 a format it refers to. At depth 2 a further
  // reference adds nothing and still succeeds, which stops a setting that refers to itself, such
  // as a short date format of "ddddd".
  bool Parse(const std::string& format, int depth) {
    if (format.empty() || depth == 2) return true;
    bool hourSeen = false, amPmSeen = false;
    char previousLetter = 0;
    size_t i = 0;
    const size_t n = format.size();
    auto startsWith = [&](const char* word) {
      const size_t len = std::char_traits<char>::length(word);
      return i + len <= n && UpperText(format.substr(i, len)) == word;
    };
    while (i < n) {
      const char c = format[i];
      // A double-byte character is text, whole.
      if (IsFarEastLocale() && win::IsDBCSLeadByte(win::BYTE(c))) {
        // At least one byte is taken, so the loop moves on even if the length comes back as 0.
        const size_t length = size_t(GetCharByteLength(format.substr(i)));
        AddText(format.substr(i, std::max<size_t>(length, 1)));
        i += std::max<size_t>(length, 1);
        continue;
      }
      char u = Upper(c);
      if (IsLetter(c)) {
        // An m whose last letter before it was an h means minutes. Separators are not letters and
        // leave previousLetter alone, so "hh:mm" gives hour and minute, while "mm/dd" gives month
        // and day.
        if (u == 'M' && previousLetter == 'H') u = 'N';
        previousLetter = u;
      }
      if (c == '"' || c == '\'') {
        // A quote without its closing partner makes the rest of the format text: "dd 'of" yields
        // the day, then " of".
        const size_t close = format.find(c, i + 1);
        const size_t end = close == std::string::npos ? n : close;
        AddText(format.substr(i + 1, end - i - 1));
        i = close == std::string::npos ? n : close + 1;
        continue;
      }
      if (c == '/' || c == ':') {
        Add(c == '/' ? fikDateSeparator : fikTimeSeparator, std::string());
        ++i;
        continue;
      }
      if (u == 'A') {
        // The longer spelling is tried first. "AM/PM" and "A/P" keep the case they are written in;
        // "AMPM" is stored in capitals and later stands for the locale's own designators.
        if (startsWith("AM/PM") || startsWith("A/P") || startsWith("AMPM")) {
          const size_t len = startsWith("AM/PM") ? 5 : startsWith("A/P") ? 3 : 4;
          Add(fikAmPm, len == 4 ? std::string("AMPM") : format.substr(i, len));
          amPmSeen = true;
          i += len;
        } else if (startsWith("AAAA") || startsWith("AAA")) {
          // AAA and AAAA are taken as the day names and stored like ddd and dddd.
          const size_t len = startsWith("AAAA") ? 4 : 3;
          Add(fikDay, std::string(len, 'D'));
          i += len;
        } else {
          AddText(std::string(1, c));
          ++i;
        }
        continue;
      }
      // An unknown letter becomes text, but it has already replaced previousLetter: in "h x m" the
      // m is a month again.
      if (std::string_view("CDEYHMNSTZG").find(u) == std::string_view::npos || !IsLetter(c)) {
        AddText(std::string(1, c));
        ++i;
        continue;
      }
      // The run counts the same letter in the same case. "Dd" is two runs, and Add drops the
      // second because the day is already defined.
      size_t run = 1;
      while (i + run < n && format[i + run] == c) ++run;
      i += run;
      bool ok = true;
      switch (u) {
        case 'C':
          // The date and time are parsed one level down, so their items land in the same list with
          // a blank between them.
          ok = Parse(FormatSettings.ShortDateFormat, depth + 1);
          AddText(" ");
          ok = ok && Parse(FormatSettings.LongTimeFormat, depth + 1);
          break;
        case 'D':
          // One to four letters are the day itself; five refer to the short date format, six or
          // more to the long one.
          if (run <= 4)
            Add(fikDay, std::string(run, 'D'));
          else
            ok = Parse(run == 5 ? FormatSettings.ShortDateFormat : FormatSettings.LongDateFormat, depth + 1);
          break;
        case 'E':
        case 'Y': Add(fikYear, run > 2 ? "YYYY" : "YY"); break;
        case 'H':
          Add(fikHour, std::string(std::min<size_t>(run, 2), 'H'));
          hourSeen = true;
          break;
        case 'M': Add(fikMonth, std::string(std::min<size_t>(run, 4), 'M')); break;
        case 'N': Add(fikMinute, std::string(std::min<size_t>(run, 2), 'N')); break;
        case 'S': Add(fikSecond, std::string(std::min<size_t>(run, 2), 'S')); break;
        case 'T':
          ok = Parse(run == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat, depth + 1);
          break;
        case 'Z': Add(fikMillisecond, std::string(std::min<size_t>(run, 3), 'Z')); break;
        default: ok = false;  // an era
      }
      if (!ok) return false;
    }
    // A level that saw no hour leaves the flag alone. For "c" the outer level has no hour of its
    // own, so what the long time format found stands.
    if (hourSeen) AmPmUsed = amPmSeen;
    return true;
  }

  bool AmPmUsed = false;

 private:
  void AddText(const std::string& text) {
    if (text.empty()) return;
    // Loose characters arrive one at a time and are joined here, so a run of them ends up as a
    // single text item.
    if (!FInfo.Items.empty() && FInfo.Items.back().Kind == fikText)
      FInfo.Items.back().Data += text;
    else
      FInfo.Items.push_back({fikText, text});
  }

  void Add(TcxFormatItemKind kind, const std::string& data) {
    // The first item of a kind wins and later ones are dropped, while separators may repeat:
    // "dd/mm/dd" leaves day, separator, month, separator.
    if (kind != fikDateSeparator && kind != fikTimeSeparator) {
      if (FInfo.DefinedItems[kind]) return;
      FInfo.DefinedItems[kind] = true;
    }
    FInfo.Items.push_back({kind, data});
  }

  TcxDateTimeFormatInfo& FInfo;
};

// A separator as literal text of the mask language. Punctuation keeps the
// backslash form; a letter, digit or blank would be read as a class, a
// reference, an escape or an error after the backslash, so it is quoted.
void AppendSeparator(std::string& mask, char separator) {
  if (separator == '\0') return;
  const bool plain = (separator >= 'a' && separator <= 'z') || (separator >= 'A' && separator <= 'Z') ||
                     (separator >= '0' && separator <= '9') || separator == ' ' || separator == '\t' ||
                     separator == '\r' || separator == '\n';
  if (plain)
    QuoteForRegExpr(mask, std::string(1, separator));
  else
    mask += std::string("\\") + separator;
}

// Alternatives of the names that are set, each quoted; "" when none is.
std::string NameAlternatives(const std::string* names, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) {
    // An unset name is left out, since an empty alternative would let the mask accept nothing at
    // all in its place.
    if (names[i].empty()) continue;
    if (!result.empty()) result += '|';
    QuoteForRegExpr(result, names[i]);
  }
  return result;
}

// Builds the date part alone: hour, minute, second and AM/PM items fall to the default and add
// nothing.
std::string RegExprDateOf(const TcxDateTimeFormatInfo& info) {
  std::string mask;
  for (const TcxDateTimeFormatItem& item : info.Items) {
    switch (item.Kind) {
      case fikText: QuoteForRegExpr(mask, item.Data); break;
      case fikYear: mask += item.Data.size() == 2 ? "\\d\\d" : "\\d\\d\\d\\d"; break;
      case fikMonth: {
        const std::string names = NameAlternatives(
            item.Data.size() == 4 ? FormatSettings.LongMonthNames : FormatSettings.ShortMonthNames, 12);
        // The number is accepted even where the format shows a name, so with "mmm" both "3" and
        // the short name of March match.
        mask += "((0?[1-9]|1[012])";
        if (!names.empty()) mask += "|(" + names + ")";
        mask += ")";
        break;
      }
      // The three alternatives cover 1 to 9 with or without a leading 0, 11 to 19 and 21 to 29;
      // then 10, 20 and 30; then 31. "0", "00" and "32" do not match.
      case fikDay: mask += "([012]?[1-9]|[123]0|31)"; break;
      case fikDateSeparator: AppendSeparator(mask, FormatSettings.DateSeparator); break;
      default: break;
    }
  }
  return mask;
}

std::string RegExprTimeOf(const TcxDateTimeFormatInfo& info) {
  std::string mask;
  for (const TcxDateTimeFormatItem& item : info.Items) {
    switch (item.Kind) {
      case fikText: QuoteForRegExpr(mask, item.Data); break;
      // Relies on the "12" or "24" that BuildFormatInfo puts before the hour letters: "12HH" takes
      // 1 to 12, "24HH" takes 0 to 23.
      case fikHour: mask += item.Data.starts_with("12") ? "(0?[1-9]|1[012])" : "([01]?\\d|2[0-3])"; break;
      case fikMinute:
      case fikSecond: mask += "[0-5]?\\d"; break;
      case fikAmPm: {
        const std::string data = UpperText(item.Data);
        if (data == "A/P") {
          mask += "(A|P)?";
        } else if (data == "AM/PM") {
          mask += "(AM|PM)?";
        } else {
          // With "AMPM" the designators come from the settings; when both are empty the mask gets
          // no group for them.
          const std::string designators[2] = {FormatSettings.TimeAMString, FormatSettings.TimePMString};
          const std::string names = NameAlternatives(designators, 2);
          if (!names.empty()) mask += "(" + names + ")?";
        }
        break;
      }
      case fikTimeSeparator: AppendSeparator(mask, FormatSettings.TimeSeparator); break;
      default: break;
    }
  }
  return mask;
}

// Gives the fixed-width mask: "d/M/yyyy" becomes "!99/99/9999;1; ", with two places for a day or
// month even if the format writes one letter. An empty list, as after a failed parse, gives an
// empty mask.
std::string StandardMaskOf(const TcxDateTimeFormatInfo& info) {
  if (info.Items.empty()) return std::string();
  std::string mask = "!";
  for (const TcxDateTimeFormatItem& item : info.Items) {
    switch (item.Kind) {
      case fikText:
        for (char c : item.Data) mask += std::string("\\") + c;
        break;
      case fikYear: mask += item.Data.size() == 2 ? "99" : "9999"; break;
      case fikMonth:
      // Names get three letter places, for "mmm" and "mmmm" alike.
      case fikDay: mask += item.Data.size() > 2 ? "lll" : "99"; break;
      case fikHour:
      case fikMinute:
      case fikSecond: mask += "99"; break;
      case fikAmPm: {
        const std::string data = UpperText(item.Data);
        if (data == "A/P")
          mask += "c";
        else if (data == "AM/PM")
          mask += "cc";
        else
          mask += std::string(std::max(FormatSettings.TimeAMString.size(), FormatSettings.TimePMString.size()), 'c');
        break;
      }
      case fikDateSeparator: mask += "/"; break;
      case fikTimeSeparator: mask += ":"; break;
      default: break;
    }
  }
  return mask + ";1; ";
}

// Normalizes the widths to match the standard mask: "d/M/yyyy" is shown as "dd/mm/yyyy", and
// "mmmm" is shortened to "mmm". Milliseconds are left out.
std::string DisplayFormatOf(const TcxDateTimeFormatInfo& info) {
  std::string format;
  for (const TcxDateTimeFormatItem& item : info.Items) {
    switch (item.Kind) {
      case fikText: {
        // Text with a single quote in it goes in double quotes, which the
        // display format reads the same way.
        const char quote = item.Data.find('\'') == std::string::npos ? '\'' : '"';
        format += quote + item.Data + quote;
        break;
      }
      case fikYear:
      case fikAmPm: format += LowerText(item.Data); break;
      case fikMonth: format += item.Data.size() > 2 ? "mmm" : "mm"; break;
      case fikDay: format += item.Data.size() > 2 ? "ddd" : "dd"; break;
      case fikHour: format += "hh"; break;
      case fikMinute: format += "nn"; break;
      case fikSecond: format += "ss"; break;
      case fikDateSeparator: format += "/"; break;
      case fikTimeSeparator: format += ":"; break;
      default: break;
    }
  }
  return format;
}

// The short date format with every lone d and lone M written twice.
std::string BuildDateInputFormat() {
  const std::string& format = FormatSettings.ShortDateFormat;
  std::string result;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    result += c;
    if (c != 'd' && c != 'M') continue;
    // A letter is lone when neither neighbour is the same: "d/M/yyyy" becomes "dd/MM/yyyy", and
    // the d's of "dddd" stay as they are.
    const bool before = i > 0 && format[i - 1] == c;
    const bool after = i + 1 < format.size() && format[i + 1] == c;
    if (!before && !after) result += c;
  }
  return result;
}

std::string BuildCurrencyFormat() {
  // Two decimals give ",0.00".
  const std::string number = ",0." + std::string(FormatSettings.CurrencyDecimals, '0');
  std::string symbol;
  for (char c : FormatSettings.CurrencyString) {
    // A comma or point inside the symbol is quoted, or the number format would read it as a
    // thousands or decimal separator.
    if (c == ',' || c == '.')
      symbol += std::string("'") + c + "'";
    else
      symbol += c;
  }
  const std::string& S = symbol;
  const std::string& N = number;
  std::string positive;
  if (!S.empty()) {
    switch (FormatSettings.CurrencyFormat) {
      case 0: positive = S + N; break;
      case 1: positive = N + S; break;
      case 2: positive = S + " " + N; break;
      case 3: positive = N + " " + S; break;
      default: break;
    }
  }
  std::string negative;
  // Example: symbol "$", two decimals, CurrencyFormat 0 and NegCurrFormat 1 give "$,0.00;-$,0.00".
  // A code outside the cases leaves its section empty.
  switch (FormatSettings.NegCurrFormat) {
    case 0: negative = "(" + S + N + ")"; break;
    case 1: negative = "-" + S + N; break;
    case 2: negative = S + "-" + N; break;
    case 3: negative = S + N + "-"; break;
    case 4: negative = "(" + N + S + ")"; break;
    case 5: negative = "-" + N + S; break;
    case 6: negative = N + "-" + S; break;
    case 7: negative = N + S + "-"; break;
    case 8: negative = "-" + N + " " + S; break;
    case 9: negative = "-" + S + " " + N; break;
    case 10: negative = N + " " + S + "-"; break;
    case 11: negative = S + " " + N + "-"; break;
    case 12: negative = S + " " + "-" + N; break;
    case 13: negative = N + "-" + " " + S; break;
    case 14: negative = "(" + S + " " + N + ")"; break;
    case 15: negative = "(" + N + " " + S + ")"; break;
    default: break;
  }
  return positive + ";" + negative;
}

// The locale's first day of the week (0 Monday .. 6 Sunday) as 0 Sunday ..
// 6 Saturday.
rtl::Byte LocaleWeekStartDay() {
  char buffer[8] = "0";
  // A failed call counts as "0", Monday, which becomes 1. The locale's Sunday, 6, becomes 7 and
  // wraps to 0.
  if (win::GetLocaleInfoA(win::GetThreadLocale(), win::LOCALE_IFIRSTDAYOFWEEK, buffer, sizeof buffer) <= 0)
    buffer[0] = '0', buffer[1] = '\0';
  const int day = std::atoi(buffer) + 1;
  return rtl::Byte(day > 6 || day < 0 ? 0 : day);
}

}  // namespace

bool BuildFormatInfo(const std::string& Format, TcxDateTimeFormatInfo& Info) {
  Info = TcxDateTimeFormatInfo();
  TFormatParser parser(Info);
  if (!parser.Parse(Format.empty() ? std::string("C") : Format, 0)) {
    Info = TcxDateTimeFormatInfo();
    return false;
  }
  auto find = [&Info](TcxFormatItemKind kind) {
    return std::find_if(Info.Items.begin(), Info.Items.end(),
                        [kind](const TcxDateTimeFormatItem& item) { return item.Kind == kind; });
  };
  // "hh:nn am/pm" leaves "12HH" as the hour's data and "hh:nn" leaves "24HH"; the builders tell
  // the two clocks apart by this prefix.
  if (auto hour = find(fikHour); hour != Info.Items.end()) {
    hour->Data = (parser.AmPmUsed ? "12" : "24") + hour->Data;
  } else if (auto amPm = find(fikAmPm); amPm != Info.Items.end()) {
    // AM/PM without an hour says nothing, so the item goes and its kind is no longer marked as
    // defined.
    Info.Items.erase(amPm);
    Info.DefinedItems[fikAmPm] = false;
  }
  return true;
}

void TcxFormatController::Construct() {
  inherited::Construct();
  RefreshFormats();
  // The first controller keeps the place; a further one made directly works without becoming the
  // one GetFormatController returns.
  if (!gFormatController) gFormatController = this;
}

void TcxFormatController::Destruct() {
  if (FWindow) gui::DeallocateHWnd(std::exchange(FWindow, nullptr));
  if (gFormatController == this) gFormatController = nullptr;
  inherited::Destruct();
}

void TcxFormatController::AddListener(IcxFormatControllerListener* Listener) {
  if (!Listener || std::find(FListeners.begin(), FListeners.end(), Listener) != FListeners.end()) return;
  // The window is made before the listener is stored, so if making it raises, the list is still
  // empty and the next call tries again.
  if (FListeners.empty()) FWindow = gui::AllocateHWnd(win::TWndMethod(this, &TcxFormatController::GuardedWndProc));
  FListeners.push_back(Listener);
}

void TcxFormatController::RemoveListener(IcxFormatControllerListener* Listener) {
  auto it = std::find(FListeners.begin(), FListeners.end(), Listener);
  if (it == FListeners.end()) return;
  FListeners.erase(it);
  // The last listener to leave takes the window along. FWindow is cleared before the window is
  // destroyed, so no stale handle stays behind.
  if (FListeners.empty() && FWindow) gui::DeallocateHWnd(std::exchange(FWindow, nullptr));
}

void TcxFormatController::RefreshFormats() {
  FCurrencyDisplayFormat = BuildCurrencyFormat();
  FWeekStartDay = LocaleWeekStartDay();
  BuildDateTimeMasks(true);
  FDateInputFormat = BuildDateInputFormat();
}

void TcxFormatController::BuildDateTimeMasks(bool WithSmartWords) {
  // A format that fails to parse leaves its item list empty, and the masks built from it then have
  // no parts for it.
  BuildFormatInfo(FormatSettings.ShortDateFormat, FDateItems);
  BuildFormatInfo(FormatSettings.LongTimeFormat, FTimeItems);
  BuildFormatInfo(FormatSettings.ShortDateFormat + " " + FormatSettings.LongTimeFormat, FDateTimeItems);
  FDateMaskStandard = StandardMaskOf(FDateItems);
  FDateMaskRegExpr = RegExprDateOf(FDateItems);
  if (WithSmartWords) AppendSmartDateWords(FDateMaskRegExpr, false);
  // Built anew from the items, because FDateMaskRegExpr may already carry the smart words. The
  // time is an optional group, so a date alone also matches.
  FDateTimeMaskRegExpr = RegExprDateOf(FDateItems) + " ' '(" + RegExprTimeOf(FTimeItems) + ")?";
  if (WithSmartWords) AppendSmartDateWords(FDateTimeMaskRegExpr, true);
  FDateTimeMaskStandard = StandardMaskOf(FDateTimeItems);
  FDateDisplayFormat = DisplayFormatOf(FDateItems);
  FDateTimeDisplayFormat = DisplayFormatOf(FDateTimeItems);
}

void TcxFormatController::GuardedWndProc(win::TMessage& Message) {
  // An exception must not run out through the system's window procedure, so the application
  // reports it; without an application it is passed on.
  try {
    WndProc(Message);
  } catch (...) {
    if (!gui::Application) throw;
    gui::Application->HandleException(this);
  }
}

void TcxFormatController::WndProc(win::TMessage& Message) {
  // The change counts only if the application follows the system's settings; otherwise the message
  // goes on to the default handling below.
  if (gui::IsIntlSettingsChange(Message) && gui::Application && gui::Application->UpdateFormatSettings()) {
    // The settings are read again first, since RefreshFormats derives everything from them, and
    // the listeners then find the new formats ready.
    rtl::GetFormatSettings();
    RefreshFormats();
    // A listener may leave (or others join) while hearing of the change:
    // each listed at the start hears once, unless it left meanwhile. One
    // may free the controller: the others then hear nothing from it.
    Message.Result = 0;
    const rtl::TObjectWatch self(this);
    const std::vector<IcxFormatControllerListener*> listeners = FListeners;
    for (IcxFormatControllerListener* listener : listeners) {
      if (!self.Alive()) return;
      if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end()) listener->FormatChanged();
    }
    return;
  }
  if (Message.Msg == win::WM_TIMECHANGE) {
    Message.Result = 0;
    const rtl::TObjectWatch self(this);
    const std::vector<IcxFormatControllerListener*> listeners = FListeners;
    for (IcxFormatControllerListener* listener : listeners) {
      if (!self.Alive()) return;
      if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end()) continue;
      // Its answer may free the listener.
      if (const TcxHeldInterface<IcxFormatControllerListener2> timeListener(listener); timeListener)
        timeListener->TimeChanged();
    }
    return;
  }
  Message.Result = win::DefWindowProcA(FWindow, Message.Msg, Message.WParam, Message.LParam);
}

TcxFormatController* GetFormatController() {
  // Construct puts the new object into gFormatController, which is why the result of Create is not
  // used.
  if (!gFormatController) rtl::Create<TcxFormatController>();
  return gFormatController;
}

TcxFormatController* FindFormatController() { return gFormatController; }

void FinalizecxFormats() {
  // Destruct clears the pointer. A later GetFormatController would make a new controller, so code
  // that merely leaves should ask FindFormatController.
  if (gFormatController) gFormatController->Free();
}

}  // namespace editors
