// The format controller over injected locales: the values go in through
// SetLocaleInfoA, the runtime reads them back with GetFormatSettings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editors/cxFormats.h"
#include "editors/cxRegExpr.h"
#include "editors/cxStandardMask.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/MessageLoop.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

using namespace editors;

namespace {

// Checks the masks, display formats, currency formats and week start that TcxFormatController
// derives from the locale, and how it tells its listeners of system changes. The table tests
// inject values, reload the runtime's settings and only then create a controller, whose date
// patterns are judged by running texts through them with Match. The listener tests send window
// messages and compare the order of calls gathered in gHeard, which is cleared before each message
// under test. A LocaleScope is declared ahead of the controller, so the controller is freed while
// the injected values still hold.
struct TLocaleValue {
  win::LCTYPE Type;
  const char* Value;
};

// Injects the values, reloads the settings, and restores both at the end.
class LocaleScope {
 public:
  // The reload comes after the last value, so the settings see the whole set at once. An empty
  // list injects nothing and leaves just the reload and the restoring at the end.
  explicit LocaleScope(std::initializer_list<TLocaleValue> values) {
    for (const TLocaleValue& v : values) win::SetLocaleInfoA(win::LOCALE_USER_DEFAULT, v.Type, v.Value);
    rtl::GetFormatSettings();
  }
  // Runs also when a failed ASSERT leaves the test early, so no injected value reaches the next
  // test.
  ~LocaleScope() {
    win::ResetLocaleInfo();
    rtl::ResetFormatSettings();
  }
};

// Owns a controller of its own, apart from the one GetFormatController returns. It is used as a
// local and not copied, because the destructor frees C.
struct Controller {
  TcxFormatController* C = rtl::Create<TcxFormatController>();
  ~Controller() { C->Free(); }
  TcxFormatController* operator->() const { return C; }
};

// "ok" when the pattern compiles and takes the whole text, else what went
// wrong.
std::string Match(const std::string& pattern, const std::string& text) {
  TcxRegExpr* r = rtl::Create<TcxRegExpr>();
  // Frees the expression on each way out: the compile error, the rejected character and the normal
  // end.
  rtl::TFinally free([r] { r->Free(); });
  try {
    r->Compile(pattern);
  } catch (const EcxRegExprError& e) {
    return "compile error: " + (e.Errors->Count() ? e.Errors->Items(0)->FullText() : std::string());
  }
  // The text goes in byte by byte, so the reported position counts bytes, not characters: in
  // "2024年12月31日" the first 年 alone takes positions 4 to 6.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!r->Advance(c)) return "rejected at " + std::to_string(i);
  }
  // A text that was taken to its end but stops short of a full match gives "incomplete". The tests
  // for refused texts compare with "ok", so both kinds of failure satisfy them.
  return r->IsFinal() ? "ok" : "incomplete";
}

using win::LOCALE_ICURRDIGITS, win::LOCALE_ICURRENCY, win::LOCALE_INEGCURR, win::LOCALE_IFIRSTDAYOFWEEK,
    win::LOCALE_ITIME, win::LOCALE_S1159, win::LOCALE_S2359, win::LOCALE_SCURRENCY, win::LOCALE_SDATE,
    win::LOCALE_SSHORTDATE, win::LOCALE_STIME, win::LOCALE_SMONTHNAME1, win::LOCALE_SABBREVMONTHNAME1;

// Zero-based: 0 is January and 11 is December. It relies on the twelve locale constants being
// consecutive.
constexpr win::LCTYPE ShortMonth(int i) { return LOCALE_SABBREVMONTHNAME1 + win::LCTYPE(i); }

// One locale and what the controller must make of it. The values are just the departures from the
// default locale, so the US row has none.
struct TLocaleCase {
  const char* name;
  std::vector<TLocaleValue> values;
  // A slash in the format stays a slash here whatever LOCALE_SDATE holds, as the row with
  // separator "d" shows. Other characters become escaped literals: "dd.MM.yyyy" gives
  // "99\.99\.9999". A month shown by name gives "lll" instead of "99".
  const char* maskStandard;
  // Single-letter days and months are widened to two, so "d/M/yyyy" becomes "dd/MM/yyyy". Longer
  // month forms and the year keep their length: "d-MMM-yy" becomes "dd-MMM-yy".
  const char* inputFormat;
  std::vector<const char*> accepted;  // by the date mask
  std::vector<const char*> rejected;  // by the date mask
  const char* dateTime;               // a date and time the date-time mask takes
};

const std::vector<TLocaleCase>& LocaleCases() {
  // The letter separators guard against escapes: "\d" would take the 5 in "12531d2024" and "\t" a
  // tab, and both texts must be refused. With digits as separators the parts run together:
  // "211212024" is 2, 1, 12, 1, 2024, and the time "1002003" is 1, 0, 02, 0, 03.
  static const std::vector<TLocaleCase> cases = {
      {"US", {}, "!99/99/9999;1; ", "MM/dd/yyyy", {"12/31/2024", "1/2/2024", "Dec/3/2024"},
       {"13/1/2024", "1/32/2024", "today+12345"}, "12/31/2024 11:59:59 PM"},
      {"day first", {{LOCALE_SSHORTDATE, "d/M/yyyy"}}, "!99/99/9999;1; ", "dd/MM/yyyy",
       {"31/12/2024", "1/1/2024"}, {"32/1/2024", "1/13/2024"}, "31/12/2024 1:02:03 AM"},
      {"apostrophe in a month name",
       {{LOCALE_SSHORTDATE, "d MMMM yyyy"}, {LOCALE_SMONTHNAME1 + 2, "M'rz"}, {LOCALE_SMONTHNAME1 + 3, "'"}},
       "!99\\ lll\\ 9999;1; ", "dd MMMM yyyy", {"3 M'rz 2024", "3 ' 2024", "3 3 2024", "3 May 2024"},
       {"3 Mrz 2024", "3 M' 2024"}, "3 M'rz 2024 1:02:03 PM"},
      {"empty AM and PM", {{LOCALE_S1159, ""}, {LOCALE_S2359, ""}}, "!99/99/9999;1; ", "MM/dd/yyyy",
       {"1/2/2024"}, {}, "1/2/2024 1:02:03 "},
      {"empty AM only", {{LOCALE_S1159, ""}, {LOCALE_S2359, "pm"}}, "!99/99/9999;1; ", "MM/dd/yyyy",
       {"1/2/2024"}, {}, "1/2/2024 1:02:03 pm"},
      {"24-hour clock, dots", {{LOCALE_ITIME, "1"}, {LOCALE_SSHORTDATE, "dd.MM.yyyy"}, {LOCALE_SDATE, "."}},
       "!99\\.99\\.9999;1; ", "dd.MM.yyyy", {"31.12.2024"}, {"31/12/2024", "31x12x2024"}, "31.12.2024 23:59:59"},
      {"letter separator d", {{LOCALE_SDATE, "d"}}, "!99/99/9999;1; ", "MM/dd/yyyy", {"12d31d2024"},
       {"12531d2024", "12/31/2024"}, "12d31d2024 1:02:03 AM"},
      {"letter separators t and p",
       {{LOCALE_SDATE, "t"}, {LOCALE_STIME, "p"}, {LOCALE_SSHORTDATE, "M/d/yy"}}, "!99/99/99;1; ", "MM/dd/yy",
       {"12t31t24"}, {"12\t31\t24"}, "12t31t24 1p02p03 AM"},
      {"digit separator", {{LOCALE_SDATE, "1"}, {LOCALE_STIME, "0"}}, "!99/99/9999;1; ", "MM/dd/yyyy",
       {"1213112024", "211212024"}, {}, "211212024 1002003 AM"},
      {"empty separators", {{LOCALE_SDATE, ""}, {LOCALE_STIME, ""}}, "!99/99/9999;1; ", "MM/dd/yyyy",
       {"12312024"}, {}, "12312024 10203 AM"},
      {"every short month name empty",
       {{LOCALE_SSHORTDATE, "d-MMM-yy"},
        {ShortMonth(0), ""}, {ShortMonth(1), ""}, {ShortMonth(2), ""}, {ShortMonth(3), ""},
        {ShortMonth(4), ""}, {ShortMonth(5), ""}, {ShortMonth(6), ""}, {ShortMonth(7), ""},
        {ShortMonth(8), ""}, {ShortMonth(9), ""}, {ShortMonth(10), ""}, {ShortMonth(11), ""}},
       "!99\\-lll\\-99;1; ", "dd-MMM-yy", {"1-12-24"}, {"1-Dec-24"}, "1-12-24 1:02:03 AM"},
      {"quoted text in the format", {{LOCALE_SSHORTDATE, "yyyy'年'M'月'd'日'"}, {LOCALE_SDATE, "-"}},
       "!9999\\\xe5\\\xb9\\\xb4" "99\\\xe6\\\x9c\\\x88" "99\\\xe6\\\x97\\\xa5;1; ",
       "yyyy'年'MM'月'dd'日'", {"2024年12月31日"}, {"2024-12-31"}, "2024年12月31日 1:02:03 AM"},
  };
  return cases;
}

TEST(cxFormats, DateMasksOverLocales) {
  for (const TLocaleCase& c : LocaleCases()) {
    SCOPED_TRACE(c.name);
    // The row keeps its values in a vector, which cannot become an initializer_list. The scope
    // therefore starts empty and serves to undo the values set by the loop below before the next
    // row begins.
    LocaleScope locale({});
    for (const TLocaleValue& v : c.values) win::SetLocaleInfoA(win::LOCALE_USER_DEFAULT, v.Type, v.Value);
    rtl::GetFormatSettings();
    Controller fc;
    EXPECT_EQ(fc->DateMaskStandard(), c.maskStandard);
    EXPECT_EQ(fc->DateInputFormat(), c.inputFormat);
    for (const char* text : c.accepted)
      EXPECT_EQ(Match(fc->DateMaskRegExpr(), text), "ok") << text << " in " << fc->DateMaskRegExpr();
    // The words and their signed day offsets must pass in each locale, even where the separators
    // are letters or digits.
    for (const char* text : {"today", "tomorrow+12", "eom-3"}) {
      EXPECT_EQ(Match(fc->DateMaskRegExpr(), text), "ok") << text << " in " << fc->DateMaskRegExpr();
      EXPECT_EQ(Match(fc->DateTimeMaskRegExpr(), text), "ok") << text << " in " << fc->DateTimeMaskRegExpr();
    }
    for (const char* text : c.rejected) EXPECT_NE(Match(fc->DateMaskRegExpr(), text), "ok") << text;
    // "now" carries a time, so the date mask refuses it and the date-time mask takes it.
    EXPECT_NE(Match(fc->DateMaskRegExpr(), "now"), "ok");
    EXPECT_EQ(Match(fc->DateTimeMaskRegExpr(), "now+1"), "ok");
    EXPECT_EQ(Match(fc->DateTimeMaskRegExpr(), c.dateTime), "ok") << c.dateTime << " in "
                                                                   << fc->DateTimeMaskRegExpr();
    // The standard masks compile, and a date laid into them is complete.
    TcxStandardMask* mask = rtl::Create<TcxStandardMask>();
    rtl::TFinally free([mask] { mask->Free(); });
    mask->SetMask(fc->DateTimeMaskStandard());
    EXPECT_GT(mask->Count(), 0);
  }
}

// Under the default locale the time has seven items: hour, separator, minute, separator, second, a
// blank and the designator. The size is asserted first because the last check reads index 6.
TEST(cxFormats, ItemsDisplayFormatsAndStandardMasks) {
  LocaleScope locale({});
  Controller fc;
  EXPECT_EQ(fc->DateDisplayFormat(), "mm/dd/yyyy");
  EXPECT_EQ(fc->DateTimeDisplayFormat(), "mm/dd/yyyy' 'hh:nn:ss' 'ampm");
  EXPECT_EQ(fc->DateTimeMaskStandard(), "!99/99/9999\\ 99:99:99\\ cc;1; ");
  ASSERT_EQ(fc->TimeItems().Items.size(), 7u);
  EXPECT_EQ(fc->TimeItems().Items[0].Data, "12H");
  EXPECT_EQ(fc->TimeItems().Items[6].Data, "AMPM");
}

// The item lists of single formats.
TEST(cxFormats, ParsingFormats) {
  LocaleScope locale({});
  // Writes each item as its kind's letter, its data and a blank: an hour with data "12H" becomes
  // "H12H ", and a separator has no data. The kinds array is indexed by item.Kind, so its order
  // must follow that enumeration.
  auto describe = [](const std::string& format) {
    TcxDateTimeFormatInfo info;
    if (!BuildFormatInfo(format, info)) return std::string("failed");
    static const char* const kinds[] = {"T", "Y", "M", "D", "H", "N", "S", "Z", "A", "/", ":"};
    std::string s;
    for (const auto& item : info.Items) s += std::string(kinds[item.Kind]) + item.Data + " ";
    return s;
  };
  // The rows show that "mm" means minutes after an hour but the month without one, so "mm:ss"
  // starts with "MMM". A second year is dropped while its separator stays. Quoted and plain text
  // next to each other merge into one item, without the quotes.
  struct {
    const char* format;
    const char* items;
  } cases[] = {
      {"h:mm AMPM", "H12H : NNN T  AAMPM "},
      {"HH:mm:ss", "H24HH : NNN : SSS "},
      {"mm:ss AM/PM", "MMM : SSS T  "},  // no hour: the designator goes
      {"hh:mm a/p", "H12HH : NNN T  Aa/p "},
      {"dddd", "DDDDD "},
      {"yy/yyyy", "YYY / "},
      {"dd 'o''clock' \"x\"", "DDD T oclock x "},
      {"ddddd", "MM / DD / YYYYY "},
      {"t", "H12H : NNN T  AAMPM "},
      {"", "MM / DD / YYYYY T  H12H : NNN : SSS T  AAMPM "},
      {"g yyyy", "failed"},
      {"c", "MM / DD / YYYYY T  H12H : NNN : SSS T  AAMPM "},
      {"zzzz", "ZZZZ "},
      {"aaaa", "DDDDD "},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.format), c.items) << c.format;
  // A format that reaches an era through a reference fails, and leaves
  // the derived masks empty but the smart words.
  LocaleScope era({{LOCALE_SSHORTDATE, "gg yyyy"}});
  // "ddddd" stands for the locale's short date, now "gg yyyy", so it fails on the era just as "g
  // yyyy" does when given directly.
  EXPECT_EQ(describe("ddddd"), "failed");
  Controller fc;
  EXPECT_EQ(fc->DateMaskStandard(), "");
  EXPECT_EQ(fc->DateDisplayFormat(), "");
  EXPECT_EQ(Match(fc->DateMaskRegExpr(), "today"), "ok");
}

TEST(cxFormats, CurrencyFormatsAndWeekStart) {
  struct {
    std::vector<TLocaleValue> values;
    // The positive section, a semicolon, then the negative one. Dots and commas inside the
    // currency string are quoted, since a number format would read them as its own signs: "Kr."
    // becomes "Kr'.'". An empty currency string leaves the positive section empty.
    const char* format;
  } cases[] = {
      {{}, "$,0.00;($,0.00)"},
      {{{LOCALE_INEGCURR, "8"}}, "$,0.00;-,0.00 $"},
      {{{LOCALE_SCURRENCY, "Kr."}, {LOCALE_ICURRENCY, "3"}, {LOCALE_INEGCURR, "15"}, {LOCALE_ICURRDIGITS, "0"}},
       ",0. Kr'.';(,0. Kr'.')"},
      {{{LOCALE_SCURRENCY, "a,b"}, {LOCALE_ICURRENCY, "2"}, {LOCALE_INEGCURR, "12"}}, "a','b ,0.00;a','b -,0.00"},
      {{{LOCALE_SCURRENCY, ""}, {LOCALE_INEGCURR, "5"}}, ";-,0.00"},
      {{{LOCALE_ICURRENCY, "1"}, {LOCALE_INEGCURR, "13"}, {LOCALE_ICURRDIGITS, "3"}}, ",0.000$;,0.000- $"},
      // Every other negative order of the locale.
      {{{LOCALE_INEGCURR, "1"}}, "$,0.00;-$,0.00"},
      {{{LOCALE_INEGCURR, "2"}}, "$,0.00;$-,0.00"},
      {{{LOCALE_INEGCURR, "3"}}, "$,0.00;$,0.00-"},
      {{{LOCALE_INEGCURR, "4"}}, "$,0.00;(,0.00$)"},
      {{{LOCALE_INEGCURR, "6"}}, "$,0.00;,0.00-$"},
      {{{LOCALE_INEGCURR, "7"}}, "$,0.00;,0.00$-"},
      {{{LOCALE_INEGCURR, "9"}}, "$,0.00;-$ ,0.00"},
      {{{LOCALE_INEGCURR, "10"}}, "$,0.00;,0.00 $-"},
      {{{LOCALE_INEGCURR, "11"}}, "$,0.00;$ ,0.00-"},
      {{{LOCALE_INEGCURR, "14"}}, "$,0.00;($ ,0.00)"},
  };
  for (const auto& c : cases) {
    LocaleScope locale({});
    for (const TLocaleValue& v : c.values) win::SetLocaleInfoA(win::LOCALE_USER_DEFAULT, v.Type, v.Value);
    rtl::GetFormatSettings();
    Controller fc;
    EXPECT_EQ(fc->CurrencyDisplayFormat(), c.format) << c.format;
  }
  struct {
    const char* locale;
    // The locale counts from Monday as 0, the controller from Sunday as 0, so the result is
    // (locale + 1) mod 7: "6" gives 0 and "5" gives 6.
    int weekStart;
  } weeks[] = {{"6", 0}, {"0", 1}, {"5", 6}, {"2", 3}};
  for (const auto& w : weeks) {
    LocaleScope locale({{LOCALE_IFIRSTDAYOFWEEK, w.locale}});
    Controller fc;
    EXPECT_EQ(fc->WeekStartDay(), w.weekStart) << w.locale;
  }
}

// One list for all listeners, so it shows the order between them and outlives any listener freed
// during a notification.
std::vector<std::string> gHeard;

// Records each notification and can act on it by leaving the list or running OnHeard. The tests
// own the listeners and free them themselves.
class TTestListener : public rtl::TInterfacedPersistent, public IcxFormatControllerListener {
  RTL_DECLARE_CLASS(TTestListener, rtl::TInterfacedPersistent)
 public:
  std::string Name;
  std::string Mask;
  TcxFormatController* Controller = nullptr;
  bool LeaveWhenTold = false;
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (rtl::GetInterfaces<IcxFormatControllerListener>(this, iid, obj)) return rtl::S_OK;
    return inherited::QueryInterface(iid, obj);
  }
  // OnHeard comes last because it may free the controller, after which the Controller pointer must
  // not be used. The mask is read at once to show what the controller held at the moment of the
  // call.
  void FormatChanged() override {
    gHeard.push_back(Name);
    Mask = Controller->DateMaskRegExpr();
    if (LeaveWhenTold) Controller->RemoveListener(this);
    if (OnHeard) OnHeard();
  }
  std::function<void()> OnHeard;
};

// Adds the interface for clock changes. Its QueryInterface answers for that one first and leaves
// the rest to TTestListener, so this listener hears of both kinds of change.
class TTimeListener : public TTestListener, public IcxFormatControllerListener2 {
  RTL_DECLARE_CLASS(TTimeListener, TTestListener)
 public:
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (rtl::GetInterfaces<IcxFormatControllerListener2>(this, iid, obj)) return rtl::S_OK;
    return inherited::QueryInterface(iid, obj);
  }
  void TimeChanged() override {
    gHeard.push_back(Name + " time");
    // Must stay the last statement: OnTime may free this listener, and its members with it.
    if (OnTime) OnTime();
  }
  std::function<void()> OnTime;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TTestListener)
RTL_IMPLEMENT_CLASS(TTimeListener)

namespace {

// With the application running, which decides whether the settings are
// reloaded.
class cxFormatsListeners : public fdtest::FoundationTest {};

TEST_F(cxFormatsListeners, HearOfIntlChangesInOrder) {
  LocaleScope locale({});
  Controller fc;
  // The window exists just while someone listens: there is none before the first AddListener, and
  // none again after the last RemoveListener at the end of the test.
  EXPECT_EQ(fc->WindowHandle(), nullptr);
  std::vector<TTestListener*> listeners = {rtl::Create<TTestListener>(), rtl::Create<TTimeListener>(),
                                           rtl::Create<TTestListener>()};
  // Declared after the controller, so the listeners are freed before it.
  rtl::TFinally free([&] {
    for (TTestListener* l : listeners) l->Free();
  });
  const char* names[] = {"first", "second", "third"};
  for (size_t i = 0; i < listeners.size(); ++i) {
    listeners[i]->Name = names[i];
    listeners[i]->Controller = fc.C;
    fc->AddListener(listeners[i]);
  }
  fc->AddListener(listeners[0]);  // listed once
  // The first listener removes itself in the middle of the round; the other two must still hear,
  // and the count falls from 3 to 2.
  listeners[0]->LeaveWhenTold = true;
  EXPECT_EQ(fc->ListenerCount(), 3);
  ASSERT_NE(fc->WindowHandle(), nullptr);

  gHeard.clear();
  // No reload follows here on purpose of the check below: the new separator can reach the masks
  // just through the controller's answer to the message.
  win::SetLocaleInfoA(win::LOCALE_USER_DEFAULT, LOCALE_SDATE, "-");
  char intl[] = "intl", windows[] = "windows";
  // A change of another section than "intl" is no change of formats, so nobody may hear of it.
  win::SendMessageA(win::HWND_BROADCAST, win::WM_WININICHANGE, 0, win::LPARAM(windows));
  EXPECT_TRUE(gHeard.empty());
  win::SendMessageA(win::HWND_BROADCAST, win::WM_WININICHANGE, 0, win::LPARAM(intl));
  EXPECT_EQ(gHeard, (std::vector<std::string>{"first", "second", "third"}));
  // The masks were rebuilt before anyone heard.
  EXPECT_NE(listeners[2]->Mask.find("\\-"), std::string::npos) << listeners[2]->Mask;
  EXPECT_EQ(fc->ListenerCount(), 2);

  gHeard.clear();
  // The first listener has left and the third lacks the second interface, so one call remains.
  win::SendMessageA(fc->WindowHandle(), win::WM_TIMECHANGE, 0, 0);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"second time"}));

  gHeard.clear();
  // With this switched off, even an "intl" message leaves the listeners untold.
  gui::Application->SetUpdateFormatSettings(false);
  rtl::TFinally restore([] { gui::Application->SetUpdateFormatSettings(true); });
  win::SendMessageA(win::HWND_BROADCAST, win::WM_WININICHANGE, 0, win::LPARAM(intl));
  EXPECT_TRUE(gHeard.empty());

  fc->RemoveListener(listeners[1]);
  fc->RemoveListener(listeners[2]);
  EXPECT_EQ(fc->WindowHandle(), nullptr);
}

// A listener that frees the controller, or another listener, while it
// hears of a change: the rest is left alone and nobody freed hears.
TEST_F(cxFormatsListeners, AListenerMayFreeTheControllerOrAnotherListener) {
  LocaleScope locale({});
  char intl[] = "intl";
  for (bool freeController : {false, true}) {
    TcxFormatController* fc = rtl::Create<TcxFormatController>();
    std::vector<TTestListener*> listeners;
    for (const char* name : {"first", "second", "third"}) {
      listeners.push_back(rtl::Create<TTestListener>());
      listeners.back()->Name = name;
      listeners.back()->Controller = fc;
      fc->AddListener(listeners.back());
    }
    // Each pointer is set to null as its object is freed, so the clean-up below skips it. The
    // other listener is taken off the list before it is freed, so the controller keeps no pointer
    // to it.
    listeners[0]->OnHeard = [&] {
      if (freeController) {
        std::exchange(fc, nullptr)->Free();
      } else {
        fc->RemoveListener(listeners[1]);
        std::exchange(listeners[1], nullptr)->Free();
      }
    };
    gHeard.clear();
    win::SendMessageA(fc->WindowHandle(), win::WM_WININICHANGE, 0, win::LPARAM(intl));
    const std::vector<std::string> heard =
        freeController ? std::vector<std::string>{"first"} : std::vector<std::string>{"first", "third"};
    EXPECT_EQ(gHeard, heard);
    // If the controller is gone there is no list to leave, and the listeners are just freed.
    for (TTestListener* l : listeners)
      if (l) {
        if (fc) fc->RemoveListener(l);
        l->Free();
      }
    if (fc) fc->Free();
  }
}

// A listener freed by its own answer to a change of the clock: the others
// still hear, and the freed one is touched no more (under the sanitizers,
// a release into freed memory is reported).
TEST_F(cxFormatsListeners, AListenerFreedByItsTimeAnswerIsTouchedNoMore) {
  TcxFormatController* fc = rtl::Create<TcxFormatController>();
  rtl::TFinally freeController([&] { fc->Free(); });
  auto* first = rtl::Create<TTimeListener>();
  auto* second = rtl::Create<TTimeListener>();
  first->Name = "first";
  second->Name = "second";
  fc->AddListener(first);
  fc->AddListener(second);
  // Freeing the listener also destroys this function object, which it holds, so Free has to be the
  // last thing done here.
  first->OnTime = [&] {
    fc->RemoveListener(first);
    first->Free();
  };
  gHeard.clear();
  win::SendMessageA(fc->WindowHandle(), win::WM_TIMECHANGE, 0, 0);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"first time", "second time"}));
  EXPECT_EQ(fc->ListenerCount(), 1);
  fc->RemoveListener(second);
  second->Free();
}

// A controller created directly is a separate object and does not take the place of the shared
// one, which is why the other tests can make their own.
TEST(cxFormats, OneControllerPerProcess) {
  TcxFormatController* global = GetFormatController();
  EXPECT_EQ(GetFormatController(), global);
  Controller other;
  EXPECT_NE(other.C, global);
  EXPECT_EQ(GetFormatController(), global);
}

}  // namespace
