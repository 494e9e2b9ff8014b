/*
 * Keeps the table of action categories, turns small numeric codes into captions, operators and
 * server ids, works out column widths, and answers questions about the machine and the login's
 * company. Every lookup by category text goes through GetOrderIndex, whose result is the row
 * number in one static table. The column methods read the fields of a TColStatistic and treat a
 * maximum setting of 0 as no limit. The company checks call a reader function that must be
 * installed first; until then the company number is empty and both checks answer false.
 */
#include "foundation/libGlobalType.h"

#include <QtCore/QFile>
#include <QtCore/QSysInfo>
#include <mutex>

namespace {

// The icon index does not follow the row position: the fourth row has icon 0, and the last two
// rows share icon 8, so an icon cannot be turned back into a category.
struct TCategoryEntry {
  const char16_t* text;
  int iconIndex;
  ActionCategoryRecord button;
};

// In order of the order index.
const TCategoryEntry& Category(int aOrderIndex) {
  // Built once, on the first call. The index is not checked, so callers must pass 0 to 9. The
  // CATEGORY_ functions name their rows by number, so moving a row means changing them too.
  static const TCategoryEntry categories[] = {
      {u"Dodaj",
       1,
       {QStringLiteral("<?$text.add?>"), QStringLiteral("F2, ctrl+F2"), QStringLiteral("F2")}},
      {u"Popraw",
       2,
       {QStringLiteral("<?$text.edit?>"), QStringLiteral("F3, ctrl+F3"), QStringLiteral("F3")}},
      {u"Usuń",
       3,
       {QStringLiteral("<?$text.remove?>"), QStringLiteral("F4, ctrl+F4"), QStringLiteral("F4")}},
      {u"Pokaż",
       0,
       {QStringLiteral("<?$text.show?>"), QStringLiteral("F5, ctrl+F5"), QStringLiteral("F5")}},
      {u"Drukuj",
       5,
       {QStringLiteral("<?$text.print?>"), QStringLiteral("F6, ctrl+F6"), QStringLiteral("F6")}},
      {u"Wykonaj",
       6,
       {QStringLiteral("<?$text.execute?>"), QStringLiteral("F7, ctrl+F7"), QStringLiteral("F7")}},
      {u"Filtr",
       7,
       {QStringLiteral("<?$text.filter?>"), QStringLiteral("F8, ctrl+F8"), QStringLiteral("F8")}},
      {u"Dane",
       10,
       {QStringLiteral("<?$text.data?>"), QStringLiteral("F9, ctrl+F9"), QStringLiteral("F9")}},
      {u"Ustawienia", 8, {QStringLiteral("<?$text.properties?>"), QString(), QString()}},
      {u"Serwis",
       8,
       {QStringLiteral("<?$text.service?>"), QStringLiteral("F10, ctrl+F10"),
        QStringLiteral("F10")}},
  };
  return categories[aOrderIndex];
}
// Must equal the number of rows above: it ends the search in GetOrderIndex and guards the table
// access in GetIconIndex and GetBtnRecord.
constexpr int CategoryCount = 10;
// Lies above every row number, so a test against CategoryCount recognises it, and an unknown
// category sorts after the known ones.
constexpr int UnknownCategoryOrder = 100;

// The category texts hold no text-variable expression, so showing them needs no expansion.
QString CategoryText(int aOrderIndex) { return QString::fromUtf16(Category(aOrderIndex).text); }

// Guards companyReader only while it is replaced or copied, not while it runs.
std::mutex companyReaderLock;
std::function<QString()> companyReader;

// A file that cannot be opened gives the same empty result as a blank one, which lets the caller
// fall through to its next source. Trimming drops the line end.
QString ReadTrimmedFile(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll()).trimmed();
}

}  // namespace

QString TActionCategory::CATEGORY_ADD() { return CategoryText(0); }
QString TActionCategory::CATEGORY_EDIT() { return CategoryText(1); }
QString TActionCategory::CATEGORY_REMOVE() { return CategoryText(2); }
QString TActionCategory::CATEGORY_SHOW() { return CategoryText(3); }
QString TActionCategory::CATEGORY_PRINT() { return CategoryText(4); }
QString TActionCategory::CATEGORY_EXECUTE() { return CategoryText(5); }
QString TActionCategory::CATEGORY_FILTER() { return CategoryText(6); }
QString TActionCategory::CATEGORY_DATA() { return CategoryText(7); }
QString TActionCategory::CATEGORY_PROPERTIES() { return CategoryText(8); }
QString TActionCategory::CATEGORY_SERVICE() { return CategoryText(9); }

int TActionCategory::GetOrderIndex(const QString& aCategory) {
  for (int index = 0; index < CategoryCount; ++index)
    if (aCategory == CategoryText(index)) return index;
  return UnknownCategoryOrder;
}

int TActionCategory::GetIconIndex(const QString& aCategory) {
  int order = GetOrderIndex(aCategory);
  return order < CategoryCount ? Category(order).iconIndex : -1;
}

ActionCategoryRecord TActionCategory::GetBtnRecord(const QString& aCategory) {
  int order = GetOrderIndex(aCategory);
  return order < CategoryCount ? Category(order).button : ActionCategoryRecord();
}

QString TActionCategory::CategoryTextByButtonType(TButtonType aType) {
  // The button order differs from the table order (btProperties is 7 and btData 8, but their rows
  // are 8 and 7), so a button value must not be used as a row number.
  switch (aType) {
    case TButtonType::btAdd:
      return CATEGORY_ADD();
    case TButtonType::btEdit:
      return CATEGORY_EDIT();
    case TButtonType::btRemove:
      return CATEGORY_REMOVE();
    case TButtonType::btShow:
      return CATEGORY_SHOW();
    case TButtonType::btPrint:
      return CATEGORY_PRINT();
    case TButtonType::btExecute:
      return CATEGORY_EXECUTE();
    case TButtonType::btFilter:
      return CATEGORY_FILTER();
    case TButtonType::btProperties:
      return CATEGORY_PROPERTIES();
    case TButtonType::btData:
      return CATEGORY_DATA();
    case TButtonType::btSerwis:
      return CATEGORY_SERVICE();
  }
  return QString();
}

qint32 TColStatistic::MaxWidthAtAll() const {
  // The setting can only lower the width: with MaxWidth 300, a setting of 200 gives 200 and one of
  // 400 gives 300.
  if (MaxWidthFromSetting > 0 && MaxWidthFromSetting < MaxWidth) return MaxWidthFromSetting;
  return MaxWidth;
}

qint32 TColStatistic::MinWidthAtAll() const {
  qint32 result = std::max(MaxWidthWord, MinWidthFromSetting);
  // The maximum setting is applied last and so wins over both the longest word and the minimum:
  // word 80, minimum 100, maximum 60 gives 60.
  if (MaxWidthFromSetting > 0 && MaxWidthFromSetting < result) result = MaxWidthFromSetting;
  return result;
}

void TColStatistic::SetWidth(qint32 aWidth) {
  Width = aWidth;
  if (aWidth < MinWidthFromSetting)
    Width = MinWidthFromSetting;
  else if (MaxWidthFromSetting > 0 && MaxWidthFromSetting < aWidth)
    Width = MaxWidthFromSetting;
}

qint32 TColStatistic::WidthToProportion() const {
  // The second test keeps the difference from going negative when the maximum setting is narrower
  // than the longest word. With MaxWidth 300, word 80 and no settings the result is 220; a maximum
  // of 200 makes it 120.
  if (MaxWidth < MinWidthAtAll() || MaxWidthAtAll() < MaxWidthWord) return 0;
  return MaxWidthAtAll() - MaxWidthWord;
}

qint64 TPrintNumeration::NextNumber(const QString& aCode) {
  // Taken by reference, so the increment stays in the list. The first spelling of a code is kept:
  // "ab" and then "AB" give 1 and 2.
  for (auto& entry : FCodes) {
    if (entry.first.compare(aCode, Qt::CaseInsensitive) == 0) return ++entry.second;
  }
  FCodes.append({aCode, 1});
  return 1;
}

void TPrintNumeration::Clear() { FCodes.clear(); }

TPrintRect InitPrintRect(qint64 a, qint64 b, qint64 c, qint64 d) { return TPrintRect{a, b, c, d}; }

QString FilterOperatorCaption(int aType) {
  switch (aType) {
    case 0:
      return QStringLiteral("=");
    // Both types share this caption but differ in FilterOperatorSql ("in" and "between"), so the
    // caption does not identify the type.
    case 1:
    case 12:
      return QStringLiteral("w zakresie");
    case 2:
      return QStringLiteral("<");
    case 3:
      return QStringLiteral(">");
    case 4:
      return QStringLiteral("<>");
    case 5:
      return QStringLiteral("ważne między");
    default:
      return QString();
  }
}

QString FilterOperatorSql(int aType) {
  switch (aType) {
    case 0:
      return QStringLiteral("=");
    case 1:
      return QStringLiteral("in");
    case 2:
      return QStringLiteral("<");
    case 3:
      return QStringLiteral(">");
    case 4:
      return QStringLiteral("<>");
    case 12:
      return QStringLiteral("between");
    default:
      return QString();
  }
}

bool RightToBoolean(bool aDefault, int aRight) {
  if (aRight == 0) return aDefault;
  // Any value other than 0 and 2 counts as denied.
  return aRight == 2;
}

int BooleanToRight(bool aFlag) { return aFlag ? 2 : 1; }

QString ScriptTypeToId(int aType) {
  static const char* const ids[] = {"259", "260", "261", "262", "272", "273", "331", "347", "491"};
  if (aType < 0 || aType >= static_cast<int>(std::size(ids))) return QString();
  return QString::fromLatin1(ids[aType]);
}

QString ActionUseTypeToId(int aType) {
  switch (aType) {
    case 2:
      return QStringLiteral("496");
    case 3:
      return QStringLiteral("497");
    case 4:
      return QStringLiteral("498");
    default:
      return QString();
  }
}

// Windows releases up to 6.1 are classed 1 to 10, anything newer or unknown 0. No Windows runs
// here, so the class is fixed at what every current system gets: 0, which gives the hint
// balloon its plain square look.
int GetWindowsVersionKind() { return 0; }

QString GetComputerNameText() { return QSysInfo::machineHostName(); }

// The firmware's serial number when this process may read it (usually only root may), else
// the machine id of the installation, which is just as stable; '' when neither is there.
QString GetBiosSerialNumber() {
  QString serial = ReadTrimmedFile(QStringLiteral("/sys/class/dmi/id/product_serial"));
  if (serial.isEmpty()) serial = ReadTrimmedFile(QStringLiteral("/etc/machine-id"));
  return serial;
}

void SetCompanyNumberReader(std::function<QString()> aReader) {
  std::lock_guard<std::mutex> guard(companyReaderLock);
  companyReader = std::move(aReader);
}

QString LoginCompanyNumber() {
  // The reader is copied under the lock and called after its release, so it may take locks of its
  // own or install another reader without a deadlock. A replaced reader can therefore still be
  // running when SetCompanyNumberReader returns.
  std::function<QString()> reader;
  {
    std::lock_guard<std::mutex> guard(companyReaderLock);
    reader = companyReader;
  }
  return reader ? reader() : QString();
}

bool IsCompanyInMailLayoutList() {
  // Read once, so that all the comparisons see the same number.
  const QString company = LoginCompanyNumber();
  return company == QLatin1String("2000000") || company == QLatin1String("2000001") ||
         company == QLatin1String("9000037") || company == QLatin1String("1010947");
}

bool IsWorkerTypeCompany() { return LoginCompanyNumber() == QLatin1String("1010913"); }

TGlobal_Caption& GlobalCaptions() {
  static TGlobal_Caption captions;
  return captions;
}
