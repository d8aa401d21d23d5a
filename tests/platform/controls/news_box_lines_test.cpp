#include "platform/controls/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace strovia::controls;

class NewsWindow : public Window {
 public:
  NewsWindow() : Window("fMainForm") {
    RtbNews1.Change = [this] { ++changes; };
  }
  RichTextBox RtbNews1{*this, "RtbNews1"};
  int changes = 0;
};

// What a line on top must give: the line, CR LF and the earlier text, cut to the first `keep`
// UTF-8 characters (never inside a character).
std::string onTop(const std::string& line, const std::string& text, std::size_t keep) {
  const std::string joined = line + "\r\n" + text;
  std::size_t offset = 0;
  for (std::size_t seen = 0; offset < joined.size(); ++offset) {
    if ((static_cast<unsigned char>(joined[offset]) & 0xC0) == 0x80) continue;
    if (seen++ == keep) break;
  }
  return joined.substr(0, offset);
}

// Lines put on top one by one read the same as the text rebuilt for every line, whether the box
// is read after each line, now and then, or only at the end, and a text set in between replaces
// all of it.
TEST(NewsBoxLines, LinesOnTopReadAsTheTextRebuiltForEveryLine) {
  const std::vector<std::string> shapes = {"/home/anna/letter.txt", "", "Grüße aus Köln – 東京",
                                           std::string(150, 'x'), "ü"};
  for (const std::size_t keep : {std::size_t{7}, std::size_t{2000}}) {
    for (const int readEvery : {1, 13, 100000}) {
      SCOPED_TRACE("keep " + std::to_string(keep) + ", read every " + std::to_string(readEvery));
      NewsWindow w;
      std::string expected;
      for (int i = 0; i < 3000; ++i) {
        if (i == 1500) {
          w.RtbNews1.setText("Loading backup list");
          expected = "Loading backup list";
        }
        const std::string line = shapes[static_cast<std::size_t>(i) % shapes.size()] + std::to_string(i);
        w.RtbNews1.putLineOnTop(line, keep);
        expected = onTop(line, expected, keep);
        if (i % readEvery == 0) {
          ASSERT_EQ(w.RtbNews1.Text(), expected) << i;
        }
      }
      EXPECT_EQ(w.RtbNews1.Text(), expected);
      EXPECT_EQ(w.changes, 3001) << "each line and the text set run Change";
    }
  }
}

}  // namespace
