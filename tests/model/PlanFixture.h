// A document around a plan for the plan and undo tests: sizes that the plan keeps entries for,
// and parts as plain sets of element references.
#pragma once

#include "model/plan/ModelPlan.h"

#include <algorithm>
#include <memory>
#include <vector>

// Stands in for a part as a plain vector of element pointers it does not own.
struct TFakePart : TObject {
  std::vector<TModelElement *> Elements;
  bool Contains(const TModelElement *E) const
  {
    return std::find(Elements.begin(), Elements.end(), E) != Elements.end();
  }
};

// Test implementation of the plan's document: it holds the sizes, parts and plan and counts
// PlanChanged calls.
class TFakeDocument : public IPlanDocument {
public:
  TModelSizeList Sizes;
  std::vector<std::unique_ptr<TFakePart>> Parts;
  // Built after Sizes and Parts, so they exist when the plan is made, and destroyed before them.
  TModelPlan Plan{this};
  int Changes = 0;
  Extended Margin = 2;
  bool AutoCalculate = false;

  // Registering the plan as entry holder makes sizes added later give the plan's elements their
  // per-size entries.
  TFakeDocument() { Sizes.AddEntryHolder(&Plan); }

  Extended GetMargin() const override { return Margin; }
  int GetSelectedColor() const override { return 255; }
  bool GetAutoCalculate() const override { return AutoCalculate; }
  // The interface method is const but hands out a list the plan may change.
  TModelSizeList *GetSizes() const override { return const_cast<TModelSizeList *>(&Sizes); }
  void PlanChanged() override { ++Changes; }
  // Removes every occurrence of the element from each part.
  void RemoveFromParts(TModelElement *Element) override
  {
    for (auto &p : Parts)
      p->Elements.erase(std::remove(p->Elements.begin(), p->Elements.end(), Element), p->Elements.end());
  }
  std::vector<TObject *> PartsContaining(const TModelElement *Element) const override
  {
    std::vector<TObject *> result;
    for (auto &p : Parts)
      if (p->Contains(Element))
        result.push_back(p.get());
    return result;
  }
  void AddToPart(TObject *Part, TModelElement *Element) override
  {
    static_cast<TFakePart *>(Part)->Elements.push_back(Element);
  }

  TFakePart *AddPart(std::initializer_list<TModelElement *> Elements)
  {
    Parts.push_back(std::make_unique<TFakePart>());
    Parts.back()->Elements = Elements;
    return Parts.back().get();
  }
  void DeletePart(TFakePart *Part)
  {
    // The plan is told while the part still exists; Part must be one of Parts.
    Plan.PartDeleting(Part);
    Parts.erase(std::find_if(Parts.begin(), Parts.end(), [Part](auto &p) { return p.get() == Part; }));
  }

  TModelPoint *Point(Extended X, Extended Y, const QString &Name = QString())
  {
    // AddPoint stores a copy and returns the stored point.
    return Plan.GetPoints()->AddPoint(TModelPoint(X, Y, Name));
  }
  TModelLine *Line(TModelPoint *A, TModelPoint *B)
  {
    // AddClone stores a copy; the returned element is that copy, cast back to a line.
    return static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(A, B)));
  }
};
