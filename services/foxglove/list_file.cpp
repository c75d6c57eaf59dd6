/*
 * Writes the two pages of the output: ListFile streams the tree page, and IndexPageText with
 * GenIndexFile builds the frameset page. Init opens the file and writes the head, AddRecord walks
 * an HHCNode tree in document order without recursion, and ClearUp, also run by the destructor,
 * writes the closing tags and closes the file. The failed flag, set by a short write or a failed
 * close, turns later Writes into no-ops and the result into FOXGLOVE_ERR_LIST_PAGE.
 */
#include "list_file.h"

#include "common/files.h"
#include "foxglove_service.h"
#include "html_text.h"

ListFile::~ListFile() { ClearUp(); }

void ListFile::Init(const char* path, const char* title) {
  // Finishes any page already open, so Init may be called again on the same object.
  ClearUp();
  failed = false;
  // When opening fails, file stays null: AddRecord then gives the error and ClearUp gives 0.
  if (!path || !(file = common::OpenForWriting(path))) return;
  std::string head =
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
      "<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\">"
      "<title>";
  // Titles come from outside HTML, so no reference in them is kept.
  AppendHtmlText(head, title, false);
  head += "</title>"
          "<link rel=\"stylesheet\" href=\"screen.css\">"
          "<script src=\"tree.js\" type=\"text/javascript\"></script>"
          "</head><body><div id=\"main\"><h4>";
  AppendHtmlText(head, title, false);
  head += "</h4><ul id=\"browser\" class=\"filetree treeview\">";
  Write(head);
}

int ListFile::AddRecord(const HHCNode* root) {
  if (!file) return FOXGLOVE_ERR_LIST_PAGE;
  std::string out, link;
  const HHCNode* item = root;
  while (item) {
    // An entry with children becomes an expandable folder with a hidden nested list; a leaf gets
    // class "last" when it has no next sibling.
    if (item->firstChild) {
      out += "<li class=\"expandable\"><div class=\"hitarea expandable-hitarea\"></div>"
             "<span class=\"folder\">";
    } else {
      out += item->nextSibling ? "<li>" : "<li class=\"last\">";
      out += "<span class=\"file\">";
    }
    // Only a link to a file of the folder is written as a link.
    if (item->local && FolderLink(item->local, link)) {
      out += "<a target=\"body\" href=\"";
      AppendUrl(out, link.c_str(), false);
      out += "\">";
      AppendHtmlText(out, item->name, true);
      out += "</a>";
    } else {
      AppendHtmlText(out, item->name, true);
    }
    out += "</span>";
    // Descends; this entry's "</li>" is written on the way back up.
    if (item->firstChild) {
      out += "<ul style=\"display: none;\">";
      item = item->firstChild;
      continue;
    }
    out += "</li>";
    // Climb until a level has a next entry; the top-level list stays open.
    while (item && !item->nextSibling) {
      item = item->parent;
      if (item) out += "</ul></li>";
    }
    if (item) item = item->nextSibling;
    // Flushes roughly every 60000 bytes so a large tree is not built whole in memory.
    if (out.size() > 60000) {
      Write(out);
      out.clear();
    }
  }
  Write(out);
  // Also reports a write that failed earlier, during Init.
  return failed ? FOXGLOVE_ERR_LIST_PAGE : 0;
}

int ListFile::ClearUp() {
  if (!file) return 0;
  Write("</ul></div></body></html>");
  // A failed close counts as a failed write, since buffered data may be lost.
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  return failed ? FOXGLOVE_ERR_LIST_PAGE : 0;
}

void ListFile::Write(const std::string& text) {
  // After the first failure nothing more is written, so the page never has a gap in the middle.
  if (file && !failed && std::fwrite(text.data(), 1, text.size(), file) != text.size()) failed = true;
}

std::string IndexPageText(const char* title, const char* frameSource) {
  std::string page = "<HTML><HEAD><TITLE>";
  AppendHtmlText(page, title, false);
  page += "</TITLE></HEAD><FRAMESET border=4 cols=\"400, *\">"
          "<FRAME name=left marginWidth=5 marginHeight=5 src=\"";
  // frameSource is a file path, so every byte that could change the URL is percent-encoded.
  AppendUrl(page, frameSource, true);
  page += "\" ><FRAME name=body marginWidth=5 marginHeight=5 src=\"\" ></FRAMESET></HTML>";
  return page;
}

int GenIndexFile(const char* path, const char* title, const char* frameSource) {
  if (!path) return FOXGLOVE_ERR_LIST_PAGE;
  FILE* file = common::OpenForWriting(path);
  if (!file) return FOXGLOVE_ERR_LIST_PAGE;
  const std::string page = IndexPageText(title, frameSource);
  bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
  // fclose comes first in the expression, so the file is closed even after a short write.
  written = std::fclose(file) == 0 && written;
  // A page cut short opens nothing: it goes.
  if (!written) std::remove(path);
  return written ? 0 : FOXGLOVE_ERR_LIST_PAGE;
}
