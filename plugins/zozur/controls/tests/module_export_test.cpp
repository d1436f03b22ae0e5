// What Zozur.so shows of the window base, and the plug-in object's clock
// behind the controls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plugins/zozur/controls/adv_wnd.h"
#include "plugins/zozur/controls/film_clock.h"
#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/controls/tests/controls_fixture.h"

namespace controls_test {
namespace {

using ModuleExportTest = ControlsTest;

// Runs nm on the module and keeps the name from each line of the form "address type name". For
// example, "0000000000001234 T InitializeMe" has its first blank at 16, so the name starts at 19.
// If the pipe cannot open, the list comes back empty. A non-zero status from nm fails the test.
std::vector<std::string> DefinedDynamicSymbols(const char* path) {
  const std::string command = std::string("nm -DC --defined-only '") + path + "'";
  std::vector<std::string> symbols;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    // A line holding only a newline becomes empty here, because npos + 1 wraps to 0.
    text.erase(text.find_last_not_of("\r\n") + 1);
    // "<address> <type> <name>"; demangled names hold blanks.
    const size_t type = text.find(' ');
    // Lines too short to hold a name after the type letter are skipped.
    if (type != std::string::npos && type + 3 <= text.size()) symbols.push_back(text.substr(type + 3));
  }
  EXPECT_EQ(pclose(pipe), 0);
  return symbols;
}

// Every exported name must be InitializeMe or belong to CadvWnd. The second loop then checks that
// each of the listed CadvWnd members is present.
TEST_F(ModuleExportTest, TheModuleExportsInitializeMeAndTheWindowBaseOnly) {
  const std::vector<std::string> symbols = DefinedDynamicSymbols(ZOZUR_PLUGIN);
  for (const std::string& symbol : symbols) {
    const bool allowed = symbol == "InitializeMe" || symbol.compare(0, 9, "CadvWnd::") == 0 ||
                         symbol == "vtable for CadvWnd" || symbol == "typeinfo for CadvWnd" ||
                         symbol == "typeinfo name for CadvWnd";
    EXPECT_TRUE(allowed) << symbol;
  }
  for (const char* expected :
       {"InitializeMe", "vtable for CadvWnd", "typeinfo for CadvWnd", "typeinfo name for CadvWnd",
        "CadvWnd::classCadvWnd", "CadvWnd::CadvWnd()", "CadvWnd::~CadvWnd()", "CadvWnd::CreateObject()",
        "CadvWnd::GetRuntimeClass() const", "CadvWnd::GetThisMessageMap()", "CadvWnd::GetMessageMap() const",
        "CadvWnd::Create(char const*, char const*, unsigned int, RECT const&, CWnd*, unsigned int)",
        "CadvWnd::CreateChildren()", "CadvWnd::InternalRedrawFG(CDC*, CRect)",
        "CadvWnd::InternalRedrawBG(CDC*, CRect)", "CadvWnd::SetFlickerFree(int)", "CadvWnd::IsFlickerFree() const",
        "CadvWnd::SetContentsChanged(int)", "CadvWnd::IsContentsChanged() const",
        "CadvWnd::SetBackgroundMode(unsigned int, int)", "CadvWnd::GetBackgroundMode() const",
        "CadvWnd::GetBackgroundColor() const", "CadvWnd::ReCreateBitmap()",
        "CadvWnd::SubclassDlgItem(unsigned int, CWnd*)", "CadvWnd::RegisterClassA()",
        "CadvWnd::DummyWndProc(HWND__*, unsigned int, unsigned long, long)", "CadvWnd::OnPaint()",
        "CadvWnd::OnSize(unsigned int, int, int)", "CadvWnd::OnWinIniChange(char const*)",
        "CadvWnd::OnPaletteChanged(CWnd*)"})
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), expected), symbols.end()) << expected;
}

TEST_F(ModuleExportTest, TheExportedRuntimeClassMakesAWorkingWindow) {
  void* module = dlopen(ZOZUR_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  // The mangled name is the one nm lists, demangled, as "CadvWnd::classCadvWnd". RTLD_LOCAL keeps
  // the module's symbols out of the global lookup, so the object can only be reached through this
  // runtime class.
  const auto* runtime = static_cast<const CRuntimeClass*>(dlsym(module, "_ZN7CadvWnd12classCadvWndE"));
  ASSERT_NE(runtime, nullptr);
  EXPECT_STREQ(runtime->m_lpszClassName, "CadvWnd");
  CObject* object = runtime->CreateObject();
  auto* window = dynamic_cast<CWnd*>(object);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Create(nullptr, "made", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 10), nullptr, 0));
  // With a colour of 0x123456 and background mode 2, the module's paint fills the whole 40 × 10
  // client area with that colour.
  static_cast<CadvWnd*>(window)->SetBackgroundMode(0x123456, 2);
  window->Invalidate(TRUE);  // the paint runs the module's code through the window's own tables
  const std::vector<std::string> lines = driver.Paint(window);
  EXPECT_EQ(Only(lines, {"FillRect"}), std::vector<std::string>{"FillRect(0,0,40,10,brush #123456)"});
  // Deleting the object destroys its window, which the attached count of 0 confirms. The delete
  // must come before dlclose, because the destructor and vtable live in the module.
  delete object;
  EXPECT_EQ(headless::AttachedWindowCount(), 0);
  dlclose(module);
}

TEST_F(ModuleExportTest, WithoutAStandInTheControlsReadThePluginObject) {
  // Clearing the test double makes the controls fall back to the plug-in object's clock.
  Zozur::SetFilmClock(nullptr);
  Zozur::IPluginImpl& plugin = Zozur::Plugin();
  // The frame rate is saved and put back because the plug-in object outlives this test. At 25 fps,
  // 2.5 s gives 12 frames.
  const int saved = plugin.GetFrameRate();
  plugin.SetFrameRate(25);
  char text[kFilmTimeTextSize] = "";
  FormatFilmTime(2.5f, text, sizeof text);
  EXPECT_STREQ(text, "0:0:2:12F");
  EXPECT_EQ(Zozur::FilmClock().CameraNameAt(1.0f), "");  // no current film
  plugin.SetFrameRate(saved);
}

}  // namespace
}  // namespace controls_test
