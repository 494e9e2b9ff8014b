/*
 * Turns a report's "component_list" into a tree of the components users may change, and carries
 * stored choices into that tree and back out as JSON. Load comes first, since it makes the root;
 * Apply then finds nodes by name and parent path, and CollectReport writes their choices under the
 * same paths. AddComponents, ApplyMembers and CollectInto must therefore build paths alike, or a
 * stored choice finds no node. Apply changes only what the JSON mentions, so ClearSettings goes
 * before it when one configuration replaces another.
 */
#include "printwindows/PrintConfigTree.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <functional>

#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libString.h"

namespace {

// The text decides, whatever the value's kind: "1" and "true" count as set, while a missing
// member, blank text, "0" and "false" do not.
bool Truthy(TJsonValue* value) {
  if (!value) return false;
  const QString text = value->GetText().trimmed();
  return !text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("false");
}

// A component counts when its own row lets users hide it or change its text; components below
// a plain one hang under the node above it.
bool OffersChanges(TJsonValue* item) {
  return item && (Truthy(item->FindChild(QStringLiteral("allow_change_visible"))) ||
                  Truthy(item->FindChild(QStringLiteral("allow_change_text"))));
}

// An empty answer marks a value that is no component, such as a scalar member or a bare list;
// AddComponents relies on it to pass over these.
QString NameOf(TJsonValue* item) {
  if (!item || item->Count() == 0) return QString();
  TJsonValue* name = item->FindChild(QStringLiteral("name"));
  return name ? name->GetString().trimmed() : QString();
}

// Visits parents before their children and leaves out the node it starts from, so the root itself
// is not visited. There is no early stop.
void Walk(const TReportConfigNode* node,
          const std::function<void(const TReportConfigNode*)>& visit) {
  for (const auto& child : node->children) {
    visit(child.get());
    Walk(child.get(), visit);
  }
}

TJsonValue* Member(TJsonValue* object, const QString& key) {
  TJsonValue* member = object->GetOrAddChild(key);
  member->SetKind(TJsonKind::jkObject);
  return member;
}

// Each component's entry stands at its path, as the print manager looks it up, also where a
// plain component above it has no node.
void CollectInto(const TReportConfigNode* root, TJsonValue* report) {
  Walk(root, [report](const TReportConfigNode* node) {
    if (!node->info) return;
    TJsonValue* entry = report;
    // For the parent path "a" and the name "b" the loop goes down through components, a,
    // components, b. A component without a choice still leaves an empty object there.
    QStringList path = node->info->parentPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    path.append(node->info->name);
    for (const QString& segment : path)
      entry = Member(Member(entry, QStringLiteral("components")), segment);
    if (node->info->hidden) {
      TJsonValue* hidden = entry->GetOrAddChild(QStringLiteral("not_visible"));
      hidden->SetKind(TJsonKind::jkLiteral);
      hidden->SetText(QStringLiteral("true"));
    }
    if (!node->info->newText.trimmed().isEmpty())
      entry->SetChildString(QStringLiteral("new_text"), node->info->newText);
  });
}

}  // namespace

// The pointer returned stays good while siblings are added, as the vector moves the owning
// pointers and not the nodes.
TReportConfigNode* TReportConfigNode::AddChild(const QString& text) {
  auto child = std::make_unique<TReportConfigNode>();
  child->caption = text;
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

void TReportConfigTree::Load(const QString& reportName, const QString& componentListJson,
                             TViewer viewer) {
  // The list is read as a member: the parser keeps a bare array's first item only.
  TJsonValue holder;
  if (!componentListJson.trimmed().isEmpty())
    TJsonParser::Parse(QStringLiteral("{\"component_list\":") + componentListJson + u'}', &holder);
  Load(reportName, holder.FindChild(QStringLiteral("component_list")), viewer);
}

// A null list leaves just the captioned root. Node pointers from an earlier Load are dead
// afterwards, since the old root goes with its children.
void TReportConfigTree::Load(const QString& reportName, TJsonValue* componentList, TViewer viewer) {
  FViewer = viewer;
  FSeenPaths.clear();
  FRoot = std::make_unique<TReportConfigNode>();
  FRoot->caption = reportName;
  if (componentList) AddComponents(componentList, QString(), FRoot.get());
}

void TReportConfigTree::AddComponents(TJsonValue* level, const QString& parentPath,
                                      TReportConfigNode* parent) {
  for (int i = 0; i < level->Count(); ++i) {
    TJsonValue* item = level->GetItem(i);
    const QString name = NameOf(item);
    if (name.isEmpty()) {
      // A list of components stands for its items; anything else is no component.
      if (item->GetKey() == QLatin1String("components")) AddComponents(item, parentPath, parent);
      continue;
    }
    // At the top "a" gives the part "a", below it "b" gives "/b", so the children of b get the
    // parent path "a/b", without a leading slash.
    const QString pathPart = parentPath.isEmpty() ? name : QLatin1Char('/') + name;
    const QString fullPath = parentPath + QLatin1Char('/') + name;
    const bool configurable = OffersChanges(item);
    const bool duplicate =
        std::find(FSeenPaths.begin(), FSeenPaths.end(), fullPath) != FSeenPaths.end();
    // Plain components are noted too, so a configurable one that follows a plain one of the same
    // path counts as a duplicate.
    if (!duplicate) FSeenPaths.push_back(fullPath);
    TReportConfigNode* node = nullptr;
    if (configurable && duplicate) {
      node = parent->AddChild(name + QStringLiteral(" ( zdublowana nazwa obiektu! )"));
      node->disabled = true;
    } else if (configurable) {
      auto info = std::make_unique<TColumnFullInfo>();
      info->name = name;
      info->parentPath = parentPath;
      info->title = item->GetChildString(QStringLiteral("change_param_title"));
      info->definedText = item->GetChildString(QStringLiteral("text_value"));
      const bool visibleChange = Truthy(item->FindChild(QStringLiteral("allow_change_visible")));
      info->canHide = visibleChange;
      // An administrator may also change the text of a component that only allows hiding, provided
      // it has a defined text.
      info->canChangeText =
          Truthy(item->FindChild(QStringLiteral("allow_change_text"))) ||
          (visibleChange && !info->definedText.trimmed().isEmpty() && FViewer.isAdmin);
      info->showsDefinedText = info->canChangeText && FViewer.isAdmin;
      // For the title "Footer" and the name "ftr", group one sees "Footer (ftr)" and others
      // "Footer"; without a title these become "ftr (ftr)" and "(ftr)".
      QString caption;
      if (FViewer.inGroupOne)
        caption = (info->title.isEmpty() ? name : info->title) + QStringLiteral(" (") + name +
                  QLatin1Char(')');
      else
        caption = info->title.isEmpty() ? QLatin1Char('(') + name + QLatin1Char(')') : info->title;
      node = parent->AddChild(caption);
      node->info = std::move(info);
    }
    // What stands below a duplicate is left out, as its paths would run through the same path as
    // the first one's.
    if (node && node->disabled) continue;
    AddComponents(item, parentPath + pathPart, node ? node : parent);
  }
}

// Duplicates hold no info and are not returned, so a caller may use the found node's info without
// a test.
TReportConfigNode* TReportConfigTree::FindNode(const QString& name,
                                               const QString& parentPath) const {
  if (!FRoot) return nullptr;
  TReportConfigNode* found = nullptr;
  Walk(FRoot.get(), [&](const TReportConfigNode* node) {
    if (!found && node->info && node->info->name == name && node->info->parentPath == parentPath)
      found = const_cast<TReportConfigNode*>(node);
  });
  return found;
}

void TReportConfigTree::ClearSettings() {
  if (!FRoot) return;
  Walk(FRoot.get(), [](const TReportConfigNode* node) {
    if (!node->info) return;
    node->info->hidden = false;
    node->info->newText.clear();
  });
}

void TReportConfigTree::Apply(const QString& storedJson) {
  TJsonValue stored;
  if (!storedJson.trimmed().isEmpty() && TJsonParser::Parse(storedJson, &stored)) Apply(&stored);
}

void TReportConfigTree::Apply(TJsonValue* stored) {
  if (!stored) return;
  if (TJsonValue* report = stored->FindChild(QStringLiteral("report"))) stored = report;
  ApplyMembers(stored, QString());
}

// In {"components":{"a":{"components":{"b":{"not_visible":true}}}}} b is looked up with the parent
// path "a": the "components" levels add nothing to the path.
void TReportConfigTree::ApplyMembers(TJsonValue* object, const QString& path) {
  for (int i = 0; i < object->Count(); ++i) {
    TJsonValue* member = object->GetItem(i);
    const QString key = member->GetKey();
    TJsonValue* hidden = member->FindChild(QStringLiteral("not_visible"));
    TJsonValue* text = member->FindChild(QStringLiteral("new_text"));
    if (hidden || text || member->FindChild(QStringLiteral("is_test"))) {
      if (TReportConfigNode* node = FindNode(key, path)) {
        if (hidden) node->info->hidden = Truthy(hidden);
        if (text) node->info->newText = text->GetString().trimmed();
      }
    }
    if (member->Count() == 0 || member->GetKind() != TJsonKind::jkObject) continue;
    if (key == QLatin1String("components"))
      ApplyMembers(member, path);
    else
      ApplyMembers(member, path.isEmpty() ? key : path + QLatin1Char('/') + key);
  }
}

std::unique_ptr<TJsonValue> TReportConfigTree::CollectReport() const {
  auto report = std::make_unique<TJsonValue>();
  report->SetKind(TJsonKind::jkObject);
  if (FRoot) CollectInto(FRoot.get(), report.get());
  return report;
}

QString TReportConfigTree::CollectJson() const {
  return QStringLiteral("{\"report\":") + CollectReport()->GetJson() + QLatin1Char('}');
}

// Uses the same trimmed test as CollectInto, so a text of blanks is no setting. The collected JSON
// cannot answer this, as it also has entries for components without a choice.
bool TReportConfigTree::HasSettings() const {
  bool any = false;
  if (FRoot)
    Walk(FRoot.get(), [&](const TReportConfigNode* node) {
      if (node->info && (node->info->hidden || !node->info->newText.trimmed().isEmpty()))
        any = true;
    });
  return any;
}
