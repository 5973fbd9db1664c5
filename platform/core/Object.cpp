// Class names for the system's objects, taken from the compiler's type information, so no class has
// to spell out its own name for observers and messages.
#include "Object.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

QString DemangledClassName(const char *MangledName)
{
  int status = 0;
  char *demangled = abi::__cxa_demangle(MangledName, nullptr, nullptr, &status);
  QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(MangledName);
  std::free(demangled);
  // Template arguments may hold "::" too; only the outer qualification is dropped.
  const qsizetype angle = name.indexOf('<');
  const qsizetype colon = name.lastIndexOf(QStringLiteral("::"), angle < 0 ? -1 : angle);
  return colon < 0 ? name : name.mid(colon + 2);
}

QString TObject::ClassName() const
{
  return DemangledClassName(typeid(*this).name());
}
