// Help: a help window of our own that shows the topics of a compiled help file (.chm), read
// through chmlib. Callers name a topic as "<help file>::/html\intro.html" (or the file alone
// for its start page; either slash separates folders) and send one of two commands: show a
// topic, or close every help window. Without the help file, or before LoadHtmlHelp, help shows
// nothing and raises nothing.
//
// The programs call LoadHtmlHelp at start-up and UnloadHtmlHelp before the application object
// goes away (it closes the help windows).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QWidget;

inline constexpr unsigned HH_DISPLAY_TOPIC = 0;
inline constexpr unsigned HH_CLOSE_ALL = 18;

// Always succeeds: the viewer is built in.
bool LoadHtmlHelp();
bool IsHtmlHelpLoaded();
// Closes the help windows; harmless when not loaded.
bool UnloadHtmlHelp();

// HH_DISPLAY_TOPIC shows Path's topic in the help window of its file (made on first use) and
// returns that window; a missing or unreadable file, or a file without the topic and without a
// start page, returns nullptr and shows nothing. HH_CLOSE_ALL closes every help window.
QWidget *HtmlHelp(QWidget *Owner, const QString &Path, unsigned Command, quintptr Data);

// The text of the first record with Code in a help file's "/#SYSTEM" object (a 4-byte version,
// then records of a 2-byte code, a 2-byte length and that many bytes; 2 names the start page, 3
// the title): up to its first zero byte, as UTF-8 when it is valid UTF-8, else as Windows-1251.
// Empty when no whole record has the code; a record cut short ends the search.
QString ChmSystemString(const QByteArray &System, int Code);

// A help file in the "Help" folder beside the program.
QString HelpFileName(const QString &Name);
