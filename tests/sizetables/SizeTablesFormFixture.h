// What the tests of the size-tables window and its frames share: a program folder of their own
// (DRAPERON_HOME) holding a small catalogue, scripted answers to every message box and dialog,
// and a user's hands on a data grid (go to a cell, type into it).
#pragma once

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest prints QString values in failure messages as text.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
  *Out << '"' << Text.toStdString() << '"';
}

// Three tables over four measures; "Ог" heads a row in every table.
inline std::unique_ptr<TSizeTables> SampleCatalogue()
{
  auto root = std::make_unique<TSizeTables>();
  auto measure = [&](const char *Name, const char *Abbr, const char *Info) {
    auto m = std::make_unique<TMeasure>();
    m->SetName(QString::fromUtf8(Name));
    m->SetAbbreviation(QString::fromUtf8(Abbr));
    m->SetInfo(QString::fromUtf8(Info));
    return root->GetMeasures()->Add(std::move(m));
  };
  TMeasure *chest = measure("Обиколка на гърдите", "Ог", "Мери се през най-изпъкналите точки.");
  TMeasure *waist = measure("Обиколка на талията", "От", "");
  TMeasure *hip = measure("Обиколка на ханша", "Ох", "");
  TMeasure *sleeve = measure("Дължина на ръкава", "Др", "");
  struct TRow {
    TMeasure *Measure;
    std::vector<Extended> Values;
  };
  auto table = [&](const char *Name, const char *Info, std::vector<const char *> Sizes,
                   std::vector<TRow> Rows) {
    auto t = std::make_unique<TSizeTable>();
    t->SetName(QString::fromUtf8(Name));
    t->SetInfo(QString::fromUtf8(Info));
    for (const char *size : Sizes) {
      auto s = std::make_unique<TTableSize>();
      s->SetName(QString::fromUtf8(size));
      t->AddSize(std::move(s));
    }
    for (const TRow &row : Rows) {
      TTableMeasure *r = t->AddMeasure(row.Measure);
      for (size_t i = 0; i < row.Values.size(); ++i)
        r->GetValues()->Items(int(i))->SetValue(row.Values[i]);
    }
    root->GetTables()->Add(std::move(t));
  };
  table("Дамски размери", "Ръст 164 см", {"44", "46", "48"},
        {{chest, {88, 92, 96}}, {waist, {70, 74, 78}}, {hip, {96, 100, 104}}});
  table("Мъжки размери", "", {"48", "50", "52"}, {{chest, {96, 100, 104}}, {sleeve, {60, 61, 62}}});
  table("Детски размери", "", {"98", "104"}, {{chest, {52, 54}}});
  root->SetModified(false);
  return root;
}

// A program folder of the test's own, removed afterwards.
class TSizeTablesHome {
public:
  TSizeTablesHome() : FOldHome(qgetenv("DRAPERON_HOME")) { qputenv("DRAPERON_HOME", FDir.path().toUtf8()); }
  ~TSizeTablesHome()
  {
    if (FOldHome.isEmpty())
      qunsetenv("DRAPERON_HOME");
    else
      qputenv("DRAPERON_HOME", FOldHome);
  }
  TSizeTablesHome(const TSizeTablesHome &) = delete;
  TSizeTablesHome &operator=(const TSizeTablesHome &) = delete;

  QString Path() const { return FDir.path(); }
  QString CatalogueFile() const { return FDir.path() + "/SizeTables/SizeTables.db"; }
  void WriteCatalogue(TSizeTables &Tables) const
  {
    TSizeTablesWrite writer;
    writer.SetFileName(CatalogueFile());
    writer.Execute(&Tables);
  }
  void WriteSample() const { WriteCatalogue(*SampleCatalogue()); }
  // The catalogue as the file now holds it.
  std::unique_ptr<TSizeTables> ReadBack() const
  {
    auto tables = std::make_unique<TSizeTables>();
    TSizeTablesRead reader;
    reader.SetFileName(CatalogueFile());
    reader.Execute(tables.get());
    return tables;
  }

private:
  QTemporaryDir FDir;
  QByteArray FOldHome;
};

// Typing as a user does, one key per character; unlike QTest::keyClicks it takes any letter.
inline void TypeText(QWidget *Widget, const QString &Text)
{
  for (const QChar ch : Text) {
    QTest::sendKeyEvent(QTest::Press, Widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, Widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// A user's hands on a data grid.
class TGridHands {
public:
  explicit TGridHands(TDBGrid *Grid) : FGrid(Grid) {}
  TDBGridModel *Model() const { return FGrid->GetGridModel(); }
  QString Cell(int Row, int Column) const { return Model()->index(Row, Column).data().toString(); }
  QStringList ColumnTexts(int Column) const
  {
    QStringList texts;
    for (int row = 0; row < Model()->rowCount(); ++row)
      texts << Cell(row, Column);
    return texts;
  }
  QStringList Titles() const
  {
    QStringList titles;
    for (int c = 0; c < Model()->columnCount(); ++c)
      titles << Model()->headerData(c, Qt::Horizontal).toString();
    return titles;
  }
  void GoTo(int Row, int Column) const
  {
    FGrid->setFocus();
    FGrid->setCurrentIndex(Model()->index(Row, Column));
  }
  // Opens the cell editor with F2, replaces its text and commits it with Return.
  bool Type(const QString &Text) const
  {
    FGrid->setFocus();
    QTest::keyClick(FGrid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor)
      return false;
    editor->selectAll();
    TypeText(editor, Text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    return true;
  }
  void TypeAt(int Row, int Column, const QString &Text) const
  {
    GoTo(Row, Column);
    ASSERT_TRUE(Type(Text));
  }
  void Key(Qt::Key Key) const { QTest::keyClick(FGrid, Key); }

private:
  TDBGrid *FGrid;
};

// The messages shown so far, as their texts.
inline QStringList ShownTexts(const TScriptedMessageService &Messages)
{
  QStringList texts;
  for (const auto &shown : Messages.Shown)
    texts << shown.Msg;
  return texts;
}
