// Run-time assertions: a failed check shows an Abort/Retry/Ignore box with the
// source position and the condition; Ignore can silence its site for the rest
// of the run.
#pragma once

// One per call site, with static lifetime.
class CAssert {
 public:
  bool IsIgnored() const { return m_bIgnore; }

  // Restarts the program-wide assertion text (1024 characters, longer text is
  // cut) with the header, "file(line) : " and "Condition: ...".
  void Format(int line, const char* file, const char* condition);
  // Appends "Info: " + message + "\n" and logs the whole text.
  void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The box. Abort ends the program (-1); Retry gives true; Ignore asks
  // whether to silence this site and gives false.
  bool Show();

  // The text as it is now.
  static const char* Text();
  // A source path as the site reports it: ".\\name.cpp".
  static const char* SourceName(const char* path);

 private:
  bool m_bIgnore = false;
};

#define CASSERT_AT(condition, file, line)                \
  do {                                                   \
    if (!(condition)) {                                  \
      static CAssert cassert_site;                       \
      if (!cassert_site.IsIgnored()) {                   \
        cassert_site.Format((line), (file), #condition); \
        cassert_site.Show();                             \
      }                                                  \
    }                                                    \
  } while (0)

#define CASSERT(condition) CASSERT_AT(condition, CAssert::SourceName(__FILE__), __LINE__)

// With a message after the condition.
#define CASSERT_INFO(condition, ...)                                              \
  do {                                                                            \
    if (!(condition)) {                                                           \
      static CAssert cassert_site;                                                \
      if (!cassert_site.IsIgnored()) {                                            \
        cassert_site.Format(__LINE__, CAssert::SourceName(__FILE__), #condition); \
        cassert_site.Info(__VA_ARGS__);                                           \
        cassert_site.Show();                                                      \
      }                                                                           \
    }                                                                             \
  } while (0)
