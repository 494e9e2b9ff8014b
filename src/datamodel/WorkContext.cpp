/*
 * Describes a window as JSON text, piece by piece, and parses the finished text into the tree that
 * GetContextJson hands out. ToJson starts with the owner's option, which pulls in its parents,
 * then adds the open edit buffer and the other windows of the layout. FVisited is shared by these
 * steps so that a window is not written twice by the same context. While the owner's conditions
 * are written, the condition key and flag are set as well. AddIdCondition changes the parsed tree,
 * so it has to come after ToJson, and another ToJson discards its change.
 */
#include "datamodel/WorkContext.h"

#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libGlobalType.h"
#include "serverlink/Orders.h"

namespace {

QString Braced(const QString& members) { return u'{' + members + u'}'; }

}  // namespace

TWorkContext::TWorkContext(IContextWindow* owner) : FOwner(owner), FJson(new TJsonValue) {
  FJson->SetKey(QStringLiteral("work_context"));
}

TWorkContext::~TWorkContext() = default;

std::unique_ptr<TWorkContext> TWorkContext::CreateFor(IContextWindow* window) {
  if (!window) return nullptr;
  auto context = std::make_unique<TWorkContext>(window);
  context->ToJson();
  return context;
}

// The temporary context starts with an empty visited list, so the window and its parents are
// written in full whatever the caller has already written. Its condition key is never set, as top
// is false.
QString TWorkContext::OptionToJson(IContextWindow* window) {
  TWorkContext context(nullptr);
  return context.BuildOptionJson(window, false);
}

void TWorkContext::ToJson() {
  // A rebuild has to start from nothing: with the old visited list the owner would count as
  // written and its act_option would come out empty. ConditionsToJson may also return early
  // without touching key and flag, which then keep the values set here.
  FVisited.clear();
  FConditionKey.clear();
  FHasConditions = false;
  QString members;
  // Goes first, because it marks the owner and its parents as visited; the rest_option list below
  // then leaves them to this member.
  TOrder::AddRawIfSet(members, QStringLiteral("act_option"), BuildOptionJson(FOwner, true));
  const QList<IContextWindow*> windows =
      FOwner ? FOwner->LayoutWindows() : QList<IContextWindow*>();
  // The list inside form_edit_data is written by separate contexts and leaves FVisited alone, so
  // the same windows can still appear in the outer rest_option.
  if (FOwner && FOwner->HasOpenEditBuffer()) {
    QString edit;
    TOrder::AddRaw(edit, QStringLiteral("edited_data"), FOwner->EditedDataJson());
    TOrder::AddString(edit, QStringLiteral("id"), QString::number(FOwner->EditedRowId()));
    TOrder::AddString(edit, QStringLiteral("edited_option"), FOwner->EditedOptionName());
    if (!windows.isEmpty())
      TOrder::AddRaw(edit, QStringLiteral("rest_option"), RestOptionsJson(windows, false));
    TOrder::AddRaw(members, QStringLiteral("form_edit_data"), Braced(edit));
  }
  if (FOwner)
    TOrder::AddRawIfSet(members, QStringLiteral("show_action_data"), FOwner->ShowActionDataJson());
  if (!windows.isEmpty())
    TOrder::AddRaw(members, QStringLiteral("rest_option"), RestOptionsJson(windows, true));
  // The existing node is emptied and refilled, not replaced, so a pointer from GetContextJson
  // stays valid across rebuilds.
  FJson->Clear();
  TJsonParser::Parse(Braced(members), FJson.get());
  FJson->SetKey(QStringLiteral("work_context"));
}

// With skipVisited, a window already written by this context yields an empty text; without it,
// each window is written together with its parents, even when windows share a parent.
QString TWorkContext::RestOptionsJson(const QList<IContextWindow*>& windows, bool skipVisited) {
  QString items;
  for (IContextWindow* window : windows) {
    // Each window of the edit form's list is written by a context of its own.
    const QString option = skipVisited ? BuildOptionJson(window, false) : OptionToJson(window);
    TJsonValue::AppendCommaItem(items, option);
  }
  return u'[' + items + u']';
}

QString TWorkContext::ActRowToJson(IContextWindow* window) { return window->ActRowJson(); }

QString TWorkContext::ExecuteActionToJson(IContextWindow* window) {
  const quint8 useType = window->ActionUseType();
  if (useType == 0) return QString();
  QString action;
  TOrder::AddString(action, QStringLiteral("use_type"), ActionUseTypeToId(useType));
  if (window->HasActionColumn()) {
    TOrder::AddString(action, QStringLiteral("column_name"), window->ActionColumnName());
    TOrder::AddString(action, QStringLiteral("column_title"), window->ActionColumnTitle());
  }
  return Braced(action);
}

QString TWorkContext::SelectedRowsToJson(IContextWindow* window) {
  if (!window->HasSelection()) return QString();
  return u'[' + window->SelectedRowsJson(window->ShowsDetailData()) + u']';
}

QString TWorkContext::BuildOptionJson(IContextWindow* window, bool top) {
  if (!window || FVisited.contains(window)) return QString();
  // Marked before the parent is followed, so a chain such as A, B, A ends at the second A instead
  // of recursing forever. A null parent ends the chain in the normal way.
  FVisited.append(window);
  QString members;
  TOrder::AddString(members, QStringLiteral("option_name"), window->OptionName());
  TOrder::AddString(members, QStringLiteral("option_id"), QString::number(window->OptionId()));
  if (window->HasDataModel()) {
    TOrder::AddRawIfSet(members, QStringLiteral("actrow"), ActRowToJson(window));
    TOrder::AddRawIfSet(members, QStringLiteral("excute_action"), ExecuteActionToJson(window));
    TOrder::AddRawIfSet(members, QStringLiteral("selectedrow"), SelectedRowsToJson(window));
  }
  // Only the conditions come from the substitute window; name, id, rows and components remain this
  // window's own. For the top window, the condition key therefore comes from the substitute too.
  IContextWindow* conditions = window->ConditionWindow();
  TOrder::AddRawIfSet(members, QStringLiteral("condition"),
                      ConditionsToJson(conditions ? conditions : window, top));
  TOrder::AddRawIfSet(members, QStringLiteral("pivot"), window->PivotJson());
  // Only one "component" member: the first description when there is one.
  QString component = window->FirstComponentJson();
  if (component.isEmpty()) component = window->SecondComponentJson();
  TOrder::AddRawIfSet(members, QStringLiteral("component"), component);
  // Passing false keeps a parent's conditions from overwriting the owner's key and flag.
  TOrder::AddRawIfSet(members, QStringLiteral("parent_option"),
                      BuildOptionJson(window->ParentWindow(), false));
  return Braced(members);
}

// Builds two results side by side: the array of conditions and a text key of them. With the filter
// text "a", the listener text "b", the master text "c" and column id 5, the key is
// "a^b^c^col_id:5"; without a filter it starts with "^". The relation condition goes into the
// array only, the master text into the key only.
QString TWorkContext::ConditionsToJson(IContextWindow* window, bool forOwner) {
  const QString filter = window->FilterConditionJson();
  const QString listener = window->MasterListenerConditionJson();
  const QString relation = window->MasterRelationConditionJson();
  const QString masterText = window->MasterConditionText();
  const QString columnId = window->ColumnIdText();
  if (filter.isEmpty() && listener.isEmpty() && relation.isEmpty() && masterText.isEmpty() &&
      columnId.isEmpty())
    return QString();
  QString key;
  QString items;
  if (!filter.isEmpty()) {
    TJsonValue::AppendCommaItem(items, filter);
    key = window->FilterConditionText();
  }
  if (!listener.isEmpty()) {
    TJsonValue::AppendCommaItem(items, listener);
    key += u'^' + window->MasterListenerConditionText();
  }
  TJsonValue::AppendCommaItem(items, relation);
  if (!masterText.isEmpty()) key += u'^' + masterText;
  if (!columnId.isEmpty()) {
    QString condition;
    TOrder::AddString(condition, QStringLiteral("fieldname"), QStringLiteral("id"));
    TOrder::AddString(condition, QStringLiteral("comparison"), QStringLiteral("in"));
    TOrder::AddString(condition, QStringLiteral("value"), columnId);
    // For column id 5 the item is
    // {"kind":"and","type":"column","items":[{"kind":"and","items":[...]}]}, with the single
    // condition on "id" innermost. The closing brackets must match this nesting, as the text is
    // parsed later.
    TJsonValue::AppendCommaItem(
        items, QStringLiteral(R"({"kind":"and","type":"column","items":[{"kind":"and","items":[)") +
                   Braced(condition) + QStringLiteral("]}]}"));
    key += QStringLiteral("^col_id:") + columnId;
  }
  if (forOwner) {
    FConditionKey = key;
    FHasConditions = !FConditionKey.isEmpty();
  }
  return u'[' + items + u']';
}

// Does nothing until ToJson has produced an act_option. A list of ids takes precedence over the
// single id in the condition.
void TWorkContext::AddIdCondition(const QList<qint64>& ids, qint64 id) {
  TJsonValue* actOption = FJson->FindChild(QStringLiteral("act_option"));
  if (!actOption) return;
  QString condition = QStringLiteral(R"("type":"no_view_where_sql","fieldname":"id")");
  if (!ids.isEmpty()) {
    // Ids 3 and 8 give "value":[3,8] with "in"; the single id 3 gives "value":"3" with "=" and a
    // value_type that marks the quoted text as a number.
    QStringList numbers;
    for (qint64 each : ids) numbers.append(QString::number(each));
    condition += QStringLiteral(R"(,"comparison":"in","value":[)") + numbers.join(u',') + u']';
  } else {
    condition += QStringLiteral(R"(,"comparison":"=","value":")") + QString::number(id) +
                 QStringLiteral(R"(","value_type":"number")");
  }
  // The earlier condition is taken out first, so the id condition stands in its place and not
  // beside it.
  if (TJsonValue* conditions = actOption->FindChild(QStringLiteral("condition")))
    actOption->Remove(conditions);
  TJsonParser::Parse(QStringLiteral(R"({"condition":[{"kind":"and","items":[{"kind":"and",)"
                                    R"("items":[)") +
                         Braced(condition) + QStringLiteral("]}]}]}"),
                     actOption);
  FConditionKey += QStringLiteral("^col_id:") + QString::number(id);
  FHasConditions = true;
}
