// The canvas's text: texts drawn through QPainter, and the kept texts whose glyph coverage is made
// once and then blended straight into 32-bit images, row by row (see Canvas.h for why).
#include "Canvas.h"

#include "CanvasClamp.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

// Each channel (c * a + d * (256 - a)) >> 8 never leaves 16 bits: four pixels at a time in 16-bit
// lanes, the rest one by one, with the same result either way.
using CanvasDetail::Clamp;

namespace {
// Drawing kept text blends many short rows: inlined there, so the colour is set up once a text.
[[gnu::always_inline]] inline void BlendRow(uint32_t *__restrict D, const uint8_t *__restrict Alpha,
                                            int64_t Count, uint32_t C)
{
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int(C)), zero);
  const __m128i full = _mm_set1_epi16(256), opaque = _mm_set1_epi32(int(0xFF000000u));
  auto blend2 = [&](__m128i Dest, __m128i A) {
    // A holds the two pixels' coverage, each in four lanes.
    const __m128i mixed =
        _mm_add_epi16(_mm_mullo_epi16(colour, A), _mm_mullo_epi16(Dest, _mm_sub_epi16(full, A)));
    return _mm_srli_epi16(mixed, 8);
  };
  for (; i + 4 <= Count; i += 4) {
    uint32_t cover;
    std::memcpy(&cover, Alpha + i, 4);
    __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(cover)), zero);
    a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
    const __m128i a2 = _mm_unpacklo_epi16(a, a);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(D + i));
    const __m128i lo = blend2(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(a2, a2));
    const __m128i hi = blend2(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(a2, a2));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(D + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#endif
  const uint32_t crb = C & 0xFF00FFu, cg = C & 0x00FF00u;
  for (; i < Count; ++i) {
    const uint32_t alpha = Alpha[i], a = alpha + (alpha >> 7), b = 256 - a, d = D[i];
    const uint32_t rb = ((crb * a + (d & 0xFF00FFu) * b) >> 8) & 0xFF00FFu;
    const uint32_t g = ((cg * a + (d & 0x00FF00u) * b) >> 8) & 0x00FF00u;
    D[i] = 0xFF000000u | rb | g;
  }
}

#if defined(__x86_64__)
// Four pixels with their coverage, each in four lanes, blended into 16-bit channels.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Blend4Avx2(__m256i Colour, __m128i Dest,
                                                                      __m128i Cover)
{
  __m256i a = _mm256_cvtepu8_epi16(Cover);
  a = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
  const __m256i d = _mm256_cvtepu8_epi16(Dest);
  const __m256i b = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(Colour, a), _mm256_mullo_epi16(d, b)), 8);
}

// The same, eight pixels at a time on processors that have AVX2.
[[gnu::target("avx2")]] void BlendRowAvx2(uint32_t *__restrict D, const uint8_t *__restrict Alpha,
                                          int64_t Count, uint32_t C)
{
  const __m256i colour = _mm256_cvtepu8_epi16(_mm_set1_epi32(int(C)));
  const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
  // Four pixels' coverage, each in its four lanes.
  const __m128i spreadLow = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  const __m128i spreadHigh = _mm_setr_epi8(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  int64_t i = 0;
  for (; i + 8 <= Count; i += 8) {
    const __m128i cover = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(Alpha + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(D + i));
    const __m256i low = Blend4Avx2(colour, _mm256_castsi256_si128(d), _mm_shuffle_epi8(cover, spreadLow));
    const __m256i high =
        Blend4Avx2(colour, _mm256_extracti128_si256(d, 1), _mm_shuffle_epi8(cover, spreadHigh));
    // Packing works within each half: the quarters come back in order 0, 2, 1, 3.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(D + i), _mm256_or_si256(packed, opaque));
  }
  BlendRow(D + i, Alpha + i, Count - i, C);
}

const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif

inline void BlendRowBest(uint32_t *D, const uint8_t *Alpha, int64_t Count, uint32_t C)
{
#if defined(__x86_64__)
  if (HasAvx2) {
    BlendRowAvx2(D, Alpha, Count, C);
    return;
  }
#endif
  BlendRow(D, Alpha, Count, C);
}
} // namespace

void BlendCoverage(uint32_t *D, const uint8_t *Alpha, int64_t Count, uint32_t Colour)
{
  BlendRowBest(D, Alpha, Count, Colour);
}

void TCanvas::TextOut(int X, int Y, const QString &Text)
{
  QPainter *p = PainterFor(false);
  if (p && !Text.isEmpty()) {
    // Text takes its colour from the font; the painter's pen is put back afterwards.
    p->setPen(ColorToQColor(FFont.GetColor()));
    FAppliedPen = 0;
    const QFontMetrics metrics(p->font());
    p->save();
    p->translate(double(Clamp(X)), double(Clamp(Y)));
    if (FFont.GetOrientation() != 0)
      p->rotate(-FFont.GetOrientation() / 10.0);
    p->drawText(QPoint(0, metrics.ascent()), Text);
    p->restore();
  }
  FPenPos = TPoint{int32_t(Clamp(int64_t(X) + TextWidth(Text))), Y};
}

uint32_t TCanvas::NewKeptGeneration()
{
  static std::atomic<uint32_t> last{0};
  return ++last;
}

const TCanvas::TKeptText &TCanvas::KeptText(const QString &Text)
{
  if (FKeptFontVersion != FFont.ShapeVersion()) {
    // Another colour keeps the kept texts (colours change by the thousand with selected points);
    // another face or size may not.
    FKeptFontVersion = FFont.ShapeVersion();
    const QString key = FFont.QtFont().key();
    if (key != FKeptFontKey) {
      FKeptFontKey = key;
      if (!FKeptTexts.empty())
        FKeptGeneration = NewKeptGeneration();
      FKeptTexts.clear();
      FKeptOrder.clear();
      FKeptNext = 0;
    }
  }
  const QChar *key = Text.constData();
  if (FKeptNext < FKeptOrder.size() && FKeptOrder[FKeptNext].first == key) {
    // Thousands of names do not stay in the cache from one repaint to the next: the texts a few
    // calls ahead are asked for now, first the entry, then the coverage it points to.
    constexpr size_t Ahead = 4;
    if (FKeptNext + 2 * Ahead < FKeptOrder.size())
      __builtin_prefetch(FKeptOrder[FKeptNext + 2 * Ahead].second);
    if (FKeptNext + Ahead < FKeptOrder.size())
      PrefetchKept(*FKeptOrder[FKeptNext + Ahead].second);
    return *FKeptOrder[FKeptNext++].second;
  }
  if (!FKeptOrder.empty() && FKeptOrder.front().first == key) {
    FKeptNext = 1;
    return *FKeptOrder.front().second;
  }
  // Out of the last order: found or made, and the order follows.
  auto remember = [this, key](const TKeptText &Kept) -> const TKeptText & {
    if (FKeptNext >= 2 * FKeptTexts.size() + 16)
      FKeptNext = 0;
    if (FKeptNext < FKeptOrder.size())
      FKeptOrder[FKeptNext] = {key, &Kept};
    else
      FKeptOrder.emplace_back(key, &Kept);
    ++FKeptNext;
    return Kept;
  };
  auto kept = FKeptTexts.find(key);
  if (kept != FKeptTexts.end())
    return remember(kept->second);
  // Texts that nothing else holds any more (the names of a model closed, of points renamed or
  // deleted) can never be asked for again: they go whenever the kept texts have doubled.
  if (FKeptTexts.size() >= FKeptSweepAt) {
    const size_t before = FKeptTexts.size();
    std::erase_if(FKeptTexts, [](const auto &Entry) { return Entry.second.Text.isDetached(); });
    if (FKeptTexts.size() != before) {
      FKeptGeneration = NewKeptGeneration();
      FKeptOrder.clear();
      FKeptNext = 0;
    }
    FKeptSweepAt = std::max<size_t>(KeptSweepFirst, 2 * FKeptTexts.size());
  }
  // A bound on what is kept; a model has far fewer names.
  if (FKeptTexts.size() >= 100000) {
    FKeptGeneration = NewKeptGeneration();
    FKeptTexts.clear();
    FKeptOrder.clear();
    FKeptNext = 0;
  }
  TKeptText entry;
  entry.Text = Text;
  // The coverage, drawn as the painter draws TextOut (top-left at the point), with room for
  // glyphs that reach out of their advance.
  const QFont font = FFont.QtFont();
  const QFontMetrics metrics(font);
  constexpr int Margin = 3;
  const int width = metrics.horizontalAdvance(Text) + 2 * Margin, height = metrics.height() + 2 * Margin;
  if (width > 0 && height > 0 && width < 4096 && height < 1024) {
    // Black on white on the same kind of image, so the coverage is what the painter gives there.
    // One image serves every text: what a text draws past its box is never read, and the box is
    // made white again before the next.
    if (!FKeptMask || FKeptMask->width() < width || FKeptMask->height() < height) {
      FKeptMaskPainter.reset();
      FKeptMask = std::make_unique<QImage>(std::max(width, FKeptMask ? FKeptMask->width() : 256),
                                           std::max(height, FKeptMask ? FKeptMask->height() : 32),
                                           QImage::Format_RGB32);
      FKeptMaskPainter = std::make_unique<QPainter>(FKeptMask.get());
      FKeptMaskPainter->setPen(Qt::black);
    }
    QPainter &p = *FKeptMaskPainter;
    p.fillRect(QRect(0, 0, width, height), Qt::white);
    p.setFont(font);
    p.drawText(QPoint(Margin, Margin + metrics.ascent()), Text);
    const QImage &mask = *FKeptMask;
    // The rows' runs first, then their coverage in one block.
    struct TRow {
      int Y, First, Last;
    };
    std::vector<TRow> rows;
    rows.reserve(size_t(height));
    size_t cells = 0;
    for (int y = 0; y < height; ++y) {
      const auto *row = reinterpret_cast<const uint32_t *>(mask.constScanLine(y));
      // Coverage too faint to see is left out: a row runs from its first to its last pixel
      // kept, with coverage 0 (which leaves an opaque pixel as it is) for the faint ones between.
      auto cover = [&](int X) {
        const int c = 255 - qGreen(row[X]);
        return c > 12 ? c : 0;
      };
      int first = 0, last = width - 1;
      while (first < width && cover(first) == 0)
        ++first;
      while (last > first && cover(last) == 0)
        --last;
      if (first >= width)
        continue;
      // Rows blend four pixels at a time: a row is widened with coverage 0 (which leaves an
      // opaque pixel as it is) to a multiple of four, inside the text's box.
      while ((last - first + 1) % 4 != 0 && last + 1 < width)
        ++last;
      while ((last - first + 1) % 4 != 0 && first > 0)
        --first;
      rows.push_back({y, first, last});
      cells += size_t(last - first + 1);
    }
    entry.Runs.reserve(rows.size());
    entry.Alpha.reserve(cells);
    for (const TRow &r : rows) {
      const auto *row = reinterpret_cast<const uint32_t *>(mask.constScanLine(r.Y));
      entry.Runs.push_back({int16_t(r.First - Margin), int16_t(r.Y - Margin), uint16_t(r.Last - r.First + 1),
                            uint32_t(entry.Alpha.size())});
      for (int x = r.First; x <= r.Last; ++x) {
        const int c = 255 - qGreen(row[x]);
        entry.Alpha.push_back(uint8_t(c > 12 ? c : 0));
      }
    }
    entry.Left = int16_t(-Margin);
    entry.Top = int16_t(-Margin);
    entry.Right = int16_t(width - Margin);
    entry.Bottom = int16_t(height - Margin);
    entry.HasCover = true;
  }
  return remember(FKeptTexts.emplace(key, std::move(entry)).first->second);
}

void TCanvas::DirectText(int X, int Y, const TKeptText &Kept)
{
  const TRect box = DirectBox();
  const uint32_t c = ColorToPixel(FFont.GetColor());
  auto blendRow = [c](uint32_t *D, const uint8_t *Alpha, int64_t Count) { BlendRowBest(D, Alpha, Count, c); };
  const int64_t x0 = int64_t(X), y0 = int64_t(Y);
  const uint8_t *alpha = Kept.Alpha.data();
  if (x0 + Kept.Left >= box.Left && x0 + Kept.Right <= box.Right && y0 + Kept.Top >= box.Top &&
      y0 + Kept.Bottom <= box.Bottom) {
    uint32_t *origin = FBits + y0 * FStride + x0;
    for (const TKeptText::TRun &r : Kept.Runs)
      blendRow(origin + int64_t(r.DY) * FStride + r.DX, alpha + r.First, r.Length);
    return;
  }
  for (const TKeptText::TRun &r : Kept.Runs) {
    const int64_t y = y0 + r.DY;
    if (y < box.Top || y >= box.Bottom)
      continue;
    const int64_t from = std::max<int64_t>(x0 + r.DX, box.Left),
                  to = std::min<int64_t>(x0 + r.DX + r.Length, box.Right);
    if (from < to)
      blendRow(FBits + y * FStride + from, alpha + r.First + (from - x0 - r.DX), to - from);
  }
}

void TCanvas::TextOutKept(int X, int Y, const QString &Text)
{
  if (FFont.GetOrientation() != 0) {
    TextOut(X, Y, Text);
    return;
  }
  if (Text.isEmpty())
    return;
  // Straight into an image of opaque pixels: no painter and no layout per call.
  if (FImage && FImage->format() == QImage::Format_RGB32 && BeginDirect()) {
    const TKeptText &kept = KeptText(Text);
    if (kept.HasCover) {
      DirectText(X, Y, kept);
      return;
    }
  }
  QPainter *p = FPainter ? FPainter.get() : Painter();
  if (!p)
    return;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (FAppliedFont != FFont.Version()) {
    p->setFont(FFont.QtFont());
    FAppliedFont = FFont.Version();
  }
  if (FAppliedPen != TextPen || FTextPenColor != FFont.GetColor()) {
    p->setPen(ColorToQColor(FFont.GetColor()));
    FAppliedPen = TextPen;
    FTextPenColor = FFont.GetColor();
  }
  const TKeptText &kept = KeptText(Text);
  // Laid out when the painter first draws it, in the font it draws with, which is the kept one.
  if (!kept.Layout) {
    kept.Layout.emplace(kept.Text);
    kept.Layout->setTextFormat(Qt::PlainText);
  }
  p->drawStaticText(QPointF(Clamp(X), Clamp(Y)), *kept.Layout);
}

const TCanvas::TKeptText *TCanvas::KeptTextFor(const QString &Text)
{
  if (FFont.GetOrientation() != 0 || Text.isEmpty() || !FImage || FImage->format() != QImage::Format_RGB32 ||
      !BeginDirect())
    return nullptr;
  const TKeptText &kept = KeptText(Text);
  return kept.HasCover ? &kept : nullptr;
}

void TCanvas::TextOutKept(int X, int Y, const TKeptText &Kept)
{
  if (Kept.HasCover && FImage && FImage->format() == QImage::Format_RGB32 && BeginDirect())
    DirectText(X, Y, Kept);
  else
    TextOutKept(X, Y, Kept.Text);
}

bool TCanvas::KeptTextBox(int X, int Y, const QString &Text, TRect &Box)
{
  if (Text.isEmpty()) {
    Box = TRect{X, Y, X, Y};
    return true;
  }
  if (FFont.GetOrientation() != 0 || !FImage || FImage->format() != QImage::Format_RGB32)
    return false;
  // Looked up aside from the order of the repaint, which it would otherwise disturb.
  const auto found =
      FKeptFontVersion == FFont.ShapeVersion() ? FKeptTexts.find(Text.constData()) : FKeptTexts.end();
  const TKeptText &kept = found != FKeptTexts.end() ? found->second : KeptText(Text);
  if (!kept.HasCover)
    return false;
  Box = TRect{int32_t(Clamp(int64_t(X) + kept.Left)), int32_t(Clamp(int64_t(Y) + kept.Top)),
              int32_t(Clamp(int64_t(X) + kept.Right)), int32_t(Clamp(int64_t(Y) + kept.Bottom))};
  return true;
}

int TCanvas::TextWidth(const QString &Text)
{
  return QFontMetrics(FFont.QtFont()).horizontalAdvance(Text);
}

int TCanvas::TextHeight(const QString &Text)
{
  Q_UNUSED(Text);
  return QFontMetrics(FFont.QtFont()).height();
}
