// The program's own folders that cannot be used, told by name with what will
// not work: the work folder (under a file of its name, a missing documents
// or home folder, a read-only one), the settings file and the output folder.
#include "core/work_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/app_util.h"
#include "core/service_text.h"
#include "temp_home.h"

namespace {

const char kWorkDirTail[] =
    "\" cannot be used: %s. The settings are not saved, the daily log is not written, and conversions that need "
    "the work folder (to EPUB, PDF to Word, MOBI to PDF) fail.";

std::string WorkDirText(const std::string& dir, const char* fault) {
  return "The work folder \"" + dir + std::string(wxString::Format(kWorkDirTail, fault).utf8_str());
}

std::string OutputText(const std::string& dir, const char* fault) {
  return "The output folder \"" + dir + "\" cannot be used: " + fault + ". Choose another output folder before converting.";
}

// The text as the user of the program sees it: as root every folder can be
// written, so a read-only one is judged in a child that is not root.
std::string Describe(const std::string& output, bool asOtherUser = false) {
  auto describe = [&output] {
    return std::string(DescribeUnusableFolders(GetConfigFilePath(), wxString::FromUTF8(output)).utf8_str());
  };
  if (!asOtherUser || geteuid() != 0) return describe();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::string text = setgid(65534) == 0 && setuid(65534) == 0 ? describe() : "no other user";
    ssize_t ignored = write(pipeFds[1], text.data(), text.size());
    (void)ignored;
    _exit(0);
  }
  close(pipeFds[1]);
  std::string text;
  char block[4096];
  ssize_t got;
  while ((got = read(pipeFds[0], block, sizeof block)) > 0) text.append(block, static_cast<size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return text;
}

class WorkFolder : public TempHome {
 protected:
  std::string Home() const { return ToServiceText(home()); }
  std::string Work() const { return Home() + "/Tandrel files/Osprey"; }
  std::string Output() const { return Home() + "/Tandrel/Osprey"; }
};

TEST_F(WorkFolder, UsableFoldersSayNothing) {
  std::ofstream(ToServiceText(GetConfigFilePath())) << "x";
  EXPECT_EQ(Describe(ToServiceText(GetDefaultOutputDir())), "");
  EXPECT_TRUE(IsUsableFolder(home()));
  EXPECT_FALSE(IsUsableFolder(home() + "/missing"));
}

TEST_F(WorkFolder, AFileInPlaceOfTheMakersFolder) {
  std::ofstream(Home() + "/Tandrel files") << "x";
  EXPECT_EQ(Describe(ToServiceText(GetDefaultOutputDir())), WorkDirText(Work(), "it does not exist and cannot be made"));
  EXPECT_EQ(std::string(DescribeUnusableWorkDir().utf8_str()),
            WorkDirText(Work(), "it does not exist and cannot be made"));
}

TEST_F(WorkFolder, AMissingDocumentsOrHomeFolder) {
  // The documents folder is never made: neither folder under it can be.
  std::filesystem::create_directories(Home() + "/.config");
  std::ofstream(Home() + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
  const std::string docs = Home() + "/Documents";
  EXPECT_EQ(Describe(ToServiceText(GetDefaultOutputDir())),
            WorkDirText(docs + "/Tandrel files/Osprey", "it does not exist and cannot be made") + "\n\n" +
                OutputText(docs + "/Tandrel/Osprey", "it does not exist and cannot be made"));
  const std::string gone = Home() + "/gone";
  setenv("HOME", gone.c_str(), 1);
  EXPECT_EQ(Describe(ToServiceText(GetDefaultOutputDir())),
            WorkDirText(gone + "/Tandrel files/Osprey", "it does not exist and cannot be made") + "\n\n" +
                OutputText(gone + "/Tandrel/Osprey", "it does not exist and cannot be made"));
}

TEST_F(WorkFolder, ASettingsFileThatIsAFolder) {
  std::filesystem::create_directories(ToServiceText(GetConfigFilePath()));
  EXPECT_EQ(Describe(ToServiceText(GetDefaultOutputDir())), "The settings file \"" + ToServiceText(GetConfigFilePath()) +
                                    "\" cannot be written: it is not a file. The folders chosen now are not "
                                    "remembered.");
}

TEST_F(WorkFolder, AReadOnlyWorkFolder) {
  namespace fs = std::filesystem;
  GetWorkDir();
  GetDefaultOutputDir();
  std::ofstream(ToServiceText(GetConfigFilePath())) << "x";
  // Open to the other user up to the work folder, which it may not write.
  for (const std::string& dir : {Home(), Home() + "/Tandrel", Output(), Home() + "/Tandrel files"})
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(Work(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // The other user may not write the output folder either.
  const std::string output = geteuid() == 0 ? "\n\n" + OutputText(Output(), "it is read-only") : "";
  EXPECT_EQ(Describe(ToServiceText(GetDefaultOutputDir()), true), WorkDirText(Work(), "it is read-only") + output);
  fs::permissions(Work(), fs::perms::owner_all);
}

TEST_F(WorkFolder, AnOutputFolderThatIsAFile) {
  std::ofstream(ToServiceText(GetConfigFilePath())) << "x";
  std::ofstream(Home() + "/out") << "x";
  EXPECT_EQ(Describe(Home() + "/out"), OutputText(Home() + "/out", "it is not a folder"));
}

// A FAT or exFAT disk takes no name with these characters; the notice of a
// failed row on such a disk names the file's name for them.
TEST(FatNames, ForbiddenCharactersAreFound) {
  for (const char* name : {"a:b.pdf", "what?.pdf", "star*.pdf", "<tag>.pdf", "quote\".pdf", "pipe|.pdf",
                           "back\\slash.pdf", "line\nfeed.pdf"})
    EXPECT_TRUE(HasFatForbiddenCharacter(wxString::FromUTF8(name))) << name;
  for (const char* name : {"plain.pdf", "J\xC3\xBCrgen & Co (2).pdf", "a;b,c=d+e[f].pdf"})
    EXPECT_FALSE(HasFatForbiddenCharacter(wxString::FromUTF8(name))) << name;
}

}  // namespace
