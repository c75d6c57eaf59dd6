// Word to HTML with the real LibreOffice converter, and with stand-in
// converter scripts for the argument vector, the time limit and the images the
// HTML may link.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "book_files.h"
#include "clover.h"
#include "nettle.h"
#include "platform.h"
#include "test_folder.h"

namespace {

const std::string kCorpus = CONVERTER_CORPUS_DIR;

void WriteScript(const std::string& path, const std::string& text) {
  WriteFile(path, text);
  chmod(path.c_str(), 0755);
}

std::vector<std::string> ImageSources(const std::string& html) {
  std::vector<std::string> sources;
  std::regex img("<img[^>]*src=\"([^\"]*)\"", std::regex::icase);
  for (auto it = std::sregex_iterator(html.begin(), html.end(), img); it != std::sregex_iterator(); ++it)
    sources.push_back((*it)[1]);
  return sources;
}

// Every image the HTML shows is a file beside it with a plain name.
void ExpectImagesBeside(const std::string& htmlFile, size_t atLeast) {
  std::string folder = htmlFile.substr(0, htmlFile.rfind('/'));
  std::vector<std::string> sources = ImageSources(ReadFile(htmlFile));
  EXPECT_GE(sources.size(), atLeast);
  for (const std::string& src : sources) {
    EXPECT_TRUE(std::regex_match(src, std::regex("[A-Za-z0-9_-]+_img[0-9]+\\.[a-z0-9]+"))) << src;
    EXPECT_TRUE(IsFile(folder + "/" + src)) << src;
  }
  for (const std::string& name : Names(folder)) EXPECT_NE(0u, name.find(".clover-")) << "left behind";
}

#define REQUIRE_CONVERTER()                                                                   \
  if (!word_to_html_available()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: " \
                                                 "the Word export cannot be tested here"

TEST(CloverLibreOffice, DocAndDocxBecomeHtmlWithImages) {
  REQUIRE_CONVERTER();
  const struct {
    std::string input;
    const char* text;
  } cases[] = {
      {kCorpus + "/doc/libreoffice-word97-book.doc", "Garden"},
      {kCorpus + "/docx/pandoc-book-images-footnotes.docx", "Garden"},
  };
  TempFolder profile;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TempFolder out;
    std::string html = out.path() + "/word.html";
    // The first export makes its own profile; the second keeps one in a folder of the caller's.
    ASSERT_EQ(0, &c == cases ? word_to_html(c.input.c_str(), html.c_str())
                             : word_to_html_with(c.input.c_str(), html.c_str(), nullptr, 0,
                                                 (profile.path() + "/lo").c_str()));
    ASSERT_TRUE(IsFile(html));
    EXPECT_NE(std::string::npos, ReadFile(html).find("<body"));
    ExpectImagesBeside(html, 3);
  }
}

TEST(CloverLibreOffice, UnusualFileNameReachesTheConverterWhole) {
  REQUIRE_CONVERTER();
  TempFolder dir;
  std::string odd = dir.path() + "/-my $(touch pwned) 'quoted' \"x\" file.docx";
  WriteFile(odd, ReadFile(kCorpus + "/docx/merge-part-1.docx"));
  std::string html = dir.path() + "/out.html";
  ASSERT_EQ(0, word_to_html(odd.c_str(), html.c_str()));
  EXPECT_NE(std::string::npos, ReadFile(html).find("Merge part 1"));
  ExpectImagesBeside(html, 1);
  EXPECT_FALSE(IsFile(dir.path() + "/pwned"));
}

// Sets an environment variable while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

// The converter keeps its settings and caches in its private folder: the
// user's home (and the folders named for its settings and caches) stay as
// they were.
TEST(CloverLibreOffice, NothingIsWrittenIntoTheUsersHome) {
  REQUIRE_CONVERTER();
  TempFolder home, out;
  ScopedEnv homeVar("HOME", home.path());
  ScopedEnv config("XDG_CONFIG_HOME", home.path() + "/.config");
  ScopedEnv cache("XDG_CACHE_HOME", home.path() + "/.cache");
  std::string html = out.path() + "/word.html";
  std::string input = kCorpus + "/docx/merge-part-1.docx";
  // Once by a converter of its own, once by the office process a run keeps.
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept);
    ASSERT_EQ(0, kept ? word_to_html_kept(input.c_str(), html.c_str(), (out.path() + "/profile").c_str(), 0)
                      : word_to_html(input.c_str(), html.c_str()));
    word_to_html_end();
    EXPECT_NE(std::string::npos, ReadFile(html).find("Merge part 1"));
    EXPECT_EQ(std::vector<std::string>{}, Names(home.path()));
  }
}

// A stand-in converter: records its arguments and writes an HTML that links
// images of every kind into --outdir.
const char kFakeConverter[] = R"(#!/usr/bin/env python3
import os, sys
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "args"), "wb") as f:
    f.write(b"\0".join(a.encode() for a in sys.argv[1:]))
with open(os.path.join(here, "umask"), "w") as f:
    f.write("%o" % os.umask(0))
with open(os.path.join(here, "tmpdir"), "w") as f:
    f.write(os.environ.get("TMPDIR", ""))
    f.write("|" + str(os.access(os.environ.get("TMPDIR", "/nonexistent"), os.W_OK)))
out = sys.argv[sys.argv.index("--outdir") + 1]
open(os.path.join(out, "doc_html_1.png"), "wb").write(b"\x89PNG\r\n\x1a\nfake")
open(os.path.join(out, "doc_html_2.gif"), "wb").write(b"GIF89a")
os.symlink("/etc/hostname", os.path.join(out, "linked.png"))
with open(os.path.join(out, "doc.html"), "w") as f:
    f.write('<html><head><link rel="stylesheet" href="../../style.css"></head><body><p>Text</p>'
            '<img src="doc_html_1.png"><img src="doc%5Fhtml%5F2.gif"><img src="doc_html_1.png">'
            '<img src="file:///etc/passwd"><img src="/etc/passwd"><img src="../secret.png">'
            '<img src="http://127.0.0.1:9/x.png"><img src="linked.png"><img src="missing.png"><img>'
            '</body></html>')
)";

TEST(CloverFake, ArgumentsAndImagesAreConfined) {
  TempFolder dir;
  std::string converter = dir.path() + "/fake-soffice";
  WriteScript(converter, kFakeConverter);
  WriteFile(dir.path() + "/secret.png", "secret");
  std::string odd = dir.path() + "/-a b $(echo x) 'c' \"d\".docx";
  WriteFile(odd, "not really a document");
  MVMkdir((dir.path() + "/out").c_str());
  std::string html = dir.path() + "/out/My Book!.html";
  ASSERT_EQ(0, word_to_html_with(odd.c_str(), html.c_str(), converter.c_str(), 30000, nullptr));

  std::string args = ReadFile(dir.path() + "/args");
  std::vector<std::string> argv;
  size_t start = 0;
  for (size_t end; (end = args.find('\0', start)) != std::string::npos; start = end + 1)
    argv.push_back(args.substr(start, end - start));
  argv.push_back(args.substr(start));
  ASSERT_GE(argv.size(), 4u);
  EXPECT_EQ(odd, argv.back());  // one argument, as it stands
  EXPECT_EQ("--headless", argv[0]);
  bool privateProfile = false;
  for (const std::string& a : argv)
    privateProfile = privateProfile || a.find("-env:UserInstallation=file://" + dir.path() + "/out/.clover-") == 0;
  EXPECT_TRUE(privateProfile);
  // Temporary files of the converter go inside the private folder, never to /tmp.
  std::string tmpdir = ReadFile(dir.path() + "/tmpdir");
  EXPECT_EQ(0u, tmpdir.find(dir.path() + "/out/.clover-")) << tmpdir;
  EXPECT_EQ("|True", tmpdir.substr(tmpdir.find('|'))) << tmpdir;
  // What the converter makes (its pipe's socket in /tmp among it) is the user's alone.
  EXPECT_EQ("77", ReadFile(dir.path() + "/umask"));

  std::string page = ReadFile(html);
  EXPECT_EQ((std::vector<std::string>{"My_Book__img1.png", "My_Book__img2.gif", "My_Book__img1.png"}),
            ImageSources(page));
  EXPECT_EQ(std::string::npos, page.find("<link"));
  EXPECT_EQ(std::string::npos, page.find("passwd"));
  EXPECT_EQ("\x89PNG\r\n\x1a\nfake", ReadFile(dir.path() + "/out/My_Book__img1.png"));
  std::vector<std::string> names = Names(dir.path() + "/out");
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"My Book!.html", "My_Book__img1.png", "My_Book__img2.gif"}), names);
}

TEST(CloverFake, FailuresGiveClearCodes) {
  TempFolder dir;
  std::string input = dir.path() + "/in.docx";
  WriteFile(input, "x");
  std::string hang = dir.path() + "/hang";
  WriteScript(hang, "#!/bin/sh\nsleep 60\n");
  std::string fail = dir.path() + "/fail";
  WriteScript(fail, "#!/bin/sh\nexit 3\n");
  std::string silent = dir.path() + "/silent";
  WriteScript(silent, "#!/bin/sh\nexit 0\n");
  std::string html = dir.path() + "/out.html";
  const struct {
    std::string input;
    std::string html;
    std::string converter;
    int code;
  } cases[] = {
      {input, html, hang, CLOVER_ERR_TIMEOUT},
      {input, html, fail, CLOVER_ERR_CONVERT},
      {input, html, silent, CLOVER_ERR_CONVERT},
      {input, html, dir.path() + "/no-such-converter", CLOVER_ERR_START},
      {dir.path() + "/missing.docx", html, silent, CLOVER_ERR_ARGUMENT},
      {dir.path(), html, silent, CLOVER_ERR_ARGUMENT},
      {input, dir.path() + "/missing/out.html", silent, CLOVER_ERR_ARGUMENT},
      {input, "", silent, CLOVER_ERR_ARGUMENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.converter + " " + c.input + " " + c.html);
    // Only the hanging converter meets the short limit; the others get time to end on a loaded machine.
    int limitMs = c.code == CLOVER_ERR_TIMEOUT ? 500 : 30000;
    EXPECT_EQ(c.code, word_to_html_with(c.input.c_str(), c.html.c_str(), c.converter.c_str(), limitMs, nullptr));
    EXPECT_FALSE(IsFile(html));
    EXPECT_EQ(4u, Names(dir.path()).size()) << "a private folder was left behind";
  }
  EXPECT_EQ(CLOVER_ERR_ARGUMENT, word_to_html(nullptr, html.c_str()));
}

}  // namespace
