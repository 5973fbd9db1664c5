// Small helpers shared by the test programs.
#pragma once

#include <QString>
#include <QTemporaryDir>

// Where tests keep artefacts meant for a person to look at (widget grabs as PNG).
QString TestArtefactPath(const QString &FileName);
