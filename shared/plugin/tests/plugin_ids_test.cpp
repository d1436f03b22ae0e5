// Identifier words and command identifiers of the plug-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/plugin/plugin_base.h"

namespace {

// Each row traces one index, e.g. 65 keeps 65 & 63 = 1 and gives 0x4100, and 0xFFFFFFFF keeps 63
// and gives 0x7F00; the reverse mapping must return the same low six bits.
TEST(PluginIds, WordKeepsTheLowSixBitsOfTheIndex) {
  struct Row {
    unsigned index;
    unsigned word;
  };
  for (const Row& row :
       {Row{0, 0x4000}, Row{3, 0x4300}, Row{63, 0x7F00}, Row{65, 0x4100}, Row{0xFFFFFFFFu, 0x7F00}}) {
    EXPECT_EQ(PluginIdWord(row.index), row.word) << row.index;
    EXPECT_EQ(PluginIndexOfWord(row.word), static_cast<int>(row.index & 63)) << row.index;
  }
  // The command number goes into the low byte of the word: 0x4300 plus 2 gives 0x4302.
  EXPECT_EQ(PluginCommandId(PluginIdWord(3), 2), 0x4302u);
}

TEST(PluginIds, CommandTextIsCutToTheHostBufferAndTerminated) {
  // Forty characters past the host buffer force a cut to PLUGIN_COMMAND_TEXT_SIZE - 1 characters
  // plus the terminator.
  const std::string longText(PLUGIN_COMMAND_TEXT_SIZE + 40, 'x');
  struct Row {
    const char* text;
    std::string expected;
  };
  for (const Row& row : {Row{nullptr, ""}, Row{"Terrain", "Terrain"},
                         Row{longText.c_str(), longText.substr(0, PLUGIN_COMMAND_TEXT_SIZE - 1)}}) {
    // One extra '#' byte past the host's buffer size acts as a sentinel for any write beyond it.
    char out[PLUGIN_COMMAND_TEXT_SIZE + 1];
    std::memset(out, '#', sizeof out);
    Plugin_CopyCommandText(out, row.text);
    EXPECT_EQ(std::string(out), row.expected);
    EXPECT_EQ(out[PLUGIN_COMMAND_TEXT_SIZE], '#');  // nothing past the host's buffer
  }
  // A null destination must return without writing.
  Plugin_CopyCommandText(nullptr, "ignored");
}

}  // namespace
