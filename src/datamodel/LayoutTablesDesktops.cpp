#include "datamodel/LayoutTablesDesktops.h"

using namespace LayoutRead;

void TSysDesktopItemData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TSysDesktopItemData;
  static const TLayoutKeys<R> keys = {
      {"id_sys_action", Plain<&R::IdSysAction>},
      {"row", Plain<&R::Row>},
      {"col", Plain<&R::Col>},
      {"id_icon", Plain<&R::IdIcon>},
      {"title", Plain<&R::Title>},
      {"description", Plain<&R::Description>},
  };
  keys.Read(*this, child);
}

void TSysDesktopItemTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysDesktopItemData>(row);
  TTableData::CreateRowObject(row);
}

void TSysDesktopData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TSysDesktopData;
  static const TLayoutKeys<R> keys = {
      {"col_count", Plain<&R::ColCount>},
      {"row_count", Plain<&R::RowCount>},
  };
  keys.Read(*this, child);
}

void TSysDesktopTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysDesktopData>(row);
  TTableData::CreateRowObject(row);
}
