/*
 * Fills desktop and desktop item rows from JSON: ChildChanged passes each member to the base row,
 * then looks its key up in a table built once on first use, while each CreateRowObject names the
 * row class its table holds.
 */
#include "datamodel/LayoutTablesDesktops.h"

#include "datamodel/LayoutReadBounded.h"

using namespace LayoutRead;

void TSysDesktopItemData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TSysDesktopItemData;
  static const TLayoutKeys<R> keys = {
      {"id_sys_action", Plain<&R::IdSysAction>},
      {"row", Bounded<&R::Row>},
      {"col", Bounded<&R::Col>},
      {"id_icon", Plain<&R::IdIcon>},
      {"title", Plain<&R::Title>},
      {"description", Plain<&R::Description>},
  };
  // The result is ignored: a key not listed has already reached the base row above.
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
      {"col_count", Bounded<&R::ColCount>},
      {"row_count", Bounded<&R::RowCount>},
  };
  keys.Read(*this, child);
}

void TSysDesktopTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysDesktopData>(row);
  TTableData::CreateRowObject(row);
}
