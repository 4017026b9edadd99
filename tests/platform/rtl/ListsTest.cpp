/*
 * Checks the pointer list and the object list built on it: editing, index errors, growth,
 * notifications, sorting and ownership. Lists are made with Create and ended with Free, and their
 * contents are compared as whole vectors after the edits. TRecordingList logs what the list
 * reports through Notify, and TCounted counts live instances to show which calls free an object.
 */
#include "platform/rtl/Lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace {

using namespace rtl;

// A list that records its notifications.
class TRecordingList : public TList {
 public:
  std::vector<std::pair<void*, TListNotification>> Log;

 protected:
  void Notify(void* Ptr, TListNotification Action) override { Log.push_back({Ptr, Action}); }
};

// Counts live instances, to see who frees them.
class TCounted : public TObject {
 public:
  // Shared by all instances, so a test sets it to 0 before it counts.
  static inline int Live = 0;
  TCounted() { ++Live; }
  ~TCounted() override { --Live; }
};

// Only the addresses of these are used, as four distinct items.
int a, b, c, d;
void* const A = &a;
void* const B = &b;
void* const C = &c;
void* const D = &d;

std::vector<void*> Items(const TList& l) { return {l.List(), l.List() + l.Count()}; }

TEST(List, EditingOperations) {
  auto* l = Create<TList>();
  EXPECT_EQ(l->Add(A), 0);
  EXPECT_EQ(l->Add(B), 1);
  l->Insert(0, C);
  // Inserting at index 3, equal to Count, appends.
  l->Insert(3, D);
  EXPECT_EQ(Items(*l), (std::vector<void*>{C, A, B, D}));
  EXPECT_EQ(l->IndexOf(B), 2);
  EXPECT_EQ(l->IndexOf(nullptr), -1);
  l->Exchange(0, 3);
  EXPECT_EQ(Items(*l), (std::vector<void*>{D, A, B, C}));
  // The target index counts after the item is taken out: D leaves D, A, B, C and goes in at 2 of
  // A, B, C.
  l->Move(0, 2);
  EXPECT_EQ(Items(*l), (std::vector<void*>{A, B, D, C}));
  l->Move(3, 1);
  EXPECT_EQ(Items(*l), (std::vector<void*>{A, C, B, D}));
  EXPECT_EQ(l->Remove(B), 2);
  EXPECT_EQ(l->Remove(B), -1);
  EXPECT_EQ(l->First(), A);
  EXPECT_EQ(l->Last(), D);
  l->SetCount(5);  // grows with nils
  l->SetItems(3, B);
  EXPECT_EQ(Items(*l), (std::vector<void*>{A, C, D, B, nullptr}));
  l->Pack();
  EXPECT_EQ(Items(*l), (std::vector<void*>{A, C, D, B}));
  // Compares and does not subtract, since a difference of pointers may not fit the int result.
  l->Sort([](void* x, void* y) { return x < y ? -1 : (x > y ? 1 : 0); });
  EXPECT_TRUE(std::is_sorted(l->List(), l->List() + l->Count()));
  l->Clear();
  EXPECT_EQ(l->Count(), 0);
  // Clear gives up the storage as well as the items.
  EXPECT_EQ(l->Capacity(), 0);
  l->Free();
}

TEST(List, IndexErrorsAndGrowth) {
  auto* l = Create<TList>();
  l->Add(A);
  const auto expectError = [](auto&& fn, const char* message) {
    try {
      fn();
      // Reports and goes on, so the calls after it are checked too.
      ADD_FAILURE() << message;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message, message);
    }
  };
  expectError([&] { l->Items(1); }, "List index out of bounds (1)");
  expectError([&] { l->Delete(-1); }, "List index out of bounds (-1)");
  expectError([&] { l->Insert(2, B); }, "List index out of bounds (2)");
  expectError([&] { l->Move(0, 5); }, "List index out of bounds (5)");
  // Capacity may not fall below Count, which is 1 here.
  expectError([&] { l->SetCapacity(0); }, "List capacity out of bounds (0)");
  l->Clear();
  expectError([&] { l->First(); }, "List index out of bounds (0)");
  // Last asks for Count - 1, hence the -1 in the message.
  expectError([&] { l->Last(); }, "List index out of bounds (-1)");

  // Capacity grows by 4, then 16, then a quarter.
  std::vector<Integer> caps;
  for (int i = 0; i < 100; ++i) {
    // Notes the capacity each time the next Add must grow the list: steps of 4 up to 12, steps of
    // 16 up to 76, then 76 + 76 / 4 = 95.
    if (l->Count() == l->Capacity()) caps.push_back(l->Capacity());
    l->Add(A);
  }
  EXPECT_EQ(caps, (std::vector<Integer>{0, 4, 8, 12, 28, 44, 60, 76, 95}));
  l->Free();
}

TEST(List, NotificationsAndStableSort) {
  auto* l = Create<TRecordingList>();
  l->Add(A);
  l->Add(nullptr);  // nils are never notified
  l->Add(B);
  // Replacing reports the old item as deleted before the new one as added.
  l->SetItems(0, C);
  EXPECT_EQ(l->Extract(B), B);
  EXPECT_EQ(l->Extract(B), nullptr);
  l->Delete(0);
  using P = std::pair<void*, TListNotification>;
  EXPECT_EQ(l->Log, (std::vector<P>{{A, lnAdded}, {B, lnAdded}, {A, lnDeleted}, {C, lnAdded},
                                    {B, lnExtracted}, {C, lnDeleted}}));
  l->Free();

  // Equal keys keep their order.
  int keys[] = {2, 1, 2, 1, 0};
  auto* s = Create<TList>();
  for (int& k : keys) s->Add(&k);
  s->Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  EXPECT_EQ(Items(*s), (std::vector<void*>{&keys[4], &keys[1], &keys[3], &keys[0], &keys[2]}));
  s->Free();
}

TEST(ObjectList, OwnsWhatItDeletes) {
  TCounted::Live = 0;
  auto* l = Create<TObjectList>();
  for (int i = 0; i < 4; ++i) l->Add(Create<TCounted>());
  EXPECT_EQ(TCounted::Live, 4);
  l->Delete(0);
  EXPECT_EQ(TCounted::Live, 3);
  // Extract hands the object over without freeing it, so it is the test's until SetItems gives it
  // back.
  TObject* kept = l->Extract(l->Items(0));
  EXPECT_EQ(TCounted::Live, 3);
  l->SetItems(0, kept);  // replaces (and frees) the item there
  EXPECT_EQ(TCounted::Live, 2);
  EXPECT_EQ(l->IndexOf(kept), 0);
  l->Free();
  EXPECT_EQ(TCounted::Live, 0);

  auto* notOwning = Create<TObjectList>(false);
  TObject* o = Create<TCounted>();
  notOwning->Add(o);
  notOwning->Clear();
  // A list made with false leaves its objects alone; the test frees this one.
  EXPECT_EQ(TCounted::Live, 1);
  notOwning->Free();
  o->Free();
}

}  // namespace
