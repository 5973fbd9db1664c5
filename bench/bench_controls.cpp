// links: controls
// The formula editor's costs: colouring a whole 2,000-line formula text, one keystroke in it (the
// incremental re-colouring and the ranges that follow the edit), a 1 MB paste into the formula
// editor and into the plain editor, and one full repaint.
#include "BenchQtMain.h"
#include "controls/SourceEditUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A formula editor set up as the plan page's, its word lists filled as for a large model.
std::unique_ptr<TSourceEdit> FormulaEditor()
{
  // Word lists 0, 1 and 3 get 2,000 point names, 2,000 line names and 300 measure names, so the
  // coloured names in the text below are all known words; list 2 is left as configured.
  auto e = std::make_unique<TSourceEdit>();
  e->resize(500, 400);
  ConfigureFormulaEditor(*e);
  QStringList points, lines, measures;
  for (int i = 1; i <= 2000; ++i)
    points << QString("P%1").arg(i);
  for (int i = 1; i <= 2000; ++i)
    lines << QString("L%1").arg(i);
  for (int i = 1; i <= 300; ++i)
    measures << QString("Measure%1").arg(i);
  TSyntaxColoring &c = e->GetSyntaxColoring();
  c.BeginUpdate();
  c.GetWordLists().GetItem(0)->SetWords(points);
  c.GetWordLists().GetItem(1)->SetWords(lines);
  c.GetWordLists().GetItem(3)->SetWords(measures);
  c.EndUpdate();
  return e;
}

QString FormulaText(int Lines)
{
  QStringList text;
  for (int i = 1; i <= Lines; ++i) {
    // The lines cycle through four shapes; for example, i = 4 gives "P4 = Point[ P3 ; Measure5 * 2
    // + (L3 - 1.5) ]", and i = 1 gives an indented measure line ending in a braced remark.
    switch (i % 4) {
    case 0:
      text << QString("P%1 = Point[ P%2 ; Measure%3 * 2 + (L%2 - 1.5) ]")
                  .arg(i)
                  .arg(i / 2 + 1)
                  .arg(i % 300 + 1);
      break;
    case 1:
      text << QString("  Measure%1 = (Measure%2 + 3.25) / 2 {half of it}").arg(i % 300 + 1).arg(i % 299 + 1);
      break;
    case 2:
      text << QString("L%1 = Line[ P%2 ; P%3 ]").arg(i).arg(i - 1).arg(i + 1);
      break;
    default:
      text << QString("\tP%1 = Intersection[ L%2 ; L%3 ]").arg(i).arg(i - 2).arg(i - 1);
    }
  }
  // CR LF line ends, as a text read from a file would have.
  return text.join("\r\n");
}

QString MegabyteText()
{
  QString big;
  // Each line is under 100 characters, so the loop, which stops only once 1 MiB is reached,
  // overruns by less than the extra room reserved here.
  big.reserve((1 << 20) + 100);
  for (int i = 0; big.size() < (1 << 20); ++i)
    big += QString("P%1 = Point[ P%2 ; Measure%3 * 2 + (L%1 - 1.5) ]\n")
               .arg(i % 2000 + 1)
               .arg(i % 1999 + 1)
               .arg(i % 300 + 1);
  return big;
}

void BM_ColourFormulaText2000Lines(benchmark::State &State)
{
  auto e = FormulaEditor();
  const QString text = FormulaText(2000);
  for (auto _ : State) {
    // The same whole text is set on every pass, so each pass colours all 2,000 lines anew.
    e->SetText(text);
    benchmark::DoNotOptimize(e->GetFirstRange());
  }
  // The span count comes from the last pass only.
  State.counters["spans"] = double(e->GetRanges().GetCount());
}
BENCHMARK(BM_ColourFormulaText2000Lines)->Unit(benchmark::kMillisecond);

void BM_KeystrokeIn2000LineFormulaText(benchmark::State &State)
{
  auto e = FormulaEditor();
  e->SetText(FormulaText(2000));
  const int at = e->LineStart(1000) + 5;
  for (auto _ : State) {
    e->SetCaretPos(at);
    e->SetSelText("x");
    e->SetSelection(at, 1);
    e->SetSelText(QString());
  }
}
BENCHMARK(BM_KeystrokeIn2000LineFormulaText)->Unit(benchmark::kMicrosecond);

void Paste(benchmark::State &State, TMemoComponent &Editor)
{
  // The clipboard is filled once; each pass empties the editor untimed, so every paste lands in an
  // empty editor.
  QGuiApplication::clipboard()->setText(MegabyteText());
  for (auto _ : State) {
    State.PauseTiming();
    Editor.SetText(QString());
    State.ResumeTiming();
    Editor.PasteFromClipboard();
    benchmark::DoNotOptimize(Editor.GetTextLen());
  }
  // Each pass counts exactly 1 MiB, though the pasted text runs slightly past it.
  State.SetBytesProcessed(int64_t(State.iterations()) * (1 << 20));
}

void BM_PasteMegabyteIntoFormulaEditor(benchmark::State &State)
{
  auto e = FormulaEditor();
  Paste(State, *e);
}
BENCHMARK(BM_PasteMegabyteIntoFormulaEditor)->Unit(benchmark::kMillisecond);

void BM_PasteMegabyteIntoPlainEditor(benchmark::State &State)
{
  TMemoComponent e;
  e.resize(500, 400);
  Paste(State, e);
}
BENCHMARK(BM_PasteMegabyteIntoPlainEditor)->Unit(benchmark::kMillisecond);

void BM_RepaintFormulaEditor(benchmark::State &State)
{
  auto e = FormulaEditor();
  e->SetText(FormulaText(2000));
  // Scrolled to the middle of the text, so each grab paints coloured lines from the middle of the
  // text.
  e->SetTopLine(1000);
  for (auto _ : State) {
    QPixmap shot = e->grab();
    benchmark::DoNotOptimize(shot);
  }
}
BENCHMARK(BM_RepaintFormulaEditor)->Unit(benchmark::kMillisecond);

} // namespace

DRP_BENCHMARK_QT_MAIN()
