#pragma once
// The value of an option-typed field: it stands for the rows of another option that belong to the
// record, shown and saved by the value's own option manager. The field carries no data of the
// record: it is never written, displays "(...)" and always counts as empty. The manager is made
// by the option managers' library (through IValueManagers) and belongs to the value.

#include <memory>

#include "datamodel/DataValue.h"

class IValueManager;
class TCacheLayoutTable;
class TPObject;

class TOptionData : public TDataDstAbs {
public:
  TOptionData();
  // The manager goes first, then the layout cache the value made for it.
  ~TOptionData() override;

  QString GetJson() const override { return QString(); }
  bool IsEmpty() const override { return true; }
  bool IsNullOrEmpty() const override { return true; }
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  // The stored text at left + 2, top + 2.
  void PaintCell(const QRect& rect, IValueCanvas* canvas) override;
  void MeasureWidth(IValueCanvas* canvas, int& width, TDataTextType textType) override;
  // Rows shown in a grid are saved by their own manager: nothing to check here.
  bool Validate(IErrorReason*& reason) override;
  // The value's own kind when set; else the row-count kind of the component its manager shows,
  // else the definition's, else 1.
  quint8 GetRowCountKind() override;

  // Rows of the manager's model as its grid data holds them; 0 without manager or grid data.
  int GetShownRowCount();

  TPObject* GetManager() const { return FManager.get(); }
  void SetManager(std::unique_ptr<TPObject> manager);
  // The manager as the edit buffer sees it; nil before it is made.
  IValueManager* GetValueManager() const;
  // The cache the manager is made with: the one the buffer gave the value, else one the value
  // makes for itself and keeps.
  TCacheLayoutTable* LayoutCacheForManager();
  // While the value is being freed no manager may be made for it.
  bool IsClosing() const { return FClosing; }

private:
  std::unique_ptr<TCacheLayoutTable> FOwnCache;
  std::unique_ptr<TPObject> FManager;
  bool FClosing = false;
};
