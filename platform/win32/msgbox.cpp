/*
 * Answers message boxes without a person. MessageBoxA echoes each box to stderr. It takes the
 * front of the preset answer queue, or an unattended answer by button set when the queue is empty,
 * and appends a record of the box with its answer. All of this shares one State, so resetting it
 * clears the records, the queued answers and the pending decline together.
 */
#include "platform/win32/msgbox.h"

#include <cstdio>
#include <deque>

#include "platform/win32/core_internal.h"

namespace {

struct State {
  std::vector<headless::MessageBoxRecord> records;
  std::deque<int> answers;
  bool declineNextQuestion = false;  // after an unattended Ignore
};

State& state() {
  static State* instance = new State();
  return *instance;
}

// The answer of a person who is not there.
int UnattendedAnswer(UINT type) {
  State& s = state();
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE:
      // An Ignore makes the next unattended Yes/No or Yes/No/Cancel answer No, once. A queued
      // answer given in between leaves the flag set.
      s.declineNextQuestion = true;
      return IDIGNORE;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      if (s.declineNextQuestion) {
        s.declineNextQuestion = false;
        return IDNO;
      }
      return IDYES;
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

}  // namespace

namespace win32_core {

void ResetMessageBoxes() { state() = State(); }

}  // namespace win32_core

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  State& s = state();
  const char* shownCaption = caption ? caption : "Error";
  const char* shownText = text ? text : "";
  std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  std::fflush(stderr);
  int answer;
  if (!s.answers.empty()) {
    answer = s.answers.front();
    s.answers.pop_front();
  } else {
    answer = UnattendedAnswer(type);
  }
  s.records.push_back(headless::MessageBoxRecord{owner, shownText, shownCaption, type, answer});
  return answer;
}

namespace headless {

void QueueMessageBoxAnswer(int answer) { state().answers.push_back(answer); }

const std::vector<MessageBoxRecord>& MessageBoxes() { return state().records; }

void ClearMessageBoxes() { state() = State(); }

}  // namespace headless
