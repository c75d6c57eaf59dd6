// A temporary theme archive written by the test itself.
#ifndef CORE_TESTS_THEME_FIXTURE_H
#define CORE_TESTS_THEME_FIXTURE_H

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

class TempThemeArchive {
 public:
  TempThemeArchive() {
    char pattern[] = "/tmp/theme_test_XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place and returns that buffer, so dir_ copies the
    // name of the folder it made.
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/default.zip";
  }
  // Removing recursively also takes the archive and anything else a test wrote into Dir().
  ~TempThemeArchive() { wxFileName::Rmdir(wxString::FromUTF8(dir_), wxPATH_RMDIR_RECURSIVE); }

  void Add(const std::string& name, const wxImage& image) { images_.emplace_back(name, image); }
  // Writes the archive; returns its path.
  wxString Write() {
    wxFileOutputStream file(wxString::FromUTF8(path_));
    wxZipOutputStream zip(file);
    for (auto& entry : images_) {
      zip.PutNextEntry(wxString::FromUTF8(entry.first));
      entry.second.SaveFile(zip, wxBITMAP_TYPE_PNG);
    }
    // Closing writes the zip's central directory, so the archive is complete before its path is
    // handed back; entries keep the order in which they were added.
    zip.Close();
    return wxString::FromUTF8(path_);
  }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_, path_;
  std::vector<std::pair<std::string, wxImage>> images_;
};

#endif
