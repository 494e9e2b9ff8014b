// Against the demo server, signed in as demo: the employees read by their browse and grouped by
// their department, under the departments read by theirs, give one band per department that has
// employees, in the departments' order, "Pozostałe" last for the employee without one, and the
// departments' grid data keeps every department.

#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "filters/ConditionFilters.h"
#include "options/Browse.h"
#include "views/HierarchicalModel.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;

class HierarchicalEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<IModelFilterFactory>(&filters);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  }
  // Opens the browse of the menu action in a window of its own: the manager of the component.
  TOptionManager* Open(qint64 actionId, const QString& component) {
    TBasicBrowseForm* form = OpenWindow(actionId);
    return form ? LayoutManager(form->BrowsePanel()->Layout(), component) : nullptr;
  }
  static QString Text(TTableRowDstAbs* row, const char* field) {
    return row->GetValueByName(QString::fromLatin1(field))->GetString();
  }

  TFilterModelFilters filters;
};

}  // namespace

TEST_F(HierarchicalEndToEnd, EmployeesGroupedByDepartmentGiveBandsInOrderAndPozostaleLast) {
  TOptionManager* departments = Open(11001, QStringLiteral("dzialy"));
  TOptionManager* employees = Open(1006, QStringLiteral("pracownicy"));
  ASSERT_NE(departments, nullptr);
  ASSERT_NE(employees, nullptr);
  TDataBaseModelDst* masters = departments->GetModel();
  TDataBaseModelDst* details = employees->GetModel();
  ASSERT_NE(masters->GetGrid(), nullptr);
  const int departmentCount = masters->GetGrid()->GetRowCount();
  EXPECT_EQ(departmentCount, 3);
  TFieldDstAbs* byDepartment = details->GetTable()->FindField(QStringLiteral("id_department"));
  ASSERT_NE(byDepartment, nullptr);
  details->SetGroupingField(byDepartment);

  auto model = THierarchicalModel::CreateModel();
  model->SetMasterModel(masters);
  model->SetDetailModel(details);
  model->Reload();
  model->Rebuild();
  for (int i = 0; i <= model->MasterCount(); ++i) model->SetRowState(i, rsExpanded);

  QStringList lines;
  std::unique_ptr<TEnumeratorOf<TRowData>> walk = model->GetEnumerator();
  while (walk->MoveNext()) {
    const TRowData data = walk->Current();
    if (!data.Master)
      lines << QStringLiteral("  ") + Text(data.Row, "name");
    else
      lines << (data.Row ? Text(data.Row, "name") : QStringLiteral("Pozostałe"));
  }
  EXPECT_EQ(lines, QStringList({"Dział sprzedaży", "  Jan Kowalski", "  Katarzyna Wiśniewska",
                                "Księgowość", "  Małgorzata Wójcik", "Pozostałe",
                                "  Piotr Zieliński", "  Tomasz Lewandowski", "  Ewa Kamińska"}));
  EXPECT_EQ(masters->GetGrid()->GetRowCount(), departmentCount)
      << "the board, without employees, stays in the departments' grid data";
  EXPECT_NE(masters->GetGrid()->FindRowById(Company + 11001), nullptr);
}
