#pragma once
// The configuration of a report's components from the print options window: the tree dialog
// over the maker's report, its saved print settings (the saved-settings table), the save form
// and the report built again in memory for the preview.

#include "print/ReportOutputs.h"
#include "printwindows/PrintConfigDialog.h"

class TReportMaker;

// The saved settings of the maker's report and the maker's rebuilt report.
class TMakerConfigStore : public IReportConfigStore {
public:
  explicit TMakerConfigStore(TReportMaker* maker);

  std::vector<TSavedSetting> SavedSettings() override;
  QString LoadSetting(qint64 id, QString& name, bool& isDefault, QString& description) override;
  bool AskSaveDetails(QString& name, QString& description, bool& isDefault) override;
  qint64 StoreSetting(const QString& name, bool isDefault, qint64 id, const QString& description,
                      const QString& json, bool& created) override;
  void ApplyInMemory(const QString& json) override;
  void Preview() override;

  // Builds the report again with the stored setting of that id (0: the default one).
  void Rebuild(qint64 settingId);

private:
  qint64 ReportId() const;

  TReportMaker* FMaker = nullptr;
};

class TReportConfigurator : public IReportConfigurator {
public:
  bool Configure(TReportMaker* maker, qint64& templateId) override;
};
