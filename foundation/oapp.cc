#include "foundation/oapp.h"

#include <cstdlib>
#include <string>

#include "foundation/host.h"

OAppBase::OAppBase() {}

OAppBase::OAppBase(int argc, const char* const argv[]) {
  // Empty text when the host cannot tell; the result is not reported.
  std::string path;
  hostModuleName(path);
  moduleName.assign(path.c_str());
  for (int i = 1; i < argc; ++i) arguments += argv[i];
  // During the base's construction this is always the base's own version.
  for (OString* a = arguments.first(); a; a = arguments.next()) processArgument(a->text());
}

OAppBase::~OAppBase() = default;

const char* OAppBase::className() const { return "OAppBase"; }

void OAppBase::processArgument(const char*) {}

int OAppBase::shutdown() { return hostShutdown(); }

OVioApp::OVioApp() {}

OVioApp::OVioApp(int argc, const char* const argv[]) : OAppBase(argc, argv) {}

const char* OVioApp::className() const { return "OVioApp"; }

void OVioApp::terminate() { std::exit(0); }

int OVioApp::systemShutdown() { return hostSystemShutdown(); }

int OVioApp::reboot() { return hostReboot(); }
