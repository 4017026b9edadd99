// TInterfaceList: a list of counted interface references that several
// threads may use; each operation takes the list's lock, and Lock/Unlock
// hold it across a sequence of them.
#pragma once

#include <mutex>
#include <vector>

#include "platform/rtl/Interfaces.h"

namespace rtl {

class TInterfaceList : public TInterfacedObject {
  RTL_DECLARE_CLASS(TInterfaceList, TInterfacedObject)
 public:
  TInterfaceList() = default;

  Integer Count() const;
  // Raises EListError "List index out of bounds (<index>)".
  IPtr<IInterface> Items(Integer Index) const;
  void SetItems(Integer Index, const IPtr<IInterface>& Item);
  Integer Capacity() const;
  void SetCapacity(Integer Value);

  Integer Add(const IPtr<IInterface>& Item);
  void Insert(Integer Index, const IPtr<IInterface>& Item);
  void Delete(Integer Index);
  void Exchange(Integer Index1, Integer Index2);
  // The position of the reference; -1 when it is not in the list.
  Integer IndexOf(const IPtr<IInterface>& Item) const;
  // Removes the first occurrence; answers its position or -1.
  Integer Remove(const IPtr<IInterface>& Item);
  IPtr<IInterface> First() const;
  IPtr<IInterface> Last() const;
  void Clear();

  void Lock() const { FLock.lock(); }
  void Unlock() const { FLock.unlock(); }

 protected:
  void Destruct() override;

 private:
  void CheckIndex(Integer Index, Integer Limit) const;

  mutable std::recursive_mutex FLock;
  std::vector<IPtr<IInterface>> FList;
};

}  // namespace rtl
