// The part strip over a real document: one thumbnail per part with the part's sizes, counts and
// name; the common scale that fits the largest outline; rebuilding when parts or sizes come and
// go; selecting by click and arrow keys; the double click; the kind switch; the picture filled in
// the size's colour and mirrored for the opposite kind; and a strip that outlives its document.
#include "editor/pages/markers/uPartViewFrame.h"
#include "editor/pages/markers/uPartViewPartFrame.h"
#include "model/markers/MarkerPieces.h"
#include "platform/core/Colors.h"
#include "platform/core/TextTranslation.h"
#include "tests/editor/PartsTestDocument.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Fixture for most tests: each test gets a fresh two-part document and a strip shown at 600 x 140
// and bound to those parts, so every thumbnail has a real size before any check.
class PartViewFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    Strip.resize(600, 140);
    Strip.show();
    // The strip is exposed before SetSubject, so the thumbnails are built into a laid-out strip; a
    // strip never shown keeps its first scale instead, as the last test checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Strip));
    Strip.SetSubject(&Doc.Parts);
  }

  // Item returns the I-th thumbnail in strip order; Picture grabs that thumbnail's picture box as
  // an image so tests can read its pixel colours.
  TfamPartViewPart *Item(int I) const { return Strip.GetThumbnail(I); }
  QImage Picture(int I) const { return Item(I)->pbMain->grab().toImage(); }

  // Doc is declared before Strip, so Strip is destroyed first and never sees its parts go away
  // during teardown.
  TPartsDocument Doc;
  TfamPartView Strip;
};

TEST(PartView, EmptyDocumentGivesAnEmptyStrip)
{
  // A model created with no parts: binding it must give no thumbnails, no selection and a zero max
  // width, and unbinding with nullptr must also be accepted.
  auto doc = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Empty.drp"));
  TfamPartView strip;
  strip.resize(400, 120);
  strip.SetSubject(doc->GetParts());
  EXPECT_EQ(strip.GetThumbnailCount(), 0);
  EXPECT_EQ(strip.GetSelected(), nullptr);
  EXPECT_EQ(double(strip.GetMaxWidth()), 0.0);
  strip.SetSubject(nullptr);
  EXPECT_EQ(strip.GetThumbnailCount(), 0);
}

TEST_F(PartViewFixture, OneThumbnailPerPartWithItsSizesCountsAndName)
{
  ASSERT_EQ(Strip.GetThumbnailCount(), 2);
  for (int i = 0; i < 2; ++i) {
    TfamPartViewPart *t = Item(i);
    // Object names are numbered by position, starting at famPartItem0.
    EXPECT_EQ(t->objectName(), QStringLiteral("famPartItem%1").arg(i));
    EXPECT_EQ(t->GetPart(), Doc.Parts.GetPart(i));
    ASSERT_EQ(t->cbSize->count(), 2);
    EXPECT_EQ(t->cbSize->itemText(0), QStringLiteral("S"));
    EXPECT_EQ(t->cbSize->itemText(1), QStringLiteral("M"));
    // Each thumbnail starts on the first size and the straight kind, and its subject is that
    // part's instance for the first size.
    EXPECT_EQ(t->GetSizeIndex(), 0);
    EXPECT_EQ(t->GetSubject(), Doc.Parts.GetPart(i)->GetSizes()->GetPartSize(0));
    EXPECT_FALSE(t->GetOpposite());
    EXPECT_EQ(t->btnSraight->text(), QStringLiteral("П"));
    EXPECT_TRUE(t->isVisible());
  }
  EXPECT_EQ(Item(0)->pnlPart->text(), QStringLiteral("Гръб"));
  EXPECT_EQ(Item(1)->pnlPart->text(), QStringLiteral("Предница"));
  // Straight 2, opposite 0; and 1 and 1.
  EXPECT_EQ(Item(0)->lblStraight->text(), QStringLiteral("2/2"));
  EXPECT_EQ(Item(0)->lblOpposite->text(), QStringLiteral("0/0"));
  EXPECT_EQ(Item(1)->lblStraight->text(), QStringLiteral("1/1"));
  EXPECT_EQ(Item(1)->lblOpposite->text(), QStringLiteral("1/1"));
  // Binding a subject does not select any thumbnail.
  EXPECT_EQ(Strip.GetSelected(), nullptr);
}

TEST_F(PartViewFixture, OneScaleFitsTheLargestOutlinePlusACentimetre)
{
  // The rectangle at size M is 24 x 36 cm, the largest of all.
  EXPECT_EQ(double(Strip.GetMaxWidth()), 24.0);
  EXPECT_EQ(double(Strip.GetMaxHeight()), 36.0);
  const QWidget *box = Item(0)->pbMain;
  ASSERT_GT(box->width(), 0);
  ASSERT_GT(box->height(), 0);
  // Worked case: the outline's 24 x 36 plus 1 cm each way gives 25 x 37, and the scale is the
  // larger of the two cm-per-pixel ratios so the outline fits both ways; a 100 x 120 box gives
  // max(0.25, 0.308), so height governs.
  const Extended expected = std::max(Extended(25) / box->width(), Extended(37) / box->height());
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(double(Item(i)->GetScale()), double(expected));
  // Thumbnails are square to the strip's height, and follow it.
  const int height = Item(0)->height();
  EXPECT_EQ(Item(0)->width(), height);
  // Growing the strip's height must re-square the thumbnails and recompute the common scale from
  // the new box size once events are processed.
  Strip.resize(600, 200);
  QApplication::processEvents();
  EXPECT_EQ(Item(0)->width(), Item(0)->height());
  EXPECT_GT(Item(0)->width(), height);
  EXPECT_EQ(double(Item(1)->GetScale()), double(std::max(Extended(25) / Item(0)->pbMain->width(),
                                                         Extended(37) / Item(0)->pbMain->height())));
}

TEST_F(PartViewFixture, ANarrowStripScrollsAndKeepsItsWidths)
{
  // The strip is narrower than two thumbnails: each keeps its 140 width instead of shrinking, and
  // selecting the second one still works.
  Strip.resize(150, 140);
  QApplication::processEvents();
  EXPECT_EQ(Item(0)->width(), 140);
  EXPECT_EQ(Item(1)->width(), 140);
  Strip.SetSelected(Item(1));
  EXPECT_TRUE(Item(1)->GetSelected());
}

TEST_F(PartViewFixture, RebuildsWhenPartsOrSizesChange)
{
  Strip.SetSelected(Item(1));
  // Adding a size rebuilds the thumbnails, which drops the earlier selection of the second
  // thumbnail.
  Doc.Document->GetSizes()->AddSize(QStringLiteral("L"));
  ASSERT_EQ(Strip.GetThumbnailCount(), 2);
  EXPECT_EQ(Strip.GetSelected(), nullptr);
  EXPECT_EQ(Item(0)->cbSize->count(), 3);
  EXPECT_EQ(Item(1)->cbSize->itemText(2), QStringLiteral("L"));

  // Renaming a size updates the combo text of an existing thumbnail.
  Doc.Document->GetSizes()->GetSize(0)->SetName(QStringLiteral("XS"));
  EXPECT_EQ(Item(0)->cbSize->itemText(0), QStringLiteral("XS"));

  TModelPart extra;
  extra.SetName(QStringLiteral("Ръкав"));
  // AddCopy appends a part, so its thumbnail appears at index 2.
  Doc.Parts.AddCopy(extra);
  ASSERT_EQ(Strip.GetThumbnailCount(), 3);
  EXPECT_EQ(Item(2)->pnlPart->text(), QStringLiteral("Ръкав"));

  // After the first part is deleted, the remaining thumbnails are renumbered from zero.
  Doc.Parts.Delete(0);
  ASSERT_EQ(Strip.GetThumbnailCount(), 2);
  EXPECT_EQ(Item(0)->pnlPart->text(), QStringLiteral("Предница"));
  EXPECT_EQ(Item(0)->objectName(), QStringLiteral("famPartItem0"));
}

TEST_F(PartViewFixture, ADeletedSizeLeavesNoThumbnailOnItsInstance)
{
  // The first thumbnail is switched to size M and then that size is deleted; the thumbnail must
  // fall back to the remaining instance at index 0.
  Item(0)->SetSizeIndex(1);
  ASSERT_EQ(Item(0)->GetSubject(), Doc.Parts.GetPart(0)->GetSizes()->GetPartSize(1));
  Doc.Document->GetSizes()->Delete(1);
  ASSERT_EQ(Strip.GetThumbnailCount(), 2);
  EXPECT_EQ(Item(0)->cbSize->count(), 1);
  EXPECT_EQ(Item(0)->GetSubject(), Doc.Parts.GetPart(0)->GetSizes()->GetPartSize(0));
  Picture(0); // paints without touching the deleted instance
}

TEST_F(PartViewFixture, CountsFollowTheInstancesPieces)
{
  TModelPartSize *instance = Doc.Parts.GetPart(0)->GetSizes()->GetPartSize(0);
  // A marker with width 150 and max length 500 is added to the document, so a piece placed on it
  // counts against the instance.
  auto marker = std::make_unique<TMarkerPieceList>();
  marker->SetWidth(150);
  marker->SetMaxLength(500);
  TMarkerPieceList *m =
      Doc.Document->GetMarkers()->GetMarker(Doc.Document->GetMarkers()->AddMarker(std::move(marker)));
  // Placing the piece with the second argument false changes only the straight label, as the
  // checks below show.
  ASSERT_NE(m->AddPiece(instance, false), nullptr);
  // The model counts the pieces placed: one of the two straight ones is left to cut.
  EXPECT_EQ(Item(0)->lblStraight->text(), QStringLiteral("1/2"));
  EXPECT_EQ(Item(0)->lblOpposite->text(), QStringLiteral("0/0"));
  // The other part's thumbnail is not touched.
  EXPECT_EQ(Item(1)->lblStraight->text(), QStringLiteral("1/1"));
}

TEST_F(PartViewFixture, ClickSelectsArrowKeysWalkWithoutWrapping)
{
  // Clicking either the picture or the name label selects the thumbnail, and only one thumbnail is
  // selected at a time.
  QTest::mouseClick(Item(1)->pbMain, Qt::LeftButton);
  EXPECT_EQ(Strip.GetSelected(), Item(1));
  EXPECT_TRUE(Item(1)->GetSelected());

  QTest::mouseClick(Item(0)->pnlPart, Qt::LeftButton);
  EXPECT_EQ(Strip.GetSelected(), Item(0));
  EXPECT_FALSE(Item(1)->GetSelected());

  // Left on the first thumbnail and Right on the last leave the selection unchanged, so the walk
  // stops at both ends.
  QTest::keyClick(Item(0), Qt::Key_Left);
  EXPECT_EQ(Strip.GetSelected(), Item(0));
  QTest::keyClick(Item(0), Qt::Key_Right);
  EXPECT_EQ(Strip.GetSelected(), Item(1));
  QTest::keyClick(Item(1), Qt::Key_Right);
  EXPECT_EQ(Strip.GetSelected(), Item(1));
  QTest::keyClick(Item(1), Qt::Key_Left);
  EXPECT_EQ(Strip.GetSelected(), Item(0));
}

TEST_F(PartViewFixture, DoubleClickOnPictureLabelsOrNameFiresWithTheThumbnail)
{
  std::vector<TfamPartViewPart *> fired;
  // The handler records each thumbnail passed to it and checks that the sender is the strip
  // itself.
  Strip.OnDblClick = [&](TfamPartView *Sender, TfamPartViewPart *T) {
    EXPECT_EQ(Sender, &Strip);
    fired.push_back(T);
  };
  QTest::mouseDClick(Item(1)->pbMain, Qt::LeftButton);
  QTest::mouseDClick(Item(0)->lblStraight, Qt::LeftButton);
  QTest::mouseDClick(Item(0)->lblOpposite, Qt::LeftButton);
  QTest::mouseDClick(Item(1)->pnlPart, Qt::LeftButton);
  EXPECT_EQ(fired, (std::vector<TfamPartViewPart *>{Item(1), Item(0), Item(0), Item(1)}));
}

TEST_F(PartViewFixture, DoubleClickHandlerMayChangeThePartsUnderIt)
{
  // The handler deletes the first part, which removes the thumbnail that was just double-clicked;
  // processEvents flushes pending events before the count is read.
  Strip.OnDblClick = [&](TfamPartView *, TfamPartViewPart *) { Doc.Parts.Delete(0); };
  QTest::mouseDClick(Item(0)->pbMain, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(Strip.GetThumbnailCount(), 1);
}

TEST_F(PartViewFixture, KindButtonToggles)
{
  // The kind button flips between straight and opposite, and its text shows the letter for the
  // current kind.
  Item(0)->btnSraight->click();
  EXPECT_TRUE(Item(0)->GetOpposite());
  EXPECT_EQ(Item(0)->btnSraight->text(), QStringLiteral("О"));
  Item(0)->btnSraight->click();
  EXPECT_FALSE(Item(0)->GetOpposite());
  EXPECT_EQ(Item(0)->btnSraight->text(), QStringLiteral("П"));

  // The letters follow the chosen language.
  SetTextTranslator([](const QString &Bg) {
    return Bg == QStringLiteral("П")   ? QStringLiteral("S")
           : Bg == QStringLiteral("О") ? QStringLiteral("O")
                                       : Bg;
  });
  Item(0)->btnSraight->click();
  EXPECT_EQ(Item(0)->btnSraight->text(), QStringLiteral("O"));
  Item(0)->btnSraight->click();
  EXPECT_EQ(Item(0)->btnSraight->text(), QStringLiteral("S"));
  SetTextTranslator(nullptr);
}

TEST_F(PartViewFixture, PictureIsTheOutlineInTheSizesColourMirroredWhenOpposite)
{
  TfamPartViewPart *t = Item(0);
  const Extended scale = t->GetScale();
  // The 20 x 30 rectangle's top-left corner lands at 0.5 cm; its inside, 2 cm in, is filled.
  auto pixel = [&](Extended X, Extended Y) { return QPoint(int(X / scale), int(Y / scale)); };
  QImage image = Picture(0);
  EXPECT_EQ(image.pixelColor(pixel(2.5, 2.5)), ColorToQColor(PartSizeColor(0)));
  EXPECT_EQ(image.pixelColor(pixel(19.5, 29.5)), ColorToQColor(PartSizeColor(0)));
  // At 22.5 across the point lies past the 20 cm width plus the 0.5 offset, so it shows the window
  // background.
  EXPECT_EQ(image.pixelColor(pixel(22.5, 2.5)), ColorToQColor(clWindow));
  // Size M: its own colour and its larger outline.
  t->SetSizeIndex(1);
  image = Picture(0);
  // The point at 22.5, 33.5 lies inside size M's larger outline but outside size S's outline.
  EXPECT_EQ(image.pixelColor(pixel(22.5, 33.5)), ColorToQColor(PartSizeColor(1)));
  // Size M's rectangle is slanted (only C moved): mirrored, the wide part is on the left.
  t->SetOpposite(true);
  const QImage mirrored = Picture(0);
  // The same point is filled in the mirrored picture but not in the straight one.
  EXPECT_EQ(mirrored.pixelColor(pixel(2.5, 35.5)), ColorToQColor(PartSizeColor(1)));
  EXPECT_NE(image.pixelColor(pixel(2.5, 35.5)), ColorToQColor(PartSizeColor(1)));
  // Selected: the caption gradient behind the outline.
  t->SetOpposite(false);
  t->SetSizeIndex(0);
  Strip.SetSelected(t);
  // A selected thumbnail paints SelectedBackColor behind the outline and a border in BorderColor
  // at its corner pixel.
  EXPECT_EQ(Picture(0).pixelColor(pixel(22.5, 2.5)), ColorToQColor(TfamPartViewPart::SelectedBackColor));
  EXPECT_EQ(Picture(0).pixelColor(0, 0), ColorToQColor(TfamPartViewPart::BorderColor));
  // A picture of the whole strip is saved as a test artefact.
  Strip.grab().save(TestArtefactPath(QStringLiteral("part-strip.png")));
}

TEST(PartView, StripOutlivesItsDocument)
{
  // The strip is declared outside the document's scope; when the document is destroyed, the strip
  // must drop its subject and all its thumbnails and still paint afterwards.
  TfamPartView strip;
  strip.resize(400, 120);
  {
    TPartsDocument doc;
    strip.SetSubject(&doc.Parts);
    ASSERT_EQ(strip.GetThumbnailCount(), 2);
  }
  EXPECT_EQ(strip.GetSubject(), nullptr);
  EXPECT_EQ(strip.GetThumbnailCount(), 0);
  strip.grab();
}

TEST(PartView, AStripNotLaidOutKeepsAUsableScale)
{
  TPartsDocument doc;
  TfamPartView strip;
  strip.SetSubject(&doc.Parts);
  ASSERT_EQ(strip.GetThumbnailCount(), 2);
  // Never shown: the pictures have no size to fit, so the thumbnails keep their first scale.
  EXPECT_EQ(double(strip.GetThumbnail(0)->GetScale()), double(Extended(0.1)));
  // Infinite and zero scales are refused: the thumbnail keeps 0.1, and its picture still paints
  // with that scale.
  strip.GetThumbnail(0)->SetScale(std::numeric_limits<Extended>::infinity());
  strip.GetThumbnail(0)->SetScale(0);
  EXPECT_EQ(double(strip.GetThumbnail(0)->GetScale()), double(Extended(0.1)));
  strip.GetThumbnail(0)->pbMain->grab();
}

} // namespace
