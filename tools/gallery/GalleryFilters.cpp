/*
 * Makes sample filter windows: whole filter forms, date panels and column filter editors with
 * their drop-downs. A filter form starts as JSON conditions, which a resolver turns into
 * definitions and values for the form's edit buffer. A column filter is an editor in a small host
 * widget, with its drop-down moved in below it. The helper objects hang on a QObject child of the
 * window and so are freed with it. The makers are kept in one map, filled on first use.
 */
#include "GalleryFilters.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>
#include <algorithm>

#include "datamodel/DataDefinition.h"
#include "datamodel/DefinitionTables.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/ModelOwner.h"
#include "filters/FilterResolver.h"
#include "filterwindows/ColumnFilterEdits.h"
#include "filterwindows/DateTimeFilterPanel.h"
#include "filterwindows/FilterForm.h"
#include "filterwindows/PeriodPicker.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"

namespace {

// The domains and components the conditions' values need, kept while the gallery runs.
class FilterRecord : public IDomainRegistries {
public:
  // Runs once, when FilterForm is first called, since the only instance is a static there. The
  // members are already built when this body runs, so their addresses can be handed out.
  FilterRecord() {
    RegisterFieldComponents();
    InstallService<IEditComponents>(&Factory);
    InstallService<IDomainRegistries>(this);
  }
  // Key 4 gets the boolean domain and any other key, known or not, the text domain, so the result
  // is never null. The domains stay owned by this object.
  TDomainDstAbs* FieldDomain(const QString& key) override {
    if (key == QLatin1String("4")) return &Booleans;
    return &Texts;
  }
  TEditComponentFactory Factory;
  TStringDomain Texts;
  TBooleanDomain Booleans;
};

// What one form works on; freed after the form let go of its values.
struct Holder : QObject {
  using QObject::QObject;
  // Each member is made from the one above it, and destruction runs the other way: buffer, data,
  // resolver, then row. Keep the order.
  std::unique_ptr<TSysFilterCondData> Row;
  std::unique_ptr<TFilterResolver> Resolver;
  std::unique_ptr<TDataResolver> Data;
  std::unique_ptr<TDataEditManager> Buffer;
};

// The flags are pasted into the JSON right after the id, so they must be empty or end with a
// comma. With grouped set, the values named _grb_kontrahent and _grb_uwagi have to be among those
// the resolver gives, as they are used without a null check.
std::unique_ptr<QWidget> FilterForm(const QString& flags, bool grouped) {
  static FilterRecord record;
  auto row = PMake<TSysFilterCondData>();
  TJsonParser::Parse(
      QStringLiteral(R"({"id":1,)") + flags +
          QStringLiteral(
              R"("conditions":[)"
              R"({"id_sys_const_list-conditions_type":121,"param_name":"data_wystawienia",)"
              R"("param_caption":"Data wystawienia","ask_on_window":1,"value":"2026-11-01"},)"
              R"({"id_sys_const_list-conditions_type":121,"param_name":"kontrahent",)"
              R"("param_caption":"Kontrahent","ask_on_window":1,"id_def_yes_no_group":518},)"
              R"({"id_sys_const_list-conditions_type":121,"param_name":"uwagi",)"
              R"("param_caption":"Uwagi","ask_on_window":1,"id_def_yes_no_group":518}]})"),
      row.get());
  auto resolver = PMake<TFilterResolver>();
  // The resolver needs the conditions before it is asked for definitions on the next line.
  resolver->SetFilterConditionRow(row.get());
  auto data = std::make_unique<TDataResolver>(resolver->GetDefinitions(), resolver.get());
  auto buffer = PMake<TDataEditManager>();
  // Fills the buffer first, because the lookups by name below search it.
  for (int i = 0; i < data->GetValues()->Count(); ++i)
    buffer->AddValueCopy(data->GetValues()->GetValue(i), 0);
  buffer->GetValueByName(QStringLiteral("kontrahent"))
      ->SetText(QStringLiteral("Hurtownia Wisła sp. z o.o."));
  if (grouped) {
    buffer->GetValueByName(QStringLiteral("_grb_kontrahent"))->SetText(QStringLiteral("1"));
    buffer->GetValueByName(QStringLiteral("_grb_uwagi"))->SetText(QStringLiteral("1"));
  }
  auto form = PMake<TFilterFormEdit>(nullptr, resolver.get());
  // A child of the form, so Qt frees it with the form. Moving the pointers into it does not move
  // the objects, so the plain pointers the form holds stay good.
  auto* holder = new Holder(form.get());
  form->EditBuffer = buffer.get();
  form->Definitions = resolver->GetDefinitions();
  holder->Row = std::move(row);
  holder->Resolver = std::move(resolver);
  holder->Data = std::move(data);
  holder->Buffer = std::move(buffer);
  // Called last, when the buffer and the definitions are in place.
  form->Prepare();
  return form;
}

// The option manager as a column filter editor sees it: nothing to refresh in the gallery.
class FilterRowOwner : public TPObject, public IFilterRowOwner {};

// The editor, its column's definition and its owner, kept while the window shows its drop-down.
struct ColumnFilterHolder : QObject {
  using QObject::QObject;
  // Stays null for editors made without a definition. Both it and the owner are declared before
  // the editor, which is given their addresses and must be destroyed first.
  std::unique_ptr<TDataDefinition> Definition;
  std::unique_ptr<FilterRowOwner> Owner;
  std::unique_ptr<TColumnFilterEditAbs> Edit;
};

// A few contractors in the dictionary drop-down's list, as the referred option's browse would
// list them; a row's id is its line's data.
class GalleryDictionaryList : public IFilterDictionaryList {
public:
  explicit GalleryDictionaryList(QWidget* panel) : FTable(new QTableWidget(panel)) {
    const char* names[] = {"Hurtownia Wisła sp. z o.o.", "Kowalski i Synowie s.c.",
                           "Zielarnia Pod Lipą Sp. z o.o."};
    FTable->setColumnCount(1);
    FTable->setRowCount(3);
    FTable->setHorizontalHeaderLabels({QStringLiteral("Nazwa")});
    FTable->verticalHeader()->hide();
    // Lets several rows stay marked at once; in single selection each mark would replace the one
    // before.
    FTable->setSelectionMode(QAbstractItemView::MultiSelection);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int i = 0; i < 3; ++i) {
      auto* item = new QTableWidgetItem(QString::fromUtf8(names[i]));
      // The ids are the texts 101, 102 and 103, in the order of the names. Searching and marking
      // by id compare this data, not the visible name.
      item->setData(Qt::UserRole, QString::number(101 + i));
      FTable->setItem(i, 0, item);
    }
    FTable->setColumnWidth(0, 220);
  }
  // The table is also a child of the panel, which may have deleted it already. The QPointer is
  // null in that case; otherwise the table is deleted here and Qt takes it off the panel.
  ~GalleryDictionaryList() override {
    if (FTable) delete FTable.data();
  }
  QWidget* Widget() override { return FTable; }
  // Counts only the rows the search left visible: after a search for "kow" the answer is 1,
  // although the table still has three.
  int RowCount() override {
    int count = 0;
    for (int i = 0; i < FTable->rowCount(); ++i) count += FTable->isRowHidden(i) ? 0 : 1;
    return count;
  }
  int RowHeight() override { return FTable->verticalHeader()->defaultSectionSize(); }
  int ColumnsWidth() override { return FTable->columnWidth(0); }
  QString SearchText() override { return FSearch; }
  // Hides the rows whose name does not contain the text, ignoring case and outer spaces. An empty
  // or blank text matches each name and so brings all rows back. The text itself is kept untrimmed
  // for SearchText.
  void SetSearchText(const QString& text) override {
    FSearch = text;
    for (int i = 0; i < FTable->rowCount(); ++i)
      FTable->setRowHidden(
          i, !FTable->item(i, 0)->text().contains(text.trimmed(), Qt::CaseInsensitive));
  }
  bool HasRow(const QString& id) override { return Line(id) >= 0; }
  // An id that is not in the list is ignored.
  void MarkRow(const QString& id) override {
    if (Line(id) >= 0) FTable->selectRow(Line(id));
  }
  // The ids come in table order, not in the order of marking, and rows hidden by the search are
  // looked at too.
  QStringList MarkedIds() override {
    QStringList ids;
    for (int i = 0; i < FTable->rowCount(); ++i)
      if (FTable->item(i, 0)->isSelected())
        ids << FTable->item(i, 0)->data(Qt::UserRole).toString();
    return ids;
  }
  // The lines here have no table rows behind them, so there is none to return.
  TTableRowDstAbs* FindRow(const QString&) override { return nullptr; }

private:
  // Looks through hidden rows as well, so a search does not change which ids are found; -1 means
  // no such id.
  int Line(const QString& id) {
    for (int i = 0; i < FTable->rowCount(); ++i)
      if (FTable->item(i, 0)->data(Qt::UserRole).toString() == id) return i;
    return -1;
  }
  QPointer<QTableWidget> FTable;
  QString FSearch;
};

class GalleryDictionaryLists : public IFilterDictionaryLists {
public:
  // The arguments other than the panel are ignored: each call gives a new list of the same three
  // contractors.
  std::unique_ptr<IFilterDictionaryList> CreateList(TSysActionDst*, qint64, qint64, const QString&,
                                                    QWidget* panel) override {
    return std::make_unique<GalleryDictionaryList>(panel);
  }
};

// The grid's filter cell with the editor's drop-down opened under it, as one window: the
// drop-down is taken into the window instead of standing on its own.
template <class T>
std::unique_ptr<QWidget> ColumnFilter(const QString& caption, bool isDate,
                                      const std::function<void(T*)>& prepare = nullptr,
                                      std::unique_ptr<TDataDefinition> definition = nullptr) {
  auto host = std::make_unique<QWidget>();
  // Made before anything else is put in the host. Qt deletes children in the order they were
  // added, so the editor goes while the widgets added later still exist.
  auto* holder = new ColumnFilterHolder(host.get());
  holder->Owner = std::make_unique<FilterRowOwner>();
  holder->Definition = std::move(definition);
  auto edit = PMake<T>();
  const QString key = caption.toLower();
  // The key is the caption in lower case. A date filter also gets the key with a semicolon, as
  // "data wystawienia;", and the others an empty text.
  edit->Init(holder->Owner.get(), holder->Definition.get(), isDate, caption, key,
             isDate ? key + QLatin1Char(';') : QString());
  edit->SetGridControl(host.get());
  edit->SetVisible(true);
  edit->PlaceAt(10, 10, 160, 22);
  // Runs before the drop-down opens, so the drop-down opens on the state set here. A null function
  // is skipped.
  if (prepare) prepare(edit.get());
  edit->DropDown();
  if (TLockForm* form = edit->DropDownForm()) {
    // Cleared before hiding, so that losing activation does not run the handler while the form is
    // being moved into the host.
    form->OnDeactivate = nullptr;
    form->hide();
    // The editor keeps the drop-down; the holder, the window's first child, frees it first.
    form->setParent(host.get(), Qt::Widget);
    // Under the box and its buttons.
    const int top = host->childrenRect().bottom() + 4;
    // The form is still hidden while top is measured, and childrenRect leaves hidden children out,
    // so only the editor counts. A box filling 22 pixels from 10 ends at 31, which gives a top of
    // 35.
    form->move(10, top);
    form->show();
    // At least as wide as the editor's 160 plus margins of 10, so never under 180.
    host->resize(std::max(form->width(), 160) + 20, top + form->height() + 10);
  }
  holder->Edit = std::move(edit);
  return host;
}

}  // namespace

// The map is built on the first call and the same one is returned afterwards. Each maker builds a
// new window whenever it is called.
const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& FilterMakers() {
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> makers = {
      {QStringLiteral("TFilterFormEdit report"),
       [] {
         return FilterForm(QStringLiteral(R"("report_settings":1,"pivot_settings":1,)"), true);
       }},
      {QStringLiteral("TFilterFormEdit filter"), [] { return FilterForm(QString(), false); }},
      {QStringLiteral("TDateTimeFilterPanel"),
       []() -> std::unique_ptr<QWidget> {
         auto panel = PMake<TDateTimeFilterPanel>(nullptr);
         panel->SetWorkMode(1);
         panel->SetPeriod(TTimeGrain::tgMonth, TFilterPeriodType::ptActual, 1, 0, 0);
         return panel;
       }},
      {QStringLiteral("TDateTimeFilterPanel month"),
       []() -> std::unique_ptr<QWidget> {
         auto panel = PMake<TDateTimeFilterPanel>(nullptr);
         panel->SetWorkMode(3);
         panel->SetPeriod(TTimeGrain::tgMonth, TFilterPeriodType::ptPoint, 1, 45352, 0);
         return panel;
       }},
      {QStringLiteral("TEditDateFilter"),
       []() -> std::unique_ptr<QWidget> {
         // The picker lives as long as the widget that shows it.
         struct PickerHolder : QObject {
           using QObject::QObject;
           std::unique_ptr<TEditDateFilter> Picker;
         };
         auto host = std::make_unique<QWidget>();
         auto picker = PMake<TEditDateFilter>(host.get(), 0, QStringLiteral("Data wystawienia"));
         picker->SetActive(true);
         picker->QuickPanel()->List->setCurrentIndex(2);
         // Has to come before the move on the next line, which leaves picker empty.
         host->resize(picker->OuterPanel()->size());
         (new PickerHolder(host.get()))->Picker = std::move(picker);
         return host;
       }},
      {QStringLiteral("TPFilterBoolean"),
       [] {
         return ColumnFilter<TPFilterBoolean>(
             QStringLiteral("Dostawca"), false,
             [](TPFilterBoolean* edit) { edit->SetYesNo(true, false); });
       }},
      {QStringLiteral("TPSimpleFilterEdit"),
       [] {
         return ColumnFilter<TPSimpleFilterEdit>(
             QStringLiteral("Miejscowość"), false,
             [](TPSimpleFilterEdit* edit) { edit->FilledBox()->setChecked(true); });
       }},
      {QStringLiteral("TPFilterDictionary"),
       [] {
         // Static, because the installed service is used through its address after this maker has
         // returned.
         static GalleryDictionaryLists lists;
         InstallService<IFilterDictionaryLists>(&lists);
         // A reference to the contractors, listed by their name.
         auto definition = PMake<TDataDefinition>();
         // The list maker above ignores the ids it receives, so this number does not choose which
         // contractors are listed.
         definition->RelatedOptionId = 1001;
         definition->LookupOptionId = 1001;
         return ColumnFilter<TPFilterDictionary>(QStringLiteral("Kontrahent"), false, nullptr,
                                                 std::move(definition));
       }},
      {QStringLiteral("TPFilterDate"),
       [] { return ColumnFilter<TPFilterDate>(QStringLiteral("Data wystawienia"), true); }},
      {QStringLiteral("TPFilterCurrency"),
       [] {
         return ColumnFilter<TPFilterCurrency>(
             QStringLiteral("Brutto"), false, [](TPFilterCurrency* edit) {
               // The limits are given as text and set through the prepare step, so they are in
               // place when the drop-down opens.
               edit->SetRange(QStringLiteral("100"), QStringLiteral("2500"));
             });
       }},
      {QStringLiteral("TDateTimeAdvancedFilterForm"),
       []() -> std::unique_ptr<QWidget> {
         auto form = PMake<TDateTimeAdvancedFilterForm>(nullptr);
         form->Panel()->SetPeriodType(TFilterPeriodType::ptRange);
         return form;
       }},
  };
  return makers;
}
