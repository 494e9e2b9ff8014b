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
#include "foundation/libMessages.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"
#include "support/StandIns.h"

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

// The option definitions of a test.
class TTestCatalog : public IOptionCatalog {
public:
  explicit TTestCatalog(const QMap<qint64, std::shared_ptr<TTestOption>>& options)
      : FOptions(options) {}
  const IOrderOption* FindOption(qint64 id) override {
    auto it = FOptions.find(id);
    return it == FOptions.end() ? nullptr : it->get();
  }

private:
  const QMap<qint64, std::shared_ptr<TTestOption>>& FOptions;
};

class TTestRole : public IAdminRole {
public:
  explicit TTestRole(const bool& admin) : FAdmin(admin) {}
  bool IsAdmin() override { return FAdmin; }

private:
  const bool& FAdmin;
};

// The user as the link tests play him: questions go bare through the modal seam, as the message
// boxes do, for ScriptedDialogs to answer; the save-file choice answers saveAs and keeps the
// names proposed; the fatal path is counted.
class TTestLinkUi : public ILinkUserInterface {
public:
  explicit TTestLinkUi(int& terminated) : FTerminated(terminated) {}
  bool AskToRetry(const QString& question) override { return AskQuestion(question); }
  QString ChooseSaveFileName(const QString& proposedName) override {
    proposed.append(proposedName);
    return saveAs;
  }
  void TerminateApplication() override { ++FTerminated; }

  QString saveAs;
  QStringList proposed;

private:
  int& FTerminated;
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
  TTestCatalog catalog{options};
  TTestRole role{admin};
  TTestLinkUi linkUi{terminated};
  // Declared after the stand-ins, so that it puts back the services before they go.
  StandIns standIns;
  std::unique_ptr<TConfigJSON> config;
  QTemporaryDir settingsFolder;
};
