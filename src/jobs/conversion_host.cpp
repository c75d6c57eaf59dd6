#include "jobs/conversion_host.h"

#include <atomic>

#include "jobs/window_conversion_host.h"

namespace {

std::atomic<ConversionHost*> theHost{nullptr};

}  // namespace

void SetConversionHost(ConversionHost* host) { theHost = host; }

ConversionHost& GetConversionHost() {
  if (ConversionHost* host = theHost) return *host;
  static WindowConversionHost windows;
  return windows;
}
