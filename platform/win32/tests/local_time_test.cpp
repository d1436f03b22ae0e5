#include <gtest/gtest.h>

#include <string>

#include "platform/win32/windows.h"

namespace {

SYSTEMTIME Sample(WORD hour, WORD minute) {
  SYSTEMTIME t = {};
  t.wYear = 2006;
  t.wMonth = 10;
  t.wDayOfWeek = 3;
  t.wDay = 11;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = 7;
  return t;
}

std::string Date(const SYSTEMTIME& t, const char* picture) {
  char text[128];
  int n = GetDateFormatA(LOCALE_USER_DEFAULT, 0, &t, picture, text, sizeof text);
  return n ? std::string(text) : "<fail>";
}

std::string Time(const SYSTEMTIME& t, DWORD flags, const char* picture) {
  char text[128];
  int n = GetTimeFormatA(LOCALE_USER_DEFAULT, flags, &t, picture, text, sizeof text);
  return n ? std::string(text) : "<fail>";
}

TEST(LocalTimeTest, DatePictures) {
  SYSTEMTIME t = Sample(14, 32);
  EXPECT_EQ(Date(t, "yyyy'-'MM'-'dd"), "2006-10-11");
  EXPECT_EQ(Date(t, "d/M/yy"), "11/10/06");
  EXPECT_EQ(Date(t, "dddd, MMMM d"), "Wednesday, October 11");
  EXPECT_EQ(Date(t, "ddd MMM"), "Wed Oct");
  EXPECT_EQ(Date(t, "'it''s' yyyy"), "it's 2006");
  EXPECT_EQ(Date(t, nullptr), "10/11/2006");
}

TEST(LocalTimeTest, TimePictures) {
  SYSTEMTIME afternoon = Sample(14, 5);
  SYSTEMTIME morning = Sample(9, 5);
  EXPECT_EQ(Time(afternoon, TIME_FORCE24HOURFORMAT, "hhmm"), "1405");
  EXPECT_EQ(Time(afternoon, 0, "hhmm"), "0205");
  EXPECT_EQ(Time(morning, TIME_FORCE24HOURFORMAT, "hhmm"), "0905");
  EXPECT_EQ(Time(afternoon, 0, "HH:mm:ss tt"), "14:05:07 PM");
  EXPECT_EQ(Time(Sample(0, 0), 0, "h t"), "12 A");
  EXPECT_EQ(Time(afternoon, 0, nullptr), "2:05:07 PM");
}

TEST(LocalTimeTest, BufferSizes) {
  SYSTEMTIME t = Sample(14, 32);
  EXPECT_EQ(GetDateFormatA(0, 0, &t, "yyyy", nullptr, 0), 5);
  char small[4];
  EXPECT_EQ(GetDateFormatA(0, 0, &t, "yyyy", small, sizeof small), 0);
  char exact[5];
  EXPECT_EQ(GetDateFormatA(0, 0, &t, "yyyy", exact, sizeof exact), 5);
  EXPECT_STREQ(exact, "2006");
  SYSTEMTIME bad = t;
  bad.wMonth = 13;
  EXPECT_EQ(GetDateFormatA(0, 0, &bad, "MMMM", exact, sizeof exact), 0);
}

TEST(LocalTimeTest, LocalTimeIsPlausible) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2020);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);
  EXPECT_LE(now.wHour, 23);
}

}  // namespace
