/*
 * Describes the sample classes to the streaming system and implements the behaviour that reading
 * and writing rely on. RegisterSampleClasses hands over the tables of properties, fields and
 * handlers and has to run before components are streamed; WriteComponentBytes and
 * ReadComponentBytes then move a whole component tree to and from a string. In between, the
 * streaming code calls back into the components: GetChildren lists what to write,
 * SetParentComponent rebuilds the nesting and Loaded records the order of completion. The nesting
 * is held twice, as a control's parent and as the parent's list of controls, and SetParent keeps
 * the two in step.
 */
#include "platform/rtl/StreamingFixtures.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(streamingtest::TSampleFont)
RTL_IMPLEMENT_CLASS(streamingtest::TSampleColumn)
RTL_IMPLEMENT_CLASS(streamingtest::TSampleColumns)
RTL_IMPLEMENT_CLASS(streamingtest::TSamplePicture)
RTL_IMPLEMENT_CLASS(streamingtest::TSampleControl)
RTL_IMPLEMENT_CLASS(streamingtest::TSampleTimer)
RTL_IMPLEMENT_CLASS(streamingtest::TSampleForm)
RTL_IMPLEMENT_CLASS(streamingtest::TSampleForm2)
RTL_IMPLEMENT_CLASS(streamingtest::TSampleEmbeddedForm)

namespace streamingtest {

using namespace rtl;

// The argument is unused and only selects the overload. Names are found by position, so the array
// must follow the order of the enum: fsItalic is 1 and takes the second name. The static object
// gives callers the same lasting address each time.
const TTypeInfo* TypeInfoOf(TSampleStyle) {
  static constexpr const char* kNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  static constexpr TTypeInfo kInfo = MakeEnumType("TSampleStyle", kNames);
  return &kInfo;
}

const TTypeInfo* TypeInfoOf(TSampleAlign) {
  static constexpr const char* kNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
  static constexpr TTypeInfo kInfo = MakeEnumType("TSampleAlign", kNames);
  return &kInfo;
}

// The range covers negative numbers because clBtnFace is one. The address returned also ties
// things together: the Color properties and the registered colour names both refer to it.
const TTypeInfo* ColorType() {
  static constexpr TTypeInfo kInfo = MakeIntegerType("TSampleColor", otSLong, INT32_MIN, INT32_MAX);
  return &kInfo;
}

namespace {

// A colour outside this table has no name, so the conversion functions below report false for it.
constexpr TIdentMapEntry kColors[] = {{clBlack, "clBlack"}, {clRed, "clRed"}, {clBtnFace, "clBtnFace"}};

bool ColorToIdent(Integer v, std::string& ident) { return IntToIdent(v, ident, kColors, std::size(kColors)); }
bool IdentToColor(std::string_view ident, Integer& v) { return IdentToInt(ident, v, kColors, std::size(kColors)); }

// The last argument is the default value, and a property equal to it is left out when writing.
// Each default must therefore match the value that a new object starts with in the header.
// WithType makes Color use the type with named values instead of a plain integer.
constexpr TPropInfo kFontProps[] = {
    Prop<&TSampleFont::Name, &TSampleFont::SetName>("Name"),
    Prop<&TSampleFont::Size, &TSampleFont::SetSize>("Size", 8),
    Prop<&TSampleFont::Color, &TSampleFont::SetColor>("Color", clBlack).WithType(&ColorType),
    Prop<&TSampleFont::Style, &TSampleFont::SetStyle>("Style", TSampleStyles{}),
};

constexpr TPropInfo kColumnProps[] = {
    Prop<&TSampleColumn::Caption, &TSampleColumn::SetCaption>("Caption"),
    Prop<&TSampleColumn::Width, &TSampleColumn::SetWidth>("Width", 64),
};

// Font, Items, Columns and Picture are objects that the control owns. Their setters copy the
// contents, so streaming never replaces the pointers.
constexpr TPropInfo kControlProps[] = {
    Prop<&TSampleControl::Left, &TSampleControl::SetLeft>("Left", 0),
    Prop<&TSampleControl::Top, &TSampleControl::SetTop>("Top", 0),
    Prop<&TSampleControl::Caption, &TSampleControl::SetCaption>("Caption"),
    Prop<&TSampleControl::Align, &TSampleControl::SetAlign>("Align", alNone),
    Prop<&TSampleControl::Visible, &TSampleControl::SetVisible>("Visible", true),
    Prop<&TSampleControl::Color, &TSampleControl::SetColor>("Color", clBtnFace).WithType(&ColorType),
    Prop<&TSampleControl::Font, &TSampleControl::SetFont>("Font"),
    Prop<&TSampleControl::Ratio, &TSampleControl::SetRatio>("Ratio"),
    Prop<&TSampleControl::Zoom, &TSampleControl::SetZoom>("Zoom"),
    Prop<&TSampleControl::Big, &TSampleControl::SetBig>("Big", 0),
    Prop<&TSampleControl::Buddy, &TSampleControl::SetBuddy>("Buddy"),
    Prop<&TSampleControl::Items, &TSampleControl::SetItems>("Items"),
    Prop<&TSampleControl::Columns, &TSampleControl::SetColumns>("Columns"),
    Prop<&TSampleControl::Picture, &TSampleControl::SetPicture>("Picture"),
    Prop<&TSampleControl::OnClick, &TSampleControl::SetOnClick>("OnClick"),
};

constexpr TPropInfo kTimerProps[] = {
    Prop<&TSampleTimer::Interval, &TSampleTimer::SetInterval>("Interval", 1000),
    Prop<&TSampleTimer::Enabled, &TSampleTimer::SetEnabled>("Enabled", true),
    Prop<&TSampleTimer::OnTimer, &TSampleTimer::SetOnTimer>("OnTimer"),
};

// The names must equal the component names used in the descriptions, because that is how a
// component that was read finds its member.
constexpr TFieldEntry kFormFields[] = {
    Field<&TSampleForm::Timer1>("Timer1"),
    Field<&TSampleForm::Panel1>("Panel1"),
    Field<&TSampleForm::Button1>("Button1"),
    Field<&TSampleForm::List1>("List1"),
};

constexpr TMethodEntry kFormMethods[] = {
    Method<&TSampleForm::FormClick>("FormClick"),
    Method<&TSampleForm::Button1Click>("Button1Click"),
    Method<&TSampleForm::Timer1Timer>("Timer1Timer"),
};

// Lists just what the descendant adds; the inherited members stay in the tables of TSampleForm.
constexpr TFieldEntry kForm2Fields[] = {Field<&TSampleForm2::Extra1>("Extra1")};
constexpr TMethodEntry kForm2Methods[] = {Method<&TSampleForm2::Extra1Click>("Extra1Click")};

}  // namespace

void TSampleFont::Assign(TPersistent* Source) {
  // The cast gives null for a null source as well as for another class, and both go to the
  // inherited method. A field added to the font has to be copied here too, since SetFont relies on
  // this method.
  if (auto* f = dynamic_cast<TSampleFont*>(Source)) {
    FName = f->FName;
    FSize = f->FSize;
    FColor = f->FColor;
    FStyle = f->FStyle;
    return;
  }
  inherited::Assign(Source);
}

void TSamplePicture::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TSamplePicture*>(Source)) {
    Data = p->Data;
    return;
  }
  inherited::Assign(Source);
}

void TSamplePicture::DefineProperties(TFiler* Filer) {
  bool hasData = !Data.empty();
  // Against an ancestor the question is whether the data differs, not whether there is any. If the
  // ancestor holds AB and this picture is empty, the empty data is still written, or reading would
  // leave AB in place.
  if (auto* ancestor = dynamic_cast<TSamplePicture*>(Filer->Ancestor())) hasData = Data != ancestor->Data;
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream* stream) {
        // The string must have its full size first, because ReadBuffer fills its storage directly.
        Data.resize(size_t(stream->Size()));
        stream->ReadBuffer(Data.data(), NativeInt(Data.size()));
      },
      [this](TStream* stream) { stream->WriteBuffer(Data.data(), NativeInt(Data.size())); }, hasData);
}

// The parts must exist before any property is set, as the setters assign into them without
// checking for null.
void TSampleControl::Construct() {
  inherited::Construct();
  FFont = Create<TSampleFont>();
  FItems = Create<TStringList>();
  FColumns = Create<TSampleColumns>(this);
  FPicture = Create<TSamplePicture>();
}

void TSampleControl::Destruct() {
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
  // Takes the control out of its parent's list, which would otherwise keep a pointer to a freed
  // object. The children were detached before and are not freed here, since nesting is not
  // ownership.
  SetParent(nullptr);
  inherited::Destruct();
  FreeAndNil(FFont);
  FreeAndNil(FItems);
  FreeAndNil(FColumns);
  FreeAndNil(FPicture);
}

void TSampleControl::SetParent(TSampleControl* v) {
  // Setting the same parent again must not go on: the control would be removed and added at the
  // end, changing the order of its siblings.
  if (FParent == v) return;
  // A control with a parent is always in that parent's list, so the search succeeds. Erasing at
  // the end iterator would be undefined.
  if (FParent) FParent->FControls.erase(std::find(FParent->FControls.begin(), FParent->FControls.end(), this));
  FParent = v;
  if (FParent) FParent->FControls.push_back(this);
}

void TSampleControl::SetParentComponent(TComponent* Value) {
  // Anything that is not a sample control, null included, leaves the parent as it is.
  if (auto* control = dynamic_cast<TSampleControl*>(Value)) SetParent(control);
}

void TSampleControl::SetChildOrder(TComponent* Child, Integer Order) {
  auto it = std::find(FControls.begin(), FControls.end(), Child);
  if (it == FControls.end()) return;
  FControls.erase(it);
  // The limit is taken after the removal. Moving A to position 5 in A, B, C leaves B, C, caps the
  // position at 2 and gives B, C, A; a negative position means the front.
  FControls.insert(FControls.begin() + std::clamp<Integer>(Order, 0, Integer(FControls.size())),
                   static_cast<TSampleControl*>(Child));
}

// Nested controls with another owner are skipped, as they do not belong to the description of
// Root. Proc must not change the parent of a control, because that would alter the list during the
// loop.
void TSampleControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TSampleControl* c : FControls)
    if (c->Owner() == Root) Proc(c);
}

void TSampleControl::Loaded() {
  inherited::Loaded();
  // Controls log into their own or their owner's log.
  for (TComponent* c = this; c; c = c->Owner())
    if (auto* control = dynamic_cast<TSampleControl*>(c); control && control->LoadLog) {
      // The nearest log on the way up the owners gets the name, and the search ends there, so a
      // control is logged once.
      control->LoadLog->push_back(Name());
      break;
    }
}

void TSampleControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Drops the reference when the buddy goes away, so that Buddy does not return a dangling
  // pointer.
  if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

void TSampleForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (Integer i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    // Controls are left to the second pass, which lists them through the nesting. A control owned
    // by the form but without a parent appears in neither pass and is not written.
    if (!c->HasParent() && !dynamic_cast<TSampleControl*>(c)) Proc(c);
  }
  TSampleControl::GetChildren(Proc, Root);
}

void RegisterSampleClasses() {
  static std::once_flag once;
  // Each test may call this function, but the tables are registered a single time per process.
  std::call_once(once, [] {
    InitializeClasses();
    RegisterProperties(TSampleFont::StaticClass(), kFontProps);
    RegisterProperties(TSampleColumn::StaticClass(), kColumnProps);
    RegisterProperties(TSampleControl::StaticClass(), kControlProps);
    RegisterProperties(TSampleTimer::StaticClass(), kTimerProps);
    RegisterFields(TSampleForm::StaticClass(), kFormFields);
    RegisterMethods(TSampleForm::StaticClass(), kFormMethods);
    RegisterFields(TSampleForm2::StaticClass(), kForm2Fields);
    RegisterMethods(TSampleForm2::StaticClass(), kForm2Methods);
    RegisterIntegerConsts(ColorType(), IdentToColor, ColorToIdent);
    // Only classes that are to be created by name are listed. Fonts, columns and pictures are made
    // by their control and need just their tables.
    RegisterClasses({&TSampleControl::StaticClass(), &TSampleTimer::StaticClass(), &TSampleForm::StaticClass(),
                     &TSampleForm2::StaticClass()});
  });
}

std::vector<std::string> Lines(TStrings* Strings) {
  std::vector<std::string> lines;
  for (Integer i = 0; i < Strings->Count(); ++i) lines.push_back(Strings->Strings(i));
  return lines;
}

std::string WriteComponentBytes(TComponent* Root, TComponent* Ancestor) {
  TMemoryStream* stream = Create<TMemoryStream>();
  TFreeGuard<TMemoryStream> streamGuard{stream};
  {
    // The inner block frees the writer before the memory is read. Bytes still waiting in its
    // buffer would otherwise be missing from the result.
    TWriter* writer = Create<TWriter>(stream, 4096);
    TFreeGuard<TWriter> writerGuard{writer};
    writer->WriteDescendent(Root, Ancestor);
  }
  // The length is passed because the data contains zeros, and the copy is made before the guard
  // frees the stream.
  return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
}

TComponent* ReadComponentBytes(const std::string& Bytes, TComponent* Root) {
  TMemoryStream* stream = Create<TMemoryStream>();
  TFreeGuard<TMemoryStream> streamGuard{stream};
  stream->WriteBuffer(Bytes.data(), NativeInt(Bytes.size()));
  // Writing left the position at the end, where the reader would find nothing.
  stream->SetPosition(0);
  TReader* reader = Create<TReader>(stream, 4096);
  // Declared after the stream's guard and so run before it: the reader goes first, while its
  // stream still exists.
  TFreeGuard<TReader> readerGuard{reader};
  return reader->ReadRootComponent(Root);
}

}  // namespace streamingtest
