// One routine of the vocabulary, called with arguments the input makes:
// each argument type has a maker (edges weighted, objects of the world, the
// hostile handler for events), so a table entry names only the routine.
//
//   ROUTINE(TcxScrollBar, SetScrollParams)   // a live scroll bar of the world
//   PAINTER(PaintButton)                      // every painter class
#pragma once

#include <string>
#include <tuple>
#include <type_traits>

#include "ApiWorld.h"
#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Variant.h"

namespace fuzz::api {

// A bitmap and the suite's canvas over it, for painting routines.
class TScratchCanvas {
 public:
  TScratchCanvas();
  ~TScratchCanvas();
  editors::TcxCanvas* Canvas() const { return FCanvas; }
  gui::TBitmap* Bitmap() const { return FBitmap; }

 private:
  gui::TBitmap* FBitmap;
  editors::TcxCanvas* FCanvas;
};
TScratchCanvas& Scratch();
gui::TFont* ScratchFont();
// Nil, an empty bitmap, or one of a few sizes and pixel formats (drawn
// into by the routines that take one, so each is made again per input).
gui::TBitmap* ScratchBitmap(uint8_t Choice);
// A window handle: nil, one no window has, a form's or a control's of the
// world, or the broadcast handle.
win::HWND AWindow(TWorld& W);

template <class T>
struct TMaker;

template <class E>
int64_t EnumSpan() {
  if constexpr (requires { TypeInfoOf(E{}); }) {
    const rtl::TTypeInfo* t = TypeInfoOf(E{});
    return t ? t->MaxValue + 1 : 2;
  } else {
    return 2;
  }
}

template <class T>
std::remove_cvref_t<T> Make(TWorld& W) {
  using U = std::remove_cvref_t<T>;
  TInput& in = W.In;
  if constexpr (std::is_same_v<U, bool>) {
    return in.Bool();
  } else if constexpr (std::is_same_v<U, char>) {
    return char(in.Byte());
  } else if constexpr (std::is_enum_v<U>) {
    return static_cast<U>(in.Below(size_t(EnumSpan<U>())));
  } else if constexpr (std::is_integral_v<U> && sizeof(U) <= 2) {
    return static_cast<U>(in.Int());
  } else if constexpr (std::is_integral_v<U> && sizeof(U) == 4) {
    return static_cast<U>(in.Int());
  } else if constexpr (std::is_integral_v<U>) {
    return static_cast<U>(in.Int64());
  } else if constexpr (std::is_floating_point_v<U>) {
    return static_cast<U>(in.Float());
  } else if constexpr (std::is_same_v<U, std::string>) {
    return in.Text();
  } else if constexpr (std::is_same_v<U, gui::TRect>) {
    return in.Rect();
  } else if constexpr (std::is_same_v<U, gui::TPoint>) {
    return in.Point();
  } else if constexpr (std::is_same_v<U, win::SIZE>) {
    return win::SIZE{in.Coord(), in.Coord()};
  } else if constexpr (std::is_same_v<U, rtl::Variant>) {
    switch (in.Byte() % 5) {
      case 0: return rtl::Null();
      case 1: return rtl::Variant(in.Int());
      case 2: return rtl::Variant(in.Float());
      case 3: return rtl::Variant(in.Bool());
      default: return rtl::Variant(in.Text());
    }
  } else if constexpr (rtl::detail::IsSet<U>::value) {
    return U::FromBits(in.U32() & 0xFFFF);
  } else if constexpr (rtl::detail::IsMethod<U>::value) {
    if (!in.Bool()) return U{};
    return U::FromRaw(TWorld::HandlerFor(rtl::SignatureId<typename rtl::detail::IsMethod<U>::Signature>()));
  } else if constexpr (std::is_same_v<U, editors::TcxCanvas*>) {
    return Scratch().Canvas();
  } else if constexpr (std::is_same_v<U, gui::TCanvas*>) {
    return Scratch().Bitmap()->Canvas();
  } else if constexpr (std::is_same_v<U, gui::TFont*>) {
    return in.Bool() ? ScratchFont() : nullptr;
  } else if constexpr (std::is_same_v<U, gui::TBitmap*>) {
    return ScratchBitmap(in.Byte());
  } else if constexpr (std::is_same_v<U, win::HWND>) {
    return AWindow(W);
  } else if constexpr (std::is_same_v<U, win::HDC>) {
    return in.Byte() % 4 == 0 ? nullptr : Scratch().Bitmap()->Canvas()->Handle();
  } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<rtl::TObject, std::remove_pointer_t<U>>) {
    using O = std::remove_pointer_t<U>;
    return in.Byte() % 4 == 0 ? nullptr : W.Pick<O>();
  } else if constexpr (std::is_pointer_v<U>) {
    return nullptr;
  } else if constexpr (std::is_default_constructible_v<U>) {
    return U{};
  } else {
    static_assert(sizeof(U) == 0, "no maker for this argument type");
  }
}

// The hostile handler as an event of type E.
template <class E>
E HostileHandler() {
  return E::FromRaw(TWorld::HandlerFor(rtl::SignatureId<typename rtl::detail::IsMethod<E>::Signature>()));
}

// The routine on an object of class T of the world (nothing when there is
// none), its arguments made in order.
template <class T, class C, class R, class... A>
void CallOn(TWorld& W, T* Obj, R (C::*M)(A...)) {
  if (!Obj) return;
  std::tuple<std::remove_cvref_t<A>...> args{Make<A>(W)...};
  std::apply([&](auto&... a) { (void)(Obj->*M)(a...); }, args);
}
template <class T, class C, class R, class... A>
void CallOn(TWorld& W, T* Obj, R (C::*M)(A...) const) {
  if (!Obj) return;
  std::tuple<std::remove_cvref_t<A>...> args{Make<A>(W)...};
  std::apply([&](auto&... a) { (void)(Obj->*M)(a...); }, args);
}
template <class R, class... A>
void CallFree(TWorld& W, R (*F)(A...)) {
  std::tuple<std::remove_cvref_t<A>...> args{Make<A>(W)...};
  std::apply([&](auto&... a) { (void)F(a...); }, args);
}

// One of the painter classes, the input choosing.
editors::TcxCustomLookAndFeelPainterClass PickPainter(TWorld& W);

}  // namespace fuzz::api

#define ROUTINE(T, M) {#T "::" #M, [](fuzz::api::TWorld& w) { fuzz::api::CallOn(w, w.Pick<T>(), &T::M); }}
#define ROUTINE_AS(T, M, SIG) \
  {#T "::" #M, [](fuzz::api::TWorld& w) { fuzz::api::CallOn(w, w.Pick<T>(), static_cast<SIG>(&T::M)); }}
#define PAINTER(M)                                                                                         \
  {"painter::" #M, [](fuzz::api::TWorld& w) {                                                              \
     auto* p = const_cast<editors::TcxCustomLookAndFeelPainter*>(fuzz::api::PickPainter(w));               \
     fuzz::api::CallOn(w, p, &editors::TcxCustomLookAndFeelPainter::M);                                    \
   }}
#define FUNCTION(F) {#F, [](fuzz::api::TWorld& w) { fuzz::api::CallFree(w, &F); }}
