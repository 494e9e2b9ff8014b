// The planning grid's field editors: one component per domain class moved from cell to cell and
// laid over the current cell, the arrows leaving a duration's text only at its ends, what is
// typed reaching the value (and the set of changed values once) when the cell is left, the
// extension's editor beside the value's in wide mode, and a value written under the editor
// shown in it instead of being undone by its old text.

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <memory>
#include <vector>

#include "FormsTestSupport.h"
#include "editing/EditBuffer.h"
#include "editing/EditComponents.h"
#include "editing/FlowModels.h"
#include "forms/DurationComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "platformwidgets/PKeys.h"
#include "support/StandIns.h"
#include "ui/DurationEdit.h"
#include "views/FlowGrid.h"

namespace {

// Three workers by three task prototypes in durations; the first prototype carries its points
// as an extension value.
class TSmallFlow : public TFlowModelAbs {
public:
  TSmallFlow(TDomainDstAbs* text, TDomainDstAbs* duration, TDomainDstAbs* points) {
    Add(FHeading.get(), "worker", text);
    for (const char* name : {"7001", "7002", "7003"}) Add(FData.get(), name, duration);
    Add(FHidden.get(), "_ext_point_7001", points);
    const char* workers[] = {"Anna Kowalczyk", "Marek Wiśniewski", "Ewa Lis"};
    for (const char* worker : workers) {
      FBuffers.push_back(PMake<TDataEditManager>());
      FBuffers.back()->Definitions = GetAllDefinitions();
      FBuffers.back()->InitValues(false, false);
      FBuffers.back()->GetValueByName(QStringLiteral("worker"))->SetText(QString::fromUtf8(worker));
    }
  }
  bool Commit(const TDataDstSet&) override { return true; }
  TDataEditManager* GetRow(int line) override {
    return line >= 0 && line < static_cast<int>(FBuffers.size())
               ? FBuffers[static_cast<size_t>(line)].get()
               : nullptr;
  }
  int GetRowCount() override { return static_cast<int>(FBuffers.size()); }
  QList<TDataDefinition*> GetExtensionDefinitionsByName(const QString& name) override {
    if (name != QLatin1String("7001")) return {};
    return {FHidden->FindByName(QStringLiteral("_ext_point_7001"))};
  }

private:
  void Add(TDataDefinitionList* list, const char* name, TDomainDstAbs* domain) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QString::fromUtf8(name);
    definition->SetTitle(definition->Name);
    definition->Domain = domain;
    list->AddDefinition(definition);
  }
  std::vector<std::unique_ptr<TDataEditManager>> FBuffers;
};

// Counts what the grid tells its followers.
class TFollower : public TChildGridListenerAdapter {
public:
  void ValueChanged(TDataDstAbs* value) override { Changed.push_back(value); }
  void CurrentCellChanged(TFlowGridEditorDst*, int col, int row) override {
    Cells.push_back({col, row});
  }
  std::vector<TDataDstAbs*> Changed;
  std::vector<std::pair<int, int>> Cells;
};

class FlowGridEditorTest : public FormsTest {
protected:
  void SetUp() override {
    FormsTest::SetUp();
    static bool registered = false;
    if (!registered) {
      RegisterFieldComponents();
      registered = true;
    }
    standIns.Install<IEditComponents>(&factory);
    model = std::make_unique<TSmallFlow>(&texts, registries.FieldDomain(QStringLiteral("161")),
                                         &points);
    window.resize(700, 300);
    grid = PMake<TFlowGridEditorDst>();
    grid->setParent(&window);
    grid->setGeometry(20, 10, 600, 200);
    grid->AddChildGridListener(&follower);
    grid->SetModel(model.get());
    grid->Rebuild();
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    grid.reset();
    model.reset();
    FormsTest::TearDown();
  }
  // The current cell moved as a click moves it, its editors placed as the paint places them.
  void Current(int col, int row) {
    grid->MoveCurrentCell(col, row, true, true);
    grid->ShowCellEditors();
  }
  TDataDstAbs* Value(int line, const char* name) {
    return model->GetRowValue(line, QString::fromUtf8(name));
  }
  TPTimeDurationEdit* DurationEdit(int index = 0) {
    auto* component = dynamic_cast<TTimeDurationEditComponent*>(grid->CellEditors().value(index));
    return component ? component->Edit() : nullptr;
  }
  static void Type(QWidget* control, const QString& text) {
    for (QChar c : text) PressKey(control, 0, Qt::NoModifier, QString(c));
  }
  // The cell's place on the grid's viewport, where its editors stand (a duration's control
  // keeps its own height).
  QRect CellRect(int col, int row) {
    const TRect cell = grid->GetCellBounds(col, row);
    return QRect(cell.Left, cell.Top, cell.Width(), 1);
  }
  static QRect Placed(QWidget* control) {
    return QRect(control->geometry().topLeft(), QSize(control->width(), 1));
  }

  TDomainRegistries registries;
  TEditComponentFactory factory;
  EditorDomain<TIntegerData> points;
  std::unique_ptr<TSmallFlow> model;
  std::unique_ptr<TFlowGridEditorDst> grid;
  TFollower follower;
};

TEST_F(FlowGridEditorTest, OneEditorPerDomainClassMovesFromCellToCellOverTheCurrentCell) {
  Current(1, 1);
  ASSERT_EQ(grid->CellEditors().size(), 1);
  TPEditComponent* editor = grid->CellEditors().first();
  EXPECT_EQ(dynamic_cast<ICellEditor*>(editor)->BoundCellValue(), Value(0, "7001"));
  EXPECT_EQ(editor->MainControl()->parentWidget(), grid->viewport());
  EXPECT_EQ(Placed(editor->MainControl()), CellRect(1, 1));
  EXPECT_TRUE(editor->MainControl()->isAncestorOf(QApplication::focusWidget()));
  for (auto [col, row] : {std::pair{2, 1}, std::pair{3, 3}, std::pair{1, 2}}) {
    SCOPED_TRACE(testing::Message() << col << "," << row);
    Current(col, row);
    ASSERT_EQ(grid->CellEditors().size(), 1);
    EXPECT_EQ(grid->CellEditors().first(), editor);
    EXPECT_EQ(dynamic_cast<ICellEditor*>(editor)->BoundCellValue(), grid->GetCellValue(col, row));
    EXPECT_EQ(Placed(editor->MainControl()), CellRect(col, row));
  }
  EXPECT_EQ(grid->ComponentCache().Count(), 1);
  EXPECT_EQ(grid->ListenerProvider().Count(), 1);
  EXPECT_EQ(follower.Cells, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 3}, {1, 2}}));
  // A column made wider moves the editor with its cell.
  grid->SetColWidths(1, 120);
  EXPECT_EQ(Placed(editor->MainControl()), CellRect(1, 2));
  // A reload's domains may differ: the cache starts again.
  grid->Rebuild();
  EXPECT_EQ(grid->ComponentCache().Count(), 0);
  EXPECT_TRUE(grid->CellEditors().isEmpty());
}

TEST_F(FlowGridEditorTest, ArrowsLeaveADurationsTextOnlyAtItsEnds) {
  const struct {
    const char* name;
    int key;
    int caret;  // -1: the whole text selected as the cell was entered
    int col, row;
  } cases[] = {
      {"Left at the start moves one cell left", Qt::Key_Left, 0, 1, 2},
      {"Left in the middle moves the caret only", Qt::Key_Left, 3, 2, 2},
      {"Right at the end moves one cell right", Qt::Key_Right, 5, 3, 2},
      {"Right in the middle moves the caret only", Qt::Key_Right, 1, 2, 2},
      {"Down moves a line down whatever the caret", Qt::Key_Down, 2, 2, 3},
      {"Up moves a line up", Qt::Key_Up, 2, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value(1, "7002")->SetText(QStringLiteral("5400000"));
    Current(2, 2);
    TPTimeDurationEdit* edit = DurationEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->text(), "01:30");
    edit->setCursorPosition(c.caret);
    PressKey(edit, c.key);
    EXPECT_EQ(grid->Col(), c.col);
    EXPECT_EQ(grid->Row(), c.row);
    ASSERT_FALSE(grid->CellEditors().isEmpty());
    EXPECT_TRUE(
        grid->CellEditors().first()->MainControl()->isAncestorOf(QApplication::focusWidget()));
  }
}

TEST_F(FlowGridEditorTest, WhatIsTypedReachesItsValueOnceWhenTheCellIsLeft) {
  Current(1, 1);
  TPTimeDurationEdit* edit = DurationEdit();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  Type(edit, QStringLiteral("1,5"));
  // Not yet left: the value waits.
  EXPECT_TRUE(Value(0, "7001")->IsNullOrEmpty());
  PressKey(edit, Qt::Key_Down);
  EXPECT_EQ(Value(0, "7001")->GetInt64(), 5400000);
  EXPECT_EQ(follower.Changed, (std::vector<TDataDstAbs*>{Value(0, "7001")}));
  // The same value typed again: still one entry.
  Current(1, 1);
  DurationEdit()->selectAll();
  Type(DurationEdit(), QStringLiteral("2"));
  grid->EndCellEdit();
  EXPECT_EQ(Value(0, "7001")->GetInt64(), 7200000);
  EXPECT_EQ(grid->GetChangedValues().Count(), 1);
  EXPECT_TRUE(grid->GetChangedValues().Contains(Value(0, "7001")));
}

TEST_F(FlowGridEditorTest, AKeyTypedBeforeTheEditorIsPlacedReachesIt) {
  // A click makes the cell current; its editor comes with the next paint, and the user may type
  // first.
  grid->MoveCurrentCell(1, 1, true, true);
  grid->setFocus();
  for (QChar c : QStringLiteral("15")) PressKey(grid.get(), 0, Qt::NoModifier, QString(c));
  ASSERT_NE(DurationEdit(), nullptr);
  EXPECT_EQ(DurationEdit()->text(), "15");
  grid->EndCellEdit();
  EXPECT_EQ(Value(0, "7001")->GetInt64(), qint64(15) * 3600000);
}

TEST_F(FlowGridEditorTest, WideModeShowsTheExtensionsEditorBesideTheValuesAndWidensBy28) {
  const int before = grid->GetColWidths(1);
  grid->SetWideColumns(true);
  EXPECT_EQ(grid->GetColWidths(1), before + 28);
  Current(1, 2);
  ASSERT_EQ(grid->CellEditors().size(), 2);
  const QRect cell = CellRect(1, 2);
  QWidget* own = grid->CellEditors()[0]->MainControl();
  QWidget* points = grid->CellEditors()[1]->MainControl();
  EXPECT_EQ(Placed(own), QRect(cell.left(), cell.top(), cell.width() / 2, 1));
  EXPECT_EQ(Placed(points),
            QRect(cell.left() + cell.width() / 2, cell.top(), cell.width() - cell.width() / 2, 1));
  EXPECT_EQ(dynamic_cast<ICellEditor*>(grid->CellEditors()[1])->BoundCellValue(),
            Value(1, "_ext_point_7001"));
  // Points typed beside the duration are a changed value of their own.
  auto* text = qobject_cast<QLineEdit*>(points);
  ASSERT_NE(text, nullptr);
  text->setFocus();
  text->setText(QStringLiteral("12"));
  PressKey(text, Qt::Key_Down);
  EXPECT_EQ(Value(1, "_ext_point_7001")->GetInt64(), 12);
  EXPECT_TRUE(grid->GetChangedValues().Contains(Value(1, "_ext_point_7001")));
  // A column without extensions has the value's editor alone; the points' editor is hidden.
  Current(2, 2);
  EXPECT_EQ(grid->CellEditors().size(), 1);
  EXPECT_FALSE(points->isVisible());
  grid->SetWideColumns(false);
  EXPECT_EQ(grid->GetColWidths(1), before);
}

TEST_F(FlowGridEditorTest, AnExtensionOfTheValuesDomainClassGetsAnEditorOfItsOwn) {
  // Extra hours beside the hours: one component per domain class would be bound to both values
  // and what was typed for one would land in the other.
  TDomainDstAbs* duration = registries.FieldDomain(QStringLiteral("161"));
  auto before = std::move(model);
  model = std::make_unique<TSmallFlow>(&texts, duration, duration);
  grid->SetModel(model.get());
  grid->Rebuild();
  before.reset();
  grid->SetWideColumns(true);
  Current(1, 1);
  ASSERT_EQ(grid->CellEditors().size(), 2);
  EXPECT_NE(grid->CellEditors()[0], grid->CellEditors()[1]);
  EXPECT_EQ(dynamic_cast<ICellEditor*>(grid->CellEditors()[0])->BoundCellValue(), Value(0, "7001"));
  EXPECT_EQ(dynamic_cast<ICellEditor*>(grid->CellEditors()[1])->BoundCellValue(),
            Value(0, "_ext_point_7001"));
  ASSERT_NE(DurationEdit(0), nullptr);
  ASSERT_NE(DurationEdit(1), nullptr);
  Type(DurationEdit(0), QStringLiteral("1"));
  DurationEdit(1)->setFocus();
  Type(DurationEdit(1), QStringLiteral("2"));
  PressKey(DurationEdit(1), Qt::Key_Down);
  EXPECT_EQ(Value(0, "7001")->GetInt64(), 3600000);
  EXPECT_EQ(Value(0, "_ext_point_7001")->GetInt64(), 7200000);
  EXPECT_EQ(grid->GetChangedValues().Count(), 2);
  // The next line's cell reuses both.
  ASSERT_EQ(grid->CellEditors().size(), 2);
  EXPECT_EQ(grid->ComponentCache().Count(), 2);
}

TEST_F(FlowGridEditorTest, AValueWrittenUnderTheEditorShowsInItAndIsNotUndoneByItsOldText) {
  const struct {
    const char* name;
    void (*write)(TFlowGridEditorDst&);
  } cases[] = {
      {"a pasted table", [](TFlowGridEditorDst& g) { g.PasteText(QStringLiteral("900000\n")); }},
      {"a text set from outside the editor",
       [](TFlowGridEditorDst& g) { g.SetEditText(1, 1, QStringLiteral("00:15")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value(0, "7001")->SetText(QStringLiteral("3600000"));
    grid->GetChangedValues().Clear();
    Current(1, 1);
    ASSERT_NE(DurationEdit(), nullptr);
    EXPECT_EQ(DurationEdit()->text(), "01:00");
    c.write(*grid);
    EXPECT_EQ(DurationEdit()->text(), "00:15");
    // Leaving the cell takes the editor's text: the value written stays.
    grid->MoveCursor(0, 1);
    EXPECT_EQ(Value(0, "7001")->GetInt64(), 900000);
    EXPECT_EQ(grid->GetChangedValues().Count(), 1);
  }
}

TEST_F(FlowGridEditorTest, AReloadDropsWhatTheEditorHeldInsteadOfWritingItIntoTheNewLoad) {
  Current(1, 1);
  DurationEdit()->selectAll();
  Type(DurationEdit(), QStringLiteral("3"));
  grid->Rebuild();
  Current(2, 1);
  grid->MoveCursor(0, 1);
  EXPECT_TRUE(Value(0, "7001")->IsNullOrEmpty());
  EXPECT_TRUE(grid->GetChangedValues().IsEmpty());
}

}  // namespace
