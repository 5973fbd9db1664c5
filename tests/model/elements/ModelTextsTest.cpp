// Text layout and per-size text: advances, line spacing and extents at the text's height, and
// the size text put into the base text without reading it as a format.
#include "model/elements/ModelTexts.h"
#include "cadview/LwGraphics.h"
#include "platform/core/Canvas.h"
#include "tests/model/ThrownMessage.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TTextLayout Layout(const QString &Text, Extended Height = 10, const QString &Font = "Arial")
{
  TTextLayout layout;
  layout.Build(Font, Height, SplitTextLines(Text));
  return layout;
}

TEST(TextLayout, ABlankAdvancesHalfAnEm)
{
  const TTextLayout layout = Layout(" ");
  ASSERT_EQ(layout.CharCount(), 1);
  EXPECT_EQ(layout.Outline(0).SegmentCount(), 0);
  EXPECT_EQ(layout.GetExtent().Right, 500 * 10.0L / 1024);
  EXPECT_EQ(layout.GetExtent().Bottom, 10);
  EXPECT_EQ(layout.GetExtent().Left, 0);
  EXPECT_EQ(layout.GetExtent().Top, 0);
}

TEST(TextLayout, LinesAreHeightAndAHalfCentimetreApart)
{
  const TTextLayout layout = Layout("AB\r\nC", 10);
  EXPECT_EQ(layout.GetExtent().Bottom, 2 * 10 + 0.5L);
  ASSERT_EQ(layout.CharCount(), 3);
  EXPECT_EQ(layout.Char(2).GetRow(), 1);
  EXPECT_EQ(layout.Char(2).GetColumn(), 0);
  EXPECT_EQ(Layout("A\nB\nC", 4).GetExtent().Bottom, 3 * 4 + 2 * 0.5L);
}

TEST(TextLayout, GlyphsArePlacedAtTheTextHeight)
{
  // Liberation Sans "I": x 94..190 and y 0..704 of an em of 1024, so a stem 96 units wide.
  const Extended h = 20, k = h / 1024;
  const TTextLayout layout = Layout("II", h);
  ASSERT_EQ(layout.OutlineCount(), 2);
  Extended minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  const TExtLwChar &second = layout.Outline(1);
  for (int i = 0; i < second.SegmentCount(); ++i) {
    const TExtSegment s = second.Segment(i);
    for (const TExtPoint2D &p : {s.P1, s.P2}) {
      minX = std::min(minX, p.X);
      maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
  }
  // The second character starts after the first's width plus 100 units.
  const Extended start = (190 - 94 + 100) * k;
  EXPECT_NEAR(double(minX), double(start + 94 * k), 1e-12);
  EXPECT_NEAR(double(maxX), double(start + 190 * k), 1e-12);
  // Base line at the line's foot, capitals rising 704 units above it.
  EXPECT_NEAR(double(maxY), double(h), 1e-12);
  EXPECT_NEAR(double(minY), double(h - 704 * k), 1e-12);
  EXPECT_NEAR(double(layout.GetExtent().Right), double(2 * start), 1e-12);
}

TEST(TextLayout, RowsRestartAtTheLeftAndTheWidestRowSetsTheExtent)
{
  const TTextLayout wide = Layout("  \r\n ", 10);
  EXPECT_EQ(wide.GetExtent().Right, 2 * 500 * 10.0L / 1024);
  const TTextLayout empty = Layout("", 10);
  EXPECT_EQ(empty.CharCount(), 0);
  EXPECT_EQ(empty.GetExtent().Right, 0);
  EXPECT_EQ(empty.GetExtent().Bottom, 0);
}

TEST(TextLayout, SizeTextGoesIntoTheBaseText)
{
  struct TCase {
    const char *Template, *SizeText, *Rendered;
  };
  const TCase cases[] = {
      {"Size %s", "40", "Size 40"},
      {"Size ", "40", "Size 40"},
      {"50%", "40", "50%40"},
      {"%d %n %x", "", "%d %n %x"},
      {"%s/%s", "40", "40/40"},
      {"Ръст %s см", "170", "Ръст 170 см"},
      {"", "", ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(RenderSizeText(QString::fromUtf8(c.Template), QString::fromUtf8(c.SizeText)),
              QString::fromUtf8(c.Rendered))
        << c.Template;
}

TEST(TextLayout, LinesSplitAndJoin)
{
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitTextLines("a\r\n"), QStringList{"a"});
  EXPECT_EQ(SplitTextLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(SplitTextLines("").isEmpty());
  EXPECT_EQ(JoinTextLines({"a", "b"}), "a\r\nb");
  // What a text's lines join to splits back to the same lines, empty last lines included; else
  // each new height or save and load of the text would drop one.
  const QStringList lineSets[] = {{"a"}, {"a", ""}, {""}, {"", ""}, {"a", "", "b"}, {"", "a", "", ""}};
  for (const QStringList &lines : lineSets)
    EXPECT_EQ(SplitTextLines(JoinTextLines(lines)), lines) << JoinTextLines(lines).toStdString();
}

} // namespace

// ---- The text element ----

namespace {

struct TCodeRecorder : IModelObserver {
  std::vector<int> Codes;
  void Update(IModelSubject *, int Code, const TNotifyArg &Arg) override
  {
    if (!Arg.IsBatchEnd())
      Codes.push_back(Code);
  }
  void SetSubject(IModelSubject *, const QString &) override {}
};

std::unique_ptr<TModelText> MakeText(const QString &Text, Extended Height = 10)
{
  auto t = std::make_unique<TModelText>();
  t->SetHeight(Height);
  t->SetText(Text);
  return t;
}

TEST(ModelText, ABlankAtHeight10HasTheBlankAdvance)
{
  TModelText t;
  t.SetText(" ");
  EXPECT_EQ(t.GetHeight(), 10);
  EXPECT_EQ(t.GetExtent().Right, 500 * 10.0L / 1024);
  EXPECT_EQ(MakeText("a\r\nb", 3)->GetExtent().Bottom, 2 * 3 + 0.5L);
  EXPECT_EQ(MakeText("a\r\nb", 3)->GetText(), "a\r\nb");
  // A new height keeps the lines, an empty last one as well.
  const auto blankLast = MakeText("a\r\n\r\n", 3);
  const QString text = blankLast->GetText();
  blankLast->SetHeight(4);
  EXPECT_EQ(blankLast->GetText(), text);
  EXPECT_EQ(SplitTextLines(text), (QStringList{"a", ""}));
}

TEST(ModelText, HeightLaysOutAgainPlacementDoesNot)
{
  TModelTextList list;
  TModelText *t = list.AddText(*MakeText("Size %s"));
  t->AddSizeEntry("40");
  TCodeRecorder recorder;
  list.Attach(&recorder);

  t->SetX(5);
  t->SetY(-3);
  t->SetAngle(30);
  t->RotateAbout({0, 0}, 10);
  EXPECT_TRUE(recorder.Codes.empty());
  EXPECT_EQ(t->GetExtent().Bottom, 10);

  t->SetHeight(20);
  EXPECT_EQ(recorder.Codes, std::vector<int>{0});
  EXPECT_EQ(t->GetExtent().Bottom, 20);
  EXPECT_EQ(t->GetSize(0)->GetRendered().GetExtent().Bottom, 20);
  EXPECT_EQ(t->GetAngle(), 40);
}

TEST(ModelText, SizeTextsRenderIntoTheBaseText)
{
  TModelTextList list;
  TModelText *t = list.AddText(*MakeText("Size %s"));
  t->AddSizeEntry("40");
  EXPECT_EQ(t->GetSize(0)->GetRendered().GetText(), "Size 40");
  TModelText *plain = list.AddText(*MakeText("Size "));
  plain->AddSizeEntry();
  plain->GetSize(0)->SetSizeText("40");
  EXPECT_EQ(plain->GetSize(0)->GetRendered().GetText(), "Size 40");
  TModelText *percent = list.AddText(*MakeText("50%"));
  percent->AddSizeEntry("%s%d");
  EXPECT_EQ(percent->GetSize(0)->GetRendered().GetText(), "50%%s%d");
  // The rendering is laid out: "Size 40" is wider than "Size ".
  EXPECT_GT(plain->GetSize(0)->GetRendered().GetExtent().Right, plain->GetExtent().Right);
}

TEST(ModelText, SizeTextChangesMarkAndNotify)
{
  TModelTextList list;
  TModelText *t = list.AddText(*MakeText("Size %s"));
  list.AddSizeEntries(3);
  ASSERT_EQ(t->GetSizeCount(), 3);
  EXPECT_EQ(t->GetSize(2)->GetRendered().GetText(), "Size ");
  list.SetModified(false);
  TCodeRecorder recorder;
  list.Attach(&recorder);

  t->GetSize(1)->SetSizeText("");
  EXPECT_TRUE(recorder.Codes.empty());
  EXPECT_FALSE(list.GetModified());
  t->GetSize(1)->SetSizeText("42");
  EXPECT_EQ(recorder.Codes, std::vector<int>{0});
  EXPECT_TRUE(t->GetModified());
  EXPECT_TRUE(list.GetModified());
  list.SetModified(false);
  EXPECT_FALSE(t->GetSize(1)->GetModified());

  list.DeleteSizeEntries(0);
  ASSERT_EQ(t->GetSizeCount(), 2);
  EXPECT_EQ(t->GetSize(0)->GetSizeText(), "42");
  EXPECT_THROW(t->GetSize(2), ECutFileError);
}

TEST(ModelText, ListNamesAndCopies)
{
  TModelTextList list;
  const auto owner = MakeText("A\r\nB", 4);
  TModelText &source = *owner;
  source.SetFontName("Times New Roman");
  source.SetX(1);
  source.SetY(2);
  source.SetAngle(15);
  source.SetInfo("info");
  source.SetExtraInfo("extra");
  source.AddSizeEntry("38");
  TModelText *first = list.AddText(source);
  TModelText *second = list.AddText(source);
  EXPECT_EQ(first->GetName(), "TXT1");
  EXPECT_EQ(second->GetName(), "TXT2");
  EXPECT_EQ(second->GetIndex(), 1);
  EXPECT_EQ(second->GetFontName(), "Times New Roman");
  EXPECT_EQ(second->GetText(), "A\r\nB");
  EXPECT_EQ(second->GetHeight(), 4);
  EXPECT_EQ(second->GetAngle(), 15);
  EXPECT_EQ(second->GetInfo(), "info");
  EXPECT_EQ(second->GetExtraInfo(), "extra");
  EXPECT_EQ(second->GetExtent().Right, source.GetExtent().Right);
  ASSERT_EQ(second->GetSizeCount(), 1);
  EXPECT_EQ(second->GetSize(0)->GetSizeText(), "38");
  EXPECT_EQ(second->GetSize(0)->GetRendered().GetText(), "A\r\nB38");
  EXPECT_EQ(ThrownMessage([&] { list.GetText(2); }), "TModelText index out of bounds: 2");
}

TEST(ModelText, HitTestFollowsTheRotatedBox)
{
  const auto owner = MakeText("WWWW", 10);
  TModelText &t = *owner;
  t.SetX(100);
  t.SetY(100);
  t.SetAngle(45);
  const TExtRect2D e = t.GetExtent();
  const TTransform2D place = t.GetTransform();
  // The middle of the box hits.
  TExtPoint2D inside = TransformPoint2D(ExtPoint2D((e.Left + e.Right) / 2, (e.Top + e.Bottom) / 2), place);
  EXPECT_TRUE(t.HitTest(inside, 0, -1));
  // A corner of the axis-aligned bounds lies outside the turned box.
  const TExtRect2D bounds = t.GetBounds();
  TExtPoint2D corner = ExtPoint2D(bounds.Left + 0.5L, bounds.Top + 0.5L);
  EXPECT_FALSE(t.HitTest(corner, 0, -1));
  // Every corner of the box lies on the bounds.
  const TExtPoint2D far = TransformPoint2D(ExtPoint2D(e.Right, e.Bottom), place);
  EXPECT_NEAR(double(std::max(far.X, bounds.Left)), double(far.X), 1e-12);
  EXPECT_LE(far.Y, bounds.Bottom + 1e-12L);
}

// Paints the text on a white image, 10 pixels per centimetre, black brush and pen.
QImage Paint(const TModelText &Text, int SizeIndex = -1)
{
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  canvas.GetBrush()->SetColor(clBlack);
  canvas.GetPen()->SetColor(clBlack);
  TExtCanvas ext(&canvas);
  ext.Scale = 0.1L;
  Text.Draw(ext, TDrawParams{}, SizeIndex);
  canvas.EndPaint();
  return image;
}

bool Inked(const QImage &Image, int X, int Y)
{
  return QColor(Image.pixel(X, Y)) != QColor(Qt::white);
}

TEST(ModelText, DrawsFilledOutlinesWithOpenHoles)
{
  // "IO" at height 10 cm: the stem of I spans x 94..190 of 1024 (0.92..1.86 cm) and rises to
  // 6.9 cm above the base line at y 10.
  const auto owner = MakeText("IO", 10);
  TModelText &t = *owner;
  const QImage image = Paint(t);
  EXPECT_TRUE(Inked(image, 14, 60));
  EXPECT_FALSE(Inked(image, 5, 60));
  EXPECT_FALSE(Inked(image, 14, 20)) << "above the cap height";
  // The O starts after the I's width plus 100 units and has an open counter in the middle.
  const Extended k = 10.0L / 1024, start = (190 - 94 + 100) * k;
  const TRect o = t.GetLayout().Char(1).GetStrokes().GetBounds();
  const int cx = int((start + (o.Left + o.Right) / 2 * k) * 10),
            cy = int((10 - (o.Top + o.Bottom) / 2 * k) * 10);
  EXPECT_FALSE(Inked(image, cx, cy)) << "the counter of O stays open";
  EXPECT_TRUE(Inked(image, int((start + (o.Left + 20) * k) * 10), cy)) << "the ring of O is filled";
}

TEST(ModelText, SizesDrawTheirRenderingInPlace)
{
  const auto owner = MakeText("I%s", 10);
  TModelText &t = *owner;
  t.AddSizeEntry("I");
  t.SetX(2);
  // The base text draws one stem, the size two; both from the base anchor.
  const QImage base = Paint(t), sized = Paint(t, 0);
  const int secondStem = int((2 + (190 - 94 + 100 + 140) * 10.0L / 1024) * 10);
  EXPECT_FALSE(Inked(base, secondStem, 60));
  EXPECT_TRUE(Inked(sized, secondStem, 60));
  EXPECT_TRUE(Inked(sized, int((2 + 140 * 10.0L / 1024) * 10), 60));
}

} // namespace
