// Drapsize: the body-measures and size-tables program. Its start-up is in MeasuresProgram.h.
#include "DrpApplication.h"
#include "MeasuresProgram.h"

int main(int argc, char *argv[])
{
  TDrpApplication app(argc, argv);
  return RunMeasuresProgram(app);
}
