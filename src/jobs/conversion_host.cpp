/*
 * Resolves the active conversion host: the installed one, else the default, else a windowless
 * host.
 */
#include "jobs/conversion_host.h"

#include <atomic>

#include "jobs/headless_conversion_host.h"

namespace {

std::atomic<ConversionHost*> theHost{nullptr};
std::atomic<ConversionHost*> theDefaultHost{nullptr};

}  // namespace

void SetConversionHost(ConversionHost* host) { theHost = host; }

void SetDefaultConversionHost(ConversionHost* host) { theDefaultHost = host; }

ConversionHost& GetConversionHost() {
  if (ConversionHost* host = theHost) return *host;
  if (ConversionHost* host = theDefaultHost) return *host;
  // Built on first use only when neither pointer is set, and it lives until the program exits.
  static HeadlessConversionHost windowless;
  return windowless;
}
