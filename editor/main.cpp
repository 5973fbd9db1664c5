// DraperonD: the pattern designer. Its start-up is in uStartUp.h.
#include "editor/mainwindow/uStartUp.h"
#include "framework/widgets/DrpApplication.h"

int main(int argc, char *argv[])
{
  TDrpApplication app(argc, argv);
  return RunDraperonDesigner(app);
}
