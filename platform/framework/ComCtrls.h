// TStatusBar: the status-bar window class under the framework, with its
// panels (a collection whose item class a descendant may replace), simple
// mode with its own text, size grip, and the hint text shown by AutoHint.
#pragma once

#include <string>

#include "platform/framework/Controls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Collection.h"

namespace gui {

class TStatusBar;

enum TStatusPanelStyle : uint8_t { psText, psOwnerDraw };
enum TStatusPanelBevel : uint8_t { pbNone, pbLowered, pbRaised };
const rtl::TTypeInfo* TypeInfoOf(TStatusPanelStyle);
const rtl::TTypeInfo* TypeInfoOf(TStatusPanelBevel);

class TStatusPanel : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TStatusPanel, rtl::TCollectionItem)
 public:
  explicit TStatusPanel(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {}
  void Assign(rtl::TPersistent* Source) override;
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);
  // The bar the panel belongs to (nullptr outside one).
  TStatusBar* StatusBar() const;

 protected:
  std::string GetDisplayName() override;

 private:
  std::string FText;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
  TStatusPanelStyle FStyle = psText;
};

class TStatusPanels : public rtl::TCollection {
  RTL_DECLARE_CLASS(TStatusPanels, rtl::TCollection)
 public:
  TStatusPanels(TStatusBar* StatusBar, rtl::TCollectionItemClass ItemClass)
      : rtl::TCollection(ItemClass), FStatusBar(StatusBar) {}
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(rtl::TCollection::Add()); }
  TStatusPanel* Items(Integer Index) const { return static_cast<TStatusPanel*>(rtl::TCollection::Items(Index)); }
  TStatusBar* StatusBar() const { return FStatusBar; }

 protected:
  rtl::TPersistent* GetOwner() override;
  void Update(rtl::TCollectionItem* Item) override;

 private:
  TStatusBar* FStatusBar;
};

using TStatusPanelClass = const rtl::TClassInfo*;

class TStatusBar : public TWinControl {
  RTL_DECLARE_CLASS(TStatusBar, TWinControl)
 public:
  explicit TStatusBar(rtl::TComponent* AOwner) : TWinControl(AOwner) {}

  TStatusPanels* Panels() const { return FPanels; }
  void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const std::string& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  bool AutoHint() const { return FAutoHint; }
  void SetAutoHint(bool Value) { FAutoHint = Value; }
  TNotifyEvent OnHint() const { return FOnHint; }
  void SetOnHint(const TNotifyEvent& Value) { FOnHint = Value; }

  // A hint action with AutoHint (and no OnHint taking it) shows its hint in
  // the simple text, or in the first panel.
  bool ExecuteAction(TBasicAction* Action) override;
  // Whether OnHint took the hint.
  virtual bool DoHint();
  // Gives the window the panels' parts and texts again.
  void UpdatePanels();
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The class of the bar's panels.
  virtual TStatusPanelClass GetPanelClass();

 private:
  void UpdateSimpleText();
  TStatusPanels* FPanels = nullptr;
  bool FSimplePanel = false;
  std::string FSimpleText;
  bool FSizeGrip = true;
  bool FAutoHint = false;
  TNotifyEvent FOnHint;
};

void InitializeComCtrls();

}  // namespace gui
