// The skin manager's settings, published as owned objects that form
// descriptions stream: glow and button-effect switches, the animations of
// forms and dialogs, the class-name lists that choose the window adapter
// of foreign controls, and the skins stored inside a form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/rtl/Collection.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"

namespace rtl {
class TMemoryStream;
class TStream;
}  // namespace rtl
namespace gui {
class TBitmap;
}

namespace skin {

class TsSkinManager;

class TacSkinEffects : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacSkinEffects, rtl::TPersistent)
 public:
  TsSkinManager* Manager = nullptr;
  // True only when set, layered windows exist (or the manager is being
  // designed) and the process is no WOW64 process without composition.
  bool AllowGlowing() const;
  void SetAllowGlowing(bool Value) { FAllowGlowing = Value; }

 private:
  bool FAllowGlowing = true;
};

enum TacBtnEvent : uint8_t { beMouseEnter, beMouseLeave, beMouseDown, beMouseUp };
using TacBtnEvents = rtl::Set<TacBtnEvent>;
const rtl::TTypeInfo* TypeInfoOf(TacBtnEvent);
const rtl::TTypeInfo* TypeInfoOf(TacBtnEvents);

// The mouse events on which buttons animate.
class TacBtnEffects : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacBtnEffects, rtl::TPersistent)
 public:
  TsSkinManager* Manager = nullptr;
  TacBtnEvents Events() const { return FEvents; }
  void SetEvents(TacBtnEvents Value) { FEvents = Value; }

 private:
  TacBtnEvents FEvents{beMouseEnter, beMouseLeave, beMouseDown, beMouseUp};
};

enum TacAnimType : uint8_t { atFading, atAero };
const rtl::TTypeInfo* TypeInfoOf(TacAnimType);

// One animation: whether it runs, how long (milliseconds) and how.
class TacFormAnimation : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacFormAnimation, rtl::TPersistent)
 public:
  TacFormAnimation() = default;
  uint16_t Time() const { return FTime; }
  void SetTime(uint16_t Value) { FTime = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  TacAnimType Mode() const { return FMode; }
  void SetMode(TacAnimType Value) { FMode = Value; }

 protected:
  TacFormAnimation(bool Active, uint16_t Time, TacAnimType Mode) : FTime(Time), FActive(Active), FMode(Mode) {}

 private:
  uint16_t FTime = 0;
  bool FActive = true;
  TacAnimType FMode = atAero;
};

// A form made translucent while it moves.
class TacBlendOnMoving : public TacFormAnimation {
  RTL_DECLARE_CLASS(TacBlendOnMoving, TacFormAnimation)
 public:
  TacBlendOnMoving() : TacFormAnimation(false, 1000, atAero) {}
  uint8_t BlendValue() const { return FBlendValue; }
  void SetBlendValue(uint8_t Value) { FBlendValue = Value; }

 private:
  uint8_t FBlendValue = 170;
};

class TacMinimizing : public TacFormAnimation {
  RTL_DECLARE_CLASS(TacMinimizing, TacFormAnimation)
 public:
  TacMinimizing() : TacFormAnimation(true, 200, atAero) {}
};

class TacFormShow : public TacFormAnimation {
  RTL_DECLARE_CLASS(TacFormShow, TacFormAnimation)
};

class TacFormHide : public TacFormAnimation {
  RTL_DECLARE_CLASS(TacFormHide, TacFormAnimation)
};

class TacPageChange : public TacFormAnimation {
  RTL_DECLARE_CLASS(TacPageChange, TacFormAnimation)
};

class TacDialogShow : public TacFormAnimation {
  RTL_DECLARE_CLASS(TacDialogShow, TacFormAnimation)
};

class TacSkinChanging : public TacFormAnimation {
  RTL_DECLARE_CLASS(TacSkinChanging, TacFormAnimation)
 public:
  TacSkinChanging() : TacFormAnimation(true, 100, atFading) {}
};

class TacAnimEffects : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacAnimEffects, rtl::TPersistent)
 public:
  TsSkinManager* Manager = nullptr;
  TacBlendOnMoving* BlendOnMoving() const { return FBlendOnMoving; }
  TacBtnEffects* Buttons() const { return FButtons; }
  TacDialogShow* DialogShow() const { return FDialogShow; }
  TacFormShow* FormShow() const { return FFormShow; }
  TacFormHide* FormHide() const { return FFormHide; }
  TacFormHide* DialogHide() const { return FDialogHide; }
  TacMinimizing* Minimizing() const { return FMinimizing; }
  TacPageChange* PageChange() const { return FPageChange; }
  TacSkinChanging* SkinChanging() const { return FSkinChanging; }

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  TacBlendOnMoving* FBlendOnMoving = nullptr;
  TacBtnEffects* FButtons = nullptr;
  TacDialogShow* FDialogShow = nullptr;
  TacFormShow* FFormShow = nullptr;
  TacFormHide* FFormHide = nullptr;
  TacFormHide* FDialogHide = nullptr;
  TacMinimizing* FMinimizing = nullptr;
  TacPageChange* FPageChange = nullptr;
  TacSkinChanging* FSkinChanging = nullptr;
};

// The kinds of foreign controls, by index into the class-name lists.
constexpr rtl::Integer ThirdPartyKinds = 18;
// The lists' defaults and the kinds' captions, by index.
extern const std::array<const char*, ThirdPartyKinds> ThirdPartyDefaults;
extern const std::array<const char*, ThirdPartyKinds> ThirdPartyCaptions;

// Eighteen lists of class names, one per line.
class ThirdPartyList : public rtl::TPersistent {
  RTL_DECLARE_CLASS(ThirdPartyList, rtl::TPersistent)
 public:
  // An index outside 0..17 reads nothing and writes nothing.
  void GetByIndex(rtl::Integer Index, std::string& Text) const;
  void SetByIndex(rtl::Integer Index, const std::string& Text);
  template <rtl::Integer Index>
  std::string List() const {
    return FLists[Index];
  }
  template <rtl::Integer Index>
  void SetList(const std::string& Value) {
    FLists[Index] = Value;
  }

 private:
  std::array<std::string, ThirdPartyKinds> FLists;
};

class TsStoredSkin;

// The skins stored inside a form. Assigning another collection to it does
// nothing.
class TsStoredSkins : public rtl::TCollection {
  RTL_DECLARE_CLASS(TsStoredSkins, rtl::TCollection)
 public:
  explicit TsStoredSkins(TsSkinManager* Owner);
  TsStoredSkin* Items(rtl::Integer Index) const;
  // The first skin of that name (compared exactly); -1 when none.
  rtl::Integer IndexOf(const std::string& SkinName) const;
  void Assign(rtl::TPersistent* Source) override;

 protected:
  rtl::TPersistent* GetOwner() override;

 private:
  TsSkinManager* FOwner;
};

// A skin stored in a form: its "Data" is a packed skin.
class TsStoredSkin : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TsStoredSkin, rtl::TCollectionItem)
 public:
  explicit TsStoredSkin(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {}
  void Assign(rtl::TPersistent* Source) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  gui::TBitmap* MasterBitmap() const { return FMasterBitmap; }
  void SetMasterBitmap(gui::TBitmap* Value);
  rtl::Integer Shadow1Color() const { return FShadow1Color; }
  void SetShadow1Color(rtl::Integer Value) { FShadow1Color = Value; }
  rtl::Integer Shadow1Offset() const { return FShadow1Offset; }
  void SetShadow1Offset(rtl::Integer Value) { FShadow1Offset = Value; }
  rtl::Integer Shadow1Blur() const { return FShadow1Blur; }
  void SetShadow1Blur(rtl::Integer Value) { FShadow1Blur = Value; }
  rtl::Integer Shadow1Transparency() const { return FShadow1Transparency; }
  void SetShadow1Transparency(rtl::Integer Value) { FShadow1Transparency = Value; }
  rtl::Integer BorderColor() const { return FBorderColor; }
  void SetBorderColor(rtl::Integer Value) { FBorderColor = Value; }
  double Version() const { return FVersion; }
  void SetVersion(double Value) { FVersion = Value; }
  const std::string& Author() const { return FAuthor; }
  void SetAuthor(const std::string& Value) { FAuthor = Value; }
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& Value) { FDescription = Value; }
  // The packed skin.
  rtl::TMemoryStream* Data() const { return FData; }

 protected:
  void Construct() override;
  void Destruct() override;
  void DefineProperties(rtl::TFiler* Filer) override;
  std::string GetDisplayName() override;

 private:
  void ReadData(rtl::TStream* Stream);
  void WriteData(rtl::TStream* Stream);

  std::string FName;
  gui::TBitmap* FMasterBitmap = nullptr;
  rtl::Integer FShadow1Color = 0;
  rtl::Integer FShadow1Offset = 0;
  rtl::Integer FShadow1Blur = -1;
  rtl::Integer FShadow1Transparency = 0;
  rtl::Integer FBorderColor = 0xFF00FF;
  double FVersion = 0;
  std::string FAuthor, FDescription;
  rtl::TMemoryStream* FData = nullptr;
};

// Registers the classes' published properties.
void InitializesSkinSettings();

}  // namespace skin
