/*
 * Runs the service's ChmToHtml end to end on fixture and corpus archives and checks the folder,
 * tree page and index page it leaves. Record serves as the progress callback that logs each step
 * and can cancel one. The tests cover exact page text, extraction of every object, names kept
 * inside the output folder, cancellation and bad input leaving nothing behind, and output folders
 * that would hold the inputs. They also cover escaping of unusual names, the own-folder check, and
 * replacement of an existing folder only on success. Each test gets a fresh service, report log
 * and temporary folder from the fixture.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

#include "foxglove_service.h"
#include "nettle.h"
#include "test_folder.h"

namespace {

// Fixture, corpus and template folders come from build definitions.
const std::string kFixtures = FOXGLOVE_FIXTURE_DIR;
const std::string kCorpus = std::string(CONVERTER_CORPUS_DIR) + "/chm";
const std::string kTemplate = std::string(CONVERTER_SOURCE_DIR) + "/data/Template";

// steps logs each reported step in order; with cancelAt left at 0 no step matches, since steps
// start at 1.
struct Reports {
  std::vector<int> steps;
  int cancelAt = 0;
  std::function<void(int)> at;  // runs at each report
};

int Record(void* user, int current, int total, int index) {
  auto* reports = static_cast<Reports*>(user);
  // Every report is expected to be out of 5 steps, for the first and only file.
  EXPECT_EQ(5, total);
  EXPECT_EQ(1, index);
  reports->steps.push_back(current);
  if (reports->at) reports->at(current);
  // Cancels only at the chosen step, after the hook in at has run.
  return current == reports->cancelAt ? PROGRESS_CANCEL : 0;
}

class ChmToHtml : public ::testing::Test {
 protected:
  void SetUp() override { service = CreateFoxgloveService(); }
  void TearDown() override { FreeFoxgloveService(service); }

  // The template defaults to the one in the source tree.
  int Run(const std::string& chm, const std::string& index, const std::string& templ = kTemplate) {
    return service->ChmToHtml(service, chm.c_str(), index.c_str(), templ.c_str(), Record, &reports);
  }

  FoxgloveService* service = nullptr;
  Reports reports;
  TempFolder dir;
};

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every file below folder, as relative paths ("a/b.htm"), folders with a trailing "/".
void ListTree(const std::string& folder, const std::string& prefix, std::set<std::string>& out) {
  DIR* handle = opendir(folder.c_str());
  if (!handle) return;
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    if (IsDir(path)) {
      out.insert(prefix + name + "/");
      ListTree(path, prefix + name + "/", out);
    } else {
      out.insert(prefix + name);
    }
  }
  closedir(handle);
}

std::set<std::string> Tree(const std::string& folder) {
  std::set<std::string> out;
  ListTree(folder, "", out);
  return out;
}

// The href values of a page, fragments cut and %XX decoded.
std::vector<std::string> Links(const std::string& page) {
  std::vector<std::string> links;
  size_t at = 0;
  while ((at = page.find("href=\"", at)) != std::string::npos) {
    at += 6;
    // The value ends at the next quote; the fragment is cut next.
    std::string raw = page.substr(at, page.find('"', at) - at);
    raw = raw.substr(0, raw.find('#'));
    std::string decoded;
    for (size_t i = 0; i < raw.size(); ++i) {
      // Only a "%" with two characters after it is decoded; one nearer the end stays as written.
      if (raw[i] == '%' && i + 2 < raw.size()) {
        decoded += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += raw[i];
      }
    }
    links.push_back(decoded);
  }
  return links;
}

// Every link of the tree page (the stylesheet's too) names a file of the folder.
void ExpectLinksNameFiles(const std::string& folder) {
  // The stylesheet's href is "screen.css", so this also checks that the template was copied.
  for (const std::string& link : Links(ReadFile(folder + "/frame.html")))
    EXPECT_TRUE(MVIsFileExists((folder + "/" + link).c_str())) << link;
}

void ExpectTemplateCopied(const std::string& folder) {
  for (const char* name : {"screen.css", "tree.js", "images/plus.svg", "images/minus.svg",
                           "images/folder.svg", "images/folder-open.svg", "images/file.svg"})
    EXPECT_EQ(ReadFile(kTemplate + "/" + name), ReadFile(folder + "/" + name)) << name;
}

TEST_F(ChmToHtml, SmallTreeGivesExactPages) {
  // The output folder takes the page's name without its extension: "book.html" gives the folder
  // "book".
  ASSERT_EQ(0, Run(kFixtures + "/small.chm", dir / "book.html"));
  // A full run reports every step, 1 through 5, once each.
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), reports.steps);
  // The plain "<li>" for a leaf with a sibling, class "last" for the final child, and the outer
  // closing tags written by ClearUp are all pinned here.
  EXPECT_EQ(
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
      "<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\"><title> </title>"
      "<link rel=\"stylesheet\" href=\"screen.css\"><script src=\"tree.js\" type=\"text/javascript\">"
      "</script></head><body><div id=\"main\"><h4> </h4><ul id=\"browser\" class=\"filetree treeview\">"
      "<li><span class=\"file\"><a target=\"body\" href=\"index.htm\">Home</a></span></li>"
      "<li class=\"expandable\"><div class=\"hitarea expandable-hitarea\"></div>"
      "<span class=\"folder\">Chapter</span><ul style=\"display: none;\">"
      "<li><span class=\"file\"><a target=\"body\" href=\"sub/page.htm\">Page</a></span></li>"
      "<li class=\"last\"><span class=\"file\"><a target=\"body\" href=\"sub/other.htm\">Other</a>"
      "</span></li></ul></li></ul></div></body></html>",
      ReadFile(dir / "book/frame.html"));
  // The frame source is the folder's tree page, relative to the index page.
  EXPECT_EQ(
      "<HTML><HEAD><TITLE>book</TITLE></HEAD><FRAMESET border=4 cols=\"400, *\">"
      "<FRAME name=left marginWidth=5 marginHeight=5 src=\"book/frame.html\" >"
      "<FRAME name=body marginWidth=5 marginHeight=5 src=\"\" ></FRAMESET></HTML>",
      ReadFile(dir / "book.html"));
  ExpectLinksNameFiles(dir / "book");
  // Extracted objects are byte-for-byte the project's files.
  EXPECT_EQ(ReadFile(kFixtures + "/projects/small/sub/page.htm"), ReadFile(dir / "book/sub/page.htm"));
  ExpectTemplateCopied(dir / "book");
}

TEST_F(ChmToHtml, NestedProjectExtractsEveryObject) {
  ASSERT_EQ(0, Run(kFixtures + "/nested.chm", dir / "nested.html"));
  const std::string out = dir / "nested";
  const std::string project = kFixtures + "/projects/nested";
  for (const char* name : {"index.htm", "css/help.css", "images/logo.png", "images/dot.gif",
                           "intro/overview.htm", "intro/install.htm", "guide/basics.htm",
                           "guide/advanced/tuning.htm", "guide/advanced/limits.htm",
                           "notes/release notes.htm", "glossary.htm", "empty.htm", "toc.hhc"}) {
    EXPECT_TRUE(MVIsFileExists((out + "/" + name).c_str())) << name;
    // Each object matches its project source, including the contents file.
    EXPECT_EQ(ReadFile(project + "/" + name), ReadFile(out + "/" + name)) << name;
  }
  // The archive's own objects come out like any other, zero-length ones as empty files.
  EXPECT_TRUE(MVIsFileExists((out + "/#SYSTEM").c_str()));
  EXPECT_TRUE(MVIsFileExists((out + "/$OBJINST").c_str()));
  EXPECT_TRUE(MVIsFileExists((out + "/#ITBITS").c_str()));
  EXPECT_EQ("", ReadFile(out + "/#ITBITS"));

  std::string page = ReadFile(out + "/frame.html");
  EXPECT_EQ(10u, Links(page).size());  // 9 tree links and the stylesheet
  ExpectLinksNameFiles(out);
  // Non-ASCII characters of entry names come out as numeric references.
  EXPECT_NE(std::string::npos, page.find("Introduction &#8211; &#1042;&#1074;&#1077;&#1076;&#1077;"
                                         "&#1085;&#1080;&#1077;</a>"));
  // A space stays as written in a tree link, since AppendUrl without forPath leaves it.
  EXPECT_NE(std::string::npos, page.find("href=\"notes/release notes.htm\""));
  // Objects on one line and an upper-case object all made entries, after the stray quote.
  EXPECT_NE(std::string::npos,
            page.find("<li><span class=\"file\"><a target=\"body\" href=\"empty.htm\">Empty page</a>"
                      "</span></li><li class=\"last\"><span class=\"file\"><a target=\"body\" "
                      "href=\"glossary.htm#terms\">Glossary</a></span></li></ul></div>"));
  ExpectTemplateCopied(out);
}

TEST_F(ChmToHtml, CorpusManualHasFiveTopLevelEntries) {
  ASSERT_EQ(0, Run(kCorpus + "/manual-nested-toc.chm", dir / "manual.html"));
  const std::string out = dir / "manual";
  for (const char* name : {"#SYSTEM", "$WWKeywordLinks/BTree", "images/screen.jpg",
                           "notes/release notes.htm", "guide/advanced/limits.htm"})
    EXPECT_TRUE(MVIsFileExists((out + "/" + name).c_str())) << name;
  // The image comes out at its full size, not cut short.
  EXPECT_EQ(31176, static_cast<int>(ReadFile(out + "/images/screen.jpg").size()));
  std::string page = ReadFile(out + "/frame.html");
  ExpectLinksNameFiles(out);
  // Top-level entries: the list's direct items, counted by depth.
  int depth = 0, top = 0;
  // The scan starts at the browser list: "<ul" opens a level and "</ul>" closes one, and an "<li"
  // at level 1 is a top-level entry.
  for (size_t at = page.find("<ul id=\"browser\""); at < page.size(); ++at) {
    if (!page.compare(at, 3, "<ul")) ++depth;
    else if (!page.compare(at, 5, "</ul>")) --depth;
    else if (!page.compare(at, 3, "<li") && depth == 1) ++top;
  }
  EXPECT_EQ(5, top);
  // Names in wide scripts also come out as numeric references.
  EXPECT_NE(std::string::npos, page.find("Basics &#22522;&#30784;"));
  // A link's fragment is kept in the href.
  EXPECT_NE(std::string::npos, page.find("href=\"reference/commands.htm#a1\""));
}

TEST_F(ChmToHtml, NoContentsKeepsFilesWithoutPages) {
  // Without a contents file the run still succeeds, and the objects are extracted.
  ASSERT_EQ(0, Run(kFixtures + "/notoc.chm", dir / "book.html"));
  EXPECT_TRUE(MVIsFileExists((dir / "book/sub/page.htm").c_str()));
  EXPECT_FALSE(Exists(dir / "book/frame.html"));
  EXPECT_FALSE(Exists(dir / "book.html"));
  EXPECT_FALSE(Exists(dir / "book/screen.css"));
  // Only the first two steps are reported when there is no tree to write.
  EXPECT_EQ((std::vector<int>{1, 2}), reports.steps);
  ASSERT_EQ(0, Run(kCorpus + "/no-toc.chm", dir / "corpus.html"));
  EXPECT_FALSE(Exists(dir / "corpus/frame.html"));
}

TEST_F(ChmToHtml, HostileNamesStayInsideTheOutputFolder) {
  const std::string parent = dir / "parent";
  const std::string out = parent + "/out";
  MVMkdir(parent.c_str());
  MVMkdir(out.c_str());
  WriteFile(parent + "/keep.txt", "parent");
  WriteFile(out + "/beside.txt", "beside");
  // The output page sits in a folder that already holds a file, and that folder's parent holds
  // another; neither may change.
  ASSERT_EQ(0, Run(kFixtures + "/hostile.chm", out + "/book.html"));
  EXPECT_EQ("beside", ReadFile(out + "/beside.txt"));
  EXPECT_EQ("parent", ReadFile(parent + "/keep.txt"));
  // Nothing may appear under the temporary folder except these entries and what lies inside the
  // output folder.
  for (const std::string& entry : Tree(dir.path()))
    EXPECT_TRUE(entry == "parent/" || entry == "parent/keep.txt" || entry == "parent/out/" ||
                entry == "parent/out/beside.txt" || entry == "parent/out/book.html" ||
                entry.rfind("parent/out/book/", 0) == 0) << entry;
  std::set<std::string> inside = Tree(out + "/book");
  EXPECT_TRUE(inside.count("abs/p.htm"));
  EXPECT_TRUE(inside.count("dot.htm"));
  EXPECT_TRUE(inside.count("index.htm"));
  EXPECT_FALSE(inside.count("x.htm"));
  EXPECT_FALSE(inside.count("y.htm"));
  // A name with a backslash in a part is one ObjectPathParts refuses.
  EXPECT_FALSE(inside.count("a\\b.htm"));
  EXPECT_FALSE(inside.count("ff/"));
}

TEST_F(ChmToHtml, CancelLeavesNoFolder) {
  // Cancelling at any of steps 1 to 4 still returns 0 but leaves neither the folder nor the page.
  for (int step = 1; step <= 4; ++step) {
    reports = Reports{{}, step, {}};
    EXPECT_EQ(0, Run(kFixtures + "/small.chm", dir / "book.html")) << step;
    EXPECT_FALSE(Exists(dir / "book")) << step;
    EXPECT_FALSE(Exists(dir / "book.html")) << step;
    // The run stops at the step that cancelled: no later step is reported.
    EXPECT_EQ(step, reports.steps.back());
  }
  // The last report's answer is not asked.
  reports = Reports{{}, 5, {}};
  EXPECT_EQ(0, Run(kFixtures + "/small.chm", dir / "book.html"));
  EXPECT_TRUE(Exists(dir / "book/frame.html"));
}

TEST_F(ChmToHtml, BadInputsGiveCodesAndLeaveNoFolder) {
  WriteFile(dir / "text.chm", "this is not a help file\n");
  struct Case {
    std::string chm, templ;
    int code;
  } cases[] = {
      {kFixtures + "/small.chm", dir / "no-template", FOXGLOVE_ERR_INPUT},
      {dir / "missing.chm", kTemplate, FOXGLOVE_ERR_INPUT},
      {dir.path(), kTemplate, FOXGLOVE_ERR_INPUT},
      {dir / "text.chm", kTemplate, FOXGLOVE_ERR_OPEN},
      {kCorpus + "/bad-signature.chm", kTemplate, FOXGLOVE_ERR_OPEN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.code, Run(c.chm, dir / "book.html", c.templ)) << c.chm;
    EXPECT_FALSE(Exists(dir / "book")) << c.chm;
    EXPECT_FALSE(Exists(dir / "book.html")) << c.chm;
  }
  int truncated = Run(kCorpus + "/corrupt-truncated.chm", dir / "book.html");
  // A truncated archive may fail either at opening or during extraction, depending on where it
  // ends.
  EXPECT_TRUE(truncated == FOXGLOVE_ERR_OPEN || truncated == FOXGLOVE_ERR_EXTRACT) << truncated;
  EXPECT_FALSE(Exists(dir / "book"));
  // Null arguments, the callback included, are an input error rather than a crash.
  EXPECT_EQ(FOXGLOVE_ERR_INPUT, service->ChmToHtml(service, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ChmToHtml, RefusesOutputFoldersThatHoldInputs) {
  const std::string chm = kFixtures + "/small.chm";
  // The folder would hold the CHM, or the template, or sit inside it.
  MVMkdir((dir / "book").c_str());
  std::string inside = dir / "book/in.chm";
  WriteFile(inside, ReadFile(chm));
  MVMkdir((dir / "tpl").c_str());
  MVMkdir((dir / "tpl/inner").c_str());
  struct Case {
    std::string chm, index, templ;
  } cases[] = {
      {inside, dir / "book.html", kTemplate},
      {chm, dir / "tpl.html", dir / "tpl/inner"},
      {chm, dir / "tpl/inner/x.html", dir / "tpl"},
      {chm, dir / "book/.html", kTemplate},
      {chm, dir / "book/..html", kTemplate},
      {chm, dir / "book/...html", kTemplate},
      {chm, dir / "book/", kTemplate},
      {inside, inside, kTemplate},
      {chm, "", kTemplate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FOXGLOVE_ERR_INPUT, Run(c.chm, c.index, c.templ)) << c.index;
    // A refused run leaves the inputs as they were.
    EXPECT_EQ(ReadFile(chm), ReadFile(inside)) << c.index;
    EXPECT_TRUE(IsDir(dir / "tpl/inner")) << c.index;
  }
}

TEST_F(ChmToHtml, ExtensionComesFromTheFileNameOnly) {
  // "u.v/out/book" has no extension: the folder is the whole path, not "u".
  MVMkdir((dir / "u.v").c_str());
  MVMkdir((dir / "u.v/out").c_str());
  WriteFile(dir / "u.v/keep.txt", "keep");
  EXPECT_EQ(0, Run(kFixtures + "/small.chm", dir / "u.v/out/book"));
  EXPECT_EQ("keep", ReadFile(dir / "u.v/keep.txt"));
  EXPECT_TRUE(Exists(dir / "u.v/out/book/frame.html"));
}

TEST_F(ChmToHtml, NamesThatNeedEscapingStillGiveAWorkingFrameset) {
  // Markup characters, "#", quotes and a non-ASCII letter all in the page's name.
  const std::string base = "a&b <c> \"d\" #e Café";
  ASSERT_EQ(0, Run(kFixtures + "/small.chm", dir / (base + ".html")));
  std::string page = ReadFile(dir / (base + ".html"));
  // The title is escaped, and "é" becomes "&#233;" because the page declares ISO-8859-1.
  EXPECT_NE(std::string::npos, page.find("<TITLE>a&amp;b &lt;c&gt; &quot;d&quot; #e Caf&#233;</TITLE>"));
  size_t src = page.find("src=\"") + 5;
  std::string link = page.substr(src, page.find('"', src) - src);
  // The frame source must hold no raw "#", quote, "<" or "&"; these come out percent-encoded.
  EXPECT_EQ(std::string::npos, link.find_first_of("#\"<&"));
  std::vector<std::string> decoded = Links("href=\"" + link + "\"");
  ASSERT_EQ(1u, decoded.size());
  // Decoding the source gives back the folder's tree page exactly.
  EXPECT_EQ(base + "/frame.html", decoded[0]);
  EXPECT_TRUE(MVIsFileExists((dir / decoded[0]).c_str()));
}

// The folder beside a page is the page's own only when the page is the one
// written for it and the folder holds its tree page.
TEST_F(ChmToHtml, OwnFolderIsTheOneItsPageWasWrittenFor) {
  const std::string base = "a&b Café";
  const std::string page = dir / (base + ".html"), folder = dir / base;
  // Neither a missing page nor a bare folder counts as the page's own.
  EXPECT_EQ(0, FoxgloveIsOwnFolder(page.c_str()));
  MVMkdir(folder.c_str());
  EXPECT_EQ(0, FoxgloveIsOwnFolder(page.c_str()));
  ASSERT_EQ(0, Run(kFixtures + "/small.chm", page));
  // After a run, the page written for the folder, with its tree page inside, counts.
  EXPECT_EQ(1, FoxgloveIsOwnFolder(page.c_str()));
  const std::string written = ReadFile(page);
  const struct {
    const char* what;
    std::function<void()> change;
  } others[] = {
      {"another page", [&] { WriteFile(page, written + " "); }},
      {"the page of another folder", [&] { WriteFile(page, ReadFile(page).replace(written.find("frame.html"), 5, "fname")); }},
      {"no tree page", [&] { ASSERT_EQ(0, rename((folder + "/frame.html").c_str(), (dir / "frame.html").c_str())); }},
      {"a link", [&] {
         ASSERT_EQ(0, rename(folder.c_str(), (dir / "moved").c_str()));
         ASSERT_EQ(0, symlink((dir / "moved").c_str(), folder.c_str()));
       }},
  };
  for (const auto& other : others) {
    // Each case starts from a fresh run, so only the one change is tested.
    ASSERT_EQ(0, Run(kFixtures + "/small.chm", page)) << other.what;
    ASSERT_EQ(1, FoxgloveIsOwnFolder(page.c_str())) << other.what;
    other.change();
    EXPECT_EQ(0, FoxgloveIsOwnFolder(page.c_str())) << other.what;
  }
  // The folder's own path is not a page, and a null path gives 0.
  EXPECT_EQ(0, FoxgloveIsOwnFolder((dir / base).c_str()));
  EXPECT_EQ(0, FoxgloveIsOwnFolder(nullptr));
}

// Files removed below the output folder while the job writes (a removal
// that lost the race to the writer and left its folders): nothing is put in
// place.
TEST_F(ChmToHtml, FilesRemovedWhileWrittenFailTheJob) {
  // At steps 2, 3 and 4 the hook removes every non-folder file under the temporary folder. That
  // includes the witness StagedFolder::Create puts in the staging folder, so Commit finds the
  // witness missing and the run must fail.
  for (int at : {2, 3, 4}) {
    reports = Reports();
    reports.at = [&](int current) {
      if (current != at) return;
      std::error_code none;
      std::vector<std::string> files;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path(), none))
        if (!entry.is_directory(none)) files.push_back(entry.path().string());
      for (const std::string& file : files) std::remove(file.c_str());
    };
    // Any failure code will do, as long as nothing is put in place.
    EXPECT_NE(0, Run(kFixtures + "/nested.chm", dir / "book.html")) << at;
    EXPECT_FALSE(Exists(dir / "book")) << at;
    EXPECT_FALSE(Exists(dir / "book.html")) << at;
  }
}

TEST_F(ChmToHtml, OutputPathThatIsALinkIsLeftAlone) {
  MVMkdir((dir / "elsewhere").c_str());
  WriteFile(dir / "elsewhere/precious.txt", "precious");
  ASSERT_EQ(0, symlink((dir / "elsewhere").c_str(), (dir / "book").c_str()));
  // A link at the folder's name is refused outright, as StagedFolder::Create refuses anything but
  // a folder there.
  EXPECT_EQ(FOXGLOVE_ERR_INPUT, Run(kFixtures + "/small.chm", dir / "book.html"));
  EXPECT_EQ("precious", ReadFile(dir / "elsewhere/precious.txt"));
  // The link's target gains nothing.
  EXPECT_EQ((std::set<std::string>{"precious.txt"}), Tree(dir / "elsewhere"));
}

TEST_F(ChmToHtml, ShortWriteGives702) {
  int result;
  {
    FileSizeLimit limit(1000);  // the 4096-byte index object cannot be written whole
    result = Run(kFixtures + "/small.chm", dir / "book.html");
  }
  // An object that cannot be written whole is an extraction error, and no folder remains.
  EXPECT_EQ(FOXGLOVE_ERR_EXTRACT, result);
  EXPECT_FALSE(Exists(dir / "book"));
}

// The index page and the tree belong to the result: a page that cannot be
// written whole, or a contents file that is there but cannot be read, fails
// the job; it never ends well with no page, an old page, or no tree.
TEST_F(ChmToHtml, IndexPageOrContentsThatCannotBeMadeFailTheJob) {
  const std::string chm = kCorpus + "/manual-nested-toc.chm";
  const std::string expected =
      "<HTML><HEAD><TITLE>manual</TITLE></HEAD><FRAMESET border=4 cols=\"400, *\">"
      "<FRAME name=left marginWidth=5 marginHeight=5 src=\"manual/frame.html\" >"
      "<FRAME name=body marginWidth=5 marginHeight=5 src=\"\" ></FRAMESET></HTML>";

  // A write error (a full disk) once the pages are to be written.
  {
    SCOPED_TRACE("write error");
    std::unique_ptr<FileSizeLimit> full;
    // The size limit is set at step 4, when the pages are written, so extraction has already
    // finished.
    reports.at = [&](int step) {
      if (step == 4) full = std::make_unique<FileSizeLimit>(100);
    };
    int result = Run(chm, dir / "manual.html");
    // The limit is lifted before any check reads or writes files.
    full.reset();
    reports.at = nullptr;
    EXPECT_EQ(FOXGLOVE_ERR_LIST_PAGE, result);
    EXPECT_FALSE(Exists(dir / "manual.html"));
  }
  // A link at the page's name is never followed: the job fails, or the page replaces the link.
  {
    SCOPED_TRACE("link");
    TempFolder out;
    WriteFile(out / "old.html", "old");
    ASSERT_EQ(0, symlink((out / "old.html").c_str(), (out / "manual.html").c_str()));
    int result = Run(chm, out / "manual.html");
    EXPECT_EQ("old", ReadFile(out / "old.html"));
    // Either outcome is allowed, but the link's target must keep its text.
    if (result == 0) {
      EXPECT_TRUE(IsFile(out / "manual.html") && !IsLink(out / "manual.html"));
      EXPECT_EQ(expected, ReadFile(out / "manual.html"));
    } else {
      EXPECT_EQ(FOXGLOVE_ERR_LIST_PAGE, result);
    }
  }
  // A name whose folder fits the file system but whose page (".html" more) does not.
  {
    SCOPED_TRACE("long name");
    TempFolder out;
    // The folder name is 251 bytes; the page name, with ".html" added, is 256.
    EXPECT_EQ(FOXGLOVE_ERR_LIST_PAGE, Run(chm, out / (std::string(251, 'm') + ".html")));
  }
  // An output path so long that the contents file's path in the job's own
  // folder passes the system's limit: no success without the tree.
  {
    SCOPED_TRACE("long path");
    TempFolder out;
    std::string parent = out.path();
    // The parent path is grown in parts of at most 200 bytes, each part's "/" included in the
    // count, until the whole page path is exactly 4078 bytes.
    const size_t length = 4078 - std::string("/manual.html").size();
    while (parent.size() < length) {
      parent += "/" + std::string(std::min<size_t>(200, length - parent.size() - 1), 'd');
      ASSERT_EQ(0, mkdir(parent.c_str(), 0777)) << parent.size();
    }
    ASSERT_EQ(4078u, (parent + "/manual.html").size());
    int result = Run(chm, parent + "/manual.html");
    // Success is allowed only when the tree page was actually written.
    EXPECT_TRUE(result != 0 || IsFile(parent + "/manual/frame.html")) << result;
  }
}

// Every hostile CHM fails with a code, leaves no folder of its own (no output
// folder, no staging folder) and leaves an existing output folder as it was.
TEST_F(ChmToHtml, HostileFilesFailAndLeaveTheFolderAsItWas) {
  const std::string hostile = std::string(CONVERTER_CORPUS_DIR) + "/hostile";
  int count = 0;
  // Only files named "chm-*.chm" in the hostile corpus are run.
  for (const std::string& name : Tree(hostile)) {
    if (name.rfind("chm-", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".chm") != 0)
      continue;
    SCOPED_TRACE(name);
    ++count;
    TempFolder out;
    int result = service->ChmToHtml(service, (hostile + "/" + name).c_str(), (out / "book.html").c_str(),
                                    kTemplate.c_str(), Record, &reports);
    EXPECT_TRUE(result == FOXGLOVE_ERR_OPEN || result == FOXGLOVE_ERR_EXTRACT) << result;
    // A failed run leaves no entry at all, not even a staging folder.
    EXPECT_EQ(std::set<std::string>{}, Tree(out.path()));

    MVMkdir((out / "book").c_str());
    WriteFile(out / "book/keep.txt", "keep");
    WriteFile(out / "book.html", "index");
    result = service->ChmToHtml(service, (hostile + "/" + name).c_str(), (out / "book.html").c_str(),
                                kTemplate.c_str(), Record, &reports);
    EXPECT_TRUE(result == FOXGLOVE_ERR_OPEN || result == FOXGLOVE_ERR_EXTRACT) << result;
    // A second run over an existing output leaves it exactly as it was.
    EXPECT_EQ((std::set<std::string>{"book/", "book/keep.txt", "book.html"}), Tree(out.path()));
    EXPECT_EQ("keep", ReadFile(out / "book/keep.txt"));
    EXPECT_EQ("index", ReadFile(out / "book.html"));
  }
  // At least three cases must be found, so the test cannot pass on an empty corpus.
  EXPECT_GE(count, 3);
}

// A conversion that fails or is stopped leaves the folder that was there; one
// that succeeds replaces it whole, leaving nothing of its own beside it.
TEST_F(ChmToHtml, ExistingFolderIsReplacedOnlyOnSuccess) {
  WriteFile(dir / "text.chm", "this is not a help file\n");
  auto prepare = [&] {
    MVMkdir((dir / "book").c_str());
    MVMkdir((dir / "book/sub").c_str());
    WriteFile(dir / "book/keep.txt", "keep");
    WriteFile(dir / "book/sub/page.htm", "mine");
  };
  const std::set<std::string> before = {"book/", "book/keep.txt", "book/sub/", "book/sub/page.htm",
                                        "text.chm"};
  prepare();
  // Failures to open leave the old folder and its files as before.
  EXPECT_EQ(FOXGLOVE_ERR_OPEN, Run(dir / "text.chm", dir / "book.html"));
  EXPECT_EQ(before, Tree(dir.path()));
  EXPECT_EQ(FOXGLOVE_ERR_OPEN, Run(kCorpus + "/bad-signature.chm", dir / "book.html"));
  EXPECT_EQ(before, Tree(dir.path()));
  // Cancelled runs return 0 but leave the old folder untouched.
  for (int step = 1; step <= 4; ++step) {
    reports = Reports{{}, step, {}};
    EXPECT_EQ(0, Run(kFixtures + "/small.chm", dir / "book.html")) << step;
    EXPECT_EQ(before, Tree(dir.path())) << step;
    EXPECT_EQ("mine", ReadFile(dir / "book/sub/page.htm")) << step;
  }

  reports = Reports{};
  ASSERT_EQ(0, Run(kFixtures + "/small.chm", dir / "book.html"));
  // A successful run replaces the folder whole: a file only the old folder had is gone.
  EXPECT_FALSE(Exists(dir / "book/keep.txt"));
  EXPECT_EQ(ReadFile(kFixtures + "/projects/small/sub/page.htm"), ReadFile(dir / "book/sub/page.htm"));
  EXPECT_TRUE(Exists(dir / "book/frame.html"));
  // Nothing of the job's own, such as a staging folder, is left beside the output.
  for (const std::string& entry : Tree(dir.path()))
    EXPECT_TRUE(entry == "text.chm" || entry == "book.html" || entry.rfind("book/", 0) == 0) << entry;
}

TEST(FoxgloveExports, TableAndNotice) {
  // Freeing a null service is allowed.
  FreeFoxgloveService(nullptr);
  FoxgloveService* service = CreateFoxgloveService();
  ASSERT_NE(nullptr, service);
  EXPECT_NE(nullptr, service->ChmToHtml);
  FreeFoxgloveService(service);
  char* notice = GetFoxgloveCopyright();
  ASSERT_NE(nullptr, notice);
  EXPECT_NE(std::string::npos, std::string(notice).find("Copyright"));
  // The caller frees the notice with free.
  free(notice);
}

}  // namespace
