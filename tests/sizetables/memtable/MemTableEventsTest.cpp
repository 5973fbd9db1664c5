// The in-memory table's field and record events, its blob stream, its index set, and the forms
// its data takes besides the binary format: comma text, all data, and the data kept with a
// window's state.
#include "MemTableTestSupport.h"

#include <QDate>

#include <algorithm>

namespace {

// The argument is taken by value, so the caller's array is left as it was. Reversing twice gives
// back the input, so one helper can serve as both the pack and the unpack step in the events
// below.
QByteArray Reversed(QByteArray Bytes)
{
  std::reverse(Bytes.begin(), Bytes.end());
  return Bytes;
}

// Name (string 64), Num (integer), Data (blob); open and empty.
std::unique_ptr<TzmtMemTable> TableWithBlob(TzmtPerformance Performance = mtpfFast)
{
  // The performance setting is applied before CreateTable and Open, in the same order the other
  // tests in this file follow.
  auto t = std::make_unique<TzmtMemTable>();
  t->GetFieldDefs().Add("Name", ftString, 64);
  t->GetFieldDefs().Add("Num", ftInteger);
  t->GetFieldDefs().Add("Data", ftBlob);
  t->SetPerformance(Performance);
  t->CreateTable();
  t->Open();
  return t;
}

// ---- compressed fields ----

TEST(MemTableFieldEvents, CompressedFieldsPassThroughTheirEventsAndStillSortAndLocate)
{
  // With mtpfSmall, the test expects the 64-character string Name to come out of Open flagged
  // out-of-line and compressed, while the integer Num gets no flags at all.
  auto t = std::make_unique<TzmtMemTable>();
  t->GetFieldDefs().Add("Name", ftString, 64);
  t->GetFieldDefs().Add("Num", ftInteger);
  t->SetPerformance(mtpfSmall);
  t->CreateTable();
  int packs = 0, unpacks = 0;
  // The events are set before Open. Because the pack reverses the bytes, any read that skipped the
  // unpack would show reversed text, and the Column comparisons below would catch that.
  t->OnCompressField = [&](TzmtCustomMemTable *, TField *F, const QByteArray &In, QByteArray &Out) {
    EXPECT_EQ(F->GetFieldName(), "Name");
    ++packs;
    Out = Reversed(In);
  };
  t->OnDecompressField = [&](TzmtCustomMemTable *, TField *, const QByteArray &In, QByteArray &Out) {
    ++unpacks;
    Out = Reversed(In);
  };
  t->Open();
  EXPECT_EQ(t->GetFieldFlags(t->FieldByName("Name")), unsigned(mtffOutOfLine | mtffCompressed));
  EXPECT_EQ(t->GetFieldFlags(t->FieldByName("Num")), 0u);
  for (const char *name : {"waist line", "Обиколка", "bust"})
    AppendRow(*t, QString::fromUtf8(name), 1);
  // Each appended row packs Name once, so three rows give three packs.
  EXPECT_EQ(packs, 3);
  EXPECT_EQ(Column(*t, "Name"), (QStringList{"waist line", "Обиколка", "bust"}));
  // Unpacks are only checked to be above zero, so the test doesn't pin how often a read
  // decompresses.
  EXPECT_GT(unpacks, 0);

  // The expected order is bust, waist line, Обиколка, which is the order of the unpacked text and
  // not of the reversed bytes that are stored.
  t->AddIndex("byName", "Name:LC");
  t->SetIndexName("byName");
  EXPECT_EQ(Column(*t, "Name"), (QStringList{"bust", "waist line", "Обиколка"}));
  // A partial, case-insensitive search for WAIST finds "waist line", so Locate also compares the
  // unpacked values.
  EXPECT_TRUE(t->Locate("Name", "WAIST", loCaseInsensitive | loPartialKey));
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "waist line");

  // The old value of an edit comes back unpacked too.
  t->Edit();
  t->FieldByName("Name")->SetAsString("hip");
  // The old value of the edit is "waist line" in plain text; it is not handed out reversed.
  EXPECT_EQ(t->FieldByName("Name")->GetOldValue().toString(), "waist line");
  t->Post();
  EXPECT_EQ(t->Lookup("Name", "hip", "Name").toString(), "hip");
  // After the post the index moves "hip" in between bust and Обиколка, and Lookup finds the record
  // by its new value.
  EXPECT_EQ(Column(*t, "Name"), (QStringList{"bust", "hip", "Обиколка"}));
  // A filter reads the values as their field gives them.
  t->SetFilter("Name = 'hip' or Name like 'b*'");
  t->SetFiltered(true);
  EXPECT_EQ(Column(*t, "Name"), (QStringList{"bust", "hip"}));
}

TEST(MemTableFieldEvents, SetupDecidesWhichFieldsAreCompressed)
{
  // The cases show that OnSetupField decides compression whatever the performance setting is. With
  // mtpfFast and the flag cleared, nothing is packed. With mtpfSmall and the flag cleared, nothing
  // is packed either. With mtpfFast and the flag set, the one posted row is packed once.
  struct TCase {
    TzmtPerformance Performance;
    bool Compress; // what OnSetupField says for Num's neighbour Name
    bool Packed;
  } cases[] = {{mtpfFast, false, false}, {mtpfSmall, false, false}, {mtpfFast, true, true}};
  for (const TCase &c : cases) {
    auto t = std::make_unique<TzmtMemTable>();
    t->GetFieldDefs().Add("Name", ftString, 64);
    t->SetPerformance(c.Performance);
    t->CreateTable();
    int packs = 0;
    t->OnSetupField = [&](TzmtCustomMemTable *, TField *, TzmtFieldFlags &Flags) {
      // The flag is cleared with a mask as well as set, so the event can override the default that
      // the performance setting gives.
      Flags = c.Compress ? (Flags | mtffCompressed) : (Flags & ~unsigned(mtffCompressed));
    };
    // By the time Open returns, this event has run: the label check below sees the guillemets
    // added here.
    t->OnSetupFieldProperties = [](TzmtCustomMemTable *, TField *F) {
      F->SetDisplayLabel("«" + F->GetFieldName() + "»");
    };
    t->OnCompressField = [&](TzmtCustomMemTable *, TField *, const QByteArray &In, QByteArray &Out) {
      ++packs;
      Out = In;
    };
    t->Open();
    EXPECT_EQ(t->FieldByName("Name")->GetDisplayLabel(), "«Name»");
    t->Append();
    t->FieldByName("Name")->SetAsString("Hip");
    t->Post();
    // The streamed performance value and Compress flag name the case that failed.
    EXPECT_EQ(packs, c.Packed ? 1 : 0) << int(c.Performance) << c.Compress;
    EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "Hip");
  }
}

// ---- records on their way through a format ----

TEST(MemTableFieldEvents, SaveAndLoadEventsFilterAndChangeTheRecords)
{
  // On saving, OnSaveRecord drops the row whose Num is 2 (hip), and OnSaveField upper-cases each
  // Name before it is written.
  auto t = MakeMeasureTable();
  AppendRow(*t, "waist", 1);
  AppendRow(*t, "hip", 2);
  AppendRow(*t, "bust", 3);
  t->OnSaveRecord = [](TzmtCustomMemTable *T, bool &Accept) {
    Accept = T->FieldByName("Num")->GetAsInteger() != 2;
  };
  t->OnSaveField = [](TzmtCustomMemTable *, TField *F, QVariant &Value) {
    if (F->GetFieldName() == "Name")
      Value = Value.toString().toUpper();
  };
  t->SetAllDataFormat(std::make_shared<TzmtBinaryStreamFormat>());
  const QByteArray data = t->GetAllData();

  auto back = MakeMeasureTable();
  back->SetAllDataFormat(std::make_shared<TzmtBinaryStreamFormat>());
  // On loading, OnLoadField multiplies Num by ten before OnLoadRecord looks at it. Waist goes from
  // 1 to 10 and is kept; bust goes from 3 to 30 and fails the test "< 30". So only WAIST with 10
  // remains.
  back->OnLoadField = [](TzmtCustomMemTable *, TField *F, QVariant &Value) {
    if (F->GetFieldName() == "Num")
      Value = Value.toInt() * 10;
  };
  back->OnLoadRecord = [](TzmtCustomMemTable *T, bool &Accept) {
    Accept = T->FieldByName("Num")->GetAsInteger() < 30;
  };
  back->SetAllData(data);
  EXPECT_EQ(Column(*back, "Name"), QStringList{"WAIST"});
  EXPECT_EQ(Column(*back, "Num"), QStringList{"10"});
  // The original records are as they were.
  EXPECT_EQ(Column(*t, "Name"), (QStringList{"waist", "hip", "bust"}));
}

// ---- filtered indexes ----

TEST(MemTableFieldEvents, AFilteredIndexHoldsOnlyWhatOnFilterIndexAccepts)
{
  auto t = MakeMeasureTable();
  std::vector<QString> asked;
  // The event records which index asked and accepts only odd Num values.
  t->OnFilterIndex = [&](TzmtCustomMemTable *T, TzmtIndex *Index, bool &Accept) {
    asked.push_back(Index->Name);
    Accept = T->FieldByName("Num")->GetAsInteger() % 2 == 1;
  };
  for (int i = 1; i <= 5; ++i)
    AppendRow(*t, QString("m%1").arg(i), i);
  // "odd" is descending on Num and filtered. "all" is a plain ascending index.
  t->AddFilteredIndex("odd", "Num:D");
  t->AddIndex("all", "Num");
  EXPECT_TRUE(t->FindIndex("odd")->IsFiltered);
  t->SetIndexName("odd");
  EXPECT_EQ(Column(*t, "Num"), (QStringList{"5", "3", "1"}));
  EXPECT_EQ(t->GetRecordCount(), 3);
  // Only the filtered index calls OnFilterIndex; the index added with AddIndex never does.
  EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](const QString &N) { return N == "odd"; }));

  AppendRow(*t, "m7", 7);
  AppendRow(*t, "m8", 8);
  // When records are appended, the event is asked again: 7 enters the index and 8 stays out.
  EXPECT_EQ(Column(*t, "Num"), (QStringList{"7", "5", "3", "1"}));
  // An edit moves a record into or out of the index.
  ASSERT_TRUE(t->Locate("Num", 3, 0));
  t->Edit();
  t->FieldByName("Num")->SetAsInteger(4);
  t->Post();
  t->SetIndexName("all");
  t->Locate("Num", 8, 0);
  t->Edit();
  t->FieldByName("Num")->SetAsInteger(9);
  t->Post();
  t->SetIndexName("odd");
  EXPECT_EQ(Column(*t, "Num"), (QStringList{"9", "7", "5", "1"}));

  // Reopened, the index is filtered again.
  t->Close();
  t->Open();
  t->SetIndexName("odd");
  EXPECT_TRUE(t->FindIndex("odd")->IsFiltered);
  // A plain AddIndex under the same name gives an index that is not filtered.
  t->DeleteIndex("odd");
  t->AddIndex("odd", "Num");
  EXPECT_FALSE(t->FindIndex("odd")->IsFiltered);
}

// ---- the index set ----

TEST(MemTableIndexes, NamedSetWithTheRowOrderIndexAndCaseInsensitiveLookUps)
{
  auto t = MakeMeasureTable();
  const TzmtIndexes &set = t->GetIndexes();
  // A fresh table holds just the row-order index. Lookups by name or by field string ignore case,
  // and an empty field string maps to the row-order index.
  ASSERT_EQ(set.GetCount(), 1);
  EXPECT_EQ(set.GetRowOrderIndex()->Name, "__MT__ROWORDER");
  EXPECT_EQ(set.Get("__mt__roworder"), set.GetRowOrderIndex());
  EXPECT_EQ(set.GetByFieldNames(""), set.GetRowOrderIndex());
  t->AddIndex("ByName", "Name;Num:D");
  TzmtIndex *byName = t->FindIndex("BYNAME");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(set.Get("byname"), byName);
  EXPECT_EQ(set.GetByFieldNames("name;num:d"), byName);
  EXPECT_EQ(set.GetByFieldNames("Name"), nullptr) << "the whole field string is compared";
  EXPECT_EQ(set.Get("By"), nullptr);
  // The check for a duplicate ignores case, so BYNAME clashes with ByName.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->AddIndex("BYNAME", "Num")), "Index BYNAME already exists.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->DeleteIndex("__MT__ROWORDER")),
            "The row-order index can't be deleted.");
  // Selected by its field string in any case.
  t->SetIndexFieldNames("NAME;NUM:D");
  EXPECT_EQ(t->GetCurrentIndex(), byName);
  // Deleting the current index by a name in another case drops the selection back to the row-order
  // index.
  t->DeleteIndex("byname");
  EXPECT_EQ(set.GetCount(), 1);
  EXPECT_EQ(t->GetCurrentIndex(), set.GetRowOrderIndex());
  // Closed, the set keeps its row-order index.
  t->Close();
  EXPECT_EQ(set.GetCount(), 1);
  // Close keeps the row-order index in the set but leaves it with no entries.
  EXPECT_EQ(set.GetRowOrderIndex()->GetCount(), 0);
}

// ---- blob stream ----

TEST(MemTableBlobStream, ReadsWritesAndCommitsTheValueOfABlobField)
{
  auto t = TableWithBlob();
  t->Append();
  t->FieldByName("Data")->SetValue(QByteArray("abcdef"));
  t->Post();
  TField *data = t->FieldByName("Data");
  {
    // A read-only stream shows the committed six bytes: after seek(2), read(3) gives "cde" and the
    // rest gives "f". Truncate is refused because nothing may be written.
    TzmtBlobStream in(data, QIODevice::ReadOnly);
    EXPECT_EQ(in.size(), 6);
    ASSERT_TRUE(in.seek(2));
    EXPECT_EQ(in.read(3), "cde");
    EXPECT_EQ(in.readAll(), "f");
    EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, in.Truncate()), "The blob stream is not open for writing.");
  }
  // A writing stream needs the dataset in edit mode, and any stream needs a blob field. Both
  // checks throw while the stream is being built.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, TzmtBlobStream s(data, QIODevice::WriteOnly)),
            "Dataset is not in edit mode.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, TzmtBlobStream s(t->FieldByName("Name"), QIODevice::ReadOnly)),
            "Field Name is not a blob field.");

  t->Edit();
  {
    // Writing "XYZ" at offset 4 overwrites "ef" and extends the value to seven bytes, "abcdXYZ".
    // The field only sees the change when the stream object goes out of scope.
    TzmtBlobStream io(data, QIODevice::ReadWrite);
    io.seek(4);
    io.write("XYZ");
    EXPECT_EQ(data->GetValue().toByteArray(), "abcdef") << "the value changes when the stream closes";
  }
  EXPECT_EQ(data->GetValue().toByteArray(), "abcdXYZ");
  {
    // Truncate cuts the value at the current position, so seek(2) leaves "ab".
    TzmtBlobStream io(data, QIODevice::ReadWrite);
    io.seek(2);
    io.Truncate();
  }
  EXPECT_EQ(data->GetValue().toByteArray(), "ab");
  {
    TzmtBlobStream out(data, QIODevice::WriteOnly);
    out.write("new");
    // Closing explicitly before destruction commits the value too; the Post then stores "new".
    out.close();
  }
  t->Post();
  EXPECT_EQ(t->FieldByName("Data")->GetValue().toByteArray(), "new");
}

// ---- comma text, all data and the blob events ----

TEST(MemTableFormats, CommaTextAndAllDataRoundTripEveryKindWithBlobsThroughTheirEvents)
{
  auto t = EveryKindTable();
  int packed = 0, unpacked = 0;
  // The same pair of events is put on both tables. The source packs on saving, and the target
  // unpacks on loading and checks for the "!" that the pack appends.
  auto events = [&](TzmtCustomMemTable &T) {
    T.OnCompressBlobStream = [&](TzmtCustomMemTable *, TField *, const QByteArray &In, QByteArray &Out) {
      ++packed;
      Out = Reversed(In) + "!";
    };
    T.OnDecompressBlobStream = [&](TzmtCustomMemTable *, TField *, const QByteArray &In, QByteArray &Out) {
      ++unpacked;
      EXPECT_TRUE(In.endsWith('!'));
      Out = Reversed(In.chopped(1));
    };
  };
  events(*t);
  for (const bool commaText : {true, false}) {
    // The target is given a "replaced" row before loading; the final Cells equality shows that
    // loading drops that row.
    auto back = std::make_unique<TzmtMemTable>();
    back->GetFieldDefs() = t->GetFieldDefs();
    back->CreateTable();
    back->Open();
    back->Append();
    back->FieldByName("Name")->SetAsString("replaced");
    back->Post();
    events(*back);
    // The counters are shared by both tables' events, so they are reset for each format.
    packed = unpacked = 0;
    if (commaText) {
      t->SetCommaTextFormat(std::make_shared<TzmtCommaTextStreamFormat>());
      back->SetCommaTextFormat(std::make_shared<TzmtCommaTextStreamFormat>());
      const QString text = t->GetCommaText();
      EXPECT_TRUE(text.startsWith("\"Name\",\"Count\",")) << text.toStdString();
      back->SetCommaText(text);
    } else {
      t->SetAllDataFormat(std::make_shared<TzmtBinaryStreamFormat>());
      back->SetAllDataFormat(std::make_shared<TzmtBinaryStreamFormat>());
      back->SetAllData(t->GetAllData());
    }
    // Saving and loading are expected to give two packs and two unpacks for both formats.
    EXPECT_EQ(packed, 2) << commaText;
    EXPECT_EQ(unpacked, 2) << commaText;
    EXPECT_EQ(Cells(*back), Cells(*t)) << commaText;
  }
}

TEST(MemTableFormats, FormatErrorsAndATableWithoutFields)
{
  auto t = MakeMeasureTable();
  // With no format set, both reading and writing the data throw.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->GetCommaText()), "No format specified.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->SetAllData(QByteArray())), "No format specified.");
  t->SetCommaTextFormat(std::make_shared<TzmtCommaTextStreamFormat>());
  AppendRow(*t, "waist", 1);
  const struct {
    const char *Text, *Message;
  } bad[] = {
      {"Name,Num\r\n\"open,1\r\n", "The comma text is damaged: line 2 has a quote that is never closed."},
      {"Name,Num\r\n\"a\"b,1\r\n", "The comma text is damaged: line 2 has text after a closing quote."},
      {"Name,Num\r\nhip,many\r\n",
       "The comma text is damaged: line 2 doesn't fit field Num: 'many' is not a valid integer value."},
      {"", "The comma text is damaged: line 1 has no field names."},
  };
  for (const auto &b : bad) {
    // Each damaged text is refused with a message that names the line and the fault.
    EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->SetCommaText(QString::fromUtf8(b.Text))), b.Message)
        << b.Text;
  }
  // Because the rows from before survive each refused load, a failing load leaves the open table
  // unchanged.
  EXPECT_EQ(Column(*t, "Name"), QStringList{"waist"}) << "a refused text changes nothing";

  // A closed table without fields takes the names as text fields; unknown columns are skipped.
  TzmtMemTable bare;
  bare.SetCommaTextFormat(std::make_shared<TzmtCommaTextStreamFormat>());
  // The closed table with no fields builds string fields from the header line. B gets size 2,
  // matching its longest value "yy".
  bare.SetCommaText("A,B\nx,\"\"\n,yy\n");
  ASSERT_TRUE(bare.GetActive());
  EXPECT_EQ(bare.FieldByName("B")->GetSize(), 2);
  EXPECT_EQ(Column(bare, "A"), (QStringList{"x", ""}));
  bare.First();
  // A quoted empty value is an empty string, while an unquoted empty value reads as null.
  EXPECT_TRUE(bare.FieldByName("B")->GetValue().isValid()) << "\"\" is an empty text";
  bare.Next();
  EXPECT_FALSE(bare.FieldByName("A")->GetValue().isValid()) << "nothing is a null";

  // A refused text leaves a closed table closed, without the fields it would have given it.
  for (const char *text : {"A,B,A\nx,y,z\n", "A,,B\n", "A,B\n\"x,y\n"}) {
    TzmtMemTable closed;
    closed.SetCommaTextFormat(std::make_shared<TzmtCommaTextStreamFormat>());
    EXPECT_THROW(closed.SetCommaText(text), EMemTableError) << text;
    EXPECT_FALSE(closed.GetActive()) << text;
    EXPECT_EQ(closed.GetFieldDefs().GetCount(), 0) << text;
  }
}

// ---- data kept with the window ----

TEST(MemTableFormats, DataKeptWithTheWindowAndDesignActivation)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "waist", 1);
  // Form data stays empty until both StoreDataOnForm and a form format are set.
  EXPECT_TRUE(t->GetFormData().isEmpty()) << "StoreDataOnForm is off";
  t->SetStoreDataOnForm(true);
  EXPECT_TRUE(t->GetFormData().isEmpty()) << "no FormFormat";
  t->SetFormFormat(std::make_shared<TzmtBinaryStreamFormat>());
  const QByteArray kept = t->GetFormData();
  ASSERT_FALSE(kept.isEmpty());

  for (const bool activation : {true, false}) {
    auto again = std::make_unique<TzmtMemTable>();
    again->GetFieldDefs() = t->GetFieldDefs();
    again->SetStoreDataOnForm(true);
    again->SetFormFormat(std::make_shared<TzmtBinaryStreamFormat>());
    // Design activation is on by default. With it on, SetFormData opens the table; with it off,
    // the data waits until Open.
    EXPECT_TRUE(again->GetDesignActivation());
    again->SetDesignActivation(activation);
    again->SetFormData(kept);
    EXPECT_EQ(again->GetActive(), activation);
    // Kept data waits for the table to open, and is kept again meanwhile.
    EXPECT_EQ(again->GetFormData().mid(5), kept.mid(5));
    if (!activation)
      again->Open();
    EXPECT_EQ(Column(*again, "Name"), QStringList{"waist"});
  }

  auto damaged = MakeMeasureTable();
  damaged->SetStoreDataOnForm(true);
  damaged->SetFormFormat(std::make_shared<TzmtBinaryStreamFormat>());
  // Bytes that the format can't read throw a dedicated error.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, damaged->SetFormData("junk")),
            "The table data kept with the window is damaged.");
}

} // namespace
