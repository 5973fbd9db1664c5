// TJvPageControl: a tab widget whose tabs can be hidden, so that its pages are switched only by
// code (the main window's page area, the settings dialog's pages chosen from a tree), and whose
// pages sit ClientBorderWidth pixels inside the pane. The usual page area lies 4 pixels inside
// the pane, hence the default of 4; a width of 0 lets the pages fill the pane.
#pragma once

#include <QRect>
#include <QTabWidget>

class QStackedWidget;

class TJvPageControl : public QTabWidget {
  Q_OBJECT
  Q_PROPERTY(int ClientBorderWidth READ GetClientBorderWidth WRITE SetClientBorderWidth)
  Q_PROPERTY(bool HideAllTabs READ GetHideAllTabs WRITE SetHideAllTabs)

public:
  explicit TJvPageControl(QWidget *Parent = nullptr);

  int GetClientBorderWidth() const { return FClientBorderWidth; }
  void SetClientBorderWidth(int Value);
  bool GetHideAllTabs() const { return FHideAllTabs; }
  // Hidden tabs: the current page stays current, and the control takes no focus by Tab.
  void SetHideAllTabs(bool Value);

  // Where the pages go, in the control's coordinates.
  QRect DisplayRect() const;

protected:
  bool event(QEvent *Event) override;
  void tabInserted(int Index) override;
  void tabRemoved(int Index) override;

private:
  // The tab widget lays its pages out itself on many occasions; each time they are moved to
  // DisplayRect afterwards.
  void PlacePages();

  QStackedWidget *FStack = nullptr;
  int FClientBorderWidth = 4;
  bool FHideAllTabs = false;
};
