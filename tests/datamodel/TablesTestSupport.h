#pragma once
// What the tests of tables, the descriptor and the caches share: stand-in domains, and a
// scripted server that serves a small dictionary to a descriptor over the real main link.

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/TableFactory.h"
#include "foundation/ConfigJson.h"
#include "support/FramePeer.h"
#include "support/ScriptedDialogs.h"

class TPortSender;

// A domain that makes plain values and answers the given kinds.
class TStandInDomain : public TDomainDstAbs {
public:
  explicit TStandInDomain(quint32 kinds = 0) : FKinds(kinds) {}
  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  IDataEditComponent* PutComponentEdit(TPObject*, TDataDefinition*, int) override { return nullptr; }
  IDataEditComponent* GetComponentEdit(TDataDefinition*, TPComponent*, int) override { return nullptr; }
  IGridColumn* GetGridColumn() override { return nullptr; }
  void PutGridColumn(TGridColumnList*, TFieldDstAbs*, const QString&, TGridColumnCompData*, int,
                     const QString&) override {}
  quint32 GetDomainKinds() const override { return FKinds; }

private:
  quint32 FKinds;
};

// A comment extension as the editing layer makes one.
class TStandInExtension : public TFieldExtensionAbs {
public:
  QString GetMenuCaption() override { return QStringLiteral("Komentarz"); }
  void FillEditMap(TDataEditValuesAbs*) override {}
  void EnsureMembers() override {}
  TFieldExtensionAbs* PrepareEditMap(TDataEditValuesAbs*) override { return this; }
  QString GetHintText() override { return QString(); }
};

// Installs stand-in domains under the server's domain keys ("2" id, "3" and "36" references,
// "9" constant items, "16" table) and an extension maker; restores every hook afterwards.
class TablesTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  TStandInDomain* Domain(const QString& key) const { return FDomains.value(key).get(); }

  bool admin = false;

private:
  TDataModelHooks FSavedHooks;
  QHash<QString, std::shared_ptr<TStandInDomain>> FDomains;
};

// A dictionary of the system options the descriptor reads, their fields, and the options and
// fields a test adds, served by a scripted peer in the order the descriptor asks.
class DescriptorTest : public TablesTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Before Load: an option row (the extra members are JSON members without braces) and a
  // field row of an option (or, with a negative option id, of that complex domain).
  void AddOption(qint64 id, const QString& name, qint64 type = 31, qint64 cacheType = 0,
                 const QString& extra = QString());
  void AddField(qint64 id, qint64 optionId, const QString& name, qint64 domain = 1, const QString& extra = QString());
  // Rows of the action and command tables (JSON members without braces).
  QString actionRows;
  QString commandRows;

  // Scripts the six answers of the dictionary load and loads it.
  void Load();
  // Scripts one more answer with this data.
  void Answer(const QString& data);
  int Requests() const { return peer.Frames().size(); }
  // The "order" member of the request at that index (the last one by default).
  QString Order(int index = -1) const;

  TFramePeer peer;
  ScriptedDialogs dialogs;
  std::unique_ptr<TTableRegistry> registry;
  std::unique_ptr<TDataBaseDst> descriptor;

private:
  QMap<qint64, QString> FOptions;
  QMap<qint64, QString> FFields;
  std::unique_ptr<TConfigJSON> FConfig;
  TPortSender* FLink = nullptr;
  QTemporaryDir FFolder;
};
