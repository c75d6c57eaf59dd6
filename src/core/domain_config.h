// Per-user settings: the folder last used to add files and the custom output
// folder, kept in the work folder's settings file between runs.
#ifndef CORE_DOMAIN_CONFIG_H
#define CORE_DOMAIN_CONFIG_H

#include <cstdint>

#include <wx/string.h>

class DomainConfig {
 public:
  // Larger than any settings file the program writes (two folders of at most
  // 4096 bytes, every byte escaped, and room for a few elements of the
  // user's); a larger file counts as corrupt.
  static constexpr int64_t kFileSizeLimit = 64 * 1024;

  explicit DomainConfig(const wxString& path);
  // Writes both folders back.
  virtual ~DomainConfig();

  wxString GetLastConvertDir() const { return lastConvertDir; }
  wxString GetLastOutputDir() const { return lastOutputDir; }
  void SetLastConvertDir(const wxString& folder) { lastConvertDir = folder; }
  void SetLastOutputDir(const wxString& folder) { lastOutputDir = folder; }

  // Writes the five-line template unless a file exists and force is false.
  static bool WriteConfigTemplate(const wxString& path, bool force);
  // The file is a regular file within the size limit, parses, and its root
  // has at least two element children.
  static bool IsValidConfigFile(const wxString& path);

 private:
  void Load();
  void Save();

  wxString path;
  wxString lastConvertDir;
  wxString lastOutputDir;
};

// Owned by MainApp from OnInit to OnExit.
extern DomainConfig* theDomainConfig;

#endif
