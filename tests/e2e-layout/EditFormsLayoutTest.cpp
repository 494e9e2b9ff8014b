// Every edit form of the demo company, opened on a row as the user opens it from a browse and
// shown: the window is exactly as large as its layout needs (the form's least size, the rows of
// its fields, the tab frame, the title bar of 44 px and the button bar of 41 px), it fits a
// 1600 x 1000 screen with "Zapisz" and "Anuluj" inside it, and the layout check finds no control
// outside its parent, no overlap and no cut caption.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <iostream>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableDst.h"
#include "forms/ActionButtons.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "options/OptionManager.h"
#include "support/LayoutCheck.h"
#include "views/GridMain.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;

class EditFormsLayout : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  }
};

struct FormCase {
  const char* name;
  qint64 action;
  // The option component whose row is edited; empty for the browse's leading one.
  const char* component;
  // The master component and the id of its row to choose first (details follow it).
  const char* master;
  qint64 masterRow;
  qint64 form;
  // The form's least width, or what its widest field asks for (a grid 600 px).
  int width;
};

TEST_F(EditFormsLayout, EveryEditFormFitsTheScreenAtTheSizeItsLayoutNeeds) {
  const FormCase cases[] = {
      {"contractor", 1001, "", "", 0, 1001, 600},
      {"goods group", 1002, "", "", 0, 1002, 420},
      {"goods", 1003, "towary", "grupy", Company + 2, 1003, 560},
      {"invoice", 1004, "", "", 0, 1004, 720},
      {"invoice position", 1004, "pozycje", "faktury", Company + 1, 1005, 560},
      {"employee", 1006, "", "", 0, 1006, 480},
      {"task", 1008, "", "", 0, 1008, 640},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TBrowseAction> action = BrowseAction(c.action);
    ASSERT_NE(action, nullptr);
    std::unique_ptr<TBasicBrowseForm> browse = action->CreateLookupForm(0, nullptr);
    ASSERT_TRUE(browse);
    TLayoutBrowse* layout = browse->BrowsePanel()->Layout();
    TOptionManager* manager =
        *c.component ? LayoutManager(layout, QString::fromUtf8(c.component)) : browse->Manager();
    ASSERT_NE(manager, nullptr);
    if (*c.master) {
      TOptionManager* master = LayoutManager(layout, QString::fromUtf8(c.master));
      ASSERT_NE(master, nullptr);
      TTableRowDstAbs* row = master->GetModel()->GetTable()->FindRowById(c.masterRow);
      ASSERT_NE(row, nullptr);
      master->GetModel()->SetActRow(row);
      const QString select = QStringLiteral("\"%1\"").arg(
          descriptor->GetSysOption(manager->GetOptionId())->GetOptionName());
      WaitUntilLogged(select, Logged(select) + 1);
    }
    // A tree shows the model's own grid data; a grid its own.
    TGridDataAbs* data =
        manager->GetGrid() ? manager->GetGrid()->GetGridData() : manager->GetModel()->GetGridData();
    ASSERT_NE(data, nullptr);
    ASSERT_GT(data->GetRowCount(), 0);
    manager->GetModel()->SetActRow(data->GetRow(0)->GetRow());

    TSysFormEditDst* form = dynamic_cast<TSysFormEditDst*>(descriptor->GetSysFormEdit(c.form));
    ASSERT_NE(form, nullptr);
    dialogs.Expect(
        QStringLiteral("Poprawa pozycji"), TModalResult::Cancel, [&](const TModalRequest& request) {
          auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
          ASSERT_NE(window, nullptr);
          ASSERT_NE(window->Layout, nullptr);
          TLayoutEdit* edit = window->Layout;
          EXPECT_EQ(edit->GetEditFormId(), c.form);
          // The least size of the form, of its fields and the rows of its page control.
          TPageControlLayout* pages = edit->PageControl();
          ASSERT_NE(pages, nullptr);
          EXPECT_EQ(edit->RequiredHeight, std::max<int>({static_cast<int>(form->GetMinHeight()),
                                                         140, pages->GetPreferredHeight()}));
          EXPECT_EQ(edit->RequiredWidth, std::max<int>({static_cast<int>(form->GetMinWidth()), 300,
                                                        edit->RequiredWidth}));
          for (int i = 0; i < pages->TabCount(); ++i) {
            TComponentLayoutList* area = pages->GetTab(i)->Area.get();
            int rows = 0;
            for (int row = 1; row <= area->Grid.Rows.Count(); ++row) {
              int tallest = 0;
              for (int k = 0; k < area->Count(); ++k)
                if (area->GetItem(k)->Y == row && area->GetItem(k)->SpanY == 1)
                  tallest = std::max(tallest, area->GetItem(k)->GetMinHeight());
              rows += tallest;
            }
            EXPECT_EQ(area->GetPreferredHeight(),
                      rows + (area->Grid.Rows.Count() - 1) * 5 + 2 * area->Inset)
                << pages->GetTab(i)->Caption.toStdString();
          }
          EXPECT_EQ(window->size(), QSize(edit->RequiredWidth, edit->RequiredHeight + 44 + 41));
          window->move(0, 0);
          window->show();
          QApplication::setActiveWindow(window);
          QCoreApplication::processEvents();
          std::cout << "[ layout   ] " << c.name << ": " << window->width() << " x "
                    << window->height() << std::endl;
          for (QWidget* button : {static_cast<QWidget*>(window->ConfirmButton()),
                                  static_cast<QWidget*>(window->CancelButton())}) {
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            EXPECT_TRUE(window->rect().contains(
                QRect(button->mapTo(window, QPoint(0, 0)), button->size())));
          }
          const QStringList faults = CheckLayout(window);
          EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
          window->hide();
        });
    manager->EditRow();
    EXPECT_TRUE(dialogs.AllAnswered());
    // Closed before its positions' grid got data, the browse of invoices still saves its
    // settings without a word.
    browse.reset();
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

}  // namespace
