/*
 * Default answers for an implementation that overrides nothing: the queries give null or an empty
 * text, and releasing managers does nothing.
 */
#include "print/PrintTableSource.h"

TDataBaseModelDst* IPrintTableSource::ManagerModel(TPObject*) { return nullptr; }

QString IPrintTableSource::FilterDescription(TPObject*) { return QString(); }

TPObject* IPrintTableSource::LayoutManager(TPrintManagerAbs*, const QString&, qint64, qint64, bool,
                                           bool, TReportComponentData*) {
  return nullptr;
}

void IPrintTableSource::ReleaseManagers(TPrintManagerAbs*) {}
