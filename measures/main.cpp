// Drapsize: the body-measures and size-tables program. Its start-up is in MeasuresProgram.h.
#include "MeasuresProgram.h"
#include "framework/widgets/DrpApplication.h"

int main(int argc, char *argv[])
{
  TDrpApplication app(argc, argv);
  return RunMeasuresProgram(app);
}
