/*
 * Reads theme images out of a zip archive through the toolkit's virtual file system, turns them
 * into bitmaps, and cuts rectangular pieces out of bitmaps. The archive path is one process-wide
 * value held in a function-local static. An empty override means the install folder's default
 * archive. The pointer-returning creators wrap the value-returning loaders and give the caller a
 * heap copy. The masked creator runs ClearPartialAlpha on the image before it becomes a bitmap.
 */
#include "core/image_util.h"

#include <memory>

#include <wx/dcmemory.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>

#include "core/app_util.h"

namespace {

// The function-local static is built on first use, so the override can be read or set at any time
// without depending on static initialisation order. The empty text means no override.
wxString& ThemeArchiveOverride() {
  static wxString path;
  return path;
}

// Reads one image of the theme; an invalid image when it cannot be read.
// Theme reads are silent: the toolkit's own load errors are not shown.
wxImage ReadThemeImage(const wxString& name, wxBitmapType type) {
  wxLogNull quiet;
  wxFileSystem fs;
  // The location is the archive's file URL followed by "#zip:" and the entry name. The zip handler
  // then opens that entry inside the archive.
  wxString location = wxFileSystem::FileNameToURL(ImageUtil::GetThemeArchive()) + "#zip:" + name;
  // The unique_ptr owns the wxFSFile returned by OpenFile and closes it on every return path. A
  // seekable stream is requested because image loaders may seek.
  std::unique_ptr<wxFSFile> file(fs.OpenFile(location, wxFS_READ | wxFS_SEEKABLE));
  wxImage image;
  // A missing archive or entry leaves the default-constructed wxImage, which is not ok, so callers
  // test IsOk rather than a return flag.
  if (!file || !file->GetStream()) return image;
  image.LoadFile(*file->GetStream(), type);
  return image;
}

}  // namespace

wxString ImageUtil::GetThemeArchive() {
  if (!ThemeArchiveOverride().empty()) return ThemeArchiveOverride();
  return AppUtil::GetInstallDir() + "/Themes/default.zip";
}

void ImageUtil::SetThemeArchive(const wxString& path) { ThemeArchiveOverride() = path; }

wxBitmap ImageUtil::LoadThemeBitmap(const wxString& name, wxBitmapType type) {
  wxImage image = ReadThemeImage(name, type);
  if (!image.IsOk()) return wxNullBitmap;
  wxBitmap bitmap(image);
  // Converting the image to a bitmap can itself fail, so that case also gives the null bitmap.
  return bitmap.IsOk() ? bitmap : wxNullBitmap;
}

wxBitmap* ImageUtil::CreateThemeBitmap(const wxString& name, wxBitmapType type) {
  wxBitmap bitmap = LoadThemeBitmap(name, type);
  return bitmap.IsOk() ? new wxBitmap(bitmap) : nullptr;
}

void ImageUtil::ClearPartialAlpha(wxImage& image, int alphaLimit) {
  if (!image.HasAlpha()) return;
  unsigned char* alpha = image.GetAlpha();
  unsigned char* rgb = image.GetData();
  const unsigned char r = image.GetMaskRed(), g = image.GetMaskGreen(), b = image.GetMaskBlue();
  // The pixel count is multiplied in size_t rather than int. The alpha buffer holds one byte per
  // pixel and the RGB buffer holds three.
  const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  for (size_t i = 0; i < count; ++i) {
    // Only partly transparent pixels change. With alphaLimit 128, alpha 100 is set to the mask
    // colour with alpha 0, while alpha 0 and alpha 200 are left alone.
    if (alpha[i] > 0 && alpha[i] < alphaLimit) {
      rgb[i * 3] = r;
      rgb[i * 3 + 1] = g;
      rgb[i * 3 + 2] = b;
      alpha[i] = 0;
    }
  }
}

wxBitmap* ImageUtil::CreateThemeBitmapMasked(const wxString& name, int alphaLimit, wxBitmapType type) {
  wxImage image = ReadThemeImage(name, type);
  if (!image.IsOk()) return nullptr;
  ClearPartialAlpha(image, alphaLimit);
  return new wxBitmap(image);
}

wxBitmap ImageUtil::CopySubBitmap(const wxBitmap& source, int x, int y, int width, int height) {
  // A rectangle without pixels gives no piece.
  if (width <= 0 || height <= 0) return wxNullBitmap;
  wxBitmap piece(width, height);
  if (!piece.IsOk() || !source.IsOk()) return piece;
  wxMemoryDC from;
  // SelectObjectAsSource lets the const source be drawn from without the DC taking it for writing.
  from.SelectObjectAsSource(source);
  wxMemoryDC to(piece);
  // The source's mask is honoured only when it has one.
  to.Blit(0, 0, width, height, &from, x, y, wxCOPY, source.GetMask() != nullptr);
  // Both bitmaps are deselected before the piece is returned, because a bitmap still selected into
  // a memory DC cannot be used elsewhere.
  to.SelectObject(wxNullBitmap);
  from.SelectObject(wxNullBitmap);
  return piece;
}

wxBitmap* ImageUtil::CreateSubBitmap(const wxBitmap& source, int x, int y, int width, int height) {
  wxBitmap piece = CopySubBitmap(source, x, y, width, height);
  return piece.IsOk() ? new wxBitmap(piece) : nullptr;
}
