#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/win32/program_folder.h"
#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

namespace {

class ModuleProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::ResetWin32(); }
};

int Answer() { return 42; }

TEST_F(ModuleProcessTest, RegisteredModulesLoadByAnySpellingOfTheirName) {
  EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
  headless::RegisterModule("d3d9.dll", {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&Answer)}});
  HMODULE module = LoadLibraryA("D3D9.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadLibraryA("C:\\Windows\\System32\\d3d9"), module);
  EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 2);
  EXPECT_EQ(GetModuleHandleA("d3d9.dll"), module);
  FARPROC symbol = GetProcAddress(module, "Direct3DCreate9");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(symbol)(), 42);
  EXPECT_EQ(GetProcAddress(module, "direct3dcreate9"), nullptr);  // symbols keep their case
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_NE(GetProcAddress(module, "Direct3DCreate9"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetProcAddress(module, "Direct3DCreate9"), nullptr);
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

TEST_F(ModuleProcessTest, UnregisteringStopsLoadedHandles) {
  headless::RegisterModule("x.dll", {{"f", reinterpret_cast<FARPROC>(&Answer)}});
  HMODULE module = LoadLibraryA("x.dll");
  EXPECT_TRUE(headless::UnregisterModule("X.DLL"));
  EXPECT_EQ(GetProcAddress(module, "f"), nullptr);
  EXPECT_EQ(LoadLibraryA("x.dll"), nullptr);
  EXPECT_FALSE(headless::UnregisterModule("x.dll"));
}

TEST_F(ModuleProcessTest, PrioritiesAreRecordedAndAnswered) {
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS));
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x1234));
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 7));
  EXPECT_FALSE(SetPriorityClass(GetCurrentThread(), IDLE_PRIORITY_CLASS));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(REALTIME_PRIORITY_CLASS));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
  const auto& calls = headless::PriorityCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, headless::PriorityCall::ProcessClass);
  EXPECT_EQ(calls[1].value, THREAD_PRIORITY_TIME_CRITICAL);
}

TEST_F(ModuleProcessTest, FatalExitEndsWith255AfterTheHook) {
  EXPECT_EXIT(
      {
        headless::SetExitHook([](int code) { std::fprintf(stderr, "hook %d\n", code); });
        std::printf("buffered");
        FatalExit(-1);
      },
      testing::ExitedWithCode(255), "hook -1");
  EXPECT_EXIT(ExitProcess(3), testing::ExitedWithCode(3), "");
}

TEST_F(ModuleProcessTest, AThrowingExitHookKeepsTheTestRunning) {
  struct Exited {
    int code;
  };
  headless::SetExitHook([](int code) { throw Exited{code}; });
  try {
    ExitProcess(0xFFFFFFFFu);
    FAIL() << "ExitProcess returned";
  } catch (const Exited& e) {
    EXPECT_EQ(e.code, -1);
  }
}

}  // namespace

namespace {

TEST_F(ModuleProcessTest, ModuleFileNames) {
  char link[4096];
  const ssize_t length = readlink("/proc/self/exe", link, sizeof link - 1);
  ASSERT_GT(length, 0);
  const std::string program(link, static_cast<size_t>(length));

  char buffer[4096];
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), program.size());
  EXPECT_EQ(buffer, program);
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, sizeof buffer), program.size());
  // Cut: the size comes back and the text is terminated inside the buffer.
  char small[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small), program.substr(0, 4));

  headless::RegisterModule("Helper.DLL", {});
  HMODULE helper = LoadLibraryA("helper");
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(GetModuleFileNameA(helper, buffer, sizeof buffer), 10u);
  EXPECT_STREQ(buffer, "helper.dll");
  FreeLibrary(helper);
  EXPECT_EQ(GetModuleFileNameA(helper, buffer, sizeof buffer), 0u);  // no longer loaded

  // A program folder set: the program's own file name inside it, until a reset.
  const std::string name = program.substr(program.find_last_of('/') + 1);
  for (const char* folder : {"/opt/editor", "/opt/editor/"}) {
    headless::SetProgramFolder(folder);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 12 + name.size());
    EXPECT_EQ(buffer, "/opt/editor/" + name);
  }
  EXPECT_EQ(headless::ProgramFolder(), "/opt/editor/");
  headless::ResetWin32();
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), program.size());
  EXPECT_EQ(buffer, program);
}

}  // namespace
