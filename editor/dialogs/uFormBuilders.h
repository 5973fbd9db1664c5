// Small builders the editor's forms are made with in code: a widget with its component name, a
// caption label, a number box with a unit. Every component carries the name the translation
// table knows it by.
#pragma once

#include "LwExtEdit.h"

#include <QLabel>
#include <QString>
#include <QWidget>

template <class T> T *Named(QWidget *Owner, const char *Name)
{
  auto *w = new T(Owner);
  w->setObjectName(QString::fromLatin1(Name));
  return w;
}

inline QLabel *Caption(QWidget *Owner, const char *Name, const QString &Text)
{
  auto *label = Named<QLabel>(Owner, Name);
  label->setText(Text);
  return label;
}

inline TLwExtEdit *NumberBox(QWidget *Owner, const char *Name, int Precision, const QString &Unit)
{
  auto *box = Named<TLwExtEdit>(Owner, Name);
  box->SetPrecision(Precision);
  box->SetCurrencyStr(Unit);
  return box;
}
