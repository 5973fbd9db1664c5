// The root of the system's polymorphic objects: a virtual destructor and the class name, which
// observers and messages show as the original did ("TPointList").
#pragma once

#include <QString>

class TObject {
public:
  TObject() = default;
  TObject(const TObject &) = default;
  TObject &operator=(const TObject &) = default;
  virtual ~TObject() = default;

  // The dynamic class name, unqualified. Inside a constructor or destructor it names the class
  // being built or torn down, as C++ dispatch does.
  QString ClassName() const;
};

// The unqualified, demangled name of a type_info (namespaces dropped).
QString DemangledClassName(const char *MangledName);
