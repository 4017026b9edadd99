/*
 * Checks the text form of GUIDs, the reference counting of objects behind interface pointers, and
 * the list that holds such pointers. TSquare counts its own references and logs its making and
 * end, TPart passes its counting to an owner, and TFrame answers for an interface of the square
 * inside it. Tests make objects with Create, hand them to IPtr and compare the counts as pointers
 * come and go. A counted object dies with its last pointer, while uncounted ones must be freed by
 * hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/InterfaceList.h"
#include "platform/rtl/Interfaces.h"

namespace {

// Virtual inheritance lets IShape and INamed share one IInterface base inside an object, so a
// single AddRef and Release serve both.
class IShape : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{8E6579C3-D683-4562-AFAB-D23C8526E386}");
  virtual int Corners() = 0;
};

class INamed : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{76942bc0-2a6e-4dc4-bff9-8e110db7f601}");
  virtual std::string Name() = 0;
};

// Squares made by other tests write here too, so a test that compares the log clears it first.
std::vector<std::string> gLog;

class TSquare : public rtl::TInterfacedObject, public IShape, public INamed {
  RTL_DECLARE_CLASS(TSquare, rtl::TInterfacedObject)
 public:
  // The two interfaces named here are tried first; what they don't match goes to the base class.
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (rtl::GetInterfaces<IShape, INamed>(this, iid, obj)) return rtl::S_OK;
    return inherited::QueryInterface(iid, obj);
  }
  int Corners() override { return 4; }
  std::string Name() override { return "square"; }

 protected:
  void Construct() override {
    inherited::Construct();
    // A reference taken while constructing does not free the object.
    rtl::IPtr<IShape> self(this);
    // The count is 2 because the making itself holds one reference while Construct runs and self
    // adds the other. When self goes, the count falls to 1 and not to 0, which would free a
    // half-made object.
    gLog.push_back("constructed, count " + std::to_string(RefCount()));
  }
  void Destruct() override {
    gLog.push_back("destruct");
    inherited::Destruct();
  }
};

// Counted through its owner, when the owner counts.
class TPart : public rtl::TInterfacedPersistent, public INamed {
  RTL_DECLARE_CLASS(TPart, rtl::TInterfacedPersistent)
 public:
  explicit TPart(rtl::TPersistent* owner = nullptr) : FOwner(owner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (rtl::GetInterfaces<INamed>(this, iid, obj)) return rtl::S_OK;
    return inherited::QueryInterface(iid, obj);
  }
  std::string Name() override { return "part"; }

 protected:
  // This is how the base class finds the object that does the counting; null means there is none.
  rtl::TPersistent* GetOwner() override { return FOwner; }

 private:
  // A plain pointer: the part neither counts nor frees its owner.
  rtl::TPersistent* FOwner;
};

// Release only lowers the number and never frees, so the test can read Count at 0 and then free
// the owner itself.
class TCountingOwner : public rtl::TInterfacedPersistent {
  RTL_DECLARE_CLASS(TCountingOwner, rtl::TInterfacedPersistent)
 public:
  int Count = 0;
  rtl::Integer AddRef() override { return ++Count; }
  rtl::Integer Release() override { return --Count; }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TSquare)
RTL_IMPLEMENT_CLASS(TPart)
RTL_IMPLEMENT_CLASS(TCountingOwner)

TEST(GuidTest, TextFormRoundTrips) {
  constexpr rtl::TGUID g = rtl::TGUID::Parse("{AE727882-6FDF-4E3A-AB35-E58AB28EFE7B}");
  // Checked while compiling. D4 keeps its bytes in the order of the text: AB first, 7B last.
  static_assert(g.D1 == 0xAE727882 && g.D2 == 0x6FDF && g.D3 == 0x4E3A && g.D4[0] == 0xAB && g.D4[7] == 0x7B);
  EXPECT_EQ(rtl::GUIDToString(g), "{AE727882-6FDF-4E3A-AB35-E58AB28EFE7B}");
  // Small letters are read as well, though GUIDToString writes capitals.
  EXPECT_EQ(rtl::StringToGUID("{ae727882-6fdf-4e3a-ab35-e58ab28efe7b}"), g);
  EXPECT_TRUE(rtl::IsEqualGUID(g, rtl::StringToGUID(rtl::GUIDToString(g))));
  EXPECT_NE(g, rtl::GUID_NULL);
  EXPECT_EQ(rtl::GUIDToString(rtl::GUID_NULL), "{00000000-0000-0000-0000-000000000000}");

  // Each text breaks the form in one way: nothing at all, no braces, a digit too few, a digit too
  // many, a plus for a hyphen, a G among the hex digits, round brackets.
  for (const char* bad : {"", "AE727882-6FDF-4E3A-AB35-E58AB28EFE7B", "{AE727882-6FDF-4E3A-AB35-E58AB28EFE7}",
                          "{AE727882-6FDF-4E3A-AB35-E58AB28EFE7BB}", "{AE727882+6FDF-4E3A-AB35-E58AB28EFE7B}",
                          "{AE72788G-6FDF-4E3A-AB35-E58AB28EFE7B}", "(AE727882-6FDF-4E3A-AB35-E58AB28EFE7B)"}) {
    SCOPED_TRACE(bad);
    try {
      rtl::StringToGUID(bad);
      FAIL();
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message, "'" + std::string(bad) + "' is not a valid GUID value");
    }
  }

  // A repeated GUID would leave the set with fewer than 50 entries.
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const rtl::TGUID n = rtl::CreateGUID();
    EXPECT_EQ(n.D3 >> 12, 4);           // version 4
    EXPECT_EQ(n.D4[0] & 0xC0, 0x80);    // RFC 4122 variant
    seen.insert(rtl::GUIDToString(n));
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(InterfacesTest, LastReleaseFreesTheObjectThroughItsProtocol) {
  gLog.clear();
  TSquare* square = rtl::Create<TSquare>();
  EXPECT_EQ(gLog, (std::vector<std::string>{"constructed, count 2"}));
  // Create hands the object over with a count of 0. The first IPtr raises it to 1, and from then
  // on the release that brings it back to 0 frees the object.
  EXPECT_EQ(square->RefCount(), 0);
  {
    rtl::IPtr<IShape> shape(square);
    rtl::IPtr<INamed> named;
    ASSERT_TRUE(rtl::Supports(shape, named));
    EXPECT_EQ(named->Name(), "square");
    EXPECT_EQ(square->RefCount(), 2);
    rtl::IPtr<rtl::IInterface> unknown;
    EXPECT_TRUE(rtl::Supports(named, unknown));
    EXPECT_EQ(static_cast<rtl::IInterface*>(shape.Get()), unknown.Get());  // one identity
    rtl::IPtr<IShape> copy = shape;
    // The four are shape, named, unknown and copy.
    EXPECT_EQ(square->RefCount(), 4);
    EXPECT_EQ(gLog.size(), 1u);
  }
  // The scope above released all four pointers, so square points to freed memory from here on and
  // only the log may be read.
  EXPECT_EQ(gLog, (std::vector<std::string>{"constructed, count 2", "destruct"}));

  // Freeing an object that is still referenced is refused.
  rtl::IPtr<IShape> held(rtl::Create<TSquare>());
  TSquare* raw = dynamic_cast<TSquare*>(held.Get());
  // Free raises before it destroys anything, so held can still be used and frees the object later.
  EXPECT_THROW(raw->Free(), rtl::EInvalidPointer);
  EXPECT_EQ(held->Corners(), 4);
}

TEST(InterfacesTest, SupportsAnswersOnlyWhatIsImplemented) {
  rtl::IPtr<IShape> shape(rtl::Create<TSquare>());
  EXPECT_TRUE(rtl::Supports(shape.Get(), INamed::IID));
  rtl::IPtr<rtl::IInterface> plain(rtl::Create<rtl::TInterfacedObject>());
  rtl::IPtr<INamed> named;
  EXPECT_FALSE(rtl::Supports(plain, named));
  // A failed query leaves the pointer empty.
  EXPECT_FALSE(named);
  EXPECT_FALSE(rtl::Supports(plain.Get(), IShape::IID));

  // A TObject that implements no interface answers none.
  rtl::TPersistent* persistent = rtl::Create<rtl::TPersistent>();
  EXPECT_FALSE(rtl::Supports(persistent, named));
  persistent->Free();
  EXPECT_FALSE(rtl::Supports(static_cast<rtl::IInterface*>(nullptr), named));
}

// An object that hands out another object's interface (here its inner
// square's): testing support gives the count back to the square that took
// it, leaving both objects as they were.
class TFrame : public rtl::TInterfacedObject {
  RTL_DECLARE_CLASS(TFrame, rtl::TInterfacedObject)
 public:
  rtl::IPtr<IShape> Inner{rtl::Create<TSquare>()};
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    // The reference taken here is counted on the inner square, not on the frame, so releasing the
    // frame instead would upset both counts.
    if (iid == INamed::IID) return Inner->QueryInterface(iid, obj);
    return inherited::QueryInterface(iid, obj);
  }
};
RTL_IMPLEMENT_CLASS(TFrame)

TEST(InterfacesTest, SupportsReleasesTheObjectThatAnswered) {
  rtl::IPtr<rtl::IInterface> frame(rtl::Create<TFrame>());
  TFrame* outer = dynamic_cast<TFrame*>(frame.Get());
  TSquare* inner = dynamic_cast<TSquare*>(outer->Inner.Get());
  const rtl::Integer outerCount = outer->RefCount(), innerCount = inner->RefCount();
  // Three rounds make a reference that is kept or given back wrongly add up in one of the counts.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rtl::Supports(frame.Get(), INamed::IID));
  EXPECT_EQ(outer->RefCount(), outerCount);
  EXPECT_EQ(inner->RefCount(), innerCount);
}

TEST(InterfacesTest, InterfacedPersistentCountsThroughItsOwner) {
  TCountingOwner* owner = rtl::Create<TCountingOwner>();
  TPart* part = rtl::Create<TPart>(owner);
  {
    rtl::IPtr<INamed> named(part);
    EXPECT_EQ(owner->Count, 1);
  }
  EXPECT_EQ(owner->Count, 0);
  TPart* alone = rtl::Create<TPart>();
  {
    rtl::IPtr<INamed> named(alone);
    // Without an owner AddRef returns -1 and counts nothing, so this extra call needs no matching
    // Release.
    EXPECT_EQ(named->AddRef(), -1);
  }
  alone->Free();  // never counted: freed by whoever made it
  part->Free();
  owner->Free();
}

TEST(InterfaceListTest, ListOperationsAndBounds) {
  rtl::TInterfaceList* list = rtl::Create<rtl::TInterfaceList>();
  rtl::IPtr<IShape> a(rtl::Create<TSquare>());
  rtl::IPtr<IShape> b(rtl::Create<TSquare>());
  rtl::IPtr<rtl::IInterface> ia(a), ib(b);
  EXPECT_EQ(list->Add(ia), 0);
  EXPECT_EQ(list->Add(ib), 1);
  // The list is now ib, ia, ib: the same interface may be in it twice.
  list->Insert(0, ib);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->IndexOf(ia), 1);
  EXPECT_EQ(list->First(), ib);
  list->Exchange(0, 1);
  EXPECT_EQ(list->First(), ia);
  // After the exchange the list is ia, ib, ib. Remove takes the first match and returns its index;
  // the second ib moves down to 1, so the next call returns 1 as well, and the third finds none.
  EXPECT_EQ(list->Remove(ib), 1);
  EXPECT_EQ(list->Remove(ib), 1);
  EXPECT_EQ(list->Remove(ib), -1);
  EXPECT_EQ(list->Last(), ia);
  try {
    list->Items(1);
    FAIL();
  } catch (const rtl::EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (1)");
  }
  // With one item left, 3 lies past the end, where Insert could still append.
  EXPECT_THROW(list->Insert(3, ia), rtl::EListError);
  EXPECT_EQ(dynamic_cast<TSquare*>(a.Get())->RefCount(), 3);  // a, ia and the list
  // Freeing the list gives back its reference, which leaves a and ia.
  list->Free();
  EXPECT_EQ(dynamic_cast<TSquare*>(a.Get())->RefCount(), 2);
}

TEST(InterfaceListTest, ThreadsShareTheList) {
  rtl::IPtr<rtl::IInterface> list(rtl::Create<rtl::TInterfaceList>());
  // Borrowed from the IPtr above, which keeps the list alive until the test ends.
  auto* raw = dynamic_cast<rtl::TInterfaceList*>(list.Get());
  std::vector<rtl::IPtr<rtl::IInterface>> items;
  for (int i = 0; i < 8; ++i) items.emplace_back(rtl::Create<TSquare>());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < 500; ++round) {
        for (auto& item : items) raw->Add(item);
        // Remove may take an equal entry that another thread added, but each thread adds an item
        // before it removes it, so one is there to be found. The 4 * 500 * 8 = 16000 additions are
        // matched by as many removals.
        for (auto& item : items) raw->Remove(item);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(raw->Count(), 0);
  // One reference each, the one in items, shows that no count was lost between the threads.
  for (auto& item : items) EXPECT_EQ(dynamic_cast<TSquare*>(item.Get())->RefCount(), 1);
}
