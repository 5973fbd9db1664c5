// The help window is a QTextBrowser whose pages, style sheets and pictures come out of the .chm
// file through chmlib; page addresses are scheme-less URLs holding the path inside the file
// ("/html/intro.html"), and links are resolved here against the page shown. One window per help
// file is kept and reused. Pages are decoded as UTF-8 when they are valid UTF-8, else as
// Windows-1251, the code page the help was written in.
#include "HtmlHlp.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Cp1251.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <chm_lib.h>
#include <memory>
#include <vector>

namespace {

// Nothing in a help file is this large; a damaged length must not become an allocation.
constexpr quint64 MaxObjectSize = 64ull << 20;

// Stateless decoding treats the bytes as complete, so an unfinished sequence at the end is also an
// error and the bytes go to Windows-1251.
QString DecodeText(const QByteArray &Bytes)
{
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(Bytes);
  return utf8.hasError() ? Cp1251ToString(Bytes) : text;
}

} // namespace

QString ChmSystemString(const QByteArray &System, int Code)
{
  const auto byte = [&](qsizetype i) { return uint(uchar(System[i])); };
  // After a 4-byte header, each entry is a 2-byte little-endian code, a 2-byte little-endian
  // length and that many bytes. Example: bytes 02 00 05 00 and then five bytes form code 2 with a
  // 5-byte value.
  for (qsizetype pos = 4; pos + 4 <= System.size();) {
    const uint code = byte(pos) | byte(pos + 1) << 8;
    const qsizetype length = qsizetype(byte(pos + 2) | byte(pos + 3) << 8);
    pos += 4;
    // A length that runs past the end stops the walk, so a damaged record yields an empty string
    // and never reads outside System.
    if (length > System.size() - pos)
      break;
    if (code == uint(Code)) {
      QByteArray text = System.mid(pos, length);
      // A value ends at its first NUL, which is dropped along with anything after it.
      const qsizetype nul = text.indexOf('\0');
      if (nul >= 0)
        text.truncate(nul);
      return DecodeText(text);
    }
    pos += length;
  }
  return QString();
}

namespace {

class TChmArchive {
public:
  // chmlib takes the path in the file system's encoding. A failed open leaves FHandle null, which
  // IsOpen reports and Resolve checks.
  explicit TChmArchive(const QString &FileName) : FHandle(chm_open(QFile::encodeName(FileName).constData()))
  {
  }
  ~TChmArchive()
  {
    if (FHandle)
      chm_close(FHandle);
  }
  TChmArchive(const TChmArchive &) = delete;
  TChmArchive &operator=(const TChmArchive &) = delete;

  bool IsOpen() const { return FHandle != nullptr; }

  bool Contains(const QString &Path) const
  {
    chmUnitInfo info;
    return Resolve(Path, info);
  }

  bool Read(const QString &Path, QByteArray &Data) const
  {
    chmUnitInfo info;
    // The size is checked before Data is resized, so a damaged length never becomes an allocation.
    if (!Resolve(Path, info) || info.length > MaxObjectSize)
      return false;
    Data.resize(qsizetype(info.length));
    if (info.length == 0)
      return true;
    const LONGINT64 got = chm_retrieve_object(FHandle, &info, reinterpret_cast<unsigned char *>(Data.data()),
                                              0, LONGINT64(info.length));
    // Anything less than the whole object counts as a failed read.
    return got == LONGINT64(info.length);
  }

  // The start page and the title from the file's system record; the first page of the file when
  // the record names none.
  QString DefaultTopic() const
  {
    // Paths inside the file are absolute, so a start page named without a leading '/' is given one
    // before it is looked up.
    QString topic = SystemString(2);
    if (!topic.isEmpty()) {
      if (!topic.startsWith(u'/'))
        topic.prepend(u'/');
      // A start page that the file does not contain falls through to the first page.
      if (Contains(topic))
        return topic;
    }
    QString first;
    // FirstPage stops the walk at the first .htm or .html entry; first stays empty when there is
    // none.
    chm_enumerate(FHandle, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, FirstPage, &first);
    return first;
  }

  QString Title() const { return SystemString(3); }

private:
  bool Resolve(const QString &Path, chmUnitInfo &Info) const
  {
    const QByteArray path = Path.toUtf8();
    return FHandle && path.size() <= CHM_MAX_PATHLEN &&
           chm_resolve_object(FHandle, path.constData(), &Info) == CHM_RESOLVE_SUCCESS;
  }

  QString SystemString(int Code) const
  {
    QByteArray data;
    return Read(QStringLiteral("/#SYSTEM"), data) ? ChmSystemString(data, Code) : QString();
  }

  static int FirstPage(chmFile *, chmUnitInfo *Info, void *Context)
  {
    const QString path = QString::fromUtf8(Info->path);
    if (path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) {
      *static_cast<QString *>(Context) = path;
      return CHM_ENUMERATOR_SUCCESS;
    }
    return CHM_ENUMERATOR_CONTINUE;
  }

  chmFile *FHandle;
};

// Owns its archive, so the open file lives exactly as long as the window; WA_DeleteOnClose deletes
// both when the user closes it.
class THelpWindow : public QTextBrowser {
public:
  THelpWindow(const QString &FileName, std::unique_ptr<TChmArchive> Archive)
      : FFileName(FileName), FArchive(std::move(Archive))
  {
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = FArchive->Title();
    setWindowTitle(title.isEmpty() ? QFileInfo(FileName).completeBaseName() : title);
    resize(800, 600);
    // Links are followed here, since Qt cannot resolve them against scheme-less page addresses.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &Link) { Follow(Link); });
  }

  const QString &FileName() const { return FFileName; }
  const TChmArchive &Archive() const { return *FArchive; }

  // The browser asks for every resource here, the page itself included. Each one is read from the
  // archive after being resolved against the page shown; HTML and style sheets go back as text,
  // pictures as raw bytes, and a failed read as an empty QVariant.
  QVariant loadResource(int Type, const QUrl &Name) override
  {
    QByteArray bytes;
    if (!FArchive->Read(Resolved(Name).path(QUrl::FullyDecoded), bytes))
      return QVariant();
    if (Type == QTextDocument::HtmlResource || Type == QTextDocument::StyleSheetResource)
      return DecodeText(bytes);
    return bytes;
  }

private:
  QUrl Resolved(const QUrl &Link) const
  {
    // Links with a scheme and paths starting with '/' stand as they are; others resolve against
    // source(), so "pic.gif" on /html/intro.html gives /html/pic.gif.
    if (!Link.isRelative() || Link.path().startsWith(u'/'))
      return Link;
    return source().resolved(Link);
  }

  void Follow(const QUrl &Link)
  {
    // A link with a scheme leaves the help and is opened through the desktop.
    if (!Link.isRelative()) {
      QDesktopServices::openUrl(Link);
      return;
    }
    // A fragment-only link such as "#part" scrolls within the page shown.
    if (Link.path().isEmpty()) {
      scrollToAnchor(Link.fragment());
      return;
    }
    setSource(Resolved(Link));
  }

  QString FFileName;
  std::unique_ptr<TChmArchive> FArchive;
};

// Set by LoadHtmlHelp; while it is false, HtmlHelp does nothing.
bool Loaded = false;

std::vector<QPointer<THelpWindow>> &Windows()
{
  // A guarded pointer turns null once its window deletes itself on close, so stale entries are
  // detectable.
  static std::vector<QPointer<THelpWindow>> windows;
  return windows;
}

void CloseAll()
{
  // The list is swapped out first, so Windows() is already empty while the windows are deleted;
  // deleting a null pointer does nothing.
  std::vector<QPointer<THelpWindow>> windows;
  windows.swap(Windows());
  for (const QPointer<THelpWindow> &window : windows)
    delete window.data();
}

// "/html\intro.html#part" -> path "/html/intro.html", fragment "part".
QUrl TopicUrl(QString Topic)
{
  Topic.replace(u'\\', u'/');
  QUrl url;
  const qsizetype hash = Topic.indexOf(u'#');
  if (hash >= 0) {
    url.setFragment(Topic.mid(hash + 1));
    Topic.truncate(hash);
  }
  if (!Topic.isEmpty() && !Topic.startsWith(u'/'))
    Topic.prepend(u'/');
  url.setPath(Topic);
  return url;
}

QWidget *DisplayTopic(const QString &Path)
{
  // "file.chm::/html/intro.html" splits at the first "::" into file and topic; with no "::", the
  // whole Path is the file and its default topic is shown.
  const qsizetype separator = Path.indexOf(QLatin1String("::"));
  const QString fileName = separator < 0 ? Path : Path.left(separator);
  const QString topic = separator < 0 ? QString() : Path.mid(separator + 2);
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
    return nullptr;
  // The canonical path lets two spellings of one file share a window.
  const QString canonical = QFileInfo(fileName).canonicalFilePath();

  // Drops the windows that have closed before the search.
  std::erase_if(Windows(), [](const QPointer<THelpWindow> &w) { return w.isNull(); });
  THelpWindow *window = nullptr;
  for (const QPointer<THelpWindow> &w : Windows())
    if (w->FileName() == canonical)
      window = w;

  // made owns a new window until it has a page to show; an early return deletes it along with its
  // archive.
  std::unique_ptr<THelpWindow> made;
  if (!window) {
    auto archive = std::make_unique<TChmArchive>(canonical);
    if (!archive->IsOpen())
      return nullptr;
    made = std::make_unique<THelpWindow>(canonical, std::move(archive));
    window = made.get();
  }

  QUrl url = TopicUrl(topic);
  // A missing or unknown topic falls back to the default topic; a file with no page at all shows
  // nothing.
  if (url.path().isEmpty() || !window->Archive().Contains(url.path())) {
    url = TopicUrl(window->Archive().DefaultTopic());
    if (url.path().isEmpty())
      return nullptr;
  }
  // Only now is a new window kept, so the list never holds a window that showed nothing.
  if (made)
    Windows().emplace_back(made.release());
  window->setSource(url);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

} // namespace

bool LoadHtmlHelp()
{
  // Nothing needs loading, since chmlib reads the files directly; this only sets the flag that
  // HtmlHelp checks.
  Loaded = true;
  return true;
}

bool IsHtmlHelpLoaded()
{
  return Loaded;
}

bool UnloadHtmlHelp()
{
  if (Loaded) {
    // Windows are closed while the flag is still set, because HtmlHelp ignores every command once
    // it is false.
    HtmlHelp(nullptr, QString(), HH_CLOSE_ALL, 0);
    Loaded = false;
  }
  return true;
}

QWidget *HtmlHelp(QWidget * /*Owner*/, const QString &Path, unsigned Command, quintptr /*Data*/)
{
  if (!Loaded)
    return nullptr;
  // Any other command is accepted and does nothing, as are the Owner and Data arguments.
  switch (Command) {
  case HH_DISPLAY_TOPIC:
    return DisplayTopic(Path);
  case HH_CLOSE_ALL:
    CloseAll();
    return nullptr;
  default:
    return nullptr;
  }
}

QString HelpFileName(const QString &Name)
{
  // Help files are named relative to the Help folder and resolved through AppPaths.
  return AppPaths::File(QStringLiteral("Help/") + Name);
}
