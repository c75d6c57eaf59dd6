// The file list's drop target: dropped files and folders become rows.
#ifndef WINDOW_PANEL_DND_FILE_H
#define WINDOW_PANEL_DND_FILE_H

#include <wx/arrstr.h>
#include <wx/dnd.h>

class DnDFile : public wxFileDropTarget {
 public:
  // True when something was handled: a file, or a folder with files of the
  // current kind. The files are added, and refusals told, once the drop
  // callback has returned.
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

  // Adds what the names hold to the file list, with the notices of refused
  // files or of an empty drop.
  static void AddDropped(const wxArrayString& filenames);
};

#endif
