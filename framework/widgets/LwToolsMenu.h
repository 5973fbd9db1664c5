// The user tools menu: TLwToolsMenu keeps the external programs the user can start from the main
// window's tools menu, private tools (changed only by editing the INI file) and public tools
// (edited in TfrmToolsCfg), stores them in the TOOLS-MENU section of the settings INI file
// (uDraperonSettings.h) and builds the menu entries under the menu it is given.
//
// Each tool is one INI line "Title|Program|WorkDir|Params|", split with GetToken (Tokens.h); the
// tool dialog (Frm_AddToolsMenuItem.h) refuses the "|" in a field so a line always splits back
// into the same four fields.
#pragma once

#include "uCustomForm.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QListWidget;
class QPushButton;
class TIniFile;
class TStrConst;

struct TLwToolItem {
  QString Title;
  // The program file started by the tool's entry.
  QString Program;
  QString WorkDir;
  QString Params;

  bool operator==(const TLwToolItem &) const = default;
};

class TLwToolsMenu : public QObject {
  Q_OBJECT

public:
  // Named "ToolsMenu", the component name the main window gives it.
  explicit TLwToolsMenu(QObject *Owner = nullptr);
  ~TLwToolsMenu() override;

  int PrivateCount() const { return int(FPrivate.size()); }
  int PublicCount() const { return int(FPublic.size()); }
  // A tool by 0-based position; outside the list throws Exception "Private Item Index out of
  // range 5" / "Public Item Index out of range 5".
  const TLwToolItem &PrivateItems(int Index) const;
  const TLwToolItem &PublicItems(int Index) const;

  // Each rebuilds the menu. Set and Delete ignore a position outside the list.
  int AddPublic(const TLwToolItem &Tool);
  void SetPublic(int Index, const TLwToolItem &Tool);
  void DeletePublic(int Index);

  // Load reads IniFileName when the file exists; Save writes it when the name is set (throws
  // Exception when the file cannot be written, leaving it as it was).
  void Load();
  void Save();

  QMenu *GetMenuItem() const { return FMenuItem; }
  // The menu the entries are built in; the entries leave the old one. A menu that is destroyed
  // is forgotten.
  void SetMenuItem(QMenu *Value);
  QString GetIniFileName() const { return FIniFileName; }
  // A new name loads the tools from it.
  void SetIniFileName(const QString &Value);

  // Fired after each rebuild of the menu.
  std::function<void(QObject *Sender)> OnAfterMenuChange;

  // Both lists from section TOOLS-MENU, then the menu. A count that is not a number is 0; a
  // count beyond the lines of the section is cut to them, so a damaged count cannot make
  // millions of tools.
  virtual void LoadFromIni(const TIniFile &Ini);
  // Replaces section TOOLS-MENU with both lists; the file's other sections stay.
  virtual void SaveToIni(TIniFile &Ini);
  virtual void DoAfterMenuChange();

  // The tool of an entry: its program started when the file exists (an executable with its
  // parameters in its working folder, any other file opened with its application); nothing
  // otherwise.
  void ExecuteTool(const TLwToolItem &Tool);
  // The configuration dialog on the public tools, modal.
  void ShowConfiguration();

private:
  void BuildMenu();
  void ClearMenu();
  void EntryClicked(QAction *Entry);

  std::vector<TLwToolItem> FPrivate;
  std::vector<TLwToolItem> FPublic;
  QPointer<QMenu> FMenuItem;
  QMetaObject::Connection FMenuWatch;
  std::vector<QPointer<QAction>> FEntries;
  QString FIniFileName;
  bool FDestroying = false;
};

// The configuration dialog of the public tools: add, edit, delete and reorder, each change saved
// at once.
class TfrmToolsCfg : public TfrmCustomForm {
  Q_OBJECT

public:
  // The dialog edits ToolsMenu's public tools; without one it shows an empty list.
  explicit TfrmToolsCfg(TLwToolsMenu *ToolsMenu = nullptr, QWidget *Parent = nullptr);

  QListWidget *lbTools;
  QPushButton *btnAdd;
  QPushButton *btnEdit;
  QPushButton *btnDelete;
  QPushButton *btnUp;
  QPushButton *btnDown;
  QPushButton *btnClose;
  TStrConst *Msg;

  void AddClick();
  void EditClick();
  void DeleteClick();
  // Moves the selected tool one place up (-1) or down (+1).
  void MoveClick(int Step);

protected:
  void showEvent(QShowEvent *Event) override;

private:
  // The list from the public tools, Selected (clamped) selected.
  void FillList(int Selected);
  // The position of the selected tool, -1 when none is.
  int SelectedTool() const;
  // Edit, delete and the moves only where they have a tool to act on.
  void UpdateButtons();
  // Saves the tools after a change and shows a failure to write.
  void SaveTools();

  QPointer<TLwToolsMenu> FToolsMenu;
};
