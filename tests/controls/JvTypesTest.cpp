#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/JvTypes.h"

using namespace controls;

namespace {

class TListener : public rtl::TObject {
  RTL_DECLARE_CLASS(TListener, rtl::TObject)
 public:
  std::vector<std::string> Log;
  void Changing(rtl::TObject*) { Log.push_back("changing"); }
  void Changed(rtl::TObject*) { Log.push_back("changed"); }
  void PropertyChanged(rtl::TObject*, const std::string& name) { Log.push_back("property " + name); }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TListener)

namespace {

TEST(JvPersistentProperty, OneChangePairPerUpdateBracket) {
  TListener* l = rtl::Create<TListener>();
  auto* p = rtl::Create<TJvPersistentProperty>(nullptr);
  p->OnChanging = rtl::TNotifyEvent(l, &TListener::Changing);
  p->OnChanged = rtl::TNotifyEvent(l, &TListener::Changed);
  p->OnPropertyChanged = TJvPropertyChangeEvent(l, &TListener::PropertyChanged);
  p->BeginUpdate();
  p->BeginUpdate();
  EXPECT_EQ(p->UpdateCount(), 2);
  p->DoChanged();
  p->DoPropertyChanged("Color");  // not held back by the bracket
  p->EndUpdate();
  p->EndUpdate();
  EXPECT_EQ(p->UpdateCount(), 0);
  EXPECT_EQ(l->Log, (std::vector<std::string>{"changing", "property Color", "changed"}));
  l->Log.clear();
  p->DoChanged();
  EXPECT_EQ(l->Log, (std::vector<std::string>{"changed"}));
  p->Free();
  l->Free();
}

// The bracket's handlers are called back in: one that frees the options
// (through their owner) leaves BeginUpdate with nothing to count, and one
// that opens a bracket of its own inside OnChanging is counted, not told
// again without end.
TEST(JvPersistentProperty, HandlersThatFreeOrReenterTheBracket) {
  struct TFreer : rtl::TObject {
    rtl::TComponent* Owner = nullptr;
    TJvPersistentProperty* Options = nullptr;
    int Changing = 0;
    void FreeOwner(rtl::TObject*) { rtl::FreeAndNil(Owner); }
    void Nest(rtl::TObject*) {
      ++Changing;
      Options->BeginUpdate();
      Options->EndUpdate();
    }
  } h;
  h.Owner = rtl::Create<rtl::TComponent>(nullptr);
  auto* options = rtl::Create<TJvPersistentProperty>(h.Owner);
  options->OnChanging = rtl::TNotifyEvent(&h, &TFreer::FreeOwner);
  options->BeginUpdate();
  EXPECT_EQ(h.Owner, nullptr);

  h.Options = rtl::Create<TJvPersistentProperty>(nullptr);
  h.Options->OnChanging = rtl::TNotifyEvent(&h, &TFreer::Nest);
  h.Options->BeginUpdate();
  EXPECT_EQ(h.Options->UpdateCount(), 1);
  h.Options->EndUpdate();
  EXPECT_EQ(h.Options->UpdateCount(), 0);
  EXPECT_EQ(h.Changing, 1);
  h.Options->Free();
}

TEST(JvPersistent, OwnersAndNamePaths) {
  // A non-component owner: no component owner, but answered as the owner.
  rtl::TPersistent* plain = rtl::Create<rtl::TPersistent>();
  auto* loose = rtl::Create<TJvPersistent>(plain);
  EXPECT_EQ(loose->Owner(), nullptr);
  EXPECT_EQ(loose->OwnerObject(), plain);
  loose->SetName("Loose");
  EXPECT_EQ(loose->GetNamePath(), "Loose");  // the owner has no owner and is no sub-component
  // An option object of that one: its owner answers an owner, so the path
  // goes through it.
  auto* inner = rtl::Create<TJvPersistent>(loose);
  inner->SetName("Inner");
  EXPECT_EQ(inner->GetNamePath(), "Loose.Inner");
  loose->Free();

  auto* form = rtl::Create<rtl::TComponent>(nullptr);
  form->SetName("Form1");
  auto* button = rtl::Create<rtl::TComponent>(form);
  button->SetName("Button1");
  auto* options = rtl::Create<TJvPersistentProperty>(button);
  options->SetName("HotTrackOptions");
  EXPECT_EQ(options->Owner(), button);
  EXPECT_TRUE(options->ComponentStyle().Contains(rtl::csSubComponent));
  EXPECT_EQ(options->GetNamePath(), "Button1.HotTrackOptions");
  form->Free();
  plain->Free();
}

TEST(JvTypes, ColourTablesLiveFromStartUpToShutdown) {
  InitializeJvTypes();
  ASSERT_EQ(StandardColorValues.size(), 20u);
  ASSERT_EQ(ColorValues.size(), 40u);
  ASSERT_EQ(SysColorValues.size(), 30u);
  EXPECT_EQ(StandardColorValues[19].Constant, "clMedGray");
  EXPECT_EQ(StandardColorValues[19].Value, 0x00A4A0A0u);
  EXPECT_EQ(ColorValues[7].Description, "Gray 80%");
  EXPECT_EQ(SysColorValues[27].Constant, "clHotLight");
  EXPECT_EQ(SysColorValues[27].Value, 0xFF00001Au);
  FinalizeJvTypes();
  EXPECT_TRUE(SysColorValues.empty());
}

}  // namespace
