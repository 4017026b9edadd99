// Common dialogs and the framework's message form.
#include "platform/framework/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/dialogs/FileDialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

namespace gui {

// Runs the system's file-open box for TOpenDialog, builds message forms out of framework controls,
// and supplies a Win32 box for the application's messages. TOpenDialog::Execute copies the
// dialog's fields into the system's structure, blocks while the box is open, and writes the answer
// back once the user has accepted. MessageDlg shows and frees the form that CreateMessageDialog
// lays out, and ShowMessage goes through MessageDlg. InitializeDialogs registers the properties
// and puts SystemMessageBox into the shared MessageBoxProc hook; FinalizeDialogs puts the former
// hook back.
RTL_IMPLEMENT_CLASS(TCommonDialog)
RTL_IMPLEMENT_CLASS(TOpenDialog)
RTL_IMPLEMENT_CLASS(TMessageForm)

// ================================================================== TCommonDialog

void TCommonDialog::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCommonDialog::DoClose() {
  if (FOnClose) FOnClose(this);
}

namespace {

// The window a dialog belongs to: the active form's, else the active
// window, else the application's.
win::HWND DialogOwner() {
  // A form without a window yet is passed over, so the search goes on to the next candidate.
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    return Screen->ActiveForm()->Handle();
  if (win::HWND active = win::GetActiveWindow()) return active;
  return Application ? Application->Handle() : nullptr;
}

}  // namespace

// ================================================================== TOpenDialog

void TOpenDialog::Construct() {
  TCommonDialog::Construct();
  FFiles = rtl::Create<rtl::TStringList>();
}

void TOpenDialog::Destruct() {
  // The list goes before the base part, the reverse of Construct.
  rtl::FreeAndNil(FFiles);
  TCommonDialog::Destruct();
}

namespace {

// Each option's OFN_ flag; ofOldStyleDialog is the absence of OFN_EXPLORER.
constexpr win::DWORD kOptionFlags[] = {
    0x00000001, 0x00000002, 0x00000004, 0x00000008, 0x00000010, 0x00000100, 0x00000200, 0x00000400,
    0x00000800, 0x00001000, 0x00002000, 0x00004000, 0x00008000, 0x00010000, 0x00020000, 0x00040000,
    0,          0x00100000, 0x00400000, 0x00800000, 0x02000000, 0x10000000};
// The table is indexed by the option's ordinal, so ofAllowMultiSelect, the seventh option, finds
// 0x200 at index 6. The assertion catches an option added without a flag, but not two entries in
// the wrong order.
static_assert(std::size(kOptionFlags) == size_t(ofForceShowHidden) + 1);

}  // namespace

bool TOpenDialog::Execute() {
  // "Text|masks|Text|masks" becomes the zero-separated pairs of the dialog.
  std::string filter = FFilter;
  if (!filter.empty()) {
    // "Text|*.txt" becomes "Text", a zero, "*.txt", and then the zeros that end the list. The
    // length 2 is given below because a plain literal would stop at its first zero and append
    // nothing.
    std::replace(filter.begin(), filter.end(), '|', '\0');
    filter += std::string("\0\0", 2);
  }
  const bool multi = FOptions.Contains(ofAllowMultiSelect);
  // With several files the folder and all the names share this one buffer, hence 64 KB instead of
  // 4 KB.
  std::vector<char> file(multi ? 0x10000 : 4096, '\0');
  // At most size - 1 bytes are copied, 4095 in the small buffer, so a zero still ends a name that
  // had to be cut.
  std::memcpy(file.data(), FFileName.data(), std::min(FFileName.size(), file.size() - 1));

  win::OPENFILENAMEA ofn;
  ofn.hwndOwner = DialogOwner();
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  // The system counts filters from 1; a negative index is passed as 0.
  ofn.nFilterIndex = win::DWORD(std::max(FFilterIndex, 0));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = win::DWORD(file.size());
  ofn.lpstrInitialDir = FInitialDir.empty() ? nullptr : FInitialDir.c_str();
  ofn.lpstrTitle = FTitle.empty() ? nullptr : FTitle.c_str();
  ofn.lpstrDefExt = FDefaultExt.empty() ? nullptr : FDefaultExt.c_str();
  // The Explorer style is decided here because the zero entry for ofOldStyleDialog in kOptionFlags
  // can add nothing in the loop below.
  ofn.Flags = FOptions.Contains(ofOldStyleDialog) ? 0 : win::OFN_EXPLORER;
  for (size_t i = 0; i < std::size(kOptionFlags); ++i)
    if (FOptions.Contains(TOpenOption(i))) ofn.Flags |= kOptionFlags[i];

  // OnShow and OnClose may free the dialog; the dialog's own strings are
  // the box's, so it opens only while the dialog is there.
  const rtl::TObjectWatch alive(this);
  DoShow();
  // A dialog freed by its OnShow handler counts as cancelled, and the box is not opened.
  if (!alive.Alive()) return false;
  const bool ok = win::GetOpenFileNameA(&ofn) != 0;
  // Messages are still handled while the box is open, so the dialog may have gone in the meantime;
  // DoClose would then run on a freed object.
  if (!alive.Alive()) return false;
  DoClose();
  // OnClose has run for a cancelled box as well. From here on the fields change, so a cancelled
  // run leaves FileName, Files and FilterIndex as they were.
  if (!ok || !alive.Alive()) return false;

  FFiles->Clear();
  const char* p = file.data();
  const std::string first = p;
  p += first.size() + 1;
  // Several files come back as "C:\dir", "a.txt", "b.txt", each ended by a zero, with an empty
  // string after the last; p then stands on "a.txt". A single file is a full path with nothing
  // behind it. Without multi-select the bytes behind it are not looked at, since the initial name
  // may have left some there.
  if (!multi || *p == '\0') {
    FFiles->Add(first);
  } else {
    // A folder, then the names in it.
    for (; *p; p += std::strlen(p) + 1) FFiles->Add(rtl::IncludeTrailingPathDelimiter(first) + p);
  }
  // Both branches have added at least one name, so index 0 exists.
  FFileName = FFiles->Strings(0);
  FFilterIndex = Integer(ofn.nFilterIndex);
  // The system sets this flag on return; the else branch clears what an earlier run may have left.
  if (ofn.Flags & win::OFN_EXTENSIONDIFFERENT) FOptions.Include(ofExtensionDifferent);
  else FOptions.Exclude(ofExtensionDifferent);
  return true;
}

// ================================================================== message forms

namespace {

// Captions and icons are both indexed by TMsgDlgType and must keep its order. A null icon leaves
// out the image and the space for it.
constexpr const char* kCaptions[] = {"Warning", "Error", "Information", "Confirm", ""};
const char* const kIcons[] = {win::IDI_EXCLAMATION, win::IDI_HAND, win::IDI_ASTERISK, win::IDI_QUESTION, nullptr};

// One button of the message form: Name becomes the component name that CreateMessageDialog later
// looks up, and Result is what the button gives as modal result.
struct TButtonKind {
  const char* Name;
  const char* Caption;
  TModalResult Result;
};
// In the order of TMsgDlgBtn: CreateMessageDialog turns an ordinal into an entry and an entry's
// position back into an ordinal.
constexpr TButtonKind kButtons[] = {
    {"Yes", "&Yes", mrYes},           {"No", "&No", mrNo},          {"OK", "OK", mrOk},
    {"Cancel", "Cancel", mrCancel},   {"Abort", "&Abort", mrAbort}, {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore},  {"All", "&All", mrAll},       {"NoToAll", "N&o to All", mrNoToAll},
    {"YesToAll", "Yes to &All", mrYesToAll}, {"Help", "&Help", mrNone}};

constexpr int kMargin = 16, kIconSize = 32, kButtonWidth = 75, kButtonHeight = 25, kButtonGap = 8;

// The size the text takes, wrapped at maxWidth.
win::SIZE MeasureText(TCanvas* canvas, const std::string& text, int maxWidth) {
  // DT_CALCRECT draws nothing and sets the rectangle to the space needed. DT_NOPREFIX counts '&'
  // as an ordinary character, as the label does with its accelerators switched off.
  win::RECT r{0, 0, maxWidth, 0};
  win::DrawTextA(canvas->Handle(), text.c_str(), int(text.size()), &r,
                 win::DT_CALCRECT | win::DT_WORDBREAK | win::DT_NOPREFIX | win::DT_EXPANDTABS);
  return win::SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  // The form is held here until release() at the end, so an exception while it is being filled
  // frees it.
  rtl::TOwnedPtr<TMessageForm> owned(rtl::Create<TMessageForm>(Application));
  TMessageForm* form = owned.get();
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  form->SetCaption(DlgType == mtCustom && Application ? Application->Title() : kCaptions[DlgType]);

  const int screenWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
  // Text wraps at half the screen but never below 200 pixels: a 1920 pixel screen gives 960.
  const win::SIZE text = MeasureText(form->Canvas(), Msg, std::max(200, screenWidth / 2));
  // The text starts at 16 without an icon and at 16 + 32 + 16 = 64 with one.
  int textLeft = kMargin;
  if (kIcons[DlgType]) {
    TImage* image = rtl::Create<TImage>(form);
    image->SetName("Image");
    image->SetParent(form);
    image->SetBounds(kMargin, kMargin, kIconSize, kIconSize);
    // The system's icons are drawn by the system, so the picture is a
    // bitmap of one on the dialog's face.
    TBitmap* bitmap = image->Picture()->Bitmap();
    bitmap->SetSize(kIconSize, kIconSize);
    // The face colour has to be down before the icon is drawn, as it shows through the icon's
    // transparent parts.
    bitmap->Canvas()->Brush()->SetColor(form->Color());
    bitmap->Canvas()->FillRect(TRect{0, 0, kIconSize, kIconSize});
    win::DrawIcon(bitmap->Canvas()->Handle(), 0, 0, win::LoadIconA(nullptr, kIcons[DlgType]));
    textLeft += kIconSize + kMargin;
  }
  TLabel* label = rtl::Create<TLabel>(form);
  label->SetName("Message");
  label->SetParent(form);
  label->SetShowAccelChar(false);
  label->SetWordWrap(true);
  // With automatic sizing off, the label keeps the measured size it is given next.
  label->SetAutoSize(false);
  label->SetBounds(textLeft, kMargin, text.cx, text.cy);
  label->SetCaption(Msg);

  std::vector<const TButtonKind*> kinds;
  // Buttons appear in the order of TMsgDlgBtn, however the caller listed them.
  for (size_t i = 0; i < std::size(kButtons); ++i)
    if (Buttons.Contains(TMsgDlgBtn(i))) kinds.push_back(&kButtons[i]);
  // Three buttons take 3 * 83 - 8 = 241 pixels, as the last has no gap after it. Without the test
  // an empty set would give -8.
  const int rowWidth = kinds.empty() ? 0 : int(kinds.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  const int bodyHeight = std::max<int>(text.cy, kIcons[DlgType] ? kIconSize : 0);
  // With an icon, text 300 wide and 13 high, and Yes, No and Cancel, the width is max(64 + 300,
  // 241) + 16 = 380. The body is as high as the icon, 32, so the buttons start at 64 and the
  // client height is 64 + 25 + 16 = 105.
  const int clientWidth = std::max(textLeft + int(text.cx), rowWidth) + kMargin;
  const int buttonTop = kMargin + bodyHeight + kMargin;
  form->SetClientWidth(std::max(clientWidth, 2 * kMargin + kButtonWidth));
  form->SetClientHeight(buttonTop + kButtonHeight + kMargin);

  // mbHelp stands for "neither OK nor Yes": a Help button, if asked for, then becomes the default,
  // and otherwise the first button does so after the loop.
  const TMsgDlgBtn defaultKind = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbHelp;
  const TMsgDlgBtn cancelKind = Buttons.Contains(mbCancel) ? mbCancel
                                : Buttons.Contains(mbNo)   ? mbNo
                                                           : mbOK;
  int x = (form->ClientWidth() - rowWidth) / 2;
  bool anyDefault = false;
  for (const TButtonKind* k : kinds) {
    // The pointers in kinds point into kButtons, so the difference is the button's ordinal.
    const auto kind = TMsgDlgBtn(k - kButtons);
    TButton* b = rtl::Create<TButton>(form);
    b->SetName(k->Name);
    b->SetParent(form);
    b->SetCaption(k->Caption);
    b->SetModalResult(k->Result);
    b->SetBounds(x, buttonTop, kButtonWidth, kButtonHeight);
    if (kind == defaultKind) {
      b->SetDefault(true);
      form->SetActiveControl(b);
      anyDefault = true;
    }
    if (kind == cancelKind && Buttons.Contains(cancelKind)) b->SetCancel(true);
    x += kButtonWidth + kButtonGap;
  }
  // Abort, Retry and Ignore, for example, end up here, and Abort becomes the default. The cast
  // holds because the names in kButtons differ from "Image" and "Message", so the lookup finds a
  // button.
  if (!anyDefault && !kinds.empty()) {
    auto* first = static_cast<TButton*>(form->FindComponent(kinds.front()->Name));
    first->SetDefault(true);
    form->SetActiveControl(first);
  }
  return owned.release();
}

Integer MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer) {
  TForm* form = CreateMessageDialog(Msg, DlgType, Buttons);
  // Frees the form after ShowModal has given its result, and also when it throws.
  rtl::TFinally freed([form, alive = rtl::TObjectWatch(form)] {
    if (alive.Alive()) form->Free();  // unless a handler freed it first
  });
  return form->ShowModal();
}

void ShowMessage(const std::string& Msg) { MessageDlg(Msg, mtCustom, TMsgDlgButtons{mbOK}, 0); }

// ================================================================== start-up

const rtl::TTypeInfo* TypeInfoOf(TOpenOption) {
  // In the order of the enum, as a name's position is its ordinal. The data is static because
  // callers keep a pointer to it.
  static constexpr const char* kNames[] = {
      "ofReadOnly",          "ofOverwritePrompt", "ofHideReadOnly",     "ofNoChangeDir",
      "ofShowHelp",          "ofNoValidate",      "ofAllowMultiSelect", "ofExtensionDifferent",
      "ofPathMustExist",     "ofFileMustExist",   "ofCreatePrompt",     "ofShareAware",
      "ofNoReadOnlyReturn",  "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames",
      "ofOldStyleDialog",    "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
      "ofDontAddToRecent",   "ofForceShowHidden"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TOpenOption", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TOpenOptions) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TOpenOption>("TOpenOptions");
  return &kInfo;
}

namespace {

constexpr rtl::TPropInfo kCommonDialogProps[] = {
    rtl::Prop<&TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D>("Ctl3D", true),
    rtl::Prop<&TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext>("HelpContext", 0),
    rtl::Prop<&TCommonDialog::OnClose, &TCommonDialog::SetOnClose>("OnClose"),
    rtl::Prop<&TCommonDialog::OnShow, &TCommonDialog::SetOnShow>("OnShow"),
};

// The defaults for FilterIndex and Options repeat the field initialisers of the class; change them
// together. The properties of TCommonDialog are registered with that class and not repeated here.
constexpr rtl::TPropInfo kOpenDialogProps[] = {
    rtl::Prop<&TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt>("DefaultExt"),
    rtl::Prop<&TOpenDialog::FileName, &TOpenDialog::SetFileName>("FileName"),
    rtl::Prop<&TOpenDialog::Filter, &TOpenDialog::SetFilter>("Filter"),
    rtl::Prop<&TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex>("FilterIndex", 1),
    rtl::Prop<&TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir>("InitialDir"),
    rtl::Prop<&TOpenDialog::Options, &TOpenDialog::SetOptions>("Options", TOpenOptions{ofHideReadOnly, ofEnableSizing}),
    rtl::Prop<&TOpenDialog::Title, &TOpenDialog::SetTitle>("Title"),
};

// The hook found by InitializeDialogs, kept for FinalizeDialogs.
TMessageBoxProc gPreviousMessageBox = nullptr;

}  // namespace

Integer SystemMessageBox(const std::string& Text, const std::string& Caption, win::UINT Flags) {
  return win::MessageBoxA(DialogOwner(), Text.c_str(), Caption.c_str(), Flags);
}

// To be run once: a second run would save SystemMessageBox as the previous hook, and
// FinalizeDialogs could no longer bring back the real one.
void InitializeDialogs() {
  rtl::RegisterProperties(TCommonDialog::StaticClass(), kCommonDialogProps);
  rtl::RegisterProperties(TOpenDialog::StaticClass(), kOpenDialogProps);
  rtl::RegisterClasses({&TOpenDialog::StaticClass()});
  gPreviousMessageBox = MessageBoxProc;
  MessageBoxProc = &SystemMessageBox;
}

void FinalizeDialogs() {
  // A hook that someone else has installed since then is left in place.
  if (MessageBoxProc == &SystemMessageBox) MessageBoxProc = gPreviousMessageBox;
}

}  // namespace gui
