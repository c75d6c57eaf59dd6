/*
 * Wraps libcurl for the update check. IsValidUrl parses a URL and requires a non-empty host, and
 * HttpFetch performs one GET into a string under the caller's limits. Only http and https are
 * allowed, redirects included, and peers and host names are verified. The transfer fails unless it
 * ends in a 2xx status.
 */
#include "core/http_fetch.h"

#include <curl/curl.h>

namespace {

struct Sink {
  std::string* body;
  size_t limit;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  Sink* sink = static_cast<Sink*>(user);
  size_t bytes = size * count;
  // Returning less than given makes curl fail the transfer.
  if (sink->body->size() + bytes > sink->limit) return 0;
  sink->body->append(data, bytes);
  return bytes;
}

}  // namespace

bool IsValidUrl(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return false;
  bool valid = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* host = nullptr;
  if (valid) valid = curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  curl_free(host);
  curl_url_cleanup(parsed);
  return valid;
}

bool HttpFetch(const std::string& url, std::string* body, const HttpFetchLimits& limits) {
  body->clear();
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  Sink sink{body, limits.maxBodyBytes};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
  // Keeps curl from using signals for its timeouts, which a process with threads needs.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  bool ok = result == CURLE_OK && status >= 200 && status < 300;
  // A failed or refused transfer leaves the caller no partial body.
  if (!ok) body->clear();
  return ok;
}
