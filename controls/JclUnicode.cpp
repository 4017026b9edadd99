/*
 * Compares wide texts ignoring case by a locale's rules, through a function pointer that start-up
 * sets from the platform. On the NT family the texts are compared as they are; elsewhere they are
 * first narrowed to the code page that LocaleCodePage finds for the locale. InitializeJclUnicode
 * also enters the unit's revision record, which FinalizeJclUnicode takes out again.
 */
#include "controls/JclUnicode.h"

#include <cstdlib>
#include <vector>

#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclSynch.h"
#include "controls/JclUnitVersioning.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/kernel/Version.h"

namespace controls {

namespace {

using TCompareVariant = int (*)(const std::u16string&, const std::u16string&, win::LCID);

// CompareStringW answers 1, 2 or 3 for less, equal and greater, so taking 2 away gives -1, 0 or 1.
int CompareTextNT(const std::u16string& a, const std::u16string& b, win::LCID locale) {
  return win::CompareStringW(locale, win::NORM_IGNORECASE, a.data(), int(a.size()), b.data(), int(b.size())) - 2;
}

// Systems without wide comparison convert both texts to the locale's code
// page first.
int CompareTextAnsi(const std::u16string& a, const std::u16string& b, win::LCID locale) {
  const win::UINT cp = LocaleCodePage(locale);
  auto narrow = [cp](const std::u16string& w) {
    // WideCharToMultiByte refuses a length of 0, so empty text is answered before the call.
    if (w.empty()) return std::string();
    const int n = win::WideCharToMultiByte(cp, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    win::WideCharToMultiByte(cp, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
  };
  const std::string na = narrow(a), nb = narrow(b);
  return win::CompareStringA(locale, win::NORM_IGNORECASE, na.data(), int(na.size()), nb.data(), int(nb.size())) - 2;
}

TCompareVariant gCompare = CompareTextNT;
TJclCriticalSection* gCharDataLock = nullptr;

}  // namespace

int TextCompareByLocale(const std::u16string& a, const std::u16string& b, win::LCID locale) {
  return gCompare(a, b, locale);
}

win::UINT LocaleCodePage(win::LCID locale) {
  char buf[16];
  // The code page comes as decimal text, so "1252" becomes 1252; an answer of 0 means failure and
  // leads to the system's code page.
  if (win::GetLocaleInfoA(locale, win::LOCALE_IDEFAULTANSICODEPAGE, buf, sizeof buf) > 0)
    return win::UINT(std::strtoul(buf, nullptr, 10));
  return win::GetACP();
}

void InitializeJclUnicode() {
  gCharDataLock = rtl::Create<TJclCriticalSection>();
  win::OSVERSIONINFOA vi;
  win::GetVersionExA(&vi);
  gCompare = vi.dwPlatformId == win::VER_PLATFORM_WIN32_NT ? CompareTextNT : CompareTextAnsi;
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclUnicode);
}

void FinalizeJclUnicode() {
  UnregisterModuleRevisions(ModuleInstance());
  rtl::FreeAndNil(gCharDataLock);
}

}  // namespace controls
