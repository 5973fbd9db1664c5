// The undo history on its own: the redo tail, groups (nested, left open, closed by a guard).
#include "model/objects/UndoRedo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An action that writes what it does into a shared log.
class TLogAction : public TUndoRedoAction {
public:
  TLogAction(std::string *ALog, char AName) : FLog(ALog), FName(AName) {}
  void Undo() override { *FLog += std::string("u") + FName; }
  void Redo() override { *FLog += std::string("r") + FName; }
  std::unique_ptr<TUndoRedoAction> Clone() const override { return std::make_unique<TLogAction>(*this); }

private:
  std::string *FLog;
  char FName;
};

struct TUndoFixture {
  std::string Log;
  TUndoRedoMgr Manager;
  void Add(char Name) { Manager.AddAction(TLogAction(&Log, Name)); }
};

TEST(UndoRedo, EmptyHistory)
{
  TUndoRedoMgr m;
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.CanRedo());
  EXPECT_NO_THROW(m.Undo());
  EXPECT_NO_THROW(m.Redo());
}

TEST(UndoRedo, RecordingAfterUndoDropsTheRedoTail)
{
  TUndoFixture f;
  f.Add('a');
  f.Add('b');
  f.Add('c');
  f.Manager.Undo();
  f.Manager.Undo();
  EXPECT_EQ(f.Log, "ucub");
  EXPECT_TRUE(f.Manager.CanRedo());
  EXPECT_TRUE(f.Manager.CanUndo());
  f.Add('d');
  EXPECT_FALSE(f.Manager.CanRedo());
  EXPECT_EQ(f.Manager.GetCount(), 2);
  f.Manager.Undo();
  f.Manager.Undo();
  EXPECT_FALSE(f.Manager.CanUndo());
  f.Manager.Redo();
  f.Manager.Redo();
  EXPECT_EQ(f.Log, "ucubudua"
                   "rard");
}

TEST(UndoRedo, GroupUndoesAndRedoesAsOneStep)
{
  TUndoFixture f;
  f.Add('x');
  f.Manager.BeginGroup();
  f.Add('a');
  f.Add('b');
  f.Add('c');
  f.Manager.EndGroup();
  f.Manager.Undo();
  EXPECT_EQ(f.Log, "ucubua");
  f.Log.clear();
  f.Manager.Redo();
  EXPECT_EQ(f.Log, "rarbrc");
  EXPECT_FALSE(f.Manager.CanRedo());
}

TEST(UndoRedo, GroupsNest)
{
  TUndoFixture f;
  f.Manager.BeginGroup();
  f.Add('a');
  f.Manager.BeginGroup();
  f.Add('b');
  f.Manager.EndGroup(); // inner end: still one group
  f.Add('c');
  f.Manager.EndGroup();
  f.Manager.Undo();
  EXPECT_EQ(f.Log, "ucubua");
  EXPECT_FALSE(f.Manager.CanUndo());

  // EndGroup without a group changes nothing.
  f.Manager.EndGroup();
  EXPECT_FALSE(f.Manager.GetGroupOpen());
}

TEST(UndoRedo, GuardClosesTheGroupWhenAnExceptionLeaves)
{
  TUndoFixture f;
  try {
    TUndoGroup group(f.Manager);
    f.Add('a');
    f.Add('b');
    throw std::runtime_error("stop");
  } catch (const std::runtime_error &) {
  }
  EXPECT_FALSE(f.Manager.GetGroupOpen());
  f.Add('c');
  f.Manager.Undo();
  EXPECT_EQ(f.Log, "uc") << "c is a step of its own after the closed group";
  f.Manager.Undo();
  EXPECT_EQ(f.Log, "ucubua");
}

// A group never ended: Undo closes it first, and Redo then stops at its last action instead of
// running off the end of the history.
TEST(UndoRedo, UndoAndRedoCloseAGroupLeftOpen)
{
  TUndoFixture f;
  f.Manager.BeginGroup();
  f.Add('a');
  f.Add('b');
  f.Manager.Undo();
  EXPECT_EQ(f.Log, "ubua");
  EXPECT_FALSE(f.Manager.GetGroupOpen());
  f.Log.clear();
  f.Manager.Redo();
  EXPECT_EQ(f.Log, "rarb");
  EXPECT_FALSE(f.Manager.CanRedo());
}

} // namespace
