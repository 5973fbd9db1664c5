// DraperonD: the pattern designer. Its start-up is in uStartUp.h.
#include "DrpApplication.h"
#include "mainwindow/uStartUp.h"

int main(int argc, char *argv[])
{
  TDrpApplication app(argc, argv);
  return RunDraperonDesigner(app);
}
