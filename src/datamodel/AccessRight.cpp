/*
 * Decides whether the loaded user may use a row, run an action or take a menu pack. SetUser reads
 * the user's row, the group flags and the rights tables into FRights, one filtered set per user or
 * group, the user's first. GetAccess applies fixed rules on groups and ids, then GetTableRight
 * asks the sets in order and takes the first answer. Each set is compiled once per option and
 * gathered in plans, shared under gCompiledLock and remembered per thread. They point into the
 * JSON of FRights, so ForgetCompiledRights must run before that is cleared. Answers are 0 for
 * none, 1 denied, 2 granted.
 */
#include "datamodel/AccessRight.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Services.h"

namespace {

// Option ids as RowOptionId returns them for a row's table. Most fit in 32 bits; the worker option
// does not, so option ids must stay qint64 throughout.
constexpr qint64 kActionOption = 5;
constexpr qint64 kParamOption = 3;
constexpr qint64 kMenuOption = 6;
constexpr qint64 kUserOption = 8;
constexpr qint64 kUserGroupOption = 20;
constexpr qint64 kUserRightsOption = 30;
constexpr qint64 kGroupRightsOption = 31;
constexpr qint64 kMenuPackOption = 40;
constexpr qint64 kWorkerOption = 0x200000021LL;

// These menu rows skip the rights sets in GetAccess, but only after ShortIdRule had its chance to
// deny a row with a short id.
bool IsFixedMenuRow(qint64 optionId, qint64 rowId) {
  return optionId == kMenuOption && (rowId == 41 || rowId == 44 || rowId == 54);
}

// ExplicitActionRight and GetActionState treat these actions apart from the other built-in ones.
// None of them is in the list of always granted actions there, so the two rules never meet on one
// id.
bool IsGuardedAction(qint64 id) { return id == 4 || id == 21 || id == 54; }

// A rights row's "options" is missing or empty, or names the option.
bool OptionsMatch(TJsonValue* right, qint64 optionId) {
  TJsonValue* options = right->FindChild(QStringLiteral("options"));
  // A right without options matches every option here, while HasOptions reports false for it.
  // EvaluateRights needs both facts: the first says that the right applies, the second puts it
  // into the later pass.
  if (!options || options->Count() == 0) return true;
  for (int i = 0; i < options->Count(); ++i)
    if (options->GetItem(i)->GetChildInteger(QStringLiteral("id_sys_option")) == optionId)
      return true;
  return false;
}

bool HasOptions(TJsonValue* right) {
  TJsonValue* options = right->FindChild(QStringLiteral("options"));
  return options && options->Count() > 0;
}

// Turns granted into denied and back. 0 stays 0, so a row the right says nothing about is not
// decided by reversing.
int Reversed(int state) { return state == 2 ? 1 : state == 1 ? 2 : 0; }

// 2 wins at once; 1 is kept unless a later match grants.
void Combine(int& state, int match) {
  if (match == 2)
    state = 2;
  else if (match == 1 && state == 0)
    state = 1;
}

// The table of a row as a plain table, nullptr for a table of another kind. Nearly every row
// checked belongs to one of exactly that class, told without walking the class tree.
TTableDst* PlainTableOf(TTableDstAbs* table) {
  if (table && typeid(*table) == typeid(TTableDst)) return static_cast<TTableDst*>(table);
  // Reached for subclasses and for nullptr; dynamic_cast gives nullptr for a null pointer, so
  // callers may pass the table of an unbound row.
  return dynamic_cast<TTableDst*>(table);
}

bool IsDomainTable(TTableDstAbs* table) {
  if (table && typeid(*table) == typeid(TTableDst)) return false;
  return dynamic_cast<TTableDomainDst*>(table) != nullptr;
}

TSysOptionDst* OptionOfRow(TTableRowDstAbs* row) {
  TTableDst* table = PlainTableOf(row->GetTable());
  return table ? table->GetSysOption() : nullptr;
}

// Not owned. The destructor calls Uninstall when it destroys the installed object, so the pointer
// does not dangle.
TAccessRight* gInstalled = nullptr;

// A rights row as it decides the rows of one option, read from its JSON once: what stays to be
// done per row is comparing the row's id and, for the rules on references, its values.
struct TCompiledRight {
  // The number from TAccessRight::KindOf; 0 and 9 have no effect in EvaluateRights.
  int kind = 0;
  bool hasOptions = false;
  bool matches = false;
  // The action ids (of the action option only) and the row ids listed for the option.
  bool marksActions = false;
  bool marksOption = false;
  std::vector<qint64> actionIds;
  std::vector<qint64> rowIds;
  // For the rules on references, read per row.
  TJsonValue* rows = nullptr;
  // Both pointers lead into the rights JSON and are not owned, so an entry must not outlive the
  // set it was compiled from.
  TJsonValue* users = nullptr;
};

bool Lists(const std::vector<qint64>& ids, qint64 id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<TCompiledRight> CompileRights(TJsonValue* rights, qint64 optionId) {
  std::vector<TCompiledRight> compiled;
  compiled.reserve(size_t(rights->Count()));
  for (int i = 0; i < rights->Count(); ++i) {
    TJsonValue* right = rights->GetItem(i);
    TCompiledRight entry;
    entry.kind =
        TAccessRight::KindOf(right->GetChildInteger(QStringLiteral("id_sys_const_list-right")));
    entry.hasOptions = HasOptions(right);
    entry.matches = OptionsMatch(right, optionId);
    TJsonValue* actions = right->FindChild(QStringLiteral("actions"));
    entry.rows = right->FindChild(QStringLiteral("rows"));
    entry.users = right->FindChild(QStringLiteral("users"));
    // Action ids are row ids of the action option, so they are collected for that option alone.
    // Otherwise a listed action 21 would also hit row 21 of a menu or a report.
    if (optionId == kActionOption && actions) {
      entry.marksActions = actions->Count() > 0;
      for (int a = 0; a < actions->Count(); ++a)
        entry.actionIds.push_back(
            actions->GetItem(a)->GetChildInteger(QStringLiteral("id_sys_action")));
    }
    if (entry.rows)
      for (int r = 0; r < entry.rows->Count(); ++r) {
        TJsonValue* listed = entry.rows->GetItem(r);
        // A listed row counts only for its own option. With rows (6, 41) and (5, 9), compiling for
        // option 6 keeps 41 alone and sets marksOption.
        if (listed->GetChildInteger(QStringLiteral("id_sys_option")) != optionId) continue;
        entry.marksOption = true;
        entry.rowIds.push_back(listed->GetChildInteger(QStringLiteral("id_row")));
      }
    compiled.push_back(std::move(entry));
  }
  return compiled;
}

// The compiled rights of each rights set and option, per rights object; a set lives until its
// object sets another user.
std::mutex gCompiledLock;
std::map<const TAccessRight*,
         std::map<std::pair<const TJsonValue*, qint64>, std::vector<TCompiledRight>>>
    gCompiled;

// Counts the forgetting of compiled rights. The rows of a table are checked one after another
// against the same few sets (the user's and the group's): each thread keeps those it found last
// while nothing was forgotten.
std::atomic<quint64> gCompiledGeneration{0};
// One remembered look-up. The owner and rights addresses may be reused by later objects, so an
// entry is believed only while its generation equals the current one.
struct TLastCompiled {
  const TAccessRight* owner = nullptr;
  const TJsonValue* rights = nullptr;
  qint64 optionId = 0;
  quint64 generation = 0;
  const std::vector<TCompiledRight>* compiled = nullptr;
};
// A ring of four: `next` names the entry to be overwritten, and a fifth set replaces the oldest.
struct TLastCompiledSets {
  std::array<TLastCompiled, 4> sets;
  size_t next = 0;
};
thread_local TLastCompiledSets tLastCompiled;

// Finds the compiled form of one set for one option, first in the thread's ring without a lock,
// then in gCompiled. The reference stays valid until ForgetCompiledRights runs for the owner.
const std::vector<TCompiledRight>& CompiledRights(const TAccessRight* owner, TJsonValue* rights,
                                                  qint64 optionId) {
  TLastCompiledSets& last = tLastCompiled;
  // Read before the look-up: a set forgotten meanwhile is never taken for the one found.
  const quint64 generation = gCompiledGeneration.load(std::memory_order_acquire);
  for (const TLastCompiled& set : last.sets)
    if (set.compiled && set.owner == owner && set.rights == rights && set.optionId == optionId &&
        set.generation == generation)
      return *set.compiled;
  std::lock_guard<std::mutex> lock(gCompiledLock);
  auto& ofOwner = gCompiled[owner];
  const auto key = std::make_pair(static_cast<const TJsonValue*>(rights), optionId);
  auto found = ofOwner.find(key);
  // Compiled while the lock is held, so two threads asking for the same set do not both compile
  // it. std::map keeps its elements in place, so addresses handed out earlier survive this
  // insertion.
  if (found == ofOwner.end()) found = ofOwner.emplace(key, CompileRights(rights, optionId)).first;
  last.sets[last.next] = {owner, rights, optionId, generation, &found->second};
  last.next = (last.next + 1) % last.sets.size();
  return found->second;
}

// Whether a compiled right answers alike for every row of its option: it neither compares the
// row's id or values nor marks an option's rows limited.
bool SameForEveryRow(const TCompiledRight& right) {
  switch (right.kind) {
    case 3:
      return !right.marksActions && !right.marksOption;
    case 4:
      return right.actionIds.empty() && right.rowIds.empty();
    case 5:
    case 6:
    case 7:
    case 8:
      return !right.matches || ((!right.rows || right.rows->Count() == 0) &&
                                (!right.users || right.users->Count() == 0));
    default:
      return true;
  }
}

// Per option, each rights set of the owner in its order: its compiled rights, and where it
// answers alike for every row, that answer, found once.
struct TOptionPlan {
  struct TSet {
    const TJsonValue* rights = nullptr;
    // Points into gCompiled. ForgetCompiledRights erases an owner's plans together with its
    // compiled sets, so neither is left without the other.
    const std::vector<TCompiledRight>* compiled = nullptr;
    bool sameForEveryRow = false;
    // Meaningful only when sameForEveryRow is set; otherwise it stays 0 and the set is evaluated
    // per row.
    int answer = 0;
  };
  std::vector<TSet> sets;
};

// Plans are never changed once made: a plan the owner's sets no longer match stays beside the
// new one until the owner forgets its rights.
std::map<const TAccessRight*, std::multimap<qint64, std::unique_ptr<TOptionPlan>>> gPlans;

// The plan found last on this thread: a table's rows are checked one after another.
struct TLastPlan {
  const TAccessRight* owner = nullptr;
  qint64 optionId = 0;
  quint64 generation = 0;
  const TOptionPlan* plan = nullptr;
};
thread_local TLastPlan tLastPlan;

// Must run before the owner's JSON sets are destroyed, as both maps use their addresses as keys or
// compare them.
void ForgetCompiledRights(const TAccessRight* owner) {
  std::lock_guard<std::mutex> lock(gCompiledLock);
  gCompiled.erase(owner);
  gPlans.erase(owner);
  // The thread-local entries of other threads cannot be cleared from here. Raising the counter
  // makes them all mismatch, for other owners too, which costs those one more look-up.
  gCompiledGeneration.fetch_add(1, std::memory_order_release);
}

// What one rights set answers for a row of the option: 0 nothing, 1 denied, 2 granted. The
// rules on references ask matchRows(rows, byPath) and matchUsers(users, withActUser); `row` is
// read only by rights that SameForEveryRow does not pass.
template <class TMatchRows, class TMatchUsers>
int EvaluateRights(const std::vector<TCompiledRight>& compiled, TTableRowDstAbs* row,
                   qint64 optionId, TMatchRows matchRows, TMatchUsers matchUsers) {
  int result = 0;
  // The first pass takes the rights that name options, the second those that do not, and the
  // second runs only if the first left 0. So a right made for certain options outweighs a general
  // one: after a grant in the first pass, a kind 4 right without options is not asked.
  for (int pass = 0; pass < 2 && result == 0; ++pass) {
    for (const TCompiledRight& right : compiled) {
      if (right.hasOptions != (pass == 0)) continue;
      // Marks the option so that GetTableRight refuses its rows when no set answers. The row's own
      // table is the fallback when the descriptor has no definition for the option; this is the
      // one place where the lambda reads the row.
      auto markLimited = [&](qint64 option) {
        TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
        if (TSysOptionDst* definition = descriptor ? descriptor->GetSysOption(option) : nullptr)
          definition->SetRowsLimited(true);
        else if (option == optionId)
          if (TSysOptionDst* own = OptionOfRow(row)) own->SetRowsLimited(true);
      };
      switch (right.kind) {
        case 1:
          // A grant does not end the loop, while kinds 2 and 4 return at once. With a kind 1 and a
          // kind 2 right naming the same option, the answer is therefore 1 in either order.
          if (right.hasOptions && right.matches) result = 2;
          break;
        case 2:
          if (right.hasOptions && right.matches) return 1;
          break;
        case 3:
          if (right.marksActions) {
            markLimited(kActionOption);
            // A row that is not listed gets no denial here. It is left at the earlier result, and
            // the limited mark decides later if nothing else does.
            if (Lists(right.actionIds, row->GetRowId())) result = 2;
          }
          if (right.marksOption) {
            markLimited(optionId);
            if (Lists(right.rowIds, row->GetRowId())) result = 2;
          }
          break;
        case 4:
          if (!right.actionIds.empty() || !right.rowIds.empty()) {
            const qint64 rowId = row->GetRowId();
            if (Lists(right.actionIds, rowId) || Lists(right.rowIds, rowId)) return 1;
          }
          break;
        case 5:
        case 6:
        case 7:
        case 8: {
          if (!right.matches) break;
          // Kinds 5 to 8 are one rule with two switches: 6 and 8 reverse the match, 7 and 8 look
          // along paths. Under kind 6 a row whose reference hits a listed id matches with 2 and is
          // denied, one referring elsewhere in that option turns from 1 to 2, and one without such
          // a reference stays at 0.
          const bool reverse = right.kind == 6 || right.kind == 8;
          const bool byPath = right.kind >= 7;
          if (right.rows && right.rows->Count() > 0) {
            int state = matchRows(right.rows, byPath);
            if (reverse) state = Reversed(state);
            result = state;
            // A denial by the rows list leaves the switch, so the users list of the same right
            // cannot lift it.
            if (result == 1) break;
          }
          if (right.users && right.users->Count() > 0) {
            int state = matchUsers(right.users, !byPath);
            if (reverse) state = Reversed(state);
            result = state;
          }
          break;
        }
        default:
          break;
      }
    }
  }
  return result;
}

// Compares by address and order, without reading the JSON. A plan made while fewer sets were
// loaded fails on the size.
bool PlanFits(const TOptionPlan& plan, const std::vector<std::unique_ptr<TJsonValue>>& sets) {
  if (plan.sets.size() != sets.size()) return false;
  for (size_t i = 0; i < sets.size(); ++i)
    if (plan.sets[i].rights != sets[i].get()) return false;
  return true;
}

// The owner's plan of its rights sets for the option, made on first use.
const TOptionPlan& PlanOf(const TAccessRight* owner,
                          const std::vector<std::unique_ptr<TJsonValue>>& sets, qint64 optionId) {
  TLastPlan& last = tLastPlan;
  const quint64 generation = gCompiledGeneration.load(std::memory_order_acquire);
  // The generation alone is not enough: LoadRights adds sets without raising it, so the fit is
  // checked on each use as well.
  if (last.plan && last.owner == owner && last.optionId == optionId &&
      last.generation == generation && PlanFits(*last.plan, sets))
    return *last.plan;
  {
    std::lock_guard<std::mutex> lock(gCompiledLock);
    auto& ofOwner = gPlans[owner];
    for (auto [at, end] = ofOwner.equal_range(optionId); at != end; ++at)
      if (PlanFits(*at->second, sets)) {
        last = {owner, optionId, generation, at->second.get()};
        return *at->second;
      }
  }
  // Built without the lock, because CompiledRights takes the same non-recursive mutex and would
  // deadlock. Two threads may thus each build an equal plan; the multimap keeps both, and a
  // pointer to either stays valid.
  auto plan = std::make_unique<TOptionPlan>();
  for (const std::unique_ptr<TJsonValue>& rights : sets) {
    TOptionPlan::TSet set;
    set.rights = rights.get();
    set.compiled = &CompiledRights(owner, rights.get(), optionId);
    // An empty set passes too, since all_of is true for no elements; its stored answer is 0 and
    // the next set decides.
    set.sameForEveryRow = std::all_of(set.compiled->begin(), set.compiled->end(), SameForEveryRow);
    // Such rights read no row.
    if (set.sameForEveryRow)
      set.answer = EvaluateRights(
          *set.compiled, nullptr, optionId, [](TJsonValue*, bool) { return 0; },
          [](TJsonValue*, bool) { return 0; });
    plan->sets.push_back(set);
  }
  std::lock_guard<std::mutex> lock(gCompiledLock);
  const TOptionPlan* made = gPlans[owner].emplace(optionId, std::move(plan))->second.get();
  last = {owner, optionId, generation, made};
  return *made;
}

}  // namespace

// Also 0 for a null row. GetAccess and its helpers compare the result with the option constants,
// none of which is 0, so such a row falls under no table's special rule.
qint64 RowOptionId(TTableRowDstAbs* row) {
  TTableDst* table = row ? PlainTableOf(row->GetTable()) : nullptr;
  return table ? table->GetOptionId() : 0;
}

// Only the ids are set here, and they stay 0 without a variable list. The user's row and rights
// come with SetUser or LoadCurrentUser.
TAccessRight::TAccessRight() {
  if (TVariableList* variables = GetVariableList())
    FLoginUserId = variables->GetChildInteger(QStringLiteral("user_id"));
  FUserId = FLoginUserId;
}

TAccessRight::~TAccessRight() {
  // Done in the destructor body, while FRights still exists. A later object at the same address
  // would otherwise find this one's compiled sets.
  ForgetCompiledRights(this);
  if (gInstalled == this) Uninstall();
}

// Unknown ids become kind 0, which no rule acts on, so a new constant has no effect until it is
// added here and in EvaluateRights.
int TAccessRight::KindOf(qint64 constantId) {
  switch (constantId) {
    case 105:
      return 1;
    case 106:
      return 2;
    case 107:
      return 3;
    case 108:
      return 4;
    case 239:
      return 5;
    case 240:
      return 6;
    case 241:
      return 7;
    case 267:
      return 8;
    case 268:
      return 9;
    default:
      return 0;
  }
}

void TAccessRight::AddMenuPack(qint64 id) {
  // Ids of 0 or less mean no pack, and duplicates are dropped. If the user and the group both name
  // pack 12, the list holds one entry and GetSingleMenuPack returns 12.
  if (id > 0 && !FMenuPacks.contains(id)) FMenuPacks.append(id);
}

void TAccessRight::SetUser(qint64 userId) {
  FUserId = userId;
  // Comes before FRights.clear(), which destroys the JSON that compiled sets point to.
  ForgetCompiledRights(this);
  FRights.clear();
  FMenuPacks.clear();
  FGroupId = 0;
  FWorkerId = 0;
  FHistory = false;
  FStaff = false;
  FLogin.clear();
  FUserRightsTable.reset();
  FGroupRightsTable.reset();
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  FUserRow = nullptr;
  if (descriptor && userId != 0) {
    // The user row by its own id from the row cache, when the user table is cached by rows.
    auto* full = dynamic_cast<TDataBaseDst*>(descriptor);
    FUserRow = full && full->IsRowCachedOption(kUserOption)
                   ? full->GetSysUserRow(userId)
                   : descriptor->GetRow(userId, kUserOption);
  }
  if (FUserRow) {
    FGroupId = FUserRow->GetValueByName(QStringLiteral("id_sys_user_group"))->GetInteger();
    AddMenuPack(FUserRow->GetValueByName(QStringLiteral("id_sys_pack_menu"))->GetInteger());
    FWorkerId = FUserRow->GetValueByName(QStringLiteral("id_worker"))->GetInteger();
    FHistory = FUserRow->GetValueByName(QStringLiteral("history_row"))->GetBoolean();
    FLogin = FUserRow->GetValueByName(QStringLiteral("login"))->GetText();
    FStaff = FLogin.startsWith(QStringLiteral("k_lindo"), Qt::CaseInsensitive) &&
             FLogin.endsWith(QStringLiteral("@kanvoltrue.ws"), Qt::CaseInsensitive);
  }
  if (FGroupId == 0) FGroupId = 1;
  FGroup1 = FGroupId == 1;
  FGroup2 = FGroupId == 2;
  FGroup3 = FGroupId == 3;
  FGroup5 = FGroupId == 5;
  // LoadRights and AddGroupRights use the descriptor without testing it, so this return has to
  // stay ahead of them.
  if (!descriptor) return;
  // The order of loading is the order of precedence, as GetTableRight stops at the first set with
  // an answer: the user's own rights, then the main group, then the further groups. If the user's
  // set denies a row and the group's grants it, the row is denied.
  LoadRights(kUserRightsOption, QStringLiteral("id_sys_user"), userId);
  AddGroupRights(FGroupId);
  if (FUserRow) {
    if (TDataDstAbs* groups = FUserRow->FindValue(QStringLiteral("groups")))
      for (int i = 0; i < groups->Count(); ++i)
        AddGroupRights(groups->GetItem(i)->GetChildInteger(QStringLiteral("id_sys_user_group")));
  }
}

// The rights rows of one user or group: the option's whole table, read once, filtered on the
// named field here (the server is not asked for each group).
void TAccessRight::LoadRights(qint64 optionId, const QString& fieldName, qint64 id) {
  std::unique_ptr<TJsonValue>& whole =
      optionId == kUserRightsOption ? FUserRightsTable : FGroupRightsTable;
  // The first call for each table reads it and later groups reuse it. SetUser resets both tables,
  // so another user starts from fresh rows.
  if (!whole) {
    whole.reset(PNew<TJsonValue>());
    TDataBaseDstAbs::Instance()->SelectInto(optionId, QString(), whole.get());
  }
  std::unique_ptr<TJsonValue> rights(PNew<TJsonValue>());
  for (int i = 0; i < whole->Count(); ++i) {
    TJsonValue* row = whole->GetItem(i);
    if (!row || row->GetChildInteger(fieldName) != id) continue;
    TJsonValue* copy = rights->NewChild(row->GetKey());
    if (!copy) continue;
    rights->AdoptChild(copy);
    row->CopyTo(copy);
  }
  // Added even when no row matched; an empty set answers 0 and lets the next one decide.
  FRights.push_back(std::move(rights));
}

void TAccessRight::AddGroupRights(qint64 groupId) {
  if (groupId == 0) return;
  if (TTableRowDstAbs* group = TDataBaseDstAbs::Instance()->GetRow(groupId, kUserGroupOption))
    AddMenuPack(group->GetValueByName(QStringLiteral("id_sys_pack_menu"))->GetInteger());
  LoadRights(kGroupRightsOption, QStringLiteral("id_sys_user_group"), groupId);
}

int TAccessRight::GetParamAccess(TTableRowDstAbs* row) const {
  // Constant 141 grants to everybody, 140 to group 2 alone, and any other value denies.
  switch (row->GetValueByName(QStringLiteral("id_sys_const_list-param_access"))->GetInteger()) {
    case 141:
      return 2;
    case 140:
      return FGroup2 ? 2 : 1;
    default:
      return 1;
  }
}

bool TAccessRight::GetUserRowAccess(TTableRowDstAbs* row) const {
  // Judges a user row by the group of the user it describes. Someone in group 5 gets the rows of
  // group 5 but not those of groups 1 and 2; someone in group 3 gets none of these three.
  switch (row->GetValueByName(QStringLiteral("id_sys_user_group"))->GetInteger()) {
    case 1:
      return false;
    case 2:
      return FGroup2;
    case 5:
      return FGroup2 || FGroup5;
    default:
      return true;
  }
}

// 1 denied, 2 granted, for rows with a short id judged by their table alone.
int TAccessRight::ShortIdRule(TTableRowDstAbs* row, qint64 optionId) {
  const qint64 id = row->GetRowId();
  switch (optionId) {
    case kUserOption:
      return 1;
    case kParamOption:
      return GetParamAccess(row);
    case kUserGroupOption:
      // The order of the tests forms a ladder. Group 1's row is refused to all who get here, group
      // 2 gets the rest, group 5 gets all but rows 1 and 2, and others also lose row 5. A user of
      // group 3 is refused rows 1, 2 and 5 and passes for row 7.
      if (id == 1) return 1;
      if (FGroup2) return 2;
      if (id == 2) return 1;
      if (FGroup5) return 2;
      return id == 5 ? 1 : 2;
    case kMenuPackOption:
      return FGroup2 ? 2 : 1;
    default:
      return 2;
  }
}

// Order matters: the exemptions come first, then the cached answer, the fixed rules, the worker
// check and last the rights sets. Only group 1 skips the rules; group 2 counts as an administrator
// elsewhere but still passes through them.
bool TAccessRight::GetAccess(TTableRowDstAbs* row, TPObject* context) {
  if (!row || FGroup1) return true;
  if (IsDomainTable(row->GetTable()) || row->GetRowId() == -1) return true;
  // Answers are stored on the rows, which do not record the user they hold for. They are therefore
  // read and written only while the loaded user is the logged-in one.
  const bool cache = LoadedForLogin();
  if (cache && row->GetCachedAccess() != 0) return row->GetCachedAccess() == 2;
  auto answer = [&](bool granted) {
    if (cache) row->SetCachedAccess(granted ? 2 : 1);
    return granted;
  };
  const qint64 optionId = RowOptionId(row);
  if (row->HasShortId()) {
    // Only a denial is final here. A 2 merely lets the row go on to the following checks.
    if (ShortIdRule(row, optionId) == 1) return answer(false);
    if (IsFixedMenuRow(optionId, row->GetRowId())) return answer(true);
  }
  if (row->IsPredefinedRow()) {
    if (optionId == kUserOption) return answer(false);
    if (IsFixedMenuRow(optionId, row->GetRowId())) return answer(true);
  }
  if (!CheckWorkerRows(row, optionId)) return answer(false);
  return answer(GetTableRight(row, context));
}

bool TAccessRight::CheckWorkerRows(TTableRowDstAbs* row, qint64 optionId) {
  // The shift leaves what lies above the low 32 bits: option 6 gives 0 and passes at once,
  // 0x200000064 gives 2 and goes on to the comparison.
  if (FWorkerId == 0 || (optionId >> 32) < 1) return true;
  if (optionId != 0x200000064LL && optionId != 0x20000004CLL && optionId != 0x20000004DLL)
    return true;
  // Only a definite mismatch with the user's worker refuses the row. A 0, when no path leads to
  // the worker option, lets it pass.
  return MatchRowOrPath(row, kWorkerOption, FWorkerId) != 1;
}

bool TAccessRight::GetTableRight(TTableRowDstAbs* row, TPObject*) {
  TSysOptionDst* option = OptionOfRow(row);
  if (!option) return true;
  const qint64 optionId = RowOptionId(row);
  if (optionId == kParamOption && GetParamAccess(row) != 2) return false;
  if (optionId == kUserOption && !GetUserRowAccess(row)) return false;
  // The rows of a table are checked one after another: each set's rights are read once per
  // option, and a set that answers alike for every row is not asked per row.
  const auto matchRows = [&](TJsonValue* rows, bool byPath) {
    return MatchRows(row, rows, byPath);
  };
  const auto matchUsers = [&](TJsonValue* users, bool withActUser) {
    return MatchUsers(row, users, withActUser);
  };
  for (const TOptionPlan::TSet& set : PlanOf(this, FRights, optionId).sets) {
    const int right = set.sameForEveryRow
                          ? set.answer
                          : EvaluateRights(*set.compiled, row, optionId, matchRows, matchUsers);
    if (right != 0) return right == 2;
  }
  // Read after the loop on purpose: evaluating kind 3 rights may have just marked this option
  // limited. Rows no set decides are then refused, while those of an unmarked option are granted.
  return !option->IsRowsLimited();
}

// Gives 2 if one of the row's references into the option holds rowId, 1 if there are such
// references but none holds it, and 0 if there are none. For rowId 7, a row with references 3 and
// 7 gives 2, and one with 3 alone gives 1.
int TAccessRight::MatchReference(TTableRowDstAbs* row, qint64 optionId, qint64 rowId) {
  int answer = 0;
  for (int i = 0; i < row->Count(); ++i) {
    auto* value = dynamic_cast<TDataDstAbs*>(row->GetItem(i));
    // Values that are not references say nothing about the row's references.
    if (!value || !value->IsReference() || !value->GetDefinition()) continue;
    if (value->GetDefinition()->LookupOptionId != optionId) continue;
    if (value->GetInteger() == rowId) return 2;
    answer = 1;
  }
  return answer;
}

int TAccessRight::MatchRowOrPath(TTableRowDstAbs* row, qint64 optionId, qint64 rowId) {
  // A row of the asked option is compared by its own id, as it needs no reference to itself.
  if (RowOptionId(row) == optionId) return row->GetRowId() == rowId ? 2 : 1;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysOptionDst* option = OptionOfRow(row);
  if (!descriptor || !option) return 0;
  descriptor->CacheRowAccessText(option, optionId);
  const QString paths = descriptor->GetRowAccessText(option, optionId);
  if (paths.isEmpty()) return 0;
  for (const QString& path : paths.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    TDataDstAbs* value = row->FindValueByPath(path);
    // A path that leads to no value counts as 0, so it can match only when rowId is 0.
    // CheckWorkerRows never asks with 0.
    if ((value ? value->GetInteger() : 0) == rowId) return 2;
  }
  return 1;
}

int TAccessRight::MatchRows(TTableRowDstAbs* row, TJsonValue* rows, bool byPath) {
  int state = 0;
  for (int i = 0; i < rows->Count(); ++i) {
    TJsonValue* entry = rows->GetItem(i);
    const qint64 option = entry->GetChildInteger(QStringLiteral("id_sys_option"));
    const qint64 id = entry->GetChildInteger(QStringLiteral("id_row"));
    Combine(state, byPath ? MatchRowOrPath(row, option, id) : MatchReference(row, option, id));
  }
  return state;
}

int TAccessRight::MatchUsers(TTableRowDstAbs* row, TJsonValue* users, bool withActUser) {
  int state = 0;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  for (int i = 0; i < users->Count(); ++i) {
    TJsonValue* entry = users->GetItem(i);
    const qint64 fieldId = entry->GetChildInteger(QStringLiteral("id_sys_field"));
    // An entry without a positive field id is passed over whole, its act_user flag included.
    if (fieldId <= 0) continue;
    TFieldDst* field = descriptor ? descriptor->GetSysField(fieldId) : nullptr;
    if (field && FUserRow) {
      // Compares what the user and the row refer to: if the user's row holds 12 in this field and
      // the checked row has a reference into the same lookup option with 12, the match is 2.
      const qint64 value = FUserRow->GetValueByName(field->GetName())->GetInteger();
      Combine(state, MatchReference(row, field->GetLookupOptionId(), value));
    }
    // Uses the logged-in user's id, even while the rights of another user are loaded.
    if (withActUser && entry->GetChildBoolean(QStringLiteral("act_user")))
      Combine(state, MatchReference(row, kUserOption, FLoginUserId));
  }
  return state;
}

int TAccessRight::GetRowRight(TTableRowDstAbs* row, TJsonValue* rights) {
  const qint64 optionId = RowOptionId(row);
  // The rights rows of this object's sets are read once per option; per row only the ids and
  // the references count. A set given from outside is read for the call.
  const bool kept =
      std::any_of(FRights.begin(), FRights.end(),
                  [&](const std::unique_ptr<TJsonValue>& set) { return set.get() == rights; });
  std::vector<TCompiledRight> forCall;
  // A foreign set must not enter gCompiled: its address would stay there as a key after the caller
  // frees it.
  if (!kept) forCall = CompileRights(rights, optionId);
  return EvaluateRights(
      kept ? CompiledRights(this, rights, optionId) : forCall, row, optionId,
      [&](TJsonValue* rows, bool byPath) { return MatchRows(row, rows, byPath); },
      [&](TJsonValue* users, bool withActUser) { return MatchUsers(row, users, withActUser); });
}

int TAccessRight::ExplicitActionRight(TTableRowDstAbs* actionRow) const {
  if (!actionRow->HasShortId()) return 0;
  const qint64 id = actionRow->GetRowId();
  static const QList<qint64> always = {9, 10, 56, 76, 80, 81, 82, 89, 90, 91, 99, 100, 101, 108};
  int right = 0;
  if (always.contains(id) || FGroup2)
    right = 2;
  else if (FGroup3 && IsGuardedAction(id))
    right = 2;
  else if (id == 68)
    right = 2;
  // Users outside groups 1, 2, 3 and 5 are refused the guarded actions. For group 5 the result
  // stays 0, so CanRunAction decides by the ordinary rules.
  if (!FGroup1 && !FGroup2 && !FGroup3 && !FGroup5 && IsGuardedAction(id)) right = 1;
  return right;
}

// An action needs access to its own row and to what it starts. An explicit right settles the
// matter before either is checked, and a null row is refused, unlike in GetAccess.
bool TAccessRight::CanRunAction(TTableRowDstAbs* actionRow) {
  if (!actionRow) return false;
  const int explicitRight = ExplicitActionRight(actionRow);
  if (explicitRight != 0) return explicitRight == 2;
  if (!GetAccess(actionRow, nullptr)) return false;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return true;
  auto named = [&](const char* key) {
    return actionRow->GetValueByName(QLatin1String(key))->GetInteger();
  };
  TTableRowDstAbs* definition = nullptr;
  switch (named("id_sys_const_item-action_type")) {
    case 22:
      // This type is checked twice, for the browse and for its option; a browse id of 0 or one
      // without a row adds no condition.
      if (qint64 browse = named("id_sys_browse")) {
        TTableRowDstAbs* browseRow = descriptor->GetSysBrowse(browse);
        if (browseRow && !GetAccess(browseRow, nullptr)) return false;
      }
      definition = descriptor->GetSysOption(named("id_sys_option"));
      break;
    case 23:
      definition = descriptor->GetSysCommand(named("id_sys_command"));
      break;
    case 92:
      definition = descriptor->GetSysReport(named("id_sys_report"));
      break;
    case 207:
      definition = descriptor->GetSysFileExport(named("id_sys_file_export"));
      break;
    case 304:
      definition = descriptor->GetSysFileImport(named("id_sys_file_import"));
      break;
    default:
      break;
  }
  // An action whose type or id leads to no definition is judged by its own row alone.
  return !definition || GetAccess(definition, nullptr);
}

void TAccessRight::GetActionState(TTableRowDstAbs* actionRow, quint8& available, quint8& granted) {
  available = 0;
  granted = 0;
  const qint64 id = actionRow ? actionRow->GetRowId() : 0;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  if (id == 0 || !descriptor || !descriptor->GetSysAction(id)) return;
  available = CanRunAction(actionRow) ? 2 : 1;
  const bool builtIn = id < 4000000000LL;
  if (!FGroup1 && !FGroup2 && builtIn && !IsGuardedAction(id) &&
      actionRow->GetValueByName(QStringLiteral("id_sys_option"))->GetInteger() != 10) {
    available = 2;
    granted = 2;
    return;
  }
  for (const auto& rights : FRights)
    for (int i = 0; i < rights->Count(); ++i) {
      TJsonValue* right = rights->GetItem(i);
      // Kind 9 is evaluated only here. One without actions covers every action, one with actions
      // only those listed. Nothing sets `granted` to 1: it stays 0 when no such right covers the
      // action.
      if (KindOf(right->GetChildInteger(QStringLiteral("id_sys_const_list-right"))) != 9) continue;
      TJsonValue* actions = right->FindChild(QStringLiteral("actions"));
      if (!actions || actions->Count() == 0) {
        if (granted == 0) granted = 2;
        continue;
      }
      for (int a = 0; a < actions->Count(); ++a)
        if (actions->GetItem(a)->GetChildInteger(QStringLiteral("id_sys_action")) == id) {
          if (granted == 0) granted = 2;
          return;
        }
    }
}

bool TAccessRight::CanShowMenuItem(TTableRowDstAbs* menuRow) { return GetAccess(menuRow, nullptr); }

bool TAccessRight::CanUseMenuPack(TTableRowDstAbs* packRow) {
  // Once the user or a group names packs, that list alone decides and the rights sets are not
  // asked.
  if (!FMenuPacks.isEmpty()) return packRow && FMenuPacks.contains(packRow->GetRowId());
  return GetAccess(packRow, nullptr);
}

qint64 TAccessRight::GetSingleMenuPack() const {
  return FMenuPacks.size() == 1 ? FMenuPacks.first() : 0;
}

void TAccessRight::Install() {
  gInstalled = this;
  InstallService<IAccessRights>(this);
  InstallService<IAdminRole>(this);
}

void TAccessRight::Uninstall() {
  if (!gInstalled) return;
  // Each service is cleared only if it is still this object, so one that was installed by someone
  // else in the meantime stays in place.
  if (InstalledService<IAccessRights>() == gInstalled) InstallService<IAccessRights>(nullptr);
  if (InstalledService<IAdminRole>() == gInstalled) InstallService<IAdminRole>(nullptr);
  gInstalled = nullptr;
}

TAccessRight* TAccessRight::Installed() { return gInstalled; }
