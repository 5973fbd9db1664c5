// Every file the system writes goes through here: the bytes go to a temporary file beside the
// target, which is renamed over it only when all of them are on disk, so a failure at any point
// leaves the old file byte for byte.
#pragma once

#include <QByteArray>
#include <QString>

// Throws Exception carrying the system's reason (QFileDevice::errorString) when the folder
// cannot be written, the disk fills up or the rename fails.
void SaveFileAtomically(const QString &Path, const QByteArray &Bytes);
