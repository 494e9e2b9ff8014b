#pragma once
// The print configuration of one report: the tree of the components users may hide or give
// another text, built from the report's "component_list", and the configuration JSON
// ({"report":{"components":{name:{"not_visible":true,"new_text":…,"components":{…}}}}}) both
// ways. A path of names joined by "/" addresses a component. The dialog over it applies a
// configuration to the report in memory for the preview; only "Zapisz" stores or deletes it.

#include <QtCore/QString>
#include <memory>
#include <vector>

class TJsonValue;

// The settings one configurable component offers (the data of its node).
struct TColumnFullInfo {
  QString name;
  QString parentPath;
  QString title;
  // The defined text ("text_value").
  QString definedText;
  bool canHide = false;
  bool canChangeText = false;
  // Administrators see the defined text beside the field.
  bool showsDefinedText = false;
  // What the user chose.
  bool hidden = false;
  QString newText;
};

class TReportConfigNode {
public:
  QString caption;
  // A second component of the same path: shown, not configurable.
  bool disabled = false;
  std::unique_ptr<TColumnFullInfo> info;
  std::vector<std::unique_ptr<TReportConfigNode>> children;
  TReportConfigNode* parent = nullptr;

  TReportConfigNode* AddChild(const QString& caption);
};

class TReportConfigTree {
public:
  // The viewer's rights as the tree needs them.
  struct TViewer {
    bool isAdmin = false;
    // Users of group 1 see the component's name beside its title.
    bool inGroupOne = false;
  };

  // Builds the tree under a root captioned with the report's name.
  void Load(const QString& reportName, TJsonValue* componentList, TViewer viewer);
  void Load(const QString& reportName, const QString& componentListJson, TViewer viewer);
  TReportConfigNode* Root() const { return FRoot.get(); }
  // The first node after the root whose component has the name and parent path.
  TReportConfigNode* FindNode(const QString& name, const QString& parentPath) const;
  // Every switch off, every text empty.
  void ClearSettings();
  // Takes a stored configuration's "report" object (or the whole object holding it).
  void Apply(TJsonValue* stored);
  void Apply(const QString& storedJson);
  // The configuration as stored and as the print manager reads it.
  QString CollectJson() const;
  // The "report" object alone.
  std::unique_ptr<TJsonValue> CollectReport() const;
  // Whether any component is hidden or has a text of its own.
  bool HasSettings() const;

private:
  void AddComponents(TJsonValue* level, const QString& parentPath, TReportConfigNode* parent);
  void ApplyMembers(TJsonValue* object, const QString& path);

  std::unique_ptr<TReportConfigNode> FRoot;
  std::vector<QString> FSeenPaths;
  TViewer FViewer;
};
