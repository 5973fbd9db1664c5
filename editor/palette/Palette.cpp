// The element palette and its file. An item keeps its elements in a plan of its own, stored with
// the model file's section codecs, so palette items and model files cannot drift apart.
#include "Palette.h"

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/file/ModelStreams.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/Cp1251.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <type_traits>

// ---- names ----

namespace {

bool IsNameLetter(QChar C)
{
  if ((C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_')
    return true;
  // The Cyrillic letters of the code page: bytes 192 and above.
  const QByteArray b = StringToCp1251(QString(C));
  return b.size() == 1 && uint8_t(b[0]) >= 192;
}

} // namespace

// The first character must pass IsNameLetter, so an empty name or one starting with a digit fails.
// For example, "_a1" passes and "1a" does not.
bool IsValidPaletteName(const QString &Name)
{
  // Indexing Name[0] is reached only after the emptiness check, because || stops at the first true
  // operand.
  if (Name.isEmpty() || !IsNameLetter(Name[0]))
    return false;
  // Digits 0-9 only: another script's digit would not survive the file's code page.
  return std::all_of(Name.begin() + 1, Name.end(),
                     [](QChar c) { return IsNameLetter(c) || (c >= u'0' && c <= u'9'); });
}

// ---- pages ----

TPalettePage::~TPalettePage()
{
  // Pages do not own their items. Each item's back-pointer is cleared so that a later SetPage or
  // item destructor does not touch this page's freed list.
  for (TPaletteItem *item : FItems)
    item->FPage = nullptr;
}

TPaletteItem *TPalettePage::GetItem(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EPaletteError(QStringLiteral("Palette page item %1 out of bounds").arg(Index));
  return FItems[size_t(Index)];
}

int TPalettePage::IndexOf(const TPaletteItem *Item) const
{
  const auto it = std::find(FItems.begin(), FItems.end(), Item);
  // The result is the position in the page's own list, which is separate from the item's index in
  // the palette. It is -1 when the item is not on this page.
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

int TPalettePages::AddPage(const QString &Name)
{
  // A longer name would be cut in the file, and its items would find no page when read back.
  if (!IsValidPaletteName(Name) || Name.size() > PaletteTextLimit::PageName)
    throw EPaletteError(QStringLiteral(" '%1' is not a valid page name!").arg(Name));
  // IndexOfName folds case, so adding "main" fails when "Main" exists.
  if (IndexOfName(Name) >= 0)
    throw EPaletteError(QStringLiteral("Palette page %1 already exists!").arg(Name));
  FPages.push_back(std::make_unique<TPalettePage>(this, Name));
  // New pages always go last, so the returned index is the old count.
  return Count() - 1;
}

TPalettePage *TPalettePages::GetPage(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EPaletteError(QStringLiteral("Palette page index:%1 out of bounds").arg(Index));
  return FPages[size_t(Index)].get();
}

int TPalettePages::IndexOfName(const QString &Name) const
{
  // Both sides are lower-cased before comparing. Pages are kept unique under this folding by
  // AddPage, so at most one page can match.
  const QString folded = Name.toLower();
  for (int i = 0; i < Count(); ++i)
    if (FPages[size_t(i)]->GetName().toLower() == folded)
      return i;
  return -1;
}

int TPalettePages::IndexOf(const TPalettePage *Page) const
{
  for (int i = 0; i < Count(); ++i)
    if (FPages[size_t(i)].get() == Page)
      return i;
  return -1;
}

void TPalettePages::Delete(int Index)
{
  // GetPage is called only to raise EPaletteError on a bad index before erase runs. Erasing the
  // unique_ptr destroys the page, which detaches its items.
  GetPage(Index);
  FPages.erase(FPages.begin() + Index);
}

void TPalettePages::Move(int From, int To)
{
  // Both indices are checked against the current count before anything moves.
  GetPage(From);
  GetPage(To);
  if (From == To)
    return;
  // The page is taken out, then inserted at To in the shortened vector. For example, with [A,B,C],
  // Move(0,2) gives [B,C,A] and Move(2,0) gives [C,A,B].
  auto page = std::move(FPages[size_t(From)]);
  FPages.erase(FPages.begin() + From);
  FPages.insert(FPages.begin() + To, std::move(page));
}

// ---- items ----

TPaletteItem::TPaletteItem() : FPlan(std::make_unique<TModelPlan>()) {}

TPaletteItem::~TPaletteItem()
{
  // Leaving the page here keeps a page's item list free of pointers to destroyed items.
  SetPage(nullptr);
}

void TPaletteItem::SetPage(TPalettePage *APage)
{
  // Returning early on the same page keeps the item from being erased and re-appended at the end
  // of the list, which would change its position.
  if (APage == FPage)
    return;
  // std::erase removes every occurrence of this item from the old page's list.
  if (FPage)
    std::erase(FPage->FItems, this);
  FPage = APage;
  // The IndexOf check means the item is never listed twice on a page.
  if (FPage && FPage->IndexOf(this) < 0)
    FPage->FItems.push_back(this);
}

// ---- the palette ----

TPalette::TPalette() : FPages(std::make_unique<TPalettePages>(this)) {}

TPalette::~TPalette()
{
  // Items first: each leaves its page.
  FItems.clear();
}

// The index is into the palette's own item list, which holds every item whatever its page.
TPaletteItem *TPalette::GetItem(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EPaletteError(QStringLiteral("ModelItem index out of bounds: %1").arg(Index));
  return FItems[size_t(Index)].get();
}

int TPalette::IndexOf(const TPaletteItem *Item) const
{
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].get() == Item)
      return i;
  return -1;
}

// GetPage raises before the item is built, so a bad PageIndex adds nothing to the palette.
int TPalette::AddItem(const QString &Name, const QString &Description, int PageIndex)
{
  TPalettePage *page = FPages->GetPage(PageIndex);
  auto item = std::make_unique<TPaletteItem>();
  item->SetName(Name);
  item->SetDescription(Description);
  item->SetPage(page);
  // The item is already on its page when it enters the palette's list.
  return Add(std::move(item));
}

// The item is taken as it comes, with whatever page it already has, or none.
int TPalette::Add(std::unique_ptr<TPaletteItem> Item)
{
  FItems.push_back(std::move(Item));
  return Count() - 1;
}

void TPalette::Delete(int Index)
{
  // Validates the index and raises before erasing. Freeing the item runs its destructor, which
  // removes it from its page.
  GetItem(Index);
  FItems.erase(FItems.begin() + Index);
}

void TPalette::Remove(TPaletteItem *Item)
{
  // Does nothing when Item is not in this palette.
  const int index = IndexOf(Item);
  if (index >= 0)
    Delete(index);
}

QImage TPalette::GetImage(int Index) const
{
  if (Index < 0 || Index >= ImageCount())
    return QImage();
  return FImages[size_t(Index)].Image;
}

// A null Image yields a white 24 x 24 picture. Otherwise the aspect ratio is ignored, so a 48 x 32
// image is stretched to 24 x 24.
int TPalette::AddImage(const QImage &Image)
{
  QImage scaled(ImageSize, ImageSize, QImage::Format_RGB32);
  scaled.fill(Qt::white);
  if (!Image.isNull())
    scaled = Image.scaled(ImageSize, ImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_RGB32);
  // Stored stays empty, so ImageBytes encodes this picture afresh as BMP when it is saved.
  FImages.push_back({scaled, QByteArray()});
  return ImageCount() - 1;
}

QByteArray TPalette::ImageBytes(int Index) const
{
  // at() throws std::out_of_range for a bad index, unlike GetImage, which returns a null image.
  const TImage &image = FImages.at(size_t(Index));
  // Bytes read from a file are returned verbatim, so a load followed by a save reproduces them
  // unchanged.
  if (!image.Stored.isEmpty())
    return image.Stored;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.Image.save(&buffer, "BMP");
  return bytes;
}

// An empty stream, or one QImage cannot decode, reaches AddImage as a null image and becomes a
// white picture.
int TPalette::AddImageBytes(const QByteArray &Bytes)
{
  const int index = AddImage(Bytes.isEmpty() ? QImage() : QImage::fromData(Bytes, "BMP"));
  // Bytes is kept even when it could not be decoded, so the next save writes it back exactly.
  FImages.back().Stored = Bytes;
  return index;
}

void TPalette::Clear()
{
  // Items go before pages, as in the destructor.
  FItems.clear();
  FImages.clear();
  FPages->Clear();
}

void TPalette::Swap(TPalette &Other)
{
  // Items keep pointing at their own pages, which move with the pages object.
  std::swap(FItems, Other.FItems);
  std::swap(FImages, Other.FImages);
  std::swap(FPages, Other.FPages);
  // The pages object still points at its former palette after the swap, so both back-pointers are
  // reset.
  FPages->FPalette = this;
  Other.FPages->FPalette = &Other;
}

// ---- pasting ----

namespace {

// Selection notices of the plan are held back while pasting, also when it fails.
struct TSelectionLock {
  // The guard holds a reference, so the plan must outlive it. The unlock in the destructor also
  // runs when the paste throws.
  TModelPlan &Plan;
  explicit TSelectionLock(TModelPlan &APlan) : Plan(APlan) { Plan.LockSelectionNotify(); }
  ~TSelectionLock() { Plan.UnlockSelectionNotify(); }
};

// Returns its argument, so it can wrap the add call that produced the element.
template <class T> T *Selected(T *Element)
{
  Element->SetSelected(true);
  return Element;
}

// The texts and the automatic-name flag a connected element carries besides its points.
template <class T> void CopyConnectedTexts(const T &From, T &To)
{
  // These are copied onto the element before it is cloned into a list.
  To.SetInfo(From.GetInfo());
  To.SetExtraInfo(From.GetExtraInfo());
  To.SetAutoName(From.GetAutoName());
}

// Groups and measures of From whose names To lacks; a copied measure joins To's group of its
// group's name.
void MergeMeasures(const TModelMeasureList &From, TModelMeasureList &To)
{
  // Groups are merged before measures, so a copied measure can find its group in To by name. A
  // group already in To is reused, not duplicated.
  TMeasureGroupList &groups = *To.GetGroups();
  for (int i = 0; i < From.GetGroups()->GetCount(); ++i) {
    const TMeasureGroup *g = From.GetGroups()->Get(i);
    if (!groups.FindByName(g->GetName()))
      groups.Add(*g);
  }
  for (int i = 0; i < From.Count(); ++i) {
    const TModelMeasure *m = From.Get(i);
    // A measure whose name To already has is left as it is in To, including its value and group.
    if (To.IndexOfName(m->GetName()) >= 0)
      continue;
    TModelMeasure copy;
    copy.SetName(m->GetName());
    copy.SetTag(m->GetTag());
    copy.SetValue(m->GetValue());
    copy.SetLineSlot(m->GetLineSlot());
    copy.SetPointSlot(m->GetPointSlot());
    copy.SetCurveSlot(m->GetCurveSlot());
    // A measure without a group stays without one. Otherwise it joins To's group of the same name,
    // found after the group loop above.
    copy.SetGroup(m->GetGroup() ? groups.FindByName(m->GetGroup()->GetName()) : nullptr);
    copy.SetFullName(m->GetFullName());
    copy.SetText1(m->GetText1());
    copy.SetText2(m->GetText2());
    To.Add(copy);
  }
}

} // namespace

void TPalette::InsertIntoPlan(const TPaletteItem &Item, TModelPlan &Plan)
{
  const TModelPlan &from = *Item.GetPlan();
  // All of a paste is one undo step, its measures and formula lines too.
  TUndoGroup group(*Plan.GetUndoManager());
  TUnReDoAppendedData appended(&Plan);
  TSelectionLock lock(Plan);
  // Cleared first, so that afterwards only the pasted elements are selected.
  Plan.ClearSelection();
  TModelPointList &points = *Plan.GetPoints();
  // Indexed in step with the item's point list, so pasted[i] is the plan's copy of the item's i-th
  // point.
  std::vector<TModelPoint *> pasted;
  for (int i = 0; i < from.GetPoints()->GetCount(); ++i) {
    const TModelPoint *p = from.GetPoints()->GetPoint(i);
    // A clashing name is dropped rather than duplicated. For example, if the plan already has
    // "P1", the pasted point gets an empty name.
    const QString name = Plan.FindPointByName(p->GetName()) ? QString() : p->GetName();
    pasted.push_back(Selected(points.AddPoint(TModelPoint(p->GetX(), p->GetY(), name))));
  }
  // The item's elements hang on its own points; the pasted ones on the pasted points.
  const auto at = [&](const TModelPoint *P) { return pasted[size_t(from.GetPoints()->IndexOf(P))]; };
  for (int i = 0; i < from.GetLines()->GetCount(); ++i) {
    const TModelLine *l = from.GetLines()->GetLine(i);
    Selected(Plan.GetLines()->AddClone(TModelLine(at(l->GetFirstPoint()), at(l->GetSecondPoint()))));
  }
  for (int i = 0; i < from.GetPolylines()->GetCount(); ++i) {
    const TModelPolyline *l = from.GetPolylines()->GetPolyline(i);
    Selected(Plan.GetPolylines()->AddClone(
        TModelPolyline(at(l->GetFirstPoint()), at(l->GetSecondPoint()), l->GetVertices())));
  }
  for (int i = 0; i < from.GetBeziers()->GetCount(); ++i) {
    const TModelCurve *c = from.GetBeziers()->GetCurve(i);
    // AddClone returns the base element type, hence the cast back to TModelCurve.
    auto *curve = static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(
        TModelCurve(at(c->GetFirstPoint()), at(c->GetSecondPoint()), c->GetCtrl1(), c->GetCtrl2())));
    // Named by the list, the curve got its default bulge; the item's handles replace it.
    Selected(curve)->SetCtrlPoints(c->GetCtrl1(), c->GetCtrl2());
  }
  for (int i = 0; i < from.GetSplines()->GetCount(); ++i) {
    const TModelSplineCurve *s = from.GetSplines()->GetSpline(i);
    std::vector<TModelPoint *> nodes;
    for (const TModelPoint *p : s->GetNodes())
      nodes.push_back(at(p));
    // Nodes keep the item's order, each mapped to its pasted point.
    TModelSplineCurve spline(nodes);
    spline.SetName(s->GetName());
    spline.SetAutoName(s->GetAutoName());
    spline.SetExtraInfo(s->GetExtraInfo());
    spline.SetExtraInfo2(s->GetExtraInfo2());
    Selected(Plan.GetSplines()->AddClone(spline));
  }
  for (int i = 0; i < from.GetTexts()->GetCount(); ++i) {
    const TModelText *t = from.GetTexts()->GetText(i);
    TModelText text;
    text.SetName(t->GetName());
    text.SetFontName(t->GetFontName());
    text.SetHeight(t->GetHeight());
    text.SetText(t->GetText());
    TModelText *added = Plan.GetTexts()->AddText(text);
    // Position and angle are set on the text the list returned, after AddText.
    added->SetX(t->GetX());
    added->SetY(t->GetY());
    added->SetAngle(t->GetAngle());
    Selected(added);
  }
  // Merged after the elements, inside the same undo group.
  MergeMeasures(*from.GetMeasures(), *Plan.GetMeasures());
  // An item without formulas adds no empty line.
  const QStringList &lines = from.GetFormulas()->GetLines();
  if (!lines.isEmpty()) {
    // For example, plan lines ["a=1"] and item lines ["b=2","c=3"] join to "a=1\r\nb=2\r\nc=3",
    // which splits back into three lines.
    const QString text = Plan.GetFormulas()->GetLines().join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"));
    Plan.GetFormulas()->SetLines(text.split(QStringLiteral("\r\n")));
  }
  // TakeAfter is called after the last addition. The action is recorded only when something was
  // appended, and the undo group bundles it.
  appended.TakeAfter();
  if (!appended.Empty())
    Plan.RecordAction(appended);
}

std::unique_ptr<TPaletteItem> NewPaletteItemFromSelection(TModelPlan &Plan)
{
  auto item = std::make_unique<TPaletteItem>();
  // The plan belongs to the new item, which the caller receives.
  TModelPlan &to = *item->GetPlan();
  // The whole formula text is copied, whatever is selected.
  to.GetFormulas()->SetLines(Plan.GetFormulas()->GetLines());
  TModelPointList &points = *to.GetPoints();
  // The item's point of a plan point's name, copied in when missing.
  const auto point = [&](const TModelPoint *P) {
    // Points are looked up by name, so two selected lines sharing end point "P1" share one item
    // point.
    if (TModelPoint *found = to.FindPointByName(P->GetName()))
      return found;
    TModelPoint copy(P->GetX(), P->GetY(), P->GetName());
    copy.SetInfo(P->GetInfo());
    copy.SetExtraInfo(P->GetExtraInfo());
    return points.AddPoint(copy);
  };
  // To is a forwarding reference, so a freshly built temporary element can be passed. The cast
  // returns the list's copy as its concrete type for further setting.
  const auto connected = [&](const auto &From, auto &&To, TModelElementList &List) {
    To.SetName(From.GetName());
    CopyConnectedTexts(From, To);
    return static_cast<std::remove_cvref_t<decltype(To)> *>(List.AddClone(To));
  };
  // Item points are created in the order the selection first reaches them.
  for (TModelElement *e : Plan.GetSelection()->Items()) {
    switch (e->GetType()) {
    case etPoint:
      point(static_cast<TModelPoint *>(e));
      break;
    case etLine: {
      const auto *l = static_cast<TModelLine *>(e);
      connected(*l, TModelLine(point(l->GetFirstPoint()), point(l->GetSecondPoint())), *to.GetLines());
      break;
    }
    case etPolyline: {
      const auto *l = static_cast<TModelPolyline *>(e);
      connected(*l, TModelPolyline(point(l->GetFirstPoint()), point(l->GetSecondPoint()), l->GetVertices()),
                *to.GetPolylines());
      break;
    }
    case etBezier: {
      const auto *c = static_cast<TModelCurve *>(e);
      connected(
          *c,
          TModelCurve(point(c->GetFirstPoint()), point(c->GetSecondPoint()), c->GetCtrl1(), c->GetCtrl2()),
          *to.GetBeziers())
          ->SetCtrlPoints(c->GetCtrl1(), c->GetCtrl2());
      break;
    }
    case etSpline: {
      const auto *s = static_cast<TModelSplineCurve *>(e);
      std::vector<TModelPoint *> nodes;
      for (const TModelPoint *p : s->GetNodes())
        nodes.push_back(point(p));
      TModelSplineCurve spline(nodes);
      spline.SetExtraInfo2(s->GetExtraInfo2());
      connected(*s, std::move(spline), *to.GetSplines());
      break;
    }
    case etText: {
      const auto *t = static_cast<TModelText *>(e);
      TModelText text;
      text.SetName(t->GetName());
      text.SetFontName(t->GetFontName());
      text.SetHeight(t->GetHeight());
      text.SetText(t->GetText());
      text.SetX(t->GetX());
      text.SetY(t->GetY());
      text.SetAngle(t->GetAngle());
      text.SetInfo(t->GetInfo());
      text.SetExtraInfo(t->GetExtraInfo());
      to.GetTexts()->AddText(text);
      break;
    }
    // Selected elements of any other type are skipped.
    default:
      break;
    }
  }
  // The item's measure list starts empty, so every group and measure of the plan whose name is not
  // repeated there is copied.
  MergeMeasures(*Plan.GetMeasures(), *to.GetMeasures());
  return item;
}

// ---- name order ----

bool TPaletteSortList::NameGreater(const QString &A, const QString &B)
{
  // Upper-casing makes the order ignore case. For example, "ab" vs "AC" compares B with C and
  // returns false.
  const QString a = A.toUpper(), b = B.toUpper();
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i)
    if (a[i] != b[i])
      return a[i] > b[i];
  // When one name is the beginning of the other, the longer one is greater: "ABC" is greater than
  // "AB". Equal names return false.
  return a.size() > b.size();
}

void TPaletteSortList::Rebuild()
{
  // Rebuilt from scratch. The list holds raw pointers, so it must be rebuilt after items are
  // deleted.
  FItems.clear();
  for (int i = 0; i < FPalette->Count(); ++i) {
    TPaletteItem *item = FPalette->GetItem(i);
    // Before the first entry it is not greater than: among equal names the later item first.
    const auto at = std::find_if(FItems.begin(), FItems.end(), [&](const TPaletteItem *E) {
      // Insertion sort. Adding "A" to [B] stops at B, because "A" is not greater, giving [A,B].
      return !NameGreater(item->GetName(), E->GetName());
    });
    FItems.insert(at, item);
  }
}

int TPaletteSortList::FindPrefix(const QString &Text) const
{
  // The list is in name order, so the first match is the alphabetically first. An empty Text
  // matches index 0 when any item exists.
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)]->GetName().startsWith(Text, Qt::CaseInsensitive))
      return i;
  return -1;
}

// ---- the palette file ----

namespace {

constexpr int PaletteVersion = 1;
// The header uses 32 bytes (version, 4 zero bytes and three 8-byte offsets); the rest is zeros.
constexpr int HeaderSize = 112;
// 26 bytes of name followed by the visible flag at byte 26.
constexpr int PageRecordSize = 27;
constexpr int ItemRecordSize = 456;

// An item's sections, in the palette's order: Bezier curves before polylines.
void WriteItemSections(TFileWriter &Writer, const TModelPlan &Plan)
{
  // The later sections refer to these points, so the points section is written first. Its order
  // must match ReadItemSections.
  const TModelPointList &points = *Plan.GetPoints();
  TModelPointsSave::Execute(Writer, points);
  TModelLinesSave::Execute(Writer, *Plan.GetLines(), points);
  TModelBezierSave::Execute(Writer, *Plan.GetBeziers(), points);
  TModelPolylinesSave::Execute(Writer, *Plan.GetPolylines(), points);
  TModelSplinesSave::Execute(Writer, *Plan.GetSplines(), points);
  TModelTextsSave::Execute(Writer, *Plan.GetTexts());
  TModelMeasuresSave::Execute(Writer, *Plan.GetMeasures());
  TModelFormulasSave::Execute(Writer, Plan.GetFormulas()->GetLines());
}

TPlanImage ReadItemSections(TFileReader &Reader)
{
  TPlanImage image;
  image.Points = TModelPointsRead::Read(Reader);
  const int points = int(image.Points.size());
  // Lines, Beziers and polylines get the point count, and splines the points read, so the points
  // section has to come first.
  image.Lines = TModelLinesRead::Read(Reader, points);
  image.Beziers = TModelBezierRead::Read(Reader, points);
  image.Polylines = TModelPolylinesRead::Read(Reader, points);
  image.Splines = TModelSplinesRead::Read(Reader, image.Points);
  image.Texts = TModelTextsRead::Read(Reader);
  image.Measures = TModelMeasuresRead::Read(Reader);
  image.Formulas = TModelFormulasRead::Read(Reader);
  return image;
}

// A reader from Offset on; an offset in the header or outside the bytes is a damaged file.
TFileReader ReaderAt(const QByteArray &Bytes, int64_t Offset)
{
  // ModelFileCorrupt raises, so no reader is returned for such an offset.
  if (Offset < HeaderSize)
    ModelFileCorrupt();
  TFileReader reader(Bytes);
  reader.Seek(Offset);
  return reader;
}

} // namespace

QByteArray TPaletteSaver::SaveToBytes(const TPalette &Palette)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  TFileWriter writer(buffer);
  // Reserves the header space. It is overwritten at the end, once the block offsets are known.
  writer.Record(HeaderSize);
  int64_t offsets[3] = {};
  const auto mark = [&](int Block) {
    // Flushed before reading buffer.pos(), so the offset counts everything the writer still held.
    // The first block therefore starts at 112.
    writer.Flush();
    offsets[Block] = buffer.pos();
  };

  mark(0);
  writer.Put<int32_t>(Palette.ImageCount());
  for (int i = 0; i < Palette.ImageCount(); ++i) {
    const QByteArray image = Palette.ImageBytes(i);
    // Each picture is stored as its 8-byte length followed by that many bytes.
    writer.Put<int64_t>(image.size());
    writer.PutBytes(image);
  }

  mark(1);
  const TPalettePages &pages = *Palette.GetPages();
  writer.Put<int32_t>(pages.Count());
  for (int i = 0; i < pages.Count(); ++i) {
    TRecordWriter rec = writer.Record(PageRecordSize);
    rec.Chars(0, PaletteTextLimit::PageName + 1, pages.GetPage(i)->GetName());
    rec.Byte(26, pages.GetPage(i)->GetVisible() ? 1 : 0);
  }

  mark(2);
  writer.Put<int32_t>(Palette.Count());
  for (int i = 0; i < Palette.Count(); ++i) {
    const TPaletteItem *item = Palette.GetItem(i);
    TRecordWriter rec = writer.Record(ItemRecordSize);
    rec.Chars(0, PaletteTextLimit::ItemName + 1, item->GetName());
    // Cut as the page block cuts it, so the item finds its page when read back.
    rec.Chars(65, PaletteTextLimit::PageName + 1, item->GetPage() ? item->GetPage()->GetName() : QString());
    rec.Chars(130, PaletteTextLimit::Description + 1, item->GetDescription());
    rec.Int32(388, item->GetImageIndex());
    // An item's sections follow its record directly, so item records are not evenly spaced and a
    // reader must read the sections in turn.
    WriteItemSections(writer, *item->GetPlan());
  }
  writer.Flush();

  // The header again, now with the offsets.
  TByteWriter header;
  header.Put<int32_t>(PaletteVersion);
  header.PutZeros(4);
  for (const int64_t offset : offsets)
    header.Put(offset);
  header.PutZeros(HeaderSize - header.GetSize());
  // Only the reserved first 112 bytes are replaced; the blocks stay where their offsets point.
  bytes.replace(0, HeaderSize, header.GetData());
  return bytes;
}

void TPaletteSaver::SaveToFile(const TPalette &Palette, const QString &FileName, bool)
{
  // The trailing flag is ignored.
  SaveFileAtomically(FileName, SaveToBytes(Palette));
}

void TPaletteLoader::LoadFromBytes(TPalette &Palette, const QByteArray &Bytes)
{
  // Offsets are read from byte 8 on, after the version and the zero bytes.
  TFileReader header(Bytes);
  header.TakeRaw(8); // the version is not checked
  const int64_t pictures = header.Take<int64_t>();
  const int64_t pagesAt = header.Take<int64_t>();
  const int64_t itemsAt = header.Take<int64_t>();
  header.TakeRaw(HeaderSize - header.GetPosition());

  // Everything is read into a fresh palette and swapped in only at the end, so any raise leaves
  // Palette unchanged.
  TPalette read;
  // An offset of zero or less means the block is absent.
  if (pictures > 0) {
    TFileReader r = ReaderAt(Bytes, pictures);
    const int32_t count = r.TakeCount(8);
    for (int32_t i = 0; i < count; ++i)
      read.AddImageBytes(r.TakeBytes(r.Take<int64_t>()));
  }
  if (pagesAt > 0) {
    TFileReader r = ReaderAt(Bytes, pagesAt);
    const int32_t count = r.TakeCount(PageRecordSize);
    for (int32_t i = 0; i < count; ++i) {
      const TRecordReader rec = r.Record(PageRecordSize);
      // AddPage applies its name and duplicate checks here, so a bad or repeated page name aborts
      // the load with EPaletteError.
      const int page = read.GetPages()->AddPage(rec.Chars(0, PaletteTextLimit::PageName + 1));
      read.GetPages()->GetPage(page)->SetVisible(rec.Byte(26) != 0);
    }
  }
  if (itemsAt > 0) {
    TFileReader r = ReaderAt(Bytes, itemsAt);
    const int32_t count = r.TakeCount(ItemRecordSize);
    for (int32_t i = 0; i < count; ++i) {
      const TRecordReader rec = r.Record(ItemRecordSize);
      // IndexOfName returns -1 for an unknown page name, and AddItem then raises through GetPage,
      // so such an item aborts the load.
      const int page = read.GetPages()->IndexOfName(rec.Chars(65, PaletteTextLimit::ItemName + 1));
      TPaletteItem *item =
          read.GetItem(read.AddItem(rec.Chars(0, PaletteTextLimit::ItemName + 1),
                                    rec.Chars(130, PaletteTextLimit::Description + 1), page));
      // The index is taken as stored. The tool bar ignores one outside the pictures.
      item->SetImageIndex(rec.Int32(388));
      // The sections come right after their record, which leaves r at the next record.
      ApplyPlanSections(ReadItemSections(r), *item->GetPlan());
    }
    // The writer ends the file with the item block, as a model file ends at its description.
    if (r.Remaining() != 0)
      r.Damaged();
  }
  // The old contents move into read and are freed when the function returns.
  Palette.Swap(read);
}

void TPaletteLoader::LoadFromFile(TPalette &Palette, const QString &FileName, bool)
{
  QFile file(FileName);
  // Open failures raise with Qt's error text. Content errors come from LoadFromBytes.
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(file.errorString());
  LoadFromBytes(Palette, file.readAll());
}
