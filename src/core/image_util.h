// Theme images: bitmaps read from the theme archive by their name inside it
// ("image/screen1.png"), and pieces cut out of larger bitmaps.
#ifndef CORE_IMAGE_UTIL_H
#define CORE_IMAGE_UTIL_H

#include <wx/bitmap.h>
#include <wx/string.h>

class ImageUtil {
 public:
  ImageUtil() = delete;  // static members only

  // The null bitmap when the image cannot be read.
  static wxBitmap LoadThemeBitmap(const wxString& name, wxBitmapType type);
  // New bitmaps the caller owns; null when the image cannot be read.
  static wxBitmap* CreateThemeBitmap(const wxString& name, wxBitmapType type);
  // Every pixel with 0 < alpha < alphaLimit becomes fully transparent first.
  static wxBitmap* CreateThemeBitmapMasked(const wxString& name, int alphaLimit, wxBitmapType type);

  // The piece of source whose top-left corner is (x, y); none (null) for a
  // rectangle without pixels.
  static wxBitmap* CreateSubBitmap(const wxBitmap& source, int x, int y, int width, int height);
  static wxBitmap CopySubBitmap(const wxBitmap& source, int x, int y, int width, int height);

  // The archive the images are read from: the install folder's
  // "Themes/default.zip" unless another was set (tests point it elsewhere;
  // the empty text restores the default).
  static wxString GetThemeArchive();
  static void SetThemeArchive(const wxString& path);

  // Clears the pixels with 0 < alpha < alphaLimit as CreateThemeBitmapMasked does.
  static void ClearPartialAlpha(wxImage& image, int alphaLimit);
};

#endif
