// The plan's paint engine: the single-size drawing of every element kind, the gathering of line
// and point pixels for many sizes at once, and the bands a large repaint shares out among worker
// threads. Each band is a canvas of its own over the same pixels, clipped to its rows, so every
// pixel sees the same drawing in the same order as a painting on one thread.
#include "PlanPainter.h"

#include "cadview/LwGraphics.h"
#include "platform/core/Rounding.h"

#include <QFontMetrics>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <typeinfo>

// The pixels of lines and point marks and names at each size of a whole repaint (entries in the
// order of its sizes), and what of each element does not depend on the size.
struct TPlanPainter::TPaintPixels {
  // A point's own pixel at one size, with the corners of its mark and where its name is written
  // as steps from it. Those lie a few pixels away at any scale, so a byte holds each step: a
  // first repaint of a large plan at many sizes pays for every byte here in fresh pages.
  struct TPointPixels {
    TPoint At;
    int8_t Steps[6];
    uint8_t Flags;
    bool Ok() const { return Flags & 1; }
    bool MarkOk() const { return Flags & 2; }
    bool NameOk() const { return Flags & 4; }
    TPoint A() const { return TPoint{At.X + Steps[0], At.Y + Steps[1]}; }
    TPoint B() const { return TPoint{At.X + Steps[2], At.Y + Steps[3]}; }
    TPoint Name() const { return TPoint{At.X + Steps[4], At.Y + Steps[5]}; }
    // False when a step does not fit, or a mark or name has a pixel but the point has none.
    bool Set(bool AtOk, TPoint AtPixel, bool Mark, TPoint APixel, TPoint BPixel, bool Named, TPoint NamePixel)
    {
      *this = TPointPixels{};
      if (!AtOk)
        return !Mark && !Named;
      At = AtPixel;
      Flags = uint8_t(1 | (Mark ? 2 : 0) | (Named ? 4 : 0));
      bool fits = true;
      auto step = [&](int I, TPoint To) {
        const int64_t dx = int64_t(To.X) - At.X, dy = int64_t(To.Y) - At.Y;
        fits = fits && dx >= INT8_MIN && dx <= INT8_MAX && dy >= INT8_MIN && dy <= INT8_MAX;
        Steps[I] = int8_t(dx);
        Steps[I + 1] = int8_t(dy);
      };
      if (Mark) {
        step(0, APixel);
        step(2, BPixel);
      }
      if (Named)
        step(4, NamePixel);
      return fits;
    }
  };
  // A line between two points, as its pixels are drawn.
  struct TLine {
    TPoint From, To;
    bool FromOk, ToOk;
  };
  // Per entry of the sizes, per point.
  std::vector<std::vector<TPointPixels>> Pixels;
  // The indexes of each line's points; -1 for a line drawn by itself.
  std::vector<std::pair<int32_t, int32_t>> LineEnds;
  TLine LineAt(size_t Entry, size_t Line) const
  {
    const auto [from, to] = LineEnds[Line];
    if (from < 0)
      return TLine{};
    const TPointPixels &a = Pixels[Entry][size_t(from)], &b = Pixels[Entry][size_t(to)];
    return TLine{a.At, b.At, a.Ok(), b.Ok()};
  }
  // The rows of each kept name, from where it is written.
  std::vector<std::pair<int16_t, int16_t>> NameRows;
  std::vector<QString> NameTexts;
  std::vector<const TModelPoint *> Points;
  std::vector<const TModelElement *> Elements;
  // Per band and entry of the sizes, the lines and points that may draw in its rows.
  std::vector<std::vector<std::vector<uint32_t>>> LineItems, PointItems;
  // Lines: 1 drawn from the pixels, 0 by the element itself; both: 2 when selected too.
  std::vector<uint8_t> LineHow, PointHow;
  std::vector<const TCanvas::TKeptText *> Names;
  // Whether a point's name is the text the gather before found Names for.
  std::vector<uint8_t> NameSame;
  // The canvas whose kept texts Names points into, and its generation then.
  const TCanvas *KeptOwner = nullptr;
  uint32_t KeptGeneration = 0;
  bool NamesKept() const { return KeptOwner && KeptOwner->KeptGeneration() == KeptGeneration; }
};

namespace {
// Elements and their points lie all over the heap and painting reads a little of each: the
// processor is asked for what painting reads of them (PrefetchForPaint) some elements ahead, the
// objects first, then the positions they point to.
constexpr int PaintAhead = 8;
// Points and lines times sizes below which a repaint stays on one thread: a few thousand already
// take a millisecond or more, against tens of microseconds to wake the workers.
constexpr size_t ThreadedPaintWork = 4000;
// Asks for connected element I + 2 * PaintAhead of the list, and for the points of element
// I + PaintAhead, which AlsoFor may ask more of.
template <class F> void PrefetchConnected(const TModelElementList &List, int I, F AlsoFor)
{
  const int count = List.GetCount();
  if (I + 2 * PaintAhead < count)
    static_cast<const TConnectPointElement *>(List.GetElement(I + 2 * PaintAhead))->PrefetchForPaint();
  if (I + PaintAhead < count) {
    const auto *c = static_cast<const TConnectPointElement *>(List.GetElement(I + PaintAhead));
    for (const TModelPoint *p : {c->GetFirstPoint(), c->GetSecondPoint()})
      if (p) {
        p->PrefetchForPaint();
        AlsoFor(p);
      }
  }
}

// One share-out of work in parts: what runs a part (a plain function and its context), and how far
// the handing out and the running have got. It lives on the stack of the thread that shares the
// work out, which takes parts as well and leaves only once every part has finished and no worker
// holds the record any longer, so a part costs no allocation.
struct TPartsJob {
  void (*Run)(void *Context, int Part) = nullptr;
  void *Context = nullptr;
  int Parts = 0;
  // Guarded by the workers' mutex: the next part to hand out, the parts running, the next record
  // waiting in the queue, and the first failure of a part.
  int Next = 0;
  int Running = 0;
  TPartsJob *Later = nullptr;
  std::exception_ptr Failure;
};

// The threads of banded repaints, kept for the program's life. Work goes to them through a
// mutex and condition variables of the standard library, which a thread checker follows, so
// what a repaint made ready before it handed its bands out is seen as ready by the workers.
// Waiting jobs form a queue through their own records; each worker takes the next part of the
// first job until none is left to hand out.
class TPaintWorkers {
public:
  TPaintWorkers()
  {
    const int count = std::clamp(QThread::idealThreadCount() - 1, 1, 7);
    for (int i = 0; i < count; ++i)
      FThreads.emplace_back([this] { Serve(); });
  }
  ~TPaintWorkers()
  {
    {
      const std::lock_guard lock(FMutex);
      FStopping = true;
    }
    FWake.notify_all();
    for (std::thread &t : FThreads)
      t.join();
  }
  int MaxThreadCount() const { return int(FThreads.size()); }

  // Every part of Job, on the workers and on this thread alike; returns once all have finished,
  // with the first failure of a part thrown here.
  void Run(TPartsJob &Job)
  {
    {
      const std::lock_guard lock(FMutex);
      (FLast ? FLast->Later : FFirst) = &Job;
      FLast = &Job;
    }
    FWake.notify_all();
    std::unique_lock lock(FMutex);
    while (Job.Next < Job.Parts)
      RunPart(Job, lock);
    FDone.wait(lock, [&Job] { return Job.Running == 0; });
    if (Job.Failure)
      std::rethrow_exception(Job.Failure);
  }

private:
  void Serve()
  {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return FStopping || FFirst; });
      if (!FFirst)
        return;
      RunPart(*FFirst, lock);
    }
  }
  // Takes the next part of Job and runs it with the mutex let go; a job with no part left to hand
  // out leaves the queue.
  void RunPart(TPartsJob &Job, std::unique_lock<std::mutex> &Lock)
  {
    const int part = Job.Next++;
    ++Job.Running;
    if (Job.Next == Job.Parts)
      Dequeue(Job);
    Lock.unlock();
    std::exception_ptr failure;
    try {
      Job.Run(Job.Context, part);
    } catch (...) {
      failure = std::current_exception();
    }
    Lock.lock();
    if (failure && !Job.Failure)
      Job.Failure = std::move(failure);
    // The last access to the record by a worker: its owner may leave once told.
    if (--Job.Running == 0 && Job.Next == Job.Parts)
      FDone.notify_all();
  }
  void Dequeue(TPartsJob &Job)
  {
    TPartsJob **link = &FFirst, *before = nullptr;
    while (*link && *link != &Job) {
      before = *link;
      link = &(*link)->Later;
    }
    if (!*link)
      return;
    *link = Job.Later;
    if (FLast == &Job)
      FLast = before;
    Job.Later = nullptr;
  }

  std::mutex FMutex;
  std::condition_variable FWake, FDone;
  TPartsJob *FFirst = nullptr, *FLast = nullptr;
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};

TPaintWorkers &PaintWorkers()
{
  static TPaintWorkers workers;
  return workers;
}

// Body(From, To) over [0, Count) in Parts ranges, on this thread and the workers; an exception of
// any comes out here once all are done.
template <class F> void RunInParts(int Parts, int Count, F Body)
{
  Parts = std::clamp(Parts, 1, std::max(Count, 1));
  if (Parts == 1) {
    Body(0, Count);
    return;
  }
  struct TContext {
    F &Body;
    int Parts, Count;
  } context{Body, Parts, Count};
  TPartsJob job;
  job.Run = [](void *Context, int Part) {
    const auto &c = *static_cast<TContext *>(Context);
    c.Body(int(int64_t(c.Count) * Part / c.Parts), int(int64_t(c.Count) * (Part + 1) / c.Parts));
  };
  job.Context = &context;
  job.Parts = Parts;
  PaintWorkers().Run(job);
}

void UseNameFont(TFont *Font)
{
  Font->SetName(QStringLiteral("Arial"));
  Font->SetStyle({});
  Font->SetSize(8);
}

constexpr TRect WholePlane{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Stands for the kept text of a name that lies off the canvas at every size of a repaint: it
// covers no pixel. A plan has far more names than show, and each kept text costs its drawing
// and its coverage; names off the canvas are made once they come into view.
const TCanvas::TKeptText OffCanvasName = [] {
  TCanvas::TKeptText kept;
  kept.HasCover = true;
  return kept;
}();

bool Meets(const TRect &A, const TRect &B)
{
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TRect Union(const TRect &A, const TRect &B)
{
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom)};
}

// The pixels around the pixels of A and B, Margin wide.
TRect PixelBox(TPoint A, TPoint B, int Margin)
{
  auto grow = [](int64_t V) { return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
  return TRect{grow(int64_t(std::min(A.X, B.X)) - Margin), grow(int64_t(std::min(A.Y, B.Y)) - Margin),
               grow(int64_t(std::max(A.X, B.X)) + Margin + 1),
               grow(int64_t(std::max(A.Y, B.Y)) + Margin + 1)};
}
} // namespace

namespace {
// Selected elements are drawn two pixels wide; a pixel more for the rounding of the ends.
int PaintMargin(const TModelElementList *List)
{
  return std::max(List ? List->GetWidth() : 1, 2) + 2;
}

// The pixels of a point's mark drawn at P, and where its name is written.
bool PointPixels(TExtCanvas &Canvas, TExtPoint2D P, int Margin, TRect &Mark, TPoint &Name)
{
  const Extended r = 2 * Canvas.Scale;
  TPoint a, b;
  if (!Canvas.ToPixel(P.X - r, P.Y - r, a) || !Canvas.ToPixel(P.X + r, P.Y + r, b) ||
      !Canvas.ToPixel(P.X + 4 * Canvas.Scale, P.Y + 4 * Canvas.Scale, Name))
    return false;
  Mark = PixelBox(a, b, Margin);
  return true;
}

TRect Moved(const TRect &R, TPoint By)
{
  auto at = [](int64_t V) { return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
  return TRect{at(int64_t(R.Left) + By.X), at(int64_t(R.Top) + By.Y), at(int64_t(R.Right) + By.X),
               at(int64_t(R.Bottom) + By.Y)};
}
} // namespace

TRect TPlanPainter::PaintedBox(TExtCanvas &Canvas, const TModelElement *Element, int SizeIndex) const
{
  const TDrawParams params;
  const int margin = PaintMargin(ListOfType(Element->GetType()));
  switch (Element->GetType()) {
  case etPoint: {
    const auto *point = static_cast<const TModelPoint *>(Element);
    TRect box, name;
    TPoint at;
    if (!PointPixels(Canvas, params.Map(point->GetPos(SizeIndex)), margin, box, at))
      return WholePlane;
    if (point->GetPointList() && point->GetPointList()->GetShowNames()) {
      UseNameFont(Canvas.Canvas->GetFont());
      if (!Canvas.Canvas->KeptTextBox(at.X, at.Y, point->GetName(), name))
        return WholePlane;
      box = Union(box, name);
    }
    return box;
  }
  case etLine: {
    const auto *line = static_cast<const TConnectPointElement *>(Element);
    TPoint a, b;
    const TExtPoint2D from = params.Map(line->FirstPos(SizeIndex)),
                      to = params.Map(line->SecondPos(SizeIndex));
    if (!Canvas.ToPixel(from.X, from.Y, a) || !Canvas.ToPixel(to.X, to.Y, b))
      return WholePlane;
    return PixelBox(a, b, margin);
  }
  default:
    return WholePlane;
  }
}

TRect TPlanPainter::PaintedBox(TExtCanvas &Canvas, const std::vector<const TModelPoint *> &Points,
                               const std::vector<int> &Sizes, TNameBoxes *Kept) const
{
  const TDrawParams params;
  const int pointMargin = PaintMargin(FLists.Points), lineMargin = PaintMargin(FLists.Lines);
  const bool names = FLists.Points->GetShowNames();
  TNameBoxes scratch;
  TNameBoxes &kept = Kept ? *Kept : scratch;
  if (names) {
    UseNameFont(Canvas.Canvas->GetFont());
    const QString fontKey = Canvas.Canvas->GetFont()->QtFont().key();
    if (kept.FCanvas != Canvas.Canvas || kept.FFontKey != fontKey) {
      kept = TNameBoxes();
      kept.FCanvas = Canvas.Canvas;
      kept.FFontKey = fontKey;
    }
    kept.FNames.resize(Points.size());
    kept.FBoxes.resize(Points.size());
  }
  TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t i = 0; i < Points.size(); ++i) {
    const TModelPoint *point = Points[i];
    // The name's box around where it is written, the same at every size. The first name is
    // measured anew all the same: a canvas that cannot tell, or that tells otherwise than
    // before, is found out.
    const TRect *name = nullptr;
    if (names) {
      const QString &text = point->GetName();
      const bool same = kept.FNames[i].constData() == text.constData();
      if (i == 0 || !same) {
        TRect measured;
        if (!Canvas.Canvas->KeptTextBox(0, 0, text, measured))
          return WholePlane;
        const TRect &known = kept.FBoxes[i];
        if (same && (known.Left != measured.Left || known.Top != measured.Top ||
                     known.Right != measured.Right || known.Bottom != measured.Bottom)) {
          kept.FNames.assign(Points.size(), QString());
          kept.FBoxes.assign(Points.size(), TRect{});
        }
        kept.FNames[i] = text;
        kept.FBoxes[i] = measured;
      }
      name = &kept.FBoxes[i];
    }
    for (const int size : Sizes) {
      TRect mark;
      TPoint at;
      if (!PointPixels(Canvas, params.Map(point->GetPos(size)), pointMargin, mark, at))
        return WholePlane;
      box = Union(box, mark);
      if (name)
        box = Union(box, Moved(*name, at));
    }
  }
  if (box.Right <= box.Left)
    return box;
  // A mark reaches at least a pixel beyond its point each way, then its margin; a line between
  // two points reaches its own margin beyond them.
  const int grow = std::max(0, lineMargin - pointMargin - 1);
  const TRect topLeft = Moved(box, TPoint{-grow, -grow}), bottomRight = Moved(box, TPoint{grow, grow});
  return TRect{topLeft.Left, topLeft.Top, bottomRight.Right, bottomRight.Bottom};
}

int TPlanPainter::PaintSizes(TExtCanvas &Canvas, const std::vector<int> &SizeIndexes, const TPaintLook &Look)
{
  FLook = Look;
  if (!GatherPaint(Canvas, SizeIndexes)) {
    for (int s : SizeIndexes)
      PaintSize(Canvas, s, -1, ppAll, -1);
    return 1;
  }
  const int bands = PaintBandCount(Canvas, SizeIndexes.size());
  if (bands <= 1) {
    for (size_t k = 0; k < SizeIndexes.size(); ++k)
      PaintSize(Canvas, SizeIndexes[k], int(k), ppAll, -1);
    return 1;
  }
  // Each band is a canvas of its own on the same pixels, clipped to its rows; lines and points
  // are drawn band by band from the gathered pixels, while curves and texts, which read the
  // model as they draw, are drawn here between them. Pen, brush and font pass from the one to
  // the other, so every part starts as it would on a canvas painting alone.
  TCanvas *main = Canvas.Canvas;
  qsizetype stride = 0;
  uint32_t *bits = main->DirectBits(stride);
  const int width = main->Width(), height = main->Height();
  // A partial repaint shares out the rows of its clip alone.
  const TRect clip = main->GetClipRect();
  const int top = clip.Top, rowCount = clip.Bottom - clip.Top;
  auto bandTop = [&](int B) { return top + int(int64_t(rowCount) * B / bands); };
  std::vector<QImage> images;
  std::vector<std::unique_ptr<TCanvas>> canvases;
  std::vector<std::unique_ptr<TExtCanvas>> ext;
  images.reserve(size_t(bands));
  for (int b = 0; b < bands; ++b) {
    images.emplace_back(reinterpret_cast<uchar *>(bits), width, height, stride * 4, QImage::Format_RGB32);
    canvases.push_back(std::make_unique<TCanvas>(&images.back()));
    canvases.back()->SetClipRect(TRect{clip.Left, bandTop(b), clip.Right, bandTop(b + 1)});
    ext.push_back(std::make_unique<TExtCanvas>(canvases.back().get()));
    ext.back()->Scale = Canvas.Scale;
    ext.back()->SetOffsetX(Canvas.GetOffsetX());
    ext.back()->SetOffsetY(Canvas.GetOffsetY());
    ext.back()->SetTransform(Canvas.GetTransform());
  }
  auto pass = [](TCanvas &From, TCanvas &To) {
    To.SetPen(*From.GetPen());
    To.SetBrush(*From.GetBrush());
    To.SetFont(*From.GetFont());
    To.SetPenPos(From.GetPenPos());
  };
  // Each band walks only the lines and points that may draw in its rows (the walk still tests
  // each drawing against them).
  TPaintPixels &g = *FPixels;
  g.LineItems.resize(size_t(bands));
  g.PointItems.resize(size_t(bands));
  for (int b = 0; b < bands; ++b) {
    g.LineItems[size_t(b)].resize(SizeIndexes.size());
    g.PointItems[size_t(b)].resize(SizeIndexes.size());
  }
  // The band of each row of the clip, as the clips above cut them.
  std::vector<int> bandOfRow(static_cast<size_t>(rowCount));
  for (int b = 0; b < bands; ++b)
    std::fill(bandOfRow.begin() + (bandTop(b) - top), bandOfRow.begin() + (bandTop(b + 1) - top), b);
  auto bandOf = [&](int64_t Row) { return bandOfRow[size_t(Row - top)]; };
  RunInParts(bands, int(SizeIndexes.size()), [&](int From, int To) {
    for (int k = From; k < To; ++k) {
      auto file = [&](std::vector<std::vector<std::vector<uint32_t>>> &Items, size_t I, int64_t Top,
                      int64_t Bottom) {
        if (Bottom < clip.Top || Top >= clip.Bottom || Bottom < Top)
          return;
        for (int b = bandOf(std::max<int64_t>(Top, clip.Top)),
                 last = bandOf(std::min<int64_t>(Bottom, clip.Bottom - 1));
             b <= last; ++b)
          Items[size_t(b)][size_t(k)].push_back(uint32_t(I));
      };
      for (int b = 0; b < bands; ++b) {
        g.LineItems[size_t(b)][size_t(k)].clear();
        g.PointItems[size_t(b)][size_t(k)].clear();
      }
      for (size_t i = 0; i < g.LineEnds.size(); ++i) {
        const TPaintPixels::TLine l = g.LineAt(size_t(k), i);
        if (l.FromOk && l.ToOk)
          file(g.LineItems, i, int64_t(std::min(l.From.Y, l.To.Y)) - 2,
               int64_t(std::max(l.From.Y, l.To.Y)) + 2);
      }
      const std::vector<TPaintPixels::TPointPixels> &pixels = g.Pixels[size_t(k)];
      for (size_t i = 0; i < pixels.size(); ++i) {
        const TPaintPixels::TPointPixels &m = pixels[i];
        int64_t markTop = INT64_MAX, markBottom = INT64_MIN;
        if (m.MarkOk()) {
          markTop = int64_t(std::min(m.A().Y, m.B().Y)) - 2;
          markBottom = int64_t(std::max(m.A().Y, m.B().Y)) + 2;
        }
        if ((g.PointHow[i] & 1) && m.NameOk() && g.Names[i] && g.Names[i] != &OffCanvasName) {
          markTop = std::min(markTop, int64_t(m.Name().Y) + g.NameRows[i].first);
          markBottom = std::max(markBottom, int64_t(m.Name().Y) + g.NameRows[i].second - 1);
        }
        file(g.PointItems, i, markTop, markBottom);
      }
    }
  });
  std::vector<std::pair<int, int>> queued; // (entry of the sizes, part)
  auto runQueued = [&] {
    if (queued.empty())
      return;
    for (auto &c : canvases)
      pass(*main, *c);
    // One part per band.
    RunInParts(bands, bands, [&](int From, int To) {
      for (int b = From; b < To; ++b)
        for (const auto &[k, part] : queued)
          PaintSize(*ext[size_t(b)], SizeIndexes[size_t(k)], k, part, b);
    });
    pass(*canvases[0], *main);
    queued.clear();
  };
  const bool curves =
      FLists.Polylines->GetCount() + FLists.Beziers->GetCount() + FLists.Splines->GetCount() > 0;
  const bool texts = FLists.Texts->GetCount() > 0;
  for (size_t k = 0; k < SizeIndexes.size(); ++k) {
    queued.emplace_back(int(k), ppLines);
    if (curves) {
      runQueued();
      PaintSize(Canvas, SizeIndexes[k], int(k), ppCurves, -1);
    }
    queued.emplace_back(int(k), ppPoints);
    if (texts) {
      runQueued();
      PaintSize(Canvas, SizeIndexes[k], int(k), ppTexts, -1);
    } else {
      queued.emplace_back(int(k), ppTexts);
    }
  }
  runQueued();
  return bands;
}

int TPlanPainter::PaintBandCount(const TExtCanvas &Canvas, size_t Sizes) const
{
  // Bands draw only what goes straight into the pixels: one- and two-pixel solid pens, names
  // kept as coverage, lines drawn from their pixels.
  TCanvas *canvas = Canvas.Canvas;
  const TPen *pen = canvas->GetPen();
  const TPaintPixels &g = *FPixels;
  if (FBands == 1 || !canvas->Image() || canvas->Image()->format() != QImage::Format_RGB32 ||
      pen->GetMode() != pmCopy || (pen->GetStyle() != psSolid && pen->GetStyle() != psInsideFrame) ||
      FLists.Lines->GetWidth() > 2 || FLists.Points->GetWidth() > 2 || !g.NamesKept())
    return 1;
  for (uint8_t how : g.LineHow)
    if (!(how & 1))
      return 1;
  for (size_t i = 0; i < g.PointHow.size(); ++i)
    if ((g.PointHow[i] & 1) && !g.Names[i])
      return 1;
  const TRect clip = canvas->GetClipRect();
  const int height = clip.Bottom - clip.Top;
  if (height <= 0)
    return 1;
  if (FBands > 1)
    return std::clamp(FBands, 1, std::max(height, 1));
  // A band of fewer rows, or less work, does not pay for the threads.
  const size_t work = (g.LineHow.size() + g.PointHow.size()) * Sizes;
  if (work < ThreadedPaintWork)
    return 1;
  return std::clamp(std::min(PaintWorkers().MaxThreadCount() + 1, height / 64), 1, 8);
}

bool TPlanPainter::GatherPaint(TExtCanvas &Canvas, const std::vector<int> &SizeIndexes)
{
  // A patterned pen carries its phase from line to line, and formulas may move points between
  // the sizes: those paint size by size.
  TCanvas *canvas = Canvas.Canvas;
  if (!canvas || SizeIndexes.empty() || Canvas.GetPen()->MaxBit() != 0)
    return false;
  if (!FPixels)
    FPixels = std::make_unique<TPaintPixels>();
  TPaintPixels &g = *FPixels;
  const size_t sizes = SizeIndexes.size();
  const int lineCount = FLists.Lines->GetCount(), pointCount = FLists.Points->GetCount();
  g.Pixels.resize(sizes);
  for (size_t k = 0; k < sizes; ++k)
    g.Pixels[k].resize(size_t(pointCount));
  g.LineEnds.resize(size_t(lineCount));
  g.LineHow.resize(size_t(lineCount));
  g.PointHow.resize(size_t(pointCount));
  // Names as the last gather found them stay until looked at below.
  g.Names.resize(size_t(pointCount), nullptr);
  g.NameSame.resize(size_t(pointCount));
  g.NameRows.resize(size_t(pointCount));
  g.NameTexts.resize(size_t(pointCount));
  // The elements are taken out of their lists here, which puts the lists in order; from then on
  // the work below only reads, and may share itself out among the workers: the canvas's pixel
  // conversion is made ready first, and each point's positions are cached by the one part that
  // has the point.
  g.Points.resize(size_t(pointCount));
  for (int i = 0; i < pointCount; ++i)
    g.Points[size_t(i)] = FLists.Points->GetPoint(i);
  g.Elements.resize(size_t(lineCount));
  for (int i = 0; i < lineCount; ++i)
    g.Elements[size_t(i)] = FLists.Lines->GetElement(i);
  TPoint origin;
  Canvas.ToPixel(0, 0, origin);
  const bool settled = pointCount == 0 || !FLists.Points->Unsettled(pointCount - 1);
  const size_t work = size_t(lineCount + pointCount) * sizes;
  const int parts = !settled || FBands == 1     ? 1
                    : FBands > 1                ? std::min(FBands, 8)
                    : work >= ThreadedPaintWork ? std::min(PaintWorkers().MaxThreadCount() + 1, 8)
                                                : 1;
  const TDrawParams params;
  UseNameFont(canvas->GetFont());
  const bool turned = canvas->GetFont()->GetOrientation() != 0;
  const Extended r = 2 * Canvas.Scale, n = 4 * Canvas.Scale;
  auto prefetchPositions = [&](const TModelPoint *P) {
    for (int s : SizeIndexes)
      P->PrefetchPos(s);
  };
  // Where a kept name can reach from where it is written: 3 pixels around its advance and the
  // font's height; every character advances at most the font's widest.
  const QFontMetrics nameMetrics(canvas->GetFont()->QtFont());
  const int64_t nameBottom = nameMetrics.height() + 3, widest = std::max(nameMetrics.maxWidth(), 1);
  const int64_t canvasWidth = canvas->Width(), canvasHeight = canvas->Height();
  // A point whose own pixel lies this far beyond an edge has no mark that reaches the canvas:
  // the mark's corners, the pen around them and where the name starts lie a few pixels from it.
  const int64_t far = 16 + int64_t(std::max(FLists.Points->GetWidth(), 2));
  // The mark and the name as TModelPoint::Draw places them, and the point's own pixel, which
  // the lines hanging on it take. Of a point far off the canvas only its own pixel is worked
  // out (a turned name moves the pen even off the canvas): a large plan mostly lies there.
  std::atomic<bool> unfit{false};
  RunInParts(parts, pointCount, [&](int From, int To) {
    for (int i = From; i < To; ++i) {
      if (i + 2 * PaintAhead < To)
        g.Points[size_t(i + 2 * PaintAhead)]->PrefetchForPaint();
      if (i + PaintAhead < To)
        prefetchPositions(g.Points[size_t(i + PaintAhead)]);
      const TModelPoint *p = g.Points[size_t(i)];
      const TModelPointList *list = p->GetPointList();
      // An empty name draws nothing (unless turned, when it moves the pen).
      const bool names = list && list->GetShowNames() && !(p->GetName().isEmpty() && !turned);
      g.PointHow[size_t(i)] = uint8_t((names ? 1 : 0) | (p->GetSelected() ? 2 : 0));
      // The same characters as the last gather's here: the kept text found then, if it holds.
      g.NameSame[size_t(i)] =
          names && !p->GetName().isEmpty() && g.NameTexts[size_t(i)].constData() == p->GetName().constData();
      g.NameTexts[size_t(i)] = names ? p->GetName() : QString();
      const int64_t nameReach = names ? int64_t(p->GetName().size()) * widest + 3 : 0;
      auto farOff = [&](TPoint At) {
        return !turned && (int64_t(At.X) + far + nameReach < 0 || int64_t(At.X) - far >= canvasWidth ||
                           int64_t(At.Y) + far + nameBottom < 0 || int64_t(At.Y) - far >= canvasHeight);
      };
      for (size_t k = 0; k < sizes; ++k) {
        const TExtPoint2D at = params.Map(p->GetPos(SizeIndexes[k]));
        TPoint a{}, b{}, name{}, centre{};
        const bool ok = Canvas.ToPixel(at.X, at.Y, centre);
        const bool near = !ok || !farOff(centre);
        const bool mark =
            near && Canvas.ToPixel(at.X - r, at.Y - r, a) && Canvas.ToPixel(at.X + r, at.Y + r, b);
        const bool named = near && Canvas.ToPixel(at.X + n, at.Y + n, name);
        if (!g.Pixels[k][size_t(i)].Set(ok, centre, mark, a, b, named, name))
          unfit.store(true, std::memory_order_relaxed);
      }
    }
  });
  // Pixels so far apart lie at the edge of what a canvas can hold: those paint size by size.
  // The names found before may not be those of the texts now noted.
  if (unfit.load()) {
    g.KeptOwner = nullptr;
    return false;
  }
  // The kept names belong to the canvas, looked up here alone. Those found by the last gather
  // stand while the canvas keeps them: the first name is looked up all the same, so that a font
  // the canvas no longer keeps them in lets them go first.
  const uint32_t generation = canvas->KeptGeneration();
  bool reuse = g.KeptOwner == canvas && g.KeptGeneration == generation;
  bool first = true;
  auto offCanvas = [&](int I) {
    const int64_t reach = int64_t(g.NameTexts[size_t(I)].size()) * widest + 3;
    for (size_t k = 0; k < sizes; ++k) {
      const TPaintPixels::TPointPixels &m = g.Pixels[k][size_t(I)];
      const TPoint name = m.Name();
      if (m.NameOk() && int64_t(name.X) - 3 < canvasWidth && int64_t(name.Y) - 3 < canvasHeight &&
          int64_t(name.X) + reach > 0 && int64_t(name.Y) + nameBottom > 0)
        return false;
    }
    return true;
  };
  for (int i = 0; i < pointCount; ++i) {
    if (!(g.PointHow[size_t(i)] & 1)) {
      g.Names[size_t(i)] = nullptr;
      continue;
    }
    if (reuse && !first && g.NameSame[size_t(i)] && g.Names[size_t(i)] &&
        g.Names[size_t(i)] != &OffCanvasName)
      continue;
    if (!first && offCanvas(i)) {
      g.Names[size_t(i)] = &OffCanvasName;
      continue;
    }
    const TCanvas::TKeptText *kept = canvas->KeptTextFor(g.NameTexts[size_t(i)]);
    if (first)
      reuse = reuse && canvas->KeptGeneration() == generation && g.NameSame[size_t(i)] && kept &&
              kept == g.Names[size_t(i)];
    first = false;
    g.Names[size_t(i)] = kept;
    if (kept)
      g.NameRows[size_t(i)] = {kept->Top, kept->Bottom};
  }
  // Kept texts let go of on the way are looked up again by name.
  if (canvas->KeptGeneration() != generation)
    for (const TCanvas::TKeptText *&kept : g.Names)
      if (kept != &OffCanvasName)
        kept = nullptr;
  g.KeptOwner = canvas;
  g.KeptGeneration = canvas->KeptGeneration();
  // A line's ends are its points' pixels. A line with an end that is not a point of this plan
  // is drawn by itself.
  auto indexOf = [&](const TModelPoint *P) {
    if (!P || P->GetPointList() != FLists.Points)
      return -1;
    const int index = P->GetIndex();
    return index >= 0 && index < pointCount && g.Points[size_t(index)] == P ? index : -1;
  };
  RunInParts(parts, lineCount, [&](int From, int To) {
    for (int i = From; i < To; ++i) {
      if (i + PaintAhead < To) {
        static_cast<const TConnectPointElement *>(g.Elements[size_t(i + PaintAhead)])->PrefetchForPaint();
        const auto *c = static_cast<const TConnectPointElement *>(g.Elements[size_t(i + PaintAhead / 2)]);
        for (const TModelPoint *p : {c->GetFirstPoint(), c->GetSecondPoint()})
          if (p)
            p->PrefetchForPaint();
      }
      const TModelElement *e = g.Elements[size_t(i)];
      const auto *line = typeid(*e) == typeid(TModelLine) ? static_cast<const TModelLine *>(e) : nullptr;
      const int from = line ? indexOf(line->GetFirstPoint()) : -1;
      const int to = line ? indexOf(line->GetSecondPoint()) : -1;
      const bool plain = from >= 0 && to >= 0;
      g.LineHow[size_t(i)] = uint8_t((plain ? 1 : 0) | (e->GetSelected() ? 2 : 0));
      g.LineEnds[size_t(i)] = plain ? std::pair{from, to} : std::pair{-1, -1};
    }
  });
  return true;
}

void TPlanPainter::PaintSize(TExtCanvas &Canvas, int SizeIndex, int Gathered, int Parts, int Band)
{
  TCanvas *canvas = Canvas.Canvas;
  TPen *pen = canvas->GetPen();
  const TColor selectedColor = FLook.SelectedColor;
  auto setPen = [&](TColor Color, int Width) {
    if (!FLook.KeepCallerColours) {
      pen->SetColor(Color);
      pen->SetWidth(Width);
    }
  };
  if (Parts & ppLines) {
    setPen(clBlack, 1);
    canvas->GetBrush()->SetStyle(bsSolid);
  }
  const TDrawParams params;
  const TModelElement *activeCurve = FLook.ActiveCurve;
  // Within a clip rectangle (a repaint of what changed) points and lines wholly outside it are
  // left out.
  const TRect clip = canvas->GetClipRect();
  const bool culling =
      clip.Left > 0 || clip.Top > 0 || clip.Right < canvas->Width() || clip.Bottom < canvas->Height();
  // Whether a point's mark or name meets the clip; the name's box is looked up only when its
  // place alone does not tell.
  const bool showNames = FLists.Points->GetShowNames();
  int nameBottom = 0;
  auto pointMeets = [&](const TModelPoint *Point) {
    const TExtPoint2D at = params.Map(Point->GetPos(SizeIndex));
    const Extended r = 2 * Canvas.Scale;
    TPoint a, b, name;
    if (!Canvas.ToPixel(at.X - r, at.Y - r, a) || !Canvas.ToPixel(at.X + r, at.Y + r, b) ||
        Meets(PixelBox(a, b, std::max(FLists.Points->GetWidth(), 2) + 2), clip))
      return true;
    if (!showNames)
      return false;
    if (!Canvas.ToPixel(at.X + 4 * Canvas.Scale, at.Y + 4 * Canvas.Scale, name))
      return true;
    // A kept name reaches 3 pixels left of and above where it is written, and its rows end
    // 3 pixels below the font's height.
    if (int64_t(name.X) - 3 >= clip.Right || int64_t(name.Y) - 3 >= clip.Bottom ||
        int64_t(name.Y) + nameBottom <= clip.Top)
      return false;
    TRect box;
    return !canvas->KeptTextBox(name.X, name.Y, Point->GetName(), box) || Meets(box, clip);
  };
  constexpr int Ahead = PaintAhead;
  const TPaintPixels *gathered = Gathered >= 0 ? FPixels.get() : nullptr;
  // Gathered work wholly above or below the clip's rows is left out (a band sees every item).
  const TRect rows = gathered ? canvas->GetClipRect() : TRect{};
  auto missesRows = [&](int64_t Top, int64_t Bottom) { return Bottom < rows.Top || Top >= rows.Bottom; };
  if (gathered && (Parts & ppLines)) {
    const size_t lineCount = gathered->LineEnds.size();
    // The pen is set for what is drawn, and at the end as the last line leaves it.
    const TColor lineColor = FLists.Lines->GetColor();
    const int lineWidth = FLists.Lines->GetWidth();
    auto linePen = [&](size_t I) {
      const bool selected = gathered->LineHow[I] & 2;
      setPen(selected ? selectedColor : lineColor, selected ? 2 : lineWidth);
    };
    // A band walks its own lines, then leaves the pen where the last line would.
    const std::vector<uint32_t> *items =
        Band >= 0 ? &gathered->LineItems[size_t(Band)][size_t(Gathered)] : nullptr;
    const size_t walked = items ? items->size() : lineCount;
    for (size_t j = 0; j < walked; ++j) {
      const size_t i = items ? (*items)[j] : j;
      if (!(gathered->LineHow[i] & 1)) {
        linePen(i);
        FLists.Lines->GetElement(int(i))->Draw(Canvas, params, SizeIndex);
        continue;
      }
      // As the extended canvas moves and draws: a point without a pixel breaks the line.
      const TPaintPixels::TLine l = gathered->LineAt(size_t(Gathered), i);
      if (l.FromOk && l.ToOk) {
        // A line of rows wholly above or below the clip (two-pixel pens reach a row further)
        // only moves the pen.
        if (missesRows(int64_t(std::min(l.From.Y, l.To.Y)) - 2, int64_t(std::max(l.From.Y, l.To.Y)) + 2)) {
          canvas->MoveTo(l.To.X, l.To.Y);
          continue;
        }
        linePen(i);
        canvas->MoveTo(l.From.X, l.From.Y);
        canvas->LineTo(l.To.X, l.To.Y);
      } else if (l.FromOk || l.ToOk) {
        const TPoint at = l.ToOk ? l.To : l.From;
        canvas->MoveTo(at.X, at.Y);
      }
    }
    if (lineCount > 0)
      linePen(lineCount - 1);
    for (size_t i = lineCount; items && i-- > 0;)
      if (const TPaintPixels::TLine l = gathered->LineAt(size_t(Gathered), i); l.ToOk || l.FromOk) {
        const TPoint at = l.ToOk ? l.To : l.From;
        canvas->MoveTo(at.X, at.Y);
        break;
      }
  }
  for (int type : {etLine, etPolyline, etBezier, etSpline}) {
    if (type == etLine ? gathered || !(Parts & ppLines) : !(Parts & ppCurves))
      continue;
    const TModelElementList *list = ListOfType(type);
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
      PrefetchConnected(*list, i, [&](const TModelPoint *P) { P->PrefetchPos(SizeIndex); });
      TModelElement *e = list->GetElement(i);
      if (culling && type == etLine && !Meets(PaintedBox(Canvas, e, SizeIndex), clip))
        continue;
      if (type == etBezier) {
        // Only the first selected curve shows its handles.
        static_cast<TModelCurve *>(e)->SetActive(e == activeCurve && !FLook.KeepCallerColours);
        setPen(e->GetSelected() ? clRed : list->GetColor(), e->GetSelected() ? 2 : list->GetWidth());
      } else {
        setPen(e->GetSelected() ? selectedColor : list->GetColor(), e->GetSelected() ? 2 : list->GetWidth());
      }
      e->Draw(Canvas, params, SizeIndex);
    }
  }
  if (Parts & ppPoints) {
    TFont *font = canvas->GetFont();
    UseNameFont(font);
    if (culling && showNames && !gathered)
      nameBottom = canvas->TextHeight(QString()) + 3;
    canvas->GetBrush()->SetStyle(bsClear);
    const int pointCount = FLists.Points->GetCount();
    if (gathered) {
      const std::vector<TPaintPixels::TPointPixels> &marks = gathered->Pixels[size_t(Gathered)];
      const bool namesKept = gathered->NamesKept();
      // The rows of a kept name that is drawn, else nothing.
      auto keptNameAt = [&](int I) -> const TCanvas::TKeptText * {
        const TCanvas::TKeptText *kept = gathered->Names[size_t(I)];
        const TPaintPixels::TPointPixels &m = marks[size_t(I)];
        if (!kept || !namesKept || !(gathered->PointHow[size_t(I)] & 1) || !m.NameOk())
          return nullptr;
        const auto [top, bottom] = gathered->NameRows[size_t(I)];
        const int64_t nameY = m.Name().Y;
        return missesRows(nameY + top, nameY + bottom - 1) ? nullptr : kept;
      };
      // Pen and font are set for what is drawn, and at the end as the last point leaves them.
      const TColor pointColor = FLists.Points->GetColor();
      const int pointWidth = FLists.Points->GetWidth();
      auto pointStyle = [&](int I) {
        const bool selected = gathered->PointHow[size_t(I)] & 2;
        if (!FLook.KeepCallerColours)
          font->SetColor(selected ? selectedColor : clBlue);
        setPen(selected ? selectedColor : pointColor, selected ? 2 : pointWidth);
      };
      // A band walks its own points. Names lie all over the heap: each is asked for some points
      // ahead, then what it reads.
      const std::vector<uint32_t> *items =
          Band >= 0 ? &gathered->PointItems[size_t(Band)][size_t(Gathered)] : nullptr;
      const int walked = items ? int(items->size()) : pointCount;
      auto pointAt = [&](int J) { return items ? int((*items)[size_t(J)]) : J; };
      for (int j = 0; j < walked; ++j) {
        const int i = pointAt(j);
        if (j + 8 < walked)
          if (const TCanvas::TKeptText *kept = keptNameAt(pointAt(j + 8)))
            __builtin_prefetch(kept);
        if (j + 4 < walked)
          if (const TCanvas::TKeptText *kept = keptNameAt(pointAt(j + 4)))
            TCanvas::PrefetchKept(*kept);
        const TPaintPixels::TPointPixels &m = marks[size_t(i)];
        const TPoint a = m.A(), b = m.B(), name = m.Name();
        const bool mark =
            m.MarkOk() && !missesRows(int64_t(std::min(a.Y, b.Y)) - 2, int64_t(std::max(a.Y, b.Y)) + 2);
        const bool named = (gathered->PointHow[size_t(i)] & 1) && m.NameOk();
        const bool kept = named && gathered->Names[size_t(i)] && namesKept;
        const TCanvas::TKeptText *drawn = kept ? keptNameAt(i) : nullptr;
        if (!mark && !drawn && !(named && !kept))
          continue;
        pointStyle(i);
        if (mark)
          canvas->Ellipse(a.X, a.Y, b.X, b.Y);
        if (drawn)
          canvas->TextOutKept(name.X, name.Y, *drawn);
        else if (named && !kept)
          canvas->TextOutKept(name.X, name.Y, FLists.Points->GetPoint(i)->GetName());
      }
      if (pointCount > 0)
        pointStyle(pointCount - 1);
    }
    for (int i = 0; i < pointCount && !gathered; ++i) {
      if (i + 2 * Ahead < pointCount)
        FLists.Points->GetPoint(i + 2 * Ahead)->PrefetchForPaint();
      if (i + Ahead < pointCount)
        static_cast<const TModelPoint *>(FLists.Points->GetElement(i + Ahead))->PrefetchPos(SizeIndex);
      TModelPoint *p = FLists.Points->GetPoint(i);
      if (culling && !pointMeets(p))
        continue;
      if (!FLook.KeepCallerColours)
        font->SetColor(p->GetSelected() ? selectedColor : clBlue);
      setPen(p->GetSelected() ? selectedColor : FLists.Points->GetColor(),
             p->GetSelected() ? 2 : FLists.Points->GetWidth());
      p->Draw(Canvas, params, SizeIndex);
    }
  }
  if (!(Parts & ppTexts))
    return;
  for (int i = 0; i < FLists.Texts->GetCount(); ++i) {
    TModelElement *t = FLists.Texts->GetElement(i);
    setPen(t->GetSelected() ? selectedColor : FLists.Texts->GetColor(), t->GetSelected() ? 2 : 1);
    t->Draw(Canvas, params, SizeIndex);
  }
  setPen(clBlack, 1);
}

TPlanPainter::TPlanPainter(const TPaintLists &Lists) : FLists(Lists) {}

TPlanPainter::~TPlanPainter() = default;

const TModelElementList *TPlanPainter::ListOfType(int Type) const
{
  switch (Type) {
  case etPoint:
    return FLists.Points;
  case etLine:
    return FLists.Lines;
  case etPolyline:
    return FLists.Polylines;
  case etBezier:
    return FLists.Beziers;
  case etSpline:
    return FLists.Splines;
  case etText:
    return FLists.Texts;
  default:
    return nullptr;
  }
}

void TPlanPainter::Paint(TExtCanvas &Canvas, int SizeIndex, const TPaintLook &Look)
{
  FLook = Look;
  PaintSize(Canvas, SizeIndex, -1, ppAll, -1);
}
