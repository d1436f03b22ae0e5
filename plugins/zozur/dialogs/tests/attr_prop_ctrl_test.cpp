// The attribute list of the key attributes window: how an item is drawn,
// which editor a click opens over a row's value, and what leaving the
// editor writes into the row and the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/color_dialog.h"
#include "platform/mfc/dc.h"
#include "platform/win32/input.h"
#include "plugins/zozur/dialogs/tests/key_attributes_fixture.h"

namespace testing_zozur {
namespace {

using Names = std::vector<std::string>;

class AttrPropCtrlTest : public KeyAttributesTest {
 protected:
  // The drawing calls of item `index` in a 200 x 20 rectangle at y 40.
  std::vector<std::string> DrawnItem(int index, bool selected) {
    Zozur::CAttrPropCtrl& list = dialog->GetList();
    CClientDC dc(&list);
    DRAWITEMSTRUCT item = {};
    item.itemID = static_cast<UINT>(index);
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hwndItem = list.GetSafeHwnd();
    item.hDC = dc.GetSafeHdc();
    item.rcItem = {0, 40, 200, 60};
    headless::BeginDcCapture();
    list.DrawItem(&item);
    return headless::EndDcCapture();
  }
  int IndexOf(const char* name) {
    const Names names = Listed();
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  }
  Zozur::CAttrPropCtrl& List() { return dialog->GetList(); }
  // A click on the listed row: its editor opens.
  void ClickRow(const char* name) {
    const int index = IndexOf(name);
    ASSERT_GE(index, 0) << name;
    const CRect item = List().ItemRect(index);
    driver.Click(&List(), item.left + 5, item.top + 5);
  }
  // The user leaves the open editor for the list.
  void Leave() { driver.SetFocus(&List()); }
  static std::string Where(CWnd& window) {
    RECT r;
    GetWindowRect(window.GetSafeHwnd(), &r);
    POINT corner = {r.left, r.top};
    ScreenToClient(window.GetParent()->GetSafeHwnd(), &corner);
    return std::to_string(corner.x) + "," + std::to_string(corner.y) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
  }
  std::vector<std::string> ComboTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < List().Combo().GetCount(); ++i) texts.push_back(List().Combo().GetLBText(i));
    return texts;
  }
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(AttrPropCtrlTest, AnItemIsItsNameOnTheLeftAndItsValueOnTheRight) {
  CFilmTrack* light = film->CreateGLLightTrack();
  ASSERT_TRUE(film->AddTrack(light));
  CFilmKey* colour = Open(Put(light, FILMKEY_COLOR, 1.0f));
  colour->colour = Vector3{1.0f, 0.5f, 2.0f};
  dialog->SetKey(nullptr, true);
  struct Expected {
    bool selected;
    std::vector<std::string> has;
  } colourCases[] = {
      {false,
       {"SelectObject(pen 0,1,#000000)", "SelectObject(brush #F0F0F0)", "Rectangle(0,40,100,60)",
        "SelectObject(pen 0,1,#FF0000)", "Rectangle(101,40,200,60)", "SetBkMode(TRANSPARENT)", "TextOut(2,42,\"Color\")",
        "FillSolidRect(101,40,200,60,#FE7FFF)"}},
      {true,
       {"SelectObject(brush #C0C0C0)", "Rectangle(0,40,100,60)", "SelectObject(stock null brush)",
        "Rectangle(101,40,200,60)", "FillSolidRect(101,40,200,60,#FE7FFF)"}},
  };
  for (const Expected& e : colourCases) {
    const std::vector<std::string> lines = DrawnItem(0, e.selected);
    for (const std::string& line : e.has) EXPECT_TRUE(Has(lines, line)) << line << (e.selected ? " selected" : "");
  }

  // Other rows draw their text; enumerations their method name.
  Open(Put(actorTrack, FILMKEY_POSITION, 1.0f));
  EXPECT_TRUE(Has(DrawnItem(0, false), "TextOut(103,42,\"0.00000\")"));
  EXPECT_TRUE(Has(DrawnItem(IndexOf("In type"), false), "TextOut(103,42,\"Smooth\")"));
  // No row, nothing drawn.
  EXPECT_TRUE(DrawnItem(40, false).empty());
}

TEST_F(AttrPropCtrlTest, AClickOpensTheEditorOfTheRowsValueType) {
  ASSERT_EQ(List().Edit().GetLimitText(), 256u);
  CFilmTrack* light = film->CreateGLLightTrack();
  ASSERT_TRUE(film->AddTrack(light));
  enum Editor { kNone, kEdit, kCombo };
  struct Case {
    CFilmTrack* track;
    int kind;
    const char* row;
    Editor editor;
    bool button;
    std::vector<std::string> choices;
    const char* text;
  } cases[] = {
      {actorTrack, FILMKEY_POSITION, "Pos Y", kEdit, false, {}, "0.00000"},
      {actorTrack, FILMKEY_POSITION, "In type", kCombo, false,
       {"Smooth", "Linear", "Slowdown", "Speedup", "User", "Inverse"}, "Smooth"},
      {actorTrack, FILMKEY_SOUND, "Looped", kCombo, false, {"false", "true"}, "false"},
      {actorTrack, FILMKEY_SOUND, "Wav file path", kEdit, true, {}, ""},
      {light, FILMKEY_COLOR, "Color", kNone, true, {}, nullptr},
      {level, FILMKEY_FX_TRACE, "Object ID", kEdit, false, {}, "-1"},
  };
  float time = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Open(Put(c.track, c.kind, time += 1.0f));
    ClickRow(c.row);
    const int index = IndexOf(c.row);
    EXPECT_EQ(List().ActiveRow(), index);
    CRect item = List().ItemRect(index);
    item.DeflateRect(1, 1);
    const int valueLeft = (item.left + item.right) / 2 + 3;
    const int valueRight = c.button ? item.right - 31 : item.right;
    CWnd* expected = c.editor == kEdit ? static_cast<CWnd*>(&List().Edit())
                     : c.editor == kCombo ? static_cast<CWnd*>(&List().Combo()) : nullptr;
    EXPECT_EQ(List().CurrentEditor(), expected);
    EXPECT_EQ(List().Button().IsWindowVisible() != FALSE, c.button);
    if (c.button) {
      EXPECT_EQ(Where(List().Button()), std::to_string(item.right - 30) + "," + std::to_string(item.top) + " 30x" +
                                            std::to_string(item.Height()));
    }
    if (!expected) continue;
    EXPECT_TRUE(expected->IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), expected);
    const int extra = c.editor == kCombo ? (c.choices.size() == 2 ? 100 : 200) : 0;
    EXPECT_EQ(Where(*expected), std::to_string(valueLeft) + "," + std::to_string(item.top) + " " +
                                    std::to_string(valueRight - valueLeft) + "x" +
                                    std::to_string(item.Height() + extra));
    if (c.editor == kEdit) {
      EXPECT_EQ(List().Edit().GetWindowText(), c.text);
    }
    if (c.editor == kCombo) {
      EXPECT_EQ(ComboTexts(), c.choices);
      EXPECT_EQ(List().Combo().GetLBText(List().Combo().GetCurSel()), c.text);
    }
    // While the editor is open the selected item shows no value.
    std::vector<std::string> lines = DrawnItem(index, true);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("TextOut(", 0) == 0; }),
              1);
  }
  // A click below the rows leaves none active and no editor.
  driver.Click(&List(), 5, 240);
  EXPECT_EQ(List().ActiveRow(), -1);
  EXPECT_EQ(List().CurrentEditor(), nullptr);
  EXPECT_FALSE(List().Edit().IsWindowVisible());
}

TEST_F(AttrPropCtrlTest, LeavingAnEditorWritesItsValueAndShowsRowsByTheirConditions) {
  CFilmKey* key = Open(Put(actorTrack, FILMKEY_POSITION, 1.0f));
  // Choosing User for the in method lists its control point after the commit.
  ClickRow("In type");
  driver.ChooseComboItem(&List().Combo(), 4);
  ClickRow("Pos X");
  EXPECT_EQ(Listed(), (Names{"Pos X", "Pos Y", "Pos Z", "In type", "In X", "In Y", "In Z", "Out type"}));
  EXPECT_EQ(List().RowAt(List().ActiveRow())->member->GetName(), "Pos X");
  List().Edit().SetSel(0, -1);
  driver.Type("4.25");
  Leave();
  EXPECT_EQ(Text("Pos X", "POSITION"), "4.25000");
  EXPECT_FLOAT_EQ(key->value.x, 0.0f) << "the key takes it with the page";
  dialog->ApplyPage();
  EXPECT_FLOAT_EQ(key->value.x, 4.25f);
  EXPECT_EQ(key->inMethod, 4);

  // A bool row: "true" chosen and the list left.
  CFilmKey* sound = Open(Put(actorTrack, FILMKEY_SOUND, 3.0f));
  ClickRow("Looped");
  driver.ChooseComboItem(&List().Combo(), 1);
  Leave();
  EXPECT_EQ(Text("Looped", "SOUND DATA"), "true");
  driver.KeyDown(VK_RETURN);
  driver.Pump();
  EXPECT_EQ(sound->looped, 1);
  EXPECT_FALSE(dialog->IsWindowVisible());

  // Typing stops at 256 characters.
  Open(Put(actorTrack, FILMKEY_SPEECH, 6.0f));
  ClickRow("Text");
  driver.Type(std::string(300, 'a'));
  Leave();
  EXPECT_EQ(std::string(Row("Text", "SPEECH")->GetValue().GetString()), std::string(256, 'a'));
  EXPECT_EQ(List().Edit().GetWindowText().size(), 256u);
}

TEST_F(AttrPropCtrlTest, AChangedObjectIdWritesThePageAndBuildsItAgain) {
  CFilmKey* key = Open(Put(level, FILMKEY_FX_PARTICLE, 1.0f));
  key->linkObjectId = 17;
  dialog->SetKey(nullptr, true);
  struct Case {
    const char* typed;
    bool rebuilt;
    int stored;
  } cases[] = {{"17", false, 17}, {"18", true, 18}, {"-1", true, -1}};
  for (const Case& c : cases) {
    CMember* before = Row("FX name", "BASE DATA");
    key->linkObjectId = 17;
    ClickRow("Object ID");
    List().Edit().SetSel(0, -1);
    driver.Type(c.typed);
    Leave();
    EXPECT_EQ(Row("FX name", "BASE DATA") != before, c.rebuilt) << c.typed;
    EXPECT_EQ(key->linkObjectId, c.rebuilt ? c.stored : 17) << c.typed;
    dialog->SetKey(nullptr, true);
  }
  EXPECT_EQ(Listed().size(), 12u) << "no object: the element row is hidden";
}

TEST_F(AttrPropCtrlTest, TheWheelStepsANumberAndWritesTheKeyAtOnce) {
  CFilmKey* key = Open(Put(actorTrack, FILMKEY_POSITION, 1.0f));
  key->value.y = 2.5f;
  dialog->SetKey(nullptr, true);
  ClickRow("Pos Y");
  struct Step {
    int delta;
    const char* text;
    float value;
  } steps[] = {{120, "3.500", 3.5f}, {1, "4.500", 4.5f}, {240, "5.500", 5.5f}, {0, "4.500", 4.5f}, {-120, "3.500", 3.5f}};
  for (const Step& s : steps) {
    ASSERT_TRUE(headless::InjectMouse(WM_MOUSEWHEEL, 10, 10, s.delta));
    driver.Pump();
    EXPECT_EQ(List().Edit().GetWindowText(), s.text) << s.delta;
    EXPECT_FLOAT_EQ(key->value.y, s.value) << s.delta;
  }
  // A row with a button ignores the wheel.
  CFilmKey* speech = Open(Put(actorTrack, FILMKEY_SPEECH, 4.0f));
  ClickRow("Speech");
  List().Edit().SetWindowText("2");
  ASSERT_TRUE(headless::InjectMouse(WM_MOUSEWHEEL, 10, 10, 120));
  driver.Pump();
  EXPECT_EQ(List().Edit().GetWindowText(), "2");
  EXPECT_EQ(speech->soundFile, "");
}

TEST_F(AttrPropCtrlTest, AButtonsAnswerGoesToTheEditorOrStraightIntoAColour) {
  CFilmTrack* light = film->CreateGLLightTrack();
  ASSERT_TRUE(film->AddTrack(light));
  CFilmKey* colour = Open(Put(light, FILMKEY_COLOR, 1.0f));
  ClickRow("Color");
  headless::QueueColorDialogAnswer(true, RGB(255, 128, 0));
  driver.Click(&List().Button(), 5, 5);
  float rgb[3];
  Row("Color", "COLOR")->GetValue().GetVector(rgb);
  EXPECT_FLOAT_EQ(rgb[0], 1.0f);
  EXPECT_NEAR(rgb[1], 0.502f, 1e-6f);
  EXPECT_FLOAT_EQ(rgb[2], 0.0f);
  dialog->ApplyPage();
  EXPECT_NEAR(colour->colour.y, 0.502f, 1e-6f);

  // An editor takes the answer and keeps the focus; the row gets it when
  // the editor is left.
  actor->animations = {"walk"};
  Open(Put(actorTrack, FILMKEY_ANIMATION, 3.0f));
  ClickRow("Animation sequence");
  host->chooseAnswers.push_back(std::string("walk"));
  driver.Click(&List().Button(), 5, 5);
  EXPECT_EQ(List().Edit().GetWindowText(), "walk");
  EXPECT_EQ(CWnd::GetFocus(), &List().Edit());
  EXPECT_TRUE(List().Button().IsWindowVisible());
  EXPECT_EQ(Text("Animation sequence", "ANIMATION DATA"), "");
  Leave();
  EXPECT_EQ(Text("Animation sequence", "ANIMATION DATA"), "walk");
  EXPECT_EQ(Calls({"IEditorApp::ChooseAnimation"}).size(), 1u);
}

}  // namespace
}  // namespace testing_zozur
