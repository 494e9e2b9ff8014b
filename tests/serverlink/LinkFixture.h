#pragma once
// Shared set-up of the server-link tests: a few option definitions as the database descriptor
// would answer them, settings pointing at a scripted peer, and the fatal path observed instead
// of ending the test program.

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "foundation/ConfigJson.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "serverlink/LinkHooks.h"
#include "serverlink/Orders.h"

class TTestOption : public IOrderOption {
public:
  TTestOption(qint64 id, QString table, bool neverCached = false, qint64 type = 0,
              QString title = QString())
      : FId(id),
        FTable(std::move(table)),
        FNeverCached(neverCached),
        FType(type),
        FTitle(std::move(title)) {}
  qint64 GetOrderOptionId() const override { return FId; }
  QString GetOrderTableName() const override { return FTable; }
  bool IsNeverCached() const override { return FNeverCached; }
  qint64 GetOrderOptionType() const override { return FType; }
  QString GetOrderOptionTitle() const override { return FTitle; }

private:
  qint64 FId;
  QString FTable;
  bool FNeverCached;
  qint64 FType;
  QString FTitle;
};

// A work context whose JSON is given.
class TTestWorkContext : public TWorkContextAbs {
public:
  explicit TTestWorkContext(const QString& member);
  ~TTestWorkContext() override;
  TJsonValue* GetContextJson() override { return FJson; }
  bool HasConditions() override { return false; }

private:
  TJsonValue* FJson;
};

class LinkTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Settings as a local installation (plain framing unless the port is 1617) or a remote one
  // (extended framing) at 127.0.0.1 and the port.
  void UseSettings(int port, bool local);
  // A port on which nothing listens.
  static int DeadPort();

  QMap<qint64, std::shared_ptr<TTestOption>> options;
  bool admin = false;
  int terminated = 0;
  std::unique_ptr<TConfigJSON> config;
  QTemporaryDir settingsFolder;
};
