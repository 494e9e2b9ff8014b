/*
 * Turns the return addresses on the running thread's stack into lines of text. CaptureStackTrace
 * collects the addresses and picks the first one to show, and FrameText describes each. A name
 * comes from dladdr when the dynamic linker knows one, otherwise from the module's own ELF symbol
 * table, which is read from disk and cached per path in a table shared by all threads.
 */
#include "platform/PStackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <execinfo.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A deeper stack loses its outermost frames, since backtrace fills the array from the innermost
// call outwards.
constexpr int MaxFrames = 64;

// The function symbols of one module's own symbol table, which also names the functions that
// the module does not export (the program's own code is linked without exporting it).
struct TModuleSymbols {
  struct TSymbol {
    quint64 start;
    quint64 size;
    QByteArray name;
  };
  quint64 firstLoadAddress = 0;  // where the module's first segment wants to lie
  std::vector<TSymbol> symbols;  // by start

  // Needs the symbols sorted by start. With symbols at 0x1000 (size 0x20) and 0x1040 (size 0),
  // address 0x1010 finds the first and 0x1030 lies in the gap and gives nullptr. A size of 0
  // counts as 1, so 0x1040 itself still matches.
  const TSymbol* Find(quint64 aAddress) const {
    auto after = std::upper_bound(
        symbols.begin(), symbols.end(), aAddress,
        [](quint64 address, const TSymbol& symbol) { return address < symbol.start; });
    if (after == symbols.begin()) return nullptr;
    const TSymbol& candidate = *(after - 1);
    return aAddress < candidate.start + std::max<quint64>(candidate.size, 1) ? &candidate : nullptr;
  }
};

// Gives a typed view into the mapped file, or nullptr when the range does not fit. The count is
// compared by division because a multiplication could overflow on a damaged header: 100 bytes,
// offset 40 and a 24-byte T leave room for 60 / 24 = 2 items, so a count of 3 is refused.
template <class T>
const T* At(const uchar* aData, qint64 aSize, quint64 aOffset, quint64 aCount = 1) {
  if (aOffset > static_cast<quint64>(aSize) ||
      aCount > (static_cast<quint64>(aSize) - aOffset) / sizeof(T))
    return nullptr;
  return reinterpret_cast<const T*>(aData + aOffset);
}

// Any failure returns what has been gathered so far, possibly an empty table but not a null
// pointer, so callers need no check.
std::unique_ptr<TModuleSymbols> ReadModuleSymbols(const QString& aPath) {
  auto module = std::make_unique<TModuleSymbols>();
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return module;
  const qint64 size = file.size();
  const uchar* data = file.map(0, size);
  if (!data) return module;
  const auto* header = At<Elf64_Ehdr>(data, size, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64)
    return module;

  if (const auto* programs = At<Elf64_Phdr>(data, size, header->e_phoff, header->e_phnum)) {
    quint64 lowest = ~0ULL;
    for (int index = 0; index < header->e_phnum; ++index)
      if (programs[index].p_type == PT_LOAD)
        lowest = std::min<quint64>(lowest, programs[index].p_vaddr);
    // Rounded down to a 4 KiB page, because the loader maps whole pages: 0x400040 becomes
    // 0x400000. FrameText adds this value to an offset from the load base.
    if (lowest != ~0ULL) module->firstLoadAddress = lowest & ~0xfffULL;
  }

  const auto* sections = At<Elf64_Shdr>(data, size, header->e_shoff, header->e_shnum);
  if (!sections) return module;
  for (int index = 0; index < header->e_shnum; ++index) {
    const Elf64_Shdr& table = sections[index];
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum ||
        table.sh_entsize != sizeof(Elf64_Sym))
      continue;
    const Elf64_Shdr& names = sections[table.sh_link];
    const auto* symbols =
        At<Elf64_Sym>(data, size, table.sh_offset, table.sh_size / sizeof(Elf64_Sym));
    const auto* text = At<char>(data, size, names.sh_offset, names.sh_size);
    if (!symbols || !text) continue;
    for (quint64 symbol = 0; symbol < table.sh_size / sizeof(Elf64_Sym); ++symbol) {
      const Elf64_Sym& entry = symbols[symbol];
      if (ELF64_ST_TYPE(entry.st_info) != STT_FUNC || entry.st_value == 0 ||
          entry.st_name >= names.sh_size)
        continue;
      const char* name = text + entry.st_name;
      // The name is copied, since the mapping ends when the QFile is destroyed on return. The
      // length limit covers a name without a closing zero at the end of the string table.
      module->symbols.push_back({entry.st_value, entry.st_size,
                                 QByteArray(name, qstrnlen(name, names.sh_size - entry.st_name))});
    }
  }
  std::sort(module->symbols.begin(), module->symbols.end(),
            [](const TModuleSymbols::TSymbol& left, const TModuleSymbols::TSymbol& right) {
              return left.start < right.start;
            });
  return module;
}

// Read once per module and kept for the process.
const TModuleSymbols& ModuleSymbols(const QString& aPath) {
  // Held during the file read too, so two threads asking for one module read it once. The table
  // sits behind a shared_ptr, so the returned reference stays valid when the hash grows. An
  // unreadable module is cached as an empty table and not tried again.
  static std::mutex lock;
  static QHash<QString, std::shared_ptr<TModuleSymbols>> modules;
  std::lock_guard<std::mutex> guard(lock);
  auto found = modules.constFind(aPath);
  if (found != modules.constEnd()) return *found.value();
  std::shared_ptr<TModuleSymbols> module = ReadModuleSymbols(aPath);
  modules.insert(aPath, module);
  return *module;
}

QString Demangled(const char* aName) {
  int status = 0;
  // A plain C name such as "main" gives a non-zero status and is shown as it is. The returned
  // buffer comes from malloc, hence std::free.
  char* demangled = abi::__cxa_demangle(aName, nullptr, nullptr, &status);
  QString result = QString::fromLocal8Bit(status == 0 && demangled ? demangled : aName);
  std::free(demangled);
  return result;
}

QString Hex(quint64 aValue) { return QStringLiteral("0x") + QString::number(aValue, 16); }

// The main program is reported under the name it was started by, which need not lead to it.
QString ModulePath(const char* aName) {
  if (!aName || !*aName || std::strcmp(aName, program_invocation_name) == 0)
    return QStringLiteral("/proc/self/exe");
  return QString::fromLocal8Bit(aName);
}

QString FrameText(void* aAddress) {
  const quint64 address = reinterpret_cast<quintptr>(aAddress);
  Dl_info info{};
  if (!dladdr(aAddress, &info)) return QStringLiteral("? ? ? [") + Hex(address) + u']';
  const quint64 base = reinterpret_cast<quintptr>(info.dli_fbase);
  const QString path = ModulePath(info.dli_fname);
  const QString module = info.dli_fname && *info.dli_fname
                             ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName()
                             : QFileInfo(QFile::symLinkTarget(path)).fileName();
  QString procedure;
  if (info.dli_sname && info.dli_saddr) {
    procedure = Demangled(info.dli_sname) + QStringLiteral(" + ") +
                Hex(address - reinterpret_cast<quintptr>(info.dli_saddr));
  } else {
    const TModuleSymbols& symbols = ModuleSymbols(path);
    // Symbol tables hold link-time addresses. With base 0x7f0000000000 and a first load address of
    // 0x400000, the run-time address 0x7f0000001234 becomes 0x401234.
    const quint64 fileAddress = address - base + symbols.firstLoadAddress;
    if (const TModuleSymbols::TSymbol* symbol = symbols.Find(fileAddress))
      procedure = Demangled(symbol->name.constData()) + QStringLiteral(" + ") +
                  Hex(fileAddress - symbol->start);
    else
      procedure = QStringLiteral("?");
  }
  return module + u' ' + Hex(address - base) + u' ' + procedure + QStringLiteral(" [") +
         Hex(address) + u']';
}

}  // namespace

QString CaptureStackTrace(int aSkipFrames) {
  void* frames[MaxFrames];
  int count = backtrace(frames, MaxFrames);
  // The caller's frame is the one this function returns to; tools that wrap the stack walk
  // may add frames of their own before it.
  void* caller = __builtin_return_address(0);
  // Used when the return address is not among the frames: index 0 is then taken as this function's
  // own. If the caller is found at index 3 and aSkipFrames is 2, the text starts at index 5; a
  // start past the last frame gives an empty string.
  int first = 1;
  for (int index = 0; index < count; ++index)
    if (frames[index] == caller) {
      first = index;
      break;
    }
  QString result;
  for (int index = first + std::max(aSkipFrames, 0); index < count; ++index) {
    if (!result.isEmpty()) result += u'\n';
    result += FrameText(frames[index]);
  }
  return result;
}
