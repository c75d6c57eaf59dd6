// The file list's drop target: dropped files and folders become rows.
#ifndef WINDOW_PANEL_DND_FILE_H
#define WINDOW_PANEL_DND_FILE_H

#include <vector>

#include <wx/arrstr.h>
#include <wx/dnd.h>

class DnDFile : public wxFileDropTarget {
 public:
  // One dropped name; a folder's files are those found when it was dropped.
  struct Dropped {
    wxString name;
    bool folder = false;
    wxArrayString found;
  };

  // True when something was handled: a file, or a folder with files of the
  // current kind. The files are added, and refusals told, once the drop
  // callback has returned.
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

  // The names with each folder scanned (once) for the current kind's files.
  static std::vector<Dropped> ScanDropped(const wxArrayString& filenames);
  // Adds what was dropped to the file list, with the notices of refused
  // files or of an empty drop.
  static void AddDropped(const std::vector<Dropped>& dropped);
};

#endif
