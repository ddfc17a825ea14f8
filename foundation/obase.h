// The root of every class of the foundation library.
#ifndef FOUNDATION_OBASE_H
#define FOUNDATION_OBASE_H

// OBase holds no data. Its two virtual operations are the first two slots of
// every library class: the destructor and className, the class's own name as
// text ("OString", "OListBase", "OList<T>", ...). A template answers the same
// text for every element type; a class that does not override className
// answers with its base's text.
class OBase {
public:
  virtual ~OBase() = default;
  virtual const char* className() const = 0;

protected:
  OBase() = default;
  OBase(const OBase&) = default;
  OBase& operator=(const OBase&) = default;
};

#endif
