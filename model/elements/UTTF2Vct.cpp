// Glyph outlines through FreeType, fonts found through fontconfig. One process-wide cache holds
// the opened faces (by the font name the model asks for) and the stroke collections made from
// them (by character and precision), so laying out a text again costs a lookup per character.
#include "UTTF2Vct.h"

#include "platform/core/Cp1251.h"
#include "platform/core/Exception.h"
#include "platform/core/Rounding.h"

#include <QHash>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <mutex>
#include <unordered_map>

// ---- TStrokeCollection ----

const TStrokeRecord &TStrokeCollection::GetPoint(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  // The cast to size_t happens only after the range check has passed, so a negative Index never
  // turns into a huge unsigned position.
  return FItems[size_t(Index)];
}

// A contour that rounded down to nothing adds no records but still uses up its stroke number, so a
// stroke inside 0..GetStrokeCount() - 1 can still give -1 here.
int TStrokeCollection::GetStrokeStart(int Stroke) const
{
  if (Stroke < 0 || Stroke >= GetStrokeCount())
    return -1;
  // A linear scan for the first record of the stroke; the walker adds records contour by contour
  // with rising stroke numbers, so that first match starts the stroke's run.
  const auto it = std::find_if(FItems.begin(), FItems.end(),
                               [Stroke](const TStrokeRecord &R) { return R.Stroke == Stroke; });
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

int TStrokeCollection::GetStrokePointCount(int Stroke) const
{
  if (Stroke < 0 || Stroke >= GetStrokeCount())
    return -1;
  // Counts matching records anywhere in the list; a stroke number skipped by an empty contour
  // gives 0, not -1.
  return int(std::count_if(FItems.begin(), FItems.end(),
                           [Stroke](const TStrokeRecord &R) { return R.Stroke == Stroke; }));
}

// Only P1 widens the bounds. For walker-made collections each contour is closed back to its start,
// so every P2 is also some record's P1. Example: first P1 (10, 20) gives 10,20,10,20; a later P1
// (5, 30) widens that to 5,20,10,30.
void TStrokeCollection::Add(int32_t Stroke, TPoint P1, TPoint P2)
{
  if (FItems.empty()) {
    FBounds = TRect{P1.X, P1.Y, P1.X, P1.Y};
  } else {
    FBounds.Left = std::min(FBounds.Left, P1.X);
    FBounds.Top = std::min(FBounds.Top, P1.Y);
    FBounds.Right = std::max(FBounds.Right, P1.X);
    FBounds.Bottom = std::max(FBounds.Bottom, P1.Y);
  }
  FItems.push_back({Stroke, P1, P2});
}

// ---- Fonts and the cache ----

namespace {

// The face is sized to 1024 pixels per em, so FreeType's 26.6 coordinates come out at 64 steps per
// glyph unit.
constexpr int EmUnits = 1024;

// The common fonts of the platform the models were made on, and the free fonts with the same
// widths, for machines whose font configuration does not alias them itself.
QString MetricTwin(const QString &Family)
{
  // Trimmed and lowercased, so " ARIAL " and "Arial" find the same twin; any other family gives an
  // empty string.
  const QString f = Family.trimmed().toLower();
  if (f == QLatin1String("arial") || f == QLatin1String("helvetica"))
    return QStringLiteral("Liberation Sans");
  if (f == QLatin1String("times new roman") || f == QLatin1String("times"))
    return QStringLiteral("Liberation Serif");
  if (f == QLatin1String("courier new") || f == QLatin1String("courier"))
    return QStringLiteral("Liberation Mono");
  return QString();
}

struct TFontFile {
  QString Path;
  int Index = 0;
  QString Family;
};

TFontFile MatchFont(const QString &Family)
{
  TFontFile result;
  FcPattern *pattern = FcPatternCreate();
  if (!pattern)
    return result;
  const QByteArray name = Family.toUtf8();
  // FC_SCALABLE asks fontconfig for outline fonts, since bitmap faces are turned away later when
  // the face is sized.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The two substitution calls fill in configured aliases and defaults, which fontconfig expects
  // to be done before FcFontMatch. Without them the match can miss the aliases.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult status = FcResultNoMatch;
  if (FcPattern *match = FcFontMatch(nullptr, pattern, &status)) {
    FcChar8 *file = nullptr, *family = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      result.Path = QString::fromUtf8(reinterpret_cast<const char *>(file));
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
      result.Family = QString::fromUtf8(reinterpret_cast<const char *>(family));
    // The face's position inside a file that holds several, passed on to FT_New_Face.
    FcPatternGetInteger(match, FC_INDEX, 0, &result.Index);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return result;
}

// What the font name resolves to: the font itself when installed, else its metric twin, else
// whatever fontconfig offers in its place.
TFontFile ResolveFont(const QString &Family)
{
  TFontFile file = MatchFont(Family);
  // The twin is tried only when fontconfig answered with a family other than the one asked for. If
  // the twin is not installed either, the first answer stays. Example: "Arial" matched to some
  // other family tries "Liberation Sans"; that match is used only if it really is Liberation Sans.
  if (file.Family.compare(Family.trimmed(), Qt::CaseInsensitive) != 0) {
    const QString twin = MetricTwin(Family);
    if (!twin.isEmpty()) {
      TFontFile twinFile = MatchFont(twin);
      if (twinFile.Family.compare(twin, Qt::CaseInsensitive) == 0)
        return twinFile;
    }
  }
  return file;
}

// Walks a FreeType outline into stroke records, rounding to whole glyph units.
class TOutlineWalker {
public:
  TOutlineWalker(TStrokeCollection &Out, int Precision) : FOut(Out), FPrecision(Precision) {}

  // The captureless lambdas convert to the plain function pointers FreeType wants. The walker
  // itself travels as the user pointer. The zeroed shift and delta leave the coordinates as they
  // are.
  bool Walk(FT_Outline &Outline)
  {
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector *To, void *Self) { return Of(Self).MoveTo(*To); };
    funcs.line_to = [](const FT_Vector *To, void *Self) { return Of(Self).LineTo(*To); };
    funcs.conic_to = [](const FT_Vector *C, const FT_Vector *To, void *Self) {
      return Of(Self).ConicTo(*C, *To);
    };
    funcs.cubic_to = [](const FT_Vector *C1, const FT_Vector *C2, const FT_Vector *To, void *Self) {
      return Of(Self).CubicTo(*C1, *C2, *To);
    };
    const bool ok = FT_Outline_Decompose(&Outline, &funcs, this) == 0;
    // Close runs even when decomposition stopped on an error, so the contour walked so far still
    // ends with its closing segment.
    Close();
    return ok;
  }

private:
  struct TReal {
    double X, Y;
  };
  static TOutlineWalker &Of(void *Self) { return *static_cast<TOutlineWalker *>(Self); }
  // 26.6 fixed point at 1024 pixels per em: 64 steps per glyph unit.
  static TReal Units(const FT_Vector &V) { return {double(V.x) / 64, double(V.y) / 64}; }
  static TPoint Rounded(TReal P) { return TPoint{RoundInt(P.X), RoundInt(P.Y)}; }

  void Close()
  {
    // A closing segment is added only when a contour has begun and the pen stands elsewhere;
    // rounding can already bring the end onto the start.
    if (FStroke >= 0 && (FCur.X != FStart.X || FCur.Y != FStart.Y))
      FOut.Add(FStroke, FCur, FStart);
  }
  void To(TReal P)
  {
    const TPoint next = Rounded(P);
    // Segments that round to zero length are dropped, but the exact point is still kept in
    // FCurReal. The next curve therefore starts from the true position, not from the rounded one.
    if (next.X != FCur.X || next.Y != FCur.Y)
      FOut.Add(FStroke, FCur, next);
    FCur = next;
    FCurReal = P;
  }
  int MoveTo(const FT_Vector &V)
  {
    // Closes the previous contour before numbering the new one; FStroke starts at -1, so the first
    // contour is stroke 0.
    Close();
    ++FStroke;
    FCurReal = Units(V);
    FCur = FStart = Rounded(FCurReal);
    return 0;
  }
  int LineTo(const FT_Vector &V)
  {
    To(Units(V));
    return 0;
  }
  int ConicTo(const FT_Vector &C, const FT_Vector &V)
  {
    const TReal p0 = FCurReal, c = Units(C), p = Units(V);
    // Precision samples at t = k / Precision, starting from the exact previous point. Example: at
    // 8 the samples fall at t = 0.125, 0.25 and so on up to 1, giving at most 8 segments. The last
    // sample lands exactly on the end point.
    for (int k = 1; k <= FPrecision; ++k) {
      const double t = double(k) / FPrecision, s = 1 - t;
      To({s * s * p0.X + 2 * s * t * c.X + t * t * p.X, s * s * p0.Y + 2 * s * t * c.Y + t * t * p.Y});
    }
    return 0;
  }
  int CubicTo(const FT_Vector &C1, const FT_Vector &C2, const FT_Vector &V)
  {
    const TReal p0 = FCurReal, c1 = Units(C1), c2 = Units(C2), p = Units(V);
    for (int k = 1; k <= FPrecision; ++k) {
      const double t = double(k) / FPrecision, s = 1 - t;
      // The cubic Bernstein weights. They sum to 1 for every t, so t = 1 gives the end point
      // exactly.
      const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
      To({a * p0.X + b * c1.X + c * c2.X + d * p.X, a * p0.Y + b * c1.Y + c * c2.Y + d * p.Y});
    }
    return 0;
  }

  TStrokeCollection &FOut;
  int FPrecision;
  int FStroke = -1;
  TPoint FStart{0, 0}, FCur{0, 0};
  TReal FCurReal{0, 0};
};

class TGlyphCache {
public:
  // A function-local static, built on first use and shared by every converter for the life of the
  // program.
  static TGlyphCache &Instance()
  {
    static TGlyphCache cache;
    return cache;
  }

  std::shared_ptr<const TStrokeCollection> Glyphs(const QString &Font, char32_t Char, int Precision)
  {
    // The whole call runs under the one lock, so the faces, the maps and FreeType's glyph slot are
    // used by one thread at a time.
    std::lock_guard<std::mutex> lock(FLock);
    TFace &face = FaceFor(Font);
    // The character sits above the low 8 bits and the precision in them; precision is kept within
    // 1..100, so it fits. Example: 'A' (0x41) at precision 8 gives key 0x4108.
    const uint64_t key = (uint64_t(Char) << 8) | uint64_t(Precision);
    auto it = face.Glyphs.find(key);
    if (it != face.Glyphs.end())
      return it->second;
    // A glyph the font lacks, or one that fails to load, is cached as an empty collection too, so
    // it is not tried again.
    auto strokes = std::make_shared<TStrokeCollection>();
    if (face.Face) {
      const FT_UInt index = FT_Get_Char_Index(face.Face, FT_ULong(Char));
      if (index != 0 && FT_Load_Glyph(face.Face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
          face.Face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        TOutlineWalker walker(*strokes, Precision);
        // A damaged glyph gives what was walked before the damage, never a half-made record.
        walker.Walk(face.Face->glyph->outline);
      }
    }
    std::shared_ptr<const TStrokeCollection> result = std::move(strokes);
    face.Glyphs.emplace(key, result);
    return result;
  }

  QString Family(const QString &Font)
  {
    std::lock_guard<std::mutex> lock(FLock);
    return FaceFor(Font).Family;
  }

private:
  // Face stays null when no usable font was found; such an entry is cached anyway and yields only
  // empty glyphs.
  struct TFace {
    FT_Face Face = nullptr;
    QString Family;
    std::unordered_map<uint64_t, std::shared_ptr<const TStrokeCollection>> Glyphs;
  };

  TGlyphCache()
  {
    // On failure FLibrary stays null, and every face opened later stays empty.
    if (FT_Init_FreeType(&FLibrary) != 0)
      FLibrary = nullptr;
  }
  ~TGlyphCache()
  {
    // Faces are released before the library that owns them.
    for (auto &face : FFaces)
      if (face->Face)
        FT_Done_Face(face->Face);
    FFaces.clear();
    if (FLibrary)
      FT_Done_FreeType(FLibrary);
  }

  TFace &FaceFor(const QString &Font)
  {
    // A text asks for the same font character after character.
    if (FLastFace && Font == FLastFont)
      return *FLastFace;
    // Keyed by the exact name asked for, so "arial" and "Arial" get separate entries, each
    // resolved once.
    auto it = FFaces.find(Font);
    if (it != FFaces.end()) {
      FLastFont = Font;
      FLastFace = it->get();
      // FLastFace stays valid across later inserts because each TFace lives behind its own
      // shared_ptr and only the pointers move in the hash.
      return **it;
    }
    auto face = std::make_unique<TFace>();
    const TFontFile file = ResolveFont(Font);
    if (FLibrary && !file.Path.isEmpty()) {
      FT_Face ft = nullptr;
      if (FT_New_Face(FLibrary, file.Path.toLocal8Bit().constData(), file.Index, &ft) == 0) {
        // A character size of 1024 * 64 at 72 dpi gives 1024 pixels per em. Faces that are not
        // scalable, or that cannot be sized, are closed again.
        if (FT_IS_SCALABLE(ft) && FT_Set_Char_Size(ft, EmUnits * 64, EmUnits * 64, 72, 72) == 0) {
          face->Face = ft;
          face->Family = file.Family;
        } else {
          FT_Done_Face(ft);
        }
      }
    }
    TFace &result = *face;
    // Even a font that failed to open is inserted, so fontconfig is asked at most once per name.
    FFaces.insert(Font, std::shared_ptr<TFace>(std::move(face)));
    FLastFont = Font;
    FLastFace = &result;
    return result;
  }

  std::mutex FLock;
  FT_Library FLibrary = nullptr;
  QHash<QString, std::shared_ptr<TFace>> FFaces;
  QString FLastFont;
  TFace *FLastFace = nullptr;
};

} // namespace

// ---- TTTFToVectorConverter ----

void TTTFToVectorConverter::SetPrecision(int AValue)
{
  // The range also keeps precision within the low byte of the glyph cache key.
  if (AValue >= 1 && AValue <= 100)
    FPrecision = AValue;
}

std::shared_ptr<const TStrokeCollection> TTTFToVectorConverter::GetCharacterGlyphs(QChar Char) const
{
  QChar c = Char;
  if (!FUnicode) {
    // The character goes to its Windows-1251 byte and back, so the glyph drawn is the one that
    // byte stands for; an empty result falls back to '?'.
    const QString decoded = Cp1251ToString(StringToCp1251(QString(Char)));
    c = decoded.isEmpty() ? QChar(u'?') : decoded[0];
  }
  return TGlyphCache::Instance().Glyphs(FFontName, char32_t(c.unicode()), FPrecision);
}

QString ResolvedFontFamily(const QString &FontName)
{
  // Opens and caches the font if no glyph of it was asked for yet.
  return TGlyphCache::Instance().Family(FontName);
}
