// The two routes from a PDF to a book, and the service's work folder.
#ifndef YARROW_CONVERT_H
#define YARROW_CONVERT_H

#include "yarrow_service.h"

namespace yarrow {

int SetWorkDir(YarrowService* service, const char* dir);
int ConvertText(YarrowService* service, const char* range, const char* outputEpub, const char* pdfPath,
                void* user, ServiceProgressCallback progress);
int ConvertImages(YarrowService* service, const char* range, const char* outputEpub, const char* pdfPath,
                  void* user, ServiceProgressCallback progress);

}  // namespace yarrow

#endif
