// DraperonD: the pattern designer. Its start-up is in uStartUp.h.
#include "mainwindow/uStartUp.h"

int main(int argc, char *argv[])
{
  TDraperonApplication app(argc, argv);
  return RunDraperonDesigner(app);
}
