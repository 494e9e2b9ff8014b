#pragma once
// The dictionary filter's list: the browse of the referred option standing in the filter's
// drop-down, its rows ticked to choose the values the column keeps.

#include "filterwindows/ColumnFilterEdits.h"

class TBrowseDictionaryLists : public IFilterDictionaryLists {
public:
  std::unique_ptr<IFilterDictionaryList> CreateList(TSysActionDst* action, qint64 optionId,
                                                    qint64 constListId, const QString& idListText,
                                                    QWidget* panel) override;
  TTableRowDstAbs* FindReferredRow(TPObject* owner, qint64 optionId, qint64 rowId) override;
  // The ids the owner's table rows hold in the field.
  QString ReferredIdsText(TPObject* owner, const QString& fieldName) override;
};
