// The picture chooser of the palette (TfrmPrictureSelect, "Picture select"): the palette's pictures
// as large icons, and "Add From File", which adds a bitmap or icon file to the palette's pictures
// at once (kept even when the chooser is then cancelled). The save-to-palette dialog opens it.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TPalette;
class TStrConst;

class TfrmPrictureSelect : public QDialog {
  Q_OBJECT

public:
  explicit TfrmPrictureSelect(QWidget *Parent = nullptr);

  QListWidget *lvPictures;
  QPushButton *btnAddFromFile;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

  void SetPalette(TPalette *Palette);
  // The chosen picture, -1 for none.
  int GetSelected() const;
  void SetSelected(int Index);
  // Loads the file into the palette's pictures and the list (chosen); false when it is no picture.
  bool AddFromFile(const QString &FileName);

private:
  void AddFromFileClick();

  TPalette *FPalette = nullptr;
};

// The picture chosen on OK, -1 when cancelled or none was chosen.
int ExecutePictureSelect(TPalette &Palette, int Current);
