// Undo and redo of key edits on the timeline: one action per edit, kept in
// a linear history by the undo manager.
#pragma once

#include <vector>

class CFilmKey;

namespace Zozur {

class CTrackKey;
class CTrackCtrl;
class CZozurUndoMgr;
class IMainCtrlLink;

// Factory kinds of the actions.
enum {
  FUA_ADD_KEY = 0,
  FUA_DELETE_KEY = 1,
  FUA_CHANGE_SIZE = 2,
  FUA_CLONE_KEY = 3,
  FUA_CHANGE_ATTRIBS = 4,
};

class CZozurUndoAction {
 public:
  CZozurUndoAction() = default;
  CZozurUndoAction(const CZozurUndoAction&) = delete;
  CZozurUndoAction& operator=(const CZozurUndoAction&) = delete;
  virtual ~CZozurUndoAction() = default;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
};

// An action about one key of one row. A forgotten key or row makes the
// action inert: Undo and Redo give false and do nothing.
class CFUAOneKey : public CZozurUndoAction {
 public:
  CFUAOneKey(int kind, bool ownsKey, CZozurUndoMgr* manager);
  // An owning action deletes its key (engine key first).
  ~CFUAOneKey() override;
  virtual CTrackKey* SetKey(CTrackKey* key);
  virtual CTrackCtrl* SetTrackCtrl(CTrackCtrl* row);

  int GetKind() const { return m_kind; }
  CTrackKey* GetKey() const { return m_key; }
  CTrackCtrl* GetTrackCtrl() const { return m_row; }
  bool OwnsKey() const { return m_ownsKey; }
  bool IsInert() const { return m_inert; }
  // The key or row is destroyed elsewhere.
  void Forget(const CTrackKey* key, const CTrackCtrl* row);

 protected:
  bool Usable() const { return !m_inert && m_key && m_row; }
  IMainCtrlLink* Owner() const;
  // Takes the key equal to the recorded one out of the row: the recorded
  // key itself stays with the action, which then owns it; a copy goes.
  bool TakeOutEqualKey();
  // Puts a copy of the recorded key into the row; false when no visual can
  // be made or the copy or the row refuses it.
  bool PutCopy();

  int m_kind;
  CTrackKey* m_key = nullptr;
  CTrackCtrl* m_row = nullptr;
  bool m_ownsKey;
  bool m_inert = false;
  CZozurUndoMgr* m_manager;
};

class CFUAAddKey : public CFUAOneKey {
 public:
  explicit CFUAAddKey(CZozurUndoMgr* manager) : CFUAOneKey(FUA_ADD_KEY, false, manager) {}
  bool Undo() override;
  bool Redo() override;
};

class CFUADeleteKey : public CFUAOneKey {
 public:
  explicit CFUADeleteKey(CZozurUndoMgr* manager) : CFUAOneKey(FUA_DELETE_KEY, true, manager) {}
  bool Undo() override;
  bool Redo() override;
};

class CFUAChangeSize : public CFUAOneKey {
 public:
  explicit CFUAChangeSize(CZozurUndoMgr* manager) : CFUAOneKey(FUA_CHANGE_SIZE, false, manager) {}
  bool Undo() override { return Swap(); }
  bool Redo() override { return Swap(); }

  float storedStart = -1.0f;
  float storedEnd = -1.0f;

 private:
  bool Swap();
};

class CFUACloneKey : public CFUAOneKey {
 public:
  explicit CFUACloneKey(CZozurUndoMgr* manager) : CFUAOneKey(FUA_CLONE_KEY, true, manager) {}
  bool Undo() override;
  bool Redo() override;
};

class CFUAChangeAttribs : public CFUAOneKey {
 public:
  explicit CFUAChangeAttribs(CZozurUndoMgr* manager) : CFUAOneKey(FUA_CHANGE_ATTRIBS, false, manager) {}
  // Deletes the stored attributes.
  ~CFUAChangeAttribs() override;
  bool Undo() override { return Swap(); }
  bool Redo() override { return Swap(); }

  // The attributes to swap in; owned (an engine key outside any track).
  CFilmKey* storedAttributes = nullptr;

 private:
  bool Swap();
};

class CZozurUndoMgr {
 public:
  explicit CZozurUndoMgr(IMainCtrlLink* owner);
  CZozurUndoMgr(const CZozurUndoMgr&) = delete;
  CZozurUndoMgr& operator=(const CZozurUndoMgr&) = delete;
  virtual ~CZozurUndoMgr();

  // A new action of the kind; null for kinds outside 0-4.
  CZozurUndoAction* CreateAction(int kind);
  // Takes the action (null refused): the actions after the current one go,
  // the new one becomes the current one.
  bool AddAction(CZozurUndoAction* action);
  // Undo runs the current action and steps back; Redo steps forward and
  // runs that action. The result is the action's; false with none.
  bool Undo();
  bool Redo();
  // Deletes every action; index -1.
  void Reset();
  // The key or row is destroyed for good: actions naming it become inert.
  void ForgetKey(const CTrackKey* key);
  void ForgetRow(const CTrackCtrl* row);

  IMainCtrlLink* GetOwner() const { return m_owner; }
  int GetIndex() const { return m_index; }
  const std::vector<CZozurUndoAction*>& Actions() const { return m_actions; }

 private:
  void Destroy(CZozurUndoAction* action);
  void Forget(const CTrackKey* key, const CTrackCtrl* row, const CZozurUndoAction* except);

  std::vector<CZozurUndoAction*> m_actions;
  int m_index = -1;
  IMainCtrlLink* m_owner;
};

}  // namespace Zozur
