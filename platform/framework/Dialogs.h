// Common dialogs and message dialogs: TCommonDialog, TOpenDialog over the
// file-open dialog, and the framework's message form ("TMessageForm") with
// ShowMessage, MessageDlg and CreateMessageDialog. The unit's start-up makes
// the application's message boxes (exceptions among them) real message
// boxes.
#pragma once

#include <string>

#include "platform/framework/Forms.h"
#include "platform/rtl/Strings.h"

namespace gui {

class TCommonDialog : public TComponent {
  RTL_DECLARE_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }
  TNotifyEvent OnShow() const { return FOnShow; }
  void SetOnShow(const TNotifyEvent& Value) { FOnShow = Value; }
  TNotifyEvent OnClose() const { return FOnClose; }
  void SetOnClose(const TNotifyEvent& Value) { FOnClose = Value; }
  // Shows the dialog modally; true when the user accepted it.
  virtual bool Execute() = 0;

 protected:
  virtual void DoShow();
  virtual void DoClose();

 private:
  bool FCtl3D = true;
  Integer FHelpContext = 0;
  TNotifyEvent FOnShow, FOnClose;
};

enum TOpenOption : uint8_t {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
  ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
  ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
  ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = rtl::Set<TOpenOption>;
const rtl::TTypeInfo* TypeInfoOf(TOpenOption);
const rtl::TTypeInfo* TypeInfoOf(TOpenOptions);

class TOpenDialog : public TCommonDialog {
  RTL_DECLARE_CLASS(TOpenDialog, TCommonDialog)
 public:
  explicit TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  const std::string& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  rtl::TStrings* Files() const { return FFiles; }
  // "Text|masks|Text|masks", masks separated by ';'.
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  Integer FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
  const std::string& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  // Runs the file-open dialog; on success FileName is the chosen file (the
  // first one when several were chosen) and Files lists them all.
  bool Execute() override;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  std::string FDefaultExt, FFileName, FFilter, FInitialDir, FTitle;
  rtl::TStrings* FFiles = nullptr;
  Integer FFilterIndex = 1;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

// ------------------------------------------------------------ message forms

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = rtl::Set<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The form of MessageDlg: its class name, and so its window class, is
// "TMessageForm". Named children: "Image", "Message" and one button per
// kind ("Yes", "No", "OK", "Cancel", ...).
class TMessageForm : public TForm {
  RTL_DECLARE_CLASS(TMessageForm, TForm)
 public:
  explicit TMessageForm(TComponent* AOwner) : TForm(AOwner, CreateNew) {}
};

// The message form, not yet shown: caption "Warning", "Error",
// "Information", "Confirm" or (mtCustom) the application's title; the
// button for OK (else Yes) is the default one, the one for Cancel (else No,
// else OK) answers Escape. The caller shows and frees it.
TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
// Shows the message form modally; answers the modal result of the button
// pressed (mrCancel when closed otherwise).
Integer MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
// The message with an OK button, under the application's title.
void ShowMessage(const std::string& Msg);

// The application's message box once this unit has started: a real message
// box ("#32770") owned by the active form.
Integer SystemMessageBox(const std::string& Text, const std::string& Caption, win::UINT Flags);

void InitializeDialogs();
void FinalizeDialogs();

}  // namespace gui
