// The order of a folder scan: names as a folder view lists them, numbers by
// their value, whatever order the disk returns the files in.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/domain_product.h"
#include "jobs/add_files.h"
#include "test_folder.h"

namespace {

struct OrderCase {
  const char* first;
  const char* second;
};

// Each pair in the order a folder view lists it.
const OrderCase kOrdered[] = {
    {"part-2.docx", "part-10.docx"},
    {"part-9", "part-10"},
    {"a", "B"},
    {"B", "c"},
    {"chapter 2 draft", "chapter 10"},
    {"x1y2", "x1y10"},
    {"v1.2", "v1.10"},
    {"part-1", "part-1a"},
    {"part", "part-1"},
    {"a007", "a8"},
    {"99999999999999999999", "100000000000000000000"},
    {"a01", "a1"},  // same number: the exact text decides, so the order is one
    {"A", "a"},
    {"-1", "1"},
};

TEST(CompareNaturally, ListsNamesAsAFolderViewDoes) {
  for (const OrderCase& c : kOrdered) {
    const wxString first = wxString::FromUTF8(c.first);
    const wxString second = wxString::FromUTF8(c.second);
    EXPECT_LT(CompareNaturally(first, second), 0) << c.first << " before " << c.second;
    EXPECT_GT(CompareNaturally(second, first), 0) << c.second << " after " << c.first;
    EXPECT_EQ(0, CompareNaturally(first, first)) << c.first;
  }
}

// A fresh folder whose files are made in the order given; a scan of its
// ".docx" files.
std::vector<std::string> ScanFilesMadeInOrder(const std::vector<std::string>& made) {
  TempFolder folder;
  for (const std::string& name : made) std::ofstream(folder / name) << "x";
  wxArrayString wildcards;
  wildcards.Add("*.docx");
  wxString list;
  const int count = CollectFolderFiles(wildcards, wxString::FromUTF8(folder.path()), list);
  std::vector<std::string> names;
  for (const wxString& path : wxSplit(list, '|', '\0'))
    if (!path.empty()) names.push_back(std::string(path.AfterLast('/').utf8_str()));
  EXPECT_EQ(static_cast<int>(names.size()), count);
  return names;
}

TEST(FolderScanOrder, ListsPartsInNumberOrderWhateverOrderTheyWereMadeIn) {
  const std::vector<std::string> expected = {"merge-part-1.docx", "merge-part-2.docx", "merge-part-10.docx"};
  // Every order of making them, so the disk's own order (by creation, by
  // hash, reversed) cannot happen to match.
  std::vector<std::string> made = expected;
  std::sort(made.begin(), made.end());
  do {
    std::string madeText;
    for (const std::string& name : made) madeText += name + " ";
    EXPECT_EQ(expected, ScanFilesMadeInOrder(made)) << "made as " << madeText;
  } while (std::next_permutation(made.begin(), made.end()));
}

struct MixedTypesCase {
  const char* kind;
  wxArrayString (*wildcards)();
  std::vector<std::string> made;
  std::vector<std::string> listed;
};

// A kind of two file types: one name order over both, not one type's files
// before the other's.
TEST(FolderScanOrder, ListsEveryTypeOfAKindInOneNameOrder) {
  const MixedTypesCase cases[] = {
      {"word", GetWordToEpubWildcards,
       {"part-3.doc", "part-10.docx", "part-1.docx", "part-2.docx", "notes.txt"},
       {"part-1.docx", "part-2.docx", "part-3.doc", "part-10.docx"}},
      {"html", GetHtmlToEpubWildcards,
       {"b-10.html", "b-2.htm", "a-3.html", "b-1.htm", "a-20.htm"},
       {"a-3.html", "a-20.htm", "b-1.htm", "b-2.htm", "b-10.html"}},
      {"mobi", GetMobiToEpubWildcards, {"vol-2.prc", "vol-11.mobi", "vol-1.mobi"}, {"vol-1.mobi", "vol-2.prc", "vol-11.mobi"}},
  };
  for (const MixedTypesCase& c : cases) {
    TempFolder folder;
    for (const std::string& name : c.made) std::ofstream(folder / name) << "x";
    wxString list;
    EXPECT_EQ(static_cast<int>(c.listed.size()), CollectFolderFiles(c.wildcards(), wxString::FromUTF8(folder.path()), list))
        << c.kind;
    std::string expected;
    for (const std::string& name : c.listed) expected += folder.path() + "/" + name + "|";
    EXPECT_EQ(expected, std::string(list.utf8_str())) << c.kind;
  }
}

}  // namespace
