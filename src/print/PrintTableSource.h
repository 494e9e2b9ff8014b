#pragma once
// What printed tables need of option managers and window layouts, which live above the print
// library: the option library implements it and the start-up installs it. Managers and layouts
// are plain objects here.

#include <QtCore/QString>

#include "platform/PObject.h"

class TDataBaseModelDst;
class TPrintManagerAbs;
class TReportComponentData;

class IPrintTableSource {
public:
  virtual ~IPrintTableSource() = default;
  // The data model of an option manager; nothing known: none.
  virtual TDataBaseModelDst* ManagerModel(TPObject* optionManager);
  // The description of the manager's filter conditions; nothing known: empty.
  virtual QString FilterDescription(TPObject* optionManager);
  // The manager of the print's layout with that component name and option. Made with the view
  // when the layout has none and create is set; a made manager takes the definition, and with
  // linkUnnamed the layout's unnamed manager of the option as its linked manager. It stays in the
  // layout until the print manager is freed. Nothing known, or no layout: none.
  virtual TPObject* LayoutManager(TPrintManagerAbs* print, const QString& name, qint64 viewId,
                                  qint64 optionId, bool create, bool linkUnnamed,
                                  TReportComponentData* definition);
  // The print is being freed: the managers made for it go.
  virtual void ReleaseManagers(TPrintManagerAbs* print);
};
