// The staged theme archive for the length of a window test (none after it),
// held by a fixture as its first member so it outlives the fixture's windows.
#ifndef TESTS_SUPPORT_STAGED_THEME_H
#define TESTS_SUPPORT_STAGED_THEME_H

#include <wx/string.h>

#include "core/image_util.h"

namespace guitest {

class StagedTheme {
 public:
  StagedTheme() { ImageUtil::SetThemeArchive(Path()); }
  ~StagedTheme() { ImageUtil::SetThemeArchive(wxString()); }
  StagedTheme(const StagedTheme&) = delete;
  StagedTheme& operator=(const StagedTheme&) = delete;

  static wxString Path() { return wxString::FromUTF8(CONVERTER_STAGE_DIR "/Themes/default.zip"); }
};

}  // namespace guitest

#endif
