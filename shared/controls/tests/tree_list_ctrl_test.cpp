// The property tree list: rows of members and categories, expanding and
// collapsing, member lists, in-place editing and the "..." button.
#include "shared/controls/tree_list_ctrl.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/file_dialog.h"
#include "testkit/testkit.h"
#include "platform/win32/reset.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"
#include "shared/props/member.h"

namespace {

// Height of one list row in pixels. Click and hover points use row * kRow + 4 so that they land
// inside the wanted row.
const int kRow = LV_ROW_HEIGHT;

// An RGB PNG of the size, as bytes.
std::string PngImage(unsigned width, unsigned height) {
  std::string out;
  // The writer gets no error handlers. Its write callback appends each chunk of encoded bytes to
  // the std::string given as the io pointer, so no file is involved.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  // An 8-bit RGB image without interlacing; every row is width * 3 bytes all set to 0x40.
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(width * 3, 0x40);
  for (unsigned y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}
// Column 0 is 150 pixels wide, so x = 160 falls in the value column.
const int kValueX = 160;  // inside column 1

// Builds an int member with the value, a default taken from defaultValue, type name "int" and the
// given state. An empty category keeps it out of any category row. The caller owns the result,
// usually through Keep.
CMember* IntMember(const char* name, int value, int defaultValue, int state, const char* category = "") {
  auto* member = new CMember(name, MEMBER_INT, &value, category, 0);
  member->SetTypeName("int");
  member->GetDefault().SetFromData(&defaultValue);
  member->SetState(state);
  return member;
}

class TreeListTest : public testkit::DataDirTest {
 protected:
  // The class registry is installed before any row exists, so sub-object members can look their
  // classes up. The list is 300 x 560 inside a 400 x 600 parent, with two 150-pixel columns.
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    headless::ResetWin32();
    Props_SetClassRegistry(&registry);
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_VISIBLE, CRect(0, 0, 400, 600), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 560), &parent, 100));
    list.InsertColumn(0, "name", LVCFMT_LEFT, 150);
    list.InsertColumn(1, "value", LVCFMT_LEFT, 150);
  }
  // Rows are removed before the members they show are deleted. The windows go next and the
  // registry is unset; no attached window may remain.
  void TearDown() override {
    list.DeleteAllItems();
    for (CMember* member : owned) delete member;
    list.DestroyWindow();
    parent.DestroyWindow();
    Props_SetClassRegistry(nullptr);
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
    testkit::DataDirTest::TearDown();
  }
  // Records the member so that TearDown deletes it after the rows are gone.
  CMember* Keep(CMember* member) {
    owned.push_back(member);
    return member;
  }
  // Column-1 text of the member's row, or "(hidden)" when the member has no item or its item has
  // no row (m_listIndex of -1, as for collapsed children).
  std::string Value(const CMember* member) {
    CTreeListItem* item = list.FindItem(member);
    return item && item->m_listIndex >= 0 ? list.GetItemText(item->m_listIndex, 1) : "(hidden)";
  }
  // Image index of the member's row; -1 means no image is set. The member must have a shown row.
  int Image(const CMember* member) {
    LVITEMA data = {};
    data.mask = LVIF_IMAGE;
    data.iItem = list.FindItem(member)->m_listIndex;
    list.GetItem(&data);
    return data.iImage;
  }
  // Adds the selection to the member's row without clearing other rows, so the tests clear first
  // with SetItemState(-1, ...).
  void Select(const CMember* member) { list.SetItemState(list.FindItem(member)->m_listIndex, LVIS_SELECTED, LVIS_SELECTED); }
  // Key presses go to the focused window, so the list takes focus first.
  void Key(int key) {
    list.SetFocus();
    driver.KeyDown(key);
  }
  // A class "Shape" with an int "size" and a class "Box" derived from it.
  void RegisterShapes() {
    // Each class gets one member from a temporary that its unique_ptr frees when the function
    // returns; the definitions themselves are handed to the registry.
    auto* shape = new CClassDefinition;
    shape->SetName("Shape");
    std::unique_ptr<CMember> size(IntMember("size", 4, 4, MEMBER_STATE_OWN));
    shape->AddMember(*size);
    registry.Register(shape);
    auto* box = new CClassDefinition;
    box->SetName("Box");
    box->AddBaseClass("Shape");
    std::unique_ptr<CMember> depth(IntMember("depth", 2, 2, MEMBER_STATE_OWN));
    box->AddMember(*depth);
    registry.Register(box);
  }
  // A sub-object member of type "Shape". A class name sets its value to an object of that class,
  // and nullptr leaves it empty. RefreshStateFlags runs after SetState so that the flags follow
  // the new state.
  CMember* SubObject(const char* name, const char* className) {
    auto* member = new CMember(name, MEMBER_SUBOBJECT, nullptr, "", 0);
    member->SetTypeName("Shape");
    if (className) member->GetValue().SetFromText(className);
    member->SetState(MEMBER_STATE_OWN);
    member->RefreshStateFlags();
    return member;
  }
  // A list member of type "Shape[]" whose elements are named "[0]", "[1]" and so on. The local
  // std::list exists only for SetValue, and Members_Delete frees its elements right after.
  CMember* ListMember(const char* name, int elements) {
    auto* member = new CMember(name, MEMBER_LIST, nullptr, "", 0);
    member->SetTypeName("Shape[]");
    std::list<CMember*> values;
    for (int i = 0; i < elements; ++i) {
      auto* element = new CMember(("[" + std::to_string(i) + "]").c_str(), MEMBER_SUBOBJECT, nullptr, "", 0);
      values.push_back(element);
    }
    member->GetValue().SetValue(reinterpret_cast<uintptr_t>(&values), 0, 0);
    Members_Delete(values);
    member->SetState(MEMBER_STATE_OWN);
    member->RefreshStateFlags();
    return member;
  }
  // Column-0 texts of all rows from top to bottom, which is the row order the tests compare.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int row = 0; row < list.GetItemCount(); ++row) names.push_back(list.GetItemText(row, 0));
    return names;
  }

  // The registry is declared first, so it is destroyed last, after the list and windows; the owned
  // members are deleted earlier, in TearDown.
  CClassRegistry registry;
  CWnd parent;
  CTreeListCtrl list;
  ui::Driver driver;
  std::vector<CMember*> owned;
};

TEST_F(TreeListTest, RowTextsByTypeAndState) {
  // The host's scene resolves object references and engine-enum names; the key {"Blend", 1} is
  // given the name "add".
  editorhost::EditorHost host;
  const int treeId = host.scene().AddSceneObject("Tree", "Obj", editorhost::KIND_OBJECT)->GetId();
  list.SetHost(&host, &host.scene());
  host.scene().enums[{"Blend", 1}] = "add";

  CMember* size = Keep(IntMember("Size", 7, 3, MEMBER_STATE_OWN));
  CMember* byDefault = Keep(IntMember("Width", 7, 3, MEMBER_STATE_DEFAULT));
  CMember* several = Keep(IntMember("Depth", 7, 3, MEMBER_STATE_SEVERAL));
  // An object reference holding the id of the scene object; the "Lost" member below holds an id
  // the scene does not have.
  CMember* ref = Keep(new CMember("Target", MEMBER_OBJECTREF, &treeId, "", 0));
  const int missing = 9999;
  CMember* lost = Keep(new CMember("Lost", MEMBER_OBJECTREF, &missing, "", 0));
  const int known = 1, unknown = 99;
  CMember* blend = Keep(new CMember("Blend", MEMBER_ENGINEENUM, &known, "", 0));
  blend->SetTypeName("Blend");
  CMember* odd = Keep(new CMember("Odd", MEMBER_ENGINEENUM, &unknown, "", 0));
  odd->SetTypeName("Blend");
  CMember* mode = Keep(IntMember("Mode", 1, 0, MEMBER_STATE_OWN));
  // Enum kind 1 with two strings makes the int show as a name, so value 1 reads "on".
  mode->SetEnumKind(1);
  mode->SetEnumCount(2);
  mode->SetEnumString(0, "off");
  mode->SetEnumString(1, "on");
  // Copies keep their value state (a member shown without a parent loses it).
  std::vector<CMember*> shown;
  // AddMember with true returns the member its row shows; the locals are swapped for these so that
  // FindItem finds their rows.
  for (CMember* member : owned) shown.push_back(list.AddMember(member, nullptr, true));
  size = shown[0], byDefault = shown[1], several = shown[2], ref = shown[3], lost = shown[4], blend = shown[5],
  odd = shown[6], mode = shown[7];

  const struct {
    CMember* member;
    std::string value;
  } table[] = {{size, "7"},          {byDefault, "<default:3>"}, {several, "<multiple selected>"},
               {ref, "Tree(" + std::to_string(treeId) + "):Obj"}, {lost, "null"},
               {blend, "add"},       {odd, "unknown"},           {mode, "on"}};
  // Own values print plainly, a default as "<default:N>", several as "<multiple selected>", a
  // reference as "Name(id):Object", a missing reference "null", and an unnamed enum value
  // "unknown".
  for (const auto& c : table) EXPECT_EQ(Value(c.member), c.value) << c.member->GetName();
  // Column 0 joins the name and the type name in angle brackets.
  EXPECT_EQ(list.GetItemText(list.FindItem(size)->m_listIndex, 0), "Size <int>");
  EXPECT_EQ(Image(byDefault), CTreeListCtrl::kImageLeaf);
  EXPECT_EQ(Image(size), -1);  // never expanded: no image

  // Custom drawing: grey for default, light grey for several, both on white.
  const std::vector<std::string> lines = driver.Paint(&list);
  // Finds the first DrawText line containing the text and returns the two paint-log lines just
  // before it, which carry the colours set for that draw; i >= 2 keeps both in range.
  auto colourBefore = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find("DrawText") == 0 && lines[i].find(text) != std::string::npos && i >= 2)
        return lines[i - 2] + " " + lines[i - 1];
    return std::string("(not drawn)");
  };
  EXPECT_NE(colourBefore("<default:3>").find("#969696"), std::string::npos) << colourBefore("<default:3>");
  EXPECT_NE(colourBefore("<default:3>").find("#FFFFFF"), std::string::npos) << colourBefore("<default:3>");
  EXPECT_NE(colourBefore("<multiple selected>").find("#C8C8C8"), std::string::npos);

  // Without a host: "null" and "unknown".
  list.SetHost(nullptr, nullptr);
  // UpdateItem rewrites the two rows so that their text reflects the missing host.
  list.UpdateItem(list.FindItem(ref));
  list.UpdateItem(list.FindItem(blend));
  EXPECT_EQ(Value(ref), "null");
  EXPECT_EQ(Value(blend), "unknown");
  // CheckConsistency returns an empty string when rows and items agree, and otherwise text
  // describing the mismatch.
  EXPECT_EQ(list.CheckConsistency(), "");
}

TEST_F(TreeListTest, ExpandAndCollapseKeepRowsInItemOrder) {
  RegisterShapes();
  CMember* outer = Keep(SubObject("outer", "Box"));
  CMember* plain = Keep(IntMember("plain", 1, 0, MEMBER_STATE_DEFAULT, "Looks"));
  // AddSubMembers builds items for the sub-object's members under its row; no rows appear for them
  // while it is collapsed.
  list.AddMember(outer, nullptr, false);
  list.AddSubMembers(outer);
  list.AddMember(plain, nullptr, false);
  EXPECT_EQ(list.CheckConsistency(), "");
  CTreeListItem* outerItem = list.FindItem(outer);
  // A member with a category is placed under a category item made for it, and that item's row
  // heads the member's row.
  CTreeListItem* category = list.FindItem(plain)->m_parent;
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->m_categoryText, "Looks");

  // The sub-object starts collapsed (its start-collapsed flag); the category
  // holds its member.
  EXPECT_EQ(outerItem->m_expandState, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"outer <Shape>", "Looks", "plain <int>"}));

  // A row without children becomes a leaf (a member shown without a parent
  // takes the own state).
  CTreeListItem* plainItem = list.FindItem(plain);
  // Expand returns 1 when it inserted rows and 0 otherwise. m_expandState is 0 for collapsed, 1
  // for open, 2 for leaf and -1 for a member that cannot open.
  EXPECT_EQ(list.Expand(plainItem), 0);
  EXPECT_EQ(plainItem->m_expandState, 2);

  // Expanding the sub-object inserts its members' rows.
  EXPECT_EQ(list.Expand(outerItem), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"outer <Shape>", "depth <int>", "Looks", "plain <int>"}));
  EXPECT_EQ(list.CheckConsistency(), "");
  EXPECT_EQ(list.Expand(outerItem), 0);  // already open: nothing doubled
  EXPECT_EQ(list.CheckConsistency(), "");
  // A member in the default state (the new sub-object's own) cannot open.
  CTreeListItem* depth = list.FindItem(outer->GetValue().GetObject()->GetMembers().front());
  ASSERT_EQ(depth->m_member->GetValueState(), MEMBER_STATE_DEFAULT);
  EXPECT_EQ(list.Expand(depth), 0);
  EXPECT_EQ(depth->m_expandState, -1);
  EXPECT_EQ(list.GetItemText(depth->m_listIndex, 1), "<default:2>");

  // Left collapses, Right expands the selected category row.
  Select(plain);
  // The selection moves from the member to its category row, so the arrow keys act on the
  // category.
  list.SetItemState(plainItem->m_listIndex, 0, LVIS_SELECTED);
  list.SetItemState(category->m_listIndex, LVIS_SELECTED, LVIS_SELECTED);
  Key(VK_LEFT);
  EXPECT_EQ(Names(), (std::vector<std::string>{"outer <Shape>", "depth <int>", "Looks"}));
  // m_listIndex -1 marks an item that currently has no row.
  EXPECT_EQ(plainItem->m_listIndex, -1);
  EXPECT_EQ(list.CheckConsistency(), "");
  Key(VK_RIGHT);
  EXPECT_EQ(Names().back(), "plain <int>");
  EXPECT_EQ(list.CheckConsistency(), "");

  // Collapse removes the nested rows.
  list.Collapse(outerItem);
  EXPECT_EQ(Names(), (std::vector<std::string>{"outer <Shape>", "Looks", "plain <int>"}));
  EXPECT_EQ(list.CheckConsistency(), "");

  // An empty category turns into a leaf.
  CMember* lonely = Keep(SubObject("lonely", nullptr));
  // A sub-object with no class has no members, so expanding it finds nothing and turns it into a
  // leaf.
  list.AddMember(lonely, nullptr, false);
  CTreeListItem* lonelyItem = list.FindItem(lonely);
  list.Expand(lonelyItem);
  EXPECT_EQ(lonelyItem->m_expandState, 2);
  EXPECT_EQ(list.CheckConsistency(), "");
}

TEST_F(TreeListTest, MemberListInsertAndDeleteRenumber) {
  RegisterShapes();
  CMember* empty = Keep(ListMember("shapes", 0));
  CMember* three = Keep(ListMember("more", 3));
  list.AddMember(empty, nullptr, false);
  list.AddSubMembers(empty);
  list.AddMember(three, nullptr, false);
  list.AddSubMembers(three);

  // The rows run in order on shared state, so the third row starts from the "[0]" the first one
  // added. After each key, the elements are renumbered from "[0]" and every row text matches its
  // element's name.
  const struct {
    CMember* list;
    int selectElement;  // -1: the list row itself
    int key;
    std::vector<std::string> names;  // the element names after
  } table[] = {
      {empty, -1, VK_INSERT, {"[0]"}},
      {three, 1, VK_INSERT, {"[0]", "[1]", "[2]", "[3]"}},
      {empty, -1, VK_INSERT, {"[0]", "[1]"}},
      {empty, 0, VK_DELETE, {"[0]"}},
  };
  for (const auto& c : table) {
    // The element list is read again after the key press, and the names and rows are checked
    // against it as it is then.
    std::list<CMember*>* elements = c.list->GetValue().GetList();
    // Index -1 applies the state to every row, which clears the whole selection.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    if (c.selectElement < 0) {
      Select(c.list);
    } else {
      auto it = elements->begin();
      std::advance(it, c.selectElement);
      Select(*it);
    }
    Key(c.key);
    elements = c.list->GetValue().GetList();
    ASSERT_NE(elements, nullptr);
    std::vector<std::string> names;
    for (CMember* element : *elements) {
      names.push_back(element->GetName());
      EXPECT_EQ(list.GetItemText(list.FindItem(element)->m_listIndex, 0), element->GetName() + " <Shape>");
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(list.CheckConsistency(), "");
  }
}

TEST_F(TreeListTest, SubObjectComboChoosesTheClass) {
  RegisterShapes();
  // A cyclic pair and a class the scene refuses.
  auto* a = new CClassDefinition;
  a->SetName("CycleA");
  a->AddBaseClass("CycleB");
  registry.Register(a);
  auto* b = new CClassDefinition;
  b->SetName("CycleB");
  b->AddBaseClass("CycleA");
  registry.Register(b);
  auto* hidden = new CClassDefinition;
  hidden->SetName("Hidden");
  hidden->AddBaseClass("Shape");
  registry.Register(hidden);
  editorhost::EditorHost host;
  // The scene's name filter rejects "Hidden", so it stays out of the combo even though it derives
  // from Shape.
  host.scene().filterListName = [](const char* name) { return std::string(name) != "Hidden"; };
  list.SetHost(&host, &host.scene());

  CMember* shape = Keep(SubObject("shape", "Shape"));
  list.AddMember(shape, nullptr, false);
  list.AddSubMembers(shape);
  CTreeListItem* item = list.FindItem(shape);
  list.BeginEdit(item);
  CComboBox* combo = list.GetCombo();
  ASSERT_NE(combo, nullptr);
  std::vector<std::string> entries;
  for (int i = 0; i < combo->GetCount(); ++i) entries.push_back(combo->GetLBText(i));
  // " null" comes first, then the member's type and the class derived from it. The cyclic pair,
  // not derived from Shape, is left out, and looking through them still finishes.
  EXPECT_EQ(entries, (std::vector<std::string>{" null", "Shape", "Box"}));
  // Index 1 is the class the member already holds.
  EXPECT_EQ(combo->GetCurSel(), 1);

  // The same class only opens the row.
  driver.ChooseComboItem(combo, 1);
  EXPECT_EQ(item->m_expandState, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"shape <Shape>", "size <int>"}));
  // Another class rebuilds the sub-rows (collapsed, as sub-objects start).
  list.BeginEdit(item);
  driver.ChooseComboItem(combo, 2);
  // The rebuilt object starts collapsed, so Expand is needed to show "depth".
  EXPECT_EQ(item->m_expandState, 0);
  list.Expand(item);
  EXPECT_EQ(Names(), (std::vector<std::string>{"shape <Shape>", "depth <int>"}));
  EXPECT_EQ(shape->GetValue().GetObject()->GetName(), "Box");
  EXPECT_EQ(list.CheckConsistency(), "");
  // " null" removes them and shows "null".
  list.BeginEdit(item);
  driver.ChooseComboItem(combo, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"shape <Shape>"}));
  EXPECT_EQ(Value(shape), "null");
  EXPECT_EQ(list.CheckConsistency(), "");
}

TEST_F(TreeListTest, RowsAddedInBulkKeepTheSelection) {
  // Members in turn across categories: every row goes in between others.
  auto add = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      list.AddMember(Keep(IntMember(("m" + std::to_string(i)).c_str(), i, 0, MEMBER_STATE_OWN,
                                    ("c" + std::to_string(i % 3)).c_str())),
                     nullptr, false);
  };
  add(0, 6);
  // Six members and three category rows make nine rows.
  EXPECT_EQ(list.GetItemCount(), 9);
  const CMember* chosen = owned[4];  // "m4" in "c1"
  // Select it and spend the selecting click.
  driver.Click(&list, kValueX, list.FindItem(chosen)->m_listIndex * kRow + 4);
  ASSERT_EQ(list.GetEditItem(), nullptr);

  add(6, 60);  // many rows at once: the list is rebuilt
  ASSERT_EQ(list.CheckConsistency(), "");
  // Sixty members and three category rows make 63 rows.
  EXPECT_EQ(list.GetItemCount(), 63);
  // Category c0 comes first and keeps its members in the order they were added.
  const std::vector<std::string> expected = {"c0", "m0 <int>", "m3 <int>", "m6 <int>"};
  const std::vector<std::string> names = Names();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4), expected);
  const int row = list.FindItem(chosen)->m_listIndex;
  // After the rebuild, the selection follows the chosen item to its new row.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), row);
  add(60, 61);  // one row: put in its place
  ASSERT_EQ(list.CheckConsistency(), "");
  // Still the same selection: the next click in column 1 edits.
  driver.Click(&list, kValueX, list.FindItem(chosen)->m_listIndex * kRow + 4);
  EXPECT_EQ(list.GetEditItem(), list.FindItem(chosen));
}

TEST_F(TreeListTest, ParentsAddedWithTheirRowsGoInOpen) {
  // Nothing written yet: the sub-object and the categories come out open,
  // with their rows below them, as expanding each would leave them.
  RegisterShapes();
  CMember* outer = Keep(SubObject("outer", "Box"));
  // With the flag cleared, the sub-object is added open rather than collapsed.
  outer->SetSubObjectFlag(false);
  list.AddMember(outer, nullptr, false);
  list.AddSubMembers(outer);
  for (const char* name : {"a", "b", "c"})
    list.AddMember(Keep(IntMember(name, 1, 0, MEMBER_STATE_OWN, name[0] == 'b' ? "c1" : "c0")), nullptr, false);
  // Category c0 gathers "a" and "c" even though "b" was added between them.
  EXPECT_EQ(Names(), (std::vector<std::string>{"outer <Shape>", "depth <int>", "c0", "a <int>", "c <int>", "c1",
                                               "b <int>"}));
  auto image = [&](const CTreeListItem* item) {
    LVITEMA data = {};
    data.mask = LVIF_IMAGE;
    data.iItem = item->m_listIndex;
    list.GetItem(&data);
    return data.iImage;
  };
  // The sub-object item and both category items, all of which must be open and show the expanded
  // image.
  for (const CTreeListItem* item :
       {list.FindItem(outer), list.FindItem(owned[1])->m_parent, list.FindItem(owned[2])->m_parent}) {
    EXPECT_EQ(item->m_expandState, 1);
    EXPECT_EQ(image(item), CTreeListCtrl::kImageExpanded);
  }
  EXPECT_EQ(list.CheckConsistency(), "");
}

TEST_F(TreeListTest, ClicksAndCommits) {
  CMember* size = Keep(IntMember("size", 7, 3, MEMBER_STATE_OWN));
  bool off = false;
  CMember* flag = Keep(new CMember("flag", MEMBER_BOOL, &off, "", 0));
  CMember* mode = Keep(IntMember("mode", 0, 0, MEMBER_STATE_OWN));
  mode->SetEnumKind(1);
  mode->SetEnumCount(3);
  for (int i = 0; i < 3; ++i) mode->SetEnumString(i, "m" + std::to_string(i));
  list.AddMember(size, nullptr, false);
  list.AddMember(flag, nullptr, false);
  list.AddMember(mode, nullptr, false);

  // First click selects only; the second edits.
  driver.Click(&list, kValueX, 0 * kRow + 4);
  EXPECT_EQ(list.GetEditItem(), nullptr);
  driver.Click(&list, kValueX, 0 * kRow + 4);
  ASSERT_EQ(list.GetEditItem(), list.FindItem(size));
  CEditInPlace* edit = list.GetEdit();
  EXPECT_EQ(edit->GetWindowText(), "7");
  // Selecting all the text lets the typed "12" replace "7".
  edit->SetSel(0, -1);
  driver.Type("12");
  driver.SetFocus(&parent);  // focus leaves: the edit commits
  EXPECT_EQ(size->GetValue().GetInt(), 12);
  EXPECT_EQ(size->GetValueState(), MEMBER_STATE_OWN);
  EXPECT_EQ(Value(size), "12");
  EXPECT_EQ(list.GetEditItem(), nullptr);

  // A double click edits at once; the bool combo sets "true".
  driver.DoubleClick(&list, kValueX, 1 * kRow + 4);
  ASSERT_EQ(list.GetEditItem(), list.FindItem(flag));
  // For a bool, combo index 1 is "true".
  driver.ChooseComboItem(list.GetCombo(), 1);
  EXPECT_TRUE(flag->GetValue().GetBool());
  EXPECT_EQ(Value(flag), "true");

  // F2 on the selected enumeration; index 2.
  list.SetItemState(-1, 0, LVIS_SELECTED);
  Select(mode);
  Key(VK_F2);
  ASSERT_EQ(list.GetEditItem(), list.FindItem(mode));
  driver.ChooseComboItem(list.GetCombo(), 2);
  EXPECT_EQ(mode->GetValue().GetInt(), 2);
  EXPECT_EQ(Value(mode), "m2");

  // A click on the image toggles the row (with the state images loaded).
  std::filesystem::create_directories("data/interface");
  // A 48 x 16 strip splits into three 16 x 16 images.
  testkit::WriteFile("data/interface/state.png", PngImage(48, 16));
  ASSERT_TRUE(list.CreateImages());
  EXPECT_EQ(list.GetImages()->GetImageCount(), 3);
  RegisterShapes();
  CMember* shape = Keep(SubObject("shape", "Shape"));
  list.AddMember(shape, nullptr, false);
  list.AddSubMembers(shape);
  CTreeListItem* item = list.FindItem(shape);
  EXPECT_EQ(item->m_expandState, 0);
  // x = 2 lands on the state image at the left edge of column 0.
  driver.Click(&list, 2, item->m_listIndex * kRow + 4);
  EXPECT_EQ(item->m_expandState, 1);
  // Three members plus the shape and its "size" row make five rows.
  EXPECT_EQ(list.GetItemCount(), 5);
  driver.Click(&list, 2, item->m_listIndex * kRow + 4);
  EXPECT_EQ(item->m_expandState, 0);
  EXPECT_EQ(list.CheckConsistency(), "");
  // Delete resets an ordinary member to its default.
  list.SetItemState(-1, 0, LVIS_SELECTED);
  Select(size);
  Key(VK_DELETE);
  EXPECT_EQ(Value(size), "<default:3>");
}

TEST_F(TreeListTest, OpenEditorsNeverWriteIntoRemovedMembers) {
  CMember* size = Keep(IntMember("size", 7, 3, MEMBER_STATE_OWN));
  list.AddMember(size, nullptr, true);  // a copy the control owns
  // GetRowItem(0) is the item of the first row, the control's own copy of "size".
  list.BeginEdit(list.GetRowItem(0));
  ASSERT_NE(list.GetEditItem(), nullptr);
  list.DeleteAllItems();
  driver.SetFocus(&parent);  // the late focus loss finds nothing to commit
  EXPECT_EQ(list.GetEditItem(), nullptr);
  // Only the control's copy was being edited and nothing was committed, so the original keeps 7.
  EXPECT_EQ(size->GetValue().GetInt(), 7);

  RegisterShapes();
  CMember* shapes = Keep(ListMember("shapes", 2));
  list.AddMember(shapes, nullptr, false);
  list.AddSubMembers(shapes);
  CMember* first = shapes->GetValue().GetList()->front();
  list.BeginEdit(list.FindItem(first));
  ASSERT_EQ(list.GetEditItem(), list.FindItem(first));
  list.SetItemState(-1, 0, LVIS_SELECTED);
  Select(first);
  // Delete removes the very element whose editor is open; the combo choice that follows must find
  // nothing to write into.
  Key(VK_DELETE);
  driver.ChooseComboItem(list.GetCombo(), 1);  // the combo closes after the element went
  EXPECT_EQ(shapes->GetValue().GetList()->size(), 1u);
  EXPECT_EQ(list.CheckConsistency(), "");
}

TEST_F(TreeListTest, RandomOperationsKeepTheRowsConsistent) {
  RegisterShapes();
  // The fixed seed makes the 10000 steps the same on every run, so a failing step number can be
  // replayed.
  std::mt19937 random(20261214);
  std::vector<CMember*> roots;
  for (int i = 0; i < 3; ++i) roots.push_back(Keep(SubObject(("s" + std::to_string(i)).c_str(), "Box")));
  for (int i = 0; i < 2; ++i) roots.push_back(Keep(ListMember(("l" + std::to_string(i)).c_str(), 2)));
  for (int i = 0; i < 3; ++i)
    roots.push_back(Keep(IntMember(("v" + std::to_string(i)).c_str(), i, 0, MEMBER_STATE_OWN, i ? "Cat" : "")));
  for (int step = 0; step < 10000; ++step) {
    const int count = list.GetItemCount();
    // A random row, or -1 when there are no rows; then item is nullptr, and Expand, Collapse and
    // ResetItemToDefault get nullptr too.
    const int row = count ? static_cast<int>(random() % static_cast<unsigned>(count)) : -1;
    CTreeListItem* item = row >= 0 ? list.GetRowItem(row) : nullptr;
    switch (random() % 9) {
      case 0:
        // Adding stops at 200 items, and a root is added only while it has no item.
        if (list.GetItems().size() < 200) {
          CMember* root = roots[random() % roots.size()];
          if (!list.FindItem(root)) {
            list.AddMember(root, nullptr, false);
            list.AddSubMembers(root);
          }
        }
        break;
      case 1:
        list.Expand(item);
        break;
      case 2:
        list.Collapse(item);
        break;
      case 3:
      case 4:
        if (item) {
          list.SetItemState(-1, 0, LVIS_SELECTED);
          list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
          Key(random() % 2 ? VK_INSERT : VK_DELETE);
        }
        break;
      case 5:
        if (item) {
          list.BeginEdit(item);
          // A visible combo is answered with a random entry; any other editor is closed by taking
          // focus away.
          if (list.GetEditItem() && list.GetCombo() && list.GetCombo()->IsWindowVisible())
            driver.ChooseComboItem(list.GetCombo(), static_cast<int>(random() % 3));
          else
            driver.SetFocus(&parent);
        }
        break;
      case 6:
        list.ResetItemToDefault(item);
        break;
      case 7:
        // About one in fifty of these steps clears every row.
        if (random() % 50 == 0) list.DeleteAllItems();
        break;
      default:
        if (item) {
          list.SetItemState(-1, 0, LVIS_SELECTED);
          list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
          Key(random() % 2 ? VK_RETURN : VK_LEFT);
        }
    }
    // Consistency is checked after every step, so the first step that breaks it is reported.
    const std::string fault = list.CheckConsistency();
    ASSERT_EQ(fault, "") << "step " << step;
  }
}

TEST_F(TreeListTest, MissingImagesAndTheFileButton) {
  // No state.png in the data folder: logged, the rows still work.
  EXPECT_NE(testkit::DebugOutput().find("[CRerovideTreeListCtrl::CreateImages] unable to load bitmap file state.png"),
            std::string::npos);
  EXPECT_EQ(list.GetImages(), nullptr);

  const char* path = "data/old.tga";
  CMember* file = Keep(new CMember("texture", MEMBER_FILEPATH, &path, "", 0));
  list.AddMember(file, nullptr, false);
  CTreeListItem* item = list.FindItem(file);
  // A file-path member gets its own button window on its row.
  ASSERT_NE(item->m_button, nullptr);
  driver.Paint(&list);
  CRect rect;
  ::GetWindowRect(item->m_button->m_hWnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 24);
  EXPECT_TRUE(item->m_button->IsWindowVisible());
  // The button's control id is 2220.
  EXPECT_EQ(item->m_button->GetDlgCtrlID(), 2220);

  // The dialog answers the file below the program's folder.
  CTaviskFileDialog probe(TRUE);
  std::string dir = probe.GetProgramDir();
  // A trailing '/' is added before the relative part, unless the path already ends in one.
  if (dir.empty() || dir.back() != '/') dir += "/";
  // The scripted answer is a full path below the program directory; the member stores it relative,
  // as "data/x.tga".
  headless::QueueFileDialogScript({{}, dir + "data/x.tga", true});
  driver.Click(item->m_button, 4, 4);
  EXPECT_EQ(std::string(file->GetValue().GetString()), "data/x.tga");
  EXPECT_EQ(file->GetValueState(), MEMBER_STATE_OWN);
  EXPECT_EQ(Value(file), "data/x.tga");
  ASSERT_FALSE(headless::FileDialogs().empty());
  // The button opens the dialog with OFN_FILEMUSTEXIST set.
  EXPECT_NE(headless::FileDialogs().back().flags & OFN_FILEMUSTEXIST, 0u);

  // The buttons move again only when the shown range or the columns change
  // (or a row was rewritten).
  driver.Paint(&list);
  // The button is moved by hand; the next paint leaves it there because neither the range nor the
  // columns changed.
  item->m_button->MoveWindow(0, 0, 24, kRow);
  driver.Paint(&list);
  ::GetWindowRect(item->m_button->m_hWnd, &rect);
  EXPECT_EQ(rect.left, 0) << "nothing changed: the button stays";
  list.SetColumnWidth(0, 100);
  driver.Paint(&list);
  ::GetWindowRect(item->m_button->m_hWnd, &rect);
  // The button sits at the right end of column 1: 100 + 150 - 24 = 226.
  EXPECT_EQ(rect.left, 100 + 150 - 24);
  // Buttons of rows below the page are hidden.
  std::vector<CMember*> more;
  for (int i = 0; i < 40; ++i) more.push_back(Keep(new CMember(("f" + std::to_string(i)).c_str(), MEMBER_FILEPATH, &path, "", 0)));
  for (CMember* member : more) list.AddMember(member, nullptr, false);
  driver.Paint(&list);
  // Rows that fit on one page; row perPage is the first one below it, so its button is hidden.
  const int perPage = list.GetCountPerPage();
  ASSERT_LT(perPage, list.GetItemCount());
  EXPECT_TRUE(list.GetRowItem(perPage - 1)->m_button->IsWindowVisible());
  EXPECT_FALSE(list.GetRowItem(perPage)->m_button->IsWindowVisible());

  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(TreeListTest, UnusableStateImagesAreLogged) {
  std::filesystem::create_directories("data/interface");
  const struct {
    std::string file;
    const char* line;
  } table[] = {
      {"not a picture", "[CRerovideTreeListCtrl::CreateImages] unable to load bitmap file state.png"},
      {PngImage(8, 16), "[CRerovideTreeListCtrl::CreateImages] cannot create bitmap"},  // narrower than one image
  };
  for (const auto& c : table) {
    testkit::WriteFile("data/interface/state.png", c.file);
    testkit::ClearDebugOutput();
    // Each unusable file makes CreateImages fail, log its line and leave no image list.
    EXPECT_FALSE(list.CreateImages());
    EXPECT_NE(testkit::DebugOutput().find(c.line), std::string::npos) << testkit::DebugOutput();
    EXPECT_EQ(list.GetImages(), nullptr);
  }
  // The rows work without images.
  list.AddMember(Keep(IntMember("size", 7, 3, MEMBER_STATE_OWN)), nullptr, false);
  EXPECT_EQ(list.GetItemText(0, 1), "7");
}

TEST_F(TreeListTest, SetValueMenuText) {
  CMember* high = Keep(IntMember("altitude max", 0, 0, MEMBER_STATE_OWN));
  CMember* slope = Keep(IntMember("max slope [deg]", 0, 0, MEMBER_STATE_OWN));
  CMember* other = Keep(IntMember(std::string(300, 'x').c_str(), 0, 0, MEMBER_STATE_OWN));
  for (CMember* member : owned) list.AddMember(member, nullptr, false);
  const struct {
    CMember* member;
    std::string text;
  } table[] = {{high, "Set \"altitude max\" to  1.50"}, {slope, "Set \"max slope [deg]\" to 30.00"}, {other, ""}};
  for (const auto& c : table) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    Select(c.member);
    EXPECT_EQ(list.GetSetValueMenuText(1.5f, 30.0f), c.text);
  }
}

TEST_F(TreeListTest, ToolTipsDescribeTheCell) {
  editorhost::EditorHost host;
  list.SetHost(&host, &host.scene());
  host.scene().enums[{"Blend", 2}] = "multiply";
  RegisterShapes();
  CClassDefinition* box = registry.FindClass("Box");
  ASSERT_NE(box, nullptr);
  box->SetSecondText("a box of a given depth");

  // Text before ';' is the category and text after it is the tooltip of the name column.
  CMember* size = Keep(IntMember("Size", 7, 3, MEMBER_STATE_OWN, "General;How big it is"));
  CMember* width = Keep(IntMember("Width", 7, 3, MEMBER_STATE_DEFAULT, ";as wide as that"));
  // A 200-character tooltip is cut to 79 characters, whether the tip is wide or not.
  CMember* wordy = Keep(IntMember("Wordy", 1, 1, MEMBER_STATE_OWN, (";" + std::string(200, 'w')).c_str()));
  const int blendValue = 0, blendDefault = 2;
  CMember* blend = Keep(new CMember("Blend", MEMBER_ENGINEENUM, &blendValue, "", 0));
  blend->SetTypeName("Blend");
  blend->GetDefault().SetFromData(&blendDefault);
  CMember* shape = Keep(SubObject("shape", "Box"));
  std::vector<CMember*> shown;
  for (CMember* member : owned) shown.push_back(list.AddMember(member, nullptr, true));
  size = shown[0], width = shown[1], wordy = shown[2], blend = shown[3], shape = shown[4];

  auto y = [&](const CMember* member) { return list.FindItem(member)->m_listIndex * kRow + 4; };
  const struct {
    const CMember* member;
    int x;
    bool wide;
    std::string text;
  } table[] = {
      {size, 10, false, "How big it is"},
      {size, kValueX, false, "<default:3>"},
      {size, kValueX, true, "<default:3>"},
      {width, 10, false, "as wide as that"},
      {width, kValueX, false, ""},  // no own value: nothing to compare with
      {wordy, 10, false, std::string(79, 'w')},
      {wordy, 10, true, std::string(79, 'w')},
      {blend, kValueX, false, "<default:multiply>"},
      {shape, kValueX, false, "Box: a box of a given depth"},
  };
  for (const auto& c : table)
    EXPECT_EQ(driver.Hover(&list, c.x, y(c.member), c.wide), c.text)
        << c.member->GetName() << " at " << c.x << (c.wide ? " (wide)" : "");
  EXPECT_EQ(driver.Hover(&list, 10, y(size) - kRow), "");  // the category row
  EXPECT_EQ(driver.Hover(&list, 10, 540), "");             // below the rows

  // The hide delay is set once on the tooltip window.
  const HWND tip = headless::ToolTipWindow();
  // The auto-pop delay is 60000 ms, and it is set only once however often tips are shown.
  EXPECT_EQ(::SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 60000);
  EXPECT_EQ(headless::ToolTipDelaySets(tip), 1);

  // The tool is the cell: id from row and column, clipped to the client.
  list.SetColumnWidth(1, 400);
  TOOLINFO info = {};
  const int row = list.FindItem(blend)->m_listIndex;
  // The tool id is (row << 10 | column) + 1; for example, row 3 in column 1 gives 3072 + 1 + 1 =
  // 3074. Column 1 now spans 150 to 550, and its rectangle is clipped to the 300-wide client.
  ASSERT_EQ(list.OnToolHitTest(CPoint(kValueX, y(blend)), &info), (row << 10 | 1) + 1);
  EXPECT_EQ(info.uId, static_cast<UINT_PTR>((row << 10 | 1) + 1));
  EXPECT_EQ(info.hwnd, list.m_hWnd);
  EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(info.rect.left, 150);
  EXPECT_EQ(info.rect.right, 300);
  EXPECT_EQ(info.rect.top, row * kRow);
}

}  // namespace
