// Every conversion kind by a short name, with the hooks an edition installs
// for it and the shape of its file list: for the developer tools and tests
// that run a kind without its edition.
#ifndef JOBS_KIND_TABLE_H
#define JOBS_KIND_TABLE_H

#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/domain_product.h"

struct KindEntry {
  const char* name;     // "mobi-epub", "pdf-image", ...
  ProductHooks hooks;
  bool pdfList;         // rows of the PDF list, else of the document list
  const char* outputType;  // the first output type the edition offers
};

const std::vector<KindEntry>& KindTable();
// Null for an unknown name.
const KindEntry* FindKind(const wxString& name);

// The cells of a new row of the kind's list from the row-info texts: the PDF
// list's name, size, pages, output type, "All Pages", status; the document
// list's name, size, output type, output name, status.
std::vector<wxString> MakeRowCells(const KindEntry& kind, const wxArrayString& info, const wxString& outputType);
// The kind's list's status column.
int StatusColumnOf(const KindEntry& kind);

// While it lives, the service tables the kind needs, as its edition makes
// them (the process-wide pointers of process_values).
class KindServices {
 public:
  explicit KindServices(const wxString& kind);
  ~KindServices();
  KindServices(const KindServices&) = delete;
  KindServices& operator=(const KindServices&) = delete;
};

#endif
