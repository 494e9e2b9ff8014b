#pragma once
// The option manager a filter test's model belongs to: the filters find their model through it.

#include "editing/DataModel.h"
#include "platform/PObject.h"

class TMainOwner : public TPObject, public IDataModelOwner {
public:
  bool IsMainManager() override { return true; }
  TPObject* AsOptionManager() override { return this; }
  TDataBaseModelDst* GetModel() override { return model; }
  void ReloadTable(TTableDst*) override {}
  TDataBaseModelDst* model = nullptr;
};
