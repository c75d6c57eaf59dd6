// A small, careful HTTP(S) GET for the update check: http and https only,
// peer and host verified for https, short time-outs, few redirects and a
// cap on the body.
#ifndef CORE_HTTP_FETCH_H
#define CORE_HTTP_FETCH_H

#include <cstddef>
#include <string>

struct HttpFetchLimits {
  long connectTimeoutSeconds = 5;
  long totalTimeoutSeconds = 15;
  long maxRedirects = 3;
  size_t maxBodyBytes = 1 << 20;
};

// Whether the text is an absolute URL with a scheme and a host.
bool IsValidUrl(const std::string& url);

// Fetches the body of a 2xx answer; false on any failure (bad address,
// other scheme, no connection, time-out, HTTP error status, body too large).
bool HttpFetch(const std::string& url, std::string* body, const HttpFetchLimits& limits = HttpFetchLimits());

#endif
