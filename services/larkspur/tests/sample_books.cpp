/*
 * Builds the sample books by running lists of builder steps. Each Step pairs a builder call with
 * the name to report if it fails. Build runs Begin, then the steps in order, then Finish, stopping
 * at the first nonzero code, and always deletes the builder's temp folder. BuildSampleBooks first
 * writes a scratch folder of image copies and HTML files, builds three books from it, then removes
 * it.
 */
#include "sample_books.h"

#include "epub_builder.h"
#include "nettle.h"
#include "test_folder.h"

#include <fstream>
#include <functional>

namespace {

// True only when CopyFileInto returns 0; the copies below ignore the result.
bool Copy(const std::string& from, const std::string& to) { return CopyFileInto(from.c_str(), to.c_str()) == 0; }

// A 2x1 BMP: a format a book cannot hold, so the builder leaves it out.
std::string TinyBmp() {
  const unsigned char bytes[] = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,
      0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 255, 255, 0, 0, 0, 0};
  // Built with an explicit length so the zero bytes inside the header stay in the string instead
  // of ending it.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// what is the name stored in SampleBook::failed when run returns nonzero.
struct Step {
  const char* what;
  std::function<int(EpubBuilder&)> run;
};

// The book's result is the first nonzero code from Begin, a step or Finish, and failed names where
// it came from. For example, if the third step returns 5, result is 5, failed is that step's name,
// and neither the later steps nor Finish run.
SampleBook Build(const std::string& name, const std::string& workDir, const std::string& outDir,
                 const char* title, const char* author, const std::vector<Step>& steps) {
  SampleBook book;
  book.name = name;
  book.path = outDir + "/" + name;
  EpubBuilder builder;
  // If Begin fails, the loop condition is false at once and Finish is skipped as well.
  book.result = builder.Begin(workDir.c_str(), title, author);
  if (book.result != 0) book.failed = "Begin";
  for (size_t i = 0; book.result == 0 && i < steps.size(); ++i) {
    book.result = steps[i].run(builder);
    if (book.result != 0) book.failed = steps[i].what;
  }
  if (book.result == 0) {
    book.result = builder.Finish(book.path.c_str());
    if (book.result != 0) book.failed = "Finish";
  }
  // Runs on success and on failure alike, so no book leaves its work folder behind in workDir.
  builder.DeleteTempDir();
  return book;
}

Step Line(const std::string& text) {
  // The lambda captures the string by value, because the step runs later inside Build, after the
  // caller's temporary string is gone.
  return {"AddTextLine", [text](EpubBuilder& b) { return b.AddTextLine(text.c_str()); }};
}
Step Page() {
  return {"NewPage", [](EpubBuilder& b) { return b.NewPage(); }};
}
Step End() {
  return {"EndPage", [](EpubBuilder& b) { return b.EndPage(); }};
}
Step Inline(const std::string& path) {
  return {"AddInlineImage", [path](EpubBuilder& b) { return b.AddInlineImage(path.c_str()); }};
}
Step ImagePage(const std::string& path) {
  return {"AddImagePage", [path](EpubBuilder& b) { return b.AddImagePage(path.c_str()); }};
}
Step Cover(const std::string& path) {
  return {"AddCover", [path](EpubBuilder& b) { return b.AddCover(path.c_str()); }};
}
Step Html(const std::string& path) {
  return {"AddHtmlFile", [path](EpubBuilder& b) { return b.AddHtmlFile(path.c_str()); }};
}

}  // namespace

std::vector<SampleBook> BuildSampleBooks(const std::string& imageDir, const std::string& workDir,
                                         const std::string& outDir) {
  std::vector<SampleBook> books;
  std::string scratch = workDir + "/sample_files";
  // Deleted first so files left from an earlier run cannot change these books.
  MVDeleteDir(scratch.c_str());
  MVMkdir(scratch.c_str());
  // Separate a and b folders let two different images share the file name figure.png.
  MVMkdir((scratch + "/a").c_str());
  MVMkdir((scratch + "/b").c_str());
  // Two different images of one file name, a JPEG named .png, a BMP.
  Copy(imageDir + "/diagram.png", scratch + "/a/figure.png");
  Copy(imageDir + "/banner.png", scratch + "/b/figure.png");
  Copy(imageDir + "/photo.jpg", scratch + "/b/photo-as.png");
  WriteFile(scratch + "/b/tiny.bmp", TinyBmp());

  // Text: "&", control bytes, invalid UTF-8, CJK, bullets, indents, empty lines.
  std::vector<Step> text = {Page()};
  const char* lines[] = {
      "Salt & pepper & <brackets> & \"quotes\"\n",
      "A line with control bytes \x01\x02\x07\x1b and \x18 and \x0c form feed\n",
      "Invalid UTF-8 \xff\xfe and a cut sequence \xe4\xb8 here\n",
      "\xe4\xb8\xad\xe6\x96\x87\xe7\x9a\x84\xe6\x96\x87\xe6\x9c\xac \xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88 \xed\x95\x9c\xea\xb5\xad\xec\x96\xb4\n",
      "\n",
      "    An indented paragraph that goes on for a while before it ends\n",
      "and its continuation without indent\n",
      "\xe2\x80\xa2 a bullet item\n",
      "\xe2\x80\xa2 another bullet item\n",
      "Entities stay text: &amp; &lt; &#65; &nbsp;\n",
      "short\n",
      "A line after a short line starts a paragraph of its own\n",
  };
  for (const char* line : lines) text.push_back(Line(line));
  text.push_back(End());
  text.push_back(Page());
  for (int i = 0; i < 70; ++i) text.push_back(Line("Line " + std::to_string(i) + " of the second page\n"));
  text.push_back(End());
  // The title and author both hold "&", so the builder must escape it in the book's metadata.
  books.push_back(Build("text.epub", workDir, outDir, "Text & Samples \xe6\x96\x87", "Ann & Bob", text));

  // Images: a PNG cover, inline images between lines, image pages, one name twice.
  std::vector<Step> images = {
      Cover(imageDir + "/diagram.png"),
      Page(),
      Line("Before the picture\n"),
      Inline(imageDir + "/photo.jpg"),
      Line("Between pictures\n"),
      Inline(imageDir + "/my picture.gif"),
      Inline(imageDir + "/photo.jpg"),
      Inline(scratch + "/b/tiny.bmp"),
      Line("After the pictures\n"),
      End(),
      ImagePage(scratch + "/a/figure.png"),
      ImagePage(scratch + "/b/figure.png"),
      ImagePage(imageDir + "/gardener's hat.png"),
      ImagePage(scratch + "/b/photo-as.png"),
      ImagePage(scratch + "/b/tiny.bmp"),
      Page(),
      Inline(imageDir + "/sub/chart.png"),
      End(),
  };
  // An empty author string, unlike the text book's author.
  books.push_back(Build("images.epub", workDir, outDir, "Pictures", "", images));

  // No title: the output's name stands in. A UTF-8 and a windows-1252 HTML page.
  WriteFile(scratch + "/utf8.html",
            "<html><head><title>t</title></head><body><p>Caf\xc3\xa9 &amp; cr\xc3\xa8me</p>"
            "<p>\xe4\xb8\xad\xe6\x96\x87</p></body></html>");
  WriteFile(scratch + "/legacy.html",
            "<html><head><title>t</title></head><body><p>Caf\xe9 \x93quoted\x94 \x80 5</p></body></html>");
  std::vector<Step> untitled = {
      Html(scratch + "/utf8.html"),
      Html(scratch + "/legacy.html"),
      Page(),
      Line("A text page after the imported pages\n"),
      End(),
  };
  books.push_back(Build("untitled-book.epub", workDir, outDir, "", "", untitled));

  // Removed only after all three builds, because the steps read the scratch files while Build
  // runs.
  MVDeleteDir(scratch.c_str());
  return books;
}
