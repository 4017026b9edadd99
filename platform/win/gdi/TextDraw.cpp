// DrawText: formatted text in a rectangle.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/win/gdi/FontCache.h"

namespace win {
namespace gdi {
namespace {

using Bytes = std::basic_string<unsigned char>;

struct Line {
  Bytes Text;
  std::vector<size_t> Underlines;  // indexes of prefixed characters
};

class Formatter {
 public:
  Formatter(DC* dc, RealFont& rf, UINT fmt) : FDC(dc), FRF(rf), FFmt(fmt) {
    const int tabChars = (fmt & DT_TABSTOP) ? int((fmt >> 8) & 0xFF) : 8;
    FTab = std::max(1, (tabChars ? tabChars : 8) * int(rf.Tm.tmAveCharWidth));
  }

  // Where a line's pen stands: its x and the break characters passed, which
  // is all that the measure of what follows depends on.
  struct Pen {
    int X = 0;
    size_t Breaks = 0;
  };

  // Moves the pen over n characters (tabs expanded from the line's start),
  // noting in pos, where given, where each one starts, and in pens the pen
  // before each.
  void Walk(Pen& p, const unsigned char* s, size_t n, int* pos = nullptr, Pen* pens = nullptr) const {
    const auto adv = TextAdvances(FDC, FRF, s, n, p.Breaks);
    for (size_t i = 0; i < n; ++i) {
      if (pos) pos[i] = p.X;
      if (pens) pens[i] = p;
      if (s[i] == '\t' && (FFmt & DT_EXPANDTABS)) p.X = (p.X / FTab + 1) * FTab;
      else if (s[i] >= 0x20) p.X += adv[i];
      if (s[i] == FRF.Tm.tmBreakChar) ++p.Breaks;
    }
  }

  // Positions of each character from the line start (tabs expanded); the
  // last entry is the width.
  std::vector<int> Positions(const unsigned char* s, size_t n) const {
    std::vector<int> pos(n + 1, 0);
    Pen p;
    Walk(p, s, n, pos.data());
    pos[n] = p.X;
    return pos;
  }
  std::vector<int> Positions(const Bytes& t) const { return Positions(t.data(), t.size()); }
  int Width(const Bytes& t) const { return Positions(t).back(); }

  // The pen after each prefix of t: a line's every shortening is measured
  // from these in one pass instead of anew from its start.
  std::vector<Pen> Pens(const Bytes& t) const {
    std::vector<Pen> pens(t.size() + 1);
    Pen p;
    Walk(p, t.data(), t.size(), nullptr, pens.data());
    pens[t.size()] = p;
    return pens;
  }

  // Whether no character of t moves the pen back: then a prefix too wide
  // means every longer one is too.
  bool Forward(const Bytes& t) const {
    if (FDC->S.CharExtra < 0 || (FDC->S.BreakCount > 0 && FDC->S.BreakExtra < 0)) return false;
    bool seen[256] = {};
    for (unsigned char c : t) {
      if (seen[c]) continue;
      seen[c] = true;
      if (c >= 0x20 && FRF.AdvanceOf(c) < 0) return false;
    }
    return true;
  }

  // Whether prefixes of a line starting at `from` fit a width, measured only
  // as far as they are asked for: a greedy wrap asks at each word end, and
  // measuring each from the line's start, or a long word to its end, would
  // cost the square of its length.
  class Prefixes {
   public:
    Prefixes(const Formatter& f, const Bytes& t, size_t from, bool forward)
        : F(f), T(t), From(from), Forward(forward) {}
    // Whether the line's first m characters are no wider than max.
    bool Fit(size_t m, int max) {
      while (m >= P.size()) {
        if (Forward && !P.empty() && P.back() > max) return false;
        // Doubling keeps the re-measuring linear in the length reached.
        const size_t len = std::min(T.size() - From, std::max<size_t>(Forward ? 16 : m, 2 * P.size()));
        P = F.Positions(T.data() + From, len);
      }
      return P[m] <= max;
    }

   private:
    const Formatter& F;
    const Bytes& T;
    size_t From;
    bool Forward;
    std::vector<int> P;
  };

  Line StripPrefixes(const Bytes& in) const {
    Line l;
    if (FFmt & DT_NOPREFIX) {
      l.Text = in;
      return l;
    }
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] != '&') {
        l.Text += in[i];
      } else if (i + 1 < in.size()) {
        if (in[i + 1] != '&') l.Underlines.push_back(l.Text.size());
        l.Text += in[++i];
      }
    }
    return l;
  }

  // Greedy word wrapping of a paragraph into lines no wider than max.
  void Wrap(const Line& para, int max, std::vector<Line>& out) const {
    const Bytes& t = para.Text;
    size_t i = 0, u = 0;  // u: the first underline not yet given to a line
    if (t.empty()) {
      out.push_back(para);
      return;
    }
    const bool forward = Forward(t);
    // Where each run of spaces or of other characters ends: scanning a long
    // word anew for each line it is broken into would cost the square of
    // its length.
    const size_t n = t.size();
    std::vector<size_t> runEnd(n + 1, n);
    for (size_t k = n - 1; k-- > 0;) runEnd[k] = (t[k] == ' ') == (t[k + 1] == ' ') ? runEnd[k + 1] : k + 1;
    const auto spaces = [&](size_t k) { return k < n && t[k] == ' ' ? runEnd[k] : k; };
    const auto word = [&](size_t k) { return k < n && t[k] != ' ' ? runEnd[k] : k; };
    while (i < n) {
      Prefixes fit(*this, t, i, forward);
      size_t best = std::string::npos, j = i;
      // Candidate ends: after each word.
      while (j < n) {
        const size_t e = word(spaces(j));
        if (fit.Fit(e - i, max)) {
          best = e;
          j = e;
        } else {
          break;
        }
      }
      if (best == std::string::npos) {
        // The first word alone is too wide: an edit control breaks it.
        size_t e = word(spaces(i));
        if (FFmt & DT_EDITCONTROL) {
          size_t k = i + 1;
          while (k < e && fit.Fit(k + 1 - i, max)) ++k;
          e = k;
        }
        best = e;
      }
      Line l;
      l.Text = t.substr(i, best - i);
      // Underlines are in order: each line takes those of its span.
      while (u < para.Underlines.size() && para.Underlines[u] < i) ++u;
      for (; u < para.Underlines.size() && para.Underlines[u] < best; ++u) l.Underlines.push_back(para.Underlines[u] - i);
      while (!l.Text.empty() && l.Text.back() == ' ') l.Text.pop_back();
      out.push_back(std::move(l));
      i = spaces(best);
    }
  }

  // Shortens a line with an ellipsis to fit max; `force` adds one even when
  // it fits (text was dropped after it).
  void Ellipsize(Line& l, int max, bool force) const {
    static const Bytes dots = reinterpret_cast<const unsigned char*>("...");
    if (!force && Width(l.Text) <= max) return;
    const Bytes& t = l.Text;
    // Each candidate is a prefix of the line and what follows it: measured
    // from the prefix's pen, not anew.
    const std::vector<Pen> pens = Pens(t);
    const auto fits = [&](size_t k, const Bytes& after) {
      Pen p = pens[k];
      Walk(p, after.data(), after.size());
      return p.X <= max;
    };
    if ((FFmt & DT_PATH_ELLIPSIS) && !force) {
      const size_t sep = t.find_last_of(reinterpret_cast<const unsigned char*>("\\/"));
      if (sep != Bytes::npos && sep > 0) {
        const Bytes tail = dots + t.substr(sep);
        // Without tabs or justified breaks in it, the tail's width is the
        // same wherever it starts: measured once.
        const bool even = ((FFmt & DT_EXPANDTABS) == 0 || tail.find('\t') == Bytes::npos) &&
                          (FDC->S.BreakCount <= 0 || tail.find(FRF.Tm.tmBreakChar) == Bytes::npos);
        const int tailW = Width(tail);
        for (size_t k = sep; k-- > 0;) {
          if (even ? pens[k].X + tailW <= max : fits(k, tail)) {
            l.Text = t.substr(0, k) + tail;
            KeepUnderlines(l, k);
            return;
          }
        }
        l.Text = tail;
        l.Underlines.clear();
        // Where even that is too wide, its end gives way.
        if (Width(l.Text) > max) Ellipsize(l, max, true);
        return;
      }
    }
    for (size_t k = t.size(); k-- > 0;) {
      if (k == 0 || fits(k, dots)) {
        l.Text = t.substr(0, k) + dots;
        KeepUnderlines(l, k);
        return;
      }
    }
    l.Text = dots;
    l.Underlines.clear();
  }

  static void KeepUnderlines(Line& l, size_t before) {
    std::vector<size_t> keep;
    for (size_t u : l.Underlines)
      if (u < before) keep.push_back(u);
    l.Underlines = keep;
  }

 private:
  DC* FDC;
  RealFont& FRF;
  UINT FFmt;
  int FTab = 64;
};

}  // namespace
}  // namespace gdi

using namespace gdi;

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rc, UINT fmt) {
  DC* dc = ToDC(hdc);
  if (!dc || !rc || (!text && count != 0)) return 0;
  const size_t n = count < 0 ? std::strlen(text) : size_t(count);
  // With DT_TABSTOP the second byte is the tab size, not flags.
  const UINT flags = (fmt & DT_TABSTOP) ? (fmt & ~0xFF00u) : fmt;
  std::lock_guard<std::mutex> lock(FontLock());
  RealFont& rf = RealOf(dc);
  const TEXTMETRICA& tm = rf.Tm;
  const int lineH = tm.tmHeight + ((flags & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const Bytes all(reinterpret_cast<const unsigned char*>(text), n);
  if (n == 0) {
    if (flags & DT_CALCRECT) {
      rc->right = rc->left;
      rc->bottom = rc->top;
    }
    return 0;
  }
  Formatter f(dc, rf, fmt);
  const int maxW = int(std::clamp<long long>((long long)rc->right - rc->left, 0, INT_MAX));
  const bool single = flags & DT_SINGLELINE;

  // Paragraphs, prefixes, wrapping.
  std::vector<Line> lines;
  std::vector<Bytes> paras;
  if (single) {
    Bytes one;
    for (unsigned char c : all)
      if (c != '\r' && c != '\n') one += c;
    paras.push_back(one);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= all.size(); ++i) {
      if (i < all.size() && all[i] != '\r' && all[i] != '\n') continue;
      paras.push_back(all.substr(start, i - start));
      if (i < all.size() && all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
      start = i + 1;
    }
    // A final line break starts no line of its own.
    if (paras.size() > 1 && paras.back().empty()) paras.pop_back();
  }
  for (const Bytes& p : paras) {
    Line l = f.StripPrefixes(p);
    if ((flags & DT_WORDBREAK) && !single) f.Wrap(l, maxW, lines);
    else lines.push_back(std::move(l));
  }

  const bool ellipsis = flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  // Measuring shortens too when the caller asks for the shortened text.
  if (ellipsis && (!(flags & DT_CALCRECT) || (flags & DT_MODIFYSTRING))) {
    const int rcH = int(std::clamp<long long>((long long)rc->bottom - rc->top, 0, INT_MAX));
    bool dropped = false;
    if (!single && (flags & DT_WORDBREAK) && (flags & DT_END_ELLIPSIS)) {
      const size_t visible = size_t(std::max(1, lineH > 0 ? rcH / lineH : 1));
      if (lines.size() > visible) {
        lines.resize(visible);
        dropped = true;
      }
    }
    for (size_t i = 0; i < lines.size(); ++i) f.Ellipsize(lines[i], maxW, dropped && i + 1 == lines.size());
    if ((flags & DT_MODIFYSTRING) && lines.size() == 1 && count != 0) {
      // Never more than the caller gave: the characters, and the
      // terminator only where one was there.
      char* out = const_cast<char*>(text);
      const Bytes& t = lines[0].Text;
      const size_t m = std::min(t.size(), n);
      std::memcpy(out, t.data(), m);
      if (m < n) out[m] = 0;
      else if (count < 0) out[n] = 0;
    }
  }

  // Positions in 64 bits, kept within int: a rectangle at the ends of int
  // places its text far away instead of wrapping.
  const auto sat = [](long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
  const int total = sat((long long)lines.size() * lineH);
  long long y0 = rc->top;
  if (single && (flags & DT_VCENTER)) y0 = rc->top + ((long long)rc->bottom - rc->top - lineH) / 2;
  else if (single && (flags & DT_BOTTOM)) y0 = (long long)rc->bottom - lineH;

  if (flags & DT_CALCRECT) {
    int w = 0;
    for (const Line& l : lines) w = std::max(w, f.Width(l.Text));
    rc->right = sat((long long)rc->left + w);
    rc->bottom = sat((long long)rc->top + total);
    return total;
  }

  RECT clip = dc->ToDevice(*rc);
  OffsetRect(&clip, dc->DeviceOrigin.x, dc->DeviceOrigin.y);
  const RECT* extra = (flags & DT_NOCLIP) ? nullptr : &clip;
  const bool opaque = dc->S.BkMode == OPAQUE;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const long long y = y0 + (long long)i * lineH;
    if ((flags & DT_EDITCONTROL) && i > 0 && y + lineH > rc->bottom) break;
    const auto pos = f.Positions(l.Text);
    const int w = pos.back();
    long long x = rc->left;
    if (flags & DT_CENTER) x = rc->left + ((long long)maxW - w) / 2;
    else if (flags & DT_RIGHT) x = (long long)rc->right - w;
    const POINT at = dc->ToDevice(sat(x), sat(y));
    // A line that far from the surface shows nothing (and its glyphs'
    // positions would pass the ends of int).
    constexpr int kFar = 1 << 30;
    if (at.x < -kFar || at.x > kFar || at.y < -kFar || at.y > kFar) continue;
    if (!(flags & DT_PREFIXONLY)) {
      // Runs between tabs, each at its position.
      size_t start = 0;
      for (size_t k = 0; k <= l.Text.size(); ++k) {
        if (k < l.Text.size() && l.Text[k] >= 0x20) continue;
        if (k > start) {
          const auto adv = TextAdvances(dc, rf, l.Text.data() + start, k - start);
          TextPaint(dc, rf, POINT{at.x + pos[start], at.y}, l.Text.data() + start, k - start, adv, extra, opaque);
        }
        start = k + 1;
      }
    }
    if (!(flags & DT_HIDEPREFIX))
      for (size_t u : l.Underlines)
        if (u < l.Text.size()) TextUnderline(dc, rf, at, pos[u], pos[u + 1] - pos[u], extra);
  }
  if (single && (flags & (DT_VCENTER | DT_BOTTOM))) return sat(y0 - rc->top + lineH);
  return total;
}

}  // namespace win
