/*
 * Runs the office suite's converter on a document inside a private folder made beside the
 * destination, then rewrites the HTML it produced. ExportToHtml checks the arguments with
 * CheckExport and makes out, tmp and (unless one is given) profile folders. It starts the
 * converter with PrivateEnvironment and the profile as a file URL, then hands the out folder to
 * PlaceWrittenHtml. PlaceHtml parses that HTML, keeps only images naming files the converter
 * wrote, renumbers them under the destination's stem, and drops link elements. CleanForBook then
 * strips presentational markup before the page is saved as UTF-8 and the images are moved beside
 * it.
 */
#include "word_export.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <initializer_list>
#include <map>
#include <set>
#include <sys/stat.h>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include "clover.h"
#include "common/paths.h"
#include "common/percent.h"
#include "nettle.h"
#include "platform.h"

namespace clover {
namespace {

// The parser's global tables are made once, when the library loads, not
// lazily by whichever worker thread parses first.
struct ParserInit {
  ParserInit() { xmlInitParser(); }
} parserInit;

// Discards every structured parser error; ReadExport installs it on its own context, so other
// parses keep their reporting.
void Quiet(void*, xmlErrorPtr) {}

// The export parsed whole, with the nesting limit lifted and its reports
// silenced for this parse alone; null when the parser stopped before the end.
htmlDocPtr ReadExport(const std::string& path) {
  htmlParserCtxtPtr context = htmlNewParserCtxt();
  if (!context) return nullptr;
  context->sax->serror = Quiet;
  htmlDocPtr doc = htmlCtxtReadFile(context, path.c_str(), nullptr,
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | XML_PARSE_HUGE);
  // A tree can come back even after a fatal stop, and disableSAX marks that case, so a partial
  // page is never exported.
  if (doc && context->disableSAX) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  htmlFreeParserCtxt(context);
  return doc;
}

// Plain names for the images: the HTML's own name reduced to letters, digits, "_" and "-".
std::string SafeStem(const std::string& htmlFile) {
  std::string name = common::NameOf(htmlFile);
  size_t dot = name.rfind('.');
  // dot > 0 keeps a name that starts with its only dot whole: ".report.html" becomes "_report",
  // but ".report" stays and becomes "_report" too.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  std::string stem;
  // c < 0x80 keeps out bytes a locale's isalnum may accept: "Mon rapport.html" gives
  // "Mon_rapport".
  for (unsigned char c : name) stem += (std::isalnum(c) && c < 0x80) || c == '_' || c == '-' ? c : '_';
  return stem.empty() ? "word" : stem;
}

std::string SafeExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  // size - dot counts the dot, so at most five characters follow it: "a.jpeg" passes (6 - 1 = 5),
  // "a.longext" gives "".
  if (dot == std::string::npos || name.size() - dot > 6) return "";
  std::string ext = ".";
  for (size_t i = dot + 1; i < name.size(); ++i) {
    unsigned char c = name[i];
    if (!std::isalnum(c) || c >= 0x80) return "";
    ext += static_cast<char>(std::tolower(c));
  }
  // A name ending in "." leaves just "." here, which counts as no extension.
  return ext.size() > 1 ? ext : "";
}

// Regular files (not links) directly in a folder.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    struct stat st;
    std::string name = e->d_name;
    // lstat does not follow links, so a link to a file elsewhere is never listed; "." and ".."
    // fail S_ISREG.
    if (lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.insert(name);
  }
  closedir(d);
  return names;
}

bool IsElement(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// The next node in document order, without recursion.
xmlNode* NextInOrder(xmlNode* node, bool enter) {
  // With enter false the node's subtree is skipped, which callers need when that node is about to
  // be freed.
  if (enter && node->children) return node->children;
  while (node) {
    // Climbs to the nearest ancestor that has a next sibling; null once the last node is passed.
    if (node->next) return node->next;
    node = node->parent;
  }
  return nullptr;
}

bool IsName(const char* name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (xmlStrcasecmp(BAD_CAST name, BAD_CAST n) == 0) return true;
  return false;
}

bool IsNcName(const std::string& name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// Presentational markup of the converter that a book page (XHTML 1.1) has no
// place for: attributes go, font-like elements give way to their content,
// anchors' names become ids, nested lists get their list item.
void CleanForBook(xmlDoc* doc) {
  std::set<std::string> ids;
  std::vector<xmlNode*> unwrap, wrapInItem;
  // Changes that move nodes are only recorded during the walk, because unwrapping or wrapping here
  // would relink nodes NextInOrder still has to visit.
  for (xmlNode* node = xmlDocGetRootElement(doc); node; node = NextInOrder(node, true)) {
    if (node->type != XML_ELEMENT_NODE) continue;
    const char* name = reinterpret_cast<const char*>(node->name);
    if (IsName(name, {"font", "center", "sdfield", "u", "s", "strike", "basefont"})) unwrap.push_back(node);
    if (IsName(name, {"blockquote"})) xmlNodeSetName(node, BAD_CAST "div");
    if (IsName(name, {"ul", "ol"}) && node->parent && node->parent->type == XML_ELEMENT_NODE &&
        IsName(reinterpret_cast<const char*>(node->parent->name), {"ul", "ol"}))
      wrapInItem.push_back(node);
    bool image = IsName(name, {"img"}), table = IsName(name, {"table"}), anchor = IsName(name, {"a"});
    std::string anchorName;
    for (xmlAttr* attr = node->properties; attr;) {
      // Taken before xmlRemoveProp, which frees attr.
      xmlAttr* next = attr->next;
      const char* a = reinterpret_cast<const char*>(attr->name);
      bool drop = IsName(a, {"align", "valign", "hspace", "vspace", "bgcolor", "link", "vlink", "alink", "text",
                             "background", "clear", "nowrap", "face", "size", "color"}) ||
                  (IsName(a, {"width", "height"}) && !image && !table) || (IsName(a, {"border"}) && !table) ||
                  (IsName(a, {"name"}) && (anchor || image));
      if (IsName(a, {"name"}) && anchor) anchorName = Attribute(node, "name");
      if (IsName(a, {"id"})) ids.insert(Attribute(node, "id"));
      if (drop) xmlRemoveProp(attr);
      attr = next;
    }
    // The name becomes the id only if it is a valid NCName, the anchor has no id, and no id met so
    // far holds it; insert's second is false for a duplicate.
    if (anchor && IsNcName(anchorName) && !xmlHasProp(node, BAD_CAST "id") && ids.insert(anchorName).second)
      xmlSetProp(node, BAD_CAST "id", BAD_CAST anchorName.c_str());
    // XHTML requires alt on img, so an empty one is added where the converter wrote none.
    if (image && !xmlHasProp(node, BAD_CAST "alt")) xmlSetProp(node, BAD_CAST "alt", BAD_CAST "");
  }
  for (xmlNode* list : wrapInItem) {
    xmlNode* item = xmlNewDocNode(doc, nullptr, BAD_CAST "li", nullptr);
    // The item takes the list's place and the list becomes its child: ul > ul turns into ul > li >
    // ul.
    xmlReplaceNode(list, item);
    xmlAddChild(item, list);
  }
  // Each recorded element's children move in front of it in order, then the empty element is
  // freed: <font><b>x</b></font> leaves <b>x</b>.
  for (auto it = unwrap.rbegin(); it != unwrap.rend(); ++it) {
    xmlNode* node = *it;
    while (xmlNode* child = node->children) {
      xmlUnlinkNode(child);
      xmlAddPrevSibling(node, child);
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }
}

}  // namespace

int PlaceHtml(const std::string& writtenHtml, const std::string& outDir, const std::string& htmlFile) {
  htmlDocPtr doc = ReadExport(writtenHtml);
  if (!doc) return CLOVER_ERR_CONVERT;
  std::set<std::string> written = FilesIn(outDir);
  // The HTML itself is not an image the page may point at.
  written.erase(common::NameOf(writtenHtml));
  std::string stem = SafeStem(htmlFile);
  std::map<std::string, std::string> moves;  // converter's name -> plain name
  std::vector<xmlNode*> dropped;
  for (xmlNode* node = xmlDocGetRootElement(doc); node;) {
    bool drop = false;
    if (IsElement(node, "img")) {
      // Only a file the converter wrote stays; links to anything else (other
      // folders, the system, the network) go.
      std::string source = common::PercentDecode(Attribute(node, "src"));
      // Any "/" drops the image, which covers other folders, absolute paths and URLs; a bare name
      // must also be a file written here.
      drop = source.find('/') != std::string::npos || !written.count(source);
      if (!drop) {
        auto found = moves.find(source);
        if (found == moves.end())
          found = moves.emplace(source, stem + "_img" + std::to_string(moves.size() + 1) + SafeExtension(source)).first;
        xmlSetProp(node, BAD_CAST "src", BAD_CAST found->second.c_str());
      }
    } else if (IsElement(node, "link")) {
      drop = true;
    }
    if (drop) dropped.push_back(node);
    // Dropped nodes are freed only after the walk, since NextInOrder still follows their next and
    // parent links.
    node = NextInOrder(node, !drop);
  }
  for (xmlNode* node : dropped) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }
  CleanForBook(doc);
  // Images move only once the page is saved; a failed rename then returns CLOVER_ERR_WRITE with
  // the page already in place.
  int saved = htmlSaveFileEnc(htmlFile.c_str(), doc, "UTF-8");
  xmlFreeDoc(doc);
  if (saved < 0) return CLOVER_ERR_WRITE;
  std::string htmlDir = common::FolderOrCurrent(htmlFile);
  for (const auto& move : moves) {
    if (std::rename((outDir + "/" + move.first).c_str(), (htmlDir + "/" + move.second).c_str()) != 0)
      return CLOVER_ERR_WRITE;
  }
  return 0;
}

// Characters in the second argument stay as they are, so the path's slashes survive in the URL.
std::string FileUrl(const std::string& path) { return "file://" + common::PercentEncode(path, "/-._~"); }

int CheckExport(const std::string& wordFile, const std::string& htmlFile, std::string* input) {
  if (wordFile.empty() || htmlFile.empty() || !common::IsFile(wordFile) || common::NameOf(htmlFile).empty())
    return CLOVER_ERR_ARGUMENT;
  if (!common::IsFolder(common::FolderOrCurrent(htmlFile))) return CLOVER_ERR_ARGUMENT;
  // realpath fails on a missing file and returns a malloc'd buffer, copied and then freed.
  char* real = realpath(wordFile.c_str(), nullptr);
  if (!real) return CLOVER_ERR_ARGUMENT;
  *input = real;
  std::free(real);
  return 0;
}

std::vector<std::string> PrivateEnvironment(const std::string& folder, const std::string& tempDir) {
  return {"TMPDIR=" + tempDir,
          "TMP=" + tempDir,
          "TEMP=" + tempDir,
          "HOME=" + folder,
          "XDG_CONFIG_HOME=" + folder + "/.config",
          "XDG_CACHE_HOME=" + folder + "/.cache",
          "XDG_DATA_HOME=" + folder + "/.local/share",
          "XDG_STATE_HOME=" + folder + "/.local/state"};
}

int PlaceWrittenHtml(const std::string& outDir, const std::string& htmlFile) {
  std::string html;
  for (const std::string& name : FilesIn(outDir)) {
    std::string ext = SafeExtension(name);
    // The set is sorted, so with several HTML files the name that sorts last is taken.
    if (ext == ".html" || ext == ".htm") html = name;
  }
  return html.empty() ? CLOVER_ERR_CONVERT : PlaceHtml(outDir + "/" + html, outDir, htmlFile);
}

int ExportToHtml(const std::string& wordFile, const std::string& htmlFile, std::string converter,
                 int timeoutMs, std::string profileDir) {
  std::string input;
  if (int rc = CheckExport(wordFile, htmlFile, &input)) return rc;
  if (converter.empty()) converter = os::FindOfficeConverter();
  if (converter.empty()) return CLOVER_ERR_NO_CONVERTER;

  // A profile of its own: a converter already running for the user would otherwise take the job.
  std::string htmlDir = common::FolderOrCurrent(htmlFile);
  std::string privateDir = htmlDir + "/.clover-XXXXXX";
  // mkdtemp replaces the X's in the string itself, and privateDir then names the made folder.
  if (!mkdtemp(&privateDir[0])) return CLOVER_ERR_WRITE;
  std::string outDir = privateDir + "/out";
  // A caller's profile outlives the job; otherwise it sits in the private folder and goes with it.
  bool keptProfile = !profileDir.empty();
  if (!keptProfile) profileDir = privateDir + "/profile";
  // The converter's own temporary files stay in the private folder too, and go with it.
  std::string tempDir = privateDir + "/tmp";
  // A failure here skips the converter, but the private folder is still removed below.
  int rc = mkdir(outDir.c_str(), 0700) == 0 && mkdir(tempDir.c_str(), 0700) == 0 ? 0 : CLOVER_ERR_WRITE;
  if (rc == 0) {
    os::ProcessOptions options;
    // Zero or a negative timeout means the default.
    options.timeoutMs = timeoutMs > 0 ? timeoutMs : CLOVER_DEFAULT_TIMEOUT_MS;
    options.workDir = privateDir;
    options.outputFile = privateDir + "/converter.log";
    options.env = PrivateEnvironment(privateDir, tempDir);
    // Its sockets in /tmp (the office's single-instance pipe) and its files are the user's alone.
    options.umask = 077;
    // The input comes last, as the absolute path from CheckExport, after every option.
    os::ProcessResult result = os::RunProcess(
        {converter, "--headless", "--norestore", "--nologo",
         "-env:UserInstallation=" + FileUrl(profileDir), "--convert-to", "html:HTML (StarWriter)",
         "--outdir", outDir, input},
        options);
    if (!result.started)
      rc = CLOVER_ERR_START;
    else if (result.timedOut)
      rc = CLOVER_ERR_TIMEOUT;
    else if (result.exitCode != 0)
      rc = CLOVER_ERR_CONVERT;
    // A converter ended on time-out may leave its profile locked or half written.
    if (result.timedOut && keptProfile) MVDeleteDir(profileDir.c_str());
  }
  if (rc == 0) rc = PlaceWrittenHtml(outDir, htmlFile);
  // Reached on every path after mkdtemp, so the log, temporary files and any private profile
  // always go.
  MVDeleteDir(privateDir.c_str());
  return rc;
}

}  // namespace clover
