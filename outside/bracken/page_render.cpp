// RenderPages and GetPageImage.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bracken.h"
#include "common/paths.h"
#include "image_writers.h"
#include "mu_context.h"
#include "page_job.h"

namespace bracken {

namespace {

// The page stretched to exactly width x height on white, as the preview
// shows it; rendering at that size spares the caller a coarse rescale.
PixmapPtr RenderToSize(fz_context* ctx, fz_page* page, int width, int height) {
  return DrawOnWhite(ctx, width, height, [&](fz_device* dev) {
    fz_rect bounds = fz_bound_page(ctx, page);
    float w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
    if (w <= 0 || h <= 0) fz_throw(ctx, FZ_ERROR_GENERIC, "empty page");
    fz_matrix ctm = fz_concat(fz_translate(-bounds.x0, -bounds.y0), fz_scale(width / w, height / h));
    fz_run_page(ctx, page, dev, ctm, nullptr);
  });
}

// 150 dpi, less for a page so large (a poster, a hostile page size) that its
// image would pass kMaxRenderPixels.
constexpr double kMaxRenderPixels = 40e6;

// The longest side an image of the format can have: JPEG and GIF store
// sides in 16 bits (and libjpeg takes at most 65500).
double MaxSide(int format) {
  return format == PDF_IMAGE_JPG ? 65500.0 : format == PDF_IMAGE_GIF ? 65535.0 : 1e9;
}

float RenderScale(fz_context* ctx, fz_page* page, int format) {
  float scale = kRenderDpi / 72.0f;
  fz_rect bounds = fz_empty_rect;
  if (!MuTry(ctx, [&] { bounds = fz_bound_page(ctx, page); })) return scale;
  const double w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
  double area = w * h * scale * scale;
  if (area > kMaxRenderPixels) scale *= static_cast<float>(std::sqrt(kMaxRenderPixels / area));
  // A page far longer than wide is drawn smaller rather than not at all.
  const double side = std::max(w, h) * scale;
  if (side > MaxSide(format)) scale *= static_cast<float>(MaxSide(format) / side);
  return scale;
}

}  // namespace

int RenderPages(const char* path, const char* range, int format, const char* folder, void* user,
                ServiceProgressCallback progress) {
  const char* ext = ImageExtension(format);
  if (!ext || !folder) return PDF_ERR_ARGUMENT;
  PageJob job(path, range, PageJob::Need::Render);
  if (job.status()) return job.status();
  if (!common::IsFolder(folder)) return PDF_ERR_WRITE;
  const std::string prefix = std::string(folder) + "/";
  auto work = [&](fz_context* ctx, fz_document* doc, size_t k) {
    int index = job.pages()[k];
    PagePtr page = LoadPage(ctx, doc, index);
    if (!page) return PDF_ERR_PAGE;
    const float scale = RenderScale(ctx, page.get(), format);
    PixmapPtr pix = RenderPage(ctx, page.get(), fz_scale(scale, scale));
    if (!pix) return PDF_ERR_ENGINE;
    RgbImage image{fz_pixmap_samples(ctx, pix.get()), fz_pixmap_width(ctx, pix.get()),
                   fz_pixmap_height(ctx, pix.get()),
                   static_cast<size_t>(fz_pixmap_stride(ctx, pix.get()))};
    std::string file = prefix + std::to_string(index + 1) + "." + ext;
    return WriteImage(format, image, file.c_str()) ? 0 : PDF_ERR_WRITE;
  };
  return job.Run(work, [](size_t) { return 0; }, user, progress);
}

PdfPageImage* GetPageImage(const char* path, int page) {
  if (page < 1) return nullptr;
  PageJob job(path, std::to_string(page).c_str(), PageJob::Need::Render);
  if (job.status()) return nullptr;
  PagePtr loaded = LoadPage(job.ctx(), job.doc(), page - 1);
  if (!loaded) return nullptr;
  PixmapPtr pix = RenderToSize(job.ctx(), loaded.get(), PDF_PREVIEW_WIDTH, PDF_PREVIEW_HEIGHT);
  if (!pix) return nullptr;
  const int w = fz_pixmap_width(job.ctx(), pix.get()), h = fz_pixmap_height(job.ctx(), pix.get());
  const size_t stride = static_cast<size_t>(fz_pixmap_stride(job.ctx(), pix.get()));
  const unsigned char* samples = fz_pixmap_samples(job.ctx(), pix.get());
  auto* image = static_cast<PdfPageImage*>(std::malloc(sizeof(PdfPageImage)));
  unsigned char* rgb = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * h * 3));
  if (!image || !rgb) {
    std::free(image);
    std::free(rgb);
    return nullptr;
  }
  for (int y = 0; y < h; ++y) std::memcpy(rgb + static_cast<size_t>(y) * w * 3, samples + y * stride, w * 3u);
  image->rgb = rgb;
  image->width = w;
  image->height = h;
  return image;
}

}  // namespace bracken
