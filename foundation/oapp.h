// The program object: the executable's path and the command-line arguments.
#ifndef FOUNDATION_OAPP_H
#define FOUNDATION_OAPP_H

#include "foundation/obase.h"
#include "foundation/olist.h"
#include "foundation/ostring.h"

// Built once, first thing in main, from argc and argv; never destroyed,
// since the programs end through exit while it is alive.
class OAppBase : public OBase {
public:
  // moduleName without text, no arguments; no host call, no processArgument.
  OAppBase();
  // moduleName from the host's module-name query (empty text when it
  // fails); arguments 1 .. argc - 1 stored exactly as delivered, in order,
  // each as its own copy; then processArgument for every stored argument.
  // The calls run during the base's construction, so the base's own
  // processArgument is the one that runs.
  OAppBase(int argc, const char* const argv[]);
  ~OAppBase() override;

  const char* className() const override;  // "OAppBase"
  // Called once per argument during construction; does nothing here.
  virtual void processArgument(const char* argument);
  // Flushes the file systems (sync) and returns 0.
  virtual int shutdown();
  virtual void terminate() = 0;
  virtual int systemShutdown() = 0;

  OString moduleName;        // full path of the running executable
  List<OString> arguments;   // arguments without the program name
};

// The text-console program class.
class OVioApp : public OAppBase {
public:
  OVioApp();
  OVioApp(int argc, const char* const argv[]);

  const char* className() const override;  // "OVioApp"
  // Ends the process at once through exit with exit code 0.
  void terminate() override;
  // Never acts on this host: nothing in this library powers off or restarts
  // a machine. Both return 1 (hostNotSupported, foundation/host.h).
  int systemShutdown() override;
  virtual int reboot();
};

#endif
