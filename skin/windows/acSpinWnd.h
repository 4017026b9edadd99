// Skinned up-down controls (two halves as skinned buttons with arrow
// glyphs) and track bars (channel, ticks and thumb from "TRACKBAR").
#pragma once

#include <vector>

#include "skin/windows/acSBUtils.h"

namespace skin {

// The two halves of an up-down control of W x H: up and down (left and
// right when not Vertical). They overlap by one pixel on odd sizes; a
// vertical control leaves LeftOffset pixels at its left edge unpainted.
struct TSpinHalves {
  win::RECT First{}, Second{};
};
TSpinHalves SpinHalves(rtl::Integer W, rtl::Integer H, bool Vertical, rtl::Integer LeftOffset);

class TacSpinWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacSpinWnd, TacMainWnd)
 public:
  using TacMainWnd::TacMainWnd;
  void WndProc(rtl::TMessage& Message) override;
  virtual bool IsVertical();
  void PrepareCache();

  rtl::Integer LeftOffset = 0;
  bool MouseDown = false;
  // 0 normal, 1 hot, 2 pressed.
  rtl::Integer FirstState = 0, SecondState = 0;

 private:
  void ReadStates();
  void Paint(win::HDC Given);
};

// Where the ticks of a track bar lie along its channel (x for horizontal
// bars, y for vertical ones): Count ticks spread evenly from half a thumb
// in from the channel's start to half a thumb before its end, each
// rounded to the nearest pixel (ties to even). One tick lies at the
// start; none for a Count under 1. Channel is given along the bar
// (horizontal: left to right), Thumb as the control reports it. Step
// comes back as the distance between ticks (0 with fewer than two).
std::vector<rtl::Integer> TrackTickPositions(const win::RECT& Channel, const win::RECT& Thumb, rtl::Integer Count,
                                             bool Vertical, double& Step);

class TacTrackWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacTrackWnd, TacMainWnd)
 public:
  using TacMainWnd::TacMainWnd;
  void WndProc(rtl::TMessage& Message) override;
  virtual bool IsVertical();
  // The whole control into the cache, which has the window's size.
  void PaintImage();

  bool MouseDown = false;
  rtl::Integer TrackBarSection = -1;
  rtl::Integer TickLength = 4;
  double TickStep = 0;

 private:
  void Paint(win::HDC Given);
  void PaintTicks(TsSkinManager* Manager, const win::RECT& Channel, const win::RECT& Thumb, rtl::Integer Count);
  void PaintThumb(TsSkinManager* Manager, const win::RECT& Thumb);
};

}  // namespace skin
