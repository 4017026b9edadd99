// Sample classes for the object-streaming tests: a form with published
// fields and handlers, controls that nest through a parent, a non-visual
// component, an owned font, a collection, a string list and a picture with
// binary data.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Writer.h"

namespace streamingtest {

// Frees an object made for the length of a block.
template <class T>
struct TFreeGuard {
  // Set by brace initialisation. A copied guard would free the same object twice, so a guard stays
  // in the block that declares it. Several guards in one block free their objects in reverse order
  // of declaration.
  T* Obj;
  ~TFreeGuard() { rtl::FreeObj(Obj); }
};

// The values are positions in the name table of TypeInfoOf, so a new style has to be added in both
// places and in the same order.
enum TSampleStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TSampleStyles = rtl::Set<TSampleStyle>;
const rtl::TTypeInfo* TypeInfoOf(TSampleStyle);

// As with the styles, the order is shared with a name table, where alNone is 0 and alClient is 5.
enum TSampleAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
const rtl::TTypeInfo* TypeInfoOf(TSampleAlign);

// An integer type whose values have names.
const rtl::TTypeInfo* ColorType();
constexpr rtl::Integer clBlack = 0;
constexpr rtl::Integer clRed = 0xFF;
// The constant is too large for a signed 32-bit integer, and the cast turns it into -16777201.
// Comparisons and the name table use that negative number.
constexpr rtl::Integer clBtnFace = rtl::Integer(0xFF00000F);

// A plain value holder whose setters just store. A control owns one and changes it through Assign,
// so two controls never share a font.
class TSampleFont : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TSampleFont, rtl::TPersistent)
 public:
  const std::string& Name() const { return FName; }
  void SetName(const std::string& v) { FName = v; }
  rtl::Integer Size() const { return FSize; }
  void SetSize(rtl::Integer v) { FSize = v; }
  rtl::Integer Color() const { return FColor; }
  void SetColor(rtl::Integer v) { FColor = v; }
  TSampleStyles Style() const { return FStyle; }
  void SetStyle(TSampleStyles v) { FStyle = v; }
  void Assign(rtl::TPersistent* Source) override;

 private:
  std::string FName;
  // Must equal the default in the property table. If a new font started at 10 while the table said
  // 8, a font set to 8 would not be written and would come back as 10.
  rtl::Integer FSize = 8;
  rtl::Integer FColor = clBlack;
  TSampleStyles FStyle;
};

class TSampleColumn : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TSampleColumn, rtl::TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  rtl::Integer Width() const { return FWidth; }
  void SetWidth(rtl::Integer v) { FWidth = v; }

 private:
  std::string FCaption;
  // Tied to the default of 64 in the column's property table in the same way.
  rtl::Integer FWidth = 64;
};

class TSampleColumns : public rtl::TOwnedCollection {
  RTL_DECLARE_CLASS(TSampleColumns, rtl::TOwnedCollection)
 public:
  // Fixing the item class here is what makes the cast in Column valid.
  explicit TSampleColumns(rtl::TPersistent* owner) : TOwnedCollection(owner, &TSampleColumn::StaticClass()) {}
  TSampleColumn* Column(rtl::Integer i) const { return static_cast<TSampleColumn*>(Items(i)); }
};

// A picture keeping its data as the bytes of a file.
class TSamplePicture : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TSamplePicture, rtl::TPersistent)
 public:
  // Holds raw bytes, zeros included, and is no entry in a property table: DefineProperties streams
  // it as a binary property, which the text form shows as Picture.Data.
  std::string Data;
  void Assign(rtl::TPersistent* Source) override;

 protected:
  void DefineProperties(rtl::TFiler* Filer) override;
};

// Takes part in two separate relations. The owner passed to the constructor decides to which
// description the control belongs, while the parent decides where it is nested and in what order
// it is written. Construct makes the font, list, columns and picture, and Destruct frees them.
class TSampleControl : public rtl::TComponent {
  RTL_DECLARE_CLASS(TSampleControl, rtl::TComponent)
 public:
  explicit TSampleControl(rtl::TComponent* owner) : TComponent(owner) {}

  rtl::Integer Left() const { return FLeft; }
  void SetLeft(rtl::Integer v) { FLeft = v; }
  rtl::Integer Top() const { return FTop; }
  void SetTop(rtl::Integer v) { FTop = v; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  TSampleAlign Align() const { return FAlign; }
  void SetAlign(TSampleAlign v) { FAlign = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  rtl::Integer Color() const { return FColor; }
  void SetColor(rtl::Integer v) { FColor = v; }
  TSampleFont* Font() const { return FFont; }
  // Copies the contents and leaves the caller's font with the caller. The pointer returned by Font
  // stays the same for as long as the control lives. Items, Columns and Picture follow the same
  // rule.
  void SetFont(TSampleFont* v) { FFont->Assign(v); }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  float Zoom() const { return FZoom; }
  void SetZoom(float v) { FZoom = v; }
  rtl::Int64 Big() const { return FBig; }
  void SetBig(rtl::Int64 v) { FBig = v; }
  rtl::TComponent* Buddy() const { return FBuddy; }
  // Stores a bare pointer to a component that this control does not own, in contrast to the
  // setters around it. Notification resets it when the buddy is removed.
  void SetBuddy(rtl::TComponent* v) { FBuddy = v; }
  rtl::TStringList* Items() const { return FItems; }
  void SetItems(rtl::TStringList* v) { FItems->Assign(v); }
  TSampleColumns* Columns() const { return FColumns; }
  void SetColumns(TSampleColumns* v) { FColumns->Assign(v); }
  TSamplePicture* Picture() const { return FPicture; }
  void SetPicture(TSamplePicture* v) { FPicture->Assign(v); }
  rtl::TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(const rtl::TNotifyEvent& v) { FOnClick = v; }

  // Controls nest through their parent; Loaded records the order.
  TSampleControl* Parent() const { return FParent; }
  // The one place that changes the nesting. It updates the old parent's list, this control and the
  // new parent's list together, and null detaches the control.
  void SetParent(TSampleControl* v);
  // Returns the live list, not a copy, so a loop over it must not change the parent of the
  // controls it visits.
  const std::vector<TSampleControl*>& Controls() const { return FControls; }
  // Belongs to the caller, and null turns logging off. Setting it on a form is enough, because the
  // controls it owns look for a log along their owners.
  std::vector<std::string>* LoadLog = nullptr;

  void GetChildren(const rtl::TGetChildProc& Proc, rtl::TComponent* Root) override;
  rtl::TComponent* GetParentComponent() override { return FParent; }
  // The form's GetChildren asks this to tell nested components from those it has to list itself.
  bool HasParent() override { return FParent != nullptr; }
  void SetParentComponent(rtl::TComponent* Value) override;
  void SetChildOrder(rtl::TComponent* Child, rtl::Integer Order) override;
  void Loaded() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  rtl::Integer FLeft = 0, FTop = 0;
  std::string FCaption;
  TSampleAlign FAlign = alNone;
  bool FVisible = true;
  // This and the other starting values repeat the defaults of the property table and must change
  // together with them.
  rtl::Integer FColor = clBtnFace;
  // Null until Construct has run, and null again after Destruct, as with the other owned parts.
  TSampleFont* FFont = nullptr;
  double FRatio = 0;
  // A float beside the double FRatio, so that both precisions pass through streaming.
  float FZoom = 0;
  rtl::Int64 FBig = 0;
  rtl::TComponent* FBuddy = nullptr;
  rtl::TStringList* FItems = nullptr;
  TSampleColumns* FColumns = nullptr;
  TSamplePicture* FPicture = nullptr;
  rtl::TNotifyEvent FOnClick;
  // The back link to the control whose FControls contains this one. Neither side owns the other.
  TSampleControl* FParent = nullptr;
  std::vector<TSampleControl*> FControls;
};

// A component that is not a control and has no parent of its own, so a form lists it in its first
// pass, ahead of the controls.
class TSampleTimer : public rtl::TComponent {
  RTL_DECLARE_CLASS(TSampleTimer, rtl::TComponent)
 public:
  using TComponent::TComponent;
  rtl::Integer Interval() const { return FInterval; }
  void SetInterval(rtl::Integer v) { FInterval = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  rtl::TNotifyEvent OnTimer() const { return FOnTimer; }
  void SetOnTimer(const rtl::TNotifyEvent& v) { FOnTimer = v; }

 private:
  rtl::Integer FInterval = 1000;
  bool FEnabled = true;
  rtl::TNotifyEvent FOnTimer;
};

// The root: its own components without a parent first, then its controls.
class TSampleForm : public TSampleControl {
  RTL_DECLARE_CLASS(TSampleForm, TSampleControl)
 public:
  using TSampleControl::TSampleControl;
  void GetChildren(const rtl::TGetChildProc& Proc, rtl::TComponent* Root) override;

  // Published fields and handlers.
  TSampleTimer* Timer1 = nullptr;
  // These members point to components that the form owns as their owner, and the field table makes
  // them known by name. They stay null if no such component is read.
  TSampleControl* Panel1 = nullptr;
  TSampleControl* Button1 = nullptr;
  TSampleControl* List1 = nullptr;
  // Collects the calls of all handlers in order, so a test can see which event reached which
  // method.
  std::vector<std::string> Clicks;
  void FormClick(rtl::TObject*) { Clicks.push_back("form"); }
  void Button1Click(rtl::TObject* Sender) {
    // The cast is unchecked, so the sender has to be a component. A click sent by Button1 adds
    // "button Button1".
    Clicks.push_back("button " + static_cast<rtl::TComponent*>(Sender)->Name());
  }
  void Timer1Timer(rtl::TObject*) { Clicks.push_back("timer"); }
};

// A descendant form class with one more field and handler.
class TSampleForm2 : public TSampleForm {
  RTL_DECLARE_CLASS(TSampleForm2, TSampleForm)
 public:
  using TSampleForm::TSampleForm;
  TSampleControl* Extra1 = nullptr;
  // Logs into the list inherited from the form, so calls of old and new handlers keep their common
  // order.
  void Extra1Click(rtl::TObject*) { Clicks.push_back("extra"); }
};

// The form whose description the build converts and embeds
// (tests/platform/rtl/resources/TSampleEmbeddedForm.form).
class TSampleEmbeddedForm : public TSampleForm {
  // Adds no members; what sets it apart is its class name, by which its own description can be
  // told from that of TSampleForm.
  RTL_DECLARE_CLASS(TSampleEmbeddedForm, TSampleForm)
 public:
  using TSampleForm::TSampleForm;
};

// Registers the sample classes' tables and the classes (once).
void RegisterSampleClasses();

// Copies the strings out, so that a test can compare a whole list with a vector in one step.
std::vector<std::string> Lines(rtl::TStrings* Strings);

// Whole streams in memory.
std::string WriteComponentBytes(rtl::TComponent* Root, rtl::TComponent* Ancestor = nullptr);
// Returns what the reader gives back as the root. With an existing component as Root, the
// description is read into that component.
rtl::TComponent* ReadComponentBytes(const std::string& Bytes, rtl::TComponent* Root);

}  // namespace streamingtest
