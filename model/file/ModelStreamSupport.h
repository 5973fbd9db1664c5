// What the section codecs of the model file share (ModelPlanStreams.cpp, ModelDocumentStreams.cpp):
// sections as a count and fixed-size records, indexes checked against their lists, the X and Y
// pairs of vertices and offsets, and the name and end points that connected elements begin with.
// Internal to the file room; the public layouts are ModelStreams.h.
#pragma once

#include "ModelStreams.h"

#include "model/elements/ModelPoints.h"
#include "platform/core/Exception.h"

#include <type_traits>
#include <vector>

namespace ModelStreamSupport {

inline constexpr int NameField = 256;

// Count records of Size bytes; Write fills record i, then may append what trails it.
template <class F> void WriteItems(TFileWriter &Writer, int Count, int Size, F &&Write)
{
  for (int i = 0; i < Count; ++i) {
    TRecordWriter rec = Writer.Record(Size);
    Write(i, rec);
  }
}

// A section: the count, then the records.
template <class F> void WriteSection(TFileWriter &Writer, int Count, int Size, F &&Write)
{
  Writer.Put<int32_t>(Count);
  WriteItems(Writer, Count, Size, std::forward<F>(Write));
}

// Count items of Size bytes, checked against the bytes left before anything is allocated; Read
// makes one from its record (and reads what trails it).
template <class T, class F> std::vector<T> ReadItems(TFileReader &Reader, int32_t Count, int Size, F &&Read)
{
  Reader.CheckCount(Count, Size);
  std::vector<T> result;
  result.reserve(size_t(Count));
  for (int32_t i = 0; i < Count; ++i)
    result.push_back(Read(Reader.Record(Size)));
  return result;
}

template <class T, class F> std::vector<T> ReadSection(TFileReader &Reader, int Size, F &&Read)
{
  const int32_t count = Reader.Take<int32_t>();
  return ReadItems<T>(Reader, count, Size, std::forward<F>(Read));
}

// What Store makes of each record, in order.
// Records that are handed over are let go one by one as they are stored, while they are still
// in the cache, not in a walk over all of them long after.
template <class T, class V, class F> std::vector<T> ApplyEach(V &Records, F &&Store)
{
  std::vector<T> result;
  result.reserve(Records.size());
  for (auto &r : Records) {
    result.push_back(Store(r));
    if constexpr (!std::is_const_v<V>)
      r = {};
  }
  return result;
}

// An index a record gives into a list of Count items; outside it, the list's own index error.
template <class E = Exception> void CheckIndex(int32_t Index, qsizetype Count, const char *Message)
{
  if (Index < 0 || Index >= Count)
    throw E(QString::fromUtf8(Message).arg(Index));
}

inline const char *const PointIndexError = "Point index out of bounds: %1";

inline void CheckPointIndex(int32_t Index, qsizetype Count)
{
  CheckIndex(Index, Count, PointIndexError);
}

// Count int32 indexes, each checked.
template <class C> std::vector<int32_t> ReadIndexes(TFileReader &Reader, int32_t Count, C &&Check)
{
  return ReadItems<int32_t>(Reader, Count, 4, [&](const TRecordReader &Rec) {
    const int32_t index = Rec.Int32(0);
    Check(index);
    return index;
  });
}

// The position of an item in its list as the file stores it (-1 for none).
inline int32_t IndexIn(const TSubjectObjectList &List, const TModelObject *Item)
{
  return Item ? List.IndexOf(Item) : -1;
}

// Vertices and offsets: X and Y in 16-byte slots.
inline constexpr int PairSize = 32;

// Count pairs, Pair(i) giving pair i, as one record: a point has one per size.
template <class F> void WritePairs(TFileWriter &Writer, int Count, F &&Pair)
{
  if (Count <= 0)
    return;
  TRecordWriter rec = Writer.Record(Count * PairSize);
  for (int i = 0; i < Count; ++i) {
    const TExtPoint2D p = Pair(i);
    rec.Number(i * PairSize, p.X);
    rec.Number(i * PairSize + 16, p.Y);
  }
}

inline TPointsArray ReadPairs(TFileReader &Reader, int32_t Count)
{
  Reader.CheckCount(Count, PairSize);
  // The run is checked whole once, and each value goes into its place without a zero before it:
  // a model holds a point times a size of these.
  const uint8_t *p = Reader.TakeRaw(qint64(Count) * PairSize);
  TPointsArray pairs;
  pairs.reserve(size_t(Count));
  for (int32_t i = 0; i < Count; ++i, p += PairSize) {
    Extended x, y;
    if (!ExtendedFromBytesFinite(p, x) || !ExtendedFromBytesFinite(p + 16, y))
      ModelFileCorrupt();
    pairs.push_back(TExtPoint2D{x, y});
  }
  return pairs;
}

// The name and the two end points that lines, polylines and Bezier curves begin with.
inline void ReadConnected(const TRecordReader &Rec, TConnectedRecord &R, int PointCount)
{
  R.Name = Rec.Chars(0, NameField);
  R.First = Rec.Int32(256);
  R.Second = Rec.Int32(260);
  CheckPointIndex(R.First, PointCount);
  CheckPointIndex(R.Second, PointCount);
}

inline void WriteConnected(TRecordWriter &Rec, const TConnectPointElement &E, const TModelPointList &Points)
{
  Rec.Chars(0, NameField, E.GetName());
  Rec.Int32(256, IndexIn(Points, E.GetFirstPoint()));
  Rec.Int32(260, IndexIn(Points, E.GetSecondPoint()));
}

// A connected element stored in its list under its stored name; an unnamed one is named there.
template <class T>
TModelElement *StoreConnected(std::unique_ptr<T> Element, const TConnectedRecord &R,
                              TConnectPointElementList &List, const std::vector<TModelPoint *> &Points)
{
  Element->SetName(R.Name);
  Element->SetInfo(R.Info);
  Element->SetExtraInfo(R.ExtraInfo);
  Element->SetAutoName(R.AutoName);
  Element->SetFirstPoint(Points[size_t(R.First)]);
  Element->SetSecondPoint(Points[size_t(R.Second)]);
  return List.InsertOwned(std::move(Element), -1);
}

} // namespace ModelStreamSupport
