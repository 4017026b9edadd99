// Median-cut palette reduction: distinct colours are counted in a hash
// table, the colour space is cut into boxes at the midpoint of the widest
// weighted channel range, each box gives one averaged palette colour, and
// every pixel maps to the first box that contains it.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

namespace {

constexpr Integer HashSize = 32768;
constexpr Integer MaxBoxes = 4096;
constexpr Integer NoNode = -1;

// Channel weights of the cut: which range counts as the widest.
constexpr Integer WeightA = 1024;
constexpr Integer WeightR = 612;
constexpr Integer WeightG = 1202;
constexpr Integer WeightB = 234;

struct TColorNode {
  Byte B, G, R, A;
  Integer Count;
  Integer Next;  // the next node of the same chain or box list
};

struct TColorBox {
  Integer AMin, AMax, RMin, RMax, GMin, GMax, BMin, BMax;
  Int64 Total;
  TPixel32 Color;
  Integer List;  // head of the node list

  void MakeEmpty() {
    AMin = RMin = GMin = BMin = 256;
    AMax = RMax = GMax = BMax = -1;
    Total = 0;
    List = NoNode;
  }
  void Add(Integer index, TColorNode& node) {
    AMin = std::min<Integer>(AMin, node.A);
    AMax = std::max<Integer>(AMax, node.A);
    RMin = std::min<Integer>(RMin, node.R);
    RMax = std::max<Integer>(RMax, node.R);
    GMin = std::min<Integer>(GMin, node.G);
    GMax = std::max<Integer>(GMax, node.G);
    BMin = std::min<Integer>(BMin, node.B);
    BMax = std::max<Integer>(BMax, node.B);
    Total += node.Count;
    node.Next = List;
    List = index;
  }
  bool Contains(TPixel32 c) const {
    return c.A >= AMin && c.A <= AMax && c.R >= RMin && c.R <= RMax && c.G >= GMin &&
           c.G <= GMax && c.B >= BMin && c.B <= BMax;
  }
};

inline Integer HashOf(TPixel32 c) { return (c.A + 11 * c.B + 59 * c.R + 119 * c.G) & (HashSize - 1); }

}  // namespace

struct TColorReductionState {
  std::vector<Integer> Heads = std::vector<Integer>(HashSize, NoNode);
  std::vector<TColorNode> Nodes;  // node storage; chains and lists link by index
  std::vector<TColorBox> Boxes;   // in use: the first BoxCount
  Integer BoxCount = 0;

  void Clear() {
    std::fill(Heads.begin(), Heads.end(), NoNode);
    Nodes.clear();
    BoxCount = 0;
  }
};

void FreeColorReductionState(TColorReductionState*& State) {
  delete State;
  State = nullptr;
}

namespace {

TColorReductionState& ReductionState() {
  TImagingContext& ctx = ImagingContext();
  if (!ctx.ColorReduction) ctx.ColorReduction = new TColorReductionState;
  return *ctx.ColorReduction;
}

void CountColors(TColorReductionState& st, Integer Count, const Byte* Src,
                 const TDataFormatInfo* SrcInfo, Byte Mask) {
  const Integer bpp = SrcInfo->BytesPerPixel;
  for (Integer i = 0; i < Count; ++i, Src += bpp) {
    TPixel32 c = FetchPixel32(Src, SrcInfo, nullptr);
    c = {Byte(c.B & Mask), Byte(c.G & Mask), Byte(c.R & Mask), Byte(c.A & Mask)};
    Integer& head = st.Heads[size_t(HashOf(c))];
    Integer n = head;
    while (n != NoNode) {
      TColorNode& node = st.Nodes[size_t(n)];
      if (node.B == c.B && node.G == c.G && node.R == c.R && node.A == c.A) break;
      n = node.Next;
    }
    if (n != NoNode) {
      ++st.Nodes[size_t(n)].Count;
    } else {
      st.Nodes.push_back({c.B, c.G, c.R, c.A, 1, head});
      head = Integer(st.Nodes.size()) - 1;
    }
  }
}

// The weighted size of a box's widest channel range, and that channel
// (0 A, 1 R, 2 G, 3 B: the first whose weighted range is the size).
Int64 BoxSize(const TColorBox& b, Integer& axis) {
  const Int64 sizes[4] = {Int64(b.AMax - b.AMin) * WeightA, Int64(b.RMax - b.RMin) * WeightR,
                          Int64(b.GMax - b.GMin) * WeightG, Int64(b.BMax - b.BMin) * WeightB};
  const Int64 size = std::max({sizes[0], sizes[1], sizes[2], sizes[3]});
  axis = 0;
  while (sizes[axis] != size) ++axis;
  return size;
}

Integer ChannelOf(const TColorNode& n, Integer axis) {
  switch (axis) {
    case 0:
      return n.A;
    case 1:
      return n.R;
    case 2:
      return n.G;
    default:
      return n.B;
  }
}

void MakeColorMap(TColorReductionState& st, TPixel32* DstPal, Byte Mask, Integer MaxColors,
                  const TDataFormatInfo* DstInfo) {
  st.Boxes.assign(size_t(MaxColors), TColorBox{});
  // Every colour counted goes into box 0; the chains are left empty.
  st.BoxCount = 1;
  st.Boxes[0].MakeEmpty();
  for (Integer h = 0; h < HashSize; ++h) {
    Integer n = st.Heads[size_t(h)];
    while (n != NoNode) {
      const Integer next = st.Nodes[size_t(n)].Next;
      st.Boxes[0].Add(n, st.Nodes[size_t(n)]);
      n = next;
    }
    st.Heads[size_t(h)] = NoNode;
  }

  // Cut the widest box at the midpoint of its widest channel until there
  // are enough boxes or every box holds one colour.
  while (st.BoxCount != MaxColors) {
    Integer chosen = 0, axis = 0;
    Int64 largest = -1;
    for (Integer b = 0; b < st.BoxCount; ++b) {
      Integer a;
      const Int64 size = BoxSize(st.Boxes[size_t(b)], a);
      if (size > largest) {
        largest = size;
        chosen = b;
        axis = a;
      }
    }
    if (largest <= 0) break;
    TColorBox& box = st.Boxes[size_t(chosen)];
    const Integer mins[4] = {box.AMin, box.RMin, box.GMin, box.BMin};
    const Integer maxs[4] = {box.AMax, box.RMax, box.GMax, box.BMax};
    const Integer cut = (mins[axis] + maxs[axis]) >> 1;
    Integer n = box.List;
    TColorBox& added = st.Boxes[size_t(st.BoxCount)];
    box.MakeEmpty();
    added.MakeEmpty();
    while (n != NoNode) {
      TColorNode& node = st.Nodes[size_t(n)];
      const Integer next = node.Next;
      (ChannelOf(node, axis) <= cut ? box : added).Add(n, node);
      n = next;
    }
    ++st.BoxCount;
  }

  // One colour a box: the count-weighted mean of its colours. The ranges
  // then widen to every colour whose masked value lies inside them.
  const Integer low = Mask, high = (~Mask) & 0xFF;
  for (Integer b = 0; b < st.BoxCount; ++b) {
    TColorBox& box = st.Boxes[size_t(b)];
    Int64 sum[4] = {0, 0, 0, 0};
    for (Integer n = box.List; n != NoNode; n = st.Nodes[size_t(n)].Next) {
      const TColorNode& node = st.Nodes[size_t(n)];
      sum[0] += Int64(node.B) * node.Count;
      sum[1] += Int64(node.G) * node.Count;
      sum[2] += Int64(node.R) * node.Count;
      sum[3] += Int64(node.A) * node.Count;
    }
    const Int64 total = box.Total > 0 ? box.Total : 1;
    box.Color = {Byte(sum[0] / total), Byte(sum[1] / total), Byte(sum[2] / total),
                 Byte(sum[3] / total)};
    box.List = NoNode;
    box.AMin &= low;
    box.RMin &= low;
    box.GMin &= low;
    box.BMin &= low;
    box.AMax = (box.AMax & low) + high;
    box.RMax = (box.RMax & low) + high;
    box.GMax = (box.GMax & low) + high;
    box.BMax = (box.BMax & low) + high;
  }
  st.Nodes.clear();

  // Largest count first, by selection (swapping into place).
  for (Integer i = 0; i + 1 < st.BoxCount; ++i) {
    Integer best = i;
    for (Integer j = i + 1; j < st.BoxCount; ++j)
      if (st.Boxes[size_t(j)].Total > st.Boxes[size_t(best)].Total) best = j;
    if (best != i) std::swap(st.Boxes[size_t(i)], st.Boxes[size_t(best)]);
  }

  const Integer entries = DstInfo->PaletteEntries;
  if (!DstPal) return;
  for (Integer i = 0; i < entries; ++i) DstPal[i] = {255, 255, 255, 255};
  for (Integer i = 0; i < entries; ++i)
    DstPal[i] = i < st.BoxCount ? st.Boxes[size_t(i)].Color : TPixel32{0, 0, 0, 255};
}

void MapImage(const TColorReductionState& st, Integer Count, const Byte* Src, Byte* Dst,
              const TDataFormatInfo* SrcInfo, const TDataFormatInfo* DstInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  // The index depends on the colour only: each distinct colour is looked up
  // in the boxes once.
  std::unordered_map<Cardinal, Integer> known;
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    const TPixel32 c = FetchPixel32(Src, SrcInfo, nullptr);
    auto [it, added] = known.try_emplace(c.Color(), 0);
    if (added) {
      for (Integer b = 0; b < st.BoxCount; ++b)
        if (st.Boxes[size_t(b)].Contains(c)) {
          it->second = b;
          break;
        }
    }
    WriteIndexPixel(Dst, DstInfo, it->second);
  }
}

}  // namespace

void ReduceColorsMedianCut(Integer Count, const Byte* Src, Byte* Dst, Integer Actions,
                           TPixel32* DstPal, Byte ChannelMask, Integer MaxColors,
                           const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  MaxColors = ClampInt(MaxColors, 2, MaxBoxes);
  TColorReductionState& st = ReductionState();
  if (Actions & raCreateHistogram) st.Clear();
  if (Actions & raUpdateHistogram) CountColors(st, Count, Src, SrcInfo, ChannelMask);
  if (Actions & raMakeColorMap) MakeColorMap(st, DstPal, ChannelMask, MaxColors, DstInfo);
  if (Actions & raMapImage) MapImage(st, Count, Src, Dst, SrcInfo, DstInfo);
}

}  // namespace imaging
