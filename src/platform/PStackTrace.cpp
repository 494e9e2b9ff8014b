#include "platform/PStackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <QtCore/QFileInfo>
#include <cstdlib>

namespace {

constexpr int MaxFrames = 64;

QString Demangled(const char* aName) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(aName, nullptr, nullptr, &status);
  QString result = QString::fromLocal8Bit(status == 0 && demangled ? demangled : aName);
  std::free(demangled);
  return result;
}

QString Hex(quintptr aValue) { return QStringLiteral("0x") + QString::number(aValue, 16); }

QString FrameText(void* aAddress) {
  const quintptr address = reinterpret_cast<quintptr>(aAddress);
  Dl_info info{};
  if (!dladdr(aAddress, &info)) return QStringLiteral("? [") + Hex(address) + u']';
  const QString module = info.dli_fname ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() : QStringLiteral("?");
  const quintptr base = reinterpret_cast<quintptr>(info.dli_fbase);
  QString procedure = QStringLiteral("?");
  if (info.dli_sname && info.dli_saddr)
    procedure = Demangled(info.dli_sname) + QStringLiteral(" + ") + Hex(address - reinterpret_cast<quintptr>(info.dli_saddr));
  return module + u' ' + Hex(address - base) + u' ' + procedure + QStringLiteral(" [") + Hex(address) + u']';
}

}  // namespace

QString CaptureStackTrace(int aSkipFrames) {
  void* frames[MaxFrames];
  int count = backtrace(frames, MaxFrames);
  QString result;
  for (int index = 1 + std::max(aSkipFrames, 0); index < count; ++index) {
    if (!result.isEmpty()) result += u'\n';
    result += FrameText(frames[index]);
  }
  return result;
}
