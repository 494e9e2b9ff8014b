#pragma once
// What the window tests share: a field component over a single-line edit, domains that make
// such components for their values, and a fixture whose definitions and record outlive the
// components placed on a window.

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>
#include <memory>
#include <type_traits>
#include <vector>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/TableRow.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/TextValues.h"
#include "forms/EditComponentAbs.h"
#include "ui/SimpleEdits.h"

class TestField : public TEditComponentAbs {
public:
  using TEditComponentAbs::TEditComponentAbs;
  QString GetControlText() override { return Edit()->text(); }
  void SetControlText(const QString& text) override { Edit()->setText(text); }
  void SetControlColor(TColor) override {}
  void HookControlEvents() override {}
  QWidget* CreateControl(int) override {
    auto* edit = PNew<TSimpleEditDst>(nullptr);
    edit->resize(120, 22);
    return edit;
  }
  IPopupEventSource* GetPopupEventSource() override { return Edit()->GetPopupEventSource(); }
  IKeyEventSource* GetKeyEventSource() override { return Edit()->GetEventSource(); }
  TSimpleEditDst* Edit() const { return static_cast<TSimpleEditDst*>(MainControl()); }
};

// Makes values of one class and a TestField for each.
template <class T>
class EditorDomain : public TTestDomain {
public:
  TDataDstAbs* CreateData(TDataDefinition* definition) override {
    T* value = PNew<T>();
    value->SetDefinition(definition);
    // As the date-time domain makes them: in the format of the field.
    if constexpr (std::is_same_v<T, TDateTimeData>)
      if (definition) value->SetFormatKind(definition->DateTimeFormat);
    return value;
  }
  IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent*, int) override {
    return PNew<TestField>(definition);
  }
  IDataEditComponent* PutComponentEdit(TPObject*, TDataDefinition* definition, int) override {
    return PNew<TestField>(definition);
  }
};

// The comment is a memo and "is_forced" a yes/no, as their domains make them.
class FormsTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    domains.field = [this](const QString& key) -> TDomainDstAbs* {
      if (key == QLatin1String("4")) return &booleans;
      if (key == QLatin1String("7")) return &memos;
      return &texts;
    };
    // The editing layer's comment extension, not the data model tests' stand-in.
    standIns.Install<IValueParts>(&editingParts);
    row = PMake<TTableRowDst>();
    row->SetKind(TJsonKind::jkObject);
  }
  void TearDown() override {
    placed.clear();
    row.reset();
    DataModelTest::TearDown();
  }

  TDataDefinition* Define(const QString& name, const QString& title, TDomainDstAbs* domain,
                          quint8 enforcement = 0) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = name;
    definition->SetTitle(title);
    definition->Domain = domain;
    definition->EnforcementMode = enforcement;
    definitions.AddDefinition(definition);
    return definition;
  }
  // A value of the record, so that it may be edited, and of an edit buffer's map.
  TDataDstAbs* ValueOf(TDataDefinition* definition, const QString& text = QString()) {
    TDataDstAbs* value = definition->CreateValue();
    // A key of its own: a value under the key of another would take its place in the row.
    value->SetKey(definition->Name + QString::number(++values));
    value->AttachToRow(row.get(), nullptr);
    value->SetEditMap(record.GetValues());
    if (!text.isEmpty()) value->SetText(text);
    return value;
  }
  // A component on the test window, freed with the fixture before the record.
  TestField* Place(TDataDefinition* definition, TDataDstAbs* value = nullptr) {
    auto* component = PNew<TestField>(definition);
    placed.emplace_back(component->GetPlaceable());
    component->SetParent(&window);
    component->GetPlaceable()->SetBounds(10, 20, 300, 22);
    if (value) component->SetValue(value);
    return component;
  }

  EditorDomain<TBooleanData> booleans;
  EditorDomain<TMemoData> memos;
  EditorDomain<TStringData> texts;
  EditorDomain<TCurrencyData> amounts;
  TEditingValueParts editingParts;
  TDataDefinitionList definitions;
  TDataEditManager record;
  int values = 0;
  std::unique_ptr<TTableRowDst> row;
  QWidget window;
  std::vector<std::unique_ptr<IPlaceable>> placed;
};

// Sends a key press (and its release) to the widget as the keyboard would.
inline void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &release);
}
