// The program's own icons for its actions and tool-bar buttons: one set, drawn as vectors at
// whatever size a tool bar or menu asks for, so they stay sharp and alike on every machine (no
// icon theme is needed). A disabled icon is drawn in grey.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The icon of that name (see ActionIconNames); an unknown name gives a null icon.
QIcon ActionIcon(const QString &Name);
// Every name ActionIcon knows.
QStringList ActionIconNames();
