// The trims, one table a function: which blanks each one strips and which
// it leaves, at either end, and that bytes of broken UTF-8 stay.
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/text_trim.h"

namespace korva {
namespace {

struct Case {
  std::string in;
  std::string out;
};

const std::string kIdeo = "\xE3\x80\x80";  // U+3000
const std::string kNbsp = "\xC2\xA0";      // U+00A0

void Check(std::string (*trim)(std::string_view), const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(trim(c.in), c.out) << "in: '" << c.in << "'";
}

TEST(TextTrim, AsciiSpaces) {
  Check(TrimAsciiSpaces, {{"", ""},
                          {"   ", ""},
                          {"  工事 名称  ", "工事 名称"},
                          {"\tB10\t", "\tB10\t"},
                          {kIdeo + "B10" + kIdeo, kIdeo + "B10" + kIdeo},
                          {" a\r\n", "a\r\n"}});
}

TEST(TextTrim, SpacesAndTabs) {
  Check(TrimSpacesAndTabs, {{"", ""},
                            {" \t ", ""},
                            {"\t Data = site.mdb \t", "Data = site.mdb"},
                            {"\ra\n", "\ra\n"},
                            {kIdeo + "a" + kIdeo, kIdeo + "a" + kIdeo}});
}

TEST(TextTrim, TrailingSpacesAndTabs) {
  Check(TrimTrailingSpacesAndTabs, {{"", ""},
                                    {" \t", ""},
                                    {"  躯体 \t ", "  躯体"},
                                    {"型枠\n", "型枠\n"},
                                    {"型枠" + kIdeo, "型枠" + kIdeo}});
}

TEST(TextTrim, BlanksAndIdeographicSpace) {
  Check(TrimBlanksAndIdeographicSpace, {{"", ""},
                                        {kIdeo + " \t\r\n" + kIdeo, ""},
                                        {kIdeo + "3階 " + kIdeo + "\r\n", "3階"},
                                        {" 3" + kIdeo + "階 ", "3" + kIdeo + "階"},
                                        {"\v3階\f", "\v3階\f"},
                                        {kNbsp + "3階" + kNbsp, kNbsp + "3階" + kNbsp},
                                        // a lone first byte of U+3000 is not a blank
                                        {"\xE3\x80", "\xE3\x80"}});
}

TEST(TextTrim, UnicodeSpaces) {
  Check(TrimUnicodeSpaces, {{"", ""},
                            {kIdeo + kNbsp + " \t\v\f\r\n", ""},
                            {kIdeo + "山田 太郎" + kIdeo, "山田 太郎"},
                            {"\xE2\x80\x83"
                             "a"
                             "\xE2\x80\xA8",
                             "a"},  // U+2003, U+2028
                            {"\xE2\x80\x8B"
                             "a",
                             "\xE2\x80\x8B"
                             "a"},  // U+200B: no space
                            {"\xFF a \xFF", "\xFF a \xFF"}});
}

// The set the screens' text boxes strip: every code point of the basic
// plane is stripped exactly when Qt's own trim strips it.
TEST(TextTrim, UnicodeSpacesStripWhatQtStrips) {
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const QString one = QString::fromUcs4(&cp, 1);
    const std::string text = "x" + one.toStdString();
    const bool qtStrips = (one + QStringLiteral("x")).trimmed().size() == 1;
    EXPECT_EQ(TrimUnicodeSpaces(text) == "x", qtStrips)
        << "U+" << std::hex << static_cast<uint32_t>(cp);
    EXPECT_EQ(TrimUnicodeSpaces(one.toStdString() + "x") == "x", qtStrips)
        << "U+" << std::hex << static_cast<uint32_t>(cp);
  }
}

}  // namespace
}  // namespace korva
