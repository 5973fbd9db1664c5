// What the part strip, parts page and part dialog tests share: a real pattern document whose plan
// holds two closed figures, a 20 x 30 cm rectangle and a 10 x 10 cm square, made parts "Гръб" and
// "Предница", with two sizes "S" and "M" (size "M" moves one rectangle corner 4 cm right and 6 cm
// down, so its outline is 24 x 36 cm); and the scripted message service that answers the boxes.
#pragma once

#include "model/document/Model.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "platform/widgets/MessageService.h"

#include <QDialog>

#include <functional>
#include <memory>

class TPartsDocument {
public:
  std::unique_ptr<TDrpModel> Document =
      TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.drp"));
  TModelPlan &Plan = *Document->GetPlan();
  TModelPartList &Parts = *Document->GetParts();
  TModelPoint *A, *B, *C, *D, *E, *F, *G, *H;

  TPartsDocument()
  {
    Document->SetWorkAreaWidth(200);
    Document->SetWorkAreaHeight(200);
    A = Point(10, 10, "A");
    B = Point(30, 10, "B");
    C = Point(30, 40, "C");
    D = Point(10, 40, "D");
    E = Point(50, 10, "E");
    F = Point(60, 10, "F");
    G = Point(60, 20, "G");
    H = Point(50, 20, "H");
    Document->GetSizes()->AddSize(QStringLiteral("S"));
    Document->GetSizes()->AddSize(QStringLiteral("M"));
    C->SetDX(1, 4);
    C->SetDY(1, 6);
    TModelPart *back = Part(QStringLiteral("Гръб"), {A, B, C, D});
    back->SetStraightCount(2);
    back->SetOppositeCount(0);
    TModelPart *front = Part(QStringLiteral("Предница"), {E, F, G, H});
    front->SetStraightCount(1);
    front->SetOppositeCount(1);
    Parts.RebuildContours();
  }

  TModelPoint *Point(Extended X, Extended Y, const char *Name)
  {
    return Plan.GetPoints()->AddPoint(TModelPoint(X, Y, QString::fromUtf8(Name)));
  }
  TModelLine *Line(TModelPoint *P, TModelPoint *Q)
  {
    return static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(P, Q)));
  }
  // A part of the closed figure through the four corners: its points and its four sides.
  TModelPart *Part(const QString &Name, std::initializer_list<TModelPoint *> Corners)
  {
    TModelPart part;
    part.SetName(Name);
    std::vector<TModelPoint *> c(Corners);
    for (size_t i = 0; i < c.size(); ++i) {
      part.AddElement(c[i]);
      part.AddElement(Line(c[i], c[(i + 1) % c.size()]));
    }
    return Parts.GetPart(Parts.AddCopy(part));
  }
};

// The scripted message service with a dialog handler that runs a script on the dialog and answers
// with the result the script left.
class TPartsMessages : public TScriptedMessageService {
public:
  void Answer(std::function<void(QDialog &)> Script)
  {
    OnDialog = [Script](QDialog &Dialog) {
      Script(Dialog);
      return Dialog.result();
    };
  }
};
