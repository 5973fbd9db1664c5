// The messages a file that cannot be opened or written is told in, the same wherever it happens
// (documents, exports, imports, settings): the file named first, then the system's reason. The
// translation table carries their texts.
#pragma once

#include <QString>

QString FileOpenError(const QString &FileName, const QString &Reason);
QString FileWriteError(const QString &FileName, const QString &Reason);
