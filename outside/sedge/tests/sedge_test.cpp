#include "sedge.h"

#include "nettle.h"
#include "test_folder.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zip.h>

#include <dirent.h>
#include <sched.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SedgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    book_ = root_ + "/book";
    MVMkdir(book_.c_str());
  }
  void TearDown() override { chmod((book_ + "/OEBPS/locked.txt").c_str(), 0644); }
  void Write(const std::string& name, const std::string& bytes) {
    std::string path = book_ + "/" + name;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      MVMkdir((book_ + "/" + name.substr(0, slash)).c_str());
    }
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void WriteBook() {
    Write("mimetype", "application/epub+zip");
    Write("META-INF/container.xml", "<container/>");
    Write("OEBPS/content.opf", std::string(5000, 'x'));
    Write("OEBPS/images/a.png", "png bytes");
  }
  // Entry name -> compression method, in the container's order.
  std::vector<std::pair<std::string, int>> Entries(const std::string& epub) {
    std::vector<std::pair<std::string, int>> out;
    int error = 0;
    zip_t* archive = zip_open(epub.c_str(), ZIP_RDONLY, &error);
    if (!archive) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(archive, i, 0, &st);
      out.emplace_back(st.name, st.comp_method);
    }
    zip_close(archive);
    return out;
  }
  // Every entry's name and bytes in the container's order; empty when an
  // entry does not read back whole (a CRC mismatch is a read error).
  // Packs the book while this thread is held to the first of its cores.
  int PackOnOneCore(const std::string& epub) {
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) != 0) return -1;
    cpu_set_t single;
    CPU_ZERO(&single);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &single);
        break;
      }
    }
    if (sched_setaffinity(0, sizeof single, &single) != 0) return -1;
    int result = MV_CreateEpubFromDir(book_.c_str(), epub.c_str());
    sched_setaffinity(0, sizeof all, &all);
    return result;
  }
  std::vector<std::pair<std::string, std::string>> Contents(const std::string& epub) {
    std::vector<std::pair<std::string, std::string>> out;
    int error = 0;
    zip_t* archive = zip_open(epub.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
      zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
      if (!file) return {};
      std::string data;
      char buffer[8192];
      zip_int64_t got;
      while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(got));
      zip_fclose(file);
      if (got < 0) return {};
      out.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0), std::move(data));
    }
    zip_close(archive);
    return out;
  }
  // Packs as a user without root's right to read every file, so that the
  // permission cases hold when the tests run as root; -1 if it cannot.
  int PackAsUser(const std::string& epub) {
    if (geteuid() != 0) return MV_CreateEpubFromDir(book_.c_str(), epub.c_str());
    chmod(root_.c_str(), 0777);  // the other user writes the book beside the old one
    pid_t pid = fork();
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
      int result = MV_CreateEpubFromDir(book_.c_str(), epub.c_str());
      _exit(result == 0 ? 0 : result > 600 && result < 700 ? result - 600 : 254);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    chmod(root_.c_str(), 0700);
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 254) return -1;
    return WEXITSTATUS(status) == 0 ? 0 : 600 + WEXITSTATUS(status);
  }
  size_t FilesIn(const std::string& folder) {
    size_t count = 0;
    DIR* dir = opendir(folder.c_str());
    while (dirent* e = readdir(dir)) count += e->d_name[0] != '.';
    closedir(dir);
    return count;
  }
  TempFolder folder_;
  std::string root_ = folder_.path();
  std::string book_;
};

TEST_F(SedgeTest, MimetypeComesFirstStoredWithoutExtraField) {
  WriteBook();
  std::string epub = root_ + "/out.epub";
  ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), 0);
  std::string bytes = ReadFile(epub);
  ASSERT_GT(bytes.size(), 58u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
  auto u16 = [&](size_t at) { return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8; };
  EXPECT_EQ(u16(8), 0);   // method: stored
  EXPECT_EQ(u16(26), 8);  // name length
  EXPECT_EQ(u16(28), 0);  // extra field length
  EXPECT_EQ(bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(bytes.substr(38, 20), "application/epub+zip");
}

TEST_F(SedgeTest, AFolderOfTheMimetypeAloneMakesAContainerOfIt) {
  Write("mimetype", "application/epub+zip");
  std::string epub = root_ + "/out.epub";
  ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), 0);
  std::vector<std::pair<std::string, std::string>> expected = {{"mimetype", "application/epub+zip"}};
  EXPECT_EQ(Contents(epub), expected);
}

TEST_F(SedgeTest, OtherFilesAreDeflatedUnderRelativeSlashNames) {
  WriteBook();
  std::string epub = root_ + "/out.epub";
  ASSERT_EQ(MV_CreateEpubFromDir((book_ + "/").c_str(), epub.c_str()), 0);
  std::vector<std::pair<std::string, int>> expected = {
      {"mimetype", ZIP_CM_STORE},
      {"META-INF/container.xml", ZIP_CM_DEFLATE},
      {"OEBPS/content.opf", ZIP_CM_DEFLATE},
      {"OEBPS/images/a.png", ZIP_CM_DEFLATE},
  };
  EXPECT_EQ(Entries(epub), expected);
}

TEST_F(SedgeTest, DeflatedEntriesReadBackWhole) {
  WriteBook();
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += "line " + std::to_string(i * 7919 % 1000) + "\n";
  Write("OEBPS/big.html", big);
  std::string huge;  // a long book's page, deflated whole
  for (int i = 0; huge.size() < 1500000; ++i) huge += "row " + std::to_string(i * 7919 % 100003) + " of a long page\n";
  Write("OEBPS/huge.html", huge);
  Write("OEBPS/empty.css", "");
  std::string epub = root_ + "/out.epub";
  ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), 0);
  int error = 0;
  zip_t* archive = zip_open(epub.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(archive, nullptr);
  for (const char* name : {"OEBPS/big.html", "OEBPS/huge.html", "OEBPS/empty.css", "OEBPS/content.opf"}) {
    zip_file_t* file = zip_fopen(archive, name, 0);
    ASSERT_NE(file, nullptr) << name;
    std::string data;
    char buffer[8192];
    zip_int64_t got;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(got, 0) << name;  // a CRC mismatch is a read error
    zip_fclose(file);
    EXPECT_EQ(data, ReadFile(book_ + "/" + name)) << name;
  }
  zip_close(archive);
}

// A book of many small pages, as a long text makes, with an empty file and
// a few long pages among them.
TEST_F(SedgeTest, ManySmallFilesReadBackEntryForEntry) {
  Write("mimetype", "application/epub+zip");
  std::vector<std::pair<std::string, std::string>> expected = {{"mimetype", "application/epub+zip"}};
  std::string huge;
  for (int i = 0; huge.size() < 1400000; ++i) huge += "row " + std::to_string(i * 7919 % 100003) + " of a long page\n";
  std::map<std::string, std::string> files = {{"META-INF/container.xml", "<container/>"},
                                              {"OEBPS/empty.css", ""},
                                              {"OEBPS/huge.html", huge},
                                              {"OEBPS/tail.html", huge.substr(0, 4 * 128 * 1024 + 1)}};
  for (int i = 0; i < 5000; ++i) {
    std::string page = "<p>page " + std::to_string(i) + "</p>\n";
    for (int k = 0; k < i % 37; ++k) page += "line " + std::to_string(k * i % 101) + "\n";
    files["OEBPS/Text/page-" + std::to_string(i) + ".html"] = page;
  }
  for (const auto& file : files) Write(file.first, file.second);
  expected.insert(expected.end(), files.begin(), files.end());  // name order, as the packer lists them
  std::string epub = root_ + "/out.epub";
  ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), 0);
  std::vector<std::pair<std::string, std::string>> contents = Contents(epub);
  ASSERT_EQ(contents.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(contents[i].first, expected[i].first) << i;
    EXPECT_TRUE(contents[i].second == expected[i].second) << expected[i].first;
  }
}

// A file too large to be held whole goes through zlib's stream in pieces on
// several threads; it reads back whole, and its bytes do not depend on the
// number of threads either.
TEST_F(SedgeTest, AFileTooLargeToHoldWholeIsDeflatedInPiecesAndReadsBack) {
  WriteBook();
  std::string giant;
  giant.reserve(34u << 20);
  for (long i = 0; giant.size() < (33u << 20); ++i) giant += "cell " + std::to_string(i * 7919 % 100003) + "\n";
  Write("OEBPS/giant.html", giant);
  Write("OEBPS/small.html", "<p>small</p>");
  std::string many = root_ + "/many.epub", one = root_ + "/one.epub";
  ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), many.c_str()), 0);
  ASSERT_EQ(PackOnOneCore(one), 0);
  EXPECT_TRUE(ReadFile(one) == ReadFile(many));
  bool found = false;
  for (const auto& entry : Contents(many)) {
    if (entry.first != "OEBPS/giant.html") continue;
    found = true;
    EXPECT_TRUE(entry.second == giant);
  }
  EXPECT_TRUE(found);
}

// A long page may be deflated at a faster level, but never where that
// makes it much larger than the slower level would: a page of a small
// vocabulary loses 6 % by it, real text little.
TEST_F(SedgeTest, ALongPageIsNoMoreThanAFewPercentLargerThanTheSlowerLevelMakesIt) {
  const std::string corpus = CONVERTER_CORPUS_DIR;
  std::string prose;  // a long book of real text, chapters unlike each other
  for (const char* name : {"/docs/html/dref-ch01-ja-shift_jis.html", "/txt/novel-generated.txt",
                           "/docs/html/hb-el-conclusion-utf16le.html"})
    prose += ReadFile(corpus + name);
  const std::vector<std::pair<const char*, std::string>> pages = {
      {"small vocabulary", ReadFile(corpus + "/html/huge-page.html")},
      {"generated novel", ReadFile(corpus + "/txt/novel-generated.txt")},
      {"mixed prose", prose}};
  libdeflate_compressor* slower = libdeflate_alloc_compressor(7);
  ASSERT_NE(slower, nullptr);
  for (const auto& page : pages) {
    ASSERT_GT(page.second.size(), 1000000u) << page.first;
    std::vector<char> out(libdeflate_deflate_compress_bound(slower, page.second.size()));
    const size_t best = libdeflate_deflate_compress(slower, page.second.data(), page.second.size(), out.data(), out.size());
    Write("mimetype", "application/epub+zip");
    Write("OEBPS/page.html", page.second);
    const std::string epub = root_ + "/page.epub";
    ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), 0) << page.first;
    int error = 0;
    zip_t* archive = zip_open(epub.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(archive, "OEBPS/page.html", 0, &st), 0);
    zip_close(archive);
    EXPECT_LE(static_cast<double>(st.comp_size), 1.03 * static_cast<double>(best)) << page.first;
    const auto contents = Contents(epub);
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_TRUE(contents[1].second == page.second) << page.first;
    std::remove(epub.c_str());
  }
  libdeflate_free_compressor(slower);
}

// The container's bytes do not depend on how many threads deflate it.
TEST_F(SedgeTest, OneCoreAndAllCoresWriteTheSameContainer) {
  WriteBook();
  std::string huge;
  for (int i = 0; huge.size() < 2500000; ++i) huge += "cell " + std::to_string(i * 7919 % 100003) + "\n";
  Write("OEBPS/huge.html", huge);
  for (int i = 0; i < 300; ++i) Write("OEBPS/page-" + std::to_string(i) + ".html", std::string(i * 13, 'a' + i % 26));
  std::string many = root_ + "/many.epub", one = root_ + "/one.epub";
  ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), many.c_str()), 0);
  ASSERT_EQ(PackOnOneCore(one), 0);
  EXPECT_TRUE(ReadFile(one) == ReadFile(many));
  EXPECT_EQ(Contents(one).size(), 305u);
}

TEST_F(SedgeTest, SymbolicLinksAreNotFollowed) {
  WriteBook();
  std::ofstream(root_ + "/secret.txt") << "outside";
  MVMkdir((root_ + "/outside").c_str());
  std::ofstream(root_ + "/outside/more.txt") << "outside";
  ASSERT_EQ(symlink((root_ + "/secret.txt").c_str(), (book_ + "/OEBPS/link.txt").c_str()), 0);
  ASSERT_EQ(symlink((root_ + "/outside").c_str(), (book_ + "/OEBPS/linkdir").c_str()), 0);
  std::string epub = root_ + "/out.epub";
  ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), 0);
  EXPECT_EQ(Entries(epub).size(), 4u);
}

TEST_F(SedgeTest, FailuresLeaveNoPartialBook) {
  std::string epub = root_ + "/out.epub";
  EXPECT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), SEDGE_ERR_NO_MIMETYPE);
  EXPECT_FALSE(MVIsFileOrDirExists(epub.c_str()));
  EXPECT_EQ(MV_CreateEpubFromDir("", epub.c_str()), SEDGE_ERR_ARGUMENT);
  EXPECT_EQ(MV_CreateEpubFromDir(book_.c_str(), nullptr), SEDGE_ERR_ARGUMENT);

  WriteBook();
  std::string missing = root_ + "/no/such/folder/out.epub";
  EXPECT_NE(MV_CreateEpubFromDir(book_.c_str(), missing.c_str()), 0);

  // A folder in the output's place cannot be replaced; its temporary file goes.
  std::string taken = root_ + "/taken.epub";
  MVMkdir(taken.c_str());
  EXPECT_EQ(MV_CreateEpubFromDir(book_.c_str(), taken.c_str()), SEDGE_ERR_WRITE);
  EXPECT_EQ(FilesIn(root_), 2u);  // book/ and taken.epub/
  rmdir(taken.c_str());

  // An old book stays as it was when the new one cannot be written.
  std::ofstream(epub) << "old book";
  Write("OEBPS/locked.txt", "x");
  chmod((book_ + "/OEBPS/locked.txt").c_str(), 0);
  EXPECT_EQ(PackAsUser(epub), SEDGE_ERR_ADD);
  EXPECT_EQ(ReadFile(epub), "old book");
  EXPECT_EQ(FilesIn(root_), 2u);  // book/ and out.epub, no temporary file
  chmod((book_ + "/OEBPS/locked.txt").c_str(), 0644);
  EXPECT_EQ(PackAsUser(epub), 0);
  EXPECT_EQ(Entries(epub).size(), 5u);
  std::ofstream(epub) << "old book";

  // A subfolder that cannot be listed makes no book either.
  MVMkdir((book_ + "/OEBPS/shut").c_str());
  chmod((book_ + "/OEBPS/shut").c_str(), 0);
  EXPECT_EQ(PackAsUser(epub), SEDGE_ERR_READ_DIR);
  EXPECT_EQ(ReadFile(epub), "old book");
  chmod((book_ + "/OEBPS/shut").c_str(), 0755);
  rmdir((book_ + "/OEBPS/shut").c_str());

  // A container that cannot be written whole (as on a full disk) leaves the old book.
  std::string big;
  for (int i = 0; big.size() < 3000000; ++i) big += std::to_string(i * 2654435761u) + "\n";
  Write("OEBPS/big.txt", big);
  {
    FileSizeLimit limit(200000);
    EXPECT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), SEDGE_ERR_WRITE);
  }
  EXPECT_EQ(ReadFile(epub), "old book");
  EXPECT_EQ(FilesIn(root_), 2u);
}

TEST_F(SedgeTest, ABookWrittenOverAnOldOneKeepsTheOldOnesModeAndNoTemporaryFile) {
  WriteBook();
  std::string epub = root_ + "/out.epub";
  std::ofstream(epub) << "old book";
  chmod(epub.c_str(), 0640);
  ASSERT_EQ(MV_CreateEpubFromDir(book_.c_str(), epub.c_str()), 0);
  struct stat st;
  ASSERT_EQ(stat(epub.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(epub).size(), 4u);
  EXPECT_EQ(FilesIn(root_), 2u);  // book/ and out.epub
}

TEST_F(SedgeTest, CodesStayClearOfTheServiceCodes) {
  for (int code : {SEDGE_ERR_ARGUMENT, SEDGE_ERR_NO_MIMETYPE, SEDGE_ERR_READ_DIR, SEDGE_ERR_CREATE,
                   SEDGE_ERR_ADD, SEDGE_ERR_WRITE}) {
    EXPECT_FALSE(code == 0 || code == -1 || code == -2 || (code >= 401 && code <= 417)) << code;
  }
}

}  // namespace
