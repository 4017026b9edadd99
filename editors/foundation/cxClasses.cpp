/*
 * Keeps two class registries and the suite's weak object links in order. The described registry is
 * a plain vector, sorted again after an addition while sorting is on; the pair list asks Find
 * where a new source class belongs, so Find and Register rely on the same ordering. Object links
 * share one file-level controller: CreateObjectLink enters a link, ClearObjectLinks empties those
 * of a dying object, and the holder must still give its link to ReleaseObjectLink, which drops the
 * controller with the last one. TcxComponent does that clearing in its own Destruct. Small text
 * and rounding helpers complete it.
 */
#include "editors/foundation/cxClasses.h"

#include <algorithm>
#include <numeric>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/SystemMetrics.h"

namespace editors {

using rtl::Integer;
using rtl::TClass;

RTL_IMPLEMENT_CLASS(editors::TcxInterfacedPersistent)
RTL_IMPLEMENT_CLASS(editors::TcxComponent)
RTL_IMPLEMENT_CLASS(editors::TcxRegisteredClasses)
RTL_IMPLEMENT_CLASS(editors::TcxRegisteredClassListItemData)
RTL_IMPLEMENT_CLASS(editors::TcxRegisteredClassList)
RTL_IMPLEMENT_CLASS(editors::TcxObjectLink)
RTL_IMPLEMENT_CLASS(editors::TcxFreeNotificator)

namespace {
// Reaches the owner query, which persistent objects keep to themselves.
struct TOwnerQuery : rtl::TPersistent {
  // The member is named through TOwnerQuery because C++ allows a derived class to take the address
  // of a protected member only that way. The call through the pointer is still virtual, so an
  // override such as the one in TcxInterfacedPersistent answers.
  static rtl::TPersistent* Of(rtl::TPersistent* P) { return (P->*(&TOwnerQuery::GetOwner))(); }
};
}  // namespace

rtl::TPersistent* GetPersistentOwner(rtl::TPersistent* APersistent) {
  return APersistent ? TOwnerQuery::Of(APersistent) : nullptr;
}

// ------------------------------------------------------------------ component

void TcxComponent::BeforeDestruction() {
  if (!ComponentState().Contains(rtl::csDestroying)) Destroying();
  inherited::BeforeDestruction();
}

void TcxComponent::Destruct() {
  // Links are emptied before the inherited teardown, so a holder that tests its link afterwards
  // finds nil rather than a half-destroyed object.
  ClearObjectLinks(this);
  inherited::Destruct();
}

void TcxComponent::Loaded() {
  inherited::Loaded();
  RefreshFakeLinks();
}

void TcxComponent::CollectFakeLinks(rtl::TList*) {}

void TcxComponent::RefreshFakeLinks() {
  const rtl::TComponentState state = ComponentState();
  if (!state.Contains(rtl::csDesigning) || state.Contains(rtl::csDestroying) || !Owner()) return;
  auto list = rtl::CreateOwned<rtl::TList>();
  CollectFakeLinks(list.get());
  rtl::TComponent** links[FakeLinkCount] = {&FakeComponentLink1, &FakeComponentLink2, &FakeComponentLink3};
  // Slots past the end of the list are set to nil, which also drops a component collected last
  // time but not now. With two components collected, links 1 and 2 are filled and link 3 is nil; a
  // fourth component would be ignored.
  for (int i = 0; i < FakeLinkCount; ++i)
    *links[i] = i < list->Count() ? static_cast<rtl::TComponent*>(list->Items(i)) : nullptr;
}

// --------------------------------------------------------- described classes

std::string GetDescriptionText(const std::string& ADescription) {
  // Without a bar, find gives npos and substr takes the whole string: "Text|Plain text" gives
  // "Text", and "Text" stays "Text".
  return ADescription.substr(0, ADescription.find('|'));
}

void TcxRegisteredClasses::Register(TClass AClass, const std::string& ADescription) {
  // A class is held once. Registering it again keeps the first description and skips the sort and
  // the class registration below.
  if (IndexOfClass(AClass) != -1) return;
  FItems.push_back({ADescription, AClass});
  if (FSorted) Sort();
  if (FRegisterClasses) rtl::RegisterClass(AClass);
}

void TcxRegisteredClasses::Unregister(TClass AClass) {
  const Integer index = IndexOfClass(AClass);
  if (index != -1) FItems.erase(FItems.begin() + index);
}

Integer TcxRegisteredClasses::IndexOfClass(TClass AClass) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Class == AClass) return Integer(i);
  return -1;
}

std::string TcxRegisteredClasses::GetDescription(Integer Index) const {
  // An index outside the list names no class.
  if (Index < 0 || Index >= Count()) return {};
  return GetDescriptionText(Descriptions(Index));
}

void TcxRegisteredClasses::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // Switching sorting off leaves the items in their present order; later additions then go to the
  // end.
  if (FSorted) Sort();
}

Integer TcxRegisteredClasses::CompareItems(Integer Index1, Integer Index2) {
  return rtl::AnsiCompareText(GetDescription(Index1), GetDescription(Index2));
}

void TcxRegisteredClasses::Sort() {
  // The comparison reads the items as they stand before sorting.
  std::vector<Integer> order(FItems.size());
  std::iota(order.begin(), order.end(), 0);
  // Indices are sorted instead of items because CompareItems takes positions in FItems, which must
  // not move meanwhile. Items "b", "A", "c" give the order 1, 0, 2. The stable sort keeps classes
  // with equal names in the order they stood in.
  std::stable_sort(order.begin(), order.end(), [this](Integer a, Integer b) { return CompareItems(a, b) < 0; });
  std::vector<TItem> sorted;
  sorted.reserve(FItems.size());
  for (Integer i : order) sorted.push_back(FItems[size_t(i)]);
  FItems = std::move(sorted);
}

// -------------------------------------------------- inheritance-ordered pairs

bool TcxRegisteredClassList::Find(TClass AClass, Integer& Index) {
  Index = -1;
  // A nil class descends from nothing and nothing descends from it.
  for (Integer i = Count() - 1; i >= 0; --i) {
    const TClass source = FItems[size_t(i)]->SourceClass;
    if (AClass && source && AClass->InheritsFrom(source)) {
      Index = i;
      return true;
    }
    // The scan runs downwards and goes on after a hit, so Index ends at the lowest descendant. An
    // ancestor found later still wins, overwriting Index and returning true.
    if (AClass && source && source->InheritsFrom(AClass)) Index = i;
  }
  return false;
}

void TcxRegisteredClassList::Register(TClass ASourceClass, TClass AMappedClass) {
  auto* item = rtl::Create<TcxRegisteredClassListItemData>();
  item->SourceClass = ASourceClass;
  item->MappedClass = AMappedClass;
  Integer index;
  // The new pair goes right after its nearest ancestor, else before its first descendant, else to
  // the end. With A and its grandchild C listed, a class B between them finds A at 0 and lands at
  // 1, ahead of C. A source class registered twice puts the newer pair behind the older, where a
  // scan from the end meets it first.
  if (Find(ASourceClass, index))
    FItems.insert(FItems.begin() + index + 1, item);
  else if (index == -1)
    FItems.push_back(item);
  else
    FItems.insert(FItems.begin() + index, item);
}

void TcxRegisteredClassList::Unregister(TClass ASourceClass, TClass AMappedClass) {
  // Counting down lets an item be erased without skipping its neighbour, and every equal pair is
  // removed, not just one.
  for (Integer i = Count() - 1; i >= 0; --i) {
    TcxRegisteredClassListItemData* item = FItems[size_t(i)];
    if (item->SourceClass == ASourceClass && item->MappedClass == AMappedClass) {
      FItems.erase(FItems.begin() + i);
      item->Free();
    }
  }
}

void TcxRegisteredClassList::Clear() {
  std::vector<TcxRegisteredClassListItemData*> items;
  // The list is already empty while the items are being freed.
  items.swap(FItems);
  for (auto* item : items) item->Free();
}

void TcxRegisteredClassList::Destruct() {
  Clear();
  inherited::Destruct();
}

// --------------------------------------------------------------- object links

namespace {
// The open links; the controller exists while one does.
class TcxObjectLinkController {
 public:
  std::vector<TcxObjectLink*> Links;
};
TcxObjectLinkController* gLinkController = nullptr;
// Counts links not yet released, which can exceed the size of Links: ClearObjectLinks takes a link
// off the list while its holder still has to release it.
Integer gOpenLinks = 0;
}  // namespace

TcxObjectLink* CreateObjectLink(rtl::TObject* AObject) {
  if (!gLinkController) gLinkController = new TcxObjectLinkController;
  auto* link = rtl::Create<TcxObjectLink>();
  link->LinkedObject = AObject;
  gLinkController->Links.push_back(link);
  ++gOpenLinks;
  return link;
}

void ReleaseObjectLink(TcxObjectLink* ALink) {
  if (!ALink) return;
  // Whatever it names now (its object died, or it was made to nothing),
  // the freed link leaves the list.
  if (gLinkController) std::erase(gLinkController->Links, ALink);
  ALink->Free();
  if (--gOpenLinks == 0) {
    delete gLinkController;
    gLinkController = nullptr;
  }
}

void ClearObjectLinks(rtl::TObject* AObject) {
  if (!gLinkController) return;
  auto& links = gLinkController->Links;
  // Going backwards, an erase shifts only entries already visited. The link object itself is left
  // for its holder to free.
  for (size_t i = links.size(); i-- > 0;) {
    if (links[i]->LinkedObject != AObject) continue;
    links[i]->LinkedObject = nullptr;
    links.erase(links.begin() + std::ptrdiff_t(i));
  }
}

// --------------------------------------------------------- free notification

void TcxFreeNotificator::AddSender(rtl::TComponent* AComponent) {
  if (AComponent) AComponent->FreeNotification(this);
}

void TcxFreeNotificator::RemoveSender(rtl::TComponent* AComponent) {
  if (AComponent) AComponent->RemoveFreeNotification(this);
}

void TcxFreeNotificator::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove && OnComponentFreed) OnComponentFreed(AComponent);
}

// --------------------------------------------------------------- small routines

void SetLocalizedResString(const std::string& S, std::string& Dest) { Dest = S; }

std::string cxGetResourceString(const std::string& S) {
  std::string result;
  SetLocalizedResString(S, result);
  return result;
}

Integer GetCharByteLength(const std::string& S) {
  return Integer(win::CharNextA(S.c_str()) - S.c_str());
}

std::string CopyCharacters(const std::string& S, Integer Count) {
  const char* p = S.c_str();
  // Stops at the terminator, so a Count beyond the text returns all of it; zero or a negative
  // Count returns an empty string.
  for (Integer i = 0; i < Count && *p; ++i) p = win::CharNextA(p);
  return S.substr(0, size_t(p - S.c_str()));
}

bool IsFarEastLocale() { return win::GetSystemMetrics(win::SM_DBCSENABLED) != 0; }

void MakePoint(Integer X, Integer Y, win::POINT& P) { P = {X, Y}; }

Integer HalfSumFloor(Integer A, Integer B) {
  const rtl::Int64 sum = rtl::Int64(A) + B;
  // Integer division truncates toward zero, so a negative sum is negated, rounded up and negated
  // back: -3 gives -((3 + 1) / 2) = -2, and -4 gives -(5 / 2) = -2. The 64-bit sum keeps two large
  // values from overflowing.
  return Integer(sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
}

namespace {
constexpr rtl::TPropInfo kComponentProps[] = {
    rtl::Prop<&TcxComponent::FakeComponentLink1, &TcxComponent::FakeComponentLink1>("FakeComponentLink1").NotStored(),
    rtl::Prop<&TcxComponent::FakeComponentLink2, &TcxComponent::FakeComponentLink2>("FakeComponentLink2").NotStored(),
    rtl::Prop<&TcxComponent::FakeComponentLink3, &TcxComponent::FakeComponentLink3>("FakeComponentLink3").NotStored(),
};
}  // namespace

// The suite's design-time class group (TcxComponent grouped with TCanvas)
// is left out: the registry here searches only the active group, so the
// suite's components would no longer be found by form reading, and there
// are no design tools to show groups to.
void InitializecxClasses() { rtl::RegisterProperties(TcxComponent::StaticClass(), kComponentProps); }

}  // namespace editors
