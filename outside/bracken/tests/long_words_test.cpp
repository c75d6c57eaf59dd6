// Break opportunities in long words go into the text, never into a tag.
#include <gtest/gtest.h>

#include <string>

#include "long_words.h"

namespace {

TEST(LongWords, AGreaterThanSignInAnAttributeValueEndsNoTag) {
  const std::string url = "https://example.org/a>bcdefghijklmnopqrstuvwxyz0123456789";
  struct Case {
    std::string tag;
  } cases[] = {
      {"<a href=\"" + url + "\">"},
      {"<a href='" + url + "'>"},
      {"<img alt = \"a>b " + url + "\" src=\"x.png\"/>"},
      {"<span title=\"it's > 1\" class='q\"x'>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(bracken::TagEnd(c.tag + "text", 0), c.tag.size() - 1);
    // The tag comes through as it was; the long word after it gets its breaks.
    std::string page = "<p>" + c.tag + std::string(40, 'w') + "</p>";
    std::string out = bracken::AllowBreaksInLongWords(page);
    EXPECT_EQ(out.compare(0, 3 + c.tag.size(), "<p>" + c.tag), 0) << out;
    EXPECT_NE(out.find(bracken::kZeroWidthSpace, 3 + c.tag.size()), std::string::npos);
  }
  EXPECT_EQ(bracken::TagEnd("<a href=\"never closed>", 0), std::string::npos);
}

}  // namespace
