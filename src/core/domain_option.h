// Install-wide settings of option.cfg (web addresses and page margins, read
// and written by position) and the check for a newer version.
#ifndef CORE_DOMAIN_OPTION_H
#define CORE_DOMAIN_OPTION_H

#include <wx/string.h>
#include <wx/xml/xml.h>

class DomainOption {
 public:
  explicit DomainOption(const wxString& path);
  // Does not save.
  virtual ~DomainOption() {}

  void Load();
  // Writes the document as loaded, with the margins set since; false when
  // it cannot be written or when nothing was loaded (an empty document would
  // wipe the file's addresses).
  bool Save();
  // Stores the margins and writes each as "%.2f" into its attribute; a
  // margin whose attribute the file lacks is kept here only.
  void SetMargins(float top, float bottom, float left, float right);
  float GetTopMargin() const { return topMargin; }
  float GetBottomMargin() const { return bottomMargin; }
  float GetLeftMargin() const { return leftMargin; }
  float GetRightMargin() const { return rightMargin; }

  // Fetches the update description and queues EVT_UPDATE_CHECKED to the top
  // window; nothing at all when updateUrl is not a valid URL.
  void CheckUpdate();

 private:
  wxString path;
  wxXmlDocument document;

 public:
  // The seven texts, by position in the file.
  wxString helpUrl;
  wxString text2;  // kept, not used
  wxString supportUrl;
  wxString text4;  // kept, not used
  wxString updateUrl;  // with "-update.xml" appended
  wxString downloadUrl;
  wxString proDownloadUrl;

 private:
  float topMargin = 0;
  float bottomMargin = 0;
  float leftMargin = 0;
  float rightMargin = 0;
  wxXmlAttribute* marginAttributes[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Owned by MainApp from OnInit to OnExit.
extern DomainOption* theDomainOption;

// The support page of theDomainOption.
wxString GetSupportUrl();

// The version that the last element naming the title gives (the attribute
// after the one whose value is the title), "" when none does.
wxString FindLatestVersion(const wxXmlDocument& document, const wxString& title);
// The latest version named in the description at the address, "" on any
// failure.
wxString FetchLatestVersion(const wxString& address);
// Queues EVT_UPDATE_CHECKED (id 0) with FetchLatestVersion to the top window.
void PostUpdateResult(const wxString& address);

// The whole-number part of a margin text; 0 when it does not start with a digit.
float ReadMarginValue(const wxString& text);

#endif
